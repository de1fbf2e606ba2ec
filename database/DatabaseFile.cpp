/*
 * Holds a table in memory as its file's bytes, read whole or mapped, with unsaved changes kept
 * apart: private copies and removal marks for file rows, and appended rows under negative indexes.
 * Open loads the bytes, readers go through CurrentRow, and writers through GetRecordPtr or
 * DeleteRecord. CommitTables saves several tables as one set: it plans them all, lets go of what
 * stands in the way, commits through the journal and has each table complete. The fixed-row kind
 * chooses between writing in place and writing a compacted copy. Recordsets point straight into
 * row memory, so they are released before it is freed.
 */
#include "database/DatabaseFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "database/FileIo.h"
#include "database/Recordset.h"
#include "foundation/Seams.h"

DEFINE_CLASS_RECORD(CDatabaseFile, CObject);
DEFINE_CLASS_RECORD(CDatabaseFileFixedBase, CDatabaseFile);

StampRecordFn g_stampRecord = nullptr;

namespace {

// A column's value in one comparable form: text and numbers without their
// padding, identifiers as braced text, binary integers as digits; empty when
// the column holds no value.
std::string KeyTextOf(const CDatabaseFile& table, int column, const BYTE* record) {
    const BYTE* data = nullptr;
    int length = 0;
    if (!record || !table.LocateField(column, record, &data, &length) || !data || length <= 0) return {};
    auto allBytes = [&](BYTE b) { return std::all_of(data, data + length, [b](BYTE x) { return x == b; }); };
    char buf[64];
    // Blank integers become 0 and so count as values, while a GUID or date of only spaces or only
    // zero bytes, and any memo, gives an empty text.
    switch (FieldTypeCode(table.InternalType(column))) {
    case FT_GUID: {
        if (length != 16 || allBytes(' ') || allBytes(0)) return {};
        GUID g;
        std::memcpy(&g, data, 16);
        std::snprintf(buf, sizeof buf, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                      static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                      g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
        return buf;
    }
    case FT_INT32: {
        if (length != 4) return {};
        int32_t v = 0;
        if (!allBytes(' ')) std::memcpy(&v, data, 4);
        std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(v));
        return buf;
    }
    case FT_INT64: {
        if (length != 8) return {};
        int64_t v = 0;
        if (!allBytes(' ')) std::memcpy(&v, data, 8);
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
        return buf;
    }
    case FT_DATETIME:
        if (allBytes(' ') || allBytes(0)) return {};
        return std::string(reinterpret_cast<const char*>(data), length);
    case FT_MEMO:
        return {};
    default: {
        // Zero bytes are dropped before the trim, so space, A, zero, B, space becomes AB.
        std::string s;
        for (int i = 0; i < length; ++i)
            if (data[i]) s.push_back(static_cast<char>(data[i]));
        size_t b = s.find_first_not_of(' ');
        if (b == std::string::npos) return {};
        return s.substr(b, s.find_last_not_of(' ') - b + 1);
    }
    }
}
}  // namespace

bool CPrivateRow::Copy(const BYTE* row, size_t length) {
    m_bytes.reset(new (std::nothrow) BYTE[length]);
    if (!m_bytes) return false;
    std::memcpy(m_bytes.get(), row, length);
    m_removed = false;
    return true;
}

// ---------------------------------------------------------------------------

CAppendRecord::CAppendRecord(size_t length)
    : m_data(static_cast<BYTE*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, length ? length : 1))) {}

CAppendRecord::~CAppendRecord() {
    if (m_data) LocalFree(m_data);
}

CAppendRecord::CAppendRecord(CAppendRecord&& other) noexcept : m_data(other.m_data) { other.m_data = nullptr; }

// ---------------------------------------------------------------------------

CDatabaseFile::CDatabaseFile(const TABLE_DEFINITION* definition) {
    StampClassRecord();
    // Every table stamps its rows on change unless it is an in-memory selection, which clears this.
    m_flags = kFlagStampRows;
    if (definition) BindDefinition(definition);
}

// The loop needs Attach to take each recordset off m_recordsets, or it would not end. The view
// goes before the mapping and the mapping before the file, the reverse of how they were made.
CDatabaseFile::~CDatabaseFile() {
    // Recordsets that outlive the table must not reach back into it.
    while (m_recordsets) m_recordsets->Attach(nullptr, nullptr);
    DropChanges();
    m_view.Reset();
    m_mapping.Reset();
    m_file.Reset();
}

// Each foreign key of this table is entered in the table it refers to, so that IsReferenced can
// ask from the referenced side. The array ends at an entry without a table. A null definition just
// clears the keys entered here and leaves m_definition alone.
void CDatabaseFile::BindDefinition(const TABLE_DEFINITION* definition) {
    if (!definition) {
        m_foreignKeys.clear();
        return;
    }
    m_definition = definition;
    for (const FOREIGN_KEY_DEF* fk = definition->foreignKeys; fk && fk->table; ++fk)
        fk->table->m_foreignKeys.push_back({fk->keyColumn, fk->column, this});
}

uint16_t CDatabaseFile::InternalType(int column) const {
    if (!m_definition || !m_definition->types || column < 0 || column >= m_definition->fieldCount) return 0;
    return m_definition->types[column];
}

HRESULT CDatabaseFile::CreateEmptyFile(DWORD disposition) {
    ScopedFile f(CreateFileW(m_path.Text(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return fileio::LastErrorResult();
    return S_OK;
}

// A null path keeps the one from before, which is how ReopenFiles uses it. Unsaved changes are
// dropped. m_fileRowCount is not set here: the bytes are loaded, but laying out the rows is not
// part of this method.
HRESULT CDatabaseFile::Open(const wchar_t* path, int disposition) {
    if (path) m_path = path;
    if (IsOpen()) Close();
    // A set of files whose replacement was cut off is put back first, so that
    // no table of it is read half old, half new.
    if (HRESULT hr = commitjournal::Recover(commitjournal::FolderOf(m_path)); FAILED(hr)) return hr;
    if (disposition == -1) disposition = m_definition ? m_definition->creationDisposition : 0;
    bool create = false;
    switch (disposition) {
    case CREATE_NEW:
    case CREATE_ALWAYS:
    case TRUNCATE_EXISTING:
        create = true;
        break;
    default:
        break;
    }
    if (create) {
        HRESULT hr = CreateEmptyFile(static_cast<DWORD>(disposition));
        if (FAILED(hr)) return hr;
    }
    auto openExisting = [&] {
        // Write sharing lets a commit in place open the file by another handle while this one
        // stays open. Delete sharing is not given, so the file cannot be renamed until this handle
        // is closed, as ReleaseFiles does.
        return ScopedFile(CreateFileW(m_path.Text(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    };
    ScopedFile file(openExisting());
    // A missing table is made only when asked to: the open itself tells that it is missing.
    if (!file && disposition == OPEN_ALWAYS && GetLastError() == ERROR_FILE_NOT_FOUND) {
        HRESULT hr = CreateEmptyFile(OPEN_ALWAYS);
        if (FAILED(hr)) return hr;
        file = openExisting();
    }
    if (!file) return fileio::LastErrorResult();
    m_file = std::move(file);
    if (HRESULT hr = LoadFileBytes(); FAILED(hr)) {
        m_file.Reset();
        return hr;
    }
    DropChanges();
    m_flags &= ~kFlagChanged;
    return S_OK;
}

HRESULT CDatabaseFile::LoadFileBytes() {
    LetGoOfFileBytes();
    m_fileSize = 0;
    uint64_t size = 0;
    if (!fileio::GetSize(m_file.Get(), &size)) return fileio::LastErrorResult();
    // An empty file takes neither branch, since Windows cannot map a file of no length:
    // m_fileBytes stays null, the size 0, and the result is S_OK.
    if (size > 0 && size <= s_readWholeLimit) {
        // Making and later undoing a mapping costs more than reading a small file: most tables are small.
        std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[size]);
        if (!bytes) return E_OUTOFMEMORY;
        DWORD read = 0;
        OVERLAPPED start{};  // from the start, wherever the handle's position stands
        if (!ReadFile(m_file.Get(), bytes.get(), static_cast<DWORD>(size), &read, &start))
            return fileio::LastErrorResult();
        size = read;  // shorter only when another program cut the file meanwhile
        m_readBytes = std::move(bytes);
        m_fileBytes = m_readBytes.get();
    } else if (size > 0) {
        ScopedHandle mapping(CreateFileMappingW(m_file.Get(), nullptr, PAGE_READONLY | SEC_COMMIT, 0, 0, nullptr));
        if (!mapping) return fileio::LastErrorResult();
        ScopedMapView view(MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0));
        if (!view) return fileio::LastErrorResult();
        m_mapping = std::move(mapping);
        m_view = std::move(view);
        m_fileBytes = static_cast<const BYTE*>(m_view.Get());
    }
    m_fileSize = size;
    return S_OK;
}

void CDatabaseFile::LetGoOfFileBytes() {
    ReleaseRecordsetRows(nullptr);
    m_fileBytes = nullptr;
    m_view.Reset();
    m_mapping.Reset();
    m_readBytes.reset();
}

// The changes go first, while the file's bytes still exist, because that call makes the recordsets
// release their rows. DropChanges also sets the live count from the old row count, so both counts
// are set to 0 after it.
void CDatabaseFile::Close() {
    // Attached recordsets let go of their rows here (DropChanges) and find them again when next read.
    DropChanges();
    m_fileBytes = nullptr;
    m_readBytes.reset();
    m_view.Reset();
    m_mapping.Reset();
    m_file.Reset();
    m_fileSize = 0;
    m_fileRowCount = 0;
    m_liveRowCount = 0;
    m_collationKeys.Clear();
}

BOOL CDatabaseFile::DeleteFile() {
    Close();
    return ::DeleteFileW(m_path.Text());
}

HRESULT CDatabaseFile::UpdateHeader(std::vector<BYTE>*, int) { return S_OK; }

int CDatabaseFile::OnRecordChange(CRecordset* recordset, int action) {
    if ((m_flags & kFlagStampRows) && g_stampRecord) return g_stampRecord(recordset, action);
    return 0;
}

intptr_t CDatabaseFile::GetFieldInfo(int column, int attribute) const {
    switch (attribute) {
    case kInfoLength:
    case kInfoDisplayWidth:
        return -1;
    case kInfoType:
        return InternalType(column);
    case kInfoDecimals: {
        int type = FieldTypeCode(InternalType(column));
        if (type == FT_MONEY) return 4;
        if (type == FT_INT64 || type == FT_INT32) return 0;
        return 2;
    }
    default:
        return 0;
    }
}

// A column the row lacks gives a field with no data and length 0. The recordset's stamp marks the
// field as loaded for the current row, which PrepareRecordForWrite tests.
uint32_t CDatabaseFile::LoadField(CRecordset* recordset, int column, bool reset) {
    CField& field = recordset->FieldAt(column);
    const BYTE* data = nullptr;
    int length = 0;
    if (!recordset->Record() || !LocateField(column, recordset->Record(), &data, &length)) {
        data = nullptr;
        length = 0;
    }
    field.SetLocation(recordset->RecordIndex(), const_cast<BYTE*>(data), length);
    if (reset) field.ResetState();
    field.SetStamp(recordset->Stamp());
    return recordset->Stamp();
}

// The first write to a file row moves it from the file's bytes to a private copy. Fields already
// loaded still point at the old place, so those with the current stamp are pointed at the copy;
// the others are left alone. Null means the row cannot be written, and the recordset is then
// unchanged.
BYTE* CDatabaseFile::PrepareRecordForWrite(CRecordset* recordset, int index) {
    BYTE* record = GetRecordPtr(index, kRowWritable);
    if (record && record != recordset->Record()) {
        recordset->SetRecord(record);
        for (int i = 0; i < recordset->FieldCount(); ++i)
            if (recordset->FieldAt(i).Stamp() == recordset->Stamp()) LoadField(recordset, i, false);
    }
    return record;
}

void CDatabaseFile::ReleaseRecordsetRows(const BYTE* record) {
    for (CRecordset* rs = m_recordsets; rs; rs = rs->m_next) rs->ReleaseRecord(record);
}

const BYTE* CDatabaseFile::FileRow(int) const { return nullptr; }

// Reads rows as they are on disk, without unsaved changes, and returns how many whole rows
// arrived. The count is cut to the rows left: of 10 rows, first 8 and count 5 gives 2. A request
// above 0x7FFFFFFF bytes is refused with 0.
int CDatabaseFile::CopyFileRows(int first, int count, BYTE* buffer) const {
    const size_t length = RowLength();
    if (!m_file || !m_fileBytes || length == 0 || first < 0 || count <= 0 || !buffer) return 0;
    count = std::min(count, m_fileRowCount - first);
    const BYTE* row = FileRow(first);
    if (count <= 0 || !row) return 0;
    const uint64_t bytes = static_cast<uint64_t>(count) * length;
    if (bytes > 0x7FFFFFFF) return 0;
    // The offset of the row in the file is its place in the file's bytes; the row is not read there.
    const uint64_t offset = static_cast<uint64_t>(row - m_fileBytes);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(m_file.Get(), buffer, static_cast<DWORD>(bytes), &got, &at)) return 0;
    return static_cast<int>(got / length);
}

bool CDatabaseFile::IsRowRemoved(int index) const {
    if (index < 0) return m_appended.find(index) == m_appended.end();
    if (index >= m_fileRowCount) return true;
    if (m_privateCopies.empty()) return false;
    auto it = m_privateCopies.find(index);
    return it != m_privateCopies.end() && it->second.IsRemoved();
}

const BYTE* CDatabaseFile::CurrentRow(int index) const {
    if (index < 0) {
        auto it = m_appended.find(index);
        return it == m_appended.end() ? nullptr : it->second.Data();
    }
    if (index >= m_fileRowCount) return nullptr;
    if (!m_privateCopies.empty()) {
        auto it = m_privateCopies.find(index);
        if (it != m_privateCopies.end() && it->second.IsSet()) return it->second.Data();
    }
    return FileRow(index);
}

// An index below 0 means an appended row, which is writable memory of its own in every mode. For
// file rows, kRowAsInFile and kRowCurrent may return the read-only view, so the caller must not
// write there; the cast only fits the return type. kRowWritable makes a private copy once and
// hands out the same one later.
BYTE* CDatabaseFile::GetRecordPtr(int index, int mode) {
    if (mode == kRowWritable) ++m_changeCount;  // the caller writes into the row it gets
    if (index < 0) {
        auto it = m_appended.find(index);
        return it == m_appended.end() ? nullptr : it->second.Data();
    }
    if (index >= m_fileRowCount) return nullptr;
    if (mode == kRowAsInFile) return const_cast<BYTE*>(FileRow(index));
    if (mode == kRowCurrent) return const_cast<BYTE*>(CurrentRow(index));
    // A writable private copy, made on first use.
    auto it = m_privateCopies.find(index);
    if (it != m_privateCopies.end() && it->second.IsSet()) return it->second.Data();
    const BYTE* row = FileRow(index);
    size_t length = RowLength();
    if (!row || length == 0) return nullptr;
    CPrivateRow copy;
    if (!copy.Copy(row, length)) return nullptr;
    try {
        it = m_privateCopies.insert_or_assign(index, std::move(copy)).first;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    MarkChanged();
    return it->second.Data();
}

BYTE** CDatabaseFile::AppendBlankRow(size_t length) {
    CAppendRecord record(length);
    if (!record.Data()) return nullptr;
    std::memset(record.Data(), ' ', length);
    return KeepAppended(std::move(record));
}

// Appended rows get -1, -2, -3 in turn. The number comes from m_lastAppended and not from the
// map's size, so deleting -2 does not make a later append reuse an index. m_lastAppended moves
// only after the insert succeeded, so a failure leaves the table as it was.
BYTE** CDatabaseFile::KeepAppended(CAppendRecord&& record) {
    const int index = m_lastAppended - 1;
    BYTE** slot;
    try {
        slot = m_appended.emplace(index, std::move(record)).first->second.Slot();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    m_lastAppended = index;
    ++m_liveRowCount;
    MarkChanged();
    return slot;
}

// A file row is only marked, in an entry made for it if it had none, and stays in the file until a
// commit leaves it out. Deleting it twice lowers m_liveRowCount once. An appended row is gone at
// once, and a negative index that is not found still answers 1.
int CDatabaseFile::DeleteRecord(int index) {
    if (index < 0) {
        auto it = m_appended.find(index);
        if (it != m_appended.end()) {
            ReleaseRecordsetRows(it->second.Data());
            m_appended.erase(it);
            --m_liveRowCount;
        }
        MarkChanged();
        return 1;
    }
    if (index >= m_fileRowCount) return 0;
    CPrivateRow* found;
    try {
        found = &m_privateCopies[index];
    } catch (const std::bad_alloc&) {
        return 0;
    }
    CPrivateRow& slot = *found;
    if (!slot.IsRemoved()) {
        if (slot.Data()) ReleaseRecordsetRows(slot.Data());
        slot.Remove();
        --m_liveRowCount;
    }
    MarkChanged();
    return 1;
}

// With 5 file rows, 1 and 3 removed, and two appended, the result is 0, 2, 4, -1, -2. Appended
// rows have falling indexes, so walking the map backwards gives them in the order they were added.
std::vector<int> CDatabaseFile::LiveRowIndexes() const {
    std::vector<int> rows;
    rows.reserve(m_liveRowCount > 0 ? m_liveRowCount : 0);
    // The removed rows come in order from the private rows: the file rows between them are all live.
    int next = 0;
    for (const auto& [index, copy] : m_privateCopies) {
        if (!copy.IsRemoved() || index >= m_fileRowCount) continue;
        for (; next < index; ++next) rows.push_back(next);
        next = index + 1;
    }
    for (; next < m_fileRowCount; ++next) rows.push_back(next);
    for (auto it = m_appended.rbegin(); it != m_appended.rend(); ++it) rows.push_back(it->first);
    return rows;
}

namespace {

// A value bound to a column of a table, standing on the given row's bytes; false when the row lacks the column.
bool PlaceField(CField& field, CDatabaseFile& table, int column, int row, const BYTE* record) {
    const BYTE* data = nullptr;
    int length = 0;
    if (!record || !table.LocateField(column, record, &data, &length) || !data) return false;
    field.ResetState();
    field.SetLocation(row, const_cast<BYTE*>(data), length);
    return true;
}

void BindField(CField& field, CDatabaseFile& table, int column) {
    field.Bind(&table, column, static_cast<uint16_t>(table.GetFieldInfo(column, CDatabaseFile::kInfoType)),
               static_cast<uint16_t>(table.GetFieldInfo(column, CDatabaseFile::kInfoDecimals)));
}

}  // namespace

// A key without a value is skipped. The other table is read through its live rows and CurrentRow,
// so its unsaved appends, changes and deletions count. A key that nothing refers to costs a walk
// over the whole referencing table.
bool CDatabaseFile::IsReferenced(const BYTE* record) {
    for (const _FOREIGN_KEY& fk : m_foreignKeys) {
        if (!fk.referencingTable || KeyTextOf(*this, fk.keyColumn, record).empty()) continue;
        CField key;
        BindField(key, *this, fk.keyColumn);
        if (!PlaceField(key, *this, fk.keyColumn, -1, record)) continue;
        // The same comparison the recordsets use, so a row that a list finds by the key also holds the delete.
        CDatabaseFile& other = *fk.referencingTable;
        CField value;
        BindField(value, other, fk.referencingColumn);
        for (int index : other.LiveRowIndexes()) {
            if (PlaceField(value, other, fk.referencingColumn, index, other.CurrentRow(index)) && value.Compare(key) == 0)
                return true;
        }
    }
    return false;
}

void CDatabaseFile::FreePrivateCopies(PrivateRows& copies) { copies.clear(); }

// The recordsets release their rows before the copies and appended rows they may point into are
// freed. The table then shows the file alone, and appended numbering starts again at -1.
void CDatabaseFile::DropChanges() {
    ++m_changeCount;
    ReleaseRecordsetRows(nullptr);
    FreePrivateCopies(m_privateCopies);
    m_appended.clear();
    m_lastAppended = 0;
    m_liveRowCount = m_fileRowCount;
    m_flags &= ~kFlagChanged;
}

// Moves the changes out instead of copying them, so they survive the DropChanges inside Close. The
// file row count goes along for the check RestoreChanges makes.
CDatabaseFile::PendingChanges CDatabaseFile::TakeChanges() {
    PendingChanges c;
    c.privateCopies.swap(m_privateCopies);
    c.appended.swap(m_appended);
    c.lastAppended = m_lastAppended;
    c.fileRowCount = m_fileRowCount;
    c.liveRowCount = m_liveRowCount;
    c.changedFlag = m_flags & kFlagChanged;
    m_lastAppended = 0;
    m_liveRowCount = m_fileRowCount;
    m_flags &= ~kFlagChanged;
    return c;
}

// Private rows are keyed by their place in the file, so changes made to a file of another row
// count are thrown away and the table stays as it is.
void CDatabaseFile::RestoreChanges(PendingChanges&& c) {
    if (c.fileRowCount != m_fileRowCount) {  // not the file the changes were made to
        FreePrivateCopies(c.privateCopies);
        return;
    }
    DropChanges();
    m_privateCopies.swap(c.privateCopies);
    m_appended.swap(c.appended);
    m_lastAppended = c.lastAppended;
    m_liveRowCount = c.liveRowCount;
    m_flags |= c.changedFlag;
}

// ---------------------------------------------------------------------------

CDatabaseFileFixedBase::CDatabaseFileFixedBase(const TABLE_DEFINITION* definition) : CDatabaseFile(definition) {
    StampClassRecord();
}

const BYTE* CDatabaseFileFixedBase::FileRow(int index) const {
    if (!m_dataStart || index < 0 || index >= m_fileRowCount) return nullptr;
    // Widened before the multiplication: row 3,000,000 of 1,000 bytes starts 3,000,000,000 bytes
    // in, more than an int holds.
    return m_dataStart + static_cast<size_t>(index) * m_recordLength;
}

void CDatabaseFileFixedBase::Close() {
    CDatabaseFile::Close();
    m_dataStart = nullptr;
}

// With 10 rows and 2, 5 and 9 removed, 7 are kept. Going down from the end, 9 is skipped as
// removed, 8 goes to place 2 and 7 to place 5. The kept rows at 7 or beyond are as many as the
// holes below 7, so hole does not run past the list.
CDatabaseFileFixedBase::Compaction CDatabaseFileFixedBase::PlanCompaction() const {
    // Rows keep their places; each removed place below the kept count takes
    // the last row that is not removed, searched down from the end.
    std::vector<int> removed;  // ascending
    for (const auto& [index, copy] : m_privateCopies)
        if (copy.IsRemoved() && index < m_fileRowCount) removed.push_back(index);
    Compaction c;
    c.kept = m_fileRowCount - static_cast<int>(removed.size());
    size_t hole = 0;
    auto last = removed.rbegin();  // the removed rows met going down from the end
    for (int source = m_fileRowCount - 1; source >= c.kept; --source) {
        if (last != removed.rend() && *last == source) {
            ++last;
            continue;
        }
        // Every kept row at or past the kept count fills the next removed place below it.
        c.moves.emplace_back(removed[hole++], source);
    }
    return c;
}

std::vector<int> CDatabaseFileFixedBase::CompactionOrder() const {
    const Compaction c = PlanCompaction();
    std::vector<int> order(static_cast<size_t>(c.kept));
    for (int j = 0; j < c.kept; ++j) order[j] = j;
    for (const auto& [place, source] : c.moves) order[place] = source;
    return order;
}

// Writes the header, the compacted file rows, then the appended rows in the order they were added.
// UpdateHeader gets the header bytes with 1 before anything is written, and null with 2 after the
// rows. The copy is flushed before success is told, as the journal counts on complete new files,
// and a failed copy is deleted.
HRESULT CDatabaseFileFixedBase::WriteCompactedCopy(const wchar_t* path) {
    std::vector<BYTE> header;
    const BYTE* view = m_fileBytes;
    if (view && m_dataStart) header.assign(view, m_dataStart);
    HRESULT hr = UpdateHeader(&header, 1);
    if (FAILED(hr)) return hr;

    ScopedFile out(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return fileio::LastErrorResult();
    bool ok = fileio::WriteAll(out.Get(), header.data(), header.size());

    // Rows go out in large batches: a save writes the whole table.
    std::vector<BYTE> batch;
    const size_t batchLimit = std::max<size_t>(1 << 20, m_recordLength);
    // Room for one row beyond the limit keeps the batch from reallocating, since it is written out
    // once it reaches the limit: 1,000-byte rows go out 1,049 at a time.
    batch.reserve(batchLimit + m_recordLength);
    auto put = [&](const BYTE* row) {
        if (!ok) return;
        batch.insert(batch.end(), row, row + m_recordLength);
        if (batch.size() >= batchLimit) {
            ok = fileio::WriteAll(out.Get(), batch.data(), batch.size());
            batch.clear();
        }
    };
    for (int source : CompactionOrder()) put(CurrentRow(source));
    for (auto it = m_appended.rbegin(); it != m_appended.rend(); ++it) put(it->second.Data());
    if (ok && !batch.empty()) ok = fileio::WriteAll(out.Get(), batch.data(), batch.size());
    if (ok) ok = UpdateHeader(nullptr, 2) == S_OK;
    if (ok) ok = seams::FlushFile(out.Get()) != FALSE;
    // Taken before the file is closed and deleted, which could change the last error.
    if (!ok) hr = fileio::LastErrorResult();
    out.Reset();
    if (!ok) {
        ::DeleteFileW(path);
        return hr;
    }
    return S_OK;
}

HRESULT CDatabaseFile::PrepareCommit(std::vector<ReplacedFile>&) { return E_NOTIMPL; }

HRESULT CDatabaseFile::CompleteCommit(bool) { return S_OK; }

HRESULT CDatabaseFile::PlanCommit(CommitWork& work) {
    if (IsOpen() && !HasPendingChanges()) return S_FALSE;
    return PrepareCommit(work.replaced);
}

bool CDatabaseFileFixedBase::SuitsInPlace() const {
    if (!m_fileBytes || !m_dataStart || m_recordLength == 0) return false;
    // Each changed or removed row overwrites about one row's bytes (a removed
    // place takes a row from the end, whose place is then cut off).
    uint64_t rows = 0;
    // A removed row counts twice, a changed one once, and appended rows are left out. Three
    // changed and two removed rows of 100 bytes make 700.
    for (const auto& [index, copy] : m_privateCopies) rows += copy.IsRemoved() ? 2 : copy.IsSet();
    const uint64_t overwritten = rows * m_recordLength;
    return overwritten <= std::max<uint64_t>(s_inPlaceFloor, m_fileSize / 8);
}

// Collects the byte ranges that turn the old file into the compacted new one. S_FALSE means that
// rows and length would stay the same and the caller did not insist on the header. Row bytes are
// copied into the ranges, so a moved row survives its old place being overwritten or cut off.
HRESULT CDatabaseFileFixedBase::PlanRowWrites(commitjournal::PatchedFile& out, bool withHeader) {
    const size_t length = m_recordLength;
    const uint64_t base = static_cast<uint64_t>(m_dataStart - m_fileBytes);
    std::vector<commitjournal::FileRange> writes;
    auto put = [&](uint64_t at, const BYTE* bytes) {
        // Rows that touch share a range: with the data at 100 and 20-byte rows, places 3 and 4
        // give one range of 40 bytes at 160.
        if (writes.empty() || writes.back().offset + writes.back().bytes.size() != at) writes.push_back({at, {}});
        writes.back().bytes.insert(writes.back().bytes.end(), bytes, bytes + length);
    };
    // Only the places whose row may differ: rows written, and removed places filled from the end.
    const Compaction compaction = PlanCompaction();
    const int kept = compaction.kept;
    std::vector<std::pair<int, int>> places = compaction.moves;
    for (const auto& [index, copy] : m_privateCopies)
        if (copy.IsSet() && !copy.IsRemoved() && index < kept) places.emplace_back(index, index);
    // Ascending order lets neighbouring rows join. No place comes up twice, since the moves fill
    // removed places and the rows added above are not removed, so the ranges do not overlap.
    std::sort(places.begin(), places.end());
    for (const auto& [place, source] : places) {
        const BYTE* row = CurrentRow(source);
        if (row && std::memcmp(row, FileRow(place), length) != 0) put(base + uint64_t(place) * length, row);
    }
    // Appended rows start right after the kept ones, so they may fill places the compaction
    // emptied. With base 100, 20-byte rows, 7 kept and 1 appended, the new length is 260.
    uint64_t end = base + uint64_t(kept) * length;
    for (auto it = m_appended.rbegin(); it != m_appended.rend(); ++it, end += length) put(end, it->second.Data());
    if (writes.empty() && end == m_fileSize && !withHeader) return S_FALSE;

    // UpdateHeader works on a copy, which must keep its size because the rows start at the old
    // base. The header's range goes in ahead of the rows, and just when its bytes differ.
    std::vector<BYTE> header(m_fileBytes, m_dataStart);
    if (HRESULT hr = UpdateHeader(&header, 1); FAILED(hr)) return hr;
    out.path = m_path;
    out.newLength = end;
    out.writes.clear();
    if (!header.empty() && std::memcmp(header.data(), m_fileBytes, header.size()) != 0)
        out.writes.push_back({0, std::move(header)});
    for (auto& w : writes) out.writes.push_back(std::move(w));
    return S_OK;
}

HRESULT CDatabaseFileFixedBase::ClearStaleCopy(const CString& path) {
    const CString copy = CString::ConcatText(path, L".tmp");
    if (GetFileAttributesW(copy.Text()) == INVALID_FILE_ATTRIBUTES || ::DeleteFileW(copy.Text())) return S_OK;
    return fileio::LastErrorResult();
}

void CDatabaseFileFixedBase::PlanInPlace(uint64_t newLength) {
    m_commitWay = CommitWay::kInPlace;
    m_commitLength = newLength;
    // A file cannot be cut shorter while a view of it is mapped, and one that grows is cut back should the
    // set fail: a view goes for a commit that changes its file's length.
    m_commitDropsView = IsFileMapped() && newLength != m_fileSize;
}

HRESULT CDatabaseFileFixedBase::PlanCommit(CommitWork& work) {
    if (!IsOpen()) return E_FAIL;
    if (!HasPendingChanges()) return S_FALSE;
    if (!SuitsInPlace()) return PrepareCommit(work.replaced);
    if (HRESULT hr = ClearStaleCopy(m_path); FAILED(hr)) return hr;
    commitjournal::PatchedFile rows;
    HRESULT hr = PlanRowWrites(rows, false);
    if (hr == S_FALSE) {
        // Rows handed out for writing that were left as they were: nothing to keep.
        (void)DiscardChanges();
        return S_FALSE;
    }
    if (SUCCEEDED(hr)) {
        PlanInPlace(rows.newLength);
        work.patched.push_back(std::move(rows));
    }
    return hr;
}

HRESULT CDatabaseFileFixedBase::PrepareCommit(std::vector<ReplacedFile>& files) {
    if (!IsOpen()) return E_FAIL;
    CString temp = CString::ConcatText(m_path, L".tmp");
    HRESULT hr = WriteCompactedCopy(temp.Text());
    if (FAILED(hr)) return hr;
    files.push_back({temp, m_path});
    m_commitWay = CommitWay::kReplaced;
    return S_OK;
}

// Only the plan is undone: unsaved changes and the open file are untouched. The delete does
// nothing when this table made no copy.
void CDatabaseFileFixedBase::AbortCommit() {
    m_commitWay = CommitWay::kNone;
    ::DeleteFileW(CString::ConcatText(m_path, L".tmp").Text());
}

void CDatabaseFileFixedBase::ReleaseForCommit() {
    if (m_commitWay != CommitWay::kInPlace) return ReleaseFiles();
    // Written in place, the file stays open and its rows stay shown: only a view of a file whose length
    // changes goes for the commit.
    if (m_commitDropsView) {
        LetGoOfFileBytes();
        m_dataStart = nullptr;
    }
}

// Close drops all changes, so they are taken out first and wait in m_released until ReopenFiles.
void CDatabaseFileFixedBase::ReleaseFiles() {
    m_released = TakeChanges();
    Close();
}

// Open also runs Recover, so an interrupted set is put back before the file is read. After a
// replacement the file already holds the changes and the kept ones are thrown away; after a failed
// commit they return to the old file's rows.
HRESULT CDatabaseFileFixedBase::ReopenFiles(bool replaced) {
    HRESULT hr = Open(nullptr, -1);
    if (!replaced && SUCCEEDED(hr)) RestoreChanges(std::move(m_released));
    FreePrivateCopies(m_released.privateCopies);
    m_released = PendingChanges();
    return hr;
}

HRESULT CDatabaseFileFixedBase::CompleteCommit(bool replaced) {
    const CommitWay way = m_commitWay;
    const bool viewWent = m_commitDropsView;
    m_commitWay = CommitWay::kNone;
    m_commitDropsView = false;
    if (way != CommitWay::kInPlace) return ReopenFiles(replaced);
    HRESULT hr = S_OK;
    if (replaced) {
        SettleInPlace(true);
        // A view of a file that kept its length shows what was written; other bytes are read again.
        if (viewWent || !IsFileMapped() || m_commitLength != m_fileSize) hr = LoadFileBytes();
        if (SUCCEEDED(hr) && !LayOutRows()) hr = E_FAIL;
        // Comes after the rows are laid out, because it takes the live count from m_fileRowCount.
        // The pending rows are in the file by now.
        DropChanges();
        if (FAILED(hr)) Close();
        return hr;
    }
    SettleInPlace(false);
    if (GetFileAttributesW(commitjournal::JournalPathOf(commitjournal::FolderOf(m_path)).Text()) !=
        INVALID_FILE_ATTRIBUTES) {
        // The commit could not put the old bytes back either: opening the files again finishes that.
        ReleaseFiles();
        return ReopenFiles(false);
    }
    if (viewWent) {
        // In place, the changes were not taken out of the table, so the live count that goes with
        // them must survive laying out the old rows again.
        const int live = m_liveRowCount;
        hr = LoadFileBytes();
        if (SUCCEEDED(hr) && !LayOutRows()) hr = E_FAIL;
        m_liveRowCount = live;
        if (FAILED(hr)) Close();
    }
    return hr;
}

HRESULT CDatabaseFileFixedBase::Save() {
    if (!IsOpen()) return -1;
    CDatabaseFile* self = this;
    return CommitTables(&self, 1);
}

// All planning comes before any file is let go, so a failure there only has to abort the tables
// planned so far. Tables answering S_FALSE stay out of the later steps. A table may be listed just
// once: planned twice, its ranges would overlap.
HRESULT CommitTables(CDatabaseFile* const* tables, size_t count) {
    CommitWork work;
    std::vector<CDatabaseFile*> taking;  // the tables that write anything
    for (size_t i = 0; i < count; ++i) {
        HRESULT hr = tables[i]->PlanCommit(work);
        if (FAILED(hr)) {
            tables[i]->AbortCommit();
            for (CDatabaseFile* t : taking) t->AbortCommit();
            return hr;
        }
        if (hr == S_OK) taking.push_back(tables[i]);
    }
    if (taking.empty()) return S_OK;
    // Everything to write is ready: let go of the old files and change them as one set.
    for (CDatabaseFile* t : taking) t->ReleaseForCommit();
    HRESULT hr = commitjournal::CommitAll(work.replaced, work.patched);
    const bool committed = SUCCEEDED(hr);
    // Each table taken is completed even after a failure, since it may have closed its file. The
    // commit's own error comes before one from reopening, and a reopening error is reported
    // although the set is then in place.
    for (CDatabaseFile* t : taking) {
        HRESULT reopened = t->CompleteCommit(committed);
        if (SUCCEEDED(hr) && FAILED(reopened)) hr = reopened;
    }
    return hr;
}
