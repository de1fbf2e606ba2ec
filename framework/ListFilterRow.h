// CListFilterRow: the filter row of a list form, one combo box over each
// column of the list's header, in which the user types or picks the text the
// column's rows must match. The row makes, places, shows and empties its
// combos; the form reads their texts when it filters. Enter in a combo
// filters at once and Esc empties it, both handed to the form's
// OnFilterComboKey rather than taken by the dialog manager for OK and Cancel.
#pragma once
#include <windows.h>

#include <vector>

class CListFilterRow {
public:
    static constexpr int kFirstId = 32;  // the combo of list position i has command id kFirstId + i
    static constexpr int kMaxCombos = 32;

    CListFilterRow() = default;
    CListFilterRow(const CListFilterRow&) = delete;
    CListFilterRow& operator=(const CListFilterRow&) = delete;

    // The combo of a list position; null when it has none.
    HWND Combo(int position) const;
    // The list position whose combo sent a command; -1 for any other command.
    int PositionOf(int commandId, HWND control) const;

    // Makes the combos the first count positions lack, hidden, each given the text the column
    // kept (storedTexts[i]; null or empty: none). True when a combo was given a kept text.
    bool Create(HWND form, int count, const std::vector<const wchar_t*>& storedTexts);
    // Lays the combos over the header of the list, in the order of the columns so that Tab walks
    // them left to right; with shown, a combo whose column is scrolled out of sight is hidden.
    void Place(HWND form, HWND list, bool shown);
    // Shows the combos of the columns in sight, or hides them all.
    void Show(bool show);
    // Hides them all (while the list scrolls).
    void Hide();
    // Empties every combo.
    void Clear();
    // Destroys the combos.
    void Destroy();
    // The form's window is gone, and the combos with it.
    void Forget();

private:
    std::vector<HWND> m_combos;       // per list position; null: none
    std::vector<bool> m_inSight;      // per list position: its column can be seen
};
