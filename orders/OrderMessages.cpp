/*
 * Loads order texts, shows them in message boxes, and formats numbers and dates for display.
 * ShowOrderText and ShowOrderMessage share one path to the box, where a null caption becomes the
 * application name.
 */
#include "orders/OrderMessages.h"

#include <string>

#include "foundation/AppName.h"
#include "foundation/Seams.h"

CString OrderText(UINT id) {
    // The text is copied at once into a string the caller owns; a null result becomes an empty
    // one.
    CString* text = LoadTempString(id);
    return CString(text ? text->Text() : L"");
}

int ShowOrderMessage(HWND owner, const CString& text, UINT type, const wchar_t* caption) {
    return seams::ShowMessageBox(owner, text.Text(), caption ? caption : GetApplicationName(), type);
}

int ShowOrderText(HWND owner, UINT id, UINT type) { return ShowOrderMessage(owner, OrderText(id), type); }

CString WholeNumberText(double value) {
    CString text;
    FormatFixed(0, 0, value, text);
    text.TrimLeft();
    text.TrimRight();
    return text;
}

CString ThreeDecimalText(double value) {
    CString text;
    FormatFixed(3, 0, value, text);
    text.TrimNumber();
    return text;
}

CString MoneyText(double value) {
    CString text;
    FormatQuantity(4, 0, value, text);
    std::wstring trimmed = text.Text();
    while (!trimmed.empty() && trimmed.back() == L' ') trimmed.pop_back();
    return CString(trimmed.c_str());
}

CString DateOnlyText(CDateTime value) {
    // An invalid date or a year of 0 gives an empty text.
    if (!value.IsValid() || value.Time().wYear == 0) return CString();
    value.SetKind(CDateTime::kDate);
    const CString* text = value.Format();
    return text ? *text : CString();
}
