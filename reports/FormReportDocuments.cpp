/*
 * Lists closed orders and cash documents for the period and check boxes chosen above the list.
 * ChosenRequest gathers the controls, Compute hands that request to CDocumentsReport to fill
 * m_rows, and ShowPreview prints the list under a subtitle made from the same request. Client
 * details are not in the rows: FormatCellText fetches them by client ID through m_clients, which
 * Activate resets on every visit. The kind stored in a row decides how its document cell looks and
 * which form a click on it opens.
 */
#include "reports/FormReportDocuments.h"

#include "app/CommandBarButtons.h"
#include "app/CurrentUser.h"
#include "app/UserFieldLinks.h"
#include "clients/FormClientDetail.h"
#include "documents/FormCashDetail.h"
#include "framework/FrameworkState.h"
#include "reports/ReportPreview.h"
#include "resources/ReportIds.h"
#include "tables/ClientTables.h"
#include "tables/WorkTableObjects.h"

DEFINE_CLASS_RECORD(CFormReportDocuments, CFormRecordsetFilter);

CFormReportDocuments g_formReportDocuments;

namespace {

using Work = CDocumentsReport::Column;

constexpr unsigned kListStyle = 0x98D8001;
constexpr int kMenuId = 79;
// Command bar: apply | preview.
constexpr unsigned kButtons = 0x1800;
constexpr unsigned kSeparators = 0x2;
constexpr int kClientIco = 30;

constexpr unsigned kText = GridColumn::kKindText;
constexpr unsigned kComputed = GridColumn::kKindComputed;
constexpr unsigned kNumber = static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagRight;
constexpr unsigned kLink = static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagLink;

// These are indexes into g_columns, not columns of the work table; g_defaultOrder lists them too,
// so moving an entry here means moving its line in g_columns as well.
enum Cell : int {
    kCellType, kCellDocument, kCellClient, kCellName, kCellCity, kCellIco, kCellDate, kCellAmount, kCellAmountVat,
    kCellSequence, kCellKind, kCellComment, kCellStreet, kCellZip, kCellCount
};

// Six entries read the client column: one shows the ID itself as a link, and the five computed
// ones use it as the key for name, city, ICO, street and zip. The document entry names no form,
// because the form depends on the kind of the row; OpenColumnLink picks it.
GridColumn g_columns[] = {
    GridColumnOf(Work::kColumnType, kText),
    GridColumnOf(Work::kColumnDocument, kLink),
    GridColumnOf(Work::kColumnClient, kLink, 0, reinterpret_cast<uintptr_t>(&g_formClientDetail)),
    GridColumnOf(Work::kColumnClient, kComputed),
    GridColumnOf(Work::kColumnClient, kComputed),
    GridColumnOf(Work::kColumnClient, kComputed),
    GridColumnOf(Work::kColumnDate, kText),
    GridColumnOf(Work::kColumnAmount, kNumber),
    GridColumnOf(Work::kColumnAmountVat, kNumber),
    GridColumnOf(Work::kColumnSequence, kNumber),
    GridColumnOf(Work::kColumnKind, kNumber),
    GridColumnOf(Work::kColumnComment, kText),
    GridColumnOf(Work::kColumnClient, kComputed),
    GridColumnOf(Work::kColumnClient, kComputed),
};
static_assert(sizeof(g_columns) / sizeof(g_columns[0]) == kCellCount);

// ID Klienta, #St and #Frm are not shown at first.
const unsigned char g_defaultOrder[] = {kCellType, kCellDocument, kCellAmount, kCellAmountVat, kCellName, kCellCity,
                                        kCellIco, kCellDate, kCellComment, kCellStreet, kCellZip,
                                        GridDescriptor::kOrderEnd};

GridDescriptor g_grid = {IDS_REPORT_DOCUMENTS_COLUMNS, kCellCount, g_columns, g_defaultOrder, kListStyle,
                         IDD_REPORT_DOCUMENTS, kMenuId, IDC_REPORT_DOCUMENTS_LIST, 0, 0, 0};

bool Checked(HWND form, int id) { return form && IsDlgButtonChecked(form, id) == BST_CHECKED; }

}  // namespace

CFormReportDocuments::CFormReportDocuments()
    : CReportListForm(&g_grid, nullptr), m_clients(&g_dbfClient, CDbfClient::kIdClient) {
    StampClassRecord();
    m_contextName = "form_documents_report";
}

INT_PTR CFormReportDocuments::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    BindWorkTable(m_rows, g_dbfReportDocuments);
    // The captions always come from the program's own column list.
    m_columns.DeleteSetting(L"ColNames");
    // Comes after the binding and the removed caption setting, so both are in place when the base
    // class sets up the dialog.
    const INT_PTR result = CReportListForm::OnInitDialog(wParam, creation);
    m_mode &= ~static_cast<unsigned>(kModeAdd | kModeDelete);
    // Only the orders box is set here; the other two keep the state the dialog template gives
    // them.
    CheckDlgButton(m_hWnd, IDC_REPORT_DOCUMENTS_ORDERS, BST_CHECKED);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    return result;
}

int CFormReportDocuments::Activate(CFormWnd* previous, unsigned flags) {
    m_clients.Reset();
    return CReportListForm::Activate(previous, flags);
}

// Compute and Subtitle both go through here, and the controls are read anew on each call. Without
// a window the result is a request as its own defaults make it, so Compute can run before the
// dialog exists.
CDocumentsReport::Request CFormReportDocuments::ChosenRequest() const {
    CDocumentsReport::Request request;
    if (!m_hWnd) return request;
    request.period =
        ReportPeriod::FromPickers(GetDlgItem(m_hWnd, IDC_REPORT_DOCUMENTS_FROM), GetDlgItem(m_hWnd, IDC_REPORT_DOCUMENTS_TO));
    request.orders = Checked(m_hWnd, IDC_REPORT_DOCUMENTS_ORDERS);
    request.allTypes = Checked(m_hWnd, IDC_REPORT_DOCUMENTS_ALL);
    request.cash = Checked(m_hWnd, IDC_REPORT_DOCUMENTS_CASH);
    return request;
}

CString CFormReportDocuments::Subtitle() const {
    CString text = ChosenRequest().period.Subtitle();
    CString issued;
    issued.LoadResourceText(g_hInstance, IDS_REPORT_ISSUED_BY);
    text.AppendString(issued);
    text.AppendString(g_currentUser.m_name);
    return text;
}

void CFormReportDocuments::Compute() {
    BindWorkTable(m_rows, g_dbfReportDocuments);
    CDocumentsReport::Compute(m_rows, ChosenRequest());
}

void CFormReportDocuments::Discard() { (void)m_rows.DiscardTableChanges(); }

void CFormReportDocuments::ShowPreview() { CReportPreview::Show(this, IDS_REPORT_DOCUMENTS_TITLE, Subtitle()); }

// Cells of the client lookup leave the switch with a column of the client table; every other cell
// returns from the default branch with the text the base class gives. For example, the city cell
// sets column to CDbfClient::kCity, and the client ID in the row then selects the record to read
// it from.
CString CFormReportDocuments::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const int cell = m_columns.PositionToColumn(position);
    int column = -1;
    switch (cell) {
    case kCellName: column = CDbfClient::kName; break;
    case kCellCity: column = CDbfClient::kCity; break;
    case kCellIco: column = kClientIco; break;
    case kCellStreet: column = CDbfClient::kStreet; break;
    case kCellZip: column = CDbfClient::kZip; break;
    default: return CReportListForm::FormatCellText(recordset, value, position);
    }
    if (!recordset || !recordset->IsOnRow()) return CString();
    const CString& client = recordset->GetField(Work::kColumnClient).GetText();
    // A row without a client gives an empty cell and is never looked up.
    return client.IsEmpty() ? CString() : m_clients.Text(client.Text(), column);
}

// Only the document cell is handled here. The client link goes to the base class, as its grid
// entry already names the form to open.
void CFormReportDocuments::OpenColumnLink(int row, int position) {
    if (m_columns.PositionToColumn(position) != kCellDocument) {
        CReportListForm::OpenColumnLink(row, position);
        return;
    }
    // The row clicked has to become the current one in m_master before its fields are read; if
    // that fails, nothing opens.
    if (!m_master || !MoveToRow(m_master, row)) return;
    const CString document = m_master->GetField(Work::kColumnDocument).GetText();
    switch (m_master->GetField(Work::kColumnKind).GetInt()) {
    case CDocumentsReport::kKindOrder:
        // The order forms answer once they have registered; until then nothing opens.
        if (IUserFieldLinks* links = UserFieldLinks()) (void)links->OpenOrder(document.Text());
        break;
    case CDocumentsReport::kKindCash: (void)g_formCashDetail.ShowRecord(document.Text()); break;
    default: break;
    }
}

// Runs after the base class and replaces its text colour and font for every cell, starting from
// black in the list font, so colours set by the base class do not survive. Later steps then change
// only links and amounts.
void CFormReportDocuments::GetCellStyle(const wchar_t* text, int position, CellStyle* style) {
    CReportListForm::GetCellStyle(text, position, style);
    style->text = 0;
    style->font = ListFont();
    // Off a row there are no fields to judge by, and the cell stays black.
    if (!m_cursor.IsOnRow()) return;
    const int cell = m_columns.PositionToColumn(position);
    if (cell == kCellDocument || cell == kCellClient) {
        const CString kind = m_cursor.GetField(Work::kColumnKind).GetText();
        // The link look depends on the kind of the row, not on the cell alone. A row of another
        // kind keeps plain text in both cells, although the columns are marked as links.
        if (kind.Equals(L"1") || kind.Equals(L"2")) {
            style->font = LinkFont();
            style->text = 0xFF0000;
        }
    } else if (cell == kCellAmount) {
        const CString& amount = m_cursor.GetField(Work::kColumnAmount).GetText();
        // The sign is taken from the first character of the stored text. Read as COLORREF values,
        // with red in the lowest byte, "-150" turns red and "150" green; "0" is green as well, and
        // an empty amount stays black.
        if (!amount.IsEmpty()) style->text = amount[0] == L'-' ? 0x0000FF : 0x00FF00;
    }
}
