/*
 * Builds a toolbar from image button codes and from a menu resource, and opens the submenus of its
 * drop-down buttons. CreateToolbar must come first, because the other methods do nothing without a
 * window. InsertMenuBar gives a submenu button its menu position as command, and TrackSubMenu uses
 * that number to find the submenu again. The loaded menu therefore has to live as long as its
 * buttons are in use.
 */
#include "framework/CtlCommandBar.h"

#include <vector>

#include "framework/FrameworkState.h"

DEFINE_CLASS_RECORD(CtlCommandBar, CtlControl);

CtlCommandBar::~CtlCommandBar() {
    if (m_hMenu) DestroyMenu(m_hMenu);
}

HWND CtlCommandBar::CreateToolbar(HWND parent) {
    if (!parent) return nullptr;
    constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_LIST | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS;
    m_hWnd = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, kStyle, 0, 0, 0, 0, parent, nullptr, g_hInstance, nullptr);
    if (!m_hWnd) return nullptr;
    // A new toolbar window holds no images yet, so indexes from an earlier window must not be
    // reused.
    m_firstStandardImage = m_firstViewImage = m_firstOwnImage = -1;
    if (g_uiFont) SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(g_uiFont), 0);
    // The toolbar needs the structure size before any button is added, as it tells the control
    // which TBBUTTON layout to expect.
    SendMessageW(m_hWnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // Text only on the buttons that ask for it: image buttons stay pictures.
    SendMessageW(m_hWnd, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
    return m_hWnd;
}

void CtlCommandBar::AddButtons(const WORD* codes) {
    if (!m_hWnd || !codes) return;
    int count = 0;
    // Collects the bits of all codes, so that only image sets that are really needed get loaded.
    unsigned used = 0;
    while (count < kMaxCodes && codes[count]) used |= codes[count++];
    const bool large = g_dpiPercent > 149;

    // Adds one of the common controls' own strips and returns the index of its first image. The
    // count is passed as 0 because it is ignored for HINST_COMMCTRL.
    auto addSystem = [this](UINT_PTR bitmap) {
        TBADDBITMAP add = {HINST_COMMCTRL, bitmap};
        return static_cast<int>(SendMessageW(m_hWnd, TB_ADDBITMAP, 0, reinterpret_cast<LPARAM>(&add)));
    };
    if ((used & kStandardImage) && m_firstStandardImage < 0)
        m_firstStandardImage = addSystem(large ? IDB_STD_LARGE_COLOR : IDB_STD_SMALL_COLOR);
    if ((used & kViewImage) && m_firstViewImage < 0)
        m_firstViewImage = addSystem(large ? IDB_VIEW_LARGE_COLOR : IDB_VIEW_SMALL_COLOR);
    if ((used & kOwnImage) && m_firstOwnImage < 0) {
        if (large) SendMessageW(m_hWnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(24, 24));
        TBADDBITMAP add = {g_hInstance, static_cast<UINT_PTR>(large ? kOwnLargeBitmap : kOwnBitmap)};
        m_firstOwnImage = static_cast<int>(SendMessageW(m_hWnd, TB_ADDBITMAP, kOwnImageCount, reinterpret_cast<LPARAM>(&add)));
    }

    std::vector<TBBUTTON> buttons;
    for (int n = 0; n < count; ++n) {
        const WORD code = codes[n];
        TBBUTTON b = {};
        b.fsState = TBSTATE_ENABLED;
        if (code == kSeparator) {
            b.fsStyle = BTNS_SEP;
            buttons.push_back(b);
            continue;
        }
        // The low byte is the image index within its set. Code 0x203, for example, gives the view
        // set's image 3 and command 40 + 3 = 43.
        const int i = code & 0xFF;
        const struct {
            WORD bit;
            int firstImage;
            int firstCommand;
        } sets[] = {{kStandardImage, m_firstStandardImage, kFirstStandardCommand},
                    {kViewImage, m_firstViewImage, kFirstViewCommand},
                    {kOwnImage, m_firstOwnImage, kFirstOwnCommand}};
        for (const auto& set : sets) {
            // A set that could not be added still has a negative index, so its buttons are left
            // out instead of showing a wrong image.
            if (!(code & set.bit) || set.firstImage < 0) continue;
            b.iBitmap = set.firstImage + i;
            b.idCommand = set.firstCommand + i;
            b.fsStyle = BTNS_AUTOSIZE;
            // -1 means the button has no text.
            b.iString = -1;
            buttons.push_back(b);
            break;
        }
    }
    if (!buttons.empty())
        SendMessageW(m_hWnd, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
}

bool CtlCommandBar::InsertMenuBar(int menuId) {
    if (!m_hWnd || menuId == 0) return false;
    if (m_hMenu) DestroyMenu(m_hMenu);
    m_hMenu = LoadMenuW(g_hInstance, MAKEINTRESOURCEW(menuId));
    if (!m_hMenu) return false;
    const int items = GetMenuItemCount(m_hMenu);
    std::vector<TBBUTTON> buttons;
    // The buttons only point to their texts, so the strings must stay in place until
    // TB_ADDBUTTONSW has copied them. The outer vector gets its full size up front and never moves
    // them.
    std::vector<std::vector<wchar_t>> texts(items > 0 ? static_cast<size_t>(items) : 0);
    for (int i = 0; i < items; ++i) {
        wchar_t text[129] = {};
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 128;
        // A skipped item does not shift the others, as each submenu button uses its own menu
        // position i.
        if (!GetMenuItemInfoW(m_hMenu, static_cast<UINT>(i), TRUE, &info)) continue;
        TBBUTTON b = {};
        b.iBitmap = I_IMAGENONE;
        b.fsState = TBSTATE_ENABLED;
        if (info.fType & MFT_SEPARATOR) {
            b.fsStyle = BTNS_SEP;
        } else {
            texts[static_cast<size_t>(i)].assign(text, text + wcslen(text) + 1);
            b.idCommand = info.hSubMenu ? i : static_cast<int>(info.wID);
            b.fsStyle = BTNS_AUTOSIZE | BTNS_SHOWTEXT | (info.hSubMenu ? BTNS_DROPDOWN : BTNS_BUTTON);
            b.iString = reinterpret_cast<INT_PTR>(texts[static_cast<size_t>(i)].data());
        }
        buttons.push_back(b);
    }
    if (!buttons.empty())
        SendMessageW(m_hWnd, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    SendMessageW(m_hWnd, TB_AUTOSIZE, 0, 0);
    return true;
}

// Ignores notifications from other toolbars and buttons without a submenu. The choice is sent to
// the target before this returns.
LRESULT CtlCommandBar::TrackSubMenu(HWND target, const NMTOOLBARW* notification) {
    if (!m_hMenu || !m_hWnd || !notification || notification->hdr.hwndFrom != m_hWnd) return 0;
    const int position = notification->iItem;
    HMENU sub = position >= 0 ? GetSubMenu(m_hMenu, position) : nullptr;
    if (!sub) return 0;
    RECT r = notification->rcButton;
    // TrackPopupMenu expects screen coordinates; the rectangle is converted as two points.
    MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    // TPM_NONOTIFY keeps the menu from sending its own notifications, so this message is sent by
    // hand to let the target update the items before they show.
    SendMessageW(target, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), position);
    const int command = static_cast<int>(
        TrackPopupMenu(sub, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY, r.left, r.bottom, 0, target, nullptr));
    // With TPM_RETURNCMD the call returns the chosen id, or 0 when the menu is dismissed, and then
    // nothing is sent.
    if (command > 0) SendMessageW(target, WM_COMMAND, static_cast<WPARAM>(command), 0);
    return 0;
}

int CtlCommandBar::Height() const {
    if (!m_hWnd) return 0;
    RECT r;
    if (!GetWindowRect(m_hWnd, &r)) return 0;
    return r.bottom - r.top;
}

// The parent may already have destroyed the window, hence the IsWindow test. The loaded menu stays
// until the destructor or the next InsertMenuBar.
void CtlCommandBar::DestroyToolbar() {
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}
