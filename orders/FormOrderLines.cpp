/*
 * Runs the grid of an order's lines. g_rsOrderDetail is the master recordset, filtered to the
 * header's order; the grid paints from it through m_cursor, while edits and scans go to the order
 * module, which changes quantity, discount or price and is then asked to check the total limits.
 * Activate must have run before cells are shown, since it points the stock cursors at the
 * document's stocks. Saving can take the shared cursors off their rows, so the code keeps ids and
 * finds the rows again afterwards.
 */
#include "orders/FormOrderLines.h"

#include <commctrl.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/FormSoundSettings.h"
#include "clients/ClientProductList.h"
#include "database/Criteria.h"
#include "database/Replication.h"
#include "foundation/DX.h"
#include "framework/CtlCommandBar.h"
#include "framework/FrameworkState.h"
#include "orders/FormOrderDetail.h"
#include "orders/FormOrderItem.h"
#include "orders/FormQuickEntry.h"
#include "orders/FormQuickEntrySettings.h"
#include "orders/ModOrder.h"
#include "orders/OrderDocumentSteps.h"
#include "orders/OrderMessages.h"
#include "products/FormProductDetail.h"
#include "products/Gs1Code.h"
#include "products/ProductServices.h"
#include "products/ModPriceList.h"
#include "products/ProductIdSettings.h"
#include "resources/GridIds.h"
#include "resources/StringIds.h"
#include "resources/ListFormIds.h"
#include "resources/OrderCloseIds.h"
#include "resources/OrderFormIds.h"
#include "resources/OrderLineIds.h"
#include "resources/OrderModuleIds.h"
#include "stock/ModStock.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/DbfGroup.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CFormOrderLines, CFormRecordsetFilter);

namespace {

using Line = CDbfOrderDetail;
using Prod = CDbfProduct;
using PriceList = CDbfPriceList;

constexpr unsigned kListStyle = 0x98FA000;
constexpr int kProductLookup = 0xFF;
// Code-list columns (IDGroup, Name).
constexpr int kGroupId = 7, kGroupName = 8;
// Proposal columns.
constexpr int kPropIdClient = 7, kPropIdProduct = 8, kPropOrderPcs = 10;
const wchar_t kQuantityChars[] = L"0123456789,.-";
const wchar_t kPriceChars[] = L"0123456789,.-";

GridColumn Field(int field, unsigned kind = GridColumn::kKindText) {
    return GridColumnOf(static_cast<uint16_t>(field), kind);
}
GridColumn Number(int field) {
    return GridColumnOf(static_cast<uint16_t>(field),
                        static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagRight | GridColumn::kFlagTrimZeros);
}
// The accepted characters travel as a raw pointer in the column's extra value, so the string
// passed must live as long as the grid; both callers' strings are static arrays.
GridColumn EditNumber(int field, const wchar_t* chars) {
    return GridColumnOf(static_cast<uint16_t>(field),
                        static_cast<unsigned>(GridColumn::kKindEditNumber) | GridColumn::kFlagRight |
                            GridColumn::kFlagTrimZeros,
                        0, reinterpret_cast<uintptr_t>(chars));
}
// Shows a product field looked up through a key column of the line. The key defaults to the line's
// product; the bonus name column passes kIdProductBonus to reach another product with the same
// lookup.
GridColumn Product(int field, unsigned kind = GridColumn::kKindText, int key = Line::kIdProduct) {
    return GridColumnOf(LookupField(kProductLookup, field), kind, static_cast<uint16_t>(key));
}
// The bound field does not decide what is shown: FormatCellText recognises the kind and takes the
// text from CellText by the column's index.
GridColumn Computed(int field = Line::kIdProduct) {
    return GridColumnOf(static_cast<uint16_t>(field), static_cast<unsigned>(GridColumn::kKindComputed) | GridColumn::kFlagRight);
}
GridColumn ComputedText(int field = Line::kIdProduct) {
    return GridColumnOf(static_cast<uint16_t>(field), static_cast<unsigned>(GridColumn::kKindComputed) | GridColumn::kFlagLeft);
}
GridColumn ProductLink() {
    GridColumn c = GridColumnOf(Line::kIdProduct, static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagLink);
    // The cast to CObject* comes before the conversion to an integer so that the stored address is
    // that of the CObject part, which can differ from the form's own address under multiple
    // inheritance.
    c.extra = reinterpret_cast<uintptr_t>(static_cast<CObject*>(&g_formProductDetail));
    return c;
}

// Filled when the grid is built: the forms holding it may be built before this file's statics.
GridColumn g_columns[CFormOrderLines::kColumnCount];

void BuildColumns() {
    // A column's place in this array is its identity: the cell code subtracts g_columns from a
    // column pointer and compares the result with the kCol constants. Moving an entry therefore
    // means changing the enum and kDefaultOrder too.
    const GridColumn columns[CFormOrderLines::kColumnCount] = {
    Number(Line::kLine),                                   // 0
    ProductLink(),                                         // 1
    EditNumber(Line::kOrderPcs, kQuantityChars),           // 2
    EditNumber(Line::kCargoPcs, kQuantityChars),           // 3
    EditNumber(Line::kDeliveredPcs, kQuantityChars),       // 4 (read-only under option E)
    Field(Line::kIdDiscount, GridColumn::kKindEditText),   // 5 (the discount list's name, edited by a combo)
    Field(Line::kComment, GridColumn::kKindEditText),      // 6
    EditNumber(Line::kUnitPrice, kPriceChars),             // 7
    EditNumber(Line::kActionPrice, kPriceChars),           // 8
    Product(Prod::kName),                                  // 9
    Product(Prod::kComment),                                 // 10
    Product(Prod::kNickname),                                // 11
    Product(Prod::kCode),                                  // 12
    Product(Prod::kPcsPerOrder),                           // 13
    Product(Prod::kWeight),                                  // 14
    Product(Prod::kPackaging),                               // 15
    Product(Prod::kGroup1), Product(Prod::kGroup2), Product(Prod::kGroup3), Product(Prod::kGroup4),  // 16-19
    ComputedText(), ComputedText(), ComputedText(), ComputedText(),                                  // 20-23
    Product(Prod::kEuPrice),                                 // 24
    Computed(), Computed(), Computed(), Computed(),        // 25-28
    Computed(Line::kBase), Computed(), Computed(), Computed(),  // 29-32
    Field(Line::kInclVat, GridColumn::kKindCheck),         // 33
    Number(Line::kTotalVat),                               // 34
    Product(Prod::kDateStart, GridColumn::kKindDate),        // 35
    Product(Prod::kDateEnd, GridColumn::kKindDate),          // 36
    Product(Prod::kPcsPerUnit),                            // 37
    Product(Prod::kName, GridColumn::kKindText, Line::kIdProductBonus),  // 38
    Number(Line::kBonusPcs),                               // 39
    Computed(),                                            // 40
    ComputedText(Line::kIdAction), ComputedText(), ComputedText(),  // 41-43
};
    for (int i = 0; i < CFormOrderLines::kColumnCount; ++i) g_columns[i] = columns[i];
}

// Indexes into g_columns in display order, closed by kOrderEnd: first the product, its name, the
// ordered quantity and the discount list, with the comment (6) last.
const unsigned char kDefaultOrder[] = {1, 9, 2, 5, 27, 30, 6, GridDescriptor::kOrderEnd};

GridDescriptor g_grid = {IDS_ORDER_LINE_COLUMNS, CFormOrderLines::kColumnCount, g_columns, kDefaultOrder, kListStyle,
                         IDD_LIST_FORM, IDM_ORDER_LINES, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

// Null becomes the empty string, so a missing id still produces an equality test instead of
// dropping the condition.
std::unique_ptr<CCriteria> Equals(const wchar_t* text) {
    return std::make_unique<CCriteriaString>(text ? text : L"", CCriteria::kEqual);
}

// Empty when the header stands on no row, which callers can't tell from an empty column; several
// of them fall back on the order module's value.
CString HeaderText(int column) {
    return g_rsOrder.IsOnRow() ? g_rsOrder.GetField(column).GetText() : CString();
}

bool FlagsHold(const CString& flags, wchar_t letter) {
    for (const wchar_t* p = flags.Text(); *p; ++p)
        if (*p == letter) return true;
    return false;
}

CRecordsetMaster& Products() {
    // Created at first use, which avoids depending on the order in which statics are built. This
    // one cursor serves the whole file: after a successful FindProduct it stands on that product
    // until the next FindProduct, so fields must be read before another lookup.
    static CRecordsetMaster products(&g_dbfProduct);
    return products;
}

bool FindProduct(const wchar_t* id) { return id && *id && Products().Find(id, ColumnKey(Prod::kIdProduct)); }

CRecordsetMaster* GroupCursor(int level) {
    CRecordsetMaster* groups[] = {&g_rsGroup1, &g_rsGroup2, &g_rsGroup3, &g_rsGroup4};
    return level >= 0 && level < 4 ? groups[level] : nullptr;
}

// Scans are ignored while a quick-entry question or warning is showing.
bool QuickEntryMessageShowing() { return CFormQuickEntrySettings::CheckMessageShowing(); }

}  // namespace

CFormOrderLines& OrderLinesForm() { return g_formOrderDetail.m_lines; }

// The base receives g_grid while g_columns may still be empty; BuildColumns fills the array here,
// before the window is created. The mode keeps its other bits and has its edit bits replaced by
// single-click editing, and kModeFollowParent leaves it to the parent form whether changes are
// allowed.
CFormOrderLines::CFormOrderLines()
    : CFormRecordsetFilter(&g_grid, nullptr, nullptr, nullptr), m_central(&g_dbfStockDetail),
      m_mobile(&g_dbfStockDetail), m_priceLists(&g_dbfPriceList) {
    StampClassRecord();
    BuildColumns();
    m_contextName = "form_order_detail_list";
    m_master = &g_rsOrderDetail;
    m_cursor.Attach(m_master, &g_dbfOrderDetail);
    m_mode = (m_mode & ~kModeEditMask) | kModeEditSingleClick | kModeAdd | kModeDelete | kModeFollowParent;
}

void* const* CFormOrderLines::GetDependentTable(int kind) {
    if (kind == kRecordsets) {
        // Static because the caller gets a pointer to the array; the null entry ends it.
        static void* recordsets[] = {&g_rsOrder, &g_rsOrderDetail, &g_rsOrderDetailItem, nullptr};
        return recordsets;
    }
    if (kind == kPropertyPages) return QuickEntrySettingsPages(IDS_ORDER_PAGE_ITEMS);
    return nullptr;
}

INT_PTR CFormOrderLines::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    if (HasOwnToolbar()) {
        const WORD own = CtlCommandBar::kOwnImage;
        const WORD codes[] = {static_cast<WORD>(own + 1), static_cast<WORD>(own + 2), 0};
        CommandBar().AddButtons(codes);
    }
    // The document's total, read-only, at the right of the command bar's buttons.
    m_total = CreateBarField(*this, kTotalFieldId);
    return result;
}

HWND CFormOrderLines::CreateBarField(CFormWnd& form, int id) {
    // Sizes are given for 100 percent and scaled with integer division. At 150 the field starts at
    // 228, is 127 wide (127.5 cut down) and 26 high, that is 22 plus a fixed 4 for the border. A
    // percentage of zero or below counts as 100.
    const int dpi = g_dpiPercent > 0 ? g_dpiPercent : 100;
    HWND bar = form.HasOwnToolbar() ? form.CommandBar().m_hWnd : nullptr;
    HWND field = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_READONLY | ES_RIGHT,
                                 152 * dpi / 100, 3, 85 * dpi / 100, 15 * dpi / 100 + 4, bar ? bar : form.m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), g_hInstance, nullptr);
    // A control created by hand starts with the system font, so it is given the form's.
    if (field) SendMessageW(field, WM_SETFONT, SendMessageW(form.m_hWnd, WM_GETFONT, 0, 0), FALSE);
    return field;
}

void CFormOrderLines::Layout(int x, int y, int width, int height) {
    CFormRecordsetFilter::Layout(x, y, width, height);
}

// ---- Activation, filter, exchange ------------------------------------------------------

void CFormOrderLines::SelectStockCursors() {
    // Gives both stock cursors the same treatment: drop old criteria, restrict to one stock, then
    // sort by product, the column by which the stock cells search. The ids are held as CString
    // copies in the array so their text stays alive through the loop.
    CModStock& stock = StockModule();
    const struct {
        CRecordsetMaster* cursor;
        CString id;
    } cursors[] = {{&m_central, stock.GetGlobalStockId()}, {&m_mobile, stock.GetMobileStockId()}};
    for (const auto& c : cursors) {
        c.cursor->SetCriteria(-1, nullptr, 0, false);
        c.cursor->SetCriteria(CDbfStockDetail::kIdStock, Equals(c.id.Text()), 0, true);
        if (c.cursor->BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0)
            c.cursor->SortSlotByColumn(0, ColumnKey(CDbfStockDetail::kIdProduct), 0);
    }
}

// Returning 0 keeps the page from opening. An order type is required; a missing price list is a
// question, or a refusal when prices may not be changed. The scan memory is emptied first, so the
// first scan after each activation asks again about a product already in the order.
int CFormOrderLines::Activate(CFormWnd* previous, unsigned flags) {
    CModOrder& module = OrderModule();
    m_lastScanned.Empty();
    GridColumn& delivered = g_columns[kColDelivered];
    // Just the kind bits are exchanged, so right alignment and zero trimming survive. It is redone
    // at each activation because the options can differ between order types.
    delivered.flags = static_cast<uint16_t>((delivered.flags & ~GridColumn::kKindMask) |
                                            (module.HasOption(CModOrder::kOptionE) ? GridColumn::kKindText
                                                                                   : GridColumn::kKindEditNumber));
    HWND owner = m_hWnd ? m_hWnd : (g_mainFrameForm ? g_mainFrameForm->m_hWnd : nullptr);
    if (!module.IsOrderTypeValid()) {
        (void)ShowOrderText(owner, IDS_ORDER_NO_TYPE_CHOSEN, MB_OK);
        return 0;
    }
    if (HeaderText(CDbfOrder::kIdPriceList).IsEmpty()) {
        if (module.DisablePriceChange) {
            (void)ShowOrderText(owner, IDS_ORDER_NO_PRICE_LIST, MB_OK);
            return 0;
        }
        if (ShowOrderText(owner, IDS_ORDER_NO_PRICE_LIST, MB_YESNO) != IDYES) return 0;
    }
    (void)module.SelectDocumentStock(nullptr);
    // Must follow SelectDocumentStock, and precede the base call, which may show rows whose stock
    // cells search these cursors.
    SelectStockCursors();
    return CFormRecordsetFilter::Activate(previous, flags);
}

void CFormOrderLines::ResetFilter() {
    // The general criteria go in first and the order id is added on top; in the reverse order the
    // reset could wipe the restriction to this document.
    replication::ResetRecordsetCriteria(g_rsOrderDetail, true);
    g_rsOrderDetail.SetCriteria(Line::kIdOrder, Equals(HeaderText(CDbfOrder::kIdOrder).Text()), 0, false);
}

CString CFormOrderLines::TotalText() const {
    const CModOrder& module = OrderModule();
    CString text;
    // DisplSumWithVat picks the sum shown. The module's running totals are read as they are, so
    // whoever changes lines must have had them recalculated before calling UpdateTotalField.
    FormatFixed(2, 0, module.DisplSumWithVat ? module.SumTotal : module.SumBase, text);
    return text;
}

void CFormOrderLines::UpdateTotalField() {
    if (m_total) SetWindowTextW(m_total, TotalText().Text());
}

void CFormOrderLines::FillDiscountCombo() {
    HWND combo = m_hWnd ? GetDlgItem(m_hWnd, IDC_LIST_CELL_PICK) : nullptr;
    if (!combo) return;
    CRecordsetMaster& lists = SharedPriceListCursor;
    lists.SetCriteria(-1, nullptr, 0, true);
    // Offers lists of type D alone. The detail page clears the criteria of this same shared
    // cursor, so they are set anew at each fill and not assumed to have stayed.
    lists.SetCriteria(PriceList::kIdType, Equals(L"D"), 0, false);
    CDX dx(m_hWnd, 0);
    (void)lists.FillCombo(dx, combo, PriceList::kName, IDS_EMPTY_CHOICE,
                          CRecordset::kFillEmptyFirst | CRecordset::kFillFilterAlways);
}

// The order id is read before the commit, because afterwards the header may stand on no row and
// could no longer tell which document it was. The module's id steps in when the header is already
// off its row.
void CFormOrderLines::CommitAndReset() {
    const CString order = HeaderText(CDbfOrder::kIdOrder);
    const CString idOrder = order.IsEmpty() ? OrderModule().IDOrder : order;
    if (CommitDependentChanges(1, this, m_master)) SetItemCount(0);
    // Saving lets go of every cursor's row: the form's header stands on its document again.
    if (!g_rsOrder.IsOnRow() && !idOrder.IsEmpty()) (void)g_rsOrder.Find(idOrder.Text(), ColumnKey(CDbfOrder::kIdOrder));
}

// A load refreshes the total and the discount combo after the base has done its part. A save
// recalculates the totals before the commit, so that the header is stored with sums matching its
// lines.
int CFormOrderLines::ExchangeData(int direction) {
    const int result = CFormRecordsetFilter::ExchangeData(direction);
    if (direction == 0) {
        UpdateTotalField();
        FillDiscountCombo();
        return result;
    }
    if (!OrderModule().IDOrder.IsEmpty()) OrderModule().RecalcTotals();
    CommitAndReset();
    return result;
}

int CFormOrderLines::Validate() {
    // Without change mode there is nothing to reconcile and the page passes. Otherwise the
    // module's matching of delivered quantities with the chosen serial numbers and batches decides
    // whether it may be left.
    if (!(m_mode & kModeChange)) return 1;
    CModOrder& module = OrderModule();
    (void)module.SelectDocumentRows();
    return module.SyncDeliveredWithItems(m_hWnd, 0);
}

// Applies under option E and passes otherwise. The first line whose ordered and delivered
// quantities differ settles the result: with option R a Yes accepts the whole document, as the
// loop is left at once, and without R the answer is 0. The module's line cursor is moved along the
// way.
int CFormOrderLines::CheckDeliveredQuantities(HWND window) {
    CModOrder& module = OrderModule();
    if (!module.HasOption(CModOrder::kOptionE)) return 1;
    (void)module.SelectDocumentRows();
    CRecordsetMaster& lines = module.LineCursor;
    for (bool on = lines.MoveFirst(); on; on = lines.MoveNext()) {
        const double ordered = lines.GetField(Line::kOrderPcs).GetDouble();
        const double delivered = lines.GetField(Line::kDeliveredPcs).GetDouble();
        // Differences under 0.001 count as rounding noise: 2 against 2.0005 passes, 2 against 1.5
        // does not.
        if (std::fabs(ordered - delivered) < 0.001) continue;
        if (module.HasOption(CModOrder::kOptionR))
            return ShowOrderText(window, IDS_ORDER_DELIVERED_DIFFERS_ASK, MB_YESNO) == IDYES ? 1 : 0;
        (void)ShowOrderText(window, IDS_ORDER_DELIVERED_DIFFERS, MB_OK);
        return 0;
    }
    return 1;
}

// ---- Cells ------------------------------------------------------------------------

CString CFormOrderLines::GetCentralStockText(const wchar_t* idProduct) {
    // A product with no row in this stock gives an empty cell, while a row holding zero goes
    // through the number format, so the two cases stay apart.
    if (!idProduct || !*idProduct || !m_central.Find(idProduct, ColumnKey(CDbfStockDetail::kIdProduct))) return CString();
    return ThreeDecimalText(m_central.GetField(CDbfStockDetail::kStockPcs).GetDouble());
}

CString CFormOrderLines::GetMobileStockText(const wchar_t* idProduct) {
    if (!idProduct || !*idProduct || !m_mobile.Find(idProduct, ColumnKey(CDbfStockDetail::kIdProduct))) return CString();
    return ThreeDecimalText(m_mobile.GetField(CDbfStockDetail::kStockPcs).GetDouble());
}

// Moves m_priceLists to the list it finds; callers read name, dates or coefficient straight after
// a true result. An empty id is refused without a search.
bool CFormOrderLines::FindPriceList(const CString& id) {
    return !id.IsEmpty() && m_priceLists.Find(id.Text(), ColumnKey(PriceList::kIdPriceList));
}

// Builds the text of the computed columns and of the discount name from the line it is given.
// Columns that need nothing but the product are delegated to ProductCellText, which works without
// a line. Lookups move m_priceLists and the shared product cursor, not the line.
CString CFormOrderLines::CellText(CRecordset& line, int column) {
    CModOrder& module = OrderModule();
    const CString product = line.GetField(Line::kIdProduct).GetText();
    // Option D bases prices on the delivered quantity, otherwise the ordered one counts.
    auto pricedQuantity = [&]() {
        return line.GetField(module.HasOption(CModOrder::kOptionD) ? Line::kDeliveredPcs : Line::kOrderPcs).GetDouble();
    };
    switch (column) {
    case kColDiscount: {
        // A list that can't be found shows its raw id, so the user still sees that the line has a
        // discount.
        const CString id = line.GetField(Line::kIdDiscount).GetText();
        return FindPriceList(id) ? m_priceLists.GetField(PriceList::kName).GetText() : id;
    }
    case kColCentral:
    case kColMobile:
    case kColAvailable:
    case kColProposal: return ProductCellText(product, column);
    case kColListPrice: {
        // The price depends on the quantity as well as on the date. The date comes from the header
        // when it is on a row, else from the module, so an older document keeps the prices of its
        // own day.
        const double price = module.GetProductPrice(product.Text(), pricedQuantity(),
                                                    g_rsOrder.IsOnRow() ? g_rsOrder.GetField(CDbfOrder::kPriceDate).GetDateTime()
                                                                        : module.PriceDate,
                                                    nullptr, nullptr, nullptr, nullptr);
        return MoneyText(module.Round(price, 0, false));
    }
    case kColBase: return MoneyText(line.GetField(Line::kBase).GetDouble());
    case kColPriceBase: {
        CString text;
        text.Format(L"%s/%s", MoneyText(line.GetField(Line::kUnitPrice).GetDouble()).Text(),
                    MoneyText(line.GetField(Line::kBase).GetDouble()).Text());
        return text;
    }
    case kColTotal: return MoneyText(line.GetField(Line::kBase).GetDouble() + line.GetField(Line::kTotalVat).GetDouble());
    case kColDiscounted: {
        // The price per piece after discount comes from the line's stored amounts. With base 80,
        // VAT 16 and quantity 4 a line priced with VAT gives 96 / 4 = 24, one without gives 80 / 4
        // = 20.
        const double q = pricedQuantity();
        double price = 0;
        if (std::fabs(q) > 0.000999) {
            const double base = line.GetField(Line::kBase).GetDouble();
            price = line.GetField(Line::kInclVat).GetInt() == 1 ? (base + line.GetField(Line::kTotalVat).GetDouble()) / q
                                                              : base / q;
        } else {
            // A quantity near zero can't be a divisor, so the price is worked out from the unit
            // price and the list's percentage: 50 with a coefficient of 10 gives 45. With no list
            // found the unit price stands.
            price = line.GetField(Line::kUnitPrice).GetDouble();
            if (FindPriceList(line.GetField(Line::kIdDiscount).GetText()))
                price *= 1 - m_priceLists.GetField(PriceList::kCoefficient).GetDouble() / 100;
        }
        return MoneyText(module.Round(price, 0, false));
    }
    case kColAction:
    case kColActionStart:
    case kColActionEnd: {
        const CString action = line.GetField(Line::kIdAction).GetText();
        if (action.IsEmpty()) return CString();
        // An action that is no longer in the price lists still shows its id in the name column,
        // but has no dates to show.
        if (!FindPriceList(action)) return column == kColAction ? action : CString();
        if (column == kColAction) return m_priceLists.GetField(PriceList::kName).GetText();
        return DateOnlyText(m_priceLists.GetField(column == kColActionStart ? PriceList::kDateStart : PriceList::kDateEnd)
                            .GetDateTime());
    }
    default: break;
    }
    return ProductCellText(product, column);
}

CString CFormOrderLines::ProductCellText(const CString& product, int column) {
    CModOrder& module = OrderModule();
    switch (column) {
    case kColCentral: return GetCentralStockText(product.Text());
    case kColMobile: return GetMobileStockText(product.Text());
    case kColAvailable: {
        // Exactly zero leaves the cell empty, unlike the two stock columns, where a row holding
        // zero goes through the number format.
        const double available = StockModule().GetAvailablePcs(product.Text(), module.IDClient.Text());
        return available == 0 ? CString() : ThreeDecimalText(available);
    }
    case kColProposal: {
        // Walks the proposals until client and product both match and shows the first hit. The
        // client is the module's, not one read from the line.
        CRecordsetMaster& proposals = g_rsOrderProposal;
        for (bool on = proposals.MoveFirst(); on; on = proposals.MoveNext())
            if (proposals.GetField(kPropIdClient).GetText().Equals(module.IDClient.Text()) &&
                proposals.GetField(kPropIdProduct).GetText().Equals(product.Text()))
                return ThreeDecimalText(proposals.GetField(kPropOrderPcs).GetDouble());
        return CString();
    }
    default: break;
    }
    if (column >= kColGroupName1 && column < kColGroupName1 + 4) {
        // The level selects the product's group field and the code table together: kColGroupName1
        // + 2 gives level 2, thus kGroup1 + 2 and g_rsGroup3. This relies on the four group
        // columns being consecutive in both enums. A missing product, code or table row leaves the
        // cell empty.
        const int level = column - kColGroupName1;
        if (!FindProduct(product.Text())) return CString();
        const CString group = Products().GetField(Prod::kGroup1 + level).GetText();
        CRecordsetMaster* groups = GroupCursor(level);
        if (group.IsEmpty() || !groups || !groups->Find(group.Text(), ColumnKey(kGroupId))) return CString();
        return groups->GetField(kGroupName).GetText();
    }
    return CString();
}

// The position is where the user has put the column, so the fixed index is recovered from the
// column's address in g_columns. Computed columns and the discount take their text from CellText.
// A discount whose text comes out empty although the line holds an id falls through to the base
// class.
CString CFormOrderLines::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    GridColumn* column = m_columns.GetColumn(position);
    if (column && recordset && recordset->IsOnRow()) {
        const int index = static_cast<int>(column - g_columns);
        if (column->Kind() == GridColumn::kKindComputed || index == kColDiscount) {
            const CString text = CellText(*recordset, index);
            if (index != kColDiscount || !text.IsEmpty() || recordset->GetField(Line::kIdDiscount).GetText().IsEmpty())
                return text;
        }
    }
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

void CFormOrderLines::GetCellStyle(const wchar_t* text, int position, CellStyle* style) {
    // The base style is laid down first and then overridden. Of the two colours the action wins:
    // it returns before the serial number and batch test. It is sought just under option A and for
    // rows in state N, which also spares the other rows two price lookups per painted cell.
    CFormRecordsetFilter::GetCellStyle(text, position, style);
    if (!style || !m_cursor.IsOnRow()) return;
    CModOrder& module = OrderModule();
    const CString product = m_cursor.GetField(Line::kIdProduct).GetText();
    if (module.HasOption(CModOrder::kOptionA) && m_cursor.GetField(replication::kRowState).GetText().Equals(L"N")) {
        CModPriceList& prices = ModPriceList();
        CString action;
        double price = 0;
        int inclVat = 0;
        if (prices.FindActionListOfProduct(product.Text(), module.IDPriceList.Text(), &action, module.PriceDate) ||
            prices.GetActionPrice(module.IDPriceList.Text(), &price, &inclVat, &action, product.Text(), 0,
                                  module.PriceDate, 1)) {
            style->text = kActionColour;
            return;
        }
    }
    if (ProductHasSerialsOrBatches(product.Text())) style->text = kTrackedColour;
}

// ---- Editing -----------------------------------------------------------------------

bool CFormOrderLines::MakeCurrent(int row) { return m_master && MoveToRow(m_master, row) && m_master->IsOnRow(); }

// Returning 0 refuses the edit. MakeCurrent comes first because the tests below read the master's
// current row, which need not be the clicked one.
int CFormOrderLines::BeginCellEdit(int row, int position, HWND editor) {
    if (!(m_mode & kModeChange) || !MakeCurrent(row)) return 0;
    CModOrder& module = OrderModule();
    GridColumn* column = m_columns.GetColumn(position);
    const int index = column ? static_cast<int>(column - g_columns) : -1;
    const CString product = m_master->GetField(Line::kIdProduct).GetText();
    switch (index) {
    case kColDelivered:
        // The delivered quantity of a product with serial numbers or batches comes from the chosen
        // items, so typing it here would set the two apart. Without stock movement the cell is
        // closed as well.
        if (module.StockKind() == CModOrder::kStockNone || ProductHasSerialsOrBatches(product.Text())) return 0;
        break;
    case kColDiscount: {
        if (m_master->GetField(Line::kNoDiscount).GetInt() == 1) return 0;
        // Edits in the combo, not in the editor handed over. The base class places it over the
        // cell, the row is made current again in case that moved the cursor, and then the line's
        // list is selected by key. It returns directly so that the base is not called a second
        // time with the text editor.
        HWND combo = GetDlgItem(m_hWnd, IDC_LIST_CELL_PICK);
        if (!combo) return 0;
        if (!CFormRecordsetFilter::BeginCellEdit(row, position, combo)) return 0;
        (void)MakeCurrent(row);
        CDX dx(m_hWnd, 0);
        m_master->ExchangeComboByKey(dx, combo, Line::kIdDiscount, SharedPriceListCursor, PriceList::kIdPriceList);
        return 1;
    }
    case kColUnitPrice:
        // Option Q lifts the general ban on price changes, but a line marked kPriceListOnly stays
        // closed in either case.
        if ((module.DisablePriceChange && !module.HasOption(CModOrder::kOptionQ)) ||
            m_master->GetField(Line::kPriceListOnly).GetInt() == 1)
            return 0;
        break;
    default: break;
    }
    return CFormRecordsetFilter::BeginCellEdit(row, position, editor);
}

// A negative row repaints the whole list, for changes that can touch more than one line. The total
// is refreshed even when the list has no window.
void CFormOrderLines::RedrawAfterEdit(int row) {
    UpdateTotalField();
    if (!m_list.m_hWnd) return;
    if (row < 0) m_list.RedrawItems(-1);
    else m_list.RedrawItems(row);
}

// Hands an edited cell to the order module instead of writing the field, so that amounts follow.
// Columns not listed here go to the base class and return without the redraw below. In the
// discount and price cases a refusal leaves the switch by break, so the row is repainted with its
// stored value.
void CFormOrderLines::SetCellText(int row, int position, const wchar_t* text) {
    if (!(m_mode & kModeChange) || !MakeCurrent(row)) return;
    CModOrder& module = OrderModule();
    GridColumn* column = m_columns.GetColumn(position);
    const int index = column ? static_cast<int>(column - g_columns) : -1;
    // Both ids are copied before the module runs, since its calls may move the cursor from which
    // they were read.
    const CString rowId = m_master->GetField(replication::kRowId).GetText();
    const CString product = m_master->GetField(Line::kIdProduct).GetText();
    // A product can stand on several lines, so the line is named by its ROWID; a lookup by product
    // could change another one.
    constexpr int kByRowId = CModOrder::kLookupRowId | 0x20;
    switch (index) {
    case kColOrderPcs: {
        double q = CModOrder::ParseQuantity(text);
        // Zero skips the rounding. The steps run from rounding to stock, so the stock check sees
        // the quantity that will be stored, and failing either one leaves the line untouched.
        if (q != 0 && !RoundToAllowedQuantity(m_hWnd, product.Text(), q, false)) return;
        if ((module.ForbidsStockOverdraw() || module.ChecksStockLimitWithoutMovement()) &&
            !module.CheckStockForQuantity(m_hWnd, product.Text(), q))
            return;
        (void)module.AddProduct(m_hWnd, kByRowId, q, nullptr, 1, 0, rowId.Text());
        (void)module.CheckTotalLimits(m_hWnd, 0);
        break;
    }
    case kColDelivered:
        (void)module.SetLineDeliveredPcs(m_hWnd, kByRowId, CModOrder::ParseQuantity(text), 1, 0, rowId.Text());
        (void)module.CheckTotalLimits(m_hWnd, 0);
        break;
    case kColDiscount: {
        if (!module.CheckDiscountListForClient(m_hWnd, IDC_LIST_CELL_PICK)) {
            (void)ShowOrderText(m_hWnd, IDS_ORDER_DISCOUNT_NOT_ALLOWED, MB_OK);
            break;
        }
        CString chosen;
        // With no list selected the id stays empty and the line is given an empty discount list.
        if (SharedPriceListCursor.IsOnRow()) chosen = SharedPriceListCursor.GetField(PriceList::kIdPriceList).GetText();
        // Another line of the product with the same list asks as a duplicate.
        bool duplicate = false;
        (void)module.SelectDocumentRows();
        // The edited line is left out by its ROWID, otherwise choosing its present list again
        // would report it as a duplicate of itself. The walk moves the module's line cursor, which
        // is harmless as the change below finds its line by ROWID.
        for (bool on = module.LineCursor.MoveFirst(); on && !duplicate; on = module.LineCursor.MoveNext())
            duplicate = !module.LineCursor.GetField(replication::kRowId).GetText().Equals(rowId.Text()) &&
                        module.LineCursor.GetField(Line::kIdProduct).GetText().Equals(product.Text()) &&
                        module.LineCursor.GetField(Line::kIdDiscount).GetText().Equals(chosen.Text());
        if (duplicate) {
            CFormQuickEntrySettings settings;
            if (!settings.AskByCheckType(m_hWnd, settings.GetItemsDuplicated(), IDS_ORDER_DUPLICATE_LINE,
                                         IDS_ORDER_DUPLICATE_LINE_ASK, 0, 0))
                break;
        }
        module.SetLineDiscount(m_hWnd, kByRowId, chosen.Text(), 1, rowId.Text());
        (void)module.CheckTotalLimits(m_hWnd, 0);
        break;
    }
    case kColUnitPrice:
        // The line's own VAT setting goes along with the text, so the typed price is read with or
        // without VAT as the line is kept.
        if (!module.SetLinePrice(m_hWnd, kByRowId, text, m_master->GetField(Line::kInclVat).GetInt(), 1, rowId.Text())) {
            (void)ShowOrderText(m_hWnd, IDS_ORDER_ZERO_PRICE, MB_OK | MB_ICONERROR);
            break;
        }
        (void)module.CheckTotalLimits(m_hWnd, 0);
        break;
    default: CFormRecordsetFilter::SetCellText(row, position, text); return;
    }
    RedrawAfterEdit(row);
}

// Runs the form for serial numbers or batches and makes the total of the ticked counts the
// product's quantity. Works on the master's current row, so MakeCurrent must have succeeded.
// Anything but OK leaves the order line as it was.
void CFormOrderLines::OpenItemsOfLine() {
    CModOrder& module = OrderModule();
    const CString product = m_master->GetField(Line::kIdProduct).GetText();
    const double ordered = m_master->GetField(Line::kOrderPcs).GetDouble();
    const double delivered = m_master->GetField(Line::kDeliveredPcs).GetDouble();
    // A negative limit means none, and incoming stock keeps it. Otherwise the available stock caps
    // the choice, lowered to the ordered quantity while that differs from the delivered one and
    // fits: 5 ordered, 3 delivered and 8 available gives 5, with 4 available it stays 4. For
    // incoming stock 5 <= -1 fails, so no limit remains.
    double limit = -1;
    if (module.StockKind() != CModOrder::kStockIn) limit = StockModule().GetAvailablePcs(product.Text(), module.IDClient.Text());
    if (std::fabs(ordered - delivered) >= 0.001 && ordered <= limit) limit = ordered;
    if (limit > 0) (void)RoundToAllowedQuantity(nullptr, product.Text(), limit, true);
    const bool ignoresStock = ProductIgnoresStock(product.Text());
    // New numbers may be typed in unless overdrawing the stock is forbidden and the product is
    // subject to stock. The form receives the address, so the variable has to outlive it.
    int moreAllowed = module.ForbidsStockOverdraw() && !ignoresStock ? 0 : 1;
    CFormOrderItem items(m_master->GetField(Line::kIdOrder).GetText().Text(), product.Text(), ignoresStock ? 1 : 0,
                         &moreAllowed, limit);
    // Passes on this page's change mode, so a document opened for viewing shows its items without
    // letting them be changed.
    items.SetModeFlags(m_mode & kModeChange, kModeChange);
    if (items.DoModalOverMainWindow(this) != 1) return;
    (void)module.AddProduct(m_hWnd, CModOrder::kLookupProduct | 0x20, items.GetEnteredTotal(), nullptr, 1, 0,
                            product.Text());
    (void)ApplyColumnFilters(false);
    UpdateTotalField();
    (void)module.CheckTotalLimits(m_hWnd, 0);
}

void CFormOrderLines::ActivateCell(int row, int position, int doubleClick) {
    if (MakeCurrent(row)) {
        GridColumn* column = m_columns.GetColumn(position);
        const int index = column ? static_cast<int>(column - g_columns) : -1;
        const CString product = m_master->GetField(Line::kIdProduct).GetText();
        // The discount, comment and price cells keep their normal editing even for a product with
        // serial numbers or batches; its other cells open the item form, provided the order moves
        // stock. Everything else, and a row that can't be made current, goes to the base class.
        if (index != kColDiscount && index != kColComment && index != kColUnitPrice &&
            OrderModule().StockKind() != CModOrder::kStockNone && ProductHasSerialsOrBatches(product.Text())) {
            OpenItemsOfLine();
            return;
        }
    }
    CFormRecordsetFilter::ActivateCell(row, position, doubleClick);
}

// A negative row means the first selected one, and with nothing selected nothing opens. The line
// is handed over by ROWID, and the whole list is repainted afterwards because the detail page can
// step to other lines and change them.
void CFormOrderLines::OpenDetailForm(int row) {
    if (row < 0) {
        const std::vector<int> rows = SelectedRows();
        if (rows.empty()) return;
        row = rows.front();
    }
    if (!MakeCurrent(row)) return;
    orderdoc::OpenLineDetail(m_hWnd, *this, m_master->GetField(replication::kRowId).GetText().Text());
    RedrawAfterEdit(-1);
}

void CFormOrderLines::SortByColumn(int position, int mode, int sortType) {
    GridColumn* column = m_columns.GetColumn(position);
    // A negative sort type leaves the choice open, and numeric product ids then take type 3. A
    // sort type the caller names is respected.
    if (column && column - g_columns == kColProduct && sortType < 0 && ProductIdOptions().numeric) sortType = 3;
    CFormRecordsetFilter::SortByColumn(position, mode, sortType);
}

// ---- Commands ----------------------------------------------------------------------

void CFormOrderLines::NewLines() {
    CModOrder& module = OrderModule();
    // Pending edits are committed before the entry starts, so the later question about keeping
    // changes concerns what was added in this round.
    CommitAndReset();
    if (module.SimpleEntry) {
        CFormWnd* previous = g_activeForm;
        {
            CFormQuickEntry entry(&m_central);
            (void)entry.DoModalOverMainWindow(this);
        }
        g_activeForm = previous;
        if (previous && previous->m_hWnd) SetFocus(previous->m_hWnd);
        if (CommitListChanges(1, this, m_master)) SetItemCount(0);
    } else {
        const int result = orderdoc::PickProducts(m_hWnd, *this);
        // A confirmed choice is committed outright; any other result passes the keep-changes
        // question instead, as lines may have been added before the picker was left.
        if (CommitListChanges(result == 1 ? 1 : IDS_KEEP_CHANGES_QUESTION, this, m_master)) SetItemCount(0);
    }
    // The commit can take the header off its row, and the reload below needs it for the order
    // filter and the price date.
    if (!g_rsOrder.IsOnRow() && !module.IDOrder.IsEmpty())
        (void)g_rsOrder.Find(module.IDOrder.Text(), ColumnKey(CDbfOrder::kIdOrder));
    (void)ExchangeData(0);
}

// The order matters: totals and line numbers are worked out from the rows that remain, then the
// filter is applied again so the grid shows the new numbers, and last the total field is redrawn.
void CFormOrderLines::DeleteSelectedLines() {
    DeleteRows(-1);
    CModOrder& module = OrderModule();
    module.RecalcTotals();
    (void)module.RenumberLines();
    (void)ApplyColumnFilters(false);
    RedrawAfterEdit(-1);
}

void CFormOrderLines::ReplaceSelectedLines() {
    CModOrder& module = OrderModule();
    // ROWIDs are gathered before anything changes. Replacing adds and deletes lines, after which
    // the selected row numbers could point at other lines.
    std::vector<CString> rowIds;
    for (int row : SelectedRows())
        if (MakeCurrent(row)) rowIds.push_back(m_master->GetField(replication::kRowId).GetText());
    for (const CString& rowId : rowIds) {
        // A line that can no longer be found, for instance because an earlier round removed it, is
        // skipped.
        if (!module.GetOrderRecord(CModOrder::kLookupRowId, rowId.Text(), nullptr, 0)) continue;
        const double q = module.LineCursor.GetField(Line::kOrderPcs).GetDouble();
        const CString product = module.LineCursor.GetField(Line::kIdProduct).GetText();
        const double r = module.AddReplacementProducts(q, m_hWnd, product.Text());
        // Nothing was put in its place, so the original line stays and no message appears.
        if (r <= 0.001) continue;
        CString packaging, name;
        if (FindProduct(product.Text())) {
            packaging = Products().GetField(Prod::kPackaging).GetText();
            name = Products().GetField(Prod::kName).GetText();
        }
        CString message;
        message.Format(OrderText(IDS_ORDER_REPLACED).Text(), WholeNumberText(q).Text(), packaging.Text(), name.Text(),
                       WholeNumberText(r).Text(), packaging.Text());
        (void)ShowOrderMessage(m_hWnd, message, MB_OK);
        // The line is looked up again before deletion because adding the replacements may have
        // moved the line cursor; deleting at once could hit one of the new lines.
        if (module.GetOrderRecord(CModOrder::kLookupRowId, rowId.Text(), nullptr, 0)) (void)module.LineCursor.Delete();
        module.RecalcTotals();
    }
    CommitAndReset();
    (void)ExchangeData(0);
    (void)ApplyColumnFilters(false);
}

// A save followed by a load recalculates the totals, commits the document and fills the page from
// what was stored. The wait cursor is put back at the end.
void CFormOrderLines::RecalcAndReload() {
    if (!(m_mode & kModeChange)) return;
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    (void)ExchangeData(1);
    (void)ExchangeData(0);
    SetCursor(previous);
}

LRESULT CFormOrderLines::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The scanner's message carries a text pointer in lParam and is compared as a whole wParam,
    // before the split that treats a high word above 1 as a control notification.
    if (wParam == kCmdScannedText) {
        (void)OnScannedCode(reinterpret_cast<const wchar_t*>(lParam));
        return 1;
    }
    if (HIWORD(wParam) > 1) return CFormRecordsetFilter::OnCommand(wParam, lParam);
    const bool editable = (m_mode & kModeChange) != 0;
    switch (LOWORD(wParam)) {
    case kCmdAdd:
        // Commands that change the order return 1 even without change mode; passing them on would
        // let the base class act on them.
        if (editable) NewLines();
        return 1;
    case kCmdDelete:
        if (editable) DeleteSelectedLines();
        return 1;
    case kCmdRecalc: RecalcAndReload(); return 1;
    case kCmdProperties: (void)RunColumnManager(0); return 1;
    case kCmdCatalogue:
        if (editable) {
            // The catalogue may make itself the active form, so the former one is remembered and
            // put back before the commit and reload.
            CFormWnd* previous = g_activeForm;
            orderdoc::OpenCatalogue(m_hWnd, *this);
            g_activeForm = previous;
            CommitAndReset();
            (void)ExchangeData(0);
        }
        return 1;
    case kCmdLineDetail: OpenDetailForm(-1); return 1;
    case kCmdReplace:
        if (editable) ReplaceSelectedLines();
        return 1;
    default: break;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

// ---- Scanned codes ---------------------------------------------------------------------

int CFormOrderLines::OnScannedCode(const wchar_t* text) {
    if (!(m_mode & kModeChange)) return 0;
    // A scan in the grid uses this page's own memory of the last product and is not a picking
    // scan.
    return AddScannedCode(text, ScanEntry{m_hWnd, &m_lastScanned, false});
}

// Takes one scanned code from text to stored line and returns 1 when the order was changed by it.
// The checks run before the first write: the product exists, suits the order type and the client,
// then quantity, stock, serial number and expiration. A refusal returns 0 with order lines and
// items unchanged, though the scan memory may already hold the product. AddProduct then sets the
// line's quantity, and the scanned number is booked with the amount really added.
int CFormOrderLines::AddScannedCode(const wchar_t* text, const ScanEntry& entry) {
    if (QuickEntryMessageShowing() || !text) return 0;
    const HWND owner = entry.owner;
    CString& lastScanned = *entry.memory;
    CModOrder& module = OrderModule();
    CFormSoundSettings& sounds = g_formSoundSettings;
    CString product, item;
    double scanned = 0;
    CDateTime date;
    // The date starts as invalid so that a code without an expiration is recognised later by
    // dateValid.
    date.SetValid(false);
    if (!ParseGs1Code(text, product, scanned, item, date) || product.IsEmpty()) {
        sounds.PlayNotGetScanCode();
        return 0;
    }
    (void)module.SelectDocumentRows();
    if (!FindProduct(product.Text())) {
        sounds.PlayNotGetScanCode();
        return 0;
    }
    // The order type's goods: only products (O refuses categories), only categories (B takes the unit).
    const CString flags = Products().GetField(Prod::kFlags).GetText();
    if ((module.HasOption(CModOrder::kOptionB) || module.HasOption(CModOrder::kOptionO)) && !FlagsHold(flags, L'T')) {
        if (module.HasOption(CModOrder::kOptionO) && FlagsHold(flags, L'C')) {
            sounds.PlayNotGetScanCode();
            return 0;
        }
        // The unit's product takes the place of the scanned one, and FindProduct has moved the
        // shared cursor onto it. From here on every check and the stored line concern the unit. A
        // category without a unit goes on as itself.
        if (module.HasOption(CModOrder::kOptionB)) {
            const CString unit = Products().GetField(Prod::kIdUnit).GetText();
            if (!unit.IsEmpty()) {
                if (!FindProduct(unit.Text())) {
                    sounds.PlayNotGetScanCode();
                    return 0;
                }
                product = unit;
            }
        }
    }
    const CString parent = HeaderText(CDbfOrder::kIdParent);
    // A header with a parent is judged by the parent's product list, otherwise the client's own
    // list counts.
    if (!IsProductAllowedForClient(parent.IsEmpty() ? module.IDClient : parent, product)) {
        CFormQuickEntrySettings settings;
        (void)settings.AskByCheckType(owner, 3, IDS_ORDER_LINE_NOT_LISTED, IDS_ORDER_LINE_NOT_LISTED, 0, 0);
        sounds.PlayNotGetScanCode();
        return 0;
    }
    sounds.PlayGetScanCode();
    const bool serials = ProductHasSerialNumbers(product.Text());
    const bool tracked = ProductHasSerialsOrBatches(product.Text());
    const bool expires = ProductHasExpiration(product.Text());
    const bool ignoresStock = ProductIgnoresStock(product.Text());
    const bool moves = module.StockKind() != CModOrder::kStockNone;
    const bool hasItem = !item.IsEmpty();
    const bool dateValid = date.IsValid() && date.Time().wYear != 0;
    CRecordsetMaster& lines = module.LineCursor;
    bool hadLine = false;
    double old = 0;
    // Lines tied to another line through kIdRelated are passed over, so the quantity of a related
    // line is not taken as the starting point. The first independent line of the product supplies
    // old.
    for (bool on = lines.MoveFirst(); on; on = lines.MoveNext())
        if (lines.GetField(Line::kIdProduct).GetText().Equals(product.Text()) &&
            lines.GetField(Line::kIdRelated).GetGuid().IsZero()) {
            hadLine = true;
            old = lines.GetField(Line::kOrderPcs).GetDouble();
            break;
        }
    CFormQuickEntrySettings settings;
    // The question about a product already in the order comes once per run of scans: A, A, A asks
    // at the first, A, B, A asks again at the return to A. The memory is set after consent, so a
    // refused product asks again next time.
    if (!lastScanned.Equals(product.Text())) {
        if (hadLine && !settings.AskByCheckType(owner, settings.GetItemsExist(), IDS_ORDER_ALREADY_ADDED,
                                                IDS_ORDER_ALREADY_ADDED_ASK, 0, 0))
            return 0;
        lastScanned = product;
    }
    double b = 0;
    // Chooses the quantity of this scan. The one in the code counts if it is at least 0.001, but
    // for an expiring product without a valid date just in picking. Failing that, a serial number
    // is one piece, a batch asks for its count and expiration, and the rest take the default from
    // the settings.
    if (std::fabs(scanned) >= 0.001 && (entry.picking || !expires || dateValid)) {
        b = scanned;
    } else if (moves && tracked && hasItem) {
        if (serials) {
            b = 1;
        } else {
            CFormOrderItemPcs batch(product.Text(), item.Text(), date);
            if (batch.DoModalOverMainWindow(this) != 1) return 0;
            b = batch.EnteredCount();
            if (!entry.picking) date = batch.Expiration();
        }
    } else {
        b = settings.GetDefaultPcs(product.Text());
    }
    // The calculation goes on with the line's new total, not the increase: 3 in the order and 2
    // scanned makes 5, and 5 is what is rounded, checked and stored.
    double total = old + b;
    if (!RoundToAllowedQuantity(owner, product.Text(), total, false)) return 0;
    const bool checksStock = module.ForbidsStockOverdraw() || module.ChecksStockLimitWithoutMovement();
    bool skipMinimum = false;
    if (checksStock) {
        // Starts at the wanted total, which the stock module can lower to what is there, so the
        // question below can name both figures.
        double available = total;
        if (!StockModule().LimitToAvailable(product.Text(), module.IDClient.Text(), available)) {
            if (!settings.AskByCheckType(owner, settings.GetStockPcsAskType(), IDS_ORDER_ABOVE_STOCK,
                                         IDS_ORDER_ABOVE_STOCK_ASK, static_cast<int>(total), static_cast<int>(available)))
                return 0;
            // Once the user has been asked about exceeding the stock, the minimum stock question
            // would repeat the same matter and is skipped.
            skipMinimum = settings.GetStockPcsAskType() != 0;
        }
    }
    if (!skipMinimum && module.HasOption(CModOrder::kOptionM) && module.StockKind() != CModOrder::kStockIn) {
        const int minimum = settings.GetStockPcsMin();
        if (minimum > 0 && !IsServiceProduct(product.Text())) {
            const double available = StockModule().GetAvailablePcs(product.Text(), module.IDClient.Text());
            // What would remain is held at zero or above for the message. With 10 available, a
            // total of 8 and a minimum of 3, 2 remain and the question is asked; a total of 7
            // leaves exactly 3 and passes.
            const double left = available - total > 0 ? available - total : 0;
            if (left < minimum &&
                !settings.AskByCheckType(owner, settings.GetStockPcsMinAskType(), IDS_ORDER_STOCK_BELOW_MIN,
                                         IDS_ORDER_STOCK_BELOW_MIN_ASK, static_cast<int>(left), minimum))
                return 0;
        }
    }
    const int kind = module.StockKind();
    const bool takesOut = kind == CModOrder::kStockOut || kind == CModOrder::kStockToStock || kind == CModOrder::kStockFromStock;
    // The product picking leaves the stock check of the serial number or batch to the close.
    if (tracked && takesOut && hasItem && !entry.picking) {
        double available = 0;
        // Normally the number itself must be on stock and its own count is the measure. A product
        // that ignores stock, or option R, skips that search and measures a batch by the product's
        // available quantity.
        if (!ignoresStock && !module.HasOption(CModOrder::kOptionR)) {
            CModStock& stock = StockModule();
            stock.SelectProductItems(product.Text(), nullptr, 0, 1, 1);
            if (!stock.ItemCursor.Find(item.Text(), ColumnKey(CDbfStockItem::kIdItem))) {
                CString message;
                message.Format(OrderText(IDS_ORDER_ITEM_NOT_ON_STOCK).Text(), item.Text());
                (void)ShowOrderMessage(owner, message, MB_OK);
                return 0;
            }
            available = stock.ItemCursor.GetField(CDbfStockItem::kStockPcs).GetDouble();
        } else {
            available = StockModule().GetAvailablePcs(product.Text(), module.IDClient.Text());
        }
        // A serial number always counts one (step below); a batch must be there in the whole quantity.
        if (!serials && total > available + 0.0005) return 0;
    }
    if (serials && hasItem && moves) {
        // A serial number may stand in the document once, so a repeated scan is refused before the
        // quantity is touched.
        CRecordsetMaster& items = module.ItemCursor;
        for (bool on = items.MoveFirst(); on; on = items.MoveNext())
            if (items.GetField(CDbfOrderDetailItem::kIdItem).GetText().Equals(item.Text())) {
                (void)ShowOrderText(owner, IDS_ORDER_SERIAL_ALREADY_ADDED, MB_OK);
                return 0;
            }
        // Each serial number adds one piece. With 2 in the order and a scanned quantity of 3 the
        // total would be 5; the user is asked, and Yes brings it down to 3.
        if (std::fabs(total - old - 1) >= 0.0005) {
            if (ShowOrderText(owner, IDS_ORDER_SERIAL_ONE_ASK, MB_YESNO) != IDYES) return 0;
            total = old + 1;
        }
    }
    if (expires && hasItem && dateValid) {
        CModStock& stock = StockModule();
        stock.SelectProductItems(product.Text(), nullptr, 0, 1, 1);
        // A batch already on stock must carry the scanned expiration, or one number would stand
        // for two dates. Year, month and day are compared and the time of day is ignored. A number
        // not on stock has nothing to contradict and passes.
        if (stock.ItemCursor.Find(item.Text(), ColumnKey(CDbfStockItem::kIdItem))) {
            CDateTime onStock = stock.ItemCursor.GetField(CDbfStockItem::kExpiration).GetDateTime();
            const SYSTEMTIME& a = onStock.Time();
            const SYSTEMTIME& s = date.Time();
            if (a.wYear != s.wYear || a.wMonth != s.wMonth || a.wDay != s.wDay) {
                (void)ShowOrderText(owner, IDS_ORDER_BATCH_EXPIRY_DIFFERS, MB_OK);
                return 0;
            }
        }
    }
    if (!module.AddProduct(owner, CModOrder::kLookupProduct | 0x20, total, nullptr, 1, 1, product.Text())) return 0;
    // The stored quantity is read back because it can differ from the requested one. With 3
    // before, 5 requested and 4 stored, the item is credited with 1, which keeps the item counts
    // in step with the line.
    const double now = lines.IsOnRow() ? lines.GetField(Line::kOrderPcs).GetDouble() : total;
    const double d = now - old > 0 ? now - old : 0;
    if (d > 0 && hasItem && moves && tracked) {
        CRecordsetMaster& items = g_rsOrderDetailItem;
        // Narrowed to this order and product first, so a matching number met in the loop belongs
        // to this line's product. A number already booked gets its count raised; a new one gets a
        // row with its keys and, if valid, its expiration.
        items.SetCriteria(CDbfOrderDetailItem::kIdOrder, Equals(module.IDOrder.Text()), 0, false);
        items.SetCriteria(CDbfOrderDetailItem::kIdProduct, Equals(product.Text()), 0, false);
        bool found = false;
        for (bool on = items.MoveFirst(true); on; on = items.MoveNext(true))
            if (items.GetField(CDbfOrderDetailItem::kIdItem).GetText().Equals(item.Text())) {
                found = true;
                break;
            }
        if (!found && items.AddNew()) {
            items.GetField(CDbfOrderDetailItem::kIdOrder).SetText(module.IDOrder.Text());
            items.GetField(CDbfOrderDetailItem::kIdProduct).SetText(product.Text());
            items.GetField(CDbfOrderDetailItem::kIdItem).SetText(item.Text());
            if (expires && dateValid) items.GetField(CDbfOrderDetailItem::kExpiration).SetDateTime(date);
            found = true;
        }
        if (found) {
            // Adds the increase to what the row holds, so scanning a batch twice with 2 pieces
            // each ends at 4.
            items.GetField(CDbfOrderDetailItem::kCount).SetDouble(items.GetField(CDbfOrderDetailItem::kCount).GetDouble() + d);
            (void)items.Update();
        }
        // Lifts the product condition again, so the shared item recordset covers the order's other
        // products too; the order condition stays.
        items.SetCriteria(CDbfOrderDetailItem::kIdProduct, nullptr, 0, false);
    }
    // A picking scan ends here and leaves the grid's rows, selection and total field alone.
    if (entry.picking) return 1;
    // A new line needs the filter applied again before it can appear; for an existing one a
    // repaint is enough.
    if (!hadLine) (void)ApplyColumnFilters(false);
    else if (m_list.m_hWnd) m_list.RedrawItems(-1);
    // The old selection is cleared so that the scanned product's row is the one left selected.
    ClearSelection();
    (void)SelectRowHolding(m_cursor, Line::kIdProduct, product.Text());
    UpdateTotalField();
    (void)module.CheckTotalLimits(owner, 0);
    return 1;
}
