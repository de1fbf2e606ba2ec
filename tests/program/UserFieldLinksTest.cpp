// The links of the user-field page as the program registers them at
// start-up: a document field of a client opens its file in the synchronised
// folder the exchange settings name.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/FormUserField.h"
#include "app/ModUserField.h"
#include "app/UserFieldLinks.h"
#include "database/Replication.h"
#include "exchange/XchgSettings.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "framework/App.h"
#include "program/ProgramUserFieldLinks.h"
#include "tables/DbfConfig.h"
#include "tables/SharedRecordsets.h"
#include "tables/TableCatalogue.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/PrivateUserHive.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUser.h"
#include "tests/support/WindowDriver.h"

namespace {

// Collects the file of each recorded start in call order. Nothing clears it, so the comparison at
// the end of the test covers the whole run.
std::vector<std::wstring> g_started;
// Takes the place of the program starter in the seam table, so opening a link launches nothing.
// TRUE reports a successful start to the caller; a null info or file still leaves an empty entry,
// so the call is counted.
BOOL RecordStart(SHELLEXECUTEINFOW* info) {
    g_started.push_back(info && info->lpFile ? info->lpFile : L"");
    return TRUE;
}

// Writes one row, with fields addressed by column number. A failed ASSERT here leaves only this
// helper, not the test that called it.
void Add(CRecordsetMaster& rs, std::initializer_list<std::pair<int, const wchar_t*>> values) {
    ASSERT_TRUE(rs.AddNew());
    for (auto [column, text] : values) rs.GetField(column).SetText(text);
    ASSERT_TRUE(rs.Update());
}

TEST(ProgramUserFieldLinks, ADocumentFieldOpensItsFileInTheSyncFolder) {
    PrivateUserHive hive;
    ASSERT_TRUE(hive.Overridden());
    ScratchDir dir;
    ResetFrameworkState();
    CMemorySettings settings;
    SetFormSettings(&settings);
    SetApplicationName(L"Palvor");
    TestUser user{L"AB0012"};
    replication::InstallRecordStamping();
    replication::SetCurrentUser(&user);
    MessageBoxRecorder boxes;
    // A copy by value, taken before the starter is replaced, so the whole table can be put back at
    // the end.
    const seams::Table saved = seams::Current();
    seams::Current().startProgram = RecordStart;
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_DATE_CLASSES};
    InitCommonControlsEx(&controls);
    CApp app;
    ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
    CFormWnd frame;
    ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
    g_mainFrameForm = &frame;
    g_activeForm = &frame;

    // The trailing backslash matters: the expected path is this text with the field's relative
    // path appended directly.
    const std::wstring sync = dir.File(L"sync") + L"\\";
    const std::wstring text = L"SyncDir;" + sync + L";\r\n";
    const std::string bytes(text.begin(), text.end());
    ASSERT_TRUE(WriteFileBytes(dir.File(L"PalvorCfg.txt"), bytes.data(), bytes.size()));
    CDbfConfig config;
    ASSERT_EQ(S_OK, config.Open(dir.File(L"PalvorCfg.txt").c_str(), -1));
    SetExchangeConfiguration(&config);
    ASSERT_TRUE(OpenAllTables((dir.Path() + L"\\").c_str()));
    InstallUserFieldBindings();
    RegisterProgramUserFieldLinks();

    // Column 12 holds the relative path docs\a.pdf, which the opened link must turn into
    // sync\docs\a.pdf under the scratch folder.
    Add(g_rsUserFieldDef, {{3, L"*"}, {7, L"CLI"}, {8, L"DOC"}, {9, L"DOC"}, {10, L"X"}, {11, L"1"},
                           {12, L"docs\\a.pdf"}, {14, L""}});
    Add(SharedClientCursor, {{7, L"C1"}});
    {
        // The inner block ends the page's life before the frame is destroyed and the tables are
        // closed.
        CFormUserField page(&g_udfClient);
        ASSERT_TRUE(page.UpdatePage(nullptr, 0, L"", nullptr));
        ASSERT_TRUE(page.CreateModeless(&frame));
        page.Layout(0, 0, -1, -1);
        page.ApplyColumnFilters(true);
        PumpPendingMessages();
        ASSERT_EQ(1, page.GetRowCount());
        page.OpenColumnLink(0, 1);
        page.Destroy();
    }
    // Comparing the whole vector also proves that the link started exactly one file.
    EXPECT_EQ(std::vector<std::wstring>{sync + L"docs\\a.pdf"}, g_started);
    EXPECT_TRUE(boxes.Shown().empty());

    RegisterUserFieldLinks(nullptr);
    DestroyWindow(frame.m_hWnd);
    PumpPendingMessages();
    app.ExitInstance(0);
    // Drops the rows added above before the tables are closed.
    for (const CatalogueEntry& entry : g_tableCatalogue) (void)entry.table->DiscardChanges();
    EXPECT_TRUE(CloseAllTables());
    // The configuration, like the user and settings below, is a local object registered by
    // pointer, so it is unregistered before it closes or goes out of scope.
    SetExchangeConfiguration(nullptr);
    config.Close();
    seams::Current() = saved;
    replication::SetCurrentUser(nullptr);
    SetFormSettings(nullptr);
    ResetFrameworkState();
}

}  // namespace
