// Layout of a form: the anchored main control, the scroll range of its
// contents, the caption buttons; and scrolling the contents by the bar.
#include <algorithm>

#include "framework/FormWnd.h"
#include "framework/FrameworkState.h"

namespace {

// The scroll state of the gesture in progress; one for the program, as
// only one scroll bar can be dragged at a time.
SCROLLINFO g_scroll = {sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};

// Both helpers compare as unsigned, so a negative int cast to unsigned counts as larger than any
// int that is not negative.
unsigned UMax(unsigned a, unsigned b) { return a > b ? a : b; }
unsigned UMin(unsigned a, unsigned b) { return a < b ? a : b; }

}  // namespace

// The result is in screen coordinates, so callers map it to the client area themselves. Hidden
// children count too, and a form with no child but the command bar gives an empty rectangle.
void CFormWnd::GetChildrenBounds(RECT* out) {
    SetRectEmpty(out);
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child == m_commandBar.m_hWnd) continue;
        RECT r;
        GetWindowRect(child, &r);
        UnionRect(out, out, &r);
    }
}

// Mode 0 hides the children and moves nothing, mode 5 moves and shows them, and mode 1 moves them
// without touching their visibility. The command bar stays in place in every mode.
void CFormWnd::ScrollChildren(int dx, int dy, int mode) {
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child == m_commandBar.m_hWnd) continue;
        if (mode == 0) {
            ShowWindow(child, SW_HIDE);
            continue;
        }
        RECT r;
        GetWindowRect(child, &r);
        // SetWindowPos wants a child's place in its parent's client coordinates, while
        // GetWindowRect gives screen coordinates; without the mapping the child would jump by the
        // form's own place on the screen.
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
        if (mode == 5) flags |= SWP_SHOWWINDOW;
        SetWindowPos(child, nullptr, r.left + dx, r.top + dy, 0, 0, flags);
    }
}

// The range of one axis from the contents' extent: the page is the client
// size, the position stays within maximum - page + 1; the children follow.
void CFormWnd::UpdateScrollRange(int bar, const RECT& client, const RECT& bounds) {
    const bool vertical = bar == SB_VERT;
    int& offset = vertical ? m_offsetY : m_offsetX;
    const int page = vertical ? client.bottom - client.top : client.right - client.left;
    // The children already stand shifted by the offset, so adding it gives the unscrolled extent.
    // With offset 50, a lowest edge at 250 and a client 280 high, the extent is 300, nMax 299 and
    // the furthest position 299 - 280 + 1 = 20; the children then move down by 50 - 20 = 30.
    const int extent = (vertical ? bounds.bottom : bounds.right) + offset;
    SCROLLINFO info = {sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    info.nPage = static_cast<UINT>(page);
    // For an extent from 0 up to the page, nMax becomes page - 1, which makes the furthest
    // position 0 and brings scrolled contents back to the start.
    info.nMax = static_cast<int>(UMax(static_cast<unsigned>(extent), static_cast<unsigned>(page))) - 1;
    const int position = std::min(offset, info.nMax - page + 1);
    info.nPos = position;
    SetScrollInfo(m_hWnd, bar, &info, TRUE);
    if (vertical) ScrollChildren(0, offset - position, 1);
    else ScrollChildren(offset - position, 0, 1);
    offset = position;
}

// A width of -1 asks for the whole client area; the size found goes back through the references,
// and Layout places the caption buttons by it. An edge without its anchor bit stays where it is.
void CFormWnd::AnchorMainControl(int& x, int& y, int& width, int& height) {
    if (width == -1) {
        RECT client;
        GetClientRect(m_hWnd, &client);
        width = client.right - client.left;
        height = client.bottom - client.top;
    }
    if (m_mainControl && (m_style & kStyleAnchors)) {
        RECT r;
        GetWindowRect(m_mainControl, &r);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        if (m_style & kStyleAnchorLeft) r.left = x;
        if (m_style & kStyleAnchorTop) {
            r.top = y;
            // Only the top edge makes room for the command bar. An anchored bottom is still
            // counted from y, so the control gets shorter instead of running past the area.
            if ((m_style & kStyleBelowCommandBar) && !IsHosted()) r.top += CommandBarHeight();
        }
        if (m_style & kStyleAnchorBottom) r.bottom = y + height;
        if (m_style & kStyleAnchorRight) r.right = x + width;
        MoveWindow(m_mainControl, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
}

void CFormWnd::Layout(int x, int y, int width, int height) {
    // The main control is placed first because its new rectangle enters the bounds from which the
    // scroll ranges are computed.
    AnchorMainControl(x, y, width, height);
    if (m_style & (kStyleHScrollMessages | kStyleVScrollMessages | kStyleHScroll | kStyleVScroll)) {
        RECT client, bounds;
        GetClientRect(m_hWnd, &client);
        GetChildrenBounds(&bounds);
        // An empty rectangle is left unmapped: its zeros would turn into the form's negated screen
        // position and give a false extent.
        if (!IsRectEmpty(&bounds)) MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&bounds), 2);
        if (m_style & (kStyleVScrollMessages | kStyleVScroll)) UpdateScrollRange(SB_VERT, client, bounds);
        if (m_style & (kStyleHScrollMessages | kStyleHScroll)) UpdateScrollRange(SB_HORZ, client, bounds);
    }
    // The buttons fill the caption from the right edge leftwards, in table order. A button whose
    // style bit is set takes up its step even when its window does not exist.
    int bx = width - kCaptionButtonSize;
    const struct {
        unsigned bit;
        int id;
    } buttons[] = {{kStyleCloseButton, kIdCaptionClose}, {kStyleHelpButton, kIdCaptionHelp}, {kStyleOkButton, kIdCaptionOk}};
    for (const auto& b : buttons) {
        if (!(m_style & b.bit)) continue;
        if (HWND button = GetDlgItem(m_hWnd, b.id))
            SetWindowPos(button, nullptr, bx, 0, kCaptionButtonSize, kCaptionButtonSize,
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        bx -= kCaptionButtonStep;
    }
}

// The first message of a gesture measures the contents and hides the children, the following ones
// move the bar alone, and SB_ENDSCROLL moves the children once and shows them. Until then the
// form's offset keeps its old value.
LRESULT CFormWnd::OnScroll(int bar, WPARAM wParam, LPARAM lParam) {
    // The arrows of an up-down control report through the same message.
    if (HWND sender = reinterpret_cast<HWND>(lParam)) {
        wchar_t className[32] = {};
        GetClassNameW(sender, className, 32);
        if (lstrcmpiW(className, L"msctls_updown32") == 0) return Default(bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, wParam, lParam);
    }
    const bool vertical = bar == SB_VERT;
    int& offset = vertical ? m_offsetY : m_offsetX;
    const int code = LOWORD(wParam);
    if (code == SB_ENDSCROLL) {
        m_mode &= ~kModeScrolling;
        // The shift needs the old offset, which is therefore overwritten afterwards: going from 0
        // to 40 moves the children by -40.
        if (vertical) ScrollChildren(0, offset - g_scroll.nPos, 5);
        else ScrollChildren(offset - g_scroll.nPos, 0, 5);
        offset = g_scroll.nPos;
        return 0;
    }
    if (!(m_mode & kModeScrolling)) {
        m_mode |= kModeScrolling;
        RECT client, bounds;
        GetClientRect(m_hWnd, &client);
        GetChildrenBounds(&bounds);
        if (!IsRectEmpty(&bounds)) MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&bounds), 2);
        ScrollChildren(0, 0, 0);
        const int page = vertical ? client.bottom : client.right;
        const int extent = (vertical ? bounds.bottom : bounds.right) + offset;
        g_scroll.cbSize = sizeof(g_scroll);
        g_scroll.fMask = SIF_ALL;
        g_scroll.nPage = static_cast<UINT>(page);
        g_scroll.nMin = 0;
        // This nMax is the full extent, without the - 1 of UpdateScrollRange. An extent of 300 and
        // a page of 200 give last = 100, the same end as 299 - 200 + 1 there.
        g_scroll.nMax = static_cast<int>(UMax(static_cast<unsigned>(extent), static_cast<unsigned>(page)));
        g_scroll.nPos = g_scroll.nTrackPos = offset;
    }
    const int page = static_cast<int>(g_scroll.nPage);
    const unsigned last = static_cast<unsigned>(g_scroll.nMax - page);  // the furthest position
    switch (code) {
        case SB_LINEUP:
            g_scroll.nPos = std::max(g_scroll.nPos - page / 15, g_scroll.nMin);
            break;
        case SB_LINEDOWN:
            g_scroll.nPos = static_cast<int>(UMin(static_cast<unsigned>(g_scroll.nPos + page / 15), last));
            break;
        case SB_PAGEUP:
            g_scroll.nPos = std::max(g_scroll.nPos - page, g_scroll.nMin);
            break;
        case SB_PAGEDOWN:
            g_scroll.nPos = static_cast<int>(UMin(static_cast<unsigned>(g_scroll.nPos + page), last));
            break;
        case SB_THUMBPOSITION:
            g_scroll.fMask = SIF_ALL;
            // The position is read from the bar as a full int, since the message itself carries
            // only 16 bits of it.
            GetScrollInfo(m_hWnd, bar, &g_scroll);
            g_scroll.nPos = g_scroll.nTrackPos;
            break;
        case SB_TOP:
            g_scroll.nPos = g_scroll.nMin;
            break;
        case SB_BOTTOM:
            // The same end as paging down: the maximum itself would scroll
            // every control out of sight.
            g_scroll.nPos = static_cast<int>(last);
            break;
        default:  // SB_THUMBTRACK: only the bar moves
            break;
    }
    if (m_mode & kModeScrolling) {
        g_scroll.fMask = SIF_ALL;
        SetScrollInfo(m_hWnd, bar, &g_scroll, TRUE);
    }
    return 0;
}
