/*
 * Runs the program's main window: an icon pane built from a fixed table of modules, with the login
 * form as its home. Creation trims the entries that have no form and then navigates to the login,
 * and OK, Cancel or closing with an empty history lead back there. The window procedure also keeps
 * the page dialogs sized to the frame and turns scanner messages into calls on the shared scanner
 * object, which exists only after the deferred start message. RefreshAllForms walks the same
 * module table, not the trimmed list, and reports its progress through the form that is active
 * when it starts.
 */
#include "program/PalvorFrame.h"

#include <commctrl.h>
#include <mmsystem.h>

#include "app/Scanner.h"
#include "app/ShellServices.h"
#include "clients/FormClientList.h"
#include "clients/FormMap.h"
#include "database/SettingValue.h"
#include "documents/FormCash.h"
#include "documents/FormJourneyList.h"
#include "exchange/FormBackup.h"
#include "exchange/FormDataXchg.h"
#include "foundation/String.h"
#include "framework/DefaultPropertyPages.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "orders/FormCatalogue.h"
#include "orders/FormOrderList.h"
#include "visits/FormVisitFrame.h"
#include "program/FormSettingsPane.h"
#include "products/FormPriceListFrame.h"
#include "products/FormProductList.h"
#include "reports/FormReportPane.h"
#include "resources/ShellIds.h"
#include "stock/FormStockPane.h"
#include "visits/FormVisitPlanFrame.h"
#include "visits/FormMarketingPane.h"

DEFINE_CLASS_RECORD(CPalvorFrame, CFormIconPane);

namespace {

// The modules, by their place in the table: the place is the number of their
// "FormAccess<i>" setting, so it never changes. A module whose form this
// build lacks has no form here and no item in the pane. Place 15 is unused.
SwitchPage g_modulePages[] = {
    {102, IDS_MODULE_BACKUP, &FormBackupModule(), nullptr, nullptr, 1000},  // 0 Zálohování: backup
    {1700, IDS_MODULE_SETTINGS, &g_formSettingsPane, nullptr, nullptr, 0},  // 1 Nastavení: settings pane
    {94, IDS_MODULE_REPORTS, &g_formReportPane, nullptr, nullptr, 0},  // 2 Reporty: report pane
    {400, IDS_MODULE_EXCHANGE, &FormDataXchg(), nullptr, nullptr, 0},  // 3 Komunikace: data exchange
    {701, IDS_MODULE_MARKETING, &g_formMarketingPane, nullptr, nullptr, 1000},   // 4 Marketing: marketing pane
    {3751, IDS_MODULE_JOURNEYS, &g_formJourneyList, nullptr, nullptr, 0},    // 5 Kniha jízd: journey book
    {151, IDS_MODULE_VISITS, &g_formVisitFrame, nullptr, nullptr, 0},      // 6 Návštěvy: visit frame
    {500, IDS_MODULE_VISIT_PLAN, &g_formVisitPlanFrame, nullptr, nullptr, 0},      // 7 Plán návštěv
    {1600, IDS_MODULE_CASH, &g_formCash, nullptr, nullptr, 0},    // 8 Pokladna: cash desk
    {601, IDS_MODULE_DOCUMENTS, &g_formOrderList, nullptr, nullptr, 0},      // 9 Doklady: order list
    {550, IDS_MODULE_PRICE_LISTS, &g_formPriceListFrame, nullptr, nullptr, 0},     // 10 Ceníky: price-list frame
    {100, IDS_MODULE_PRODUCTS, &g_formProductList, nullptr, nullptr, 0},      // 11 Produkty
    {904, IDS_MODULE_STOCK, &g_formStockPane, nullptr, nullptr, 0},      // 12 Sklady: stock pane
    {202, IDS_MODULE_CLIENTS, &g_formClientList, nullptr, nullptr, 0},      // 13 Zákazníci
    {1712, IDS_MODULE_MAPS, &g_formMap, nullptr, nullptr, 15},   // 14 Mapy
    {0, 0, nullptr, nullptr, nullptr, -1},         // 15 unused
    {101, IDS_MODULE_CATALOGUE, &g_formCatalogue, nullptr, nullptr, -1},    // 16 Katalog: HTML catalogue
};

// The page count comes from the array, so it is 17 and includes the unused place and entries
// without a form. Code that loops over it must test the form pointer.
SwitchPageTable g_modulePane = {
    CPalvorFrame::kFrameStyle, 0, CPalvorFrame::kMenuId, 0, IDS_MODULE_COLUMNS,
    // The frame makes its list itself; it is shown with the frame.
    WS_VISIBLE | LVS_SHOWSELALWAYS, 0, static_cast<int>(sizeof(g_modulePages) / sizeof(g_modulePages[0])),
    g_modulePages,
};

// The frame's property pages: the default detail page edits its "Name" and "Options".
PageDescriptor g_framePage = {0, 0, CreatePropertyPageDetail, nullptr, 0};
// The list carries no count; the null entry ends it.
void* g_framePages[] = {&g_framePage, nullptr};

// The scanner splash: a picture and "Gun Scanner" while a device comes or goes.
INT_PTR CALLBACK SplashProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// SND_SYNC holds the calling thread until the sound has ended, and SND_NODEFAULT keeps a missing
// file silent instead of playing the system's default sound.
void PlayScannerSound() {
    // No audio device is no reason to stop: the sound simply does not play.
    PlaySoundW(L"Empty.wav", nullptr, SND_FILENAME | SND_SYNC | SND_NODEFAULT);
}

}  // namespace

CPalvorFrame::CPalvorFrame() : CFormIconPane(&g_modulePane) {
    StampClassRecord();
    m_contextName = "main_frame";
    g_mainFrameForm = this;
}

CPalvorFrame::~CPalvorFrame() {
    // Cleared only while it still points here, so that another frame registered since keeps its
    // place.
    if (g_mainFrameForm == this) g_mainFrameForm = nullptr;
}

LRESULT CPalvorFrame::OnCreate(CREATESTRUCTW* create) {
    // 16 pixels at 100 percent; 150 percent gives 24.
    const int iconSize = static_cast<int>(16 * g_dpiPercent / 100);
    // LR_SHARED leaves the icon to the system, so it must not be destroyed here.
    if (HICON icon = static_cast<HICON>(
            LoadImageW(g_hInstance, MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON, iconSize, iconSize, LR_SHARED)))
        SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    if (g_uiFont) SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(g_uiFont), FALSE);

    // A nonzero result is handed back at once, before the pages are trimmed or the login form is
    // opened. The list gets its font separately further down, because WM_SETFONT on the frame does
    // not reach its children.
    const LRESULT result = CFormIconPane::OnCreate(create);
    if (result != 0) return result;
    DropAbsentPages();
    if (g_uiFont && m_mainControl) SendMessageW(m_mainControl, WM_SETFONT, reinterpret_cast<WPARAM>(g_uiFont), FALSE);

    // The window title follows the frame's "Name". Nobody is logged in yet,
    // so the settings store refuses this write and the title stays the
    // application name, which is what it would set.
    const CString path = SettingsStorePath();
    if (!CSettingValue(path.Text(), L"Name").Exists()) {
        (void)CSettingValue(path.Text(), L"Name").SetString(ShellApplicationName().Text());
        (void)CSettingValue(path.Text(), L"Options").SetString(L"F");
    }
    Navigate(&m_login, 0, nullptr);
    return 0;
}

// Goes from the last item to the first because removal renumbers what follows: taking out item 5
// moves only items 6 and up, which have been checked already. The table entry is read from the
// item's lParam, since after a removal an item's index no longer matches its place in the table.
void CPalvorFrame::DropAbsentPages() {
    if (!m_mainControl) return;
    for (int i = GetPageCount() - 1; i >= 0; --i) {
        LVITEMW item = {};
        item.mask = LVIF_PARAM;
        item.iItem = i;
        if (!SendMessageW(m_mainControl, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) continue;
        const auto* entry = reinterpret_cast<const SwitchPage*>(item.lParam);
        if (!entry || !entry->form) RemovePage(i);
    }
}

// The trimming has to follow the build, because the table still holds the entries without a form.
void CPalvorFrame::RebuildPages() {
    BuildPages();
    DropAbsentPages();
}

LRESULT CPalvorFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            // Both commands go to the login form and count as handled, so the base class does not
            // see them.
            Navigate(&m_login, 0, nullptr);
            return 1;
        default:
            return CFormIconPane::OnCommand(wParam, lParam);
    }
}

// Blocks the window's thread until the sound and the pause are over: half a second on arrival, two
// seconds on removal. The device is opened or closed even when the splash could not be created.
// lParam matters only on arrival.
void CPalvorFrame::OnScannerDevice(bool arrived, LPARAM lParam) {
    if (!g_scanner) return;
    HWND splash = CreateDialogParamW(g_hInstance, MAKEINTRESOURCEW(IDD_SCANNER_SPLASH), m_hWnd, SplashProc, 0);
    if (arrived) g_scanner->OpenDevice(lParam);
    else g_scanner->CloseDevice();
    PlayScannerSound();
    Sleep(arrived ? 500 : 2000);
    if (splash) DestroyWindow(splash);
}

LRESULT CPalvorFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE: {
            // The pages' dialogs keep their top-left corner and grow with the frame.
            const int width = LOWORD(lParam), height = HIWORD(lParam);
            // Only children of the system dialog class "#32770" are resized; others, such as the
            // list, are passed over. With a client area of 800 by 600, a dialog at (200, 0)
            // becomes 600 by 600.
            for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                wchar_t className[16] = {};
                GetClassNameW(child, className, 16);
                if (lstrcmpW(className, L"#32770") != 0) continue;
                RECT r;
                GetWindowRect(child, &r);
                // The rectangle is converted as two points from screen to client coordinates,
                // which MoveWindow expects for a child.
                MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
                MoveWindow(child, r.left, r.top, width - r.left, height - r.top, IsWindowVisible(child));
            }
            break;
        }
        case WM_CLOSE:
            // Closing ends the program only from the login form. Elsewhere an empty history leads
            // to the login, and otherwise the active form handles the close itself. Returning 0
            // keeps the default handling from destroying the frame.
            if (g_activeForm == &m_login) {
                DestroyWindow(m_hWnd);
                PostQuitMessage(0);
            } else if (FormHistory().IsEmpty()) {
                Navigate(&m_login, 0, nullptr);
            } else if (g_activeForm && g_activeForm->m_hWnd) {
                g_activeForm->WindowProc(WM_CLOSE, wParam, lParam);
            }
            return 0;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            const int dpi = static_cast<int>(g_dpiPercent);
            // With a sizing border of 4 pixels the smallest window is 248 by 358 at 100 percent
            // and 368 by 537 at 150 percent.
            info->ptMinTrackSize.x = dpi * 240 / 100 + 2 * GetSystemMetrics(SM_CXSIZEFRAME);
            info->ptMinTrackSize.y = (GetSystemMetrics(SM_CYSIZEFRAME) + 175) * dpi * 2 / 100;
            return 0;
        }
        case WM_HELP:
            // The test against this frame prevents it from passing the message to itself without
            // end.
            if (g_activeForm && g_activeForm != this) return g_activeForm->WindowProc(message, wParam, lParam);
            break;
        case kMsgAnotherStart:
            // Posted by a second start of the program just before it ends. The scanner may not
            // exist yet at this point, hence the test.
            SetForegroundWindow(m_hWnd);
            if (g_scanner) g_scanner->Trigger();
            break;
        case kMsgScannerArrived:
        case kMsgScannerRemoved:
            OnScannerDevice(message == kMsgScannerArrived, lParam);
            break;
        case kMsgScannerData:
            (void)DeliverScannedText(wParam, lParam);
            return 0;
        // Start-up posts this after showing the window, so the scanner is created from the message
        // loop with a finished window to report to.
        case kMsgDeferredStart:
            (void)CreateScanner(m_hWnd);
            break;
        default:
            break;
    }
    return CFormIconPane::WindowProc(message, wParam, lParam);
}

int CPalvorFrame::ShowProgress(int kind, INT_PTR value) {
    // Kind 0 opens a refresh and blocks input to the frame while forms reload; kind 6 closes it
    // and restores the title. These and the other kinds go on to the base class as well.
    if (kind == 0) {
        EnableWindow(m_hWnd, FALSE);
        SetWindowTextW(m_hWnd, LoadTempString(IDS_REFRESHING)->Text());
    } else if (kind == 6) {
        EnableWindow(m_hWnd, TRUE);
        SetWindowTextW(m_hWnd, ShellApplicationName().Text());
    }
    return CFormIconPane::ShowProgress(kind, value);
}

const SwitchPageTable& ModulePaneTable() { return g_modulePane; }

void* const* CPalvorFrame::GetDependentTable(int kind) { return kind == kPropertyPages ? g_framePages : nullptr; }

int RefreshAllForms() {
    // Chosen once, so the messages of one run go to the same form even if a reload changes the
    // active one.
    CFormWnd* shown = g_activeForm ? g_activeForm : &MainFrame();
    const int count = g_modulePane.pageCount;
    shown->ShowProgress(0, 0);
    shown->ShowProgress(1, count);
    for (int i = 0; i < count; ++i) {
        const SwitchPage& page = g_modulePages[i];
        if (!page.form) continue;
        CString caption;
        if (page.captionId > 0) {
            if (CString* text = LoadTempString(static_cast<UINT>(page.captionId))) caption = *text;
            // The caption is cut at its first semicolon: "Cash;Desk" would show as "Cash".
            for (int c = 0; c < caption.Length(); ++c)
                if (caption[c] == L';') {
                    caption.Truncate(c);
                    break;
                }
        }
        CString line;
        line.Format(LoadTempString(IDS_REFRESHING_FORM)->Text(), caption.Text());
        // The text belongs to a string local to this round, so the pointer is valid only until the
        // round ends.
        shown->ShowProgress(2, reinterpret_cast<INT_PTR>(line.Text()));
        // The position is the place in the table plus one. Places without a form are skipped, so
        // it can jump, as from 15 to 17 past the unused place.
        shown->ShowProgress(3, i + 1);
        shown->ShowProgress(4, 0);
        // A form that returns 0 stops the run: those before it are already reloaded, those after
        // it are not.
        if (!page.form->Reload()) {
            shown->ShowProgress(5, 0);
            return 0;
        }
    }
    shown->ShowProgress(6, 0);
    return 1;
}
