/*
 * Shows the list of stocks on the stock module's header cursor and leads from it to a stock's grid
 * or its property form. Adding a stock runs from OnCommand through NewStock to AddNewRow, while
 * InitNewRecord fills the row and reports success through m_newId. Opening a row hands the stock's
 * ID to g_formStockDetail before the switch.
 */
#include "stock/FormStock.h"

#include "database/IdGenerator.h"
#include "database/Replication.h"
#include "foundation/DateTime.h"
#include "framework/FrameworkState.h"
#include "resources/GridIds.h"
#include "resources/ListFormIds.h"
#include "resources/StockForms2Ids.h"
#include "stock/FormStockDetail.h"
#include "stock/FormStockDocList.h"
#include "stock/FormStockProperty.h"
#include "stock/ModStock.h"
#include "stock/StockDocRules.h"
#include "stock/StockIdTemplatePage.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CFormStock, CFormStockGridBase);

namespace {

using Stock = CDbfStock;

constexpr unsigned kListStyle = 0x98FA000;
// Command bar: new, delete | filter, clear filter.
constexpr unsigned kButtons = 0x1E;
// Bit 2 puts a separator before the third button, between the delete and filter groups.
constexpr unsigned kSeparators = 0x4;

GridColumn g_columns[] = {
    GridColumnOf(Stock::kIdStock, static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagLink, 0,
                 reinterpret_cast<uintptr_t>(&g_formStockProperty)),
    GridColumnOf(Stock::kLabel), GridColumnOf(Stock::kType), GridColumnOf(Stock::kComment),
};

GridDescriptor g_grid = {IDS_STOCK_LIST_COLUMNS, 4, g_columns, nullptr, kListStyle, IDD_LIST_FORM, IDM_BACK_OK_BAR,
                         IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

}  // namespace

CFormStock g_formStock;

CFormStock::CFormStock() : CFormStockGridBase(&g_grid, &g_formStockDetail, kButtons, kSeparators) {
    StampClassRecord();
    m_contextName = "form_stock";
    m_mode |= kModeRowsOpenDetail;
}

// The stock grid narrows the module to one stock: the list shows them all again at every activation.
CRecordsetMaster& CFormStock::ModuleCursor() { return StockModule().HeaderCursor; }

// BindModule comes first because it provides m_master, which is dereferenced next.
void CFormStock::ResetFilter() {
    BindModule();
    replication::ResetRecordsetCriteria(*m_master, false);
}

// Sets m_newId as its only sign of success. When no ID can be generated it returns before Update,
// and m_newId stays empty.
void CFormStock::InitNewRecord() {
    m_newId.Empty();
    CRecordsetMaster& stocks = *m_master;
    CString id;
    const CString idTemplate = CStockIdTemplatePage::GetTemplate(0, StockDocString(0, stockdoc::kEntryTemplate).Text());
    if (FAILED(GenerateId(stocks.Table(), Stock::kIdStock, idTemplate.Text(), &id)) || id.IsEmpty()) return;
    // SetText takes a terminated string, so the single letter is given a zero behind it.
    const wchar_t type[2] = {CModStock::kTypeLetters[0], 0};
    const wchar_t state[2] = {CModStock::kStateLetters[0], 0};
    stocks.GetField(Stock::kIdStock).SetText(id.Text());
    stocks.GetField(Stock::kType).SetText(type);
    stocks.GetField(Stock::kState).SetText(state);
    stocks.GetField(Stock::kDate).SetDateTime(CDateTime::Now());
    // The ID is published after the row is stored, so NewStock does not open the property form for
    // a stock that failed to save.
    if (stocks.Update()) m_newId = id;
}

// m_newId is cleared before the row is added, so an ID left from an earlier call cannot pass for a
// new one.
CString CFormStock::NewStock() {
    BindModule();
    m_newId.Empty();
    AddNewRow(true);
    if (m_newId.IsEmpty()) return m_newId;
    (void)g_formStockProperty.ShowRecord(m_newId.Text());
    return m_newId;
}

// Row -1 stands for the selection, which must then be exactly one row; with none or several
// nothing opens.
void CFormStock::OpenDetailForm(int row) {
    if (row == -1) {
        const std::vector<int> rows = SelectedRows();
        if (rows.size() != 1) return;
        row = rows[0];
    }
    if (!m_master || !MoveToRow(m_master, row)) return;
    // Must precede the base call: the detail form selects its stock by IdStock when it is
    // activated.
    g_formStockDetail.IdStock = m_master->GetField(Stock::kIdStock).GetText();
    CFormRecordsetFilter::OpenDetailForm(row);
}

LRESULT CFormStock::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // The high word is 0 for menus and button clicks and 1 for accelerators. Higher values are
    // control notifications and go to the base class.
    if (HIWORD(wParam) <= 1) {
        if (id == kCmdAdd) {
            (void)NewStock();
            return 1;
        }
        if (id == IDOK || id == IDCANCEL) {
            (void)CloseListForm(this, id);
            return 1;
        }
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}
