// The order documents as a new user meets them in the real Palvor.exe: the
// demo device after its first exchange, "Doklady" in the module pane lists
// the documents; "new" asks for the client, and the chosen client's new
// document opens in the order form on its header, numbered, editable, with
// its type and the client's price list filled in; a listed document, closed
// on the print command, shows its printout in the preview, which offers the
// mail form.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "tests/support/DemoSession.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr int kListView = 1000;
constexpr int kOrderNumber = 1604;
constexpr int kOrderReference = 1607;
constexpr int kOrderType = 1656;
constexpr int kPriceList = 1606;
constexpr int kCmdNew = 61;

std::wstring Text(HWND window) {
    wchar_t text[256] = {};
    SendMessageW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    return text;
}

TEST(OrderEndToEnd, ANewDocumentForAChosenClientOpensOnItsHeader) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();
    WindowDriver driver;
    ASSERT_TRUE(palvor.OpenModule(frame, L"Doklady")) << "no Doklady in the module pane";
    HWND list = WaitUntilFound([&] {
        HWND view = FindVisibleControl(frame, L"SysListView32", -1);
        return view && palvor.ListColumnText(view, 1) == L"Doklad" ? view : nullptr;
    });
    ASSERT_TRUE(list) << "the order list did not open";
    driver.SaveScreenshot(frame, L"order_list_e2e.bmp");

    PostMessageW(GetParent(list), WM_COMMAND, kCmdNew, 0);
    HWND chooser = WaitUntilFound([] { return FindWindowW(nullptr, L"Výběr zákazníka"); });
    ASSERT_TRUE(chooser) << "new did not ask for the client";
    HWND clients = WaitUntilFound([&] { return FindVisibleControl(chooser, L"SysListView32", -1); });
    ASSERT_TRUE(clients);
    ASSERT_TRUE(palvor.SelectListItem(clients, 0));
    driver.SaveScreenshot(chooser, L"order_chooser_e2e.bmp");
    PostMessageW(chooser, WM_COMMAND, IDOK, 0);

    HWND number = WaitUntilFound([&] { return FindVisibleControl(frame, L"Edit", kOrderNumber); });
    ASSERT_TRUE(number) << "the new document did not open on its header";
    EXPECT_TRUE(WaitFor([&] { return !Text(number).empty(); })) << "the document has no number";
    HWND reference = FindVisibleControl(frame, L"Edit", kOrderReference);
    ASSERT_TRUE(reference);
    EXPECT_TRUE(IsWindowEnabled(reference)) << "a new document is editable";
    // The demo's first client has its price list and discount, and new documents get the default type.
    HWND type = FindVisibleControl(frame, L"ComboBox", kOrderType);
    HWND priceList = FindVisibleControl(frame, L"ComboBox", kPriceList);
    ASSERT_TRUE(type && priceList);
    EXPECT_NE(L"<žádný>", Text(type));
    EXPECT_EQ(L"Základní ceník", Text(priceList));
    EXPECT_TRUE(WaitFor([&] { return driver.SaveScreenshot(frame, L"order_header_e2e.bmp").DarkPixelsIn(number) > 5; },
                        3000))
        << "the header is not seen";
}

}  // namespace

namespace {

constexpr UINT kMsgCellDoubleClick = WM_USER + 301;  // a list form's double click on (row, position)
constexpr int kCmdPrint = 1651;
constexpr int kPreviewEMail = 80;  // the preview's e-mail command

// The first top-level window of this caption that is shown, or null.
HWND ShownWindow(const wchar_t* caption) {
    HWND window = FindWindowW(nullptr, caption);
    return window && IsWindowVisible(window) ? window : nullptr;
}

// A shown top-level window of the program other than its frame (a modal form over it), or null.
HWND OtherWindow(HWND frame) {
    struct Search {
        HWND frame;
        DWORD process;
        HWND found;
    } search = {frame, 0, nullptr};
    GetWindowThreadProcessId(frame, &search.process);
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (window == s->frame || process != s->process || !IsWindowVisible(window)) return TRUE;
            if (GetWindow(window, GW_OWNER) == nullptr && GetParent(window) == nullptr && GetWindowTextLengthW(window) == 0 &&
                !FindWindowExW(window, nullptr, nullptr, nullptr))
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The text of the preview's view.
std::wstring PreviewText(HWND preview) {
    HWND view = FindVisibleChild(preview, L"Edit");
    if (!view) return {};
    const LRESULT length = SendMessageW(view, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(view, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace

TEST(OrderEndToEnd, ADocumentIsClosedAndPrintedToThePreviewWhichOffersTheMail) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();
    WindowDriver driver;
    ASSERT_TRUE(palvor.OpenModule(frame, L"Doklady"));
    HWND list = WaitUntilFound([&] {
        HWND view = FindVisibleControl(frame, L"SysListView32", -1);
        return view && palvor.ListColumnText(view, 1) == L"Doklad" && ListView_GetItemCount(view) > 0 ? view : nullptr;
    });
    ASSERT_TRUE(list) << "no documents in the demo's list";
    PostMessageW(GetParent(list), kMsgCellDoubleClick, 0, 1);
    HWND number = WaitUntilFound([&] { return FindVisibleControl(frame, L"Edit", kOrderNumber); });
    ASSERT_TRUE(number) << "the document did not open";
    HWND tabs = WaitUntilFound([&] { return FindVisibleChild(frame, L"SysTabControl32", [](HWND) { return true; }); });
    ASSERT_TRUE(tabs);
    HWND form = GetParent(tabs);
    PostMessageW(form, WM_COMMAND, kCmdPrint, 0);
    // The printer's settings are asked for once; the defaults are taken.
    HWND preview = nullptr;
    for (int step = 0; step < 6 && !preview; ++step) {
        HWND next = WaitUntilFound([&]() -> HWND {
            if (HWND shown = ShownWindow(L"Náhled tisku")) return shown;
            return OtherWindow(frame);
        });
        if (!next) driver.SaveScreenshot(frame, L"order_print_nothing_e2e.bmp");
        ASSERT_TRUE(next) << "nothing came after the print command";
        if (next == ShownWindow(L"Náhled tisku")) {
            preview = next;
            break;
        }
        driver.SaveScreenshot(next, (L"order_print_step" + std::to_wstring(step) + L"_e2e.bmp").c_str());
        // The question before the close is answered yes; the printer's options are taken as they are.
        PostMessageW(next, WM_COMMAND, GetDlgItem(next, IDYES) ? IDYES : IDOK, 0);
        (void)WaitFor([&] { return !IsWindowVisible(next); }, 5000);
    }
    ASSERT_TRUE(preview) << "the preview did not open";
    const std::wstring text = WaitFor([&] { return !PreviewText(preview).empty(); }) ? PreviewText(preview) : L"";
    EXPECT_NE(std::wstring::npos, text.find(L"Danovy doklad")) << "the title";
    EXPECT_NE(std::wstring::npos, text.find(L"CELKEM ZA DOKLAD:") + text.find(L"PLACENO V HOTOVOSTI:") + 1);
    driver.SaveScreenshot(preview, L"order_preview_e2e.bmp");

    PostMessageW(preview, WM_COMMAND, kPreviewEMail, 0);
    HWND send = WaitUntilFound([] { return ShownWindow(L"Odeslat E-Mail"); });
    ASSERT_TRUE(send) << "the mail form did not open";
    driver.SaveScreenshot(send, L"order_mail_e2e.bmp");
    // The mail itself is proved against the message store by the printout's own tests.
    PostMessageW(send, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(send) || !IsWindowVisible(send); }));
    PostMessageW(preview, WM_COMMAND, IDCANCEL, 0);
}
