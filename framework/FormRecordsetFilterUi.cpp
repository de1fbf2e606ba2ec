// The list form's windows: the filter row over the header, the keypad
// buttons, notifications and commands, mouse selection, owner drawing.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <set>

#include "database/DatabaseFile.h"
#include "database/LookupTable.h"
#include "foundation/GarbageCollector.h"
#include "foundation/WaitCursor.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FrameworkState.h"
#include "framework/RowRules.h"
#include "platform/ScopedWin.h"
#include "resources/StringIds.h"

namespace {

// Longest text carried over when a drop-down list is refilled: FillFilterDropDown reads at most 64
// characters and puts those back, so anything typed beyond them is lost at that moment.
constexpr int kTypedTextMax = 64;

HWND HeaderOf(HWND list) { return list ? reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)) : nullptr; }

// The point is in the list's client coordinates. The result is -1 when it lies on no row, for
// example below the last one; both users treat a negative row as no row.
int RowAt(HWND list, POINT point) {
    LVHITTESTINFO hit = {};
    hit.pt = point;
    return static_cast<int>(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

// Cells of these kinds get a check box in DrawRow and take clicks on it in OnNotify, so both must
// go by the same test. kKindTextCheck shows its text as well, kKindCheck the box alone.
bool IsCheckKind(unsigned kind) { return kind == GridColumn::kKindCheck || kind == GridColumn::kKindTextCheck; }

}  // namespace

// ---- Helpers ----------------------------------------------------------------

void CFormRecordsetFilter::SetItemCount(int count) {
    if (!m_list.m_hWnd) return;
    // The list view sets its scroll bar more than once for a new count, and each setting
    // paints it at once: with drawing held back it is painted once, with the rows.
    const bool visible = IsWindowVisible(m_list.m_hWnd) != FALSE;
    // WM_SETREDRAW works on the window's visible style: switching drawing back on would make a
    // hidden list visible. That is why visibility is read first and a hidden list skips both
    // calls.
    if (visible) DefWindowProcW(m_list.m_hWnd, WM_SETREDRAW, FALSE, 0);
    // A negative count becomes an empty list. LVSICF_NOSCROLL keeps the scroll position, so
    // filtering or adding rows does not make the list jump.
    SendMessageW(m_list.m_hWnd, LVM_SETITEMCOUNT, std::max(count, 0), LVSICF_NOSCROLL);
    if (visible) {
        DefWindowProcW(m_list.m_hWnd, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(m_list.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
    }
}

void CFormRecordsetFilter::SelectOnly(int row) {
    if (!m_list.m_hWnd) return;
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Item index -1 addresses all rows at once. With state 0 under this mask it clears both
    // selection and focus, so a negative row passed in leaves nothing selected.
    SendMessageW(m_list.m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    if (row < 0) return;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(m_list.m_hWnd, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
}

// Searches row by row from the top and stops at the first match, which leaves cursor standing on
// that row. Passing the master here would therefore move it. The row is returned even when there
// is no list window to select it in.
int CFormRecordsetFilter::SelectRowHolding(CRecordset& cursor, int column, const wchar_t* text) {
    const int count = GetRowCount();
    int found = -1;
    for (int row = 0; row < count && found < 0; ++row)
        if (MoveToRow(&cursor, row) && cursor.GetField(column).GetText().Equals(text)) found = row;
    if (found < 0 || !m_list.m_hWnd) return found;
    m_list.ClearSelection();
    SendMessageW(m_list.m_hWnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(found), FALSE);
    SelectOnly(found);
    ListView_SetItemState(m_list.m_hWnd, found, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    SetFocus(m_list.m_hWnd);
    return found;
}

std::vector<int> CFormRecordsetFilter::SelectedRows() const {
    std::vector<int> rows;
    if (!m_list.m_hWnd) return rows;
    // LVM_GETNEXTITEM searches after the given index, so -1 starts at the first row and each hit
    // is the start of the next search until it answers -1.
    for (int r = -1;;) {
        r = static_cast<int>(SendMessageW(m_list.m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(r), LVNI_SELECTED));
        if (r < 0) break;
        rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

HFONT CFormRecordsetFilter::ListFont() const {
    // WM_GETFONT answers null for a control that uses the system font. The fallback is a stock
    // object, and a font that came from the list belongs to others, so callers must not delete the
    // result.
    HFONT font = m_list.m_hWnd ? reinterpret_cast<HFONT>(SendMessageW(m_list.m_hWnd, WM_GETFONT, 0, 0)) : nullptr;
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HFONT CFormRecordsetFilter::LinkFont() {
    HFONT base = ListFont();
    // The underlined copy is kept until the list reports another font handle. When creating it
    // fails, the plain font is returned and the next call tries again. The form owns the font; a
    // CellStyle only borrows it.
    if (m_linkFont && m_linkFontBase == base) return static_cast<HFONT>(m_linkFont.Get());
    LOGFONTW font = {};
    GetObjectW(base, sizeof font, &font);
    font.lfUnderline = TRUE;
    m_linkFont.Reset(CreateFontIndirectW(&font));
    m_linkFontBase = base;
    return m_linkFont ? static_cast<HFONT>(m_linkFont.Get()) : base;
}

// ---- Opening, activation, layout ------------------------------------------------

INT_PTR CFormRecordsetFilter::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormGrid::OnInitDialog(wParam, creation);
    if (m_list.m_hWnd) {
        // The list asked for its row height before the form could answer: ask again.
        SetWindowPos(m_list.m_hWnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    // Brings the buttons in line with the column set's setting. Testing IsShown in both branches
    // makes this repeatable, so Activate can run the same step without creating the buttons twice.
    if (m_columns.m_useNButtons && !m_keypad.IsShown()) CreateKeypadButtons();
    else if (!m_columns.m_useNButtons && m_keypad.IsShown()) RemoveKeypadButtons();
    return result;
}

int CFormRecordsetFilter::Activate(CFormWnd* previous, unsigned flags) {
    const int shown = CFormGrid::Activate(previous, flags);
    if (!shown) return 0;
    if (m_columns.m_useNButtons && !m_keypad.IsShown()) CreateKeypadButtons();
    else if (!m_columns.m_useNButtons && m_keypad.IsShown()) RemoveKeypadButtons();
    // Deactivate destroys the combos but leaves this mode bit set, so a returning form builds its
    // filter row again here, with the texts stored in the columns.
    if (m_mode & kModeFilterShown) ShowFilterRow(true);
    return shown;
}

int CFormRecordsetFilter::Deactivate(CFormWnd* next) {
    m_dragAnchor = -1;
    // Going to the form's own detail form keeps the combos and what is typed in them. Any other
    // destination, or none, destroys them.
    if (!next || next != m_detailForm) m_filterRow.Destroy();
    ForgetSortedSource();
    if ((m_mode & kModeLeaveDropsView) && m_master) {
        m_master->SetCriteria(-1, nullptr, 0, true);
        m_master->FreeSortSlot(-1);
        // The sorted bit is cleared along with the view, so the next load does not ask for a sort
        // again unless the column set names a sort column, in which case ExchangeData sets the bit
        // back.
        SetModeFlags(0, kModeSorted);
    }
    return CFormGrid::Deactivate(next);
}

void CFormRecordsetFilter::Destroy() {
    // The helpers drop their window handles before the base tears down the form, so neither is
    // left holding a handle to a window that has gone.
    m_filterRow.Forget();
    m_keypad.Forget();
    CFormGrid::Destroy();
}

int CFormRecordsetFilter::ExchangeData(int direction) {
    // A nonzero direction ends an open cell edit and leaves the view alone; zero loads, which
    // means rebuilding the view from the filters.
    if (direction) {
        EndCellEdit(true);
        return 1;
    }
    ForgetSortedSource();  // the rows may have changed while the form was away
    // The column set's own sort column wins at every load. With m_sortColumn 2 the list comes back
    // sorted by position 2 even if the user had last sorted by position 0; the descending bit is
    // not touched.
    if (m_columns.m_sortColumn >= 0) {
        SetModeFlags(kModeSorted, kModeSorted);
        m_sortPosition = static_cast<short>(m_columns.m_sortColumn);
    }
    ApplyColumnFilters((m_mode & kModeSorted) != 0);
    return 1;
}

void CFormRecordsetFilter::EnableControls(int enable) {
    CFormGrid::EnableControls(enable);
    m_keypad.EnableButtons();
}

void CFormRecordsetFilter::Layout(int x, int y, int width, int height) {
    CFormGrid::Layout(x, y, width, height);
    if (!m_list.m_hWnd || !m_keypad.IsShown() || !(m_style & kStyleAnchors)) return;
    m_keypad.LayOut(m_hWnd, m_list.m_hWnd, (m_style & kStyleAnchorTop) != 0);
    if (m_mode & kModeFilterShown) PlaceFilterCombos();
}

int CFormRecordsetFilter::CreateKeypadButtons() {
    if (!m_descriptor || (m_style & kStyleNoKeypad) || !m_hWnd) return 1;
    m_keypad.Create(m_hWnd, m_list.m_hWnd);
    // Laying out again is what gives the new buttons their places, as Layout arranges the keypad
    // once IsShown reports it. The method returns 1 even when it creates nothing.
    Layout(0, 0, -1, -1);
    return 1;
}

void CFormRecordsetFilter::RemoveKeypadButtons() { m_keypad.Remove(m_hWnd, m_list.m_hWnd); }

// ---- Filter row -------------------------------------------------------------

void CFormRecordsetFilter::PlaceFilterCombos() {
    m_filterRow.Place(m_hWnd, m_list.m_hWnd, (m_mode & kModeFilterShown) != 0);
}

void CFormRecordsetFilter::ShowFilterRow(bool show) {
    if (!m_list.m_hWnd) return;
    // Columns beyond kMaxFilterCombos get no combo. The vector holds pointers into the columns'
    // own filterText, not copies, and null where a position has no column.
    const int positions = std::min(m_columns.m_count, kMaxFilterCombos);
    std::vector<const wchar_t*> storedTexts(static_cast<size_t>(std::max(positions, 0)), nullptr);
    for (int i = 0; i < positions; ++i) {
        GridColumn* column = m_columns.GetColumn(i);
        if (column) storedTexts[static_cast<size_t>(i)] = column->filterText;
    }
    // The combos are created even when show is false and are then hidden, so the built bit below
    // is set either way. The result tells whether stored texts came into play, in which case the
    // view must be filtered again to match.
    const bool storedText = m_filterRow.Create(m_hWnd, positions, storedTexts);
    if (show) PlaceFilterCombos();
    m_filterRow.Show(show);
    SetModeFlags((show ? kModeFilterShown : 0) | kModeFilterBuilt, kModeFilterShown | kModeFilterBuilt);
    if (storedText) ApplyColumnFilters((m_mode & kModeSorted) != 0);
}

void CFormRecordsetFilter::ClearColumnFilters(bool show) {
    // The stored texts are emptied before ShowFilterRow, which would otherwise hand them back to
    // the combos. The loop covers all the descriptor's columns, including those without a combo.
    if (m_descriptor)
        for (int c = 0; c < m_descriptor->columnCount; ++c) m_descriptor->columns[c].filterText[0] = 0;
    m_filterRow.Clear();
    ShowFilterRow(show);
    // ShowFilterRow has just set the built bit; it is taken away again because no filter is in
    // force after a clear.
    SetModeFlags(0, kModeFilterBuilt);
    ApplyColumnFilters((m_mode & kModeSorted) != 0);
}

void CFormRecordsetFilter::FillFilterDropDown(int position, HWND combo) {
    wchar_t typed[kTypedTextMax + 1] = {};
    // The typed text is saved before the list is reset and restored at the end, so opening the
    // drop-down does not disturb a filter being typed.
    GetWindowTextW(combo, typed, kTypedTextMax + 1);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    {
        CWaitCursor wait;
        // The set also removes duplicates: rows showing Oslo, Bergen, Oslo give two entries,
        // Bergen and Oslo. Ordinal order puts capitals first, so Zoo comes before apple.
        std::set<std::wstring> texts;  // ordinal order
        // These are the rows of the current view, so the choices are already narrowed by the
        // filters in force. A long view costs one cell text per row, hence the wait cursor.
        const int rows = GetRowCount();
        for (int r = 0; r < rows; ++r) {
            // Flags 0 reads through the master, so filling the list moves it; code that needs the
            // master on a certain row must position it again afterwards.
            CString* text = GetCellText(r, position, 0);
            if (text) texts.insert(text->Text());
        }
        for (const std::wstring& text : texts) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SetWindowTextW(combo, typed);
}

void CFormRecordsetFilter::OnFilterComboCommand(int position, int code, HWND combo) {
    switch (code) {
    case CBN_EDITCHANGE:
        // Each change restarts the pause. Edits at 0, 500 and 1200 ms lead to one filtering at
        // about 3000 ms, not three.
        KillTimer(m_hWnd, kTimerTypedFilter);
        SetTimer(m_hWnd, kTimerTypedFilter, kTypedFilterDelayMs, nullptr);
        break;
    case CBN_SELCHANGE:
        KillTimer(m_hWnd, kTimerPickedFilter);
        // When CBN_SELCHANGE arrives the combo's edit field still holds the old text. The shortest
        // timer lets the combo take over the picked text before the filters are read.
        SetTimer(m_hWnd, kTimerPickedFilter, 1, nullptr);
        break;
    case CBN_DROPDOWN: FillFilterDropDown(position, combo); break;
    default: break;
    }
}

void CFormRecordsetFilter::OnFilterComboKey(int position, UINT key) {
    HWND combo = FilterCombo(position);
    if (!combo) return;
    if (key == VK_ESCAPE) {
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetWindowTextW(combo, L"");
    }
    // Running the timer's handler directly also kills a pending pause, so the same text is not
    // filtered a second time later. Keys other than Esc simply skip the pause.
    OnTimer(kTimerTypedFilter);
}

void CFormRecordsetFilter::OnTimer(UINT_PTR id) {
    if (id == kTimerTypedFilter || id == kTimerPickedFilter) {
        // Both timers are stopped whichever fired, because one pass reads all the filters; a pick
        // made during a typing pause leads to one rebuild.
        KillTimer(m_hWnd, kTimerTypedFilter);
        KillTimer(m_hWnd, kTimerPickedFilter);
        ApplyColumnFilters((m_mode & kModeSorted) != 0);
        return;
    }
    CFormGrid::OnTimer(id);
}

// ---- Commands ----------------------------------------------------------------

LRESULT CFormRecordsetFilter::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    // The combos are asked before the test of the code below: their CBN_EDITCHANGE and
    // CBN_DROPDOWN codes are neither 0 nor 1 and would otherwise go to the base form.
    if (const int position = m_filterRow.PositionOf(id, control); position >= 0) {
        OnFilterComboCommand(position, code, control);
        return 1;
    }
    if (const wchar_t letter = m_keypad.Press(id)) {
        KeypadSearch(letter);
        // The button took the keyboard when clicked: the arrows and Enter belong to the list.
        if (m_list.m_hWnd) SetFocus(m_list.m_hWnd);
        return 1;
    }
    // Code 0 is a menu choice or a button click and 1 an accelerator key. Other codes are control
    // notifications and must not be taken for commands, even if their id matches one.
    if (code != 0 && code != 1) return CFormGrid::OnCommand(wParam, lParam);
    switch (id) {
    case IDOK:
    case IDCANCEL: {
        // An open cell edit is ended first, so that its text takes part in the commit below.
        ExchangeData(1);
        // A chooser's caller reads the chosen row through the master.
        const std::vector<int> chosen = SelectedRows();
        // OK passes 1 and saves without asking; Cancel passes the id of a question. When the
        // commit is refused, the command counts as handled and the form stays open.
        if (!CommitListChanges(id == IDOK ? 1 : IDS_KEEP_CHANGES_QUESTION, this, nullptr)) return 1;
        if (m_modal) {
            // The master is placed after the commit, so nothing the commit does can move it off
            // the chosen row. With no row or several selected it is not positioned here.
            if (id == IDOK && m_master && chosen.size() == 1) (void)MoveToRow(m_master, chosen[0]);
            EndDialog(m_hWnd, id);
        } else if (g_mainFrameForm) {
            g_mainFrameForm->Navigate(kBack, kNavKeepActiveData, nullptr);
        }
        return 1;
    }
    case kCmdAdd: AddNewRow(false); return 1;
    case kCmdDelete: DeleteRows(-1); return 1;
    case kCmdFilter: ShowFilterRow(!(m_mode & kModeFilterShown)); return 1;
    case kCmdClearFilter: ClearColumnFilters((m_mode & kModeFilterShown) != 0); return 1;
    case kCmdExport: ExportCsv(); return 1;
    case kCmdOpenDetail: OpenDetailForm(-1); return 1;
    default: return CFormGrid::OnCommand(wParam, lParam);
    }
}

void CFormRecordsetFilter::OnInitMenuPopup(HMENU menu, UINT index) {
    if (m_menuTracking) return;
    // Adding needs the add and the change right together, and deleting likewise needs both delete
    // and change; one bit alone leaves the menu item grayed.
    const bool add = (m_mode & (kModeAdd | kModeChange)) == (kModeAdd | kModeChange);
    bool remove = (m_mode & (kModeDelete | kModeChange)) == (kModeDelete | kModeChange);
    const std::vector<int> rows = SelectedRows();
    // The row's own rule is asked when exactly one row is selected, and asking moves the master to
    // it. With several rows selected the item depends on the mode bits alone.
    if (remove && rows.size() == 1 && m_master && MoveToRow(m_master, rows[0]))
        remove = MayDeleteRow(*m_master, m_descriptor ? m_descriptor->rowStateColumn : 0);
    EnableMenuItem(menu, kCmdAdd, MF_BYCOMMAND | (add ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, kCmdDelete, MF_BYCOMMAND | (remove ? MF_ENABLED : MF_GRAYED));
    (void)index;
}

// ---- Cells: activation, editing, links, detail ---------------------------------

void CFormRecordsetFilter::ActivateCell(int row, int position, int doubleClick) {
    // Links come first and react to a single click. Opening the detail form takes a double click
    // on a text or computed cell; everything else, such as starting an edit, is left to the base
    // grid.
    GridColumn* column = m_columns.GetColumn(position);
    if (column && (column->flags & GridColumn::kFlagLink)) {
        OpenColumnLink(row, position);
        return;
    }
    if ((m_mode & kModeRowsOpenDetail) && doubleClick && column &&
        (column->Kind() == GridColumn::kKindText || column->Kind() == GridColumn::kKindComputed) && m_detailForm) {
        OpenDetailForm(row);
        return;
    }
    CFormGrid::ActivateCell(row, position, doubleClick);
}

void CFormRecordsetFilter::OpenColumnLink(int row, int position) {
    GridColumn* column = m_columns.GetColumn(position);
    if (!column || !column->extra || !m_master) return;
    auto* target = reinterpret_cast<CObject*>(column->extra);
    // The column's extra word is read as an object pointer, so a link column must hold a CObject
    // there or zero. The class is tested before the cast below relies on it.
    if (!target->IsKindOf("CFormWnd")) return;
    if (!MoveToRow(m_master, row)) return;
    // A lookup column links by the key stored in the list's own row, not by the text it shows; a
    // plain column links by its shown field. An empty key opens nothing.
    const int keyField = IsLookupFieldWord(column->field) ? column->keyColumn : LookupShownField(column->field);
    if (keyField >= m_master->FieldCount()) return;
    const CString key = m_master->GetField(keyField).GetText();
    if (key.IsEmpty()) return;
    static_cast<CFormWnd*>(target)->ShowRecord(key.Text());
}

void CFormRecordsetFilter::OpenDetailForm(int row) {
    if (!m_detailForm || !(m_mode & kModeRowsOpenDetail) || !m_master) return;
    // Row -1 stands for the selection and works with exactly one selected row; with none or
    // several, nothing opens.
    if (row == -1) {
        const std::vector<int> rows = SelectedRows();
        if (rows.size() != 1) return;
        row = rows[0];
    }
    if (!MoveToRow(m_master, row)) return;
    if (m_detailForm->Mode() & kModeFollowParent) {
        const unsigned rights = kModeAdd | kModeDelete | kModeChange | kModeMove;
        // The mask covers all four rights, so the detail form gains those the list has and loses
        // those it lacks: a list without kModeDelete takes deleting away there too.
        m_detailForm->SetModeFlags(m_mode & rights, rights);
    }
    if (g_mainFrameForm) g_mainFrameForm->Navigate(m_detailForm, 2, nullptr);
}

int CFormRecordsetFilter::BeginCellEdit(int row, int position, HWND editor) {
    if (row < 0 || !(m_mode & kModeChange) || !m_master) return 0;
    if (!MoveToRow(m_master, row)) return 0;
    if (IsRowMarkedDeleted(*m_master, m_descriptor ? m_descriptor->syncStateColumn : 0)) {
        MessageBeep(0);
        return 0;
    }
    // The base starts the edit first because s_cell.editor is compared only afterwards: the length
    // limit is meant for the form's text edit control, not for other kinds of editor.
    const int started = CFormGrid::BeginCellEdit(row, position, editor);
    if (started && m_descriptor && s_cell.editor == GetDlgItem(m_hWnd, m_descriptor->editControlId)) {
        GridColumn* column = m_columns.GetColumn(position);
        CRecordset* value = GetColumnRecordset(m_master, position);
        if (column && value && value->Table()) {
            const intptr_t width =
                value->Table()->GetFieldInfo(LookupShownField(column->field), CDatabaseFile::kInfoDisplayWidth);
            // The limit comes from the field of the table that holds the value, so a lookup column
            // uses the looked-up table's width. A width of 30 stops typing at 30 characters; 0
            // must not be sent, as it would mean the control's maximum.
            if (width > 0) SendMessageW(s_cell.editor, EM_SETLIMITTEXT, static_cast<WPARAM>(width), 0);
        }
    }
    return started;
}

LRESULT CFormRecordsetFilter::FilterEditChar(HWND editor, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDBLCLK && (m_mode & kModeRowsOpenDetail)) {
        // The row is copied before the edit ends, so the detail form opens on the edited row
        // whatever ending the edit does to s_cell.
        const int row = s_cell.row;
        EndCellEdit(true);
        OpenDetailForm(row);
        return 1;
    }
    return CFormGrid::FilterEditChar(editor, message, wParam, lParam);
}

// ---- Notifications and the list's messages ------------------------------------

LRESULT CFormRecordsetFilter::OnNotify(WPARAM wParam, NMHDR* header) {
    if (!header) return 0;
    if (m_commandBar.m_hWnd && header->hwndFrom == m_commandBar.m_hWnd) return 0;
    HWND listHeader = HeaderOf(m_list.m_hWnd);
    if (listHeader && header->hwndFrom == listHeader && (header->code == HDN_ITEMCLICKW || header->code == HDN_ITEMCLICKA)) {
        // GetKeyState is negative while a key is down: with the left Alt key held, a header click
        // goes to the base grid instead of sorting.
        if ((m_style & kStyleHeaderSorts) && GetKeyState(VK_LMENU) >= 0) {
            SortByColumn(reinterpret_cast<NMHEADERW*>(header)->iItem, kSortToggle, -1);
            return 0;
        }
        return CFormGrid::OnNotify(wParam, header);
    }
    if (m_list.m_hWnd && header->hwndFrom == m_list.m_hWnd) {
        if (header->code == LVN_ODFINDITEMW) {
            // Letters typed in the list: the list has no texts of its own to search.
            const auto* find = reinterpret_cast<NMLVFINDITEMW*>(header);
            const LRESULT row = FindRowStartingWith(find->lvfi.psz, find->iStart, (find->lvfi.flags & LVFI_WRAP) != 0);
            // A dialog hands a notification's result back through DWLP_MSGRESULT, while the
            // returned TRUE only says it was handled. A row of -1 tells the list that nothing was
            // found.
            SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, row);
            return TRUE;
        }
        if (header->code == NM_DBLCLK || header->code == NM_CLICK) {
            auto* activate = reinterpret_cast<NMITEMACTIVATE*>(header);
            if (activate->iItem < 0) return 0;
            if (header->code == NM_DBLCLK) {
                // Posting lets the list finish its own mouse handling before an editor or another
                // form opens over it.
                PostMessageW(m_hWnd, kMsgCellDoubleClick, activate->iItem, activate->iSubItem);
                return 0;
            }
            GridColumn* column = m_columns.GetColumn(activate->iSubItem);
            if (column && IsCheckKind(column->Kind())) {
                RECT cell = {};
                // LVM_GETSUBITEMRECT takes its input in the rectangle: the column in top, the
                // wanted part in left. For column 0 LVIR_BOUNDS gives the whole row, which is fine
                // as just the left edge and the height are used.
                cell.top = activate->iSubItem;
                cell.left = LVIR_BOUNDS;
                SendMessageW(m_list.m_hWnd, LVM_GETSUBITEMRECT, activate->iItem, reinterpret_cast<LPARAM>(&cell));
                // The box is a square as wide as the row is high. With the cell starting at 100
                // and a height of 16, x from 100 to 115 toggles and 116 does not; a single click
                // further right in the cell does nothing.
                if (activate->ptAction.x < cell.left + (cell.bottom - cell.top)) {
                    ToggleCheckCell(activate->iItem, activate->iSubItem);
                    m_list.RedrawItems(activate->iItem);
                }
                return 0;
            }
            PostMessageW(m_hWnd, kMsgCellClick, activate->iItem, activate->iSubItem);
            return 0;
        }
    }
    return CFormGrid::OnNotify(wParam, header);
}

int CFormRecordsetFilter::FindRowStartingWith(const wchar_t* typed, int start, bool wrap) {
    const int rows = GetRowCount();
    const int length = typed ? static_cast<int>(std::wcslen(typed)) : 0;
    if (rows <= 0 || length == 0) return -1;
    // The rows are in the order of the sorted column; unsorted, the first column is what the user reads.
    const int position = m_sortPosition >= 0 ? m_sortPosition : 0;
    if (start < 0 || start >= rows) start = 0;
    // With 10 rows and start 7, wrapping tries 7, 8, 9 and then 0 to 6; without it the search ends
    // after 9. A start outside the rows begins at the top.
    const int count = wrap ? rows : rows - start;
    for (int i = 0; i < count; ++i) {
        const int row = (start + i) % rows;
        CString* text = GetCellText(row, position, 1);
        // Shorter texts cannot match, and skipping them keeps the comparison, which reads length
        // characters, inside the text.
        if (!text || text->Length() < length) continue;
        if (CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text->Text(), length, typed, length) == CSTR_EQUAL)
            return row;
    }
    return -1;
}

void CFormRecordsetFilter::DragSelect(LPARAM lParam) {
    if (m_dragAnchor < 0 || !m_list.m_hWnd) return;
    // The casts to short keep the sign: coordinates are negative when the mouse is dragged above
    // or left of the list.
    const int row = RowAt(m_list.m_hWnd, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
    if (row < 0) return;
    const int top = static_cast<int>(SendMessageW(m_list.m_hWnd, LVM_GETTOPINDEX, 0, 0));
    const int visible = static_cast<int>(SendMessageW(m_list.m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0)) + 1;
    const int lo = std::min(m_dragAnchor, row);
    const int hi = std::max(m_dragAnchor, row);
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED;
    // The loop sets just the rows on the page, plus one for a partly visible last row. With anchor
    // 5, pointer on 9 and top row 3, rows 5 to 9 are selected and the others in sight cleared;
    // rows out of sight keep their state.
    for (int r = top; r < top + visible && r < GetRowCount(); ++r) {
        state.state = (r >= lo && r <= hi) ? LVIS_SELECTED : 0;
        SendMessageW(m_list.m_hWnd, LVM_SETITEMSTATE, r, reinterpret_cast<LPARAM>(&state));
    }
}

LRESULT CFormRecordsetFilter::OnListMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CONTEXTMENU:
        m_dragAnchor = -1;
        if (m_mode & kModeFilterShown) ShowFilterRow(false);
        return CFormGrid::OnListMessage(list, message, wParam, lParam);
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (m_mode & kModeFilterShown) {
            // The combos are hidden while the list scrolls, as the header moves beneath them, and
            // are placed anew once SB_ENDSCROLL reports the end.
            if (LOWORD(wParam) == SB_ENDSCROLL) {
                PlaceFilterCombos();
                m_filterRow.Show(true);
            } else {
                m_filterRow.Hide();
            }
        }
        return 0;
    case WM_LBUTTONDOWN:
        // A press below the last row gives -1, and DragSelect then ignores the mouse until the
        // next press.
        m_dragAnchor = RowAt(list, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
    case WM_MOUSEMOVE:
        if (wParam & MK_LBUTTON) DragSelect(lParam);
        return 0;
    case WM_LBUTTONUP: m_dragAnchor = -1; return 0;
    default: return 0;
    }
}

// ---- Window procedure and drawing ------------------------------------------------

LRESULT CFormRecordsetFilter::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kMsgCellClick:
    case kMsgCellDoubleClick:
        ActivateCell(static_cast<int>(wParam), static_cast<int>(lParam), message == kMsgCellDoubleClick ? 1 : 0);
        return 1;
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!m_descriptor || !measure || measure->CtlType != ODT_LISTVIEW) break;
        SIZE size = {};
        if (ScopedWindowDc dc(m_hWnd); dc) {
            ScopedSelectObject font(dc.Get(), ListFont());
            // The row height is the text height in the list's font; the digits are a sample and
            // their width is not used.
            GetTextExtentPoint32W(dc.Get(), L"12345", 5, &size);
        }
        measure->itemHeight = static_cast<UINT>(size.cy);
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, TRUE);
        return 1;
    }
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (!item || item->hwndItem != m_list.m_hWnd || !m_list.m_hWnd) break;
        DrawRow(item);
        // Each row of a paint comes here; storing the same result again costs a call to the
        // window server under Wine.
        if (GetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT) != TRUE) SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, TRUE);
        return 1;
    }
    default: break;
    }
    return CFormGrid::WindowProc(message, wParam, lParam);
}

void CFormRecordsetFilter::DrawRow(const DRAWITEMSTRUCT* item) {
    const int row = static_cast<int>(item->itemID);
    const bool selected = (SendMessageW(m_list.m_hWnd, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    FillRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(GetStockObject(selected ? LTGRAY_BRUSH : WHITE_BRUSH)));
    (void)MoveToRow(&m_cursor, row);
    POINT pressed = s_cell.pressed;
    // The press is kept in screen coordinates, with x -1 for none, and must be converted before it
    // is compared with cell rectangles.
    if (pressed.x != -1) ScreenToClient(m_list.m_hWnd, &pressed);
    // The item spans every column, also those scrolled out of sight: only the cells the paint
    // reaches are made and drawn (a wide list shows a few of its columns).
    RECT reach = item->rcItem;
    RECT client, clip;
    if (GetClientRect(m_list.m_hWnd, &client)) IntersectRect(&reach, &reach, &client);
    if (GetClipBox(item->hDC, &clip) != ERROR) IntersectRect(&reach, &reach, &clip);
    const int columns = m_list.ColumnCount();
    for (int position = 0; position < columns; ++position) {
        RECT cell = {};
        cell.top = position;
        // For column 0 LVIR_BOUNDS would return the whole row; LVIR_LABEL keeps the first cell to
        // its own column.
        cell.left = LVIR_LABEL;
        if (!SendMessageW(m_list.m_hWnd, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell))) continue;
        RECT overlap;
        if (!IntersectRect(&overlap, &cell, &reach)) continue;
        GridColumn* column = m_columns.GetColumn(position);
        const unsigned kind = column ? column->Kind() : 0;
        if (column && (column->flags & GridColumn::kFlagLink) && s_cell.pressed.x != -1 && PtInRect(&cell, pressed) &&
            s_cell.yellowBrush) {
            FillRect(item->hDC, &cell, s_cell.yellowBrush);
            // Forgetting the press here makes the yellow last for one paint: the next drawing of
            // the row shows the link cell normally.
            s_cell.pressed = {-1, -1};
        }
        if (kind != GridColumn::kKindCheck) DrawCell(item->hDC, row, position, cell, selected);
        if (IsCheckKind(kind)) {
            const int state = GetCellCheckState(row, position);
            if (state == kCheckNone) continue;
            const int side = cell.bottom - cell.top;
            // This is the same square that OnNotify tests for clicks, so changing its size here
            // means changing it there.
            RECT box = {cell.left, cell.top, cell.left + side, cell.bottom};
            UINT flags = DFCS_BUTTONCHECK;
            if (state == kCheckOn) flags |= DFCS_CHECKED;
            if (state == kCheckInactive) flags |= DFCS_INACTIVE;
            DrawFrameControl(item->hDC, &box, DFC_BUTTON, flags);
        }
    }
}

CString CFormRecordsetFilter::CutCellText(const wchar_t* text, int fit) {
    if (!text) text = L"";
    const int length = static_cast<int>(std::wcslen(text));
    // For Warehouse with fit 5 the first 4 characters are kept and dots fill up to 7: Ware... With
    // fit 0 one character still remains, giving W and a single dot.
    CString cut(text, std::min(std::max(fit - 1, 1), length));
    while (cut.Length() < fit + 2) cut.AppendChar(L'.');
    return cut;
}

INT_PTR CFormRecordsetFilter::RunModalOverMainWindow() { return DoModalForm(g_mainFrameForm, nullptr); }

void CFormRecordsetFilter::DrawCell(HDC dc, int row, int position, const RECT& cell, bool selected) {
    CString* text = GetCellText(row, position, 1);
    const wchar_t* t = text ? text->Text() : L"";
    const int length = text ? text->Length() : 0;
    CellStyle style;
    GetCellStyle(t, position, &style);
    // A selected row keeps its gray, so the style's background gives way to the selection. Text is
    // drawn transparently to let either one show through.
    if (style.background && !selected) {
        const ScopedGdiObject brush(CreateSolidBrush(style.background));
        if (brush) FillRect(dc, &cell, static_cast<HBRUSH>(brush.Get()));
    }
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, style.text);
    // The list selects its font for the paint: most cells draw with it as it is, and selecting a
    // font is not free (Wine's X11 driver looks up the display's font settings each time).
    const HFONT wanted = style.font ? style.font : ListFont();
    const HGDIOBJ current = GetCurrentObject(dc, OBJ_FONT);
    const ScopedSelectObject font(dc, current == wanted ? nullptr : wanted);
    RECT r = cell;
    r.right -= 3;
    // In a column narrower than the 3 pixel margin this is negative, so the measuring call below
    // gets 0 instead and no character fits.
    const int width = r.right - r.left;
    int fit = 0;
    SIZE size = {};
    GetTextExtentExPointW(dc, t, length, std::max(width, 0), &fit, nullptr, &size);
    if (fit >= length) {
        DrawTextW(dc, t, length, &r, static_cast<UINT>(GetColumnKind(position)) | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX);
    } else {
        const CString cut = CutCellText(t, fit);
        // The cut text has up to two characters more than fit, so it can be wider than the cell.
        // Unlike the full text it is drawn without DT_NOCLIP, which keeps it out of the next
        // column.
        DrawTextW(dc, cut.Text(), cut.Length(), &r, static_cast<UINT>(GetColumnKind(position)) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    // The cells of a row share this device context, so color and background mode are put back
    // before the next one is drawn.
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
}
