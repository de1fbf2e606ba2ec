// Helper program of the reclamation kill soak: in the given data folder it
// closes a reclamation form with OK, one generation after another, until it
// is ended.
#include <windows.h>

#include <string>

#include "foundation/Seams.h"
#include "framework/FormRecordsetFilter.h"
#include "tables/TableCatalogue.h"
#include "tests/documents/ReclaimGenerations.h"
#include "tests/support/TestUser.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const std::wstring folder = argv[1];
    // Set after every OK, so that the test knows the loop is under way.
    HANDLE committed = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (!committed) return 5;
    // A refused save is told by the exit code, not by a box nobody closes.
    seams::Current().messageBox = [](HWND, const wchar_t*, const wchar_t*, UINT) { return IDOK; };
    replication::InstallRecordStamping();
    TestUser user(L"R1", L"U1");
    CurrentUserGuard login(&user);
    if (!OpenAllTables((folder + L"\\").c_str())) return 3;
    reclaimgen::Form form;
    int generation = 0;
    std::string fault = reclaimgen::Check(&generation);
    if (!fault.empty()) return 6;
    CRecordsetMaster seeded(&g_dbfReclaim);
    if (seeded.MoveFirst()) ++generation;
    for (;; ++generation) {
        if (!reclaimgen::Edit(form, generation)) return 7;
        if (!CloseDetailForm(&form, 1)) return 4;
        SetEvent(committed);
    }
}
