/*
 * Lists clients, their orders, order lines and totals as rows of one work table, told apart by the
 * row type. That type decides which form the ID cell opens and how the title is drawn. The client
 * pattern lives both in the edit field and in m_pattern: ExchangeData writes it into the field
 * before the base class applies the filters, and Compute reads it back from there. ChooseClient
 * only fills the field, so a chosen client takes effect with the next computation.
 */
#include "reports/FormReportOrderDetail.h"

#include "app/CommandBarButtons.h"
#include "app/UserFieldLinks.h"
#include "clients/FormClientDetail.h"
#include "clients/FormClientSelect.h"
#include "products/FormProductDetail.h"
#include "reports/ReportNumbers.h"
#include "resources/ReportIds.h"
#include "tables/ClientTables.h"
#include "tables/WorkTableObjects.h"

DEFINE_CLASS_RECORD(CFormReportOrderDetail, CFormRecordsetFilter);

CFormReportOrderDetail g_formReportOrderDetail;

namespace {

using Report = COrderDetailReport;

constexpr unsigned kListStyle = 0x98D8001;
constexpr int kMenuId = 79;
// Command bar: apply.
constexpr unsigned kButtons = 0x800;

constexpr unsigned kText = GridColumn::kKindText;
constexpr unsigned kNumber = static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagRight;
constexpr unsigned kLink = static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagLink;

// The values index g_columns, so both lists must keep the same order. Type and sequence stay in
// the grid although g_defaultOrder leaves them out.
enum Cell : int { kCellType, kCellId, kCellTitle, kCellQuantity, kCellPrice, kCellSequence, kCellCount };

GridColumn g_columns[] = {
    GridColumnOf(Report::kColumnType, kText),     GridColumnOf(Report::kColumnId, kLink),
    GridColumnOf(Report::kColumnTitle, kText),    GridColumnOf(Report::kColumnQuantity, kText),
    GridColumnOf(Report::kColumnPrice, kNumber),  GridColumnOf(Report::kColumnSequence, kText),
};
static_assert(sizeof(g_columns) / sizeof(g_columns[0]) == kCellCount);

// #RT and #St are not shown at first.
const unsigned char g_defaultOrder[] = {kCellId, kCellTitle, kCellQuantity, kCellPrice, GridDescriptor::kOrderEnd};

GridDescriptor g_grid = {IDS_REPORT_ORDER_DETAIL_COLUMNS, kCellCount, g_columns, g_defaultOrder, kListStyle,
                         IDD_REPORT_ORDER_DETAIL, kMenuId, IDC_REPORT_DETAIL_LIST, 0, 0, 0};

}  // namespace

// The pattern is preset here, so the first ExchangeData has a value to put into the still empty
// field.
CFormReportOrderDetail::CFormReportOrderDetail() : CReportListForm(&g_grid, nullptr), m_pattern(kPresetPattern) {
    StampClassRecord();
    m_contextName = "form_report_order_detail";
}

INT_PTR CFormReportOrderDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    BindWorkTable(m_rows, g_dbfReportOrderDetail);
    const INT_PTR result = CReportListForm::OnInitDialog(wParam, creation);
    m_mode &= ~static_cast<unsigned>(kModeAdd | kModeDelete);
    SetCommandBarButtons(this, kButtons, 0, 0);
    return result;
}

int CFormReportOrderDetail::ExchangeData(int direction) {
    // The pattern goes into its field before the filters are applied again (which computes).
    if (direction == 0 && m_hWnd) SetDlgItemTextW(m_hWnd, IDC_REPORT_DETAIL_CLIENT, m_pattern.Text());
    return CReportListForm::ExchangeData(direction);
}

// Without a window the pattern keeps its latest value, or the preset one, and the period its
// defaults. With a window the field wins, even when it is empty.
void CFormReportOrderDetail::Compute() {
    BindWorkTable(m_rows, g_dbfReportOrderDetail);
    ReportPeriod period;
    if (m_hWnd) {
        // Room for 63 characters and the terminating zero; GetDlgItemTextW cuts longer text to
        // fit.
        wchar_t typed[64] = {};
        GetDlgItemTextW(m_hWnd, IDC_REPORT_DETAIL_CLIENT, typed, 64);
        m_pattern = typed;
        period = ReportPeriod::FromPickers(GetDlgItem(m_hWnd, IDC_REPORT_DETAIL_FROM), GetDlgItem(m_hWnd, IDC_REPORT_DETAIL_TO));
    }
    // The wait cursor covers the computation alone, and the cursor found before it is put back
    // afterwards.
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    Report::Compute(m_rows, m_pattern, period);
    SetCursor(previous);
}

void CFormReportOrderDetail::Discard() { (void)m_rows.DiscardTableChanges(); }

void CFormReportOrderDetail::ChooseClient() {
    CFormClientSelect chooser(1, 0);
    // The field changes only if the dialog ended with 1, its list stands on a client and this form
    // still has a window; otherwise the typed pattern stays. The chooser is a local object, so the
    // ID has to be taken before the method ends.
    if (chooser.RunModalOverMainWindow() == 1 && chooser.m_clients.IsOnRow() && m_hWnd)
        SetDlgItemTextW(m_hWnd, IDC_REPORT_DETAIL_CLIENT, chooser.m_clients.GetField(CDbfClient::kIdClient).GetText().Text());
}

LRESULT CFormReportOrderDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_REPORT_DETAIL_CHOOSE && HIWORD(wParam) == BN_CLICKED) {
        ChooseClient();
        // The click is fully handled here and does not reach the base class.
        return 1;
    }
    return CReportListForm::OnCommand(wParam, lParam);
}

CString CFormReportOrderDetail::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const CString text = CReportListForm::FormatCellText(recordset, value, position);
    // Quantities show their fraction only as far as it goes.
    return m_columns.PositionToColumn(position) == kCellQuantity ? reportnumbers::TrimmedText(text) : text;
}

// One ID column serves three kinds of record, so the form is chosen by the type of the row and not
// by the grid entry. Other cells are ignored and do not go to the base class.
void CFormReportOrderDetail::OpenColumnLink(int row, int position) {
    if (m_columns.PositionToColumn(position) != kCellId || !m_master || !MoveToRow(m_master, row)) return;
    const CString id = m_master->GetField(Report::kColumnId).GetText();
    // A row without an ID has nothing to open.
    if (id.IsEmpty()) return;
    // A client row opens the client, a document row the order and a line row the product. Total
    // rows reach the default branch and open nothing.
    switch (m_master->GetField(Report::kColumnType).GetInt()) {
    case Report::kRowClient: (void)g_formClientDetail.ShowRecord(id.Text()); break;
    case Report::kRowDocument:
        // The order forms answer once they have registered; until then nothing opens.
        if (IUserFieldLinks* links = UserFieldLinks()) (void)links->OpenOrder(id.Text());
        break;
    case Report::kRowLine: (void)g_formProductDetail.ShowRecord(id.Text()); break;
    default: break;
    }
}

// The bold font is made once and kept for as long as ListFont returns the same handle; a new list
// font leads to a new bold one. It copies every property of the list font except the weight.
HFONT CFormReportOrderDetail::BoldFont() {
    HFONT base = ListFont();
    if (m_boldFont && m_boldFontBase == base) return static_cast<HFONT>(m_boldFont.Get());
    LOGFONTW font = {};
    GetObjectW(base, sizeof font, &font);
    font.lfWeight = FW_BOLD;
    m_boldFont.Reset(CreateFontIndirectW(&font));
    m_boldFontBase = base;
    // If the font could not be created, the plain list font is used, and as m_boldFont is then
    // empty, the next call tries again.
    return m_boldFont ? static_cast<HFONT>(m_boldFont.Get()) : base;
}

void CFormReportOrderDetail::GetCellStyle(const wchar_t* text, int position, CellStyle* style) {
    CReportListForm::GetCellStyle(text, position, style);
    // Adds to the style from the base class, and for the title cell only; titles of order lines
    // keep that style unchanged.
    if (m_columns.PositionToColumn(position) != kCellTitle || !m_cursor.IsOnRow()) return;
    switch (m_cursor.GetField(Report::kColumnType).GetInt()) {
    case Report::kRowClient:
        style->font = BoldFont();
        style->text = 0;
        break;
    case Report::kRowDocument:
    // As a COLORREF this is blue, because the highest of the three bytes holds the blue part;
    // orders and totals share it to stand out from the lines between them.
    case Report::kRowTotal: style->text = 0xFF0000; break;
    default: break;
    }
}
