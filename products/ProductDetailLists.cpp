// The product detail's list pages: the product's additional bar codes, its
// stock rows and its price-list rows.
#include <algorithm>
#include <memory>
#include <string>

#include "app/CommandBarButtons.h"
#include "database/Criteria.h"
#include "database/SettingValue.h"
#include "framework/DetailCommand.h"
#include "framework/UpdateOrTell.h"
#include "products/FormProductDetail.h"
#include "products/ModPriceList.h"
#include "products/ProductDetailRules.h"
#include "resources/GridIds.h"
#include "resources/ListFormIds.h"
#include "resources/ProductFormIds.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"

namespace {

constexpr unsigned kListStyle = 0x98FA000;
constexpr int kProductCode = 13;
constexpr int kEuPrice = 22;

// Bar codes (CODE).
constexpr int kCodeProduct = 7;
constexpr int kCodeCode = 8;
constexpr int kCodePcs = 9;
// Stock rows (STDE) and stocks (STCK).
constexpr int kStockId = 7;
constexpr int kStockProduct = 9;
constexpr int kStockPcs = 10;
constexpr int kStockBlocked = 13;
constexpr int kStockClientBlocked = 14;
constexpr int kStockLabel = 12;

// Columns whose text the form makes (sorted as decimals).
const GridColumn kComputed = GridColumnOf(0, GridColumn::kKindComputed);
// The decimal type matters for sorting: as text, 10.00 would come before 9.00.
const GridColumn kComputedDecimal = GridColumnOf(0, GridColumn::kKindComputed, 0, FT_DECIMAL);

GridColumn g_codeColumns[] = {GridColumnOf(kCodeCode, GridColumn::kKindEditText),
                              GridColumnOf(kCodePcs, GridColumn::kKindEditNumber)};
GridDescriptor g_codeGrid = {IDS_BAR_CODE_COLUMNS, 2, g_codeColumns, nullptr, kListStyle, IDD_PRODUCT_BAR_CODES,
                             IDM_BACK_OK_BAR, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

// Computed stock columns: the unit price and the total.
constexpr int kStockUnitPriceColumn = 5;
constexpr int kStockTotalColumn = 6;
constexpr int kStockLabelColumn = 1;
// The order of the entries is what kStockLabelColumn, kStockUnitPriceColumn and kStockTotalColumn
// count on: indexes 1, 5 and 6 here are the computed ones. Moving an entry means changing those
// constants, and adding one means changing the 8 in the descriptor.
GridColumn g_stockColumns[] = {
    GridColumnOf(kStockId), kComputed, GridColumnOf(kStockPcs), GridColumnOf(kStockBlocked),
    GridColumnOf(kStockClientBlocked), kComputedDecimal, kComputedDecimal,
    GridColumnOf(LookupField(0xFF, kEuPrice), GridColumn::kKindText, kStockProduct),
};
GridDescriptor g_stockGrid = {IDS_PRODUCT_STOCK_COLUMNS, 8, g_stockColumns, nullptr, kListStyle, IDD_LIST_FORM,
                              IDM_BACK_OK_BAR, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

// Price-list rows: ID, list name, price, VAT switch, quantity, price and discount of tiers 1-5,
// package name, the product's end price.
constexpr int kFirstTierColumn = 4;
// Three groups of five: descriptor columns 4 to 18 show cells 0 to 14 of a Tiers row, which puts
// the package name at 19 and the end price at 20.
constexpr int kTierColumns = 15;
// Names looked up in the lists and packages: the list's name, the package's name.
constexpr int kPriceListNameColumn = 1;
constexpr int kPackageNameColumn = 19;
constexpr int kPackageKey = 7;
constexpr int kPackageName = 9;
GridColumn g_priceColumns[] = {
    GridColumnOf(CDbfPriceListDetail::kIdPriceList),
    kComputed,
    GridColumnOf(CDbfPriceListDetail::kPriceUnit),
    GridColumnOf(CDbfPriceListDetail::kInclVat),
    kComputedDecimal, kComputedDecimal, kComputedDecimal, kComputedDecimal, kComputedDecimal, kComputedDecimal,
    kComputedDecimal, kComputedDecimal, kComputedDecimal, kComputedDecimal, kComputedDecimal, kComputedDecimal,
    kComputedDecimal, kComputedDecimal, kComputedDecimal,
    kComputed,
    GridColumnOf(LookupField(0xFF, kEuPrice), GridColumn::kKindText, CDbfPriceListDetail::kIdProduct),
};
// Guards the count written by hand in the descriptor below; the column constants above still have
// to be kept in step by hand.
static_assert(sizeof(g_priceColumns) / sizeof(g_priceColumns[0]) == 21);
GridDescriptor g_priceGrid = {IDS_PRODUCT_PRICE_COLUMNS, 21, g_priceColumns, nullptr, kListStyle, IDD_LIST_FORM,
                              IDM_BACK_OK_BAR, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

CString ShownProductId() {
    return g_rsProductList.IsOnRow() ? g_rsProductList.GetField(CDbfProduct::kIdProduct).GetText() : CString();
}

// Rows of the shown product only; no product shown: none at all.
void RestrictToProduct(CRecordsetMaster& rows, int productColumn) {
    rows.SetCriteria(-1, nullptr, 0, true);
    const CString id = ShownProductId();
    // An empty ID is replaced by a control character that no product is expected to have.
    // Comparing with an empty text instead would let through rows whose product column is empty.
    rows.SetCriteria(productColumn, std::make_unique<CCriteriaString>(id.IsEmpty() ? L"\x01" : id.Text(), CCriteria::kEqual),
                     0, true);
}

// The descriptor column shown at a list position; -1 none.
int DescriptorColumn(CFormRecordsetFilter& form, int position) {
    GridColumn* column = form.m_columns.GetColumn(position);
    if (!column || !form.m_descriptor) return -1;
    // The position counts the columns as the list shows them, while the constants count entries of
    // the descriptor. The distance of the column's pointer from the start of the descriptor's
    // array gives the entry, and a pointer outside that array gives -1.
    const ptrdiff_t index = column - form.m_descriptor->columns;
    return index >= 0 && index < form.m_descriptor->columnCount ? static_cast<int>(index) : -1;
}

void AttachOwn(CFormRecordsetFilter& form, CRecordsetMaster& rows, CDatabaseFile* table) {
    // The rows get their table first because the form's cursor is attached on top of them.
    // Whatever is attached already is left alone, so both OnInitDialog and ResetFilter can call
    // this, whichever runs first.
    if (!rows.Table()) rows.Attach(table);
    if (!form.Cursor().Table()) form.Cursor().Attach(&rows, table);
}

}  // namespace

// ---- "Čárové kódy" ----------------------------------------------------------------------------

CFormProductDetail::CFormBarCode::CFormBarCode() : CFormRecordsetFilter(&g_codeGrid, &m_codes) {
    m_contextName = "form_product_detail_bar_code";
    m_mode |= kModeFollowParent | kModeEditSingleClick;
    m_columns.SetDescriptor(&g_codeGrid);
}

INT_PTR CFormProductDetail::CFormBarCode::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    // The cursors must have their table before the base class initialises the list that shows
    // them.
    AttachOwn(*this, m_codes, &g_dbfBarCode);
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SendDlgItemMessageW(m_hWnd, IDC_PRODUCT_EAN, EM_LIMITTEXT, 30, 0);
    // Nový, Odstranit.
    SetCommandBarButtons(this, (1u << 1) | (1u << 2), 0, 0);
    return result;
}

void CFormProductDetail::CFormBarCode::ResetFilter() {
    AttachOwn(*this, m_codes, &g_dbfBarCode);
    RestrictToProduct(m_codes, kCodeProduct);
}

void CFormProductDetail::CFormBarCode::InitNewRecord() {
    // The row takes the shown product's ID before it is saved; without it the row would not meet
    // the criterion set by ResetFilter and would drop out of this list.
    m_codes.GetField(kCodeProduct).SetText(ShownProductId().Text());
    UpdateOrTell(m_codes, m_hWnd);
}

// Puts a scanned code where the keyboard focus is and returns whether it found a place: the
// product's own code box, or the cell being edited. The text is only written into the window;
// storing it is left to the usual saving of that box or cell.
bool CFormProductDetail::CFormBarCode::TakeScannedCode(const wchar_t* text) {
    if (!text || !m_hWnd) return false;
    HWND focus = GetFocus();
    HWND ean = GetDlgItem(m_hWnd, IDC_PRODUCT_EAN);
    if (focus && focus == ean) {
        SetWindowTextW(ean, text);
        return true;
    }
    // The edited cell is shared by all grids, so it counts only when it belongs to this one.
    if (focus && s_cell.grid == this && focus == s_cell.editor) {
        SetWindowTextW(focus, text);
        return true;
    }
    return false;
}

LRESULT CFormProductDetail::CFormBarCode::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (wParam == kCmdScannedText) {
        (void)TakeScannedCode(reinterpret_cast<const wchar_t*>(lParam));
        // A scan counts as handled even when neither field had the focus.
        return 1;
    }
    // Closing and stepping concern the whole product, so they go to the product form; other
    // commands stay with this list.
    if (DetailCommand::Read(wParam).IsCloseOrStep()) return g_formProductDetail.OnCommand(wParam, lParam);
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

// Direction 0 fills the code box from the product's row; another value stores the box in the row.
// Storing needs a current row and the right to change it, the same two conditions that make the
// box writable when it is filled.
int CFormProductDetail::CFormBarCode::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    HWND ean = GetDlgItem(m_hWnd, IDC_PRODUCT_EAN);
    const bool onRow = g_rsProductList.IsOnRow();
    int changed = 0;
    if (!direction) {
        SetWindowTextW(ean, onRow ? g_rsProductList.GetField(kProductCode).GetText().Text() : L"");
        SendMessageW(ean, EM_SETREADONLY, onRow && g_formProductDetail.CanChange() ? FALSE : TRUE, 0);
    } else if (onRow && g_formProductDetail.CanChange()) {
        const int length = GetWindowTextLengthW(ean);
        // One place more than the text is needed, since GetWindowTextW also writes a terminating
        // zero: 13 characters take a buffer of 14, which is cut back to 13 afterwards.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        GetWindowTextW(ean, text.data(), length + 1);
        text.resize(static_cast<size_t>(length));
        CField& code = g_rsProductList.GetField(kProductCode);
        // An unchanged code is not written, so leaving the page does not save the product for
        // nothing and changed stays 0.
        if (!code.GetText().Equals(text.c_str())) {
            code.SetText(text.c_str());
            UpdateOrTell(g_rsProductList, m_hWnd);
            changed = 1;
        }
    }
    // The bitwise operator keeps both results, and the base class exchanges its own data whether
    // or not the code changed.
    return CFormRecordsetFilter::ExchangeData(direction) | changed;
}

// ---- "Sklad" ---------------------------------------------------------------------------------

CFormProductDetail::CFormStock::CFormStock() : CFormRecordsetFilter(&g_stockGrid, &m_rows) {
    m_contextName = "form_product_detail_stock";
    m_mode |= kModeFollowParent;
    // Rows are only viewed here: adding and deleting are switched off.
    m_mode &= ~(kModeAdd | kModeDelete);
    m_columns.SetDescriptor(&g_stockGrid);
}

INT_PTR CFormProductDetail::CFormStock::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    AttachOwn(*this, m_rows, &g_dbfStockDetail);
    // The stock forms value stock by this price list.
    StockValuationPriceList() = CSettingValue(L"Forms\\form_stock_detail", L"IDPricelist").GetString();
    // The valuation price list is set above before the base class runs, because FormatCellText
    // reads it for each unit price and total it makes.
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    // Filtr, Zrušit filtr.
    SetCommandBarButtons(this, (1u << 3) | (1u << 4), 0, 0);
    return result;
}

void CFormProductDetail::CFormStock::ResetFilter() {
    AttachOwn(*this, m_rows, &g_dbfStockDetail);
    RestrictToProduct(m_rows, kStockProduct);
}

// Makes the text of the three computed columns, the label, the unit price and the total; other
// columns go to the base class. Nothing is stored: each call looks the values up again, so the
// cells follow changes of stock and prices.
CString CFormProductDetail::CFormStock::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const int column = DescriptorColumn(*this, position);
    if (column == kStockLabelColumn || column == kStockUnitPriceColumn || column == kStockTotalColumn) {
        if (!recordset || !recordset->IsOnRow()) return CString();
        if (column == kStockLabelColumn) {
            // The look-up uses a cursor of its own, attached on first use, so that finding the
            // stock does not move the row being formatted.
            if (!m_stocks.Table()) m_stocks.Attach(&g_dbfStock);
            const CString idStock = recordset->GetField(kStockId).GetText();
            if (idStock.IsEmpty() || !m_stocks.Find(idStock.Text(), ColumnKey(kStockId), CRecordset::kFindInSlot))
                return CString();
            return m_stocks.GetField(kStockLabel).GetText();
        }
        const CString idProduct = recordset->GetField(kStockProduct).GetText();
        double price = ModPriceList().GetProductNetPrice(idProduct.Text(), StockValuationPriceList().Text());
        // The total is made from the unrounded price, and rounding comes only in PriceText: a
        // price of 12.5 and 4 pieces give 50.00.
        if (column == kStockTotalColumn) price *= recordset->GetField(kStockPcs).GetDouble();
        return productdetail::PriceText(price);
    }
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

// ---- "Ceník" ---------------------------------------------------------------------------------

CFormProductDetail::CFormPriceList::CFormPriceList() : CFormRecordsetFilter(&g_priceGrid, &m_rows) {
    m_contextName = "form_product_detail_price_list";
    m_mode |= kModeFollowParent;
    m_mode &= ~(kModeAdd | kModeDelete);
    m_columns.SetDescriptor(&g_priceGrid);
}

INT_PTR CFormProductDetail::CFormPriceList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    AttachOwn(*this, m_rows, &g_dbfPriceListDetail);
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, 0, 0, 0);
    return result;
}

// Besides restricting the rows, this reads the product's discount tiers into m_tiers once, so that
// FormatCellText need not search the discount table for each of the fifteen tier cells. It has to
// run again whenever another product is shown.
void CFormProductDetail::CFormPriceList::ResetFilter() {
    AttachOwn(*this, m_rows, &g_dbfPriceListDetail);
    RestrictToProduct(m_rows, CDbfPriceListDetail::kIdProduct);
    // The product's tier rows are few: their cells are kept per list and package.
    m_tiers.clear();
    const CString id = ShownProductId();
    // m_tiers has been emptied by now, so with no product shown no cells of the previous one
    // remain.
    if (id.IsEmpty()) return;
    CRecordsetMaster tiers(&g_dbfPriceListDiscount);
    tiers.SetCriteria(CDbfPriceListDiscount::kIdProduct, std::make_unique<CCriteriaString>(id.Text(), CCriteria::kEqual),
                      0, true);
    // When the slot cannot be built, the tier cells stay blank and the rest of the list still
    // works.
    if (tiers.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) < 0) return;
    for (bool on = tiers.MoveFirst(); on; on = tiers.MoveNext()) {
        Tiers row;
        row.key = tiers.GetField(CDbfPriceListDiscount::kIdPriceList).GetText();
        // The tab keeps the two IDs apart: without it, list 1 with package 23 and list 12 with
        // package 3 would share a key. FormatCellText joins its key in the same way, so the two
        // must change together.
        row.key.AppendText(L"\t");
        row.key.AppendString(tiers.GetField(CDbfPriceListDiscount::kIdPackage).GetText());
        // The table holds a tier's three values side by side, but the list shows them grouped by
        // kind, so the index is turned round. For tier 2 and part 1 the cell is 1 + 5 = 6, shown
        // in descriptor column 4 + 6 = 10.
        for (int k = 1; k <= 5; ++k)
            for (int part = 0; part < 3; ++part)
                row.cells[(k - 1) + 5 * part] = tiers.GetField(CDbfPriceListDiscount::TierColumn(k) + part).GetText();
        m_tiers.push_back(row);
    }
}

CString CFormProductDetail::CFormPriceList::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const int column = DescriptorColumn(*this, position);
    if (column == kPriceListNameColumn || column == kPackageNameColumn) {
        if (!recordset || !recordset->IsOnRow()) return CString();
        const bool list = column == kPriceListNameColumn;
        // Lists and packages each have their own cursor, attached to its table on first use. The
        // same steps serve both; only the table and the columns differ.
        CRecordsetMaster& names = list ? m_lists : m_packages;
        if (!names.Table()) names.Attach(list ? static_cast<CDatabaseFile*>(&g_dbfPriceList) : &g_dbfPriceListPackage);
        const CString key =
            recordset->GetField(list ? CDbfPriceListDetail::kIdPriceList : CDbfPriceListDetail::kIdPackage).GetText();
        const int keyColumn = list ? CDbfPriceList::kIdPriceList : kPackageKey;
        // A row without a list or package, or with one that is not found, shows an empty name.
        if (key.IsEmpty() || !names.Find(key.Text(), ColumnKey(keyColumn), CRecordset::kFindInSlot)) return CString();
        return names.GetField(list ? CDbfPriceList::kName : kPackageName).GetText();
    }
    if (column >= kFirstTierColumn && column < kFirstTierColumn + kTierColumns) {
        if (!recordset || !recordset->IsOnRow()) return CString();
        CString key = recordset->GetField(CDbfPriceListDetail::kIdPriceList).GetText();
        key.AppendText(L"\t");
        key.AppendString(recordset->GetField(CDbfPriceListDetail::kIdPackage).GetText());
        // The first matching row wins, so if a list and package occur twice, the one that came
        // first in natural order is shown. Without a match the cell stays empty.
        for (const Tiers& row : m_tiers)
            if (row.key.Equals(key.Text())) return row.cells[column - kFirstTierColumn];
        return CString();
    }
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}
