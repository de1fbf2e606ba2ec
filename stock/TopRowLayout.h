// The row of controls a stock list keeps above its grid (state and stock
// choices, the document's number and the options button): laid out after the
// form has placed its grid, the row takes the grid's top and the grid moves
// below it.
#pragma once
#include <windows.h>

void PlaceTopRow(HWND form, HWND list, const int* ids, int count);
