/*
 * Moves values between dialog controls and program data. A CDX is built for a dialog and a
 * direction; its Exchange methods then either fill the control from the value or, when IsSaving()
 * is true, read the control back, so one sequence of calls can serve loading and saving. Text
 * passes through StoreText, which stores and calls SetChanged only on a difference; doubles and
 * combo indexes do the same themselves, while integers, combo data and single checks are stored
 * without that call. The flagtext functions keep several one-letter flags in one string.
 */
#include "foundation/DX.h"

#include <commctrl.h>

#include <cwchar>
#include <memory>

#include "foundation/DateTime.h"
#include "foundation/PropertyString.h"

DEFINE_CLASS_RECORD(CDX, CObject);

namespace {

// Exact, unit by unit: a change the user made is a change, even where a
// linguistic comparison would call the texts equal.
bool SameText(const CString& a, const CString& b) {
    return a.Length() == b.Length() && std::wmemcmp(a.Text(), b.Text(), static_cast<size_t>(a.Length())) == 0;
}

// The combo types share the two lowest style bits (1 simple, 2 drop-down, 3 drop-down list), so
// the pair is compared as a whole; testing for any set bit would accept all three.
bool IsDropDownList(HWND combo) { return (GetWindowLongW(combo, GWL_STYLE) & 3) == CBS_DROPDOWNLIST; }

int CurrentSelection(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

void Select(HWND combo, int index) { SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

void SetCheck(HWND button, int state) { SendMessageW(button, BM_SETCHECK, static_cast<WPARAM>(state), 0); }

int GetCheck(HWND button) { return static_cast<int>(SendMessageW(button, BM_GETCHECK, 0, 0)); }

// A DC of the dialog with the combo's font selected, given back on scope exit.
class MeasuringDc {
public:
    MeasuringDc(HWND window, HFONT font) : m_window(window), m_dc(GetDC(window)) {
        if (m_dc && font) m_previous = SelectObject(m_dc, font);
    }
    ~MeasuringDc() {
        if (!m_dc) return;
        if (m_previous && m_previous != HGDI_ERROR) SelectObject(m_dc, m_previous);
        ReleaseDC(m_window, m_dc);
    }
    MeasuringDc(const MeasuringDc&) = delete;
    MeasuringDc& operator=(const MeasuringDc&) = delete;
    HDC Get() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
    HGDIOBJ m_previous = nullptr;
};

}  // namespace

CString GetWindowTextString(HWND window) {
    CString text;
    const int length = window ? GetWindowTextLengthW(window) : 0;
    if (wchar_t* buffer = text.GetBuffer(length)) {
        const int got = length > 0 ? GetWindowTextW(window, buffer, length + 1) : 0;
        // GetWindowTextLengthW may report more than the text holds, so the length is set from the
        // count actually copied.
        text.ReleaseBuffer(got > 0 ? got : 0);
    }
    return text;
}

std::wstring GetDlgItemString(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    const int length = control ? GetWindowTextLengthW(control) : 0;
    // One unit more than the length makes room for the terminator, and resize cuts it off again. A
    // missing control gives an empty text.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = length > 0 ? GetWindowTextW(control, text.data(), length + 1) : 0;
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

CString GetComboItemText(HWND combo, int index) {
    CString text;
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR || length < 0) return text;
    if (wchar_t* buffer = text.GetBuffer(static_cast<int>(length))) {
        const LRESULT got = SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
        text.ReleaseBuffer(got > 0 ? static_cast<int>(got) : 0);
    }
    return text;
}

int ComboAddItem(HWND combo, const wchar_t* text, LPARAM data) {
    const int index = static_cast<int>(SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : L"")));
    // The data is attached by the returned index, because a sorted combo need not add at the end.
    // A negative index is an error and is passed back.
    if (index >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
    return index;
}

void SetDatePickerFormat(HWND picker, UINT stringId) {
    CString format;
    format.LoadResourceText(GetModuleHandleW(nullptr), stringId);
    SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(format.Text()));
}

CDX::CDX(HWND dialog, int direction) : m_dialog(dialog), m_direction(direction) { StampClassRecord(); }

CDX::CDX(const CDX& other)
    : CObject(other), m_dialog(other.m_dialog), m_direction(other.m_direction), m_changed(other.m_changed) {
    StampClassRecord();
}

CDX& CDX::operator=(const CDX& other) {
    m_dialog = other.m_dialog;
    m_direction = other.m_direction;
    m_changed = other.m_changed;
    return *this;
}

void CDX::StoreText(CString& value, const CString& text) {
    if (SameText(value, text)) return;
    value.AssignString(text);
    SetChanged();
}

void CDX::ExchangeText(HWND window, CString& value) {
    if (!IsSaving()) {
        SetWindowTextW(window, value.Text());
        return;
    }
    StoreText(value, GetWindowTextString(window));
}

void CDX::ExchangeInt(int id, int& value, int defaultValue) {
    if (!IsSaving()) {
        SetDlgItemInt(m_dialog, id, static_cast<UINT>(value), TRUE);
        return;
    }
    BOOL translated = FALSE;
    const int read = static_cast<int>(GetDlgItemInt(m_dialog, id, &translated, TRUE));
    // A field that is empty, not a number or too large for an int is not translated and gives
    // defaultValue.
    value = translated ? read : defaultValue;
}

void CDX::ExchangeDouble(int id, double& value, int decimals) {
    if (!IsSaving()) {
        CString text;
        FormatFixed(decimals, 0, value, text);
        SetDlgItemTextW(m_dialog, id, text.Text());
        return;
    }
    wchar_t text[64] = {};
    GetDlgItemTextW(m_dialog, id, text, 64);
    const double read = ParseDouble(text);
    // The numbers are compared, not their text, so another spelling of the same number is no
    // change.
    if (read == value) return;
    value = read;
    SetChanged();
}

void CDX::ExchangeUnitPrice(double& value) {
    if (IsSaving()) {
        ExchangeDouble(kUnitPriceId, value, 4);
        return;
    }
    CString text;
    FormatQuantity(4, 0, value, text);
    SetDlgItemTextW(m_dialog, kUnitPriceId, text.Text());
}

void CDX::ExchangeDateTime(HWND picker, CDateTime& value) {
    if (IsSaving()) {
        value.ReadFromPicker(picker);
        return;
    }
    SYSTEMTIME time = value.Time();
    // A picker refuses a date outside its range (the all-zero "no date" among
    // them) and would keep showing its old one, which a save would then read
    // back as if the user had chosen it: such a value shows no date instead.
    if (value.IsValid() && SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time))) return;
    // Some pickers refuse GDT_NONE without a time to point at.
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, reinterpret_cast<LPARAM>(&time));
}

// An index of -1 means no selection both ways: CB_SETCURSEL clears on it and CB_GETCURSEL returns
// it.
void CDX::ExchangeComboIndex(int id, int& index) {
    HWND combo = Item(id);
    if (!IsSaving()) {
        Select(combo, index);
        return;
    }
    const int selected = CurrentSelection(combo);
    if (selected == index) return;
    index = selected;
    SetChanged();
}

// Finds the item by its data, not its position: with items holding 10, 20 and 30, data 20 selects
// index 1. The value -1 stands for no selection and is not searched for. A value no item holds
// clears the selection, and saving that state gives -1.
void CDX::ExchangeComboData(HWND combo, int& data) {
    if (IsSaving()) {
        const int selected = CurrentSelection(combo);
        data = selected < 0 ? -1 : static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
        return;
    }
    int found = -1;
    if (data != -1) {
        const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count && found < 0; ++i) {
            if (static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == data) found = i;
        }
    }
    Select(combo, found);
}

void CDX::ExchangeComboText(HWND combo, CString& value) {
    if (!IsSaving()) {
        const int found = static_cast<int>(
            SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.Text())));
        if (found >= 0 || IsDropDownList(combo)) {
            Select(combo, found);
        } else {
            // Clearing the selection also empties the edit field, so it has to come before the
            // text is set.
            Select(combo, -1);
            SetWindowTextW(combo, value.Text());
        }
        return;
    }
    const int selected = CurrentSelection(combo);
    if (selected >= 0) {
        StoreText(value, GetComboItemText(combo, selected));
    } else if (IsDropDownList(combo)) {
        StoreText(value, CString());
    } else {
        StoreText(value, GetWindowTextString(combo));
    }
}

void CDX::ExchangeComboCode(HWND combo, CString& code, int length, wchar_t separator) {
    if (!IsSaving()) {
        // The code with its separator first: a code that begins another code
        // ("1" and "10") must pick its own item, not the first that starts alike.
        CString withSeparator(code);
        withSeparator.AppendChar(separator);
        int found = static_cast<int>(SendMessageW(combo, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(withSeparator.Text())));
        if (found < 0) {
            // Falls back to a plain prefix search, which finds items that consist of the code
            // alone with no separator after it.
            found = static_cast<int>(
                SendMessageW(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(code.Text())));
        }
        Select(combo, found);
        return;
    }
    ExchangeComboText(combo, code);
    const int limit = length > code.Length() ? length : code.Length();
    // ExchangeComboText has stored the whole item text, and only the part before the first
    // separator stays: with a space as separator, "10 Retail" becomes "10". A text without a
    // separator stays whole.
    const int at = code.FindChar(separator);
    if (at >= 0 && at < limit) code.Truncate(at);
}

// pairs alternates display text and code; an odd last entry is ignored. With "Yes", "Y", "No",
// "N", flags "ABN" and position 2, pair 1 matches and "No" is selected. An item's index serves as
// its pair number in both directions, so the combo must not be sorted.
void CDX::ExchangeComboFlag(HWND combo, CPropertyString& pairs, int position, CString& flags) {
    const int pairCount = pairs.GetCount() / 2;
    if (!IsSaving()) {
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        for (int k = 0; k < pairCount; ++k) ComboAddItem(combo, pairs[2 * k].Text(), 0);
        int found = -1;
        if (position >= 0 && position < flags.Length()) {
            for (int k = 0; k < pairCount && found < 0; ++k) {
                if (pairs[2 * k + 1].Text()[0] == flags[position]) found = k;
            }
        }
        Select(combo, found);
        return;
    }
    const int selected = CurrentSelection(combo);
    if (selected < 0 || selected >= pairCount || position < 0) return;
    const wchar_t code = pairs[2 * selected + 1].Text()[0];
    // A choice without a code leaves its place blank rather than ending the text there.
    StoreText(flags, flagtext::SetFlagAt(flags, position, code ? code : L' '));
}

void CDX::ExchangeCheckInt(int id, int& state) {
    if (!IsSaving()) {
        SetCheck(Item(id), state);
        return;
    }
    state = GetCheck(Item(id));
}

void CDX::ExchangeCheckBool(int id, bool& value) {
    if (!IsSaving()) {
        SetCheck(Item(id), value ? BST_CHECKED : BST_UNCHECKED);
        return;
    }
    // Only the checked state counts: a button left indeterminate saves false.
    value = GetCheck(Item(id)) == BST_CHECKED;
}

// A character's position in states is the button state: 0 unchecked, 1 checked, 2 indeterminate.
// With "NY", the value 'Y' checks the button. A value not in states leaves the button as it is,
// and a state past the end of states leaves the value.
void CDX::ExchangeCheckChar(int id, wchar_t& value, const wchar_t* states) {
    if (!states) states = L"012";
    if (!IsSaving()) {
        for (int i = 0; i < 3 && states[i]; ++i) {
            if (states[i] == value) {
                SetCheck(Item(id), i);
                return;
            }
        }
        return;
    }
    const int state = GetCheck(Item(id));
    if (state >= 0 && state < 3 && state < static_cast<int>(std::wcslen(states))) value = states[state];
}

// The buttons need consecutive ids in the order of letters: with "ABC" and firstId 100, 'B'
// belongs to 101. Loading sets or clears every button; saving with none checked keeps the value,
// and with several checked the last one wins.
void CDX::ExchangeRadioChar(int firstId, const wchar_t* letters, wchar_t& value) {
    if (!letters) return;
    const int count = static_cast<int>(std::wcslen(letters));
    for (int i = 0; i < count; ++i) {
        HWND button = Item(firstId + i);
        if (!IsSaving()) {
            SetCheck(button, letters[i] == value ? BST_CHECKED : BST_UNCHECKED);
        } else if (GetCheck(button) == BST_CHECKED) {
            value = letters[i];
        }
    }
}

void CDX::ExchangeCheckFlags(const FlagEntry* table, int count, int start, CString& flags) {
    if (!table || count <= 0) return;
    if (!IsSaving()) {
        for (int i = 0; i < count; ++i) {
            const bool on = flagtext::HasLetterFrom(flags, start, static_cast<wchar_t>(table[i].letter));
            SetCheck(Item(table[i].controlId), on ? BST_CHECKED : BST_UNCHECKED);
        }
        return;
    }
    std::unique_ptr<bool[]> checked(new bool[static_cast<size_t>(count)]);
    for (int i = 0; i < count; ++i) checked[i] = GetCheck(Item(table[i].controlId)) == BST_CHECKED;
    StoreText(flags, flagtext::PlaceCheckedLetters(flags, start, table, checked.get(), count));
}

// Makes the list as wide as its widest item in the combo's own font, but never below minimumWidth,
// which is also used when no DC can be had.
void CDX::FitComboDropWidth(HWND combo, int minimumWidth) const {
    int widest = minimumWidth;
    {
        MeasuringDc dc(m_dialog, reinterpret_cast<HFONT>(SendMessageW(combo, WM_GETFONT, 0, 0)));
        if (dc.Get()) {
            const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                CString text = GetComboItemText(combo, i);
                // Limits the measuring work; text is a copy, so the item keeps its full text.
                if (text.Length() > 1024) text.Truncate(1024);
                SIZE size = {};
                if (GetTextExtentPoint32W(dc.Get(), text.Text(), text.Length(), &size) && size.cx > widest) widest = size.cx;
            }
        }
    }
    SendMessageW(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest), 0);
}

namespace flagtext {

// Puts checked letters, in table order, into the blank places from start on. With table A, B, C,
// flags "AXB", start 0 and B and C checked, rest becomes " X ": B takes place 0, X is stepped over
// and C takes place 2, giving "BXC". Letters have no fixed place, which is why HasLetterFrom
// searches for them.
CString PlaceCheckedLetters(const CString& flags, int start, const CDX::FlagEntry* table, const bool* checked,
                            int count) {
    if (start < 0) start = 0;
    // rest: the part from start on, with every letter of the table blanked.
    CString rest;
    if (start < flags.Length()) rest = CString(flags.Text() + start, flags.Length() - start);
    for (int r = 0; r < rest.Length(); ++r) {
        for (int i = 0; i < count; ++i) {
            if (rest.Buffer()[r] == table[i].letter) {
                rest.Buffer()[r] = L' ';
                break;
            }
        }
    }
    // What lies before start is copied unchanged, and a shorter text is padded with blanks up to
    // start: "Q" with start 3 becomes "Q  ".
    CString result(flags.Text(), start < flags.Length() ? start : flags.Length());
    while (result.Length() < start) result.AppendChar(L' ');
    for (int i = 0; i < count; ++i) {
        if (!checked[i]) continue;
        // Characters that are not the table's keep their places: step over them.
        while (result.Length() - start < rest.Length() && rest[result.Length() - start] != L' ')
            result.AppendChar(rest[result.Length() - start]);
        result.AppendChar(static_cast<wchar_t>(table[i].letter));
    }
    const int placed = result.Length() - start;
    // Brings back what the letters did not reach, blanks included, so the text never gets shorter:
    // rest "  X" and one checked letter A give "A X".
    if (placed < rest.Length()) result.AppendText(rest.Text() + placed, rest.Length() - placed);
    return result;
}

// A start past the end finds nothing; a negative one searches the whole text.
bool HasLetterFrom(const CString& flags, int start, wchar_t letter) {
    if (start < 0) start = 0;
    for (int i = start; i < flags.Length(); ++i) {
        if (flags[i] == letter) return true;
    }
    return false;
}

// Needs a position of 0 or more, which ExchangeComboFlag checks before calling. A position past
// the end is reached with blanks: "AB", position 4 and 'X' give "AB  X".
CString SetFlagAt(const CString& flags, int position, wchar_t code) {
    CString result(flags);
    if (position < result.Length()) {
        result.Buffer()[position] = code;
        return result;
    }
    while (result.Length() < position) result.AppendChar(L' ');
    result.AppendChar(code);
    return result;
}

}  // namespace flagtext
