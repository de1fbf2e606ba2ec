#include "orders/OrderMessages.h"

#include "foundation/AppName.h"
#include "foundation/Seams.h"

CString OrderText(UINT id) {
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
