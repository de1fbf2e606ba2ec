// CtlListView: rows and columns of a list-view control, column titles from
// the string table, column widths kept in the form's settings ("Cols"), and
// image lists scaled to the display.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <initializer_list>

#include "framework/CtlControl.h"

class CtlListView : public CtlControl {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kAppendRow = -2;
    static constexpr int kSortUpIcon = 51;    // header sort indicators
    static constexpr int kSortDownIcon = 52;
    static constexpr const wchar_t* kColsSetting = L"Cols";

    explicit CtlListView(HWND list = nullptr) : CtlControl(list) { StampClassRecord(); }

    // One text per header column in column order (a null text leaves its
    // column empty; texts beyond the columns are ignored). kAppendRow appends.
    // The row's index, or -1 when the row or one of its cells was refused.
    template <class... Texts>
    int InsertRow(int row, Texts... texts) {
        const wchar_t* list[] = {static_cast<const wchar_t*>(texts)..., nullptr};
        return InsertRowTexts(row, list, static_cast<int>(sizeof...(Texts)));
    }
    int InsertRowTexts(int row, const wchar_t* const* texts, int count);
    // The row's lParam (0 for a missing row).
    LPARAM GetItemData(int row) const;

    // The widths of the header columns as shown (display order) in the setting
    // "Cols" below the settings path (a full path under the program key, or a
    // path relative to it): an unsigned 16-bit width per column.
    void SaveColumnWidths(const wchar_t* settingsPath) const;
    // Gives the stored width k to the column shown at position k, and only when
    // the setting holds exactly one width per current column.
    void LoadColumnWidths(const wchar_t* settingsPath) const;
    // The string-table entry read as pairs "width;title;"; a column per pair
    // is appended. False when the entry is missing or there is no list.
    bool InsertColumnsFromResource(UINT stringId) const;
    // The header's sort-indicator images (icons 51 and 52).
    void SetHeaderIcons() const;
    // Appends the icon to the small and the normal image list; its index in
    // the small list, -1 on failure.
    int AddIcon(int iconId) const;
    void ClearSelection() const;
    // Deletes the object a row's lParam holds as the row goes (LVN_DELETEITEM).
    void OnItemDeleted(NMHDR* notification) override;
    // Redraws the row; a negative row redraws the rows visible now.
    void RedrawItems(int row) const;

    int ColumnCount() const;
};
