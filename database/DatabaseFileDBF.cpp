/*
 * Reads and writes DBF tables with 53-byte field descriptors and fixed-length rows, on top of the
 * base class that holds the file bytes and the pending rows. Opening runs a structure check that
 * fills the column offsets, record length and row count used by the field, row and memo lookups; a
 * file that fails the check is set aside or deleted and opened anew in a bounded loop. A memo
 * object calls back into the table for the place of its block numbers in the rows, so memo blocks
 * are prepared before the rows that carry their numbers, and failure paths put the old numbers
 * back. The pointers to the header and descriptors lead into the base's view of the file and end
 * with Close.
 */
#include "database/DatabaseFileDBF.h"

#include <climits>
#include <cstring>
#include <string>

#include "database/FileIo.h"
#include "database/RegKey.h"
#include "database/RegValue.h"
#include "foundation/Cp1250.h"
#include "foundation/Seams.h"
#include "resources/StringIds.h"

DEFINE_CLASS_RECORD(CDatabaseFileDBF, CDatabaseFileFixedBase);

namespace {

// Keeps the caller's pointer, not a copy, so the string must outlive the questions shown here.
// While it is null the caption is empty.
const CString* g_applicationName = nullptr;
// Stands in for a missing descriptor in GetFieldInfo, so that callers get a pointer they can read
// instead of null.
const FIELD_DESCRIPTOR kEmptyDescriptor = {};

bool IsBinary(const FIELD_DESCRIPTOR& d, int length) {
    return d.type == 'B' && d.length == length && d.decimals == 0;
}
bool IsMoney(const FIELD_DESCRIPTOR& d) {
    return d.type == 'N' && d.length != 0 && (d.decimals == 2 || d.decimals == 4);
}

// Whether the file's descriptor F cannot hold the definition's column D of this internal type.
// Names are not compared, and text lengths may differ (the file's length is used).
bool DescriptorsMismatch(int type, const FIELD_DESCRIPTOR& d, const FIELD_DESCRIPTOR& f) {
    // Both sides are tested against the type, so a definition whose own descriptor does not suit
    // its type is a mismatch too. Money may have 2 decimals on one side and 4 on the other.
    switch (type) {
    case FT_TEXT:
        return !(d.type == 'C' && d.decimals == 0 && f.type == 'C' && f.decimals == 0);
    case FT_INTEGER:
    case FT_FLAG:
        return !(d.type == 'N' && d.decimals == 0 && f.type == 'N' && f.decimals == 0);
    case FT_DECIMAL:
        return !(d.type == 'N' && d.decimals != 0 && d.length != 0 && f.type == 'N' && f.decimals != 0 &&
                 f.length != 0);
    case FT_MONEY:
        return !(IsMoney(d) && IsMoney(f));
    case FT_GUID:
        return !(IsBinary(d, 16) && IsBinary(f, 16));
    case FT_INT64:
        return !(IsBinary(d, 8) && IsBinary(f, 8));
    case FT_INT32:
        return !(IsBinary(d, 4) && IsBinary(f, 4));
    case FT_DATETIME:
        return !(IsBinary(d, 7) && IsBinary(f, 7));
    case FT_MEMO:
        return !(d.type == 'M' && d.length == 4 && d.decimals == 0 && f.type == 'M' && f.length == 4 &&
                 f.decimals == 0);
    // Types without a case above accept whatever descriptor the file has.
    default:
        return false;
    }
}

void StampDateAndCount(BYTE* header, uint32_t rowCount) {
    SYSTEMTIME now;
    seams::GetLocalTimeNow(&now);
    // The year is kept as two digits in one byte: 2031 becomes 31.
    header[1] = static_cast<BYTE>(now.wYear % 100);
    header[2] = static_cast<BYTE>(now.wMonth);
    header[3] = static_cast<BYTE>(now.wDay);
    std::memcpy(header + 4, &rowCount, 4);
}

}  // namespace

CDatabaseFileDBF::CDatabaseFileDBF(const TABLE_DEFINITION* definition) : CDatabaseFileFixedBase(definition) {
    StampClassRecord();
}

// A virtual call in a destructor runs this class's version, so the memo and the pointers are
// dropped while the base part is still whole.
CDatabaseFileDBF::~CDatabaseFileDBF() { Close(); }

void CDatabaseFileDBF::SetApplicationName(const CString* name) { g_applicationName = name; }

const FIELD_DESCRIPTOR* CDatabaseFileDBF::DefinitionDescriptor(int column) const {
    if (!m_definition || !m_definition->layout.descriptors || column < 0 || column >= m_definition->fieldCount)
        return nullptr;
    return &m_definition->layout.descriptors[column];
}

// Asks the definition and not the file, so the answer does not depend on a table being open.
bool CDatabaseFileDBF::HasMemoColumns() const {
    if (!m_definition || !m_definition->types) return false;
    for (int i = 0; i < m_definition->fieldCount; ++i)
        if (FieldTypeCode(m_definition->types[i]) == FT_MEMO) return true;
    return false;
}

HRESULT CDatabaseFileDBF::CreateEmptyFile(DWORD disposition) {
    if (!m_definition || !m_definition->layout.descriptors) return E_FAIL;
    const int n = m_definition->fieldCount;
    // Starts at 1 for the deletion mark that precedes the fields in a row.
    uint32_t rowLength = 1;
    for (int i = 0; i < n; ++i) rowLength += m_definition->layout.descriptors[i].length;
    // Both lengths go into 16-bit header fields. The header takes 32 bytes, 53 per column and one
    // end byte: 3 columns give 192, and 1235 columns are the most that fit.
    if (rowLength > 0xFFFF || 33 + 53 * n > 0xFFFF) return E_FAIL;

    std::vector<BYTE> bytes(kHeaderSize + 53 * n + 1, 0);
    bytes[0] = 3;
    StampDateAndCount(bytes.data(), static_cast<uint32_t>(m_liveRowCount));
    uint16_t headerLength = static_cast<uint16_t>(33 + 53 * n);
    uint16_t rowLength16 = static_cast<uint16_t>(rowLength);
    std::memcpy(&bytes[8], &headerLength, 2);
    std::memcpy(&bytes[10], &rowLength16, 2);
    std::memcpy(&bytes[kHeaderSize], m_definition->layout.descriptors, 53 * static_cast<size_t>(n));
    bytes.back() = kHeaderEnd;

    // Written beside the table and renamed into place, so that a crash never leaves a part of a header
    // (which the next open would take for a damaged table and move over an older backup).
    const bool exists = GetFileAttributesW(m_path.Text()) != INVALID_FILE_ATTRIBUTES;
    // The temporary file is made with CREATE_ALWAYS, so the caller's disposition has to be
    // honoured by hand here. CREATE_ALWAYS, and OPEN_ALWAYS without a file, go on to write the
    // header.
    if (disposition == CREATE_NEW && exists) return HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
    if (disposition == TRUNCATE_EXISTING && !exists) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    if (disposition == OPEN_EXISTING) return exists ? S_OK : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    if (disposition == OPEN_ALWAYS && exists) return S_OK;
    CString temp = CString::ConcatText(m_path, L".tmp");
    {
        ScopedFile file(CreateFileW(temp.Text(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
        if (!file) return fileio::LastErrorResult();
        if (!fileio::WriteAll(file.Get(), bytes.data(), bytes.size()) || !seams::FlushFile(file.Get())) {
            // The handle was opened without sharing, so it must be closed before the file can be
            // deleted.
            file.Reset();
            ::DeleteFileW(temp.Text());
            return E_FAIL;
        }
    }
    // The scope above has ended and closed the temporary file; while open without sharing it could
    // not be renamed.
    if (!seams::MoveFileTo(temp.Text(), m_path.Text(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Taken before DeleteFileW, which may overwrite the thread's last error.
        HRESULT hr = fileio::LastErrorResult();
        ::DeleteFileW(temp.Text());
        return hr;
    }
    return S_OK;
}

// Checks the bytes the base holds and, on success, sets up everything needed to find rows and
// fields. The result steers Open: a file that is too short is recreated without a question, while
// a mismatch needs the definition's permission and ConfirmRecreate.
CDatabaseFileDBF::Structure CDatabaseFileDBF::CheckStructure() {
    const BYTE* view = m_fileBytes;
    const uint64_t size = m_fileSize;
    if (!view || size < kHeaderSize) return Structure::kTooShort;
    if (!m_definition || !m_definition->layout.descriptors) return Structure::kMismatch;
    m_header = view;
    m_descriptors = reinterpret_cast<const FIELD_DESCRIPTOR*>(view + kHeaderSize);
    const int n = m_definition->fieldCount;
    // Column types are compared only when bit 0 of the option is set. Without it, the column
    // count, the end byte and the row length still have to agree.
    const bool mayRecreate = (m_definition->option & 1) != 0;
    m_offsets.assign(n, 0);

    uint64_t fieldBytes = 0;
    int i = 0;
    for (; i < n; ++i) {
        uint64_t at = kHeaderSize + 53ull * i;
        if (at >= size) return Structure::kMismatch;  // the descriptors run past the file
        // An end byte this early means fewer columns than the definition has; i stays below n and
        // the test after the loop rejects the file.
        if (view[at] == kHeaderEnd) break;
        if (at + 53 > size) return Structure::kMismatch;
        // Offsets count from the first field, without the deletion mark. Lengths 10, 4 and 8 give
        // offsets 0, 10 and 14, and need rows of at least 23 bytes.
        m_offsets[i] = static_cast<uint32_t>(fieldBytes);
        const FIELD_DESCRIPTOR& f = m_descriptors[i];
        if (mayRecreate && DescriptorsMismatch(FieldTypeCode(InternalType(i)), m_definition->layout.descriptors[i], f))
            return Structure::kMismatch;
        fieldBytes += f.length;
    }
    // With more columns in the file than in the definition, this position holds a descriptor's
    // first byte instead of the end byte, so extra columns are caught here.
    const uint64_t end = kHeaderSize + 53ull * n;
    if (i != n || end >= size || view[end] != kHeaderEnd) return Structure::kMismatch;

    // A row length the fields do not fit in would read past the rows.
    uint16_t rowLength;
    uint32_t rowCount;
    std::memcpy(&rowLength, view + 10, 2);
    std::memcpy(&rowCount, view + 4, 4);
    if (rowLength == 0 || rowLength < 1 + fieldBytes) return Structure::kMismatch;
    // Trusts the smaller of the header's count and the whole rows present. With 3 columns the rows
    // start at byte 192; a 300-byte file with 20-byte rows holds 5, even if the header says 7, and
    // the 8 bytes left over are ignored.
    uint64_t present = (size - end - 1) / rowLength;
    uint64_t count = present < rowCount ? present : rowCount;
    if (count > INT_MAX) count = INT_MAX;
    m_recordLength = rowLength;
    m_dataStart = view + end + 1;
    m_fileRowCount = static_cast<int>(count);
    m_liveRowCount = m_fileRowCount;
    return Structure::kSound;
}

bool CDatabaseFileDBF::ConfirmRecreate(const CString& shownPath) {
    // Without the "Update" value (a first run) or with any value but 0 the table is recreated without asking.
    CRegKey program(HKEY_CURRENT_USER, kProgramRegistryKey);
    CRegValue value;
    program.GetValue(value, L"Update");
    DWORD update = 0;
    // The user is asked only when the value can be read and is 0.
    if (!value.ReadDword(update, 0) || update != 0) return true;
    CString question;
    question.LoadResourceText(GetModuleHandleW(nullptr), IDS_TABLE_RECREATE_QUESTION);
    CString message;
    // The loaded text is itself the format string, so its placeholders must match the single path
    // argument.
    message.Format(question.IsEmpty() ? L"%s" : question.Text(), shownPath.Text());
    const wchar_t* caption = g_applicationName ? g_applicationName->Text() : L"";
    return seams::ShowMessageBox(nullptr, message.Text(), caption, MB_YESNO) == IDYES;
}

// Clears the way for a new table and memo file, by renaming or by deleting, then opens the path
// again. It calls the base's Open, because this class's Open is the caller and checks the
// structure again in its loop.
HRESULT CDatabaseFileDBF::Recreate(int disposition, bool keepOldFiles) {
    CString memoPath = CDatabaseMemo::MemoPathOf(m_path.Text());
    Close();
    if (keepOldFiles) {
        // The first recreation keeps what was there as "<file>.old": it may hold unsent rows.
        const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
        CString oldTable = CString::ConcatText(m_path, L".old");
        if (!seams::MoveFileTo(m_path.Text(), oldTable.Text(), flags)) return fileio::LastErrorResult();
        if (GetFileAttributesW(memoPath.Text()) != INVALID_FILE_ATTRIBUTES) {
            CString oldMemo = CString::ConcatText(memoPath, L".old");
            if (!seams::MoveFileTo(memoPath.Text(), oldMemo.Text(), flags)) return fileio::LastErrorResult();
        }
    } else {
        if (GetFileAttributesW(memoPath.Text()) != INVALID_FILE_ATTRIBUTES && !::DeleteFileW(memoPath.Text()))
            return E_FAIL;
        // A table that is already gone counts as deleted.
        if (!::DeleteFileW(m_path.Text()) && GetLastError() != ERROR_FILE_NOT_FOUND) return fileio::LastErrorResult();
    }
    return CDatabaseFile::Open(nullptr, disposition);
}

HRESULT CDatabaseFileDBF::Open(const wchar_t* path, int disposition) {
    const CString shownPath(path ? path : m_path.Text());
    HRESULT hr = CDatabaseFile::Open(path, disposition);
    if (FAILED(hr)) return hr;
    // Loops until the structure is sound, a step fails or the limit is reached. A freshly made
    // file goes through the same check as an old one.
    for (int attempts = 0;;) {
        Structure structure = CheckStructure();
        if (structure == Structure::kSound) {
            if (HasMemoColumns()) {
                // The memo gets this table as its row source and reaches block numbers through
                // ReadableMemoSlot and WritableMemoSlot, which need the offsets CheckStructure has
                // just set.
                m_memo = std::make_unique<CDatabaseMemo>(m_path.Text(), this);
                if (!m_memo->Open()) {
                    // A memo file held by another program or not of our block size: keep both files.
                    Close();
                    return E_FAIL;
                }
            }
            return S_OK;
        }
        if (structure == Structure::kMismatch) {
            if (!(m_definition && (m_definition->option & 1))) {
                seams::ShowMessageBox(nullptr, L"FATAL: Unexpected DBF Structure", shownPath.Text(), MB_OK);
                Close();
                return E_FAIL;
            }
            if (!ConfirmRecreate(shownPath)) {
                Close();  // the file stays as it is
                return E_FAIL;
            }
        }
        // Six recreations are allowed; the seventh failed check gives up.
        if (++attempts > kMaxRecreations) {
            Close();
            return E_FAIL;
        }
        // Only the first round keeps the old files. A later round would otherwise replace the
        // ".old" copies of the user's data with the file just created.
        hr = Recreate(disposition, attempts == 1);
        if (FAILED(hr)) return hr;
    }
}

void CDatabaseFileDBF::Close() {
    CDatabaseFileFixedBase::Close();
    m_memo.reset();
    m_offsets.clear();
    // These point into the file view and must not be used once the base has closed it. The empty
    // offsets make column lookups fail, and the zero record length makes AppendRecord return null.
    m_header = nullptr;
    m_descriptors = nullptr;
    m_recordLength = 0;
}

BOOL CDatabaseFileDBF::DeleteFile() {
    // The memo goes first: if it cannot be deleted, the table is left in place and the call fails.
    if (m_memo && !m_memo->CloseAndDelete()) return FALSE;
    m_memo.reset();
    Close();
    return ::DeleteFileW(m_path.Text());
}

BYTE** CDatabaseFileDBF::AppendRecord() {
    if (m_recordLength == 0) return nullptr;
    return AppendBlankRow(m_recordLength);
}

int CDatabaseFileDBF::DeleteRecord(int index) {
    // Memo texts are released before the base deletes the row, while their slots can still be
    // found through it.
    if (m_memo && m_definition && m_descriptors) {
        if (CurrentRow(index)) {
            for (int c = 0; c < m_definition->fieldCount; ++c)
                if (FieldTypeCode(InternalType(c)) == FT_MEMO)
                    m_memo->Store({index, c}, CString(), CDatabaseMemo::kRelease);
        }
    }
    return CDatabaseFileFixedBase::DeleteRecord(index);
}

// Returns 1 and sets both outputs, or returns 0 and leaves them untouched. The extra byte skips
// the deletion mark: offset 10 lies at record + 11.
int CDatabaseFileDBF::LocateField(int column, const BYTE* record, const BYTE** data, int* length) const {
    if (!record || !m_descriptors || column < 0 || column >= static_cast<int>(m_offsets.size())) return 0;
    *data = record + 1 + m_offsets[column];
    *length = m_descriptors[column].length;
    return 1;
}

HRESULT CDatabaseFileDBF::UpdateHeader(std::vector<BYTE>* header, int phase) {
    switch (phase) {
    case 0:
        return S_OK;  // the memo file's changes go into its copy with the save (PrepareCommit)
    case 1:
        if (!header || header->size() < kHeaderSize) return E_FAIL;
        StampDateAndCount(header->data(), static_cast<uint32_t>(m_liveRowCount));
        return S_OK;
    default:
        return S_OK;
    }
}

HRESULT CDatabaseFileDBF::PrepareCommit(std::vector<ReplacedFile>& files) {
    if (!IsOpen()) return E_FAIL;
    // The memo copy first: it gives the rows the block numbers the table copy carries.
    CString memoTemp;
    if (m_memo) {
        memoTemp = CString::ConcatText(m_memo->Path(), L".tmp");
        HRESULT hr = m_memo->PrepareCommit(memoTemp);
        if (FAILED(hr)) return hr;
        // S_FALSE means there is no memo copy to install. The emptied path records that for the
        // steps below.
        if (hr == S_FALSE) memoTemp.Empty();
    }
    HRESULT hr = CDatabaseFileFixedBase::PrepareCommit(files);
    if (FAILED(hr)) {
        // The rows already carry the new block numbers, so they must get the old ones back before
        // the unused memo copy is dropped.
        if (!memoTemp.IsEmpty()) {
            m_memo->UndoPreparedSlots();
            ::DeleteFileW(memoTemp.Text());
        }
        return hr;
    }
    if (!memoTemp.IsEmpty()) files.push_back({memoTemp, m_memo->Path()});
    return S_OK;
}

// Chooses between whole-file copies through PrepareCommit and writes into the existing files.
// S_FALSE tells the caller that there is nothing to write.
HRESULT CDatabaseFileDBF::PlanCommit(CommitWork& work) {
    if (!IsOpen()) return E_FAIL;
    if (!HasPendingChanges()) return S_FALSE;
    if (!SuitsInPlace()) return PrepareCommit(work.replaced);
    if (HRESULT hr = ClearStaleCopy(m_path); FAILED(hr)) return hr;
    if (m_memo)
        if (HRESULT hr = ClearStaleCopy(m_memo->Path()); FAILED(hr)) return hr;
    // The memo blocks first: they give the rows the block numbers the rows' writes carry.
    commitjournal::PatchedFile memo;
    HRESULT memoPlanned = m_memo ? m_memo->PrepareInPlace(memo) : S_FALSE;
    if (FAILED(memoPlanned)) return memoPlanned;
    commitjournal::PatchedFile rows;
    // The second argument tells the row planning whether memo blocks are to be written as well.
    HRESULT hr = PlanRowWrites(rows, memoPlanned == S_OK);
    if (FAILED(hr)) {
        if (m_memo) m_memo->UndoPreparedSlots();
        return hr;
    }
    if (hr == S_FALSE) {
        // Rows handed out for writing that were left as they were: nothing to keep.
        (void)DiscardChanges();
        return S_FALSE;
    }
    // Must come before the move below, which gives the contents of rows away.
    PlanInPlace(rows.newLength);
    work.patched.push_back(std::move(rows));
    if (memoPlanned == S_OK) {
        memo.handle = m_memo->Handle();  // the memo file stays open for its writes
        work.patched.push_back(std::move(memo));
    }
    return S_OK;
}

void CDatabaseFileDBF::AbortCommit() {
    CDatabaseFileFixedBase::AbortCommit();
    if (m_memo) {
        m_memo->UndoPreparedSlots();
        ::DeleteFileW(CString::ConcatText(m_memo->Path(), L".tmp").Text());
    }
}

// The offsets and pointers are computed again for the bytes now held. A mismatch is reported as
// failure here, with no attempt to recreate.
bool CDatabaseFileDBF::LayOutRows() { return CheckStructure() == Structure::kSound; }

void CDatabaseFileDBF::ReleaseFiles() {
    if (m_memo) m_memo->ReleaseFile();
    // Parks the memo object so that its pending texts and old block numbers outlive the exchange
    // of files; ReopenFiles uses or drops it.
    m_releasedMemo = std::move(m_memo);
    CDatabaseFileFixedBase::ReleaseFiles();
}

HRESULT CDatabaseFileDBF::ReopenFiles(bool replaced) {
    // The rows still hold the new files' block numbers; with the old files
    // back they must hold the old ones again before the changes return.
    if (!replaced && m_releasedMemo) m_releasedMemo->UndoPreparedSlots();
    HRESULT hr = CDatabaseFileFixedBase::ReopenFiles(replaced);
    // With the old files back, the pending texts move to the newly opened memo. After a successful
    // replacement they are in the file, and the parked object is simply dropped.
    if (!replaced && m_memo && m_releasedMemo) m_memo->AdoptCache(*m_releasedMemo);
    m_releasedMemo.reset();
    return hr;
}

void CDatabaseFileDBF::SettleInPlace(bool committed) {
    if (!m_memo) return;
    if (committed)
        m_memo->CommittedInPlace();
    else
        m_memo->UndoPreparedSlots();
}

HRESULT CDatabaseFileDBF::DiscardChanges() {
    // HasPendingChanges counts memo texts as well as rows, so both have to be dropped.
    if (m_memo) m_memo->DiscardCache();
    DropChanges();
    return S_OK;
}

intptr_t CDatabaseFileDBF::GetFieldInfo(int column, int attribute) const {
    const bool inFile = m_descriptors && column >= 0 && column < static_cast<int>(m_offsets.size());
    // The open file's descriptor wins over the definition's, since text lengths may differ between
    // them. With no file open, the definition answers.
    const FIELD_DESCRIPTOR* d = inFile ? &m_descriptors[column] : DefinitionDescriptor(column);
    switch (attribute) {
    case kInfoLength:
        return d ? d->length : 0;
    case kInfoDecimals:
        return d ? d->decimals : 0;
    case kInfoDescriptor:
        // A pointer into the file's descriptors is valid only until the table is closed.
        return reinterpret_cast<intptr_t>(d ? d : &kEmptyDescriptor);
    case kInfoDisplayWidth: {
        int type = FieldTypeCode(InternalType(column));
        if (type == FT_TEXT) {
            // The width shown for text follows the definition, even where the file's column has
            // another length.
            const FIELD_DESCRIPTOR* def = DefinitionDescriptor(column);
            return def ? def->length : 0;
        }
        return type == FT_MEMO ? CDatabaseMemo::kMaxText : 32;
    }
    default:
        return CDatabaseFileFixedBase::GetFieldInfo(column, attribute);
    }
}

int CDatabaseFileDBF::FindFieldIndex(const wchar_t* name) const {
    if (!m_descriptors || !name) return -1;
    std::string narrow = cp1250::Narrow(name);
    if (narrow.size() > sizeof(FIELD_DESCRIPTOR::name)) return -1;
    for (int i = 0; i < static_cast<int>(m_offsets.size()); ++i) {
        const char* field = m_descriptors[i].name;
        // A name that fills the whole field has no terminating zero, hence the bounded length.
        // Comparing lengths first keeps "ID" from matching "IDX".
        size_t len = strnlen(field, sizeof(FIELD_DESCRIPTOR::name));
        if (len == narrow.size() && std::memcmp(field, narrow.data(), len) == 0) return i;
    }
    return -1;
}

int CDatabaseFileDBF::MemoOffset(const MemoSlot& slot) const {
    // The length is tested again because CheckStructure compares descriptors only for tables that
    // may be recreated; a block number takes 4 bytes.
    if (slot.column < 0 || slot.column >= static_cast<int>(m_offsets.size()) ||
        FieldTypeCode(InternalType(slot.column)) != FT_MEMO || m_descriptors[slot.column].length != 4)
        return -1;
    return 1 + static_cast<int>(m_offsets[slot.column]);
}

const BYTE* CDatabaseFileDBF::ReadableMemoSlot(const MemoSlot& slot) {
    const int offset = MemoOffset(slot);
    const BYTE* row = offset < 0 ? nullptr : CurrentRow(slot.row);
    return row ? row + offset : nullptr;
}

BYTE* CDatabaseFileDBF::WritableMemoSlot(const MemoSlot& slot) {
    const int offset = MemoOffset(slot);
    // Requests the row for writing, unlike ReadableMemoSlot, because the caller changes the block
    // number through this pointer.
    BYTE* row = offset < 0 ? nullptr : GetRecordPtr(slot.row, kRowWritable);
    return row ? row + offset : nullptr;
}

bool CDatabaseFileDBF::ReadMemo(int row, int column, CString& out) {
    // Emptied first, so a table without a memo leaves no old text in the output along with the
    // false result.
    out.Empty();
    return m_memo && m_memo->ReadMemo({row, column}, out);
}
