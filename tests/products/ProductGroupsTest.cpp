// The code lists around the products in their windows: the group pages name
// new groups from their templates, and who may edit them follows the page's
// rights rule (the product groups the form's options, the client code lists
// the administrator's right).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/AccessRights.h"
#include "app/CurrentUser.h"
#include "app/FormCodeListPage.h"
#include "database/SettingValue.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "products/FormProductGroupFrame.h"
#include "resources/ProductFormIds.h"
#include "resources/StringIds.h"
#include "tables/DbfGroup.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// Reads the table through its own recordset, so a page's current row does not move. The sorted
// result keeps duplicates, so a number given out twice would show.
std::vector<std::wstring> GroupIds(CDatabaseFile& table) {
    CRecordsetMaster rows(&table);
    std::vector<std::wstring> ids;
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
        ids.push_back(rows.GetField(CFormCodeListPage::kIdGroupColumn).GetText().Text());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Each test opens the global group frame inside a fresh main window. User letters and the
// activation check are program-wide too, so they are saved in SetUp and restored in TearDown.
class CodeLists : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        // GR3007 fits the page's template and X1 does not, so the next number has to be found
        // among mixed IDs.
        data.Row(g_dbfGroup3, {{"IDGroup", L"GR3007"}, {"Name", L"Nápoje"}});
        data.Row(g_dbfGroup3, {{"IDGroup", L"X1"}, {"Name", L"Jiné"}});
        data.Commit();
        previousLetters = g_currentUser.m_letters;
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
        // The gate every form passes in the program: it applies the form's option letters.
        previousCheck = g_pfnCheckFormActivation;
        // Without this check the option letters would not reach the forms, and the read-only case
        // below could not be seen.
        g_pfnCheckFormActivation = CheckFormActivation;
    }
    void TearDown() override {
        g_currentUser.m_letters = previousLetters;
        g_pfnCheckFormActivation = previousCheck;
        // The group frame is global and keeps its object; its window goes before the main window
        // that hosts it.
        if (groups.m_hWnd) DestroyWindow(groups.m_hWnd);
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
    }
    // Shows the group frame on the page of the level.
    CFormCodeListPage& ShowLevel(int level) {
        // EXPECT is used because an ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(1, frame.Navigate(&groups, 0, nullptr));
        PumpPendingMessages();
        // Levels count from 1 and pages from 0, so level 3 is page index 2.
        EXPECT_EQ(1, groups.SelectPage(level - 1, 0));
        PumpPendingMessages();
        return groups.m_groups[level - 1];
    }

    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    CString previousLetters;
    FormActivationCheck previousCheck = nullptr;
    CFormCodeListFrame& groups = g_formProductGroupFrame;
};

TEST_F(CodeLists, ANewGroupTakesThePagesTemplateUnlessItsSettingNamesAnother) {
    CFormCodeListPage& page = ShowLevel(3);
    EXPECT_EQ((std::vector<std::wstring>{L"Skupina1", L"Skupina2", L"Skupina3", L"Skupina4"}),
              TabTexts(groups.MainControl()));
    // The level is part of the template, so the four pages do not give out the same IDs.
    EXPECT_STREQ(L"GR3#J3", page.DefaultTemplate().Text());
    EXPECT_STREQ(L"GR1#J3", groups.m_groups[0].DefaultTemplate().Text());
    EXPECT_EQ(2, page.GetRowCount());

    SendMessageW(page.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdAdd, 0);
    PumpPendingMessages();
    EXPECT_EQ(3, page.GetRowCount());
    // "GR3#J3" gives GR3 and a three-digit number, one above the highest in use: after GR3007
    // comes GR3008. X1 does not match and is passed over.
    EXPECT_EQ((std::vector<std::wstring>{L"GR3007", L"GR3008", L"X1"}), GroupIds(g_dbfGroup3));
    EXPECT_TRUE(GroupIds(g_dbfGroup2).empty());  // the page's own table only
    EXPECT_GT(WindowDriver().SaveScreenshot(frame.m_hWnd, L"product_groups.bmp").DarkPixelsIn(page.m_list.m_hWnd), 0u)
        << "the groups' rows are not drawn";

    // The setting is read when a row is added, so it works on the open page. "SK#J2" has two
    // digits and no earlier SK rows, which gives SK01.
    ASSERT_TRUE(CSettingValue(L"Forms\\form_product_group3", L"IDTemplate").SetString(L"SK#J2"));
    page.AddNewRow(true);
    EXPECT_EQ((std::vector<std::wstring>{L"GR3007", L"GR3008", L"SK01", L"X1"}), GroupIds(g_dbfGroup3));
    EXPECT_TRUE(boxes.Shown().empty());
}

// The same page class is tried with both rights rules. The low four bits of Mode show the outcome:
// 15 when rows can be edited, 8 when they can just be viewed.
TEST_F(CodeLists, ProductGroupsFollowTheOptionsAndClientCodeListsTheAdministratorsRight) {
    g_currentUser.m_letters = L"O";  // a representative without "A"
    CFormCodeListPage& page = ShowLevel(2);
    EXPECT_EQ(15u, page.Mode() & 15);
    page.AddNewRow(true);
    // The table was empty, so the numbering starts at 1.
    EXPECT_EQ(std::vector<std::wstring>{L"GR2001"}, GroupIds(g_dbfGroup2));
    // The window is destroyed so that the next ShowLevel creates it anew and the changed options
    // are applied.
    DestroyWindow(groups.m_hWnd);
    ClearFormHistory();

    // Options without "A", "D" and "C": the list may only be looked at.
    ASSERT_TRUE(CSettingValue(L"Forms\\form_product_group2", L"Options").SetString(L"N"));
    CFormCodeListPage& readOnly = ShowLevel(2);
    EXPECT_EQ(8u, readOnly.Mode() & 15);

    // The client code lists' rule on the same class: only the administrator edits.
    CFormCodeListPage type({"form_Client_type", &g_dbfClientType, 3, IDS_PRODUCT_GROUP_COLUMNS, IDS_IDTEMPLATE_223,
                            CFormCodeListPage::Rights::kAdministratorOnly});
    // The letters are still "O", which was enough for the product groups but is not for this rule.
    ASSERT_EQ(1, frame.Navigate(&type, 0, nullptr));
    PumpPendingMessages();
    EXPECT_EQ(8u, type.Mode() & 15);
    g_currentUser.m_letters = L"AO";
    // Going to the groups and back activates the page again; the new letters are taken up then.
    ASSERT_EQ(1, frame.Navigate(&groups, 0, nullptr));
    ASSERT_EQ(1, frame.Navigate(&type, 0, nullptr));
    PumpPendingMessages();
    EXPECT_EQ(15u, type.Mode() & 15);
    type.AddNewRow(true);
    // The level 3 given to the constructor shows in the default template, hence GR3001.
    EXPECT_EQ(std::vector<std::wstring>{L"GR3001"}, GroupIds(g_dbfClientType));
    // This form is a local object, so its window and the history are cleared while it still
    // exists.
    if (type.m_hWnd) DestroyWindow(type.m_hWnd);
    ClearFormHistory();
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
