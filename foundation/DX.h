// CDX: moves values between a dialog's controls and the variables behind
// them. A context is made for one direction: load puts the variables into the
// controls (when a form is shown or reloaded), save reads the controls back
// (before the data is validated and written). Forms run one list of exchange
// calls in both directions. Saving notes whether anything changed in the
// changed mark, which the exchanges only ever set; the form clears it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "foundation/Object.h"
#include "foundation/String.h"

class CDateTime;
class CPropertyString;

class CDX : public CObject {
    DECLARE_CLASS_RECORD()
public:
    enum : int { kLoad = 0, kSave = 1 };

    // One check box of a flag string: the box's control id and the letter it stands for.
    struct FlagEntry {
        uint16_t controlId;
        uint16_t letter;
    };

    // direction: 0 loads the controls, anything else saves them.
    CDX(HWND dialog, int direction);
    CDX(const CDX& other);
    CDX& operator=(const CDX& other);

    HWND Dialog() const { return m_dialog; }
    int Direction() const { return m_direction; }
    bool IsSaving() const { return m_direction != kLoad; }
    bool IsChanged() const { return m_changed != 0; }
    void SetChanged() { m_changed = 1; }
    void ClearChanged() { m_changed = 0; }
    HWND Item(int id) const { return GetDlgItem(m_dialog, id); }

    // Whole window text; save marks changed.
    void ExchangeText(HWND window, CString& value);
    // Signed whole number; save gives defaultValue for text that is no number. No mark.
    void ExchangeInt(int id, int& value, int defaultValue);
    // Fixed decimals on load, any decimal text (comma or point) on save; save marks changed.
    void ExchangeDouble(int id, double& value, int decimals);
    // The unit-price edit (control kUnitPriceId), shown as a quantity with up to 4 decimals.
    void ExchangeUnitPrice(double& value);
    // A date-time picker; an invalid value shows no date. No mark.
    void ExchangeDateTime(HWND picker, CDateTime& value);
    // The selected index, -1 for none; save marks changed.
    void ExchangeComboIndex(int id, int& index);
    // The item data of the selected item, -1 for none. No mark.
    void ExchangeComboData(HWND combo, int& data);
    // The item text, or the edit text of an editable combo; save marks changed.
    void ExchangeComboText(HWND combo, CString& value);
    // Items "code<separator>description"; the variable holds the code. Save marks changed.
    void ExchangeComboCode(HWND combo, CString& code, int length, wchar_t separator);
    // One position of a flag string chosen from pairs (text, code, text, code, ...); save marks changed.
    void ExchangeComboFlag(HWND combo, CPropertyString& pairs, int position, CString& flags);
    // Check state 0 unchecked, 1 checked, 2 indeterminate. No mark.
    void ExchangeCheckInt(int id, int& state);
    void ExchangeCheckBool(int id, bool& value);
    // The states unchecked, checked, indeterminate stand for states[0..2] (null: "012"). No mark.
    void ExchangeCheckChar(int id, wchar_t& value, const wchar_t* states = nullptr);
    // Radio buttons firstId, firstId + 1, ... stand for the letters in order. No mark.
    void ExchangeRadioChar(int firstId, const wchar_t* letters, wchar_t& value);
    // Check boxes for letters of the part of a flag string from start on; save marks changed.
    void ExchangeCheckFlags(const FlagEntry* table, int count, int start, CString& flags);

    // Sets the drop-down width to the widest item text (measured in the
    // combo's font on the dialog's device context), at least minimumWidth.
    void FitComboDropWidth(HWND combo, int minimumWidth) const;

    static constexpr int kUnitPriceId = 1104;

private:
    // Sets value to text and the changed mark, when they differ.
    void StoreText(CString& value, const CString& text);

    HWND m_dialog;
    int m_direction;
    int m_changed = 0;
};

// Sets the picker's display format to the string-table text id.
void SetDatePickerFormat(HWND picker, UINT stringId);
// Adds the text with its item data; the new index, or a negative CB_ERR / CB_ERRSPACE.
int ComboAddItem(HWND combo, const wchar_t* text, LPARAM data);
// The whole text of a window, of a combo's item (empty for a bad index).
CString GetWindowTextString(HWND window);
// The whole text of a dialog's control (empty when the dialog has no such control).
std::wstring GetDlgItemString(HWND dialog, int id);
CString GetComboItemText(HWND combo, int index);

// The pure rules of the flag strings, apart from the controls.
namespace flagtext {
// The flag string with the letter of the checked boxes placed from start on:
// the checked letters fill, in table order, the places that held letters of
// the table or spaces; every other character keeps its place.
CString PlaceCheckedLetters(const CString& flags, int start, const CDX::FlagEntry* table, const bool* checked,
                            int count);
// Whether letter occurs in the flags from start on (nothing does when start is beyond the end).
bool HasLetterFrom(const CString& flags, int start, wchar_t letter);
// The flag string with the character at position set to code, padded with spaces when shorter.
CString SetFlagAt(const CString& flags, int position, wchar_t code);
}  // namespace flagtext
