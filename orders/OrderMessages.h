// The order module's message boxes: string-table texts captioned with the
// application's name, through the message-box seam.
#pragma once
#include <windows.h>

#include "foundation/DateTime.h"
#include "foundation/String.h"

// The string-table text (empty when it is missing).
CString OrderText(UINT id);
// Shows the text in a box of the type owned by the window (none: no owner), captioned with the
// application's name unless a caption is given; the box's answer.
int ShowOrderMessage(HWND owner, const CString& text, UINT type, const wchar_t* caption = nullptr);
// Shows the string-table text; the box's answer.
int ShowOrderText(HWND owner, UINT id, UINT type);
// A number rounded to whole units, without blanks around it, for the messages.
CString WholeNumberText(double value);
// A quantity with three decimals, trailing zeros dropped, as the order grids show it.
CString ThreeDecimalText(double value);
// A price or sum with two to four decimals, without trailing blanks.
CString MoneyText(double value);
// The date of a date-time as the date-only text; empty for no date.
CString DateOnlyText(CDateTime value);
