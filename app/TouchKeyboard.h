// The touch keyboard on tablets: shown when the focus enters a field the user
// can type into, closed when it leaves for anything else; and the number text
// the order forms put into their fields.
#pragma once
#include <windows.h>

#include "foundation/String.h"

// The top-level window class of the touch keyboard.
inline constexpr wchar_t kTouchKeyboardClass[] = L"IPTip_Main_Window";

// Where the touch keyboard program lives: the common program files folder's
// "microsoft shared\ink\tabtip.exe". It is only ever started by its full
// path, so no program of that name elsewhere on the search path runs instead.
CString TouchKeyboardProgram();

// True for a focused window the user types into: an "Edit" that is not
// read-only, or a date picker.
bool IsTypingField(HWND window);

// One check of the focus: when it moved to a typing field the keyboard is
// started; when it moved elsewhere and the keyboard shows while this program
// is in front, the keyboard is closed. lastFocus is the window seen at the
// previous check; nothing happens while it stays the same, or at all when a
// hardware keyboard is attached and the keyboard is not asked for anyway.
void UpdateTouchKeyboardFor(bool hardwareKeyboard, int showOnscreenKeyboard, HWND& lastFocus);

// The window's text becomes the number with exactly two decimals, '.' as
// separator and '-' before a negative number.
void SetWindowTextToNumber(HWND window, double number);
