/*
 * Edits the organisation side of the card's client and lists the clients related to it. Two
 * recordsets share the work: ClientListCursor stands on the card's client and takes the edits,
 * while m_clients only feeds the list. The address type steers the page: F lists the clients below
 * this one, any other type the client above it. The address buttons change the row and end in
 * Refresh, which writes it and loads the page again. To show another client the page leaves a row
 * ID in m_path and navigates; OnCardActivated then moves ClientListCursor there.
 */
#include "clients/FormClientParent.h"

#include <string>

#include "app/CommandBarButtons.h"
#include "clients/ActivityLinks.h"
#include "clients/FormClientList.h"
#include "database/Criteria.h"
#include "database/IdGenerator.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "foundation/DX.h"
#include "framework/DetailCommand.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "resources/ActivityIds.h"
#include "resources/StringIds.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"

namespace {

using clientcard::Control;

// The list keeps its place below the organisation fields; the fields and the list go below the
// page's command bar.
constexpr unsigned kPageStyle = 0x90D8001;
// Fields are reached by position, so these numbers have to match the column order of the client
// table.
constexpr int kRowId = 0;
constexpr int kSyncStat = 1;
constexpr int kAddressType = 9;
constexpr int kName2 = 47;
constexpr int kParentName = 43;
constexpr int kParentStreet = 44;
constexpr int kParentCity = 45;
constexpr int kParentZip = 46;
constexpr int kName3 = 48;

// Ties a control to a column. The group is the card's lock that decides both whether the control
// is enabled and whether SaveFields reads it.
struct Edit {
    int controlId;
    int column;
    Control group;
};
// Loading, enabling and saving all loop over this table, so a field added here takes part in all
// three.
constexpr Edit kEdits[] = {{IDC_PARENT_ID, CDbfClient::kIdParent, Control::ClientId},
                           {IDC_PARENT_NAME, kParentName, Control::Address},
                           {IDC_PARENT_NAME3, kName3, Control::Address},
                           {IDC_PARENT_STREET, kParentStreet, Control::Address},
                           {IDC_PARENT_CITY, kParentCity, Control::Address},
                           {IDC_PARENT_ZIP, kParentZip, Control::Address}};

GridDescriptor* ParentGrid() {
    static GridColumn columns[clientgrid::kColumnCount];
    static GridDescriptor descriptor = [] {
        clientgrid::FillColumns(columns, false);
        return clientgrid::MakeDescriptor(columns, kPageStyle, IDD_CLIENT_PARENT, IDC_PARENT_LIST, 0);
    }();
    return &descriptor;
}

// Gives 0 when the definition is absent or the column lies beyond its fields. EM_LIMITTEXT takes 0
// as its largest limit, so such a field can still be typed into.
int ColumnWidth(int column) {
    const TABLE_DEFINITION* d = g_dbfClient.Definition();
    return d && column < d->fieldCount ? d->layout.descriptors[column].length : 0;
}

// Reads the card's client, not a row of the page's list. Off a row it gives an empty text, so
// callers can compare without checking first.
CString Text(int column) {
    return ClientListCursor.IsOnRow() ? ClientListCursor.GetField(column).GetText() : CString();
}

// True when some client holds the key (deleted rows included: a key is never given twice).
bool ClientExists(const wchar_t* idClient) {
    // A recordset of its own, so the search leaves the card's cursor and the page's list where
    // they are.
    CRecordsetMaster clients(&g_dbfClient);
    clients.SetCriteria(CDbfClient::kIdClient, std::make_unique<CCriteriaString>(idClient), 0, true);
    return clients.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) > 0;
}

bool HasBranches(const wchar_t* idClient) {
    // A search for an empty IDParent would match the clients that have no organisation, so an
    // empty ID is answered at once.
    if (!idClient || !*idClient) return false;
    CRecordsetMaster clients(&g_dbfClient);
    replication::ResetRecordsetCriteria(clients, false);
    clients.SetCriteria(CDbfClient::kIdParent, std::make_unique<CCriteriaString>(idClient), 0, true);
    return clients.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) > 0;
}

}  // namespace

CFormClientDetail::CFormParent g_formClientParent;

CFormClientDetail::CFormParent::CFormParent()
    : CFormRecordsetFilter(ParentGrid(), &m_clients, nullptr, &g_formClientDetail), m_clients(&g_dbfClient) {
    m_contextName = "form_client_parent";
    m_mode |= kModeFollowParent | kModeRowsOpenDetail;
    // The base was given the master before the member was built.
    m_cursor.Attach(&m_clients, &g_dbfClient);
}

INT_PTR CFormClientDetail::CFormParent::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, 0x2, 0, 0);  // new
    return result;
}

// Members are destroyed before the base class. The base's cursor has to let go of m_clients here,
// or it would point at a destroyed recordset.
CFormClientDetail::CFormParent::~CFormParent() { m_cursor.Attach(nullptr, nullptr); }

CString CFormClientDetail::CFormParent::CurrentAddressType() { return Text(kAddressType); }

int CFormClientDetail::CFormParent::Activate(CFormWnd* previous, unsigned flags) {
    // New and delete as the client list allows them.
    const unsigned rights = kModeAdd | kModeDelete;
    // The second argument limits the change to these two flags. They are taken over at every
    // activation, and NewClient relies on kModeAdd.
    SetModeFlags(g_formClientList.Mode() & rights, rights);
    return CFormRecordsetFilter::Activate(previous, flags);
}

// For client K1 of type F the criterion is IDParent = K1, which gives its branches. For branch K2
// with IDParent K1 it is IDClient = K1, which gives its organisation. An empty type goes the
// second way too.
void CFormClientDetail::CFormParent::ResetFilter() {
    replication::ResetRecordsetCriteria(m_clients, false);
    if (CurrentAddressType().Equals(L"F"))
        m_clients.SetCriteria(CDbfClient::kIdParent, std::make_unique<CCriteriaString>(Text(CDbfClient::kIdClient).Text()),
                              0, true);
    else
        m_clients.SetCriteria(CDbfClient::kIdClient, std::make_unique<CCriteriaString>(Text(CDbfClient::kIdParent).Text()),
                              0, true);
}

CString CFormClientDetail::CFormParent::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const int column = m_columns.PositionToColumn(position);
    if (column == clientgrid::kSelect) return CString();
    CString text;
    // The limit to branches is passed as false here, whatever the client list's own setting says.
    if (recordset && clientgrid::ComputedCellText(column, *recordset, false, m_cells, &text)) return text;
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

int CFormClientDetail::CFormParent::ExchangeData(int direction) {
    if (direction) {
        SaveFields();
        return CFormRecordsetFilter::ExchangeData(1);
    }
    // The address type is settled first, because the check boxes below and ResetFilter both read
    // it from the row.
    if (ClientListCursor.IsOnRow()) {
        const CString stored = Text(kAddressType);
        // Set only when it differs from the stored type: SaveFields takes a modified field as a
        // reason to write, and a client merely looked at should cause no write.
        const CString type = organisation::DefaultAddressType(stored.Text(), Text(CDbfClient::kIdParent).Text(),
                                                              HasBranches(Text(CDbfClient::kIdClient).Text()));
        // Marked changed; written with the row's next write.
        if (!type.Equals(stored.Text())) ClientListCursor.GetField(kAddressType).SetText(type.Text());
    }
    if (m_hWnd) {
        for (const Edit& e : kEdits) {
            SendDlgItemMessageW(m_hWnd, e.controlId, EM_LIMITTEXT, ColumnWidth(e.column), 0);
            SetDlgItemTextW(m_hWnd, e.controlId, Text(e.column).Text());
        }
        const CString type = CurrentAddressType();
        CheckDlgButton(m_hWnd, IDC_PARENT_BILLING, type.Equals(L"F") ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(m_hWnd, IDC_PARENT_DELIVERY, type.Equals(L"D") ? BST_CHECKED : BST_UNCHECKED);
        EnableControls(1);
    }
    m_cells.Reset();
    return m_hWnd ? CFormRecordsetFilter::ExchangeData(0) : 1;
}

void CFormClientDetail::CFormParent::EnableControls(int enable) {
    // The argument reaches only the base class; the page's own controls follow the card's locks
    // and the row instead.
    CFormRecordsetFilter::EnableControls(enable);
    if (!m_hWnd) return;
    for (const Edit& e : kEdits) EnableWindow(GetDlgItem(m_hWnd, e.controlId), g_formClientDetail.IsControlEnabled(e.group));
    EnableWindow(GetDlgItem(m_hWnd, IDC_PARENT_COPY), g_formClientDetail.IsControlEnabled(Control::Address));
    // The address type is the server's once the client was sent.
    const bool unsent = ClientListCursor.IsOnRow() && Text(kSyncStat).Equals(L"N");
    // These two follow the sync state alone: with N they stay enabled even where the card locks
    // the address fields.
    EnableWindow(GetDlgItem(m_hWnd, IDC_PARENT_BILLING), unsent);
    EnableWindow(GetDlgItem(m_hWnd, IDC_PARENT_DELIVERY), unsent);
}

void CFormClientDetail::CFormParent::SaveFields() {
    if (!ClientListCursor.IsOnRow()) return;
    bool changed = false;
    if (m_hWnd) {
        for (const Edit& e : kEdits) {
            // A locked field is passed over, so the text in its control cannot reach the row. An
            // equal text is not set either, which keeps the row unmarked.
            if (!g_formClientDetail.IsControlEnabled(e.group)) continue;
            const std::wstring text = GetDlgItemString(m_hWnd, e.controlId);
            CField& field = ClientListCursor.GetField(e.column);
            if (field.GetText().Equals(text.c_str())) continue;
            field.SetText(text.c_str());
            changed = true;
        }
        const bool billing = IsDlgButtonChecked(m_hWnd, IDC_PARENT_BILLING) == BST_CHECKED;
        const bool delivery = IsDlgButtonChecked(m_hWnd, IDC_PARENT_DELIVERY) == BST_CHECKED;
        // With neither box checked the stored type stays; with both, billing wins.
        if (billing || delivery) {
            const wchar_t* type = billing ? L"F" : L"D";
            if (!Text(kAddressType).Equals(type)) {
                ClientListCursor.GetField(kAddressType).SetText(type);
                changed = true;
            }
        }
    }
    // The default address type set at load is written with the page as well; a page only looked at
    // writes nothing (a write marks the client for the next exchange).
    if (changed || ClientListCursor.GetField(kAddressType).IsModified()) UpdateOrTell(ClientListCursor, m_hWnd);
}

void CFormClientDetail::CFormParent::Refresh() {
    // Written before the reload, which shows the row as it then stands. The reload may mark a new
    // default address type, and that waits for the next write.
    UpdateOrTell(ClientListCursor, m_hWnd);
    (void)ExchangeData(0);
}

void CFormClientDetail::CFormParent::ChooseBilling() {
    if (!ClientListCursor.IsOnRow()) return;
    ClientListCursor.GetField(CDbfClient::kIdParent).SetText(L"");
    if (m_hWnd) {
        CheckDlgButton(m_hWnd, IDC_PARENT_BILLING, BST_CHECKED);
        CheckDlgButton(m_hWnd, IDC_PARENT_DELIVERY, BST_UNCHECKED);
        // The control is emptied along with the field: SaveFields copies the control into the row
        // and would otherwise bring the old organisation back.
        SetDlgItemTextW(m_hWnd, IDC_PARENT_ID, L"");
    }
    SaveFields();
    // Needed when there is no window, as SaveFields then reads no check boxes.
    ClientListCursor.GetField(kAddressType).SetText(L"F");
    Refresh();
}

void CFormClientDetail::CFormParent::ChooseDelivery() {
    if (!ClientListCursor.IsOnRow()) return;
    if (m_hWnd) {
        CheckDlgButton(m_hWnd, IDC_PARENT_BILLING, BST_UNCHECKED);
        CheckDlgButton(m_hWnd, IDC_PARENT_DELIVERY, BST_CHECKED);
    }
    // Runs before the chooser, so the typed fields are kept even if the choice is cancelled. The
    // chosen ID is set afterwards, where the old text of the ID control can no longer overwrite
    // it.
    SaveFields();
    ClientListCursor.GetField(kAddressType).SetText(L"D");
    CString chosen;
    if (ChooseClient(true, &chosen) == 1 && !chosen.IsEmpty())
        ClientListCursor.GetField(CDbfClient::kIdParent).SetText(chosen.Text());
    Refresh();
}

void CFormClientDetail::CFormParent::CopyOwnAddress() {
    if (!ClientListCursor.IsOnRow()) return;
    // Has to come before the copying; afterwards it would put the old control texts back over the
    // copied values.
    SaveFields();
    const struct {
        int from;
        int to;
    } copies[] = {{CDbfClient::kName, kParentName}, {kName2, kName3}, {CDbfClient::kStreet, kParentStreet},
                  {CDbfClient::kCity, kParentCity}, {CDbfClient::kZip, kParentZip}};
    for (const auto& c : copies) {
        const CString value = ClientListCursor.GetField(c.from).GetText();
        // An empty source leaves its target alone: a client without a ZIP of its own keeps the ZIP
        // entered for the organisation.
        if (!value.IsEmpty()) ClientListCursor.GetField(c.to).SetText(value.Text());
    }
    Refresh();
}

// From organisation K1 the new row gets type D and IDParent K1. From branch K2 the new row gets
// type F, and K2's own IDParent is set to the new ID.
bool CFormClientDetail::CFormParent::NewClient() {
    if (!ClientListCursor.IsOnRow() || !(m_mode & kModeAdd)) return false;
    SaveFields();
    // Taken before AddNew, which moves ClientListCursor to the new row; read later, these would
    // describe the new client.
    const CString current = Text(CDbfClient::kIdClient);
    const CString currentRowId = Text(kRowId);
    const bool organisation = CurrentAddressType().Equals(L"F");
    // The page's own template, else the one of the client list.
    CString listTemplate = CSettingValue(L"Forms\\form_client_list", L"IDTemplate").GetString();
    if (listTemplate.IsEmpty()) listTemplate.LoadResourceText(g_hInstance, IDS_IDTEMPLATE_210);
    auto generate = [this, &listTemplate](CString* out) {
        return SUCCEEDED(GenerateIdForForm(this, &g_dbfClient, CDbfClient::kIdClient, listTemplate.Text(), out));
    };
    CString id;
    if (organisation) {
        if (!generate(&id)) id.Empty();
    } else {
        // Empty when no ID could be given, the same sign of failure as in the branch case above.
        id = organisation::NewOrganisationId(current.Text(), ClientExists, generate);
    }
    // Tested before a row is added or the branch is given a new organisation.
    if (id.IsEmpty()) {
        // Every number of the template is taken: no client without a key.
        MessageBeep(MB_ICONHAND);
        return false;
    }
    // The client to come back to; forgotten again if no row can be added.
    m_path.Remember(currentRowId.Text());
    if (!organisation) {
        // The branch points at its new organisation first.
        ClientListCursor.GetField(CDbfClient::kIdParent).SetText(id.Text());
        // Written now because AddNew takes the cursor off this row.
        UpdateOrTell(ClientListCursor, m_hWnd);
    }
    if (!ClientListCursor.AddNew()) {
        m_path.Clear();
        return false;
    }
    ClientListCursor.GetField(CDbfClient::kIdClient).SetText(id.Text());
    if (organisation) {
        ClientListCursor.GetField(CDbfClient::kIdParent).SetText(current.Text());
        ClientListCursor.GetField(kAddressType).SetText(L"D");
    } else {
        ClientListCursor.GetField(kAddressType).SetText(L"F");
    }
    UpdateOrTell(ClientListCursor, m_hWnd);
    // Read after AddNew, so this is the new client's row ID, the one OnCardActivated is to find.
    m_path.SetPending(ClientListCursor.GetField(kRowId).GetText().Text());
    if (g_mainFrameForm) (void)g_mainFrameForm->Navigate(&g_formClientDetail, kNavShowNew, nullptr);
    return true;
}

bool CFormClientDetail::CFormParent::OpenClient(int row) {
    // Refused while another client is pending or the card has no current row. The move below
    // affects m_clients only; the card's cursor stays until OnCardActivated.
    if (!m_path.CanOpen() || !ClientListCursor.IsOnRow()) return false;
    if (!MoveToRow(&m_clients, row)) return false;
    // The row ID is handed over, since a row number of this list means nothing in
    // ClientListCursor.
    const CString target = m_clients.GetField(kRowId).GetText();
    if (!m_path.Open(Text(kRowId).Text(), target.Text())) return false;
    if (g_mainFrameForm) (void)g_mainFrameForm->Navigate(&g_formClientDetail, 2, nullptr);
    return true;
}

void CFormClientDetail::CFormParent::OpenDetailForm(int row) {
    // Here -1 stands for the selection, which has to be exactly one row.
    if (row == -1) {
        const std::vector<int> rows = SelectedRows();
        if (rows.size() != 1) return;
        row = rows[0];
    }
    (void)OpenClient(row);
}

void CFormClientDetail::CFormParent::OnCardActivated() {
    // An empty text means nothing is pending, and the card stays on its client.
    const CString rowId = m_path.Advance();
    if (!rowId.IsEmpty()) (void)ClientListCursor.Find(rowId.Text(), ColumnKey(kRowId));
}

LRESULT CFormClientDetail::CFormParent::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Asked first, so that closing, stepping and the orders act on the whole card and do not end
    // in the list handling of the base class.
    if (IsCardCommand(wParam)) return g_formClientDetail.OnCommand(wParam, lParam);
    // BN_CLICKED is 0, so clicks, menu items and accelerators pass, while notifications of the
    // edit fields go on to the base class.
    if (code == BN_CLICKED || code <= 1) {
        switch (id) {
        case IDC_PARENT_BILLING: ChooseBilling(); return 1;
        case IDC_PARENT_DELIVERY: ChooseDelivery(); return 1;
        case IDC_PARENT_COPY: CopyOwnAddress(); return 1;
        // Taken from the base class, because a new client here also needs its link to the current
        // one, an address type and the way back.
        case kCmdAdd: (void)NewClient(); return 1;
        default: break;
        }
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}
