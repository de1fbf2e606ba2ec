// The helper program's side of a kill test (see KilledHelper.h): its command
// line names the folder of its tables and the event it sets after every
// commit. It works as user R1 of U1 with stamped records and the folder's
// tables open, and answers every message box with one fixed answer, so that a
// refused save is told by its exit code rather than by a box nobody closes.
// Header only: the helper programs link the tables already.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "database/Recordset.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "platform/ScopedWin.h"
#include "tables/TableCatalogue.h"
#include "tests/support/TestUser.h"

class KilledHelperRun {
public:
    // answer: what every message box returns; 0 leaves the boxes as they are.
    KilledHelperRun(int argc, wchar_t** argv, int answer) : m_user(L"R1", L"U1"), m_login(&m_user) {
        if (argc < 3) {
            m_failure = 2;
            return;
        }
        m_folder = argv[1];
        m_committed.Reset(OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]));
        if (!m_committed) {
            m_failure = 5;
            return;
        }
        SetApplicationName(L"Palvor");
        if (answer) {
            Answer() = answer;
            seams::Current().messageBox = [](HWND, const wchar_t*, const wchar_t*, UINT) { return Answer(); };
        }
        replication::InstallRecordStamping();
        if (!OpenAllTables((m_folder + L"\\").c_str())) m_failure = 3;
    }

    // 0 when the tables are open; else the helper's exit code (2 arguments, 5 event, 3 tables).
    int Failure() const { return m_failure; }
    const std::wstring& Folder() const { return m_folder; }
    // Tells the test that one more commit is on disk.
    void Committed() const { SetEvent(m_committed.Get()); }

private:
    static int& Answer() {
        static int answer = IDOK;
        return answer;
    }

    TestUser m_user;
    CurrentUserGuard m_login;
    std::wstring m_folder;
    ScopedHandle m_committed;
    int m_failure = 0;
};

// Saves every open table with changes as one set (what a helper wrote besides the commit it
// tests); true when there was nothing to save or the set was saved.
inline bool SavePendingTables() {
    std::vector<CDatabaseFile*> pending;
    for (const CatalogueEntry& entry : g_tableCatalogue)
        if (entry.table->IsOpen() && entry.table->HasPendingChanges()) pending.push_back(entry.table);
    return pending.empty() || SUCCEEDED(CRecordset::SaveTables(pending.data(), pending.size()));
}
