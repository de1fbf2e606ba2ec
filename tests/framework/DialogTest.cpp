/*
 * Exercises dialog templates, live dialogs and subclassed edit controls of the framework. The
 * template tests need no window: they build templates in memory or look up compiled ones, then
 * check where the font size lies and what rescaling does to it. The window tests share a fixture
 * that starts the application and an owner window, because dialogs take their module, owner and
 * DPI percentage from framework state. A modal dialog blocks its caller, so those tests run
 * DoModal and the simulated user side by side through DriveWhile, while modeless ones receive
 * messages directly through SendMessageW. Handlers leave their results in members of the dialog
 * object, which outlives its window and can be examined afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Seams.h"
#include "foundation/String.h"
#include "framework/DialogTemplate.h"
#include "framework/Subclass.h"
#include "platform/ScopedWin.h"
#include "resources/StringIds.h"
#include "tests/framework/FrameworkTestIds.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/WindowDriver.h"

namespace {

// ---- Template bytes -------------------------------------------------------

// Builds a dialog template word by word, as the resource compiler would.
struct TemplateBuilder {
    std::vector<uint8_t> bytes;
    // Byte offset of the point size, set by Font; 0 while no font was written. In ClassicWithFont
    // it is 44: an 18-byte header, 4 bytes for menu and class, and 22 for the ten letters of the
    // title with their terminator.
    size_t fontAt = 0;

    // Stores the low byte first, as Windows lays out templates: 120 becomes 0x78, 0x00. Returning
    // the builder lets the calls be chained in the order of the fields.
    TemplateBuilder& Word(uint16_t w) {
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
        return *this;
    }
    // The low word goes first. The first cast drops the upper half, which the shift then supplies
    // as the second word.
    TemplateBuilder& Dword(uint32_t d) { return Word(static_cast<uint16_t>(d)).Word(static_cast<uint16_t>(d >> 16)); }
    // The terminating zero is written even for an empty string, so that gives a single zero word.
    TemplateBuilder& Text(const wchar_t* s) {
        for (; *s; ++s) Word(static_cast<uint16_t>(*s));
        return Word(0);
    }
    // style, extended style, no items, x, y, cx, cy
    TemplateBuilder& ClassicHeader(uint32_t style) { return Dword(style).Dword(0).Word(0).Word(0).Word(0).Word(120).Word(40); }
    // The offset has to be taken before the size is appended, otherwise it would point at the face
    // name or beyond.
    TemplateBuilder& Font(uint16_t points, const wchar_t* face) {
        fontAt = bytes.size();
        return Word(points).Text(face);
    }
};

// DS_SETFONT is left out here because that bit tells a reader whether a font follows the title; a
// template that has one adds it itself.
constexpr uint32_t kStyle = WS_POPUP | WS_CAPTION;

TemplateBuilder ClassicWithFont(uint16_t points) {
    TemplateBuilder b;
    b.ClassicHeader(kStyle | DS_SETFONT).Word(0).Word(0).Text(L"Objednávka").Font(points, L"MS Shell Dlg");
    return b;
}

TEST(DialogTemplate, FontRescaling) {
    TemplateBuilder menuByOrdinal;
    // The word 0xFFFF announces an ordinal, so the menu takes exactly two words and has no
    // terminator. A reader that scanned it as text would swallow the class name and miss the font.
    menuByOrdinal.ClassicHeader(kStyle | DS_SETFONT).Word(0xFFFF).Word(101).Text(L"MyClass").Text(L"Titulek").Font(8, L"Tahoma");
    TemplateBuilder noFont;
    // The data ends with the title. Without DS_SETFONT nothing after it may be taken for a font
    // size.
    noFont.ClassicHeader(kStyle).Word(0).Word(0).Text(L"Bez písma");
    TemplateBuilder extended;  // version 1, signature 0xFFFF, help id, extended style, style with DS_SETFONT
    // The font here is well formed, yet the table expects no change: the leading 1 and 0xFFFF mark
    // a layout whose fields lie at other offsets than in the classic one.
    extended.Word(1).Word(0xFFFF).Dword(0).Dword(0).Dword(kStyle | DS_SETFONT).Word(0).Word(0).Word(0).Word(120).Word(40)
        .Word(0).Word(0).Text(L"Rozšířená").Font(8, L"MS Shell Dlg");
    TemplateBuilder unterminatedTitle;
    // Two letters and no zero word, so the search for the end of the title must stop at the size
    // of the buffer.
    unterminatedTitle.ClassicHeader(kStyle | DS_SETFONT).Word(0).Word(0).Word(L'T').Word(L'i');
    TemplateBuilder noRoomForSize;
    // No menu, no class and an empty title, then the end: DS_SETFONT promises a size, but no bytes
    // are left for it.
    noRoomForSize.ClassicHeader(kStyle | DS_SETFONT).Word(0).Word(0).Word(0);
    TemplateBuilder shortHeader;
    // Eight bytes of the eighteen that a classic header takes, so even the item count cannot be
    // read.
    shortHeader.Dword(kStyle | DS_SETFONT).Dword(0);

    struct Case {
        const char* what;
        TemplateBuilder tpl;
        // The expected sizes agree with points × percent × 96 / (100 × dpi), cut to a whole
        // number. For 8 points at 135 percent and 130 DPI that is 7.97, hence 7; for 10 points at
        // 75 percent and 96 DPI it is 7.5, also 7. With 125 percent at 120 DPI the two factors
        // cancel out and 8 stays.
        unsigned percent, dpi;
        bool changed;
        uint16_t points;
    } cases[] = {
        {"96 DPI as measured", ClassicWithFont(8), 100, 96, true, 8},
        {"120 DPI as measured", ClassicWithFont(8), 125, 120, true, 8},
        {"130 DPI as measured truncates", ClassicWithFont(8), 135, 130, true, 7},
        {"percentage 150 set at 96 DPI", ClassicWithFont(8), 150, 96, true, 12},
        {"percentage 75 set at 96 DPI", ClassicWithFont(10), 75, 96, true, 7},
        {"menu as ordinal, class by name", menuByOrdinal, 150, 96, true, 12},
        {"no DS_SETFONT", noFont, 150, 96, false, 0},
        {"extended template", extended, 150, 96, false, 0},
        {"title runs past the end", unterminatedTitle, 150, 96, false, 0},
        {"no room for the size", noRoomForSize, 150, 96, false, 0},
        {"shorter than the header", shortHeader, 150, 96, false, 0},
        {"screen DPI unknown counts as 96", ClassicWithFont(8), 150, 0, true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rescaling works in place, so it gets a copy and the case keeps the original bytes for
        // comparison.
        std::vector<uint8_t> bytes = c.tpl.bytes;
        EXPECT_EQ(c.changed, RescaleDialogFont(bytes.data(), bytes.size(), c.percent, c.dpi));
        // A template that is refused must come back byte for byte as it was, not partly rewritten.
        if (!c.changed) {
            EXPECT_EQ(c.tpl.bytes, bytes);
            continue;
        }
        EXPECT_EQ(c.tpl.fontAt, FindDialogFontSize(bytes.data(), bytes.size()));
        EXPECT_EQ(c.points, bytes[c.tpl.fontAt] | (bytes[c.tpl.fontAt + 1] << 8));
        // Nothing else moved.
        bytes[c.tpl.fontAt] = c.tpl.bytes[c.tpl.fontAt];
        // With both bytes of the size put back, the whole buffers must match, which exposes a
        // write to any other place.
        bytes[c.tpl.fontAt + 1] = c.tpl.bytes[c.tpl.fontAt + 1];
        EXPECT_EQ(c.tpl.bytes, bytes);
    }
}

// Runs the same search on templates from the module's resources, so the reader is not tested
// against the builder alone. An offset of 0 can mean "no font", because the header occupies the
// start of a template.
TEST(DialogTemplate, CompiledTemplatesAreRead) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    DialogTemplateResource order = FindDialogTemplate(module, IDD_TEST_ORDER);
    ASSERT_NE(nullptr, order.bytes);
    size_t at = FindDialogFontSize(order.bytes, order.size);
    ASSERT_NE(0u, at);
    EXPECT_EQ(8, order.bytes[at] | (order.bytes[at + 1] << 8));
    DialogTemplateResource noFont = FindDialogTemplate(module, IDD_TEST_NOFONT);
    ASSERT_NE(nullptr, noFont.bytes);
    EXPECT_EQ(0u, FindDialogFontSize(noFont.bytes, noFont.size));
    DialogTemplateResource extended = FindDialogTemplate(module, IDD_TEST_EXTENDED);
    ASSERT_NE(nullptr, extended.bytes);
    EXPECT_EQ(0u, FindDialogFontSize(extended.bytes, extended.size));
    // An id without a template gives null bytes, so a caller has to check them before reading.
    EXPECT_EQ(nullptr, FindDialogTemplate(module, 29999).bytes);
}

// ---- Dialogs on screen ----------------------------------------------------

// The test's order dialog: numbers only in the quantity, and OK refuses an empty one.
class COrderDialog : public CDialog {
public:
    COrderDialog() : CDialog(IDD_TEST_ORDER) {}
    // Both are filled in when OK is accepted. After a cancelled dialog they keep their initial
    // values.
    std::wstring quantity;
    bool urgent = false;
    RECT placedAt = {};

    INT_PTR OnInitDialog(WPARAM, DialogCreation*) override {
        SubclassControl(GetDlgItem(m_hWnd, IDC_TEST_QUANTITY), DigitsOnlyEditProc);
        // Taken during initialisation, so that a test can tell whether the window had already been
        // placed when this handler ran.
        GetWindowRect(m_hWnd, &placedAt);
        return 1;
    }
    LRESULT OnCommand(WPARAM wParam, LPARAM) override {
        // The low word is the control's id. Notifications from the edit boxes arrive here too and
        // fall through to the final return.
        switch (LOWORD(wParam)) {
            case IDOK: {
                wchar_t text[64] = {};
                GetDlgItemTextW(m_hWnd, IDC_TEST_QUANTITY, text, 64);
                if (!*text) {
                    // Texts come from the string resources and the box goes through the seam,
                    // where MessageBoxRecorder can capture it instead of a real box stopping the
                    // test. Returning without EndDialog keeps the dialog open for another try.
                    CString message, caption;
                    message.LoadResourceText(g_hInstance, IDS_TEST_ENTER_QUANTITY);
                    caption.LoadResourceText(g_hInstance, IDS_ERROR_CAPTION);
                    seams::ShowMessageBox(m_hWnd, message.Text(), caption.Text(), MB_OK | MB_ICONWARNING);
                    return 0;
                }
                // The controls are read before EndDialog, since DoModal returns with the window
                // gone and m_hWnd null. The value passed to EndDialog becomes the result of
                // DoModal.
                quantity = text;
                urgent = IsDlgButtonChecked(m_hWnd, IDC_TEST_URGENT) == BST_CHECKED;
                EndDialog(m_hWnd, IDOK);
                return 0;
            }
            case IDCANCEL:
                EndDialog(m_hWnd, IDCANCEL);
                return 0;
        }
        return 0;
    }
};

// Gives each test a running application and a visible owner window. TearDown goes the other way:
// the window is destroyed before ExitInstance, and the framework state is reset last.
class DialogGui : public testing::Test {
protected:
    void SetUp() override {
        ResetFrameworkState();
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(owner.CreateMainWindow(L"Palvor"));
        ShowWindow(owner.m_hWnd, SW_SHOWNORMAL);
    }
    void TearDown() override {
        if (owner.m_hWnd) DestroyWindow(owner.m_hWnd);
        // Messages still queued belong to the finished test and would otherwise be handled by the
        // next one on this thread.
        DiscardPendingMessages();
        app.ExitInstance(0);
        ResetFrameworkState();
    }

    CTestApp app;
    CRecordingWindow owner;
};

TEST_F(DialogGui, CzechDialogIsDrivenAndPhotographed) {
    MessageBoxRecorder boxes;
    COrderDialog dialog;
    INT_PTR result = 0;
    // The first function blocks in DoModal until the second closes the dialog, so the checks on an
    // open window belong in the second and those on the result after the call.
    DriveWhile([&] { result = dialog.DoModal(&owner); },
               [&] {
                   WindowDriver driver;
                   // "#32770" is the window class Windows gives to dialogs; the title tells this
                   // one from others of that class.
                   HWND w = driver.WaitForWindow(L"#32770", L"Objednávka – zkouška");
                   ASSERT_NE(nullptr, w);
                   EXPECT_EQ(L"Množství (ks):", driver.Text(w, IDC_TEST_LABEL));
                   EXPECT_EQ(L"Příliš žluťoučký kůň úpěl ďábelské ódy", driver.Text(w, IDC_TEST_URGENT));
                   EXPECT_EQ(L"Uložit", driver.Text(w, IDOK));

                   // OK with no quantity: the box is shown and the dialog stays.
                   EXPECT_TRUE(driver.Click(w, IDOK));
                   ASSERT_EQ(1u, boxes.Shown().size());
                   EXPECT_EQ(L"Zadejte množství.", boxes.Shown()[0].text);
                   EXPECT_EQ(L"Chyba", boxes.Shown()[0].caption);
                   EXPECT_TRUE(IsWindowVisible(w));

                   EXPECT_TRUE(driver.Type(driver.Child(w, IDC_TEST_QUANTITY), L"12 ks,5"));
                   // The subclassed edit drops the space and the letters as they are typed but
                   // keeps the comma, so "12 ks,5" leaves "12,5". The note box is not subclassed
                   // and keeps its whole text.
                   EXPECT_EQ(L"12,5", driver.Text(w, IDC_TEST_QUANTITY));
                   EXPECT_TRUE(driver.Type(driver.Child(w, IDC_TEST_NOTE), L"Dodat ráno, 8:00"));
                   EXPECT_EQ(L"Dodat ráno, 8:00", driver.Text(w, IDC_TEST_NOTE));
                   EXPECT_TRUE(driver.Click(w, IDC_TEST_URGENT));
                   EXPECT_TRUE(driver.IsChecked(driver.Child(w, IDC_TEST_URGENT)));

                   // Reading a control's text shows what it stores, not what is painted, so the
                   // picture is checked for dark pixels as well.
                   Screenshot shot = driver.SaveScreenshot(w, L"czech_order_dialog.bmp");
                   EXPECT_FALSE(shot.path.empty());
                   EXPECT_GT(shot.DarkPixelsIn(driver.Child(w, IDC_TEST_LABEL)), 0u) << "the label's text is not drawn";
                   EXPECT_GT(shot.DarkPixelsIn(driver.Child(w, IDC_TEST_NOTE)), 0u) << "the typed note is not drawn";

                   EXPECT_TRUE(driver.Click(w, IDOK));
                   EXPECT_TRUE(driver.WaitUntilGone(w));
               });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(L"12,5", dialog.quantity);
    EXPECT_TRUE(dialog.urgent);
    EXPECT_EQ(&owner, dialog.m_pOwner);
    EXPECT_EQ(nullptr, dialog.m_hWnd);
    // Still the one box from the empty quantity: the accepted OK showed no second one.
    EXPECT_EQ(1u, boxes.Shown().size());
}

// The dialog font follows the DPI percentage; an extended template keeps its size.
TEST_F(DialogGui, DialogFontFollowsDpiPercentage) {
    // The percentage must be set before the dialog is created, since the font is made from the
    // template at that moment. If no window appears the height stays 0 and matches none of the
    // expected values.
    auto fontHeight = [](int templateId, unsigned percent) {
        g_dpiPercent = percent;
        CDialog dialog(templateId);
        HWND w = dialog.CreateModeless(nullptr);
        LOGFONTW lf = {};
        if (w) {
            // The font is read while the window exists, because it is the dialog's own and need
            // not outlive it.
            GetObjectW(reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0)), sizeof lf, &lf);
            dialog.Destroy();
        }
        return lf.lfHeight;
    };
    // 8 and 12 points at 96 DPI.
    EXPECT_EQ(-MulDiv(8, 96, 72), fontHeight(IDD_TEST_ORDER, 100));
    // 150 percent turns 8 points into 12, which is 16 pixels at 96 DPI; the unscaled 8 points
    // round from 10.67 to 11. The heights are negative because lfHeight then means the character
    // height without internal leading.
    EXPECT_EQ(-MulDiv(12, 96, 72), fontHeight(IDD_TEST_ORDER, 150));
    EXPECT_EQ(-MulDiv(8, 96, 72), fontHeight(IDD_TEST_EXTENDED, 150));

    // The larger dialog, for a person to look at.
    g_dpiPercent = 150;
    CDialog large(IDD_TEST_ORDER);
    ASSERT_TRUE(large.CreateModeless(nullptr));
    ShowWindow(large.m_hWnd, SW_SHOW);
    Screenshot shot = WindowDriver().SaveScreenshot(large.m_hWnd, L"czech_order_dialog_150.bmp");
    EXPECT_FALSE(shot.path.empty());
    large.Destroy();
}

TEST_F(DialogGui, ModalPlacementAndMaximisedOwner) {
    for (bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised owner" : "normal owner");
        ShowWindow(owner.m_hWnd, maximised ? SW_MAXIMIZE : SW_SHOWNORMAL);
        RECT rect = {100, 80, 500, 380};
        RECT expected = rect;
        int dx = GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXDLGFRAME);
        int dy = GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYDLGFRAME);
        // Negative amounts shrink the rectangle on every side by the difference between a sizing
        // frame and a dialog frame. With a difference of 1, {100, 80, 500, 380} would become {101,
        // 81, 499, 379}.
        InflateRect(&expected, -dx, -dy);
        COrderDialog dialog;
        bool zoomed = false;
        RECT shown = {};
        DriveWhile([&] { dialog.DoModal(&owner, &rect, nullptr, SWP_NOZORDER); },
                   [&] {
                       WindowDriver driver;
                       HWND w = driver.WaitForWindow(L"#32770", L"Objednávka – zkouška");
                       ASSERT_NE(nullptr, w);
                       // State and position are captured while the window is open, then compared
                       // after DoModal has returned. The click on Cancel is what lets it return.
                       zoomed = IsZoomed(w);
                       GetWindowRect(w, &shown);
                       EXPECT_TRUE(driver.Click(w, IDCANCEL));
                   });
        EXPECT_TRUE(EqualRect(&expected, &rect));  // adjusted in place either way
        EXPECT_EQ(maximised, zoomed);
        // A maximised dialog takes its size from the screen, so the window's rectangle is compared
        // just for the normal owner.
        if (!maximised) {
            EXPECT_TRUE(EqualRect(&expected, &shown));
            EXPECT_TRUE(EqualRect(&expected, &dialog.placedAt));  // placed before OnInitDialog ran
        }
    }
}

// Records the calls a dialog's handlers get; WindowProc may answer first.
class CRecordingDialog : public CDialog {
public:
    explicit CRecordingDialog(int id = IDD_TEST_ORDER) : CDialog(id) {}
    std::vector<WORD> commands;
    std::vector<UINT_PTR> timers;
    std::vector<UINT> menuPopups;
    // Zero means that nothing is answered early. It is also the value of WM_NULL, which is why
    // WindowProc tests for it before comparing.
    UINT answerFirst = 0;  // a message WindowProc answers with 1 itself

    void OnTimer(UINT_PTR id) override { timers.push_back(id); }
    LRESULT OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(LOWORD(wParam));
        return 0;
    }
    void OnInitMenuPopup(HMENU menu, UINT index) override {
        menuPopups.push_back(index);
        // The base handler must still run, because it passes the popup on to the owner.
        CDialog::OnInitMenuPopup(menu, index);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (answerFirst && message == answerFirst) return 1;
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

TEST_F(DialogGui, ActivationTracksTheActiveDialogWindow) {
    CRecordingDialog first, second;
    ASSERT_TRUE(first.CreateModeless(nullptr));
    ASSERT_TRUE(second.CreateModeless(nullptr));
    // Creating the dialogs may already have activated one, so both globals are cleared to make the
    // messages below their sole source.
    g_activeDialog = g_lastActiveDialog = nullptr;
    SendMessageW(first.m_hWnd, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(first.m_hWnd, g_activeDialog);
    EXPECT_EQ(first.m_hWnd, g_lastActiveDialog);
    SendMessageW(first.m_hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(nullptr, g_activeDialog);
    EXPECT_EQ(first.m_hWnd, g_lastActiveDialog);  // kept on deactivation
    // Activation by a click counts the same as WA_ACTIVE, and it moves both globals to the second
    // dialog.
    SendMessageW(second.m_hWnd, WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_EQ(second.m_hWnd, g_activeDialog);
    EXPECT_EQ(second.m_hWnd, g_lastActiveDialog);
    first.Destroy();
    second.Destroy();
}

TEST_F(DialogGui, WindowProcAnswersBeforeTheHandlers) {
    CRecordingDialog dialog;
    ASSERT_TRUE(dialog.CreateModeless(&owner));
    HWND w = dialog.m_hWnd;
    // Drops whatever commands the controls sent during creation, so the list holds just what this
    // test sends.
    dialog.commands.clear();
    SendMessageW(w, WM_COMMAND, 61, 0);
    dialog.answerFirst = WM_COMMAND;
    SendMessageW(w, WM_COMMAND, 62, 0);
    // 61 was sent before answerFirst was set and reached OnCommand; 62 was answered by WindowProc
    // with 1, so the handler did not see it.
    EXPECT_EQ(std::vector<WORD>{61}, dialog.commands);

    // A menu popup goes on to the owner form.
    SendMessageW(w, WM_INITMENUPOPUP, 0, MAKELPARAM(2, 0));
    // The low word of lParam is the popup's position, here 2. The owner passed to CreateModeless
    // must record the same index.
    EXPECT_EQ(std::vector<UINT>{2}, dialog.menuPopups);
    EXPECT_EQ(std::vector<UINT>{2}, owner.menuPopups);

    // A static marked transparent gets a transparent background and no brush.
    HWND label = GetDlgItem(w, IDC_TEST_LABEL);
    ScopedWindowDc dc(label);
    // Starting from OPAQUE makes the handler's change visible: the plain label must leave the mode
    // alone, and the same label must switch it once WS_EX_TRANSPARENT is added.
    SetBkMode(dc.Get(), OPAQUE);
    LRESULT plain = SendMessageW(w, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.Get()), reinterpret_cast<LPARAM>(label));
    EXPECT_NE(reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)), plain);
    EXPECT_EQ(OPAQUE, GetBkMode(dc.Get()));
    SetWindowLongPtrW(label, GWL_EXSTYLE, GetWindowLongPtrW(label, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
    EXPECT_EQ(reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)),
              SendMessageW(w, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.Get()), reinterpret_cast<LPARAM>(label)));
    EXPECT_EQ(TRANSPARENT, GetBkMode(dc.Get()));
    dialog.Destroy();
}

// A global, because the lambda installed as the check captures nothing and so could not reach a
// local counter.
int g_touchKeyboardChecks = 0;

// Timer 99999 runs the on-screen keyboard check and never reaches OnTimer, in
// dialogs and plain windows alike.
TEST_F(DialogGui, TouchKeyboardTimerNeverReachesTheForm) {
    g_pfnUpdateTouchKeyboard = [] { ++g_touchKeyboardChecks; };
    CRecordingDialog dialog;
    ASSERT_TRUE(dialog.CreateModeless(nullptr));
    struct {
        const char* what;
        HWND window;
        std::vector<UINT_PTR>* timers;
    } cases[] = {{"dialog", dialog.m_hWnd, &dialog.timers}, {"plain window", owner.m_hWnd, &owner.timers}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_touchKeyboardChecks = 0;
        SendMessageW(c.window, WM_TIMER, kTouchKeyboardTimer, 0);
        // An ordinary timer follows the keyboard one as a control: the check must run once, and 10
        // must be the sole id in the list.
        SendMessageW(c.window, WM_TIMER, 10, 0);
        EXPECT_EQ(1, g_touchKeyboardChecks);
        EXPECT_EQ(std::vector<UINT_PTR>{10}, *c.timers);
    }
    // Without a check set, the timer does nothing.
    g_pfnUpdateTouchKeyboard = nullptr;
    SendMessageW(dialog.m_hWnd, WM_TIMER, kTouchKeyboardTimer, 0);
    // The list was not cleared after the loop, so the unchanged {10} shows that the keyboard timer
    // stays hidden from OnTimer even with no check installed.
    EXPECT_EQ(std::vector<UINT_PTR>{10}, dialog.timers);
    dialog.Destroy();
}

// The object must forget its window even if WindowProc answers WM_DESTROY itself, or m_hWnd would
// keep a dead handle. The local copy w is needed because Destroy clears the member.
TEST_F(DialogGui, DestroyedWindowLeavesItsObject) {
    for (bool answered : {false, true}) {
        SCOPED_TRACE(answered ? "WindowProc answers WM_DESTROY" : "plain");
        CRecordingDialog dialog;
        dialog.answerFirst = answered ? WM_DESTROY : 0;
        HWND w = dialog.CreateModeless(nullptr);
        ASSERT_NE(nullptr, w);
        EXPECT_EQ(w, dialog.m_hWnd);
        // The window carries the address of its object, so the object has to stay at that address
        // for as long as the window lives.
        EXPECT_EQ(reinterpret_cast<LONG_PTR>(&dialog), GetWindowLongPtrW(w, DWLP_USER));
        dialog.Destroy();
        EXPECT_FALSE(IsWindow(w));
        EXPECT_EQ(nullptr, dialog.m_hWnd);
    }
    // A template that does not exist makes no window.
    CDialog missing(29999);
    EXPECT_EQ(nullptr, missing.CreateModeless(nullptr));
    // The two ways of opening report failure differently: CreateModeless returns null, DoModal
    // returns -1, which no button id can be mistaken for.
    EXPECT_EQ(-1, missing.DoModal(&owner));
}

// ---- Subclassed controls --------------------------------------------------

LRESULT CALLBACK OtherSubclassProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return CallSubclassedProc(w, m, wp, lp); }

TEST_F(DialogGui, SubclassControlKeepsTheOldProcedure) {
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 80, 20, owner.m_hWnd, nullptr, g_hInstance, nullptr);
    ASSERT_NE(nullptr, edit);
    // Remembered before subclassing, to show that the old procedure moves into the control's user
    // data, where a subclass procedure can find it to pass messages on.
    LONG_PTR original = GetWindowLongPtrW(edit, GWLP_WNDPROC);
    EXPECT_EQ(1, SubclassControl(edit, DigitsOnlyEditProc));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(DigitsOnlyEditProc), GetWindowLongPtrW(edit, GWLP_WNDPROC));
    EXPECT_EQ(original, GetWindowLongPtrW(edit, GWLP_USERDATA));
    // Already ours: 0, nothing changes.
    EXPECT_EQ(0, SubclassControl(edit, DigitsOnlyEditProc));
    // Already someone's (it has user data): 1, nothing changes.
    EXPECT_EQ(1, SubclassControl(edit, OtherSubclassProc));
    // The 1 returned just above does not mean that OtherSubclassProc was installed: user data that
    // is already set blocks a second subclass. Overwriting it would lose the edit's original
    // procedure.
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(DigitsOnlyEditProc), GetWindowLongPtrW(edit, GWLP_WNDPROC));
    EXPECT_EQ(original, GetWindowLongPtrW(edit, GWLP_USERDATA));

    // Typed characters: digits, signs, point and comma stay; control characters pass.
    struct {
        const wchar_t* typed;
        const wchar_t* text;
    } cases[] = {
        {L"0123456789", L"0123456789"},
        {L"-1.5,+2", L"-1.5,+2"},
        {L"1a b2Čx", L"12"},
        {L"123\b", L"12"},         // Backspace deletes
        {L"45\x03", L"45"},        // Ctrl+C copies, inserts nothing
    };
    WindowDriver driver;
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto& c = cases[i];
        SCOPED_TRACE(i);
        // Empties the edit between cases. The text is set directly here, whereas Type sends
        // characters through the filter.
        SetWindowTextW(edit, L"");
        EXPECT_TRUE(driver.Type(edit, c.typed));
        EXPECT_EQ(std::wstring(c.text), driver.Text(edit));
    }
    DestroyWindow(edit);
}

}  // namespace
