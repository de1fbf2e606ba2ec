// The recordset's exchanges between dialog controls and the columns of its
// current row. Save exchanges only put changed values into the row's value
// caches and set the context's changed mark; UpdateIfExchanged writes the row
// once. Off a row, loading clears the controls and saving does nothing.
#include <windows.h>
#include <commctrl.h>

#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "database/DatabaseFile.h"
#include "database/Recordset.h"
#include "foundation/DX.h"
#include "foundation/DateTime.h"

namespace {

// An exact comparison that tells upper from lower case, so a text changed only in case counts as
// changed. The lengths are tested first; wmemcmp then stays within both texts.
bool SameText(const CString& a, const wchar_t* b, int length) {
    return a.Length() == length && std::wmemcmp(a.Text(), b, static_cast<size_t>(length)) == 0;
}
bool SameText(const CString& a, const CString& b) { return SameText(a, b.Text(), b.Length()); }

void ClearControl(HWND window, bool disable) {
    SetWindowTextW(window, L"");
    if (disable) EnableWindow(window, FALSE);
}

// Some pickers refuse GDT_NONE without a time to point at.
void ShowNoDate(HWND picker) {
    SYSTEMTIME none = {};
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, reinterpret_cast<LPARAM>(&none));
}

}  // namespace

// The text exchanges below save through here. It compares before it writes, so saving a form
// nobody edited leaves both the value cache and the mark alone. It does not test for a row itself:
// callers check IsOnRow first. The mark is only set here, so one changed column is enough to keep
// it set for the whole form.
void CRecordset::SetColumnText(CDX& dx, int column, const CString& text) {
    CField& field = GetField(column);
    if (SameText(field.GetText(), text)) return;
    field.SetText(text.Text());
    dx.SetChanged();
}

// Exchanges a variable rather than a control. Loading off a row gives 0, while saving off a row
// leaves the variable as it is. ExchangeIntControl saves through this method too, so its rule
// about empty columns holds for edits as well.
void CRecordset::ExchangeInt(CDX& dx, int& value, int column) {
    if (!dx.IsSaving()) {
        value = IsOnRow() ? GetField(column).GetInt() : 0;
        return;
    }
    if (!IsOnRow()) return;
    CField& field = GetField(column);
    // An empty column is written even with 0: it then holds the number.
    if (value == field.GetInt() && !field.GetText().IsEmpty()) return;
    field.SetInt(value);
    dx.SetChanged();
}

// Follows the same rules as ExchangeInt: the number decides whether there is a change, except that
// an empty column is written whatever the value.
void CRecordset::ExchangeInt64(CDX& dx, int64_t& value, int column) {
    if (!dx.IsSaving()) {
        value = IsOnRow() ? GetField(column).GetInt64() : 0;
        return;
    }
    if (!IsOnRow()) return;
    CField& field = GetField(column);
    if (value == field.GetInt64() && !field.GetText().IsEmpty()) return;
    field.SetInt64(value);
    dx.SetChanged();
}

void CRecordset::ExchangeDouble(CDX& dx, double& value, int column) {
    if (!dx.IsSaving()) {
        value = IsOnRow() ? GetField(column).GetDouble() : 0;
        return;
    }
    if (!IsOnRow()) return;
    CField& field = GetField(column);
    // Differences below the column's last decimal are not changes.
    double tolerance = 0.1;
    // With 2 decimals the tolerance goes 0.1, 0.01, 0.001, which is a tenth of the last decimal's
    // unit. Against a stored 10.00, a value of 10.0004 is therefore no change, but 10.001 is. With
    // 0 decimals the loop does not run and the tolerance stays 0.1.
    for (int i = 0; i < field.Decimals(); ++i) tolerance /= 10;
    const double difference = std::fabs(value - field.GetDouble());
    // 10.001 - 10.0 is 0.000999... in binary: compare with a margin far below a decimal.
    if (!field.GetText().IsEmpty() && difference < tolerance * (1 - 1e-9)) return;
    field.SetDouble(value);
    dx.SetChanged();
}

void CRecordset::ExchangeString(CDX& dx, CString& value, int column) {
    if (!dx.IsSaving()) {
        if (IsOnRow()) value.AssignString(GetField(column).GetText());
        else value.Empty();
        return;
    }
    if (IsOnRow()) SetColumnText(dx, column, value);
}

void CRecordset::ExchangeEditText(CDX& dx, HWND window, int column) {
    if (!IsOnRow()) {
        if (!dx.IsSaving()) ClearControl(window, true);
        return;
    }
    // This has to be a copy: the field must still hold its old text when SetColumnText compares it
    // with what the edit gave.
    CString text(GetField(column).GetText());
    CDX reader(dx);  // only the column comparison below may set the mark
    reader.ExchangeText(window, text);
    if (dx.IsSaving()) SetColumnText(dx, column, text);
}

// Keeps an empty column apart from one that holds 0. Empty shows as a blank edit, and a blank edit
// is saved as empty text, not as a number.
void CRecordset::ExchangeIntControl(CDX& dx, int controlId, int column) {
    HWND edit = dx.Item(controlId);
    if (!IsOnRow()) {
        if (!dx.IsSaving()) ClearControl(edit, true);
        return;
    }
    if (!dx.IsSaving()) {
        int value = GetField(column).GetInt();
        if (GetField(column).GetText().IsEmpty()) SetWindowTextW(edit, L"");
        else dx.ExchangeInt(controlId, value, 0);
        return;
    }
    // Tested before the text is read as a number, since the numeric path would turn a blank edit
    // into a stored 0.
    if (GetWindowTextLengthW(edit) == 0) {
        SetColumnText(dx, column, CString());
        return;
    }
    int value = 0;
    dx.ExchangeInt(controlId, value, 0);
    ExchangeInt(dx, value, column);
}

void CRecordset::ExchangeInt64Control(CDX& dx, int controlId, int column) {
    HWND edit = dx.Item(controlId);
    if (!IsOnRow()) {
        if (!dx.IsSaving()) ClearControl(edit, true);
        return;
    }
    if (!dx.IsSaving()) {
        CString text;
        text.SetUInt64(static_cast<uint64_t>(GetField(column).GetInt64()));
        SetWindowTextW(edit, text.Text());
        return;
    }
    if (GetWindowTextLengthW(edit) == 0) {
        SetColumnText(dx, column, CString());
        return;
    }
    CString text = GetWindowTextString(edit);
    // _wtoi64 stops at the first character that is not part of a number and gives 0 when the text
    // does not start with one: "12a" is read as 12, "abc" as 0.
    int64_t value = _wtoi64(text.Text());
    ExchangeInt64(dx, value, column);
}

void CRecordset::ExchangeDoubleControl(CDX& dx, int controlId, int column) {
    HWND edit = dx.Item(controlId);
    if (!IsOnRow()) {
        if (!dx.IsSaving()) ClearControl(edit, true);
        return;
    }
    if (!dx.IsSaving()) {
        double value = GetField(column).GetDouble();
        if (GetField(column).GetText().IsEmpty()) SetWindowTextW(edit, L"");
        else dx.ExchangeDouble(controlId, value, 2);
        return;
    }
    // A blank edit must leave before the numeric exchange, because ExchangeDouble writes a number
    // into the column and could not make it empty.
    if (GetWindowTextLengthW(edit) == 0) {
        SetColumnText(dx, column, CString());
        return;
    }
    double value = GetField(column).GetDouble();
    CDX reader(dx);  // the column's tolerance, not the edit's text, decides about the mark
    reader.ExchangeDouble(controlId, value, 2);
    ExchangeDouble(dx, value, column);
}

namespace {
void Uncheck(HWND button) {
    SendMessageW(button, BM_SETCHECK, BST_UNCHECKED, 0);
    EnableWindow(button, FALSE);
}
}  // namespace

// The buttons need consecutive ids in the order of the letters: with firstId 100 and letters
// "ABC", button 101 stands for B.
void CRecordset::ExchangeRadioLetters(CDX& dx, int firstId, int column, const wchar_t* letters) {
    if (!letters) return;
    if (!IsOnRow()) {
        if (!dx.IsSaving()) {
            for (int i = 0; letters[i]; ++i) Uncheck(dx.Item(firstId + i));
        }
        return;
    }
    // An empty column gives the terminator, 0, as its current letter.
    const wchar_t current = GetField(column).GetText().Text()[0];
    wchar_t letter = current;
    dx.ExchangeRadioChar(firstId, letters, letter);
    // Only the first character is compared. A column holding "AX" keeps its whole text while A
    // stays chosen, but choosing B replaces it with "B".
    if (dx.IsSaving() && letter != current) {
        const wchar_t text[2] = {letter, 0};
        SetColumnText(dx, column, CString(text));
    }
}

void CRecordset::ExchangeCheckNotEmpty(CDX& dx, int controlId, int column) {
    HWND box = dx.Item(controlId);
    if (!IsOnRow()) {
        if (!dx.IsSaving()) Uncheck(box);
        return;
    }
    const bool filled = !GetField(column).GetText().IsEmpty();
    if (!dx.IsSaving()) {
        SendMessageW(box, BM_SETCHECK, filled ? BST_CHECKED : BST_UNCHECKED, 0);
        return;
    }
    // Saving works one way only. Unchecking the box empties a filled column; checking it over an
    // empty column writes nothing, as a check mark supplies no text to store.
    if (filled && SendMessageW(box, BM_GETCHECK, 0, 0) == BST_UNCHECKED) SetColumnText(dx, column, CString());
}

void CRecordset::ExchangeCheckLetters(CDX& dx, int column, const CDX::FlagEntry* pairs, int count) {
    if (!pairs) return;
    if (!IsOnRow()) {
        if (!dx.IsSaving()) {
            for (int i = 0; i < count; ++i) Uncheck(dx.Item(pairs[i].controlId));
        }
        return;
    }
    // The flags are worked on in a copy, so the field keeps the old text for the comparison at the
    // end.
    CString flags(GetField(column).GetText());
    CDX reader(dx);  // the column comparison decides about the mark
    reader.ExchangeCheckFlags(pairs, count, 0, flags);
    if (dx.IsSaving()) SetColumnText(dx, column, flags);
}

void CRecordset::ExchangeCheckInt(CDX& dx, int controlId, int column) {
    if (!IsOnRow()) {
        if (!dx.IsSaving()) Uncheck(dx.Item(controlId));
        return;
    }
    int state = GetField(column).GetInt();
    dx.ExchangeCheckInt(controlId, state);
    // The field is asked again because state may now hold the box's value. Unlike ExchangeInt,
    // this makes no exception for an empty column: if its number equals the state, it stays empty.
    if (!dx.IsSaving() || state == GetField(column).GetInt()) return;
    GetField(column).SetInt(state);
    dx.SetChanged();
}

void CRecordset::ExchangeCheck012(CDX& dx, int controlId, int column) {
    if (!IsOnRow()) {
        if (!dx.IsSaving()) Uncheck(dx.Item(controlId));
        return;
    }
    const CString& text = GetField(column).GetText();
    const bool empty = text.IsEmpty();
    // An empty column counts as '0', so saving a box that still stands at '0' leaves the column
    // empty instead of writing "0" and marking a change.
    const wchar_t current = empty ? L'0' : text.Text()[0];
    wchar_t letter = current;
    dx.ExchangeCheckChar(controlId, letter, L"012");
    if (!dx.IsSaving() || letter == current) return;
    const wchar_t one[2] = {letter, 0};
    SetColumnText(dx, column, CString(one));
}

void CRecordset::ExchangeDateTimePicker(CDX& dx, HWND picker, int column, int kind) {
    if (!IsOnRow()) {
        ShowNoDate(picker);
        return;
    }
    CField& field = GetField(column);
    // The kind decides which parts count: a date-only kind over a date-and-time
    // column leaves the time of day out of the comparison.
    CDateTime current(field.GetDateTime());
    // A negative kind keeps the kind of the column's own value.
    if (kind >= 0) current.SetKind(kind);
    if (!dx.IsSaving()) {
        dx.ExchangeDateTime(picker, current);
        return;
    }
    CDateTime chosen;
    // Both sides need the same kind before Compare, or parts that only one of them counts could
    // pass for a change.
    chosen.SetKind(current.Kind());
    chosen.ReadFromPicker(picker);
    if (chosen.Compare(current) == 0) return;
    // A picker that yields no valid date empties the column.
    if (chosen.IsValid()) field.SetDateTime(chosen);
    else field.SetEmpty();
    dx.SetChanged();
}

// Display only: nothing is written back. Find works on the lookup recordset itself, so its current
// row can be a different one afterwards, and callers must not count on its old position.
void CRecordset::ShowLookupText(CDX& dx, int controlId, int column, CRecordset& lookup, int lookupKeyColumn,
                                int lookupTextColumn) {
    if (dx.IsSaving()) return;
    HWND window = dx.Item(controlId);
    if (!IsOnRow()) {
        ClearControl(window, true);
        return;
    }
    // Copied because the field's text belongs to the current row, which Find would move if lookup
    // were this same recordset.
    const CString key(GetField(column).GetText());
    if (!lookup.Find(key.Text(), lookupKeyColumn)) {
        ClearControl(window, true);
        return;
    }
    lookup.ExchangeEditText(dx, window, lookupTextColumn);
}

// Needs the table but no current row. EM_LIMITTEXT restricts what the user enters, not text set by
// the program, so it can run before or after loading.
void CRecordset::LimitEditLengths(CDX& dx, const ControlColumn* pairs, int count) {
    if (!pairs || !m_table) return;
    for (int i = 0; i < count; ++i) {
        const intptr_t width = m_table->GetFieldInfo(pairs[i].column, CDatabaseFile::kInfoDisplayWidth);
        // 0 lets the edit take as much as it can: a table that knows no width sets no limit.
        SendMessageW(dx.Item(pairs[i].controlId), EM_LIMITTEXT, static_cast<WPARAM>(width > 0 ? width : 0), 0);
    }
}

void CRecordset::ExchangeControls(CDX& dx, const ControlColumn* pairs, int count, int type) {
    if (!pairs) return;
    for (int i = 0; i < count; ++i) {
        const int id = pairs[i].controlId;
        const int column = pairs[i].column;
        int code = type;
        // With 255 each column's own type picks the exchange; any other value is applied to all
        // the pairs alike, whatever their columns hold.
        if (type == 255) {
            if (!m_table) return;
            code = FieldTypeCode(static_cast<uint16_t>(m_table->GetFieldInfo(column, CDatabaseFile::kInfoType)));
        }
        switch (code) {
        case 0:
        case FT_TEXT:
        case FT_MEMO:
            ExchangeEditText(dx, dx.Item(id), column);
            break;
        case FT_INTEGER:
        case FT_INT32:
            ExchangeIntControl(dx, id, column);
            break;
        case FT_DECIMAL:
        case FT_MONEY:
            ExchangeDoubleControl(dx, id, column);
            break;
        case FT_INT64:
            ExchangeInt64Control(dx, id, column);
            break;
        case FT_DATE_TEXT:
        case FT_TIME_TEXT:
        case FT_DATETIME_TEXT_18:
        case FT_DATETIME_ISO:
        case FT_DATETIME:
            // The type code also serves as the picker's kind, so a type forced by the caller
            // decides which date parts are compared.
            ExchangeDateTimePicker(dx, dx.Item(id), column, code);
            break;
        // A type not listed leaves its control and column untouched, in loading and in saving.
        default:
            break;
        }
    }
}

// Call it after the last exchange made with the same context. True also covers having nothing to
// write; false means only that Update failed.
bool CRecordset::UpdateIfExchanged(CDX& dx) {
    if (!dx.IsSaving() || !dx.IsChanged() || !IsOnRow()) return true;
    // The mark stays when the row could not be written, so the form still knows it holds changes.
    if (!Update()) return false;
    // Cleared only after a successful write, so a second call with no new changes does not write
    // the row again.
    dx.ClearChanged();
    return true;
}
