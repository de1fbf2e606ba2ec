/*
 * Runs the client list over ClientListCursor, the recordset whose current row the client card also
 * shows. Reload restores the criteria and rebuilds the slots sorted by ID before the column
 * filters run again. Cell texts come from the computed columns first and from the base class
 * otherwise. A new row gets its key from the ID template, while a scan or the orders command works
 * on a row looked up or selected in the list. The settings are edited by a nested property page,
 * which finds the list it belongs to through the page's entry.
 */
#include "clients/FormClientList.h"

#include "app/CommandBarButtons.h"
#include "clients/ClientLinks.h"
#include "clients/FormClientDetail.h"
#include "database/IdGenerator.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "foundation/DX.h"
#include "framework/DefaultPropertyPages.h"
#include "framework/FormSwitchWnd.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "framework/UpdateOrTell.h"
#include "resources/ClientIds.h"
#include "resources/ListFormIds.h"
#include "resources/StringIds.h"
#include "tables/ClientTables.h"
#include "tables/SharedLookups.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormClientList, CFormRecordsetFilter);

namespace {

constexpr unsigned kListStyle = 0x98FA000;
// Command bar: new, delete | filter, clear filter | the client's orders | export, 79.
constexpr unsigned kButtons = 0x8301E;
constexpr unsigned kSeparators = 0x34;

// The statics are built at the first call, which the constructor of the global list makes, so the
// descriptor is ready in time whatever the order in which source files are initialised.
GridDescriptor* ClientListGrid() {
    static GridColumn columns[clientgrid::kColumnCount];
    static GridDescriptor descriptor = [] {
        clientgrid::FillColumns(columns, false);
        return clientgrid::MakeDescriptor(columns, kListStyle, IDD_LIST_FORM, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT);
    }();
    return &descriptor;
}

// The client card keeps the price list new clients start with.
constexpr wchar_t kClientDetailSettings[] = L"Forms\\form_client_detail";
// The same column that FormClientParent.cpp calls kAddressType; the two numbers have to change
// together.
constexpr int kClientAddressType = 9;

}  // namespace

CFormClientList g_formClientList;

// The card is passed on by address only: it is a global of another source file and may not be
// constructed yet, so nothing here may call it.
CFormClientList::CFormClientList()
    : CFormRecordsetFilter(ClientListGrid(), &ClientListCursor, nullptr, &g_formClientDetail) {
    StampClassRecord();
    m_contextName = "form_client_list";
    m_mode |= kModeRowsOpenDetail;  // a row, and a new client, open the client card
}

CFormClientList::~CFormClientList() = default;

// ---- Settings ------------------------------------------------------------------

void CFormClientList::PersistSettings(int direction) {
    const CString path = SettingsStorePath();
    // A nonzero direction stores the settings, zero loads them.
    if (direction) {
        (void)CSettingValue(path.Text(), L"IDClientNumeric").SetInt(m_numericIds);
        (void)CSettingValue(path.Text(), L"IDTemplate").SetString(m_idTemplate.Text());
        (void)CSettingValue(path.Text(), L"SelectOnlyBranches").SetInt(m_onlyBranches);
        return;
    }
    m_numericIds = CSettingValue(path.Text(), L"IDClientNumeric").GetInt();
    m_onlyBranches = CSettingValue(path.Text(), L"SelectOnlyBranches").GetInt();
    m_idTemplate = CSettingValue(path.Text(), L"IDTemplate").GetString();
    // The default replaces an empty template in memory only; it reaches the settings store at the
    // next save.
    if (m_idTemplate.IsEmpty()) m_idTemplate.LoadResourceText(g_hInstance, IDS_IDTEMPLATE_210);
}

void* const* CFormClientList::GetDependentTable(int kind) {
    if (kind != kPropertyPages) return nullptr;
    // Static because the caller receives pointers to the descriptors. All lists share the one set,
    // so the object is filled in again at every call and the pages belong to the list that asked
    // last.
    static PageDescriptor overview = {0, IDS_PAGE_OVERVIEW, &CreatePropertyPageList, &g_formClientList, 0};
    static PageDescriptor options = {0, IDS_PAGE_OPTIONS, &NewPropertyPage<CPropertyPage>, &g_formClientList, 0};
    static void* pages[] = {&overview, &options, nullptr};
    // Another list (the not-paying clients) edits its own settings on the same pages.
    overview.object = options.object = this;
    return pages;
}

// ---- Window ----------------------------------------------------------------------

INT_PTR CFormClientList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    // Before the list builds its columns, so that their captions are the fields' names.
    UpdateClientUserFieldColumns(*this);
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    return result;
}

LRESULT CFormClientList::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Compared with the whole wParam before it is split into ID and code, because lParam carries
    // the pointer to the scanned text here.
    if (wParam == kCmdScannedText) {
        (void)SelectScannedClient(reinterpret_cast<const wchar_t*>(lParam));
        return 1;
    }
    const int id = LOWORD(wParam);
    // Code 0 is a menu item or button click, 1 an accelerator. Higher codes are notifications from
    // controls and go to the base class.
    if (HIWORD(wParam) <= 1) {
        switch (id) {
        case IDOK:
        case IDCANCEL:
            SetOrderListClient(nullptr, nullptr, nullptr);
            (void)CloseListForm(this, id == IDOK ? 1 : 2);
            return 1;
        case kCmdClientOrders:
            (void)OpenClientOrders();
            return 1;
        default: break;
        }
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

bool CFormClientList::OpenClientOrders() {
    const std::vector<int> rows = SelectedRows();
    // With no row or several rows selected the command does nothing. The move also makes the
    // selected row the current one of m_master, from which both IDs are then read.
    if (rows.size() != 1 || !MoveToRow(m_master, rows[0])) return false;
    const CString idClient = m_master->GetField(CDbfClient::kIdClient).GetText();
    const CString idParent = m_master->GetField(CDbfClient::kIdParent).GetText();
    SetOrderListClient(L"", idClient.Text(), idParent.Text());
    (void)ShowOrderList();
    return true;
}

// A linear search in display order, so its cost grows with the list. It moves m_cursor, not
// m_master, and leaves it on the row that was found.
int CFormClientList::FindListRow(const wchar_t* idClient) {
    if (!idClient || !*idClient) return -1;
    const int count = GetRowCount();
    for (int row = 0; row < count; ++row)
        if (MoveToRow(&m_cursor, row) && m_cursor.GetField(CDbfClient::kIdClient).GetText().Equals(idClient)) return row;
    return -1;
}

bool CFormClientList::SelectScannedClient(const wchar_t* text) {
    // Text the shared look-up does not know skips the row by row search. A client that exists but
    // is filtered out of the list also ends with -1 and the sound.
    const int row = text && FindSharedClient(text) ? FindListRow(text) : -1;
    if (row < 0) {
        PlayRejectionSound();
        return false;
    }
    ClearSelection();
    if (m_list.m_hWnd) SendMessageW(m_list.m_hWnd, LVM_ENSUREVISIBLE, row, FALSE);
    SelectOnly(row);
    return true;
}

// ---- Data --------------------------------------------------------------------------

int CFormClientList::Reload() {
    // Look-ups by IDClient all over the program search these two slots.
    replication::ResetRecordsetCriteria(ClientListCursor, false);
    // A negative result is a failed build and is not sorted; zero rows still make a valid slot.
    // The list keeps its ID order in slot 1, the shared cursor below in slot 0.
    if (ClientListCursor.BuildSortSlot(1, CRecordsetMaster::kNaturalOrder) >= 0)
        ClientListCursor.SortSlotByColumn(1, ColumnKey(CDbfClient::kIdClient), 0);
    replication::ResetRecordsetCriteria(SharedClientCursor, false);
    if (SharedClientCursor.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0)
        SharedClientCursor.SortSlotByColumn(0, ColumnKey(CDbfClient::kIdClient), 0);
    // What the computed cells and the sort remember dates from before the reload, so both are
    // dropped before the filters go over the rows again.
    m_cells.Reset();
    ForgetSortedSource();
    if (m_hWnd) ApplyColumnFilters((m_mode & kModeSorted) != 0);
    return 1;
}

void CFormClientList::ResetFilter() { replication::ResetRecordsetCriteria(ClientListCursor, false); }

// The position is a place on the screen and is mapped to the column number first. The selection
// column has no text; a column that ComputedCellText does not answer is formatted by the base
// class.
CString CFormClientList::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const int column = m_columns.PositionToColumn(position);
    if (column == clientgrid::kSelect) return CString();
    CString text;
    if (recordset && clientgrid::ComputedCellText(column, *recordset, m_onlyBranches != 0, m_cells, &text)) return text;
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

// Works on a row that has already been added to m_master. The key, address type D and the price
// list, if one is set, go out in a single update at the end; without a key that update is not
// reached.
void CFormClientList::InitNewRecord() {
    if (!m_master || !m_master->IsOnRow()) return;
    CString id;
    if (FAILED(GenerateIdForForm(this, m_master->Table(), CDbfClient::kIdClient, m_idTemplate.Text(), &id))) {
        // Every number of the template is taken: no client without a key.
        (void)m_master->Delete();
        MessageBeep(MB_ICONHAND);
        return;
    }
    m_master->GetField(CDbfClient::kIdClient).SetText(id.Text());
    m_master->GetField(kClientAddressType).SetText(L"D");
    // Read from the settings store for each new client, not from the card's member, so the stored
    // value is the one that counts.
    const CString priceList = CSettingValue(kClientDetailSettings, L"IDPriceList").GetString();
    if (!priceList.IsEmpty()) m_master->GetField(CDbfClient::kIdPriceList).SetText(priceList.Text());
    UpdateOrTell(*m_master, m_hWnd);
}

void CFormClientList::SortByColumn(int position, int mode, int sortType) {
    const int column = m_columns.PositionToColumn(position);
    if (column >= clientgrid::kFirstUnsortable) return;  // computed cells and the comment
    // Compared as text, 10 would come before 9; as decimals the order is 9, 10.
    if (column == clientgrid::kId && m_numericIds) sortType = FT_DECIMAL;
    CFormRecordsetFilter::SortByColumn(position, mode, sortType);
}

// ---- Property page ------------------------------------------------------------------

CFormClientList::CPropertyPage::CPropertyPage() : CFormWnd(IDD_CLIENT_LIST_PAGE, kStyleAutoExchange, 0) {
    m_mode |= kModeNoAccessCheck;
    m_style |= kStyleRefit;
    m_contextName = "client_detail_property";
}


// The form comes from the entry in g_formParameter and is cast only after IsKindOf has confirmed
// its class. Without an entry, or with another kind of form, the result is null and both callers
// do nothing.
CFormClientList* CFormClientList::CPropertyPage::Edited() const {
    auto* entry = static_cast<SwitchPage*>(g_formParameter);
    auto* form = entry ? static_cast<CFormWnd*>(entry->parameter) : nullptr;
    return form && form->IsKindOf("CFormClientList") ? static_cast<CFormClientList*>(form) : nullptr;
}

int CFormClientList::CPropertyPage::ExchangeData(int direction) {
    CFormClientList* list = Edited();
    if (!m_hWnd || !list) return 0;
    // The same calls serve both directions: zero fills the controls from the list, nonzero takes
    // their values back into it.
    CDX dx(m_hWnd, direction);
    dx.ExchangeCheckInt(IDC_CLIENT_NUMERIC_IDS, list->m_numericIds);
    dx.ExchangeText(GetDlgItem(m_hWnd, IDC_CLIENT_ID_TEMPLATE), list->m_idTemplate);
    dx.ExchangeCheckInt(IDC_CLIENT_ONLY_BRANCHES, list->m_onlyBranches);
    return 1;
}

void CFormClientList::CPropertyPage::PersistSettings(int direction) {
    // The list stores the values itself, so they land under its settings path and not under this
    // page's context name.
    if (CFormClientList* list = Edited()) list->PersistSettings(direction);
}
