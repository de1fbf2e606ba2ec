/*
 * Shows the product rows of one stock and values them by a configurable price list. IdStock has to
 * be set before activation, which selects that stock in the module; ResetFilter then narrows the
 * detail cursor to the stock the header cursor stands on. Prices are not stored in the rows but
 * worked out whenever a cell is formatted. StockNetPrice and StockPriceText are free functions, so
 * other stock code can value products the same way.
 */
#include "stock/FormStockDetail.h"

#include <commctrl.h>

#include "app/FormSoundSettings.h"
#include "database/SettingValue.h"
#include "foundation/DateTime.h"
#include "framework/FormSwitchWnd.h"
#include "framework/FrameworkState.h"
#include "products/FormProductDetail.h"
#include "products/Gs1Code.h"
#include "products/ModPriceList.h"
#include "resources/GridIds.h"
#include "resources/ListFormIds.h"
#include "resources/StockForms2Ids.h"
#include "stock/FormStockDocList.h"
#include "products/ProductServices.h"
#include "stock/FormStockItemDetail.h"
#include "stock/ModStock.h"
#include "stock/PCStock.h"
#include "stock/StockDocRules.h"
#include "tables/ProductTables.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CFormStockDetail, CFormStockGridBase);

namespace {

using Row = CDbfStockDetail;

constexpr unsigned kListStyle = 0x98FA000;
// Command bar: add, delete | filter, clear filter | export | print.
constexpr unsigned kButtons = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 13) | (1u << 14);
constexpr unsigned kSeparators = (1u << 2) | (1u << 4) | (1u << 5);  // before the 3rd, 5th and 6th button
constexpr int kProductLookup = 0xFF;
constexpr int kProductNickname = 20;
constexpr int kProductEuPrice = 22;
constexpr int kProductComment = 24;

GridColumn Number(int column) {
    return GridColumnOf(static_cast<uint16_t>(column),
                        static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagRight | GridColumn::kFlagTrimZeros);
}
GridColumn Product(int field) {
    return GridColumnOf(LookupField(kProductLookup, field), GridColumn::kKindText, Row::kIdProduct);
}
// Has no table field behind it and serves both price columns; FormatCellText tells the two apart
// by column number.
const GridColumn kPrice = GridColumnOf(0, static_cast<unsigned>(GridColumn::kKindComputed) | GridColumn::kFlagRight, 0,
                                       FT_DECIMAL);

GridColumn g_columns[] = {
    GridColumnOf(Row::kIdProduct), Product(CDbfProduct::kName), Product(kProductComment), Product(kProductNickname),
    Number(Row::kStockPcs),        Number(Row::kBlocked),       Number(Row::kClientBlocked), kPrice,
    kPrice,                        Product(kProductEuPrice),    Product(CDbfProduct::kCode),
};
// The Column enum must run parallel to g_columns, as FormatCellText compares against its values.
// The check covers the count but not the order, so a moved column needs the enum changed too.
static_assert(sizeof(g_columns) / sizeof(g_columns[0]) == CFormStockDetail::kColumnCount);

GridDescriptor g_grid = {IDS_STOCK_GRID_COLUMNS, CFormStockDetail::kColumnCount, g_columns, nullptr, kListStyle,
                         IDD_LIST_FORM, IDM_BACK_OK_BAR, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

constexpr const wchar_t* kPriceListSetting = L"IDPricelist";

}  // namespace

CFormStockDetail g_formStockDetail;

GridDescriptor* StockGridDescriptor() { return &g_grid; }

double StockNetPrice(const wchar_t* idProduct) {
    return ModPriceList().GetProductNetPrice(idProduct, StockValuationPriceList().Text());
}

CString StockPriceText(double value) {
    CString text;
    FormatQuantity(4, 0, value, text);
    return text;
}

CFormStockDetail::CFormStockDetail() : CFormStockGridBase(&g_grid, nullptr, kButtons, kSeparators) {
    StampClassRecord();
    m_contextName = "form_stock_detail";
    // Switches the add, delete and change modes off from the start; ExchangeData sets the mode
    // letters again from the rule of kind 0.
    m_mode &= ~(kModeAdd | kModeDelete | kModeChange);
}

CFormStockDetail::~CFormStockDetail() {
    if (m_menu) DestroyMenu(m_menu);
}

CRecordsetMaster& CFormStockDetail::ModuleCursor() { return StockModule().DetailCursor; }

// A nonzero direction saves the price list, 0 loads it. Without a settings path the current price
// list stays in use.
void CFormStockDetail::PersistSettings(int direction) {
    CFormRecordsetFilter::PersistSettings(direction);
    const CString path = SettingsStorePath();
    if (path.IsEmpty()) return;
    CSettingValue setting(path.Text(), kPriceListSetting);
    if (direction) (void)setting.SetString(StockValuationPriceList().Text());
    else StockValuationPriceList() = setting.GetString();
}

// The document state and kind are global, so they are reset here lest values from a stock document
// remain in force. The stock is selected before the base call because ResetFilter reads it from
// the header cursor.
int CFormStockDetail::Activate(CFormWnd* previous, unsigned flags) {
    CurrentStockDocState = 0;
    CurrentStockDocKind = 0;
    (void)StockModule().SelectStock(IdStock.Text(), 1);
    // The form can be activated many times, so the earlier menu is released before its handle is
    // overwritten.
    if (m_menu) DestroyMenu(m_menu);
    m_menu = LoadMenuW(g_hInstance, MAKEINTRESOURCEW(GetStockDocKindInfo(0).detailMenu));
    return CFormStockGridBase::Activate(previous, flags);
}

int CFormStockDetail::ExchangeData(int direction) {
    // A stock's own rows are never edited here: the rule of kind 0 grants no mode letters.
    m_mode = (m_mode & ~stockdoc::kModeLetters) | (GetStockDocStateRule(0, 0).detailFlags & stockdoc::kModeLetters);
    const int result = CFormRecordsetFilter::ExchangeData(direction);
    // Runs after the mode has been replaced, so the buttons can follow the new letters.
    UpdateCommandBarButtons();
    return result;
}

// Takes the stock from the module's header cursor and not from IdStock. If the cursor is on no
// row, the key is an empty string.
void CFormStockDetail::ResetFilter() {
    BindModule();
    CModStock& stocks = StockModule();
    const CString idStock = stocks.HeaderCursor.IsOnRow() ? stocks.HeaderCursor.GetField(CDbfStock::kIdStock).GetText()
                                                          : CString();
    CModStock::SetRecordsetKeyCriterion(stocks.DetailCursor, idStock.Text());
}

CString CFormStockDetail::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    // The position on screen is mapped to the column number first, because the column manager can
    // give columns another place.
    const int column = m_columns.PositionToColumn(position);
    if (column == kColUnitPrice || column == kColTotalPrice) {
        // Without a current row there is no product to price, so the cell stays blank.
        if (!recordset || !recordset->IsOnRow()) return CString();
        const CString idProduct = recordset->GetField(Row::kIdProduct).GetText();
        double price = StockNetPrice(idProduct.Text());
        // The total is the unit price times the pieces in stock: 2.5 with 4 pieces gives 10.
        // Rounding is left to the text, so the product is formed from the unrounded price.
        if (column == kColTotalPrice) price *= recordset->GetField(Row::kStockPcs).GetDouble();
        return StockPriceText(price);
    }
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

// Opens the items of the row's product for this stock, whichever cell was activated. Products
// without serial numbers or batches have no items to show, so nothing happens for them.
void CFormStockDetail::ActivateCell(int row, int position, int doubleClick) {
    (void)position;
    (void)doubleClick;
    if (row < 0 || !m_master || !MoveToRow(m_master, row)) return;
    const CString product = m_master->GetField(Row::kIdProduct).GetText();
    if (!ProductHasSerialsOrBatches(product.Text())) return;
    // The context has to be set before Navigate shows the form.
    g_formStockItemDetail.SetContext(IdStock.Text(), nullptr, product.Text());
    if (g_mainFrameForm) (void)g_mainFrameForm->Navigate(&g_formStockItemDetail, 0, nullptr);
}

// The sound and the result tell whether the code could be read as a product, not whether this
// stock holds it: a known product without a row here still returns 1.
int CFormStockDetail::OnScannedCode(const wchar_t* text) {
    CString product, batch;
    double count = 0;
    CDateTime expiry;
    if (!text || ParseGs1Code(text, product, count, batch, expiry) == 0 || product.IsEmpty()) {
        g_formSoundSettings.PlayNotGetScanCode();
        return 0;
    }
    g_formSoundSettings.PlayGetScanCode();
    (void)SelectRowHolding(m_cursor, Row::kIdProduct, product.Text());
    return 1;
}

// Finds a client's stock through kIdDoc, which holds the client's ID for such stocks. If several
// match, the first one is shown; if none does, IdStock keeps its value and the page is told so
// through found.
int CFormStockDetail::ShowClientStock(CFormSwitchWnd* card, const wchar_t* idClient) {
    bool found = false;
    if (idClient && *idClient) {
        CRecordsetMaster stocks(&g_dbfStock);
        stocks.SetCriteria(CDbfStock::kIdDoc, std::make_unique<CCriteriaString>(idClient, CCriteria::kEqual), 0, true);
        if (stocks.MoveFirst(true)) {
            IdStock = stocks.GetField(CDbfStock::kIdStock).GetText();
            found = true;
        }
    }
    ShowStockCardPage(card, this, found);
    return found ? 1 : 0;
}

// The report is given the form's own detail cursor, so the column filters and the sort order are
// applied again after the preview.
void CFormStockDetail::Print() {
    CPCStock report(StockModule());
    if (report.HasSettings()) report.ExchangeSettings(0);
    (void)report.AttachTable("form_stock_detail", &StockModule().DetailCursor, &g_grid);
    (void)report.Preview(this);
    (void)ApplyColumnFilters((m_mode & kModeSorted) != 0);
}

LRESULT CFormStockDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Compared as a whole and before the word split, since here lParam carries a pointer to the
    // scanned text. A code that names no product is passed on to the base class.
    if (wParam == kCmdScannedText) {
        if (OnScannedCode(reinterpret_cast<const wchar_t*>(lParam))) return 1;
        return CFormRecordsetFilter::OnCommand(wParam, lParam);
    }
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) <= 1) {
        if (id == kCmdPrint) {
            Print();
            return 1;
        }
        // Both ways of leaving are handled here, and the identifier is passed on so that
        // CloseListForm can tell them apart.
        if (id == IDOK || id == IDCANCEL) {
            (void)CloseListForm(this, id);
            return 1;
        }
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}
