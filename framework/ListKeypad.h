// CListKeypad: the keypad row of a list form, nine buttons above the list,
// each standing for three letters (KeypadSearch.h). The keypad makes, lays
// out and removes its buttons and keeps the letter the presses have reached;
// the form searches its rows for that letter.
#pragma once
#include <windows.h>

#include "framework/KeypadSearch.h"

class CListKeypad {
public:
    CListKeypad() = default;
    CListKeypad(const CListKeypad&) = delete;
    CListKeypad& operator=(const CListKeypad&) = delete;

    bool IsShown() const { return m_shown; }
    // The height of the button row at the screen's scale.
    static int Height();

    // Makes the buttons along the top of the form, in the tab order just before the list.
    void Create(HWND form, HWND list);
    // Destroys the buttons; a list that was moved below them takes their room back.
    void Remove(HWND form, HWND list);
    // Puts the buttons over the top of the list and the list below them. A list whose top is not
    // anchored to the form keeps the top it was given below the buttons the first time.
    void LayOut(HWND form, HWND list, bool topAnchored);
    void EnableButtons();
    // The form's window is gone, and the buttons with it.
    void Forget();
    // The letter a press of the button with this command id reaches (each press moves on to the
    // button's next letter); 0 when the command is no keypad button's.
    wchar_t Press(int commandId);

private:
    void Place(RECT& listRect) const;

    HWND m_buttons[kKeypadButtonCount] = {};
    bool m_shown = false;
    bool m_laidOut = false;
    wchar_t m_letter = L'0';
};
