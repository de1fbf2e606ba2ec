// Subclassing of controls: the control's old window procedure is kept in its
// user data, so that a subclass procedure can hand on what it does not handle.
#pragma once
#include <windows.h>

// Puts the procedure in front of the control. 1 when the control is now (or
// already was: it has user data) subclassed, 0 when the procedure already is
// the new one; a control already subclassed by someone is left alone.
int SubclassControl(HWND control, WNDPROC procedure);

// What a subclass procedure calls for messages it does not handle.
LRESULT CallSubclassedProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam);

// For numeric edits: typed characters other than digits, '+', '-', '.' and
// ',' are swallowed; control characters (Backspace, Ctrl+C...) go through.
LRESULT CALLBACK DigitsOnlyEditProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
