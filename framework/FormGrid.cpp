/*
 * Runs a form around a list view: it binds the list to a column descriptor, answers the list's
 * requests for text and check states, and lays an edit control over a cell to change it.
 * AttachList replaces the list's window procedure with GridListProc, and BeginCellEdit does the
 * same to the editor with CellEditorProc; both find their grid again through GridOfWindow. The
 * running edit lives in the static s_cell, so there is one at a time across the grids. EndCellEdit
 * writes the result back through the cell slots, and MoveCell picks the next cell between two
 * edits.
 */
#include "framework/FormGrid.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "foundation/GarbageCollector.h"
#include "foundation/Seams.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "framework/GridSettings.h"

DEFINE_CLASS_RECORD(CFormGrid, CFormWnd);

// Shared by the grids: s_cell.grid tells whose edit is running, so methods compare it with this
// before they touch the editor. The row and position outlive the edit, because MoveCell starts
// from them.
CFormGrid::CellEditorState CFormGrid::s_cell;

namespace {

constexpr int kCaptionColumns = 86;
constexpr int kStringEmptyChoice = 75;  // "<žádný>": the empty choice of choice lists
// Characters without the terminator; the buffers that use it add one.
constexpr int kCellTextMax = 128;

// #32770 is the system's window class for dialogs. The test matters because DWLP_USER has its
// meaning only in windows of that kind.
bool IsDialogWindow(HWND window) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    return wcscmp(name, L"#32770") == 0;
}

// Case is ignored, so "combobox" also matches a window that reports its class as "ComboBox".
bool HasClass(HWND window, const wchar_t* className) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return lstrcmpiW(name, className) == 0;
}

LRESULT CALLBACK GridListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK CellEditorProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace

// Climbs from the window through its parents and passes over dialogs that are not grids. What a
// dialog on the way keeps in DWLP_USER is used as a CDialog pointer, so it has to be one or null.
CFormGrid* GridOfWindow(HWND window) {
    for (HWND w = window; w; w = GetParent(w)) {
        if (!IsDialogWindow(w)) continue;
        auto* object = reinterpret_cast<CDialog*>(GetWindowLongPtrW(w, DWLP_USER));
        if (object && object->IsKindOf("CFormGrid")) return static_cast<CFormGrid*>(object);
    }
    return nullptr;
}

// ---- Construction -----------------------------------------------------------

CFormGrid::CFormGrid(GridDescriptor* descriptor, CFormWnd* detailForm)
    : CFormWnd(descriptor ? static_cast<int>(descriptor->templateId) : 0,
               (descriptor ? descriptor->style : 0) | kStyleNoTabControl, descriptor ? descriptor->menuId : 0),
      m_descriptor(descriptor),
      m_detailForm(detailForm),
      m_columns(nullptr, this) {
    StampClassRecord();
    // The column set was constructed with a null descriptor and gets the real one here. It may
    // still be null, for an owner that supplies the descriptor later, as CDynamicReportContext
    // does.
    m_columns.m_descriptor = descriptor;
}

// The shared edit state must not point to a grid that is gone. No window is touched here;
// unhooking the list is the job of AttachList(nullptr), which Destroy calls.
CFormGrid::~CFormGrid() {
    if (s_cell.grid == this) {
        s_cell.editor = nullptr;
        s_cell.grid = nullptr;
    }
    m_list.m_hWnd = nullptr;
}

// ---- The list ---------------------------------------------------------------

CString CFormGrid::WidthsPath() {
    CString* full = GetSettingsPath();
    return full ? CString(full->Text()) : CString();
}

// Null detaches the list. Otherwise the first call finds the list control and hooks it, and a
// later call only rebuilds the columns from the new descriptor.
void CFormGrid::AttachList(GridDescriptor* descriptor) {
    if (!descriptor) {
        if (!m_list.m_hWnd) return;
        // An open edit is committed first, while the list is still there to take the text.
        EndCellEdit(true);
        if (m_listProc && IsWindow(m_list.m_hWnd))
            SetWindowLongPtrW(m_list.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_listProc));
        m_listProc = nullptr;
        if (IsWindow(m_list.m_hWnd)) {
            // The widths are read from the list's columns, so they are saved before the columns
            // are unbound and the handle is forgotten.
            m_list.SaveColumnWidths(WidthsPath().Text());
            m_columns.SyncWithListView(this, 1);
        }
        m_columns.SetDescriptor(nullptr);
        // OnInitDialog attaches whatever m_descriptor holds. An on-demand grid keeps it and can be
        // attached again; for the others a later OnInitDialog passes null and attaches nothing.
        if (!(m_style & kStyleOnDemand)) m_descriptor = nullptr;
        m_list.m_hWnd = nullptr;
        if (m_mainControl && !IsWindow(m_mainControl)) m_mainControl = nullptr;
        return;
    }
    // One brush serves the grids together, since s_cell is static; it is made at the first attach.
    if (!s_cell.yellowBrush) s_cell.yellowBrush = CreateSolidBrush(RGB(255, 255, 0));
    m_descriptor = descriptor;
    if (descriptor->listControlId && !m_list.m_hWnd) {
        HWND list = GetDlgItem(m_hWnd, descriptor->listControlId);
        if (!list) return;
        m_list.m_hWnd = list;
        // The cell editor is a sibling lying over the list. Without this style the list would
        // paint across it.
        SetWindowLongPtrW(list, GWL_STYLE, GetWindowLongPtrW(list, GWL_STYLE) | WS_CLIPSIBLINGS);
        m_mainControl = list;
        m_columns.SetDescriptor(descriptor);
        m_columns.SyncWithListView(this, 0);
        m_list.SetHeaderIcons();
        DWORD extended = LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP;
        // Read only after SyncWithListView, which runs on the new descriptor. A check column in
        // front turns on the boxes, and the callback mask makes the list ask for their state
        // through LVN_GETDISPINFOW instead of storing it.
        GridColumn* first = m_columns.m_count > 0 ? m_columns.GetColumn(0) : nullptr;
        if (first && first->Kind() == GridColumn::kKindCheck) {
            extended |= LVS_EX_CHECKBOXES;
            SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
            SendMessageW(list, LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0);
        } else {
            SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
        }
        // The replaced procedure is kept because GridListProc forwards to it and the detach branch
        // puts it back.
        m_listProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GridListProc)));
        return;
    }
    // Reached when the list is already hooked, as when a report opens with new columns. A
    // descriptor without columns leaves the present ones alone.
    if (m_list.m_hWnd && descriptor->columnCount > 0) {
        m_columns.SetDescriptor(descriptor);
        m_columns.SyncWithListView(this, 0);
    }
}

// ---- Form slots -------------------------------------------------------------

INT_PTR CFormGrid::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    // Attached before the base class initialises the form, so m_list and m_mainControl are set by
    // then.
    AttachList(m_descriptor);
    return CFormWnd::OnInitDialog(wParam, creation);
}

// Stored widths are applied after the base class has activated the form. RunColumnManager also
// calls this to give its newly inserted columns their widths.
int CFormGrid::Activate(CFormWnd* previous, unsigned flags) {
    const int shown = CFormWnd::Activate(previous, flags);
    if (m_list.m_hWnd) m_list.LoadColumnWidths(WidthsPath().Text());
    s_cell.pressed = {-1, -1};
    return shown;
}

// The counterpart of Activate: widths the user dragged are stored each time the form is left.
int CFormGrid::Deactivate(CFormWnd* next) {
    if (m_list.m_hWnd && IsWindow(m_list.m_hWnd)) m_list.SaveColumnWidths(WidthsPath().Text());
    return CFormWnd::Deactivate(next);
}

void CFormGrid::Destroy() {
    // Detached while the windows still exist; afterwards neither an open edit nor the column
    // widths could be read.
    if (m_hWnd) AttachList(nullptr);
    CFormWnd::Destroy();
}

void CFormGrid::EnableControls(int enable) {
    // In a form that follows its parent the change right goes with the enabled state, so
    // BeginCellEdit refuses to edit while the form is disabled.
    if (m_mode & kModeFollowParent) SetModeFlags(enable ? static_cast<unsigned>(kModeChange) : 0u, kModeChange);
    CFormWnd::EnableControls(enable);
    // The list and the filter fields in its header stay usable.
    if (m_list.m_hWnd) {
        EnableWindow(m_list.m_hWnd, TRUE);
        HWND header = reinterpret_cast<HWND>(SendMessageW(m_list.m_hWnd, LVM_GETHEADER, 0, 0));
        if (header)
            for (HWND c = GetWindow(header, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) EnableWindow(c, TRUE);
    }
}

// Puts the column page in front of the base class's pages. If the base has 2, out[0] is the column
// page, the base fills out[1] and out[2], and the result is 3. With out null the pages are only
// counted.
int CFormGrid::EnumDependents(int kind, void** out, int extra) {
    if (kind != kPropertyPages) return CFormWnd::EnumDependents(kind, out, extra);
    PageDescriptor* d = NextPageDescriptor();
    d->iconId = 0;
    d->captionId = kCaptionColumns;
    d->factory = &CFormGrid::NewListPage;
    d->object = &m_columns;
    d->order = 0;
    if (out) out[0] = d;
    return CFormWnd::EnumDependents(kind, out ? out + 1 : nullptr, extra) + 1;
}

// ---- Default cell slots -----------------------------------------------------

CString* CFormGrid::GetCellText(int row, int position, int) {
    // Asks the list control itself, so it suits lists that store their text. With callback text
    // the request would return through LVN_GETDISPINFOW to this same method, and such a grid needs
    // its own version. Text beyond kCellTextMax characters is cut.
    CString* text = NewTempString(kCellTextMax);
    if (!text || !m_list.m_hWnd) return text;
    wchar_t buffer[kCellTextMax + 1] = {};
    LVITEMW item = {};
    item.iSubItem = position;
    item.pszText = buffer;
    item.cchTextMax = kCellTextMax + 1;
    SendMessageW(m_list.m_hWnd, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    text->AssignText(buffer);
    return text;
}

void CFormGrid::SetCellText(int row, int position, const wchar_t* text) {
    if (!m_list.m_hWnd) return;
    LVITEMW item = {};
    item.iSubItem = position;
    item.pszText = const_cast<wchar_t*>(text ? text : L"");
    SendMessageW(m_list.m_hWnd, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

void CFormGrid::SetCellDateTime(int row, int position, const CDateTime& value) {
    CString* text = value.Format();
    SetCellText(row, position, text ? text->Text() : L"");
}

int CFormGrid::GetRowCount() {
    return m_list.m_hWnd ? static_cast<int>(SendMessageW(m_list.m_hWnd, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

// The result is a state image index: 0 shows no box, and with the list's standard check boxes 1 is
// an empty box and 2 a ticked one.
int CFormGrid::GetCellCheckState(int, int) { return 0; }

// Returns 1 to swallow a character. Codes below 32 pass, so Backspace and Ctrl+C keep working.
// With "0123456789" allowed, 5 passes and a is swallowed; a code above 0xFFFF is refused before
// the cast could cut it to some other character.
LRESULT CFormGrid::FilterEditChar(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_CHAR || wParam < 32 || s_cell.grid != this) return 0;
    GridColumn* column = m_columns.GetColumn(s_cell.position);
    if (!column || !column->IsEditable()) return 0;
    const wchar_t* allowed = column->AllowedChars();
    if (!allowed) return 0;
    return wParam > 0xFFFF || !wcschr(allowed, static_cast<wchar_t>(wParam)) ? 1 : 0;
}

// A nonzero result tells GridListProc that the message is done and must not reach the list's own
// procedure.
LRESULT CFormGrid::OnListMessage(HWND list, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_CONTEXTMENU) return 0;
    if (lParam == -1) {
        // Shift+F10 or the Menu key: the menu belongs to the selected row, not to the screen's corner.
        ShowContextMenu(KeyboardMenuPoint(list), 0);
        return 1;
    }
    // Screen coordinates are negative on a monitor left of or above the main one. The cast to
    // short keeps the sign: 0xFF9C becomes -100, not 65436.
    POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // A right click on the header also arrives at the list. The hit test wants header coordinates,
    // while the menu gets the unchanged screen point. A click on a divider or beside the columns
    // falls through to the list's menu.
    if (header) {
        HDHITTESTINFO hit = {};
        hit.pt = point;
        ScreenToClient(header, &hit.pt);
        const int index = static_cast<int>(SendMessageW(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        if (index >= 0 && (hit.flags & HHT_ONHEADER)) {
            m_columns.ShowColumnMenu(this, point, index);
            return 1;
        }
    }
    ShowContextMenu(point, 0);
    return 1;
}

POINT CFormGrid::KeyboardMenuPoint(HWND list) {
    // The focused row wins if it is selected, otherwise the first selected row. Without a
    // selection the point stays at the left edge, just below a visible header.
    int row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED | LVNI_SELECTED));
    if (row < 0) row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    RECT client = {};
    GetClientRect(list, &client);
    RECT r = {};
    // On input LVM_GETITEMRECT reads from left which rectangle is wanted.
    r.left = LVIR_BOUNDS;
    POINT point = {client.left, client.top};
    if (HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)); header && IsWindowVisible(header)) {
        RECT h = {};
        GetWindowRect(header, &h);
        point.y = h.bottom - h.top;
    }
    // The menu opens at the row's lower edge, 8 pixels in. With the list scrolled sideways the row
    // may start at -200; the larger of that and the client edge 0 is taken, so x is 8 and stays in
    // view.
    if (row >= 0 && SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r))) {
        RECT shown = {};
        // A row scrolled out of sight gets the menu at the top of the rows instead.
        if (IntersectRect(&shown, &r, &client)) point = {std::max(r.left, client.left) + 8, r.bottom};
    }
    ClientToScreen(list, &point);
    return point;
}

// The point is in screen coordinates. Menu 0 stands for kContextMenuId, and a negative value shows
// no menu.
void CFormGrid::ShowContextMenu(POINT point, int menu) {
    if (menu < 0) return;
    HMENU loaded = LoadMenuW(g_hInstance, MAKEINTRESOURCEW(menu == 0 ? kContextMenuId : menu));
    if (!loaded) return;
    HMENU popup = GetSubMenu(loaded, 0);
    if (popup) {
        // TPM_NONOTIFY keeps the menu from notifying the window, so this message is sent by hand
        // to let the form prepare the items before they are shown.
        SendMessageW(m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
        const int command = seams::TrackPopup(popup, TPM_RETURNCMD | TPM_NONOTIFY, point.x, point.y, m_hWnd);
        // TPM_RETURNCMD makes the chosen id the return value, with 0 when the menu was dismissed.
        // The id then takes the path of an ordinary menu command.
        if (command == kCmdColumnManager) RunColumnManager(0);
        else if (command > 0) OnCommand(static_cast<WPARAM>(command), 0);
    }
    DestroyMenu(loaded);
    // Cleared last, because the command just run may work on the selected rows.
    m_list.ClearSelection();
}

// ---- Rows and detail ------------------------------------------------------

void CFormGrid::ActivateCell(int row, int position, int doubleClick) {
    if (s_cell.editor && s_cell.grid == this) EndCellEdit(true);
    GridColumn* column = m_columns.GetColumn(position);
    // A click in an editable column either starts an edit or does nothing. It never opens the
    // detail form, even when the kind of click does not fit the edit mode.
    if (column && column->IsEditable()) {
        const unsigned editMode = m_mode & kModeEditMask;
        if ((editMode == kModeEditSingleClick && !doubleClick) || (editMode == kModeEditDoubleClick && doubleClick))
            BeginCellEdit(row, position, nullptr);
        return;
    }
    if (!m_detailForm) return;
    // Each flag alone shuts out the other kind of click. With neither set, single and double
    // clicks both go on to OpenDetailForm.
    const unsigned openMode = m_mode & (kModeOpenSingleClick | kModeOpenDoubleClick);
    if (openMode == kModeOpenSingleClick && doubleClick) return;
    if (openMode == kModeOpenDoubleClick && !doubleClick) return;
    OpenDetailForm(row);
}

// The row is not used here; the detail form is opened without being told which one it was. The
// masked bits must equal 0x4000 exactly, so a mode with 0x5000 in that range does not navigate.
void CFormGrid::OpenDetailForm(int) {
    if ((m_mode & 0xFF000) == 0x4000 && g_mainFrameForm && m_detailForm) g_mainFrameForm->Navigate(m_detailForm, 0, nullptr);
}

// ---- Cell editing -----------------------------------------------------------

int CFormGrid::BeginCellEdit(int row, int position, HWND editor) {
    // Returns 0 for a refusal: no row, no right to change, no list, a column that is not editable,
    // or no editor control. Nothing has been altered by then, and a running edit goes on.
    if (row < 0 || !(m_mode & kModeChange) || !m_list.m_hWnd) return 0;
    GridColumn* column = m_columns.GetColumn(position);
    if (!column || !column->IsEditable()) return 0;
    // A caller may bring its own editor, as CellEditorProc does when it moves on to the next cell;
    // null means the control named in the descriptor.
    if (!editor && m_descriptor && m_descriptor->editControlId) editor = GetDlgItem(m_hWnd, m_descriptor->editControlId);
    if (!editor) return 0;
    // The running edit may belong to another grid, so it is committed by its own grid before
    // s_cell is overwritten.
    if (s_cell.editor && s_cell.grid) s_cell.grid->EndCellEdit(true);

    const int numeric = column->Kind() == GridColumn::kKindEditNumber ? 1 : 0;
    // keypadNumeric holds the mode last sent, so the keyboard window gets a message only on a
    // change, such as from a text cell to a number cell.
    if (numeric != s_cell.keypadNumeric) {
        HWND keyboard = FindWindowW(L"INTERNATDLLCLS", nullptr);
        if (keyboard) SendMessageW(keyboard, kMsgKeypadMode, numeric, 0);
        s_cell.keypadNumeric = numeric;
    }
    s_cell.editor = editor;
    s_cell.row = row;
    s_cell.position = position;
    s_cell.grid = this;
    s_cell.dropDownOpen = false;
    // The editor's own procedure is parked in GWLP_USERDATA, which must therefore be free for this
    // use. If the editor were hooked twice, CellEditorProc would be stored as its own predecessor
    // and call itself without end.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(editor, GWLP_WNDPROC)) != &CellEditorProc) {
        SetWindowLongPtrW(editor, GWLP_USERDATA, GetWindowLongPtrW(editor, GWLP_WNDPROC));
        SetWindowLongPtrW(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CellEditorProc));
    }

    RECT cell = {};
    // LVM_GETSUBITEMRECT takes the column in top and the kind of rectangle in left. LVIR_LABEL is
    // needed for column 0, where LVIR_BOUNDS would give the whole row.
    cell.top = position;
    cell.left = LVIR_LABEL;
    SendMessageW(m_list.m_hWnd, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell));
    // The editor is placed in the form's coordinates, not the list's. Two extra pixels on each
    // side let it cover the edges of the cell.
    MapWindowPoints(m_list.m_hWnd, m_hWnd, reinterpret_cast<POINT*>(&cell), 2);
    InflateRect(&cell, 2, 2);
    // A date picker has no free text to fill in and keeps the value it has. In the others the
    // cell's text is fully selected, so typing replaces it.
    if (!HasClass(editor, L"SysDateTimePick32")) {
        CString* text = GetCellText(row, position, 0);
        SetWindowTextW(editor, text ? text->Text() : L"");
        SendMessageW(editor, EM_SETSEL, 0, -1);
    }
    // The height of a combo box includes its opened list; with the height of the cell there would
    // be no room for the choices.
    const int height = HasClass(editor, L"combobox") ? 150 : cell.bottom - cell.top;
    SetWindowPos(editor, HWND_TOP, cell.left, cell.top, cell.right - cell.left, height, SWP_SHOWWINDOW);
    SetFocus(editor);
    UpdateTouchKeyboard();
    return 1;
}

// Ends the edit if it belongs to this grid, otherwise returns at once, so callers need not check
// first. With commit false the cell keeps its old text.
void CFormGrid::EndCellEdit(bool commit) {
    if (!s_cell.editor || s_cell.grid != this) return;
    HWND editor = s_cell.editor;
    const int row = s_cell.row;
    const int position = s_cell.position;
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(editor, GWLP_WNDPROC)) == &CellEditorProc) {
        SetWindowLongPtrW(editor, GWLP_WNDPROC, GetWindowLongPtrW(editor, GWLP_USERDATA));
        SetWindowLongPtrW(editor, GWLP_USERDATA, 0);
    }
    // Cleared before the editor is hidden and the focus moves. Both can bring a focus-loss
    // notification back through OnCommand or OnNotify, which would otherwise end the same edit a
    // second time.
    s_cell.editor = nullptr;
    s_cell.dropDownOpen = false;
    if (commit && IsWindow(editor)) {
        if (HasClass(editor, L"SysDateTimePick32")) {
            CDateTime value;
            value.ReadFromPicker(editor);
            SYSTEMTIME& t = value.Time();
            // The up-down style marks a picker for times. In other pickers only the date counts,
            // so the time of day is set to zero.
            if ((GetWindowLongPtrW(editor, GWL_STYLE) & DTS_UPDOWN)) {
                value.SetKind(CDateTime::kTime);
            } else {
                t.wHour = t.wMinute = t.wSecond = t.wMilliseconds = 0;
                value.SetKind(CDateTime::kDate);
            }
            SetCellDateTime(row, position, value);
        } else {
            const int length = GetWindowTextLengthW(editor);
            CString text;
            if (wchar_t* buffer = text.GetBuffer(length)) {
                GetWindowTextW(editor, buffer, length + 1);
                text.ReleaseBuffer();
            }
            CString* old = GetCellText(row, position, 0);
            const wchar_t* oldText = old ? old->Text() : L"";
            // Unchanged text is not written back, so merely passing through a cell causes no
            // change. An empty cell whose editor shows the empty choice also counts as unchanged;
            // a cell that held "A" and now shows that choice is written.
            if (text.DiffersFrom(oldText)) {
                CString emptyChoice;
                emptyChoice.LoadResourceText(g_hInstance, kStringEmptyChoice);
                if (!(*oldText == 0 && !emptyChoice.IsEmpty() && text.Equals(emptyChoice.Text())))
                    SetCellText(row, position, text.Text());
            }
        }
    }
    if (IsWindow(editor)) ShowWindow(editor, SW_HIDE);
    // The keyboard returns to text mode. A move to the next number cell switches it again in
    // BeginCellEdit.
    if (s_cell.keypadNumeric) {
        HWND keyboard = FindWindowW(L"INTERNATDLLCLS", nullptr);
        if (keyboard) SendMessageW(keyboard, kMsgKeypadMode, 0, 0);
        s_cell.keypadNumeric = 0;
    }
    if (m_list.m_hWnd) SetFocus(m_list.m_hWnd);
}

// Moves only the selection and the coordinates in s_cell. The caller ends the edit before the call
// and opens the next one afterwards if it wants to.
void CFormGrid::MoveCell(UINT key, bool control) {
    if (!m_list.m_hWnd) return;
    HWND list = m_list.m_hWnd;
    const int rows = GetRowCount();
    int row = s_cell.row;
    int position = s_cell.position;
    LVITEMW state = {};
    // With the mask set and the state left 0, the message removes selection and focus from the old
    // row; the same structure later sets them on the new one.
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    auto editable = [&](int p) {
        GridColumn* c = m_columns.GetColumn(p);
        return c && c->IsEditable();
    };
    switch (key) {
        case VK_TAB:
        case VK_LEFT:
        case VK_RIGHT: {
            // Ctrl+Tab goes backwards, as Left does.
            const bool back = key == VK_LEFT || (key == VK_TAB && control);
            if (back) {
                // Columns that cannot be edited are skipped, and there is no wrap into another
                // row. With columns 1 and 4 editable, Tab goes from 1 to 4 and then stays at 4.
                for (int p = position - 1; p >= 0; --p)
                    if (editable(p)) {
                        position = p;
                        break;
                    }
            } else {
                for (int p = position + 1; p < m_columns.m_count; ++p)
                    if (editable(p)) {
                        position = p;
                        break;
                    }
            }
            break;
        }
        case VK_UP:
            if (row > 0) --row;
            break;
        case VK_DOWN:
            if (row < rows - 1) ++row;
            break;
        case VK_PRIOR:
        case VK_NEXT: {
            const int page = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
            // With 10 rows, 8 to a page and row 5 current, Page Down gives 13, cut to 9, and Page
            // Up gives -3, raised to 0.
            row += key == VK_PRIOR ? -page : page;
            if (row < 0) row = 0;
            if (row > rows - 1) row = rows - 1;
            break;
        }
        case VK_HOME:
            row = 0;
            break;
        case VK_END:
            row = rows - 1;
            break;
        default:
            break;
    }
    // In an empty list End and Page Down arrive at -1.
    if (row < 0) row = 0;
    s_cell.row = row;
    s_cell.position = position;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    // The row is scrolled into view before BeginCellEdit measures the cell; an editor for a hidden
    // row would land outside the list.
    SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
}

// ---- Notifications and commands ---------------------------------------------

LRESULT CFormGrid::OnNotify(WPARAM wParam, NMHDR* header) {
    if (!header) return 0;
    const bool fromEditor = s_cell.editor && s_cell.grid == this && header->hwndFrom == s_cell.editor;
    if (fromEditor) {
        // The opened calendar takes the focus from the picker. The flag keeps that loss of focus
        // from ending the edit, and closing the calendar ends it instead.
        if (header->code == DTN_DROPDOWN) {
            s_cell.dropDownOpen = true;
            return CFormWnd::OnNotify(wParam, header);
        }
        if (header->code == DTN_CLOSEUP) {
            EndCellEdit(true);
            return 0;
        }
        if (header->code == NM_KILLFOCUS && !s_cell.dropDownOpen) {
            EndCellEdit(true);
            return 0;
        }
    }
    HWND listHeader = m_list.m_hWnd ? reinterpret_cast<HWND>(SendMessageW(m_list.m_hWnd, LVM_GETHEADER, 0, 0)) : nullptr;
    if (listHeader && header->hwndFrom == listHeader && (header->code == HDN_ITEMCLICKW || header->code == HDN_ITEMCLICKA)) {
        // Only a click with the left Alt key held opens the column menu, below the lower left
        // corner of that column. A plain header click is consumed here without any action.
        if (GetKeyState(VK_LMENU) < 0) {
            const int index = reinterpret_cast<NMHEADERW*>(header)->iItem;
            RECT r = {};
            SendMessageW(listHeader, HDM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
            POINT point = {r.left, r.bottom};
            ClientToScreen(listHeader, &point);
            m_columns.ShowColumnMenu(this, point, index);
        }
        return 0;
    }
    if (!m_list.m_hWnd || header->hwndFrom != m_list.m_hWnd) return CFormWnd::OnNotify(wParam, header);
    switch (header->code) {
        case LVN_GETDISPINFOW: {
            auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
            LVITEMW& item = info->item;
            GridColumn* column = m_columns.GetColumn(item.iSubItem);
            const unsigned kind = column ? column->Kind() : 0;
            // A check column shows its box alone, so its text is empty. Other text is cut to the
            // buffer the list supplied, including the terminator.
            if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
                if (kind == GridColumn::kKindCheck) {
                    item.pszText[0] = 0;
                } else {
                    CString* text = GetCellText(item.iItem, item.iSubItem, 1);
                    lstrcpynW(item.pszText, text ? text->Text() : L"", item.cchTextMax);
                }
            }
            if ((item.mask & LVIF_STATE) && (kind == GridColumn::kKindCheck || kind == GridColumn::kKindTextCheck)) {
                // The index is shifted into the state image bits: 1 becomes 0x1000 and 2 becomes
                // 0x2000. The mask 0x3000 covers indexes up to 3.
                item.state = INDEXTOSTATEIMAGEMASK(GetCellCheckState(item.iItem, item.iSubItem));
                item.stateMask |= 0x3000;
            }
            return 0;
        }
        case LVN_KEYDOWN: {
            const WORD key = reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey;
            if (key == VK_RETURN) {
                const int row = static_cast<int>(SendMessageW(m_list.m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
                // Enter passes as the click that the mode asks for: a double click under
                // kModeOpenDoubleClick, otherwise a single one. The activated cell is in column 0
                // of the first selected row.
                if (row >= 0) ActivateCell(row, 0, (m_mode & kModeOpenDoubleClick) ? 1 : 0);
            } else if (key == VK_BACK) {
                // Posted rather than sent, so the list finishes handling the key before the form
                // reacts and perhaps closes.
                PostMessageW(m_hWnd, WM_COMMAND, IDCANCEL, 0);
            } else if (key == VK_DELETE) {
                PostMessageW(m_hWnd, WM_COMMAND, 62, 0);
            }
            return 0;
        }
        case NM_CLICK:
        case NM_DBLCLK: {
            auto* activate = reinterpret_cast<NMITEMACTIVATE*>(header);
            // A click below the last row reports item -1 and is ignored.
            if (activate->iItem >= 0) ActivateCell(activate->iItem, activate->iSubItem, header->code == NM_DBLCLK ? 1 : 0);
            return 0;
        }
        default:
            return CFormWnd::OnNotify(wParam, header);
    }
}

LRESULT CFormGrid::OnCommand(WPARAM wParam, LPARAM lParam) {
    const WORD id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    // An edit or combo box reports lost focus here, a date picker through OnNotify. Either way,
    // clicking elsewhere commits the edit.
    if (s_cell.editor && s_cell.grid == this && reinterpret_cast<HWND>(lParam) == s_cell.editor &&
        (code == EN_KILLFOCUS || code == CBN_KILLFOCUS)) {
        EndCellEdit(true);
        return 0;
    }
    // The code is 0 for menu items and plain button clicks; other notifications with the same id
    // go to the base class.
    if (code == 0 && (id == kCmdProperties || id == kCmdColumnManager)) {
        RunColumnManager(0);
        return 1;
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

// ---- Column manager and header ----------------------------------------------

INT_PTR CFormGrid::RunColumnManager(int page) {
    // The dialog can move or remove the column being edited, so the edit ends first.
    EndCellEdit(true);
    // Records which descriptor column stands at each position, to tell after the dialog whether
    // the set or its order has changed.
    std::vector<int> before;
    for (int p = 0; p < m_columns.m_count; ++p) before.push_back(m_columns.PositionToColumn(p));
    CPropertyFrame frame(this, page ? page : m_firstPage);
    const INT_PTR result = frame.RunModal(this);
    // After anything but OK the list keeps its present columns.
    if (result != IDOK || !m_list.m_hWnd) return result;
    std::vector<int> after;
    for (int p = 0; p < m_columns.m_count; ++p) after.push_back(m_columns.PositionToColumn(p));
    // Widths stored for another set of columns would land on the wrong ones.
    if (after != before) ResetSavedWidths();
    HWND list = m_list.m_hWnd;
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    // Column 0 is deleted until the list has none left and the call fails; then the columns are
    // inserted anew in the chosen order. Drawing is off meanwhile to prevent flicker.
    while (SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
    }
    CPropertyString* spec = m_columns.GetColumnSpec();
    for (int p = 0; p < m_columns.m_count; ++p) m_columns.InsertListColumn(this, p, spec);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    Activate(nullptr, 0);
    return result;
}

// Goes through the whole header, so the arrow disappears from the column that had it before. A
// position that matches no column, such as -1, removes the mark altogether.
void CFormGrid::SetSortMark(int position, bool descending) {
    if (!m_list.m_hWnd) return;
    HWND header = reinterpret_cast<HWND>(SendMessageW(m_list.m_hWnd, LVM_GETHEADER, 0, 0));
    if (!header) return;
    const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        HDITEMW item = {};
        item.mask = HDI_FORMAT | HDI_IMAGE;
        // The present format is read first, so changing the image bits leaves the column's
        // alignment as it was.
        SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
        item.fmt &= ~(HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
        item.fmt |= HDF_STRING;
        if (i == position) {
            item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
            item.iImage = descending ? 1 : 0;
        }
        SendMessageW(header, HDM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
}

void CFormGrid::ClearSelection() { m_list.ClearSelection(); }

// The result comes from the garbage collector, so the caller does not delete it. For a missing
// list or column its fields keep their initial values.
CFormGrid::CColumnInfo* CFormGrid::GetColumnInfo(int position) {
    auto* info = g_garbageCollector.New<CColumnInfo>();
    if (!info || !m_list.m_hWnd) return info;
    wchar_t buffer[260] = {};
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = buffer;
    column.cchTextMax = 260;
    if (SendMessageW(m_list.m_hWnd, LVM_GETCOLUMNW, position, reinterpret_cast<LPARAM>(&column))) {
        info->caption = buffer;
        info->width = column.cx;
        info->format = column.fmt;
    }
    return info;
}

void CFormGrid::SaveColumnNames(const wchar_t* spec) { m_columns.SaveColumnNames(spec); }

// Removes the stored setting only; columns on the screen keep their widths until they are built
// again.
void CFormGrid::ResetSavedWidths() { m_columns.DeleteSetting(CtlListView::kColsSetting); }

// ---- Window procedures ------------------------------------------------------

namespace {

LRESULT CALLBACK GridListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    CFormGrid* grid = GridOfWindow(GetParent(list));
    WNDPROC previous = grid ? grid->m_listProc : nullptr;
    // Without a grid, a saved procedure or a form window nothing can be dispatched to. The message
    // still gets its normal handling, and the hook is removed if the old procedure is known.
    if (!grid || !previous || !grid->m_hWnd) {
        if (grid && previous) SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        return previous ? CallWindowProcW(previous, list, message, wParam, lParam)
                        : DefWindowProcW(list, message, wParam, lParam);
    }
    // Unhooked at the last moment the list is still usable. With m_listProc cleared, a later
    // AttachList(nullptr) does not try to restore it again.
    if (message == WM_DESTROY) {
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        grid->m_listProc = nullptr;
        return CallWindowProcW(previous, list, message, wParam, lParam);
    }
    if (grid->OnListMessage(list, message, wParam, lParam)) return 0;
    // Shift+F10 opens the list's menu here: left to the default handling, F10 would also start
    // the frame's menu mode, which waits for a key. (The Menu key comes as WM_CONTEXTMENU.)
    static bool shiftF10 = false;
    switch (message) {
        case WM_SYSKEYDOWN:
            // The -1 marks the request as coming from the keyboard, which OnListMessage reads as
            // "place the menu at the selected row". The flag makes the matching key release
            // disappear as well, and no other F10 release.
            if (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0) {
                shiftF10 = true;
                SendMessageW(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), -1);
                return 0;
            }
            break;
        case WM_SYSKEYUP:
            if (wParam == VK_F10 && shiftF10) {
                shiftF10 = false;
                return 0;
            }
            break;
        default:
            break;
    }
    switch (message) {
        case WM_VSCROLL:
        case WM_HSCROLL:
        case WM_MOUSEWHEEL:
            // The editor is a separate window at a fixed place and would not scroll along with its
            // cell.
            grid->EndCellEdit(true);
            break;
        case WM_LBUTTONDOWN:
            // Kept in screen coordinates; (-1, -1) means that no button is down.
            CFormGrid::s_cell.pressed = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ClientToScreen(list, &CFormGrid::s_cell.pressed);
            break;
        case WM_LBUTTONUP: {
            CFormGrid::s_cell.pressed = {-1, -1};
            LVHITTESTINFO hit = {};
            hit.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            const int row = static_cast<int>(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
            if (row >= 0) grid->m_list.RedrawItems(row);
            break;
        }
        default:
            break;
    }
    return CallWindowProcW(previous, list, message, wParam, lParam);
}

// Turns keys in the editor into moves between cells. What it does not use itself goes to the
// procedure saved in GWLP_USERDATA, or to the system default if none is there.
LRESULT CALLBACK CellEditorProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam) {
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(editor, GWLP_USERDATA));
    auto pass = [&] {
        return previous ? CallWindowProcW(previous, editor, message, wParam, lParam)
                        : DefWindowProcW(editor, message, wParam, lParam);
    };
    if (message == WM_DESTROY) return pass();
    CFormGrid* grid = GridOfWindow(GetParent(editor));
    if (!grid) return pass();
    if (grid->FilterEditChar(editor, message, wParam, lParam)) return 0;
    switch (message) {
        case WM_GETDLGCODE:
            // Without this answer the dialog would use Tab, Enter and the arrows for itself, and
            // the cases below would never see them.
            return DLGC_WANTALLKEYS;
        case WM_KEYDOWN:
            // These two act on the key's release, so the press is dropped here.
            if (wParam == VK_RETURN || wParam == VK_ESCAPE) return 0;
            break;
        case WM_CHAR:
            // The dialog manager beeps at Enter and Escape otherwise.
            if (wParam == L'\r' || wParam == 27 || wParam == L'\t') return 0;
            break;
        case WM_KEYUP: {
            const bool control = GetKeyState(VK_CONTROL) < 0;
            DWORD start = 0, end = 0;
            SendMessageW(editor, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            switch (wParam) {
                case VK_RETURN:
                    grid->EndCellEdit(true);
                    return 0;
                case VK_ESCAPE:
                    grid->EndCellEdit(false);
                    return 0;
                // Page keys commit and move the selection but do not open the editor on the new
                // row.
                case VK_PRIOR:
                case VK_NEXT:
                    grid->EndCellEdit(true);
                    grid->MoveCell(static_cast<UINT>(wParam), control);
                    return 0;
                case VK_TAB:
                case VK_UP:
                case VK_DOWN:
                    break;
                case VK_LEFT:
                    // By the release the key press has already moved the caret. In "abc" with the
                    // caret after a, Left brings it to 0 and then leaves the cell; from after b it
                    // stops at 1 and stays. Right does the same at the end of the text.
                    if (start != 0) return pass();
                    break;
                case VK_RIGHT:
                    if (static_cast<int>(end) < GetWindowTextLengthW(editor)) return pass();
                    break;
                default:
                    return pass();
            }
            // The order matters: the commit needs the old coordinates, MoveCell replaces them, and
            // BeginCellEdit opens the same control on the new cell. If no other editable cell lies
            // that way, the same one opens again.
            grid->EndCellEdit(true);
            grid->MoveCell(static_cast<UINT>(wParam), control);
            grid->BeginCellEdit(CFormGrid::s_cell.row, CFormGrid::s_cell.position, editor);
            return 0;
        }
        default:
            break;
    }
    return pass();
}

}  // namespace
