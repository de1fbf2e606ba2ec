// The export of the tables into their text files, and the marking of what
// went out once the server has taken it.
#include <set>
#include <string>

#include "database/Criteria.h"
#include "database/DatabaseFileDelimited.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "exchange/TableExchange.h"
#include "exchange/TableExchangeShared.h"
#include "foundation/AppName.h"
#include "foundation/FileUtil.h"
#include "foundation/Seams.h"
#include "resources/ExchangeRunIds.h"
#include "resources/StringIds.h"

using namespace tableexchange;

namespace {

constexpr const wchar_t kDataIdFile[] = L"data.id";
constexpr int kFreeTemporariesEvery = 1024;

// What the last ExportTables wrote. Only these tables' rows may become sent,
// and only the deletion records of tables whose export failed must stay.
struct ExportRecord {
    bool valid = false;
    std::set<std::wstring> written;  // the file was written and the result was 0
    std::set<std::wstring> cleared;  // written, and emptied once the server has them
    std::set<std::wstring> failed;   // attempted, and nothing (complete) was written
};
ExportRecord g_lastExport;

std::wstring Text(const CString& s) { return std::wstring(s.Text(), static_cast<size_t>(s.Length())); }

// One table into one file; written tells whether the file holds the table's lines.
HRESULT ExportOne(const wchar_t* code, const wchar_t* path, bool full, bool* written) {
    *written = false;
    CDatabaseFile* table = FindTable(code);
    if (!table || !table->Definition()) return S_OK;
    const FileDefinition definition(*table->Definition());
    CDatabaseFileDelimited file(definition.Get());
    file.SetFlags(file.Flags() & ~CDatabaseFile::kFlagStampRows);
    if (FAILED(file.Open(path, -1))) {
        Tell(MainWindow(), path, L"Open Err");
        return S_OK;
    }
    TemporaryScope temporaries;
    HRESULT hr = S_OK;
    {
        // Every representative's rows, in natural order, never through a list's view.
        CRecordsetMaster rows(table);
        CRecordsetMaster lines(&file);
        lines.m_recordChange = false;
        if (!full) {
            const wchar_t sent[2] = {replication::kStateSent, 0};
            rows.SetCriteria(replication::kSyncState, std::make_unique<CCriteriaString>(sent, CCriteria::kNotEqual), 0, false);
        }
        const int columns = lines.FieldCount() < rows.FieldCount() ? lines.FieldCount() : rows.FieldCount();
        int count = 0;
        for (bool on = rows.MoveFirst(); on && SUCCEEDED(hr); on = rows.MoveNext()) {
            if (!lines.AddNew()) {
                hr = E_OUTOFMEMORY;
                break;
            }
            for (int c = 0; c < columns; ++c) lines.GetField(c).AssignEscaped(rows.GetField(c));
            if (!lines.Update()) hr = E_FAIL;
            if (++count % kFreeTemporariesEvery == 0) temporaries.FreeMadeSince();
        }

        // The deletion records of the table: the deleted row's header, every other column empty.
        CRecordsetMaster* log = &replication::ObjectRecordset();
        CRecordsetMaster deletions(log->Table());
        deletions.SetCriteria(replication::kObjectTableCode, std::make_unique<CCriteriaString>(code, CCriteria::kEqual), 0, false);
        const int header = replication::kObjectTableCode < columns ? replication::kObjectTableCode : columns;
        for (bool on = SUCCEEDED(hr) && deletions.MoveFirst(); on && SUCCEEDED(hr); on = deletions.MoveNext()) {
            if (!lines.AddNew()) {
                hr = E_OUTOFMEMORY;
                break;
            }
            for (int c = 0; c < header; ++c) lines.GetField(c).Assign(deletions.GetField(c));
            for (int c = header; c < lines.FieldCount(); ++c) lines.GetField(c).SetEmpty();
            if (!lines.Update()) hr = E_FAIL;
        }
        if (SUCCEEDED(hr)) hr = lines.SaveTable();
    }
    file.Close();
    *written = SUCCEEDED(hr);
    return hr;
}

CString FolderOf(CString (ITableExchangeHost::*folder)()) {
    ITableExchangeHost* host = Host();
    return host ? (host->*folder)() : CString();
}

// Marks every unsent row of a table sent, without stamping; the save's result (0 when nothing changed).
HRESULT MarkTableSent(CDatabaseFile* table) {
    CRecordsetMaster rows(table);
    rows.m_recordChange = false;
    const wchar_t sent[2] = {replication::kStateSent, 0};
    const int changed = rows.SetColumnForAll(replication::kSyncState, sent, replication::kSyncState,
                                             std::make_unique<CCriteriaString>(sent, CCriteria::kNotEqual));
    return changed > 0 ? rows.SaveTable() : S_OK;
}

}  // namespace

void DeleteFolderFiles(const wchar_t* folder) {
    CString mask(folder ? folder : L"");
    mask.AppendText(L"*.*");
    (void)DeleteFilesByMask(mask.Text());
}

HRESULT ExportTable(const wchar_t* code, const wchar_t* path, bool full) {
    bool written = false;
    return ExportOne(code, path, full, &written);
}

HRESULT ExportTables(CFormWnd* form, bool full) {
    g_lastExport = ExportRecord();
    const CString folder = FolderOf(&ITableExchangeHost::UploadWorkFolder);
    // The folder is emptied first: a missing setting must never empty a drive.
    if (!IsEmptiableFolder(folder.Text())) {
        CString format;
        format.LoadResourceText(GetModuleHandleW(nullptr), IDS_FOLDER_NAME_INVALID);
        CString text;
        text.Format(format.Text(), folder.Text());
        Tell(MainWindow(), text.Text(), GetApplicationName());
        return E_FAIL;
    }
    if (!EnsureFolderExists(folder.Text(), MainWindow(), 5)) return E_FAIL;
    DeleteFolderFiles(folder.Text());
    Progress(form, 0, 0);

    // "data.id" travels with every upload; without one there is nothing to copy.
    CString source = FolderOf(&ITableExchangeHost::DataFolder);
    source.AppendText(kDataIdFile);
    CString target(folder);
    target.AppendText(kDataIdFile);
    if (!CopyFileW(source.Text(), target.Text(), FALSE) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        // The server would miss the request it holds: the user hears of it, and the tables still go.
        const int error = static_cast<int>(GetLastError());
        CString format;
        format.LoadResourceText(GetModuleHandleW(nullptr), IDS_XCHG_DATA_ID_NOT_COPIED);
        CString text;
        text.Format(format.Text(), source.Text(), error);
        Tell(MainWindow(), text.Text(), GetApplicationName());
    }

    // The whole directory, whatever view or filter a form left on it.
    CRecordsetMaster& directory = replication::TablesRecordset();
    ResetDirectory(directory);
    Progress(form, 1, directory.GetCount());
    HRESULT result = S_OK;
    int row = 0;
    for (bool on = directory.MoveFirst(); on; on = directory.MoveNext(), ++row) {
        Progress(form, 3, row);
        Progress(form, 4, 0);
        const bool import = directory.GetField(kImport).GetInt() == 1;
        const bool clear = directory.GetField(kClear).GetInt() == 1;
        if (!import && !clear) continue;
        const CString code(directory.GetField(kCode).GetText());
        CString path;
        if (!TableFilePath(folder, code, CString(directory.GetField(kFileName).GetText()), &path)) {
            // Nothing was written for it: its rows and deletion records wait for a corrected name.
            g_lastExport.failed.insert(Text(code));
            continue;
        }
        Progress(form, 2, reinterpret_cast<INT_PTR>(code.Text()));
        Progress(form, 4, 0);

        bool written = false;
        result = ExportOne(code.Text(), path.Text(), full, &written);
        if (written) {
            g_lastExport.written.insert(Text(code));
            if (clear) g_lastExport.cleared.insert(Text(code));
        } else {
            g_lastExport.failed.insert(Text(code));
        }
        if (FAILED(result) && !AskToGoOn(IDS_EXPORT_TABLE_FAILED, code.Text(), path.Text())) break;
    }
    g_lastExport.valid = true;
    Progress(form, 6, 0);
    return result;
}

HRESULT MarkRowsSent() {
    if (!g_lastExport.valid) return S_OK;
    const ExportRecord exported = std::move(g_lastExport);
    g_lastExport = ExportRecord();

    ResetDirectory(replication::TablesRecordset());
    for (const std::wstring& code : exported.written) {
        CDatabaseFile* table = FindTable(code.c_str());
        if (!table) continue;
        // A Clear table is emptied only now that the server holds its rows. Should that fail,
        // its rows are marked instead, so that they do not go out a second time.
        if (exported.cleared.count(code) && SUCCEEDED(ResetTable(code.c_str()))) continue;
        const HRESULT hr = MarkTableSent(table);
        if (FAILED(hr)) return hr;
    }

    // The deletion records went out with their tables; those of a table whose
    // export failed wait for the next upload.
    CRecordsetMaster& log = replication::ObjectRecordset();
    ResetDirectory(log);
    int deleted = 0;
    for (bool on = log.MoveFirst(); on; on = log.MoveNext()) {
        if (exported.failed.count(Text(log.GetField(replication::kObjectTableCode).GetText()))) continue;
        if (log.Delete()) ++deleted;
    }
    if (deleted) {
        const HRESULT hr = log.SaveTable();
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}
