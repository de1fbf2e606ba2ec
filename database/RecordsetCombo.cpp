// The recordset's combo boxes: filled from its rows (each item carrying the
// row's bookmark), bound to a column by text, by the key of a lookup row or by
// a code list. The bookmarks in a filled combo hold only while the recordset's
// views stay as they were; forms fill their combos again when they reload.
#include <windows.h>

#include <cwchar>

#include "database/Recordset.h"
#include "foundation/DX.h"
#include "foundation/PropertyString.h"

namespace {

// Longest item text of a combo built from several columns.
constexpr int kMaxColumnsItem = 503;

// Exact and case-sensitive, unlike the combo's own search in IsListed, which ignores case.
bool SameText(const CString& a, const CString& b) {
    return a.Length() == b.Length() && std::wmemcmp(a.Text(), b.Text(), static_cast<size_t>(a.Length())) == 0;
}

// The two low style bits hold the combo's kind: 2 is the drop-down with an edit part, while 1
// (simple) and 3 (list only) give false.
bool IsEditable(HWND combo) { return (GetWindowLongW(combo, GWL_STYLE) & 3) == CBS_DROPDOWN; }

int Selection(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

void Select(HWND combo, int index) { SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

int ItemCount(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0)); }

// No selection, and an empty edit part in an editable combo.
void ClearCombo(HWND combo) {
    Select(combo, -1);
    if (IsEditable(combo)) SetWindowTextW(combo, L"");
}

CString PlaceholderText(UINT id) {
    CString text;
    if (id) text.LoadResourceText(GetModuleHandleW(nullptr), id);
    return text;
}

// The first item with exactly this text, case included; -1 for none.
int FindExactItem(HWND combo, const CString& text) {
    // The items are compared one by one because the control's own search would take "abc" for
    // "ABC".
    const int count = ItemCount(combo);
    for (int i = 0; i < count; ++i) {
        if (SameText(GetComboItemText(combo, i), text)) return i;
    }
    return -1;
}

bool IsListed(HWND combo, const CString& text) {
    // Starting at -1 searches from the first item. Case is ignored, so a text that differs from a
    // listed one only in case counts as listed and is left out by the fill methods.
    return SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.Text())) >= 0;
}

bool IsBlank(const CString& text) {
    // An empty text is blank too, since the loop finds nothing against it.
    for (int i = 0; i < text.Length(); ++i) {
        if (text[i] != L' ') return false;
    }
    return true;
}

// Looks the key up; a failed search leaves the lookup on no row, so that no item is taken for it.
void FindLookupRow(CRecordset& lookup, const wchar_t* key, int keyColumn) {
    // A failed Find can leave the lookup on its former row. Bookmark 0 takes it off any row, and
    // ExchangeComboBookmark then clears the combo.
    if (!lookup.Find(key, keyColumn)) lookup.SetBookmark(CBookmark(0));
}

}  // namespace

int CRecordset::ExchangeComboText(CDX& dx, HWND combo, int column, UINT placeholderId) {
    if (!IsOnRow()) {
        if (!dx.IsSaving()) ClearCombo(combo);
        return -1;
    }
    const int selected = Selection(combo);
    if (dx.IsSaving()) {
        CString text;
        if (selected >= 0) {
            text = GetComboItemText(combo, selected);
            // The placeholder stands for no value.
            if (placeholderId && SameText(text, PlaceholderText(placeholderId))) text.Empty();
        } else if (IsEditable(combo)) {
            // Text typed without choosing an item is the value. In a list-only combo without a
            // selection the text stays empty, which empties the column.
            text = GetWindowTextString(combo);
        }
        SetColumnText(dx, column, text);
        return selected;
    }
    const CString value(GetField(column).GetText());
    int found = FindExactItem(combo, value);
    // An editable combo shows a value that is not listed in its edit part, so the value is not
    // lost on the next save.
    if (found < 0 && IsEditable(combo)) {
        Select(combo, -1);
        SetWindowTextW(combo, value.Text());
        return -1;
    }
    // A list-only combo falls back to the placeholder; if that is not listed either, -1 removes
    // the selection.
    if (found < 0 && placeholderId) found = FindExactItem(combo, PlaceholderText(placeholderId));
    Select(combo, found);
    return found;
}

void CRecordset::ExchangeComboBookmark(CDX& dx, HWND combo) {
    if (dx.IsSaving()) {
        // The placeholder carries 0 and, like no choice at all, leaves the recordset on no row.
        const int selected = Selection(combo);
        const LRESULT data = selected >= 0 ? SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0) : 0;
        SetBookmark(CBookmark(static_cast<int32_t>(data)));
        return;
    }
    if (!IsOnRow()) {
        ClearCombo(combo);
        return;
    }
    // The bookmark holds the view as well as the position, so items filled under another view do
    // not match even for the same row.
    const int32_t bookmark = GetBookmark().Value();
    const int count = ItemCount(combo);
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i) {
        // Item data is pointer-sized, so it is cut to the bookmark's 32 bits before the two are
        // compared.
        if (static_cast<int32_t>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == bookmark) found = i;
    }
    Select(combo, found);
}

void CRecordset::ExchangeComboByKey(CDX& dx, HWND combo, int column, CRecordset& lookup, int lookupKeyColumn) {
    if (!IsOnRow()) {
        if (!dx.IsSaving()) ClearCombo(combo);
        return;
    }
    if (!dx.IsSaving()) {
        const CString key(GetField(column).GetText());
        FindLookupRow(lookup, key.Text(), lookupKeyColumn);
        lookup.ExchangeComboBookmark(dx, combo);
        return;
    }
    // The lookup must move to the chosen row before its key is read below.
    lookup.ExchangeComboBookmark(dx, combo);
    CField& field = GetField(column);
    if (!lookup.IsOnRow()) {
        // No choice over an already empty column is no change, so the mark stays unset and no
        // needless write follows.
        if (field.GetText().IsEmpty()) return;
        field.SetEmpty();
        dx.SetChanged();
        return;
    }
    CField& key = lookup.GetField(lookupKeyColumn);
    if (field.Compare(key) == 0) return;
    field.Assign(key);
    dx.SetChanged();
}

int CRecordset::ExchangeComboOptions(CDX& dx, HWND combo, int column, CPropertyString& options) {
    // Six entries make three pairs, with texts at 0, 2, 4 and codes at 1, 3, 5. A seventh entry
    // without a partner is dropped by the division.
    const int pairs = options.GetCount() / 2;
    if (!IsOnRow()) {
        if (!dx.IsSaving()) ClearCombo(combo);
        return -1;
    }
    if (dx.IsSaving()) {
        const int selected = Selection(combo);
        // Without a selection the column keeps its code, unlike ExchangeComboText, which can empty
        // it.
        if (selected >= 0 && selected < pairs) SetColumnText(dx, column, options[2 * selected + 1]);
        return selected;
    }
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (int k = 0; k < pairs; ++k) ComboAddItem(combo, options[2 * k].Text(), 0);
    // Codes compare by their first character; an empty code matches an empty column.
    const wchar_t current = GetField(column).GetText().Text()[0];
    int found = -1;
    for (int k = 0; k < pairs && found < 0; ++k) {
        // The first match wins: codes "A1" and "A2" would both match a column that begins with A,
        // so codes need different first characters.
        if (options[2 * k + 1].Text()[0] == current) found = k;
    }
    Select(combo, found);
    return found;
}

int CRecordset::FillCombo(CDX& dx, HWND combo, int column, UINT placeholderId, int flags) {
    if (flags & kFillEmptyFirst) SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    int added = 0;
    if (placeholderId) {
        const int index = ComboAddItem(combo, PlaceholderText(placeholderId).Text(), 0);
        if (index >= 0) {
            Select(combo, index);
            ++added;
        }
    }
    if (m_master) {
        // The fill walks this same recordset, so its place is kept and restored afterwards; a
        // recordset off any row gives bookmark 0 and ends off any row again.
        const CBookmark saved = GetBookmark();
        const bool filter = (flags & kFillFilterAlways) != 0;
        for (bool on = MoveFirst(filter); on; on = MoveNext(filter)) {
            const CString text(GetField(column).GetText());
            // The test looks at the combo itself, so the placeholder and items left from before
            // also count as listed.
            if ((flags & kFillDistinct) && (text.IsEmpty() || IsListed(combo, text))) continue;
            if (ComboAddItem(combo, text.Text(), GetBookmark().Value()) >= 0) ++added;
        }
        SetBookmark(saved);
    }
    dx.FitComboDropWidth(combo, 0);
    return added;
}

int CRecordset::FillComboColumns(CDX& dx, int controlId, const int16_t* columns, const int* widths) {
    HWND combo = dx.Item(controlId);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    int added = 0;
    if (m_master && columns) {
        const CBookmark saved = GetBookmark();
        for (bool on = MoveFirst(true); on; on = MoveNext(true)) {
            CString item;
            int stop = 0;
            for (int i = 0; i < 3 && columns[i] >= 0; ++i) {
                item.AppendString(GetField(columns[i]).GetText());
                if (widths) {
                    // Stops add up: widths 10 and 5 give stops at 10 and 15. A first text of 12
                    // characters is not cut; the second follows it at once and is padded to 15.
                    stop += widths[i];
                    while (item.Length() < stop) item.AppendChar(L' ');
                } else {
                    item.AppendChar(L' ');
                }
            }
            // The cut comes before the test for repeats, so that the test sees the text exactly as
            // it would be added.
            if (item.Length() > kMaxColumnsItem) item.Truncate(kMaxColumnsItem);
            if (IsBlank(item) || IsListed(combo, item)) continue;
            if (ComboAddItem(combo, item.Text(), GetBookmark().Value()) >= 0) ++added;
        }
        SetBookmark(saved);
    }
    dx.FitComboDropWidth(combo, 0);
    return added;
}

void ExchangeLookupCombo(CDX& dx, HWND combo, CString& value, CRecordset& lookup, int lookupKeyColumn) {
    if (!dx.IsSaving()) {
        FindLookupRow(lookup, value.Text(), lookupKeyColumn);
        lookup.ExchangeComboBookmark(dx, combo);
        return;
    }
    // The chosen item moves the lookup first; only then does its key column hold the new value.
    lookup.ExchangeComboBookmark(dx, combo);
    if (lookup.IsOnRow()) value.AssignString(lookup.GetField(lookupKeyColumn).GetText());
    else value.Empty();
}
