// The HTML catalogue as a new user meets it in the real Palvor.exe: the demo
// device after its first exchange, a new document for the first client, its
// lines page, the catalogue opened from there on the demo's templates and
// pictures, a page further, a product added from its page through the add
// dialog, and the new line in the lines grid.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/support/DemoSession.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr int kOrderNumber = 1604;
constexpr int kCmdNew = 61;
constexpr int kCmdCatalogue = 89;
constexpr int kCmdNextPage = 67;
constexpr int kCatalogueView = 1125;
constexpr int kPageIndicator = 1004;
constexpr int kAddQuantity = 1106;
constexpr int kAddInsert = 1108;
constexpr UINT kMsgSelectPage = WM_USER + 202;

std::wstring Text(HWND window) {
    wchar_t text[256] = {};
    SendMessageW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    return text;
}

std::string Index(const DemoSession& demo) {
    const std::vector<unsigned char> bytes = ReadFileBytes(demo.Dir().File(L"catalogue\\index.htm"));
    return std::string(bytes.begin(), bytes.end());
}

TEST(CatalogueEndToEnd, AProductAddedFromItsPageIsALineOfTheNewDocument) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();
    WindowDriver driver;
    ASSERT_TRUE(palvor.OpenModule(frame, L"Doklady"));
    HWND list = WaitUntilFound([&] {
        HWND view = FindVisibleControl(frame, L"SysListView32", -1);
        return view && palvor.ListColumnText(view, 1) == L"Doklad" ? view : nullptr;
    });
    ASSERT_TRUE(list) << "the order list did not open";
    PostMessageW(GetParent(list), WM_COMMAND, kCmdNew, 0);
    HWND chooser = WaitUntilFound([] { return FindWindowW(nullptr, L"Výběr zákazníka"); });
    ASSERT_TRUE(chooser);
    HWND clients = WaitUntilFound([&] { return FindVisibleControl(chooser, L"SysListView32", -1); });
    ASSERT_TRUE(clients);
    ASSERT_TRUE(palvor.SelectListItem(clients, 0));
    PostMessageW(chooser, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntilFound([&] { return FindVisibleControl(frame, L"Edit", kOrderNumber); }));

    // The lines page ("Detail"), then its catalogue.
    HWND tabs = WaitUntilFound([&] { return FindVisibleChild(frame, L"SysTabControl32", [](HWND) { return true; }); });
    ASSERT_TRUE(tabs);
    const std::vector<std::wstring> captions = palvor.TabTexts(tabs);
    size_t linesPage = 0;
    while (linesPage < captions.size() && captions[linesPage] != L"Detail") ++linesPage;
    ASSERT_LT(linesPage, captions.size());
    SendMessageW(GetParent(tabs), kMsgSelectPage, linesPage, 0);
    HWND lines = WaitUntilFound([&] {
        HWND view = FindVisibleControl(frame, L"SysListView32", -1);
        return view && palvor.ListColumnText(view, 0) == L"ID" ? view : nullptr;
    });
    ASSERT_TRUE(lines) << "the lines page did not show";
    PostMessageW(GetParent(lines), WM_COMMAND, kCmdCatalogue, 0);
    HWND catalogue = WaitUntilFound([] { return FindWindowW(nullptr, L"Katalog zboží"); });
    ASSERT_TRUE(catalogue) << "the catalogue did not open";
    HWND view = WaitUntilFound([&] { return FindById(catalogue, kCatalogueView); });
    HWND indicator = WaitUntilFound([&] { return FindById(catalogue, kPageIndicator); });
    ASSERT_TRUE(view && indicator);
    EXPECT_TRUE(WaitFor([&] { return Text(indicator) == L"1/5"; })) << "24 products, five a page: " << Text(indicator).size();
    EXPECT_NE(std::string::npos, Index(demo).find("PROD000001.bmp"));
    driver.SaveScreenshot(catalogue, L"catalogue_e2e.bmp");

    // The next page, then the first product's add link there.
    PostMessageW(catalogue, WM_COMMAND, kCmdNextPage, 0);
    ASSERT_TRUE(WaitFor([&] { return Text(indicator) == L"2/5"; }));
    ASSERT_NE(std::string::npos, Index(demo).find("addProduct?PROD000006"));
    HWND add = nullptr;
    for (int y = 4; y < 300 && !add; y += 4) {
        PostMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(14, y));
        add = WaitUntilFound([] { return FindWindowW(nullptr, L"Vložení položky dokladu"); }, 150);
    }
    ASSERT_TRUE(add) << "no add link answered a click";
    HWND quantity = WaitUntilFound([&] { return FindById(add, kAddQuantity); });
    ASSERT_TRUE(quantity);
    SendMessageW(quantity, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"3"));
    driver.SaveScreenshot(add, L"catalogue_add_e2e.bmp");
    PostMessageW(add, WM_COMMAND, kAddInsert, 0);
    EXPECT_TRUE(WaitFor([&] { return Index(demo).find("v dokladu: 3") != std::string::npos; }))
        << "the page does not show the new line";
    driver.SaveScreenshot(catalogue, L"catalogue_added_e2e.bmp");
    PostMessageW(catalogue, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(catalogue) || !IsWindowVisible(catalogue); }));

    // The grid lists the new line.
    EXPECT_TRUE(WaitFor([&] { return ListView_GetItemCount(lines) == 1; })) << ListView_GetItemCount(lines);
    EXPECT_EQ(L"PROD000006", palvor.ListItemText(lines, 0, 0));
    driver.SaveScreenshot(frame, L"catalogue_lines_e2e.bmp");
}

}  // namespace
