/*
 * Shows the user-defined fields of one entity row as a grid. The rows come from the form's own
 * recordset of field definitions, the values from the bound CModUserField. UpdatePage binds the
 * entity row and puts the page into a switch form or takes it out. An edit of the value column
 * runs from BeginCellEdit through SetCellText or SetCellDateTime to StoreValue, which hands it to
 * the binding for saving. One column entry serves rows of different types, so SetValueKind has to
 * run before a row is drawn or edited.
 */
#include "app/FormUserField.h"

#include <commctrl.h>

#include "app/UserFieldLinks.h"
#include "database/Criteria.h"
#include "database/Replication.h"
#include "foundation/DX.h"
#include "framework/FormSwitchWnd.h"
#include "framework/FrameworkState.h"
#include "resources/GridIds.h"
#include "resources/UserFieldIds.h"
#include "tables/UserFieldTables.h"

namespace {

constexpr unsigned kValueStyle = 0x98FE000;
constexpr unsigned char kDefaultOrder[] = {0, 1, 2, GridDescriptor::kOrderEnd};

// Types that are drawn as links and get no editor in place. OpenColumnLink handles 0, 2, 4 and X
// itself and leaves 1, 3 and 7 to the base class.
bool IsLinkType(wchar_t type) { return (type >= L'0' && type <= L'4') || type == L'7' || type == L'X'; }

}  // namespace

DEFINE_CLASS_RECORD(CFormUserField, CFormRecordsetFilter);

// The base gets null pointers because the descriptor members are not built yet when it runs. The
// column definitions belong to the instance because SetValueKind rewrites their flags while the
// page is in use.
CFormUserField::CFormUserField(CModUserField* binding)
    : CFormRecordsetFilter(nullptr, nullptr),
      m_columnDefs{GridColumnOf(CModUserField::kDefName, GridColumn::kKindText),
                   GridColumnOf(CModUserField::kValData, GridColumn::kKindEditText),
                   GridColumnOf(CModUserField::kDefComment, GridColumn::kKindText),
                   GridColumnOf(CModUserField::kDefOrder, GridColumn::kKindInternal)},
      m_gridDescriptor{IDS_USER_FIELD_COLUMNS, 4, m_columnDefs, kDefaultOrder, kValueStyle, IDD_USER_FIELD,
                       IDM_BACK_OK_BAR, IDC_USER_FIELD_LIST, IDC_USER_FIELD_EDIT, 1, 0},
      m_binding(binding) {
    StampClassRecord();
    // The descriptor is a member: the bases were built without it.
    m_descriptor = &m_gridDescriptor;
    m_columns.m_descriptor = &m_gridDescriptor;
    m_templateId = IDD_USER_FIELD;
    m_style = kValueStyle | kStyleNoTabControl;
    m_commandBarMenuId = IDM_BACK_OK_BAR;
    m_contextName = "form_user_field";
    m_master = &m_definitions;
    m_mode = kModeChange | kModeMove | kModeFollowParent | kModeEditSingleClick | kModeOpenSingleClick | kModeSorted;
}

CFormUserField::~CFormUserField() = default;

void CFormUserField::EnsureAttached() {
    // The definitions table is a static object of another library: attached on first use.
    if (m_definitions.Table() != &g_dbfUserFieldDef) {
        m_definitions.Attach(&g_dbfUserFieldDef);
        m_cursor.Attach(&m_definitions, &g_dbfUserFieldDef);
    }
}

// A null switch form still binds the row and reports whether fields apply. A null idKeyList keeps
// the list the binding already has. A page already present keeps its caption.
bool CFormUserField::UpdatePage(CFormSwitchWnd* switchForm, int order, const wchar_t* idKeyList, const wchar_t* caption) {
    // The entity returns to the remembered row before Bind, because Bind takes the key of the row
    // the entity stands on.
    if (!m_rememberedRow.IsEmpty() && m_binding->Entity()) {
        (void)m_binding->Entity()->Find(m_rememberedRow.Text(), 0);
        m_rememberedRow.Empty();
    }
    m_binding->Bind(idKeyList);
    const int count = m_binding->GetFieldCount();
    if (!switchForm) return count > 0;
    bool present = false;
    for (int i = 0; i < switchForm->GetPageCount(); ++i) {
        SwitchPage* page = switchForm->GetPage(i);
        if (page && page->form == this) {
            if (count == 0) switchForm->RemovePage(i);
            present = true;
            break;
        }
    }
    if (!present && count > 0) {
        CString text;
        if (caption && *caption) text = caption;
        else text.LoadResourceText(GetModuleHandleW(nullptr), IDS_USER_FIELD_PAGE);
        switchForm->InsertPage(0, text.Text(), this, nullptr, 0, nullptr, order);
    }
    return count > 0;
}

INT_PTR CFormUserField::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    EnsureAttached();
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetModeFlags(0, kModeAdd | kModeDelete);
    if (m_commandBar.m_hWnd) {
        static const WORD kButtons[] = {kCmdFilter, kCmdClearFilter, CtlCommandBar::kSeparator, kCmdExport, 0};
        m_commandBar.AddButtons(kButtons);
    }
    return result;
}

// The mask passes unchanged while the value loses both bits, so a request to switch them on
// reaches the base as one to switch them off.
void CFormUserField::SetModeFlags(unsigned value, unsigned mask) {
    // The fields come from the server: the page neither adds nor deletes them.
    CFormRecordsetFilter::SetModeFlags(value & ~(kModeAdd | kModeDelete), mask);
    m_mode &= ~(kModeAdd | kModeDelete);
}

// Must choose the same fields as CModUserField::LoadDefinitions: a row shown here but absent there
// would have no value entry and be treated as text.
void CFormUserField::ResetFilter() {
    EnsureAttached();
    replication::ResetRecordsetCriteria(m_definitions, false);
    const CDatabaseFile* entity = m_binding->Entity() ? m_binding->Entity()->Table() : nullptr;
    const wchar_t* code = entity && entity->Definition() ? entity->Definition()->code : L"";
    m_definitions.SetCriteria(CModUserField::kDefTable, std::make_unique<CCriteriaString>(code), 0, false);
    // The same fields as the binding's: IDKey empty or one of its keys.
    const CString& list = m_binding->IdKeyList();
    std::unique_ptr<CCriteria> alternatives;
    const int n = list.Length();
    // A list ending in a semicolon is split: A;B; gives the keys A and B, and empty pieces are
    // skipped. Without the closing semicolon the whole text is one key, so A;B is looked for as it
    // stands.
    if (n > 0 && list[n - 1] == L';') {
        int start = 0;
        for (int i = 0; i < n; ++i) {
            if (list[i] != L';') continue;
            if (i > start)
                alternatives = std::make_unique<CCriteriaString>(CString(list.Text() + start, i - start).Text(), CCriteria::kEqual, 0,
                                                                       std::move(alternatives));
            start = i + 1;
        }
    } else if (n > 0) {
        alternatives = std::make_unique<CCriteriaString>(list.Text(), CCriteria::kEqual, 0, nullptr);
    }
    m_definitions.SetCriteria(CModUserField::kDefKey, std::make_unique<CCriteriaString>(L"", CCriteria::kEqual, 0, std::move(alternatives)),
                              0, false);
}

// The argument is ignored. The base builds the view first and the order column sorts it
// afterwards, so the list is repainted once the rows have changed places.
int CFormUserField::ApplyColumnFilters(bool) {
    // The fields show in their Order, a column the user does not see: the view is sorted by it here.
    m_sortPosition = -1;
    const int rows = CFormRecordsetFilter::ApplyColumnFilters(false);
    const int view = m_master ? m_master->CurrentView() : -1;
    if (view >= 0) {
        m_master->SortSlotByColumn(view, CModUserField::kDefOrder, 0);
        if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
    }
    return rows;
}

// Compares addresses, not numbers, so the value column is recognised at whatever position it is
// shown.
bool CFormUserField::IsValueColumn(int position) { return m_columns.GetColumn(position) == &m_columnDefs[kValueColumn]; }

bool CFormUserField::PositionRow(int row, CString& idField) {
    if (row < 0 || !MoveToRow(m_master, row)) return false;
    idField = m_master->GetField(CModUserField::kDefId).GetText();
    return !idField.IsEmpty();
}

// Moves the binding's value recordset to this field, which can add a missing value row with its
// default. The outcome is ignored; when no row is found, the recordset is not on the field, so
// FormatCellText asks by field ID instead.
CRecordset* CFormUserField::GetColumnRecordset(CRecordset* recordset, int position) {
    if (!IsValueColumn(position)) return CFormRecordsetFilter::GetColumnRecordset(recordset, position);
    if (recordset && recordset->IsOnRow())
        (void)m_binding->EnsureValueRow(recordset->GetField(CModUserField::kDefId).GetTextPtr());
    return &m_binding->Values();
}

CString CFormUserField::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    if (!IsValueColumn(position)) return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    if (!recordset || !recordset->IsOnRow()) return CString();
    return m_binding->GetValueText(recordset->GetField(CModUserField::kDefId).GetTextPtr());
}

// The flags describe the row handled last. The old kind and link bits are cleared first, or a
// check box following a link would carry both. Types without a branch, such as S, C, d and t,
// become text.
void CFormUserField::SetValueKind(wchar_t type) {
    uint16_t& flags = m_columnDefs[kValueColumn].flags;
    flags &= ~(GridColumn::kKindMask | GridColumn::kFlagLink);
    if (IsLinkType(type)) flags |= GridColumn::kFlagLink;
    else if (type == L'B') flags |= GridColumn::kKindCheck;
    else if (type == L'F' || type == L'I') flags |= GridColumn::kKindEditNumber;
    else flags |= GridColumn::kKindEditText;
}

LRESULT CFormUserField::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DRAWITEM) {
        // The value column looks and edits as the row's type wants.
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // Painting moves m_cursor and not the master, whose position the edits use. The kind must
        // be set before the base class draws.
        if (item && item->hwndItem == m_list.m_hWnd && MoveToRow(&m_cursor, static_cast<int>(item->itemID)))
            SetValueKind(m_binding->GetFieldType(m_cursor.GetField(CModUserField::kDefId).GetTextPtr()));
    }
    return CFormRecordsetFilter::WindowProc(message, wParam, lParam);
}

// Picks the editor by the field's type; 0 means that none was opened. Links and check boxes are
// changed through OpenColumnLink and ToggleCheckCell instead.
int CFormUserField::BeginCellEdit(int row, int position, HWND) {
    // s_cell is shared between grids, and an open edit must end before PositionRow moves the
    // master to another row.
    if (s_cell.editor && s_cell.grid) s_cell.grid->EndCellEdit(true);
    CString id;
    if (row < 0 || !(m_mode & kModeChange) || !IsValueColumn(position) || !PositionRow(row, id)) return 0;
    if (m_binding->IsReadOnly(id.Text())) return 0;
    const wchar_t type = m_binding->GetFieldType(id.Text());
    SetValueKind(type);
    if (IsLinkType(type) || type == L'B') return 0;
    UserFieldValue* value = m_binding->GetValueField(id.Text());
    const CString current = value ? value->text : CString();
    switch (type) {
        case L'C': {
            HWND combo = GetDlgItem(m_hWnd, IDC_USER_FIELD_COMBO);
            CRecordsetMaster* choices = m_binding->GetSelectionList(id.Text());
            if (!combo || !choices) return 0;
            CDX dx(m_hWnd, 0);
            static const int16_t kNameColumn[] = {CModUserField::kSelName, -1};
            static const int kWidths[] = {75};
            SendMessageW(combo, CB_RESETCONTENT, 0, 0);
            choices->FillComboColumns(dx, IDC_USER_FIELD_COMBO, kNameColumn, kWidths);
            // Clearing the selection first leaves the combo empty when the stored key is not among
            // the choices.
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            if (!current.IsEmpty() && choices->Find(current.Text(), CModUserField::kSelItem)) choices->ExchangeComboBookmark(dx, combo);
            return CFormRecordsetFilter::BeginCellEdit(row, position, combo);
        }
        case L'd':
        case L't': {
            HWND picker = GetDlgItem(m_hWnd, type == L'd' ? IDC_USER_FIELD_DATE : IDC_USER_FIELD_TIME);
            if (!picker) return 0;
            CString format;
            format.LoadResourceText(GetModuleHandleW(nullptr), type == L'd' ? IDS_USER_FIELD_DATE_FORMAT : IDS_USER_FIELD_TIME_FORMAT);
            SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(format.Text()));
            CDateTime date;
            date.SetKind(CDateTime::kIsoDateAndTime);
            // The stored text holds date and time for both types. Text that does not parse sets no
            // date, which a date picker accepts only with the DTS_SHOWNONE style.
            if (date.Parse(current.Text())) {
                SYSTEMTIME t = date.Time();
                SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
            } else {
                SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, 0);
            }
            return CFormRecordsetFilter::BeginCellEdit(row, position, picker);
        }
        default:
            return CFormRecordsetFilter::BeginCellEdit(row, position, GetDlgItem(m_hWnd, IDC_USER_FIELD_EDIT));
    }
}

// GetValueField binds the current entity row first, so the value belongs to that row, and
// OnEntityRowWritten then saves it at once. An unknown field has no entry and nothing is set.
void CFormUserField::StoreValue(const wchar_t* idField, const CString& value) {
    if (UserFieldValue* field = m_binding->GetValueField(idField)) field->Set(value.Text());
    m_binding->OnEntityRowWritten(nullptr);
}

// Converts the editor's text to the stored form of the field's type. For a choice the text is
// ignored and the combo's selection is read.
void CFormUserField::SetCellText(int row, int position, const wchar_t* text) {
    if (!IsValueColumn(position)) {
        CFormRecordsetFilter::SetCellText(row, position, text);
        return;
    }
    CString id;
    if (!PositionRow(row, id) || m_binding->IsReadOnly(id.Text())) return;
    CString value(text ? text : L"");
    switch (m_binding->GetFieldType(id.Text())) {
        case L'C': {
            // The stored value is the chosen item's key; no choice stores nothing.
            value.Empty();
            HWND combo = GetDlgItem(m_hWnd, IDC_USER_FIELD_COMBO);
            const LRESULT index = combo ? SendMessageW(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
            CRecordsetMaster& choices = m_binding->Choices();
            if (index >= 0) {
                const CBookmark bookmark(static_cast<int32_t>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0)));
                if (bookmark.Value() && choices.SetBookmark(bookmark)) value = choices.GetField(CModUserField::kSelItem).GetText();
            }
            break;
        }
        case L'F': {
            CString copy(value);
            const double number = ParseDouble(copy.Buffer() ? copy.Buffer() : const_cast<wchar_t*>(L""));
            FormatFixed(6, 0, number, value);
            value.TrimLeft();
            break;
        }
        case L'I': {
            CString number;
            // _wtoi stops at the first character it cannot use: 12abc is stored as 12, and empty
            // text as 0, which the mandatory check accepts as filled in.
            number.Format(L"%i", _wtoi(value.Text()));
            value = number;
            break;
        }
        default:
            break;
    }
    StoreValue(id.Text(), value);
}

// Stores the ISO date and time that BeginCellEdit and GetValueText parse, even for a time alone.
// The caller's value is not changed, since a copy is converted.
void CFormUserField::SetCellDateTime(int row, int position, const CDateTime& value) {
    CString id;
    if (!IsValueColumn(position) || !PositionRow(row, id) || m_binding->IsReadOnly(id.Text())) return;
    CDateTime stored(value);
    stored.SetKind(CDateTime::kIsoDateAndTime);
    CString* text = stored.Format();
    StoreValue(id.Text(), text ? *text : CString());
}

// A shown 1 becomes 0 and anything else 1, so a field without a value, shown as 0, is ticked by
// the first click.
void CFormUserField::ToggleCheckCell(int row, int position) {
    CString id;
    if (!(m_mode & kModeChange) || !PositionRow(row, id)) return;
    if (m_binding->GetFieldType(id.Text()) == L'B') {
        CString* shown = GetCellText(row, position, 0);
        SetCellText(row, position, shown && shown->Equals(L"1") ? L"0" : L"1");
        return;
    }
    // The shared column can still carry the check box kind of another row. It is set to text, and
    // the posted click is handled after this call returns.
    SetValueKind(L'S');
    if (m_hWnd) PostMessageW(m_hWnd, kMsgCellClick, static_cast<WPARAM>(row), position);
}

// An editable client or product field opens a chooser and stores the choice; a read-only one opens
// the referenced record. Orders and files open in both cases.
void CFormUserField::OpenColumnLink(int row, int position) {
    CString id;
    if (!IsValueColumn(position) || !PositionRow(row, id)) {
        CFormRecordsetFilter::OpenColumnLink(row, position);
        return;
    }
    IUserFieldLinks* links = UserFieldLinks();
    const wchar_t type = m_binding->GetFieldType(id.Text());
    const bool readOnly = m_binding->IsReadOnly(id.Text());
    UserFieldValue* field = m_binding->GetValueField(id.Text());
    const CString value = field ? field->text : CString();
    // Coming back from a record's detail form, the entity row is found again by its ROWID.
    switch (type) {
        case L'0':
        case L'2': {
            if (!links) return;
            if (!readOnly) {
                CString chosen;
                const bool ok = type == L'0' ? links->ChooseClient(this, value.Text(), chosen)
                                             : links->ChooseProduct(this, value.Text(), chosen);
                if (ok) StoreValue(id.Text(), chosen);
                if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
            } else if (m_rememberedRow.IsEmpty()) {
                CString key;
                // The ROWID is read before the form opens, since the entity may stand elsewhere
                // afterwards, and it is remembered only if the form did open.
                if (m_binding->Entity() && m_binding->Entity()->IsOnRow()) key = m_binding->Entity()->GetField(0).GetText();
                if (type == L'0' ? links->ShowClient(value.Text()) : links->ShowProduct(value.Text())) m_rememberedRow = key;
            }
            return;
        }
        case L'4':
            if (links && m_rememberedRow.IsEmpty()) {
                CString key;
                if (m_binding->Entity() && m_binding->Entity()->IsOnRow()) key = m_binding->Entity()->GetField(0).GetText();
                if (links->OpenOrder(value.Text())) m_rememberedRow = key;
            }
            return;
        case L'X':
            if (!value.IsEmpty()) (void)OpenUserFieldFile(m_hWnd, links ? links->SyncFolder().Text() : L"", value.Text());
            return;
        default:
            CFormRecordsetFilter::OpenColumnLink(row, position);
    }
}

// The entity row is restored before the base class activates the page. Without either flag bit the
// remembered row is kept for a later activation or UpdatePage.
int CFormUserField::Activate(CFormWnd* previous, unsigned flags) {
    if (!m_rememberedRow.IsEmpty() && (flags & 0x3000) && m_binding->Entity()) {
        (void)m_binding->Entity()->Find(m_rememberedRow.Text(), 0);
        m_rememberedRow.Empty();
    }
    EnsureAttached();
    return CFormRecordsetFilter::Activate(previous, flags);
}

LRESULT CFormUserField::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int command = LOWORD(wParam);
    if (command == IDOK || command == IDCANCEL) {
        // Edits are saved while the entity still stands on its row, before the owner acts on the
        // command.
        m_binding->OnEntityRowWritten(nullptr);
        // The switch form that shows the page decides about OK and Back.
        if (auto* owner = dynamic_cast<CFormWnd*>(m_pOwner)) return owner->OnCommand(wParam, lParam);
        return 0;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

int CFormUserField::ExchangeData(int direction) {
    if (direction == 1) {
        // Empty value rows go first. A changed value whose row was just deleted gets a new one
        // when SaveValues calls EnsureValueRow.
        m_binding->PurgeEmptyValues();
        m_binding->OnEntityRowWritten(nullptr);
    }
    return CFormRecordsetFilter::ExchangeData(direction);
}

int CFormUserField::Validate() {
    // The open edit is closed first, so that its text counts in the mandatory check.
    if (s_cell.editor && s_cell.grid == this) EndCellEdit(true);
    return m_validate ? (m_binding->Validate(m_hWnd) ? 1 : 0) : 1;
}
