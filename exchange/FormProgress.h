// A progress bar and its text on a form, shown in percent of a range.
#pragma once
#include <windows.h>

struct CFormProgress {
    int position = 0;
    int maximum = 0;
    int minimum = 0;
    HWND form = nullptr;
    int textId = 0;
    int barId = 0;

    // The bar runs 0-100; the value is the new maximum, the minimum becomes 0.
    void SetRange(int ignored, int maximumValue);
    // A negative position advances by one, wrapping at the range.
    void SetPos(int newPosition);
    void SetText(const wchar_t* text);
};
