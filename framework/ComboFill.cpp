/*
 * Fills combo boxes from a delimited text or with the half hours of a day, and puts a bold font on
 * a control. The fillers store each item's data value beside its text, so a selection can be read
 * back without parsing the text. The bold font is created once per holder and must be released
 * through the holder.
 */
#include "framework/ComboFill.h"

#include <cwchar>
#include <vector>

#include "foundation/DX.h"
#include "foundation/Section.h"

int FillComboFromList(HWND combo, const wchar_t* text) {
    if (!combo || !text || !*text) return 0;
    const int length = static_cast<int>(wcslen(text));
    CSection<wchar_t> section(text, text + length);
    // No field can be longer than the whole text, so one buffer serves every field.
    std::vector<wchar_t> field(static_cast<size_t>(length) + 1);
    const wchar_t* pos = text;
    int position = 0;
    do {
        section.CopyField(field.data(), pos);
        ComboAddItem(combo, field.data(), position++);
    } while (section.NextField(pos));
    return position;
}

void AddComboItem(HWND combo, const CString& text, LPARAM data) { ComboAddItem(combo, text.Text(), data); }

void FillComboWithHalfHours(HWND combo) {
    if (!combo) return;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i <= 48; ++i) {
        wchar_t text[8];
        // For example i = 17 gives "8:30" and i = 48 gives "24:00".
        swprintf(text, 8, L"%d:%02d", i / 2, (i % 2) * 30);
        ComboAddItem(combo, text, i);
    }
}

LRESULT ApplyBoldFont(BoldFontHolder* holder, HWND control) {
    if (!holder || !control) return 0;
    if (!holder->font) {
        auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        LOGFONTW logical = {};
        if (!font || !GetObjectW(font, sizeof(logical), &logical)) return 0;
        logical.lfWeight = FW_BOLD;
        holder->font = CreateFontIndirectW(&logical);
        if (!holder->font) return 0;
    }
    return SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(holder->font), TRUE);
}

// WM_SETFONT does not hand the font over, so free it only when no control still draws with it.
void FreeBoldFont(BoldFontHolder* holder) {
    if (!holder || !holder->font) return;
    DeleteObject(holder->font);
    holder->font = nullptr;
}
