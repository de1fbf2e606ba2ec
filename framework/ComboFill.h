// Fillers of combo boxes shared by the forms, and the bold variant of a
// control's font.
#pragma once
#include <windows.h>

#include "foundation/String.h"
#include "foundation/Tree.h"

// One item per ';'-separated field of the text ("#" escapes as in every
// section record); item data = the field's position from 0. Returns the count.
int FillComboFromList(HWND combo, const wchar_t* text);

// The tree's nodes in ascending key order: text = the key, item data = the value.
template <class VAL>
void FillComboFromTree(HWND combo, const CTree<CString, VAL>* tree);
void AddComboItem(HWND combo, const CString& text, LPARAM data);

template <class VAL>
void FillComboFromTree(HWND combo, const CTree<CString, VAL>* tree) {
    // In order without recursion depth worries: an AVL tree is shallow.
    if (!tree) return;
    FillComboFromTree(combo, tree->Left());
    AddComboItem(combo, tree->Key(), static_cast<LPARAM>(const_cast<CTree<CString, VAL>*>(tree)->Value()));
    FillComboFromTree(combo, tree->Right());
}

// Empties the combo and adds 0:00, 0:30, ... 24:00 (49 entries); item data =
// half hours since midnight.
void FillComboWithHalfHours(HWND combo);

// A bold copy of a control's font, made on first use and kept until freed.
struct BoldFontHolder {
    HFONT font = nullptr;
};
// Sets the holder's bold font on the control (making it from the control's
// font on first use); WM_SETFONT's result, 0 when the control has no font or
// the copy failed (nothing is set then).
LRESULT ApplyBoldFont(BoldFontHolder* holder, HWND control);
void FreeBoldFont(BoldFontHolder* holder);
