// The column model's side that works on a grid's list view: building the
// columns, reading back what the user dragged, and the header's column menu.
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "foundation/Seams.h"
#include "framework/ColumnManager.h"
#include "framework/FormGrid.h"
#include "framework/FrameworkState.h"

// The model must already hold the column at this position, since PositionToColumn turns the
// position into the descriptor column that supplies caption and width. The menu therefore calls
// InsertColumnAt first. Without a list window nothing happens, so the model can change while no
// list is attached.
void CColumnManager::InsertListColumn(CFormGrid* form, int position, CPropertyString* spec) {
    if (!form || !form->m_list.m_hWnd) return;
    const int column = PositionToColumn(position);
    LVCOLUMNW lv = {};
    lv.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    lv.fmt = LVCFMT_LEFT;
    // Spec widths are stored for 100 percent scaling. The product is taken before the division so
    // that the integer arithmetic keeps its precision: 80 at 150 percent gives 80 * 150 / 100 =
    // 120 pixels.
    lv.cx = SpecWidth(spec, column) * static_cast<int>(g_dpiPercent) / 100;
    lv.pszText = const_cast<wchar_t*>(SpecCaption(spec, column));
    SendMessageW(form->m_list.m_hWnd, LVM_INSERTCOLUMNW, position, reinterpret_cast<LPARAM>(&lv));
}

// With save 0 the list is rebuilt from the model; otherwise the order and widths the user left in
// the list are read back into the model and stored.
void CColumnManager::SyncWithListView(CFormGrid* form, int save) {
    if (!form || !form->m_list.m_hWnd) return;
    HWND list = form->m_list.m_hWnd;
    if (!save) {
        PersistSettings(0);
        SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        // A list attached again must not get its columns twice.
        while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
        }
        CPropertyString* spec = GetColumnSpec();
        for (int p = 0; p < m_count; ++p) InsertListColumn(form, p, spec);
        // Saved widths can only be applied once the columns exist, and they then replace the
        // widths the spec gave.
        form->m_list.LoadColumnWidths(form->WidthsPath().Text());
        SendMessageW(list, WM_SETREDRAW, TRUE, 0);
        return;
    }
    const int columns = form->m_list.ColumnCount();
    // The list's order is taken over only when both sides have the same number of columns;
    // otherwise list indexes could not be read as model positions.
    if (columns == m_count && m_descriptor) {
        std::vector<int> display(static_cast<size_t>(columns > 0 ? columns : 1));
        if (columns > 0) SendMessageW(list, LVM_GETCOLUMNORDERARRAY, columns, reinterpret_cast<LPARAM>(display.data()));
        std::vector<unsigned char> order;
        // The order array names list indexes from left to right, and these are model positions,
        // not descriptor columns. With model columns 4, 7, 9 and the last one dragged to the
        // front, the array is 2, 0, 1 and the new order 9, 4, 7.
        for (int k = 0; k < columns; ++k) order.push_back(static_cast<unsigned char>(PositionToColumn(display[static_cast<size_t>(k)])));
        const unsigned char* def = m_descriptor->defaultOrder;
        // A descriptor without a default order means its columns in natural order, 0, 1, 2 and so
        // on, which is why the comparison below falls back to k.
        const int defaultCount = def ? DefaultOrderLength(def) : m_descriptor->columnCount;
        bool same = defaultCount == columns;
        for (int k = 0; same && k < columns; ++k)
            if (order[static_cast<size_t>(k)] != (def ? def[k] : k)) same = false;
        // An order equal to the default is not kept as the user's own.
        if (same) DropPrivateOrder();
        else SetOrder(order);
    }
    PersistSettings(1);
    form->m_list.SaveColumnWidths(form->WidthsPath().Text());
}

// Lists the shown columns first, checked and in model order, then the hidden ones in descriptor
// order; internal columns are never offered. Choosing a column toggles it in both the model and
// the list, which must stay index for index alike.
void CColumnManager::ShowColumnMenu(CFormGrid* form, POINT point, int headerIndex) {
    if (!form || !m_descriptor) return;
    HMENU loaded = LoadMenuW(g_hInstance, MAKEINTRESOURCEW(CFormGrid::kColumnMenuId));
    if (!loaded) return;
    HMENU popup = GetSubMenu(loaded, 0);
    if (!popup) {
        DestroyMenu(loaded);
        return;
    }
    CPropertyString* spec = GetColumnSpec();
    for (int p = 0; p < m_count; ++p) {
        const int c = PositionToColumn(p);
        if (c < 0 || c >= m_descriptor->columnCount || m_descriptor->columns[c].IsInternal()) continue;
        AppendMenuW(popup, MF_STRING | MF_CHECKED, CFormGrid::kCmdFirstColumn + c, SpecCaption(spec, c));
    }
    for (int c = 0; c < m_descriptor->columnCount; ++c) {
        if (m_descriptor->columns[c].IsInternal() || FindPosition(c) >= 0) continue;
        AppendMenuW(popup, MF_STRING, CFormGrid::kCmdFirstColumn + c, SpecCaption(spec, c));
    }
    form->m_menuTracking = 1;
    // TPM_RETURNCMD hands the choice back here instead of posting WM_COMMAND, and gives 0 when the
    // menu is dismissed. Command 43 stands for descriptor column 43 - 40 = 3.
    const int command = seams::TrackPopup(popup, TPM_RETURNCMD | TPM_NONOTIFY, point.x, point.y, form->m_hWnd);
    form->m_menuTracking = 0;
    // The popup is a submenu of the loaded menu and goes with it.
    DestroyMenu(loaded);

    if (command == CFormGrid::kCmdColumnManager) {
        form->RunColumnManager(0);
        return;
    }
    const int column = command - CFormGrid::kCmdFirstColumn;
    if (command <= 0 || column < 0 || column >= m_descriptor->columnCount) return;
    HWND list = form->m_list.m_hWnd;
    const int shownAt = FindPosition(column);
    if (shownAt < 0) {
        // A new column goes in at the header that was clicked. A negative index puts it first, and
        // one beyond the end is cut back to m_count, which appends it.
        int at = headerIndex < 0 ? 0 : headerIndex;
        if (at > m_count) at = m_count;
        InsertColumnAt(at, column);
        InsertListColumn(form, at, spec);
    } else {
        // The list must keep one column: the user could not get the menu back.
        if (m_count <= 1) {
            MessageBeep(MB_ICONEXCLAMATION);
            return;
        }
        // The same index serves the list and the model, so it is used on the list before
        // RemovePosition shifts the later positions.
        if (list) SendMessageW(list, LVM_DELETECOLUMN, shownAt, 0);
        RemovePosition(shownAt);
        // Keeps the sort position within the remaining columns: sorted at position 2 of three,
        // after a removal 2 >= 2 holds and it returns to 0.
        if (form->SortPosition() >= m_count) form->SetSortPosition(0);
    }
    form->ResetSavedWidths();
    PersistSettings(1);
    form->m_list.RedrawItems(-1);
}
