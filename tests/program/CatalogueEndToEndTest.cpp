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
constexpr int kCmdPreviousPage = 66;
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

// The texts of a message box the program shows, for a failure message.
std::string ShownBox() {
    std::wstring texts;
    EnumWindows(
        [](HWND window, LPARAM out) -> BOOL {
            wchar_t cls[32] = {};
            GetClassNameW(window, cls, 32);
            if (IsWindowVisible(window) && lstrcmpW(cls, L"#32770") == 0)
                EnumChildWindows(
                    window,
                    [](HWND child, LPARAM out) -> BOOL {
                        *reinterpret_cast<std::wstring*>(out) += Text(child) + L" | ";
                        return TRUE;
                    },
                    out);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    std::string narrow;
    for (wchar_t c : texts) narrow += c < 128 ? static_cast<char>(c) : '?';
    return narrow;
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
    // The products the client's listing and the document's type offer, five a page.
    ASSERT_TRUE(WaitFor([&] { return Text(indicator).find(L"1/") == 0 && Text(indicator) != L"1/1"; }))
        << "more than one page: " << Text(indicator).size();
    EXPECT_NE(std::string::npos, Index(demo).find("PROD000001.bmp"));
    driver.SaveScreenshot(catalogue, L"catalogue_e2e.bmp");

    // The next page and back, then the first product's add link.
    PostMessageW(catalogue, WM_COMMAND, kCmdNextPage, 0);
    ASSERT_TRUE(WaitFor([&] { return Text(indicator).find(L"2/") == 0; }));
    driver.SaveScreenshot(catalogue, L"catalogue_page2_e2e.bmp");
    // Back to the first page, whose first product is on stock.
    PostMessageW(catalogue, WM_COMMAND, kCmdPreviousPage, 0);
    ASSERT_TRUE(WaitFor([&] { return Text(indicator).find(L"1/") == 0; }));
    const std::string page = Index(demo);
    const size_t link = page.find("addProduct?");
    ASSERT_NE(std::string::npos, link);
    const std::string product = page.substr(link + 11, 10);
    HWND add = nullptr;
    for (int y = 4; y < 300 && !add; y += 4) {
        PostMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(14, y));
        add = WaitUntilFound([] { return FindWindowW(nullptr, L"Vložení položky dokladu"); }, 150);
    }
    ASSERT_TRUE(add) << "no add link answered a click";
    HWND quantity = WaitUntilFound([&] { return FindById(add, kAddQuantity); });
    ASSERT_TRUE(quantity);
    SendMessageW(quantity, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"2"));
    driver.SaveScreenshot(add, L"catalogue_add_e2e.bmp");
    PostMessageW(add, WM_COMMAND, kAddInsert, 0);
    EXPECT_TRUE(WaitFor([&] { return Index(demo).find("v dokladu: 2") != std::string::npos; }))
        << "the page does not show the new line; shown: " << ShownBox();
    driver.SaveScreenshot(catalogue, L"catalogue_added_e2e.bmp");
    PostMessageW(catalogue, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(catalogue) || !IsWindowVisible(catalogue); }));

    // The grid lists the new line.
    EXPECT_TRUE(WaitFor([&] { return ListView_GetItemCount(lines) == 1; })) << ListView_GetItemCount(lines);
    EXPECT_EQ(std::wstring(product.begin(), product.end()), palvor.ListItemText(lines, 0, 0));
    driver.SaveScreenshot(frame, L"catalogue_lines_e2e.bmp");
}

}  // namespace
