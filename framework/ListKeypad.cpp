/*
 * Makes a row of buttons above a list and moves the list down to give them room. Create builds the
 * buttons without moving the list, LayOut then places both, and Remove gives the room back.
 * m_laidOut records that the list has been moved, so its top is corrected only when it really was.
 * Press works apart from the layout and carries the letter from one press to the next.
 */
#include "framework/ListKeypad.h"

#include "framework/FrameworkState.h"

// At 150 percent this is 150 * 16 / 100 = 24 pixels.
int CListKeypad::Height() { return static_cast<int>(g_dpiPercent * 16 / 100); }

void CListKeypad::Create(HWND form, HWND list) {
    RECT client;
    GetClientRect(form, &client);
    const int w = (client.right - client.left) / kKeypadButtonCount;
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(form, WM_GETFONT, 0, 0));
    // Tab order follows the z-order. The chain starts at the window before the list, each button
    // goes behind the previous one, and the list is finally put behind the last button.
    HWND after = list ? GetWindow(list, GW_HWNDPREV) : nullptr;
    for (int i = 0; i < kKeypadButtonCount; ++i) {
        m_buttons[i] = CreateWindowExW(0, L"BUTTON", kKeypadCaptions[i], WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, i * w, 0,
                                       w, Height(), form,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(kKeypadFirstId + i)), g_hInstance,
                                       nullptr);
        if (!m_buttons[i]) continue;
        SendMessageW(m_buttons[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        SetWindowPos(m_buttons[i], after ? after : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = m_buttons[i];
    }
    if (list && after) SetWindowPos(list, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_shown = true;
    m_laidOut = false;
}

void CListKeypad::Remove(HWND form, HWND list) {
    for (HWND& button : m_buttons) {
        if (button && IsWindow(button)) DestroyWindow(button);
        button = nullptr;
    }
    // Only a list that LayOut has moved gets the height back: a top of 24 with buttons 24 high
    // returns to 0, and the bottom stays put.
    if (list && m_shown && m_laidOut) {
        RECT r;
        GetWindowRect(list, &r);
        MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
        r.top -= Height();
        MoveWindow(list, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
    m_shown = false;
    m_laidOut = false;
}

void CListKeypad::LayOut(HWND form, HWND list, bool topAnchored) {
    RECT r;
    GetWindowRect(list, &r);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    // The list's top already lies below the buttons, so their height is taken off before Place
    // adds it again; otherwise the list would sink by a row at each layout.
    if (!topAnchored && m_laidOut) r.top -= Height();
    Place(r);
    MoveWindow(list, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    m_laidOut = true;
}

void CListKeypad::Place(RECT& listRect) const {
    const int h = Height();
    // A fractional width spreads the remainder: 95 pixels over nine buttons start them at 0, 10,
    // 21 and so on, where whole widths of 10 would leave 5 pixels bare. Neighbours share one edge
    // formula, so no gaps appear.
    const double w = (listRect.right - listRect.left) / static_cast<double>(kKeypadButtonCount);
    for (int i = 0; i < kKeypadButtonCount; ++i) {
        if (!m_buttons[i]) continue;
        const int left = listRect.left + static_cast<int>(i * w);
        const int right = listRect.left + static_cast<int>((i + 1) * w);
        SetWindowPos(m_buttons[i], nullptr, left, listRect.top, right - left, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    listRect.top += h;
}

void CListKeypad::EnableButtons() {
    for (HWND button : m_buttons)
        if (button) EnableWindow(button, TRUE);
}

void CListKeypad::Forget() {
    for (HWND& button : m_buttons) button = nullptr;
    m_shown = false;
    m_laidOut = false;
}

wchar_t CListKeypad::Press(int commandId) {
    // A foreign command returns 0 and leaves the letter reached so far unchanged.
    if (commandId < kKeypadFirstId || commandId >= kKeypadFirstId + kKeypadButtonCount) return 0;
    m_letter = NextKeypadLetter(commandId - kKeypadFirstId, m_letter);
    return m_letter;
}
