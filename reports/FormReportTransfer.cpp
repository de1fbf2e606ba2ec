/*
 * Shows one client's transfer report as a filterable list. A static grid description says which
 * cells come straight from the work table, and the form supplies the others by looking products
 * up. Applying or resetting the filters in the base class leads to Compute, which has
 * CTransferReport refill the work table and then brings the dialog's controls into line with the
 * result. The chosen client ID ties the steps together: the client button sets or clears it, and
 * the next computation reads it. The work table must be bound before its rows are used.
 */
#include "reports/FormReportTransfer.h"

#include "app/CommandBarButtons.h"
#include "clients/FormClientSelect.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "framework/FrameworkState.h"
#include "products/FormProductDetail.h"
#include "reports/ReportPreview.h"
#include "reports/TransferReport.h"
#include "resources/ReportIds.h"
#include "tables/ClientTables.h"
#include "tables/ProductTables.h"
#include "tables/WorkTableObjects.h"

DEFINE_CLASS_RECORD(CFormReportTransfer, CFormRecordsetFilter);

CFormReportTransfer g_formReportTransfer;

namespace {

using Work = CTransferReport::Column;

constexpr unsigned kListStyle = 0x98D8001;
constexpr int kMenuId = 79;
// Command bar: filter row, clear filters | preview | export.
constexpr unsigned kButtons = 0x3018;
constexpr unsigned kSeparators = 0xC;
constexpr int kProductComment = 24;
constexpr int kProductNickname = 20;

constexpr unsigned kComputed = GridColumn::kKindComputed;
constexpr unsigned kNumber = static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagRight;

// These values index g_columns, so the two lists must keep the same order; the assertion below
// checks only their length.
enum Cell : int { kCellId, kCellName, kCellComment, kCellNickname, kCellVisit, kCellTransfer, kCellDifference, kCellLines, kCellCount };

// The first four columns all carry the product ID. The three computed ones get their text in
// FormatCellText, which therefore has to tell them apart by cell and not by field.
GridColumn g_columns[] = {
    GridColumnOf(Work::kColumnProduct, static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagLink, 0,
                 reinterpret_cast<uintptr_t>(&g_formProductDetail)),
    GridColumnOf(Work::kColumnProduct, kComputed),
    GridColumnOf(Work::kColumnProduct, kComputed),
    GridColumnOf(Work::kColumnProduct, kComputed),
    GridColumnOf(Work::kColumnVisit, kNumber),
    GridColumnOf(Work::kColumnTransfer, kNumber),
    GridColumnOf(Work::kColumnDifference, kNumber),
    GridColumnOf(Work::kColumnLines, kNumber),
};
static_assert(sizeof(g_columns) / sizeof(g_columns[0]) == kCellCount);

GridDescriptor g_grid = {IDS_REPORT_TRANSFER_COLUMNS, kCellCount, g_columns, nullptr, kListStyle, IDD_REPORT_TRANSFER,
                         kMenuId, IDC_REPORT_TRANSFER_LIST, 0, 0, 0};

}  // namespace

CFormReportTransfer::CFormReportTransfer()
    : CReportListForm(&g_grid, nullptr), m_products(&g_dbfProduct, CDbfProduct::kIdProduct) {
    StampClassRecord();
    m_contextName = "form_transfer_report";
}

INT_PTR CFormReportTransfer::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    BindWorkTable(m_rows, g_dbfReportTransfer);
    const INT_PTR result = CReportListForm::OnInitDialog(wParam, creation);
    // Cleared after the base handler has run, so that it can't leave either bit set.
    m_mode &= ~static_cast<unsigned>(kModeAdd | kModeDelete);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    return result;
}

int CFormReportTransfer::Activate(CFormWnd* previous, unsigned flags) {
    m_products.Reset();
    return CReportListForm::Activate(previous, flags);
}

void CFormReportTransfer::Compute() {
    // Compute needs an attached table whichever path leads here; when the binding already exists,
    // this returns at once.
    BindWorkTable(m_rows, g_dbfReportTransfer);
    CDateTime end;
    const CTransferReport::Result result = CTransferReport::Compute(m_rows, m_client, &end);
    // The rows are refilled even without a window; only the controls below need one.
    if (!m_hWnd) return;
    CheckDlgButton(m_hWnd, IDC_REPORT_TRANSFER_CLIENT, m_client.IsEmpty() ? BST_UNCHECKED : BST_CHECKED);
    CString line;
    if (!m_client.IsEmpty()) {
        CRecordset* client = nullptr;
        CKeyLookup clients(&g_dbfClient, CDbfClient::kIdClient);
        // A client that the lookup doesn't find is shown by its bare ID.
        if ((client = clients.Find(m_client.Text())) != nullptr)
            line.Format(L"%s,%s,%s", client->GetField(CDbfClient::kName).GetText().Text(),
                        client->GetField(CDbfClient::kStreet).GetText().Text(),
                        client->GetField(CDbfClient::kCity).GetText().Text());
        else
            line = m_client;
    }
    SetDlgItemTextW(m_hWnd, IDC_REPORT_TRANSFER_CLIENT_TEXT, line.Text());
    CString visit;
    // For the other results the text stays empty, which clears a date left by an earlier client.
    if (result == CTransferReport::kComputed) {
        end.SetKind(CDateTime::kDateAndTime);
        if (CString* text = end.Format()) visit = *text;
    }
    SetDlgItemTextW(m_hWnd, IDC_REPORT_TRANSFER_VISIT, visit.Text());
    if (result == CTransferReport::kNoVisit) {
        CString text;
        text.LoadResourceText(g_hInstance, IDS_REPORT_NO_VISIT);
        text.Format(nullptr, m_client.Text());
        seams::ShowMessageBox(m_hWnd, text.Text(), GetApplicationName(), MB_OK);
    }
}

void CFormReportTransfer::Discard() { (void)m_rows.DiscardTableChanges(); }

void CFormReportTransfer::ShowPreview() { CReportPreview::Show(this, IDS_REPORT_TRANSFER_TITLE, CString()); }

void CFormReportTransfer::ChooseClient() {
    CFormClientSelect chooser(1, 0);
    // Any result other than 1, or a chooser without a current row, also clears the previous
    // client; the next Compute then gets kNoClient and leaves the list empty.
    if (chooser.RunModalOverMainWindow() == 1 && chooser.m_clients.IsOnRow())
        m_client = chooser.m_clients.GetField(CDbfClient::kIdClient).GetText();
    else
        m_client.Empty();
    (void)ExchangeData(0);
}

LRESULT CFormReportTransfer::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_REPORT_TRANSFER_CLIENT && HIWORD(wParam) == BN_CLICKED) ChooseClient();
    return CReportListForm::OnCommand(wParam, lParam);
}

CString CFormReportTransfer::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    // The position is turned into a column index first, since the Cell values follow the order of
    // g_columns.
    const int cell = m_columns.PositionToColumn(position);
    if (cell == kCellName || cell == kCellComment || cell == kCellNickname) {
        if (!recordset || !recordset->IsOnRow()) return CString();
        const int column = cell == kCellName ? CDbfProduct::kName : cell == kCellComment ? kProductComment : kProductNickname;
        return m_products.Text(recordset->GetField(Work::kColumnProduct).GetText().Text(), column);
    }
    return CReportListForm::FormatCellText(recordset, value, position);
}
