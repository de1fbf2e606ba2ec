// The options of the order form in the property frame under Xvfb: which
// pages a user sees, the administrator's restrictions that others cannot
// lift, the rounding rows and the own-client page.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clients/ActivityLinks.h"
#include "foundation/AppName.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "orders/FormOrderDetail.h"
#include "orders/ModOrder.h"
#include "resources/OrderFormIds.h"
#include "tests/orders/OrderWorld.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// TestRights reads this flag at the moment it is called, so a test switches roles by assigning it
// before the frame opens. TearDown puts it back to true for the next test.
bool g_administrator = true;
// The conditional covers the whole and-chain: the answer is 0 when the first letter is A and the
// flag is off, and 1 otherwise. Letters after the first are not looked at, and a null pointer
// yields 1.
int TestRights(const wchar_t* letters) { return letters && *letters == L'A' && !g_administrator ? 0 : 1; }

constexpr int kTabs = 1052;
constexpr int kRestricted[] = {IDC_SET_ONLY_ONE_OPEN, IDC_SET_NO_PRICE_CHANGE, IDC_SET_NO_ZERO_PRICE,
                               IDC_SET_NO_CANCEL,     IDC_SET_DATE_AUTOMATION, IDC_SET_CLIENT_DATA_CHECK};

// Returns 2, the value of IDCANCEL, and leaves the string unwritten, so the page gets no client
// from the chooser.
int CancelChooser(bool, CString*) { return 2; }

class OrderOptions : public ::testing::Test {
protected:
    // The tab and bar classes are registered before a frame is created from them. Client K1 is
    // committed here because the own-client test loads that ID as a stored setting.
    void SetUp() override {
        SetApplicationName(L"Palvor");
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_TAB_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        g_pfnUserHasRights = TestRights;
        data.Client(L"K1");
        data.Commit();
    }
    void TearDown() override {
        // The rights callback and the client chooser are process-wide and outlive the fixture.
        // Left in place, they would decide what the next test's pages show.
        g_pfnUserHasRights = nullptr;
        g_administrator = true;
        SetClientChooser(nullptr);
    }
    // Reads the memory store directly, past the order module. The tests compare both, so they
    // notice a value that reached the module but was not saved, or the reverse.
    std::wstring Stored(const wchar_t* key) {
        return settings.store.values[CMemorySettings::Key(L"Forms\\form_order_detail", key)];
    }
    std::wstring StoredRounding(const wchar_t* key) {
        return settings.store.values[CMemorySettings::Key(L"Forms\\form_order_detail\\Rounding", key)];
    }
    // Opens the options on a page and runs the script against the frame; the frame's result.
    INT_PTR Options(int firstPage, const std::function<void(HWND frame, WindowDriver& driver)>& script) {
        // Runs before the frame opens, so a test has to place its stored settings before it calls
        // Options.
        g_formOrderDetail.PersistSettings(0);
        INT_PTR result = 0;
        // ShowProperties keeps running while the second lambda works the window, and its result is
        // what Options returns. The failed ASSERT for a missing frame leaves just that lambda, not
        // the test.
        DriveWhile([&] { result = ShowProperties(nullptr, &g_formOrderDetail, firstPage); },
                   [&] {
                       WindowDriver driver;
                       HWND frame = driver.WaitForWindow(nullptr, L"Nastavení");
                       ASSERT_NE(nullptr, frame);
                       script(frame, driver);
                       // OK is posted after the script has finished, so scripts change controls
                       // and leave the closing to this line. Values are therefore checked after
                       // Options returns.
                       PostMessageW(frame, WM_COMMAND, IDOK, 0);
                       driver.WaitUntilGone(frame);
                   },
                   20000);
        return result;
    }
    // The control once its page shows it.
    static HWND Shown(HWND frame, WindowDriver& driver, int id) {
        // The lookup is repeated inside the wait, because the control may not exist yet or may sit
        // on a hidden page. When the wait runs out, the expectation fails and the last handle
        // found, possibly null, is returned.
        HWND control = nullptr;
        EXPECT_TRUE(driver.WaitUntil([&] {
            control = FindById(frame, id);
            return control && IsWindowVisible(control);
        }));
        return control;
    }

    SettingsInUse settings;
    MessageBoxRecorder boxes;
    SalesData data;
};

TEST_F(OrderOptions, AUserWithoutTheAdministratorsRightCannotLiftTheRestrictions) {
    g_administrator = false;
    // The restriction is on from the start, so pressing OK must carry it through a disabled box:
    // it stays 1 in the module and in the store.
    settings.Order(L"DisableCancel", L"1");
    std::vector<std::wstring> tabs;
    EXPECT_EQ(IDOK, Options(0, [&](HWND frame, WindowDriver& driver) {
        HWND simple = Shown(frame, driver, IDC_SET_SIMPLE_ENTRY);
        tabs = TabTexts(FindById(frame, kTabs));
        for (int id : kRestricted) EXPECT_FALSE(IsWindowEnabled(FindById(frame, id))) << id;
        EXPECT_TRUE(driver.IsChecked(FindById(frame, IDC_SET_NO_CANCEL)));
        // Simple entry is not among the restricted boxes. Its change to 1 proves that this user's
        // OK does save, so the unchanged restriction is not the result of nothing being stored.
        EXPECT_TRUE(driver.Click(simple));
        driver.SaveScreenshot(frame, L"order_options_user.bmp");
    }));
    EXPECT_EQ((std::vector<std::wstring>{L"Možnosti", L"Položky"}), tabs);
    EXPECT_EQ(1, OrderModule().SimpleEntry);
    EXPECT_EQ(L"1", Stored(L"SimpleEntry"));
    EXPECT_EQ(1, OrderModule().DisableCancel);
    EXPECT_EQ(L"1", Stored(L"DisableCancel"));
}

TEST_F(OrderOptions, TheAdministratorSeesEveryPageAndChangesTheRestrictions) {
    settings.Order(L"DisableCancel", L"1");
    std::vector<std::wstring> tabs;
    EXPECT_EQ(IDOK, Options(0, [&](HWND frame, WindowDriver& driver) {
        HWND cancel = Shown(frame, driver, IDC_SET_NO_CANCEL);
        tabs = TabTexts(FindById(frame, kTabs));
        EXPECT_TRUE(IsWindowEnabled(cancel));
        // The box starts checked from the stored 1, so one click clears it and both module and
        // store end at 0.
        EXPECT_TRUE(driver.Click(cancel));
    }));
    EXPECT_EQ((std::vector<std::wstring>{L"Možnosti", L"Položky", L"Zaokrouhlení", L"Doklad", L"Skladové doklady"}),
              tabs);
    EXPECT_EQ(0, OrderModule().DisableCancel);
    EXPECT_EQ(L"0", Stored(L"DisableCancel"));
}

TEST_F(OrderOptions, RoundingRowsFollowTheirBoxesAndAShortParameterLoadsUnrounded) {
    // The parameter holds one letter per row, six in all. With just D stored, the unit row has its
    // letter and the other five positions are absent, which loads as unrounded.
    settings.Rounding(L"RoundingParams", L"D");
    settings.Rounding(L"ItemUnitValue", L"5");
    EXPECT_EQ(IDOK, Options(2, [&](HWND frame, WindowDriver& driver) {
        HWND unit = Shown(frame, driver, IDC_ROUND_UNIT);
        HWND base = FindById(frame, IDC_ROUND_ITEM_BASE);
        EXPECT_TRUE(driver.IsChecked(unit));
        // The controls of a row are numbered from its box: +1 is the choice for D, +2 the one for
        // M and +4 the step field.
        EXPECT_TRUE(driver.IsChecked(FindById(frame, IDC_ROUND_UNIT + 1)));
        EXPECT_EQ(L"5", driver.Text(FindById(frame, IDC_ROUND_UNIT + 4)));
        for (int box : {IDC_ROUND_ITEM_BASE, IDC_ROUND_ITEM_VAT, IDC_ROUND_SUM_BASE, IDC_ROUND_SUM_VAT, IDC_ROUND_SUM_TOTAL}) {
            EXPECT_FALSE(driver.IsChecked(FindById(frame, box))) << box;
            EXPECT_FALSE(IsWindowEnabled(FindById(frame, box + 4))) << box;
        }
        // Switched on: the mathematical rounding is preselected.
        EXPECT_TRUE(driver.Click(base));
        EXPECT_TRUE(driver.IsChecked(FindById(frame, IDC_ROUND_ITEM_BASE + 2)));
        EXPECT_TRUE(IsWindowEnabled(FindById(frame, IDC_ROUND_ITEM_BASE + 4)));
        // Switched off: no letter, the step stays.
        EXPECT_TRUE(driver.Click(unit));
        EXPECT_FALSE(IsWindowEnabled(FindById(frame, IDC_ROUND_UNIT + 4)));
        driver.SaveScreenshot(frame, L"order_options_rounding.bmp");
    }));
    // The first position went blank with the unit row, the second took M from the item base, and
    // the four untouched rows are written as blanks to the full six characters.
    EXPECT_EQ(L" M    ", StoredRounding(L"RoundingParams"));
    EXPECT_EQ(L"5", StoredRounding(L"ItemUnitValue"));
}

TEST_F(OrderOptions, TheOwnClientBoxClearsWithoutAskingAndACancelledChooserLeavesItEmpty) {
    settings.Order(L"IDClientOwn", L"K1");
    SetClientChooser(CancelChooser);
    EXPECT_EQ(IDOK, Options(3, [&](HWND frame, WindowDriver& driver) {
        HWND own = Shown(frame, driver, IDC_PROP_OWN_CLIENT);
        EXPECT_TRUE(driver.IsChecked(own));
        EXPECT_EQ(L"K1", driver.Text(FindById(frame, IDC_PROP_OWN_CLIENT_ID)));
        EXPECT_TRUE(driver.Click(own));
        EXPECT_TRUE(driver.WaitUntil([&] { return driver.Text(FindById(frame, IDC_PROP_OWN_CLIENT_ID)).empty(); }));
        // The first click cleared the stored K1 without the chooser. This one ticks the empty box,
        // the chooser answers with a cancel, and the tick has to be gone again when the click
        // returns.
        EXPECT_TRUE(driver.Click(own));
        EXPECT_FALSE(driver.IsChecked(own));
        EXPECT_EQ(L"", driver.Text(FindById(frame, IDC_PROP_OWN_CLIENT_ID)));
    }));
    EXPECT_TRUE(OrderModule().IDClientOwn.IsEmpty());
    EXPECT_EQ(L"", Stored(L"IDClientOwn"));
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
