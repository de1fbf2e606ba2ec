// The import of the server's text files into the tables. Each table takes
// its file with one save: it holds every good line afterwards or, when the
// save fails, exactly what it held before, and the file stays for the next try.
#include <cstring>
#include <unordered_map>

#include "database/DatabaseFileDelimited.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "exchange/TableExchange.h"
#include "exchange/TableExchangeShared.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "foundation/Uuid.h"
#include "foundation/WaitCursor.h"
#include "platform/ScopedWin.h"
#include "resources/StringIds.h"

using namespace tableexchange;

namespace {

constexpr const wchar_t kDataIdFile[] = L"data.id";
constexpr const wchar_t kDirectoryCode[] = L"TBL";
constexpr const wchar_t kDirectoryFile[] = L"tblTables.txt";
constexpr int kFreeTemporariesEvery = 1024;

// A ROWID as its 16 bytes; the zero identifier is no ROWID.
struct RowId {
    GUID value;
    bool operator==(const RowId& other) const { return std::memcmp(&value, &other.value, sizeof value) == 0; }
};
struct RowIdHash {
    size_t operator()(const RowId& id) const {
        uint64_t a, b;
        std::memcpy(&a, &id.value, 8);
        std::memcpy(&b, reinterpret_cast<const BYTE*>(&id.value) + 8, 8);
        return static_cast<size_t>(a * 0x9E3779B97F4A7C15ull ^ b);
    }
};
// Where each ROWID of the table lives (its record index, natural order).
using RowIndex = std::unordered_map<RowId, int, RowIdHash>;

bool RowIdFromText(const CString& text, RowId* id) {
    CUuid parsed;
    if (FAILED(parsed.Parse(text.Text())) || parsed.IsZero()) return false;
    id->value = parsed.Guid();
    return true;
}

bool RowIdOfRow(CField& field, RowId* id) {
    const CUuid& value = field.GetGuid();
    if (value.IsZero()) return false;
    id->value = value.Guid();
    return true;
}

bool IsDeletion(const CString& state) {
    const wchar_t first = state.IsEmpty() ? 0 : state.Text()[0];
    return first == replication::kStateDeleted || first == L'E' || first == L'O';
}

CString Joined(const CString& folder, const wchar_t* name) {
    CString path(folder);
    path.AppendText(name);
    return path;
}

// Sorted views of the table's recordsets go before its file does: their positions would point
// into a file that no longer exists.
void DropViews(CDatabaseFile* table) {
    for (CRecordset* rs = table->m_recordsets; rs; rs = rs->m_next) {
        if (rs->Master()) rs->Master()->FreeSortSlot(-1);
        rs->Requery();
    }
}

}  // namespace

uint32_t ReadDataIdValue(const wchar_t* path) {
    ScopedFile file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 0;
    BYTE head[16] = {};
    DWORD read = 0;
    if (!ReadFile(file.Get(), head, sizeof head, &read, nullptr) || read < sizeof head) return 0;
    return static_cast<uint32_t>(head[12]) | static_cast<uint32_t>(head[13]) << 8 |
           static_cast<uint32_t>(head[14]) << 16 | static_cast<uint32_t>(head[15]) << 24;
}

HRESULT ResetTable(const wchar_t* code) {
    CDatabaseFile* table = FindTable(code);
    if (!table) {
        Tell(MainWindow(), code, L"Table not found");
        return E_INVALIDARG;
    }
    const CString path(table->Path());
    DropViews(table);
    if (!table->DeleteFile()) {
        SetFileAttributesW(path.Text(), FILE_ATTRIBUTE_NORMAL);
        Tell(nullptr, path.Text(), L"Init DB Failed");
        if (!table->DeleteFile()) {
            const DWORD error = GetLastError();
            Tell(MainWindow(), path.Text(), L"Delete Failed");
            // The table stays usable with what it held, and the failure is not reported as an empty table.
            (void)table->Open(nullptr, -1);
            return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
        }
    }
    return table->Open(nullptr, -1);
}

HRESULT ImportTable(const wchar_t* code, const wchar_t* path, bool emptyFirst) {
    CWaitCursor wait;
    CDatabaseFile* table = FindTable(code);
    if (!table || !table->Definition()) {
        Tell(MainWindow(), code, L"Table not found");
        return E_INVALIDARG;
    }
    // The file is opened before the table is touched: a file that cannot be read
    // leaves the table as it was and stays for the next import.
    const FileDefinition definition(*table->Definition());
    CDatabaseFileDelimited file(definition.Get());
    file.SetFlags(file.Flags() & ~CDatabaseFile::kFlagStampRows);
    HRESULT hr = file.Open(path, -1);
    if (FAILED(hr)) {
        Tell(MainWindow(), path, L"Open Err");
        return hr;
    }
    if (!table->IsOpen()) {
        Tell(MainWindow(), table->Path().Text(), L"Open Err");
        return E_FAIL;
    }

    TemporaryScope temporaries;
    // A file cut short: its last line is no row, and the user hears of it.
    int skipped = file.HasUnendedLine() ? 1 : 0;
    {
        CRecordsetMaster rows(table);
        // Changes made before the import are committed first, so that a failed import drops only its own.
        if (table->IsChanged()) {
            hr = rows.SaveTable();
            if (FAILED(hr)) return hr;
        }
        // Rows from the server are written as they come: no stamping, no deletion records.
        rows.m_recordChange = false;
        CRecordsetMaster lines(&file);
        lines.m_recordChange = false;

        RowIndex index;
        if (emptyFirst) {
            // Emptied in memory: the save below replaces the old rows with the new in one step.
            for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
                if (!rows.Delete()) {
                    Tell(MainWindow(), code, L"Truncate Err");
                    hr = E_OUTOFMEMORY;
                    break;
                }
            }
        } else {
            index.reserve(static_cast<size_t>(table->LiveRowCount()));
            for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
                RowId id;
                if (RowIdOfRow(rows.GetField(replication::kRowId), &id)) index.emplace(id, rows.RecordIndex());
            }
        }

        const int columns = lines.FieldCount() < rows.FieldCount() ? lines.FieldCount() : rows.FieldCount();
        const wchar_t sent[2] = {replication::kStateSent, 0};
        int count = 0;
        for (bool on = SUCCEEDED(hr) && lines.MoveFirst(); on && SUCCEEDED(hr); on = lines.MoveNext()) {
            if (++count % kFreeTemporariesEvery == 0) temporaries.FreeMadeSince();
            // A damaged line (columns missing or extra, a quote left open) or one without a usable
            // ROWID is never written: it could only land on a wrong or an empty identity.
            RowId id;
            if (!file.IsCompleteLine(lines.RecordIndex()) ||
                !RowIdFromText(lines.GetField(replication::kRowId).GetText(), &id)) {
                ++skipped;
                continue;
            }
            const auto found = index.find(id);
            if (IsDeletion(lines.GetField(replication::kSyncState).GetText())) {
                if (found != index.end()) {
                    if (!rows.Move(found->second) || !rows.Delete()) {
                        ++skipped;
                        continue;
                    }
                    index.erase(found);
                }
                continue;
            }
            // A ROWID already present (also one an earlier line of this file brought) is overwritten,
            // so one identity never becomes two rows.
            const bool append = found == index.end();
            if (append ? !rows.AddNew() : !rows.Move(found->second)) {
                if (append) {
                    hr = E_OUTOFMEMORY;
                    break;
                }
                ++skipped;
                continue;
            }
            for (int c = 0; c < columns; ++c) rows.GetField(c).AssignUnescaped(lines.GetField(c));
            rows.GetField(replication::kSyncState).SetText(sent);
            if (!rows.Update()) {
                // A value the column cannot hold: the line is left out, a new row with it.
                if (append) (void)rows.Delete();
                ++skipped;
                continue;
            }
            if (append) index.emplace(id, rows.RecordIndex());
        }

        if (SUCCEEDED(hr) && table->IsChanged()) hr = rows.SaveTable();
        // What a failed import wrote goes: the table keeps what it held and its file says.
        if (FAILED(hr)) (void)rows.DiscardTableChanges();
    }
    temporaries.FreeMadeSince();
    file.Close();
    if (FAILED(hr)) return hr;
    ::DeleteFileW(path);
    return skipped ? E_FAIL : S_OK;
}

HRESULT ImportTables(CFormWnd* form, bool full) {
    ITableExchangeHost* host = Host();
    const CString folder = host ? host->DownloadWorkFolder() : CString();
    if (folder.IsEmpty()) {
        CString format;
        format.LoadResourceText(GetModuleHandleW(nullptr), IDS_FOLDER_NAME_INVALID);
        CString text;
        text.Format(format.Text(), folder.Text());
        Tell(MainWindow(), text.Text(), GetApplicationName());
        return E_FAIL;
    }
    Progress(form, 0, 0);
    CRecordsetMaster& directory = replication::TablesRecordset();
    ResetDirectory(directory);

    // The request that came with this download.
    const CString dataId = Joined(folder, kDataIdFile);
    const uint32_t request = ReadDataIdValue(dataId.Text());
    if ((request & 1) && !full && host) host->RequestFullInitialisation();
    const bool emptyEvery = full || request != 0;

    HRESULT result = S_OK;
    const CString directoryFile = Joined(folder, kDirectoryFile);
    if (GetFileAttributesW(directoryFile.Text()) != INVALID_FILE_ATTRIBUTES) {
        result = ImportTable(kDirectoryCode, directoryFile.Text(), emptyEvery);
        if (FAILED(result) && !AskToGoOn(IDS_IMPORT_TABLE_FAILED, directoryFile.Text(), kDirectoryCode)) {
            Progress(form, 6, 0);
            return result;
        }
        ResetDirectory(directory);
    }

    Progress(form, 1, directory.GetCount());
    bool stopped = false;
    int row = 0;
    for (bool on = directory.MoveFirst(); on; on = directory.MoveNext(), ++row) {
        const CString code(directory.GetField(kCode).GetText());
        const bool replace = directory.GetField(kReplace).GetInt() == 1;
        const bool exported = directory.GetField(kExport).GetInt() == 1;
        const CString name(directory.GetField(kFileName).GetText());
        Progress(form, 3, row);
        Progress(form, 4, 0);
        if ((!replace && !exported) || lstrcmpW(code.Text(), kDirectoryCode) == 0) continue;
        // A name that is no plain file name is skipped, never the run: the next list can correct it.
        CString path;
        if (!TableFilePath(folder, code, name, &path)) continue;
        Progress(form, 2, reinterpret_cast<INT_PTR>(path.Text()));
        result = ImportTable(code.Text(), path.Text(), emptyEvery || replace);
        if (FAILED(result) && !AskToGoOn(IDS_IMPORT_TABLE_FAILED, path.Text(), code.Text())) {
            stopped = true;
            break;
        }
    }

    // The request is kept in the data folder for the next upload; a stopped import leaves it
    // in the work folder. A download without one clears the old one, which asked for the last run.
    if (!stopped && host) {
        const CString data = host->DataFolder();
        if (!data.IsEmpty()) {
            const CString kept = Joined(data, kDataIdFile);
            ::DeleteFileW(kept.Text());
            if (GetFileAttributesW(dataId.Text()) != INVALID_FILE_ATTRIBUTES)
                (void)seams::MoveFileTo(dataId.Text(), kept.Text(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
        }
    }
    Progress(form, 6, 0);
    return result;
}
