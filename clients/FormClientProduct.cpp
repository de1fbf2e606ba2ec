/*
 * Lists the product listing rows for the client that ClientListCursor stands on, together with two
 * check boxes stored in that client's record. ResetFilter passes the client, its parent and both
 * stored switches to clientlisting::FilterRows, which works on the same SharedProductListCursor
 * that the grid was given. FormatCellText leaves the cell text to clientlisting::CellText.
 * ExchangeData loads the boxes from the client or saves them to it, and SwitchesEnabled decides
 * whether they can be clicked.
 */
#include "clients/FormClientProduct.h"

#include "clients/ClientCardRules.h"
#include "clients/ClientListing.h"
#include "clients/FormClientDetail.h"
#include "framework/UpdateOrTell.h"
#include "resources/ClientPersonsIds.h"
#include "resources/ListFormIds.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormClientProduct, CFormRecordsetFilter);

namespace {

constexpr unsigned kPageStyle = 0x98DA000;  // the list keeps its top below the switches
constexpr int kMenuId = 79;

// Every column reads the listed product's IDProduct; all but the first make their text from it.
GridColumn Column(unsigned kind) { return GridColumnOf(CDbfProductList::kIdProduct, kind); }

// The columns share one field and differ just by their index, which CellText uses to tell them
// apart. Their order therefore has to match the column numbers in clientlisting.
GridColumn g_columns[clientlisting::kColumnCount] = {
    Column(GridColumn::kKindText),     Column(GridColumn::kKindComputed), Column(GridColumn::kKindComputed),
    Column(GridColumn::kKindComputed), Column(GridColumn::kKindComputed), Column(GridColumn::kKindComputed),
    Column(GridColumn::kKindComputed), Column(GridColumn::kKindComputed), Column(GridColumn::kKindComputed),
    Column(GridColumn::kKindComputed), Column(GridColumn::kKindComputed),
};
GridDescriptor g_grid = {IDS_CLIENT_PRODUCT_COLUMNS, clientlisting::kColumnCount, g_columns, nullptr, kPageStyle,
                         IDD_CLIENT_PRODUCT, kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

// Pairs a check box with the client column that stores it. The loading, saving and enabling loops
// run over kSwitches, so a further switch of this sort needs one more entry there.
struct Switch {
    int controlId;
    int column;
};
constexpr Switch kSwitches[] = {{IDC_CLIENT_PRODUCT_LISTED, CDbfClient::kProductList},
                                {IDC_CLIENT_PRODUCT_GLOBAL, CDbfClient::kGlobalList}};

}  // namespace

CFormClientProduct::CFormClientProduct() : CFormRecordsetFilter(&g_grid, &SharedProductListCursor) {
    StampClassRecord();
    m_contextName = "form_client_product";
    m_mode |= kModeFollowParent;
}

void CFormClientProduct::ResetFilter() {
    if (!ClientListCursor.IsOnRow()) {
        // The cursor is shared and keeps its filter, so returning without this call would leave
        // the previous client's rows listed.
        clientlisting::FilterRows(SharedProductListCursor, L"", L"", false, false);
        return;
    }
    const CString idClient = ClientListCursor.GetField(CDbfClient::kIdClient).GetText();
    const CString idParent = ClientListCursor.GetField(CDbfClient::kIdParent).GetText();
    clientlisting::FilterRows(SharedProductListCursor, idClient.Text(), idParent.Text(),
                              ClientListCursor.GetField(CDbfClient::kProductList).GetInt() != 0,
                              ClientListCursor.GetField(CDbfClient::kGlobalList).GetInt() != 0);
}

CString CFormClientProduct::FormatCellText(CRecordset* recordset, CRecordset*, int position) {
    // Position is the place on screen; CellText needs the column's own index.
    const int column = m_columns.PositionToColumn(position);
    return recordset ? clientlisting::CellText(*recordset, column) : CString();
}

bool CFormClientProduct::SwitchesEnabled() {
    // Both must hold: the detail form allows the listing control, and this page is in change mode.
    return g_formClientDetail.IsControlEnabled(clientcard::Control::Listing) && (m_mode & kModeChange);
}

void CFormClientProduct::EnableControls(int enable) {
    CFormRecordsetFilter::EnableControls(enable);
    if (!m_hWnd) return;
    const bool switches = SwitchesEnabled();
    for (const Switch& s : kSwitches) EnableWindow(GetDlgItem(m_hWnd, s.controlId), switches);
    // The list follows the boxes as they stand on screen, not the stored fields, and is disabled
    // when neither is ticked.
    if (m_list.m_hWnd)
        EnableWindow(m_list.m_hWnd, IsDlgButtonChecked(m_hWnd, IDC_CLIENT_PRODUCT_LISTED) == BST_CHECKED ||
                                        IsDlgButtonChecked(m_hWnd, IDC_CLIENT_PRODUCT_GLOBAL) == BST_CHECKED);
}

int CFormClientProduct::ExchangeData(int direction) {
    if (m_hWnd && ClientListCursor.IsOnRow()) {
        bool changed = false;
        for (const Switch& s : kSwitches) {
            CField& field = ClientListCursor.GetField(s.column);
            if (!direction) {
                CheckDlgButton(m_hWnd, s.controlId, field.GetInt() ? BST_CHECKED : BST_UNCHECKED);
                continue;
            }
            const int ticked = IsDlgButtonChecked(m_hWnd, s.controlId) == BST_CHECKED ? 1 : 0;
            // Both sides are reduced to 0 or 1 before comparing, so a stored 5 with a ticked box
            // counts as unchanged and is not rewritten as 1.
            if (ticked == (field.GetInt() ? 1 : 0)) continue;
            field.SetInt(ticked);
            changed = true;
        }
        // One update covers both switches, and none is made when neither differs from the record.
        if (changed) UpdateOrTell(ClientListCursor, m_hWnd);  // written at once
        if (!direction) {
            const bool switches = SwitchesEnabled();
            for (const Switch& s : kSwitches) EnableWindow(GetDlgItem(m_hWnd, s.controlId), switches);
        }
    }
    return CFormRecordsetFilter::ExchangeData(direction);
}

LRESULT CFormClientProduct::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (id == IDC_CLIENT_PRODUCT_LISTED && HIWORD(wParam) == BN_CLICKED) {
        if (m_list.m_hWnd) EnableWindow(m_list.m_hWnd, IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED);
        return 1;
    }
    // A high word of 0 is a button click or menu choice and 1 an accelerator; higher notification
    // codes go on to the base. OK and Cancel both discard, and differ just in the result, 1 or 2.
    if ((id == IDOK || id == IDCANCEL) && HIWORD(wParam) <= 1) {
        // Listing rows come from the server: what was changed here is not kept.
        (void)SharedProductListCursor.DiscardTableChanges();
        (void)CloseListForm(this, id == IDOK ? 1 : 2);
        return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}
