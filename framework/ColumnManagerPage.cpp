/*
 * Lets the user choose, order and sort the columns of a CColumnManager in a checkbox list, with
 * one variant for lists (0) and one for printing (1). PersistSettings loads or stores the
 * settings, and ExchangeData fills the controls or reads them back into the manager. Each row
 * carries its descriptor column as item data, so the sequence of checked rows is the new order.
 * Moving rows and ticking boxes changes just the controls until ExchangeData reads them. While
 * code changes the rows, m_filling keeps OnNotify from treating that as user input.
 */
#include "framework/ColumnManagerPage.h"

#include <commctrl.h>

#include <algorithm>

#include "framework/FormGrid.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"

DEFINE_CLASS_RECORD_NAMED(CColumnManager::CPropertyPage, CFormWnd, "CColumnManager::CPropertyPage");

namespace {

constexpr unsigned kPageStyle = 0x4090000 | CFormWnd::kStyleRefit;
// List view state images count from 1: image 1 is the empty box and image 2 the ticked one, giving
// 0x1000 and 0x2000.
constexpr UINT kStateChecked = INDEXTOSTATEIMAGEMASK(2);
constexpr UINT kStateUnchecked = INDEXTOSTATEIMAGEMASK(1);

}  // namespace

CColumnManager::CPropertyPage::CPropertyPage(int variant)
    : CFormWnd(variant ? kPrintTemplate : kListTemplate, kPageStyle, 0), m_variant(variant) {
    StampClassRecord();
    m_mode |= kModeNoAccessCheck;
}

CFormWnd* CColumnManager::CPropertyPage::NewListPage() { return new CPropertyPage(0); }
CFormWnd* CColumnManager::CPropertyPage::NewPrintPage() { return new CPropertyPage(1); }
CFormWnd* CFormGrid::NewListPage() { return CColumnManager::CPropertyPage::NewListPage(); }

INT_PTR CColumnManager::CPropertyPage::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    // The page works on this manager without owning it. The cast is unchecked, so the current page
    // object must be a CColumnManager.
    m_manager = static_cast<CColumnManager*>(CurrentPageObject());
    m_columnList = GetDlgItem(m_hWnd, kIdColumns);
    // Lends the handle to the list wrapper, whose GetItemData the other methods use to get a row's
    // column.
    m_list.m_hWnd = m_columnList;
    m_mainControl = m_columnList;
    const DWORD extended = LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT;
    SendMessageW(m_columnList, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    LVCOLUMNW column = {};
    column.mask = LVCF_WIDTH;
    column.cx = 0;  // set to the list's width by the layout
    SendMessageW(m_columnList, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    // The template's gaps, in pixels of this font: list to buttons, buttons to the page's right edge.
    RECT list = {}, button = {}, client = {};
    // Measured before Layout moves the controls, because afterwards the template's distances are
    // lost. With the list ending at 200, a button from 208 to 258 and a client width of 265, the
    // gap is 8 and the margin 7.
    if (HWND up = GetDlgItem(m_hWnd, kIdMoveUp); up && m_columnList) {
        GetWindowRect(m_columnList, &list);
        GetWindowRect(up, &button);
        GetClientRect(m_hWnd, &client);
        // GetWindowRect gives screen coordinates; mapping the rectangle as two points makes it
        // comparable with the client area.
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&button), 2);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&list), 2);
        m_buttonGap = std::max<int>(button.left - list.right, 0);
        m_rightMargin = std::max<int>(client.right - button.right, 0);
    }
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    Layout(0, 0, -1, -1);
    return result;
}

// The anchors stretch the column list over the page's width; the move buttons keep to the
// right edge and the list stops short of them, its one column as wide as the list.
void CColumnManager::CPropertyPage::Layout(int x, int y, int width, int height) {
    // The base layout runs first, since the corrections below start from the positions it leaves.
    CFormWnd::Layout(x, y, width, height);
    if (!m_hWnd || !m_columnList) return;
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    // A width of -1 means the current client width. With a client width of 400, a margin of 7, a
    // gap of 8 and buttons 50 wide, the buttons start at 393 - 50 = 343 and the list ends at 335.
    const int right = (width == -1 ? client.right : x + width) - m_rightMargin;
    int buttonLeft = right;
    for (int id : {kIdMoveUp, kIdMoveDown}) {
        HWND button = GetDlgItem(m_hWnd, id);
        if (!button) continue;
        RECT r = {};
        GetWindowRect(button, &r);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        const int w = r.right - r.left;
        SetWindowPos(button, nullptr, right - w, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The leftmost button sets the limit for the list, should the two differ in width.
        buttonLeft = std::min(buttonLeft, static_cast<int>(right - w));
    }
    RECT list = {};
    GetWindowRect(m_columnList, &list);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&list), 2);
    // Keeps the list at least one pixel wide when the page is too narrow for list and buttons.
    const int listRight = std::max<int>(buttonLeft - m_buttonGap, list.left + 1);
    SetWindowPos(m_columnList, nullptr, 0, 0, listRight - list.left, list.bottom - list.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT inside = {};
    // Read after the resize, as the client area leaves out borders and a vertical scroll bar; the
    // column then fits without sideways scrolling.
    GetClientRect(m_columnList, &inside);
    SendMessageW(m_columnList, LVM_SETCOLUMNWIDTH, 0, inside.right - inside.left);
}

// Inserts before the first entry with a higher column number, which relies on the entries rising
// by column. With item data -1, 1, 4, column 3 goes to index 2; for column 6 at stays -1, which
// makes CB_INSERTSTRING append. The leading "no sort" entry holds -1 and so stays first.
void CColumnManager::CPropertyPage::AddSortChoice(int column, const wchar_t* caption) {
    HWND combo = GetDlgItem(m_hWnd, kIdSortCombo);
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, i, 0)) > column) {
            at = i;
            break;
        }
    const int index = static_cast<int>(SendMessageW(combo, CB_INSERTSTRING, at, reinterpret_cast<LPARAM>(caption)));
    SendMessageW(combo, CB_SETITEMDATA, index, column);
}

// Direction 0 fills the controls from the manager, any other value reads them back. Returns 0
// without touching anything when the manager, its descriptor or the list is missing.
int CColumnManager::CPropertyPage::ExchangeData(int direction) {
    CColumnManager* m = m_manager;
    if (!m || !m->m_descriptor || !m_columnList) return 0;
    const GridDescriptor* d = m->m_descriptor;
    HWND combo = GetDlgItem(m_hWnd, kIdSortCombo);
    if (direction == 0) {
        // Inserting and ticking rows sends LVN_ITEMCHANGED, and in the print variant OnNotify
        // would add sort choices for them.
        m_filling = 1;
        CString context;
        // A form's own context name takes precedence over the one its owner interface reports; the
        // cast gives null for an owner that is no form, or for no owner.
        if (auto* form = dynamic_cast<CFormWnd*>(m->m_owner); form && form->FormContextName())
            context = CString::FromAnsi(form->FormContextName());
        else if (m->m_owner)
            context = CString::FromAnsi(m->m_owner->ContextName());
        SetDlgItemTextW(m_hWnd, kIdContext, context.Text());

        SendMessageW(m_columnList, LVM_DELETEALLITEMS, 0, 0);
        CPropertyString* spec = m->GetColumnSpec();
        auto add = [&](int c, bool checked) {
            LVITEMW item = {};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = static_cast<int>(SendMessageW(m_columnList, LVM_GETITEMCOUNT, 0, 0));
            item.pszText = const_cast<wchar_t*>(SpecCaption(spec, c));
            item.lParam = c;
            const int row = static_cast<int>(SendMessageW(m_columnList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
            // The tick is set once the row exists, because a checkbox list gives a new row the
            // unticked image itself.
            LVITEMW state = {};
            state.stateMask = LVIS_STATEIMAGEMASK;
            state.state = checked ? kStateChecked : kStateUnchecked;
            SendMessageW(m_columnList, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
        };
        // Shown columns come first in their order, then the hidden ones by number. For order {2,
        // 0} of four ordinary columns the rows are 2 and 0 ticked, then 1 and 3 unticked. Internal
        // columns get no row.
        for (int p = 0; p < m->m_count; ++p) {
            const int c = m->PositionToColumn(p);
            if (c >= 0 && c < d->columnCount && !d->columns[c].IsInternal()) add(c, true);
        }
        for (int c = 0; c < d->columnCount; ++c)
            if (!d->columns[c].IsInternal() && m->FindPosition(c) < 0) add(c, false);

        if (m_variant == 1 && combo) {
            SendMessageW(combo, CB_RESETCONTENT, 0, 0);
            CString none;
            none.LoadResourceText(g_hInstance, kStringNoSort);
            const int first = static_cast<int>(SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none.Text())));
            // The item data -1 is the manager's own value for "no sort column", so reading the
            // selection back needs no special case.
            SendMessageW(combo, CB_SETITEMDATA, first, static_cast<LPARAM>(-1));
            // Stays at the "no sort" entry when the sort column is hidden or internal.
            int selected = 0;
            for (int c = 0; c < d->columnCount; ++c) {
                if (d->columns[c].IsInternal() || m->FindPosition(c) < 0) continue;
                const int i = static_cast<int>(SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(SpecCaption(spec, c))));
                SendMessageW(combo, CB_SETITEMDATA, i, c);
                if (c == m->m_sortColumn) selected = i;
            }
            SendMessageW(combo, CB_SETCURSEL, selected, 0);
        }
        m_filling = 0;
        if (m_variant == 0) {
            // The filter is kept as a digit character: '1' selects the second button, and a
            // character outside '0' to '2' gives -1, which clears all three.
            const int choice = m_filterType >= L'0' && m_filterType <= L'2' ? m_filterType - L'0' : -1;
            for (int i = 0; i < 3; ++i)
                CheckDlgButton(m_hWnd, kIdFilterAnywhere + i, i == choice ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(m_hWnd, kIdUseNButtons, m->m_useNButtons ? BST_CHECKED : BST_UNCHECKED);
        }
        return 1;
    }

    // Rebuilds the order from the ticked rows, top to bottom. Internal columns have no row and so
    // are not in the result; with nothing ticked the manager gets an empty order.
    std::vector<unsigned char> order;
    const int rows = static_cast<int>(SendMessageW(m_columnList, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < rows; ++i) {
        const UINT state = static_cast<UINT>(SendMessageW(m_columnList, LVM_GETITEMSTATE, i, LVIS_STATEIMAGEMASK));
        // The message returns just the bits asked for, so a plain comparison is enough.
        if (state != kStateChecked) continue;
        order.push_back(static_cast<unsigned char>(m_list.GetItemData(i)));
    }
    m->SetOrder(order);
    if (m_variant == 1) {
        const int selection = combo ? static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)) : -1;
        m->m_sortColumn = selection >= 0 ? static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, selection, 0)) : -1;
        return 1;
    }
    // With no button checked, m_filterType keeps its value.
    for (int i = 0; i < 3; ++i)
        if (IsDlgButtonChecked(m_hWnd, kIdFilterAnywhere + i) == BST_CHECKED) m_filterType = static_cast<wchar_t>(L'0' + i);
    m->m_useNButtons = IsDlgButtonChecked(m_hWnd, kIdUseNButtons) == BST_CHECKED ? 1 : 0;
    return 1;
}

void CColumnManager::CPropertyPage::PersistSettings(int direction) {
    CColumnManager* m = m_manager;
    if (!m) return;
    if (direction == 0) {
        m->PersistSettings(0);
        int value = 0;
        // The setting holds the character code, so '1' is stored as 49; a missing setting gives
        // '0'.
        m_filterType = m->ReadIntSetting(L"FilterType", value) ? static_cast<wchar_t>(value) : L'0';
        if (m_variant == 1) m->m_sortColumn = m->ReadIntSetting(L"SortColumn", value) ? value : -1;
        return;
    }
    m->PersistSettings(1);
    m->WriteIntSetting(L"FilterType", m_filterType);
    // Written again here because the manager's own PersistSettings skips negative values; this way
    // choosing "no sort" replaces a column stored earlier.
    if (m_variant == 1) m->WriteIntSetting(L"SortColumn", m->m_sortColumn);
}

// Moves the first selected row by deleting and reinserting it, so text, column number, tick,
// selection and focus have to be carried over. Without a selection, or at either end of the list,
// nothing happens.
void CColumnManager::CPropertyPage::MoveSelected(int step) {
    const int row = static_cast<int>(SendMessageW(m_columnList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    const int rows = static_cast<int>(SendMessageW(m_columnList, LVM_GETITEMCOUNT, 0, 0));
    const int target = row + step;
    if (row < 0 || target < 0 || target >= rows) return;
    wchar_t text[260] = {};
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    item.iItem = row;
    // Asks for all state bits, since the tick is among them and is lost with the deleted row.
    item.stateMask = static_cast<UINT>(-1);
    item.pszText = text;
    item.cchTextMax = 260;
    SendMessageW(m_columnList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    const UINT state = item.state;
    // Without this the print page would take the reinserted row's tick as a user's click and add
    // its sort choice a second time.
    m_filling = 1;
    SendMessageW(m_columnList, LVM_DELETEITEM, row, 0);
    // The target counts in the shortened list. Moving row 1 of three down gives target 2; two rows
    // remain after the delete, so the row goes to the end.
    item.iItem = target;
    item.mask = LVIF_TEXT | LVIF_PARAM;
    const int at = static_cast<int>(SendMessageW(m_columnList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    LVITEMW restore = {};
    restore.stateMask = LVIS_STATEIMAGEMASK | LVIS_SELECTED | LVIS_FOCUSED;
    // Restored after the insert, as the insert mask leaves the state out.
    restore.state = state & restore.stateMask;
    SendMessageW(m_columnList, LVM_SETITEMSTATE, at, reinterpret_cast<LPARAM>(&restore));
    m_filling = 0;
    SendMessageW(m_columnList, LVM_ENSUREVISIBLE, at, FALSE);
}

LRESULT CColumnManager::CPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == kIdMoveUp) MoveSelected(-1);
        else if (LOWORD(wParam) == kIdMoveDown) MoveSelected(1);
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

LRESULT CColumnManager::CPropertyPage::OnNotify(WPARAM wParam, NMHDR* header) {
    // Keeps the sort choices equal to the ticked columns in the print variant. The notification
    // still goes to the base class afterwards.
    if (m_variant == 1 && !m_filling && header && header->hwndFrom == m_columnList && header->code == LVN_ITEMCHANGED) {
        auto* change = reinterpret_cast<NMLISTVIEW*>(header);
        // The exclusive-or keeps the bits that changed: ticking goes from 0x1000 to 0x2000 and
        // passes, while a mere selection or focus change gives 0 here and is ignored.
        if ((change->uChanged & LVIF_STATE) &&
            ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK)) {
            HWND combo = GetDlgItem(m_hWnd, kIdSortCombo);
            const int column = static_cast<int>(m_list.GetItemData(change->iItem));
            if ((change->uNewState & LVIS_STATEIMAGEMASK) == kStateChecked) {
                CPropertyString* spec = m_manager ? m_manager->GetColumnSpec() : nullptr;
                AddSortChoice(column, SpecCaption(spec, column));
            } else {
                const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
                const int selected = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
                // Starts at 1 so that the "no sort" entry cannot be removed.
                for (int i = 1; i < count; ++i) {
                    if (static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, i, 0)) != column) continue;
                    SendMessageW(combo, CB_DELETESTRING, i, 0);
                    // Deleting the selected entry leaves the combo without a selection, so it
                    // falls back to "no sort".
                    if (i == selected) SendMessageW(combo, CB_SETCURSEL, 0, 0);
                    break;
                }
            }
        }
    }
    return CFormWnd::OnNotify(wParam, header);
}
