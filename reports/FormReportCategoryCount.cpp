/*
 * Fills a work table with pieces and amounts for the period in the two date pickers and shows it
 * as a list. Compute writes the rows into m_rows, and the grid descriptor says which table column
 * each cell reads. Three cells have no table column of their own: they carry the category key,
 * which FormatCellText turns into product texts through m_products. Activate resets that lookup
 * before the base class brings the form up, so product texts are read afresh on every visit.
 */
#include "reports/FormReportCategoryCount.h"

#include "app/CommandBarButtons.h"
#include "products/FormProductDetail.h"
#include "reports/ReportNumbers.h"
#include "resources/ReportIds.h"
#include "tables/ProductTables.h"
#include "tables/WorkTableObjects.h"

DEFINE_CLASS_RECORD(CFormReportCategoryCount, CFormRecordsetFilter);

CFormReportCategoryCount g_formReportCategoryCount;

namespace {

using Report = CCategoryCountReport;

constexpr unsigned kListStyle = 0x98D8001;
constexpr int kMenuId = 79;
// Command bar: filter row, clear filters | apply | export.
constexpr unsigned kButtons = 0x2818;
constexpr unsigned kSeparators = 0xC;
constexpr int kProductComment = 24;
constexpr int kProductNickname = 20;

constexpr unsigned kText = GridColumn::kKindText;
constexpr unsigned kComputed = GridColumn::kKindComputed;
constexpr unsigned kNumber = static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagRight;

enum Cell : int {
    kCellCategory, kCellName, kCellComment, kCellNickname, kCellCode, kCellRequested, kCellDelivered, kCellBase,
    kCellVat, kCellTotal, kCellCount
};

// The entries must stand in the order of Cell, because FormatCellText tells cells apart by their
// index here. Name, comment and nickname point at the category column too, since that column holds
// the key their text is looked up by.
GridColumn g_columns[] = {
    GridColumnOf(Report::kColumnCategory, kText | GridColumn::kFlagLink, 0, reinterpret_cast<uintptr_t>(&g_formProductDetail)),
    GridColumnOf(Report::kColumnCategory, kComputed),
    GridColumnOf(Report::kColumnCategory, kComputed),
    GridColumnOf(Report::kColumnCategory, kComputed),
    GridColumnOf(Report::kColumnCode, kText),
    GridColumnOf(Report::kColumnRequested, kNumber),
    GridColumnOf(Report::kColumnDelivered, kNumber),
    GridColumnOf(Report::kColumnBase, kNumber),
    GridColumnOf(Report::kColumnVat, kNumber),
    GridColumnOf(Report::kColumnTotal, kNumber),
};
// Compares the number of entries only, so the order of the two lists has to be kept by hand.
static_assert(sizeof(g_columns) / sizeof(g_columns[0]) == kCellCount);

GridDescriptor g_grid = {IDS_REPORT_CATEGORY_COLUMNS, kCellCount, g_columns, nullptr, kListStyle, IDD_REPORT_CATEGORIES,
                         kMenuId, IDC_REPORT_CATEGORIES_LIST, 0, 0, 0};

}  // namespace

CFormReportCategoryCount::CFormReportCategoryCount()
    : CReportListForm(&g_grid, nullptr), m_products(&g_dbfProduct, CDbfProduct::kIdProduct) {
    StampClassRecord();
    m_contextName = "form_report_category_count";
}

INT_PTR CFormReportCategoryCount::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    BindWorkTable(m_rows, g_dbfReportCategoryCount);
    const INT_PTR result = CReportListForm::OnInitDialog(wParam, creation);
    // Cleared after the base call, so nothing that call puts into m_mode can bring the two bits
    // back; the rows are computed and not meant for editing.
    m_mode &= ~static_cast<unsigned>(kModeAdd | kModeDelete);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    return result;
}

int CFormReportCategoryCount::Activate(CFormWnd* previous, unsigned flags) {
    m_products.Reset();
    return CReportListForm::Activate(previous, flags);
}

void CFormReportCategoryCount::Compute() {
    // Binds again rather than relying on OnInitDialog, because a computation may also run without
    // a window; the period then stays as ReportPeriod constructs it.
    BindWorkTable(m_rows, g_dbfReportCategoryCount);
    ReportPeriod period;
    if (m_hWnd)
        period = ReportPeriod::FromPickers(GetDlgItem(m_hWnd, IDC_REPORT_CATEGORIES_FROM),
                                           GetDlgItem(m_hWnd, IDC_REPORT_CATEGORIES_TO));
    Report::Compute(m_rows, period);
}

void CFormReportCategoryCount::Discard() { (void)m_rows.DiscardTableChanges(); }

CString CFormReportCategoryCount::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    // Position is the place in the shown list and cell the index in g_columns, so the tests hold
    // when columns are shown in another order.
    const int cell = m_columns.PositionToColumn(position);
    if (cell == kCellName || cell == kCellComment || cell == kCellNickname) {
        if (!recordset || !recordset->IsOnRow()) return CString();
        // The last choice is the fallback: cell 2 gives column 24, while cell 3 fails both tests
        // and gives column 20.
        const int column = cell == kCellName ? CDbfProduct::kName : cell == kCellComment ? kProductComment : kProductNickname;
        return m_products.Text(recordset->GetField(Report::kColumnCategory).GetText().Text(), column);
    }
    const CString text = CReportListForm::FormatCellText(recordset, value, position);
    // Pieces show their fraction only as far as it goes.
    return cell == kCellRequested || cell == kCellDelivered ? reportnumbers::TrimmedText(text) : text;
}
