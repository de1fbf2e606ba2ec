/*
 * Moves the given controls to the top of the list and takes the same strip off the list, whose
 * bottom edge stays. It starts from the list's current place, so a second call without placing the
 * list anew would lower it again.
 */
#include "stock/TopRowLayout.h"

void PlaceTopRow(HWND form, HWND list, const int* ids, int count) {
    if (!form || !list) return;
    RECT area = {};
    GetWindowRect(list, &area);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&area), 2);
    RECT row = {0, 0, 4, 18};  // dialog units
    MapDialogRect(form, &row);
    const int height = row.bottom;
    for (int i = 0; i < count; ++i) {
        HWND control = GetDlgItem(form, ids[i]);
        if (!control) continue;
        RECT at = {};
        GetWindowRect(control, &at);
        MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&at), 2);
        SetWindowPos(control, HWND_TOP, at.left, area.top + 2, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // A list no taller than the row stays put, as nothing would be left of it.
    if (area.bottom - area.top > height)
        SetWindowPos(list, nullptr, area.left, area.top + height, area.right - area.left, area.bottom - area.top - height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}
