#include "framework/CtlCommandBar.h"

#include <vector>

#include "framework/FrameworkState.h"

CtlCommandBar::~CtlCommandBar() {
    if (m_hMenu) DestroyMenu(m_hMenu);
}

HWND CtlCommandBar::CreateToolbar(HWND parent) {
    if (!parent) return nullptr;
    m_hWnd = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                             WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_TOP | CCS_NODIVIDER, 0, 0, 0, 0,
                             parent, nullptr, g_hInstance, nullptr);
    if (!m_hWnd) return nullptr;
    SendMessageW(m_hWnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(m_hWnd, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS);
    SendMessageW(m_hWnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
    return m_hWnd;
}

bool CtlCommandBar::InsertMenuBar(int menuId) {
    if (!m_hWnd || menuId == 0) return false;
    if (m_hMenu) DestroyMenu(m_hMenu);
    m_hMenu = LoadMenuW(g_hInstance, MAKEINTRESOURCEW(menuId));
    if (!m_hMenu) return false;
    const int items = GetMenuItemCount(m_hMenu);
    std::vector<TBBUTTON> buttons;
    std::vector<std::vector<wchar_t>> texts(items > 0 ? static_cast<size_t>(items) : 0);
    for (int i = 0; i < items; ++i) {
        wchar_t text[128] = {};
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 127;
        if (!GetMenuItemInfoW(m_hMenu, static_cast<UINT>(i), TRUE, &info)) continue;
        TBBUTTON b = {};
        b.iBitmap = I_IMAGENONE;
        b.fsState = TBSTATE_ENABLED;
        if (info.fType & MFT_SEPARATOR) {
            b.fsStyle = BTNS_SEP;
        } else {
            texts[static_cast<size_t>(i)].assign(text, text + wcslen(text) + 1);
            b.idCommand = info.hSubMenu ? kFirstDropDownId + i : static_cast<int>(info.wID);
            b.fsStyle = BTNS_AUTOSIZE | BTNS_SHOWTEXT | (info.hSubMenu ? BTNS_WHOLEDROPDOWN : BTNS_BUTTON);
            b.iString = reinterpret_cast<INT_PTR>(texts[static_cast<size_t>(i)].data());
        }
        buttons.push_back(b);
    }
    if (!buttons.empty())
        SendMessageW(m_hWnd, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    SendMessageW(m_hWnd, TB_AUTOSIZE, 0, 0);
    return true;
}

LRESULT CtlCommandBar::TrackSubMenu(const NMTOOLBARW* header, HWND target) {
    if (!m_hMenu || !m_hWnd || header->hdr.hwndFrom != m_hWnd) return TBDDRET_NODEFAULT;
    const int index = header->iItem - kFirstDropDownId;
    HMENU sub = index >= 0 ? GetSubMenu(m_hMenu, index) : nullptr;
    if (!sub) return TBDDRET_NODEFAULT;
    RECT r = header->rcButton;
    MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    TrackPopupMenu(sub, TPM_LEFTALIGN | TPM_TOPALIGN, r.left, r.bottom, 0, target, nullptr);
    return TBDDRET_DEFAULT;
}

int CtlCommandBar::Height() const {
    if (!m_hWnd) return 0;
    RECT r;
    if (!GetWindowRect(m_hWnd, &r)) return 0;
    return r.bottom - r.top;
}

void CtlCommandBar::DestroyToolbar() {
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}
