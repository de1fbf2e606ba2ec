// The current document against the stock: the check of a quantity being
// entered, delivered quantities limited to the stock, serial and batch items
// against their lines, and a quantity spread over replacement products.
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "clients/ClientProductList.h"
#include "database/Criteria.h"
#include "database/Replication.h"
#include "foundation/WaitCursor.h"
#include "orders/ModOrder.h"
#include "orders/OrderMessages.h"
#include "orders/QuickEntryChecks.h"
#include "products/ProductServices.h"
#include "resources/OrderModuleIds.h"
#include "stock/ModStock.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"
#include "tables/StockTables.h"

namespace {

// Rounds half up for the message texts: 2.4 gives 2 and 2.5 gives 3. The checks themselves compare
// the unrounded quantities.
int Whole(double value) { return static_cast<int>(std::floor(value + 0.5)); }

// A text with the product's ID and name in its two places.
CString ProductText(UINT id, const CString& product) {
    CString text;
    text.Format(OrderText(id).Text(), product.Text(), GetProductName(product.Text()).Text());
    return text;
}

}  // namespace

// Returns 1 when the quantity may be entered and 0 when it is refused; a question driven by a
// setting returns AskByCheckType's result as it stands. The first check that asks by setting
// decides, and the later ones are then skipped.
int CModOrder::CheckStockForQuantity(HWND window, const wchar_t* idProduct, double quantity) {
    const int kind = StockKind();
    const bool takesGoods = kind == kStockOut || kind == kStockToStock || kind == kStockFromStock;
    // A document that moves no stock is checked only with option M, and option R switches every
    // check off.
    const bool checksLimit = kind == kStockNone && HasOption(kOptionM);
    if (HasOption(kOptionR) || !(takesGoods || checksLimit)) return 1;
    IQuickEntryChecks& settings = QuickEntryChecks();
    const bool service = IsServiceProduct(idProduct);
    const double available = StockModule().GetAvailablePcs(idProduct, IDClient.Text());
    if (checksLimit && !service && available < quantity && settings.StockPcsAskType() != 0)
        return settings.AskByCheckType(window, settings.StockPcsAskType(), IDS_ORDER_ABOVE_STOCK,
                                       IDS_ORDER_ABOVE_STOCK_ASK, Whole(quantity), Whole(available), idProduct);
    const double minimum = settings.StockPcsMin();
    if (minimum > 0 && !service) {
        // A shortage leaves a rest of 0, not a negative one: with 5 available, 8 wanted and a
        // minimum of 2, the minimum question is asked. A shortage gets to the plain check below
        // only when no minimum or no question type for it is set.
        const double rest = std::max(available - quantity, 0.0);
        if (rest < minimum && settings.StockPcsMinAskType() != 0)
            return settings.AskByCheckType(window, settings.StockPcsMinAskType(), IDS_ORDER_STOCK_BELOW_MIN,
                                           IDS_ORDER_STOCK_BELOW_MIN_ASK, Whole(rest), Whole(minimum), idProduct);
    }
    if (!service && available < quantity) {
        if (HasOption(kOptionE)) {
            (void)ShowOrderText(window, IDS_ORDER_NOT_ON_STOCK, MB_OK);
            return 0;
        }
        CString text;
        text.Format(OrderText(IDS_ORDER_NOT_ON_STOCK_ASK).Text(), Whole(quantity), L"", Whole(available), L"");
        if (ShowOrderMessage(window, text, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
    }
    return 1;
}

// With fix 0 this only tests and returns 0 at the first line delivering more than is available.
// With another value such lines are lowered to the available quantity and the result is 1.
int CModOrder::LimitDeliveredToStock(HWND window, int fix) {
    CWaitCursor wait;
    // The lines are named by ROWID: lowering a line reprices it, which may move the cursor.
    bool changed = false;
    for (const LineRef& line : DocumentLines()) {
        if (!MoveToLine(line)) continue;
        const CString product = LineCursor.GetField(CDbfOrderDetail::kIdProduct).GetText();
        if (IsServiceProduct(product.Text())) continue;
        const double available = StockModule().GetAvailablePcs(product.Text(), IDClient.Text());
        // An excess below 0.001 is ignored as floating-point residue; 10 delivered against 7
        // available goes on and is set to 7.
        if (LineCursor.GetField(CDbfOrderDetail::kDeliveredPcs).GetDouble() - available < 0.001) continue;
        if (!fix) return 0;
        if (SetLineDeliveredPcs(window, kLookupCurrent, available, 0, 1, product.Text())) changed = true;
    }
    if (changed) RecalcTotals();
    return 1;
}

// Makes the delivered quantity of a line follow the sum of its items. A corrected line turns the
// result to 0 but does not itself end the walk, while a failed check returns 0 at once. silent
// suppresses the messages, not the corrections.
int CModOrder::SyncDeliveredWithItems(HWND window, int silent) {
    if (!IsDocumentOpen()) return 1;
    const std::vector<LineRef> lines = DocumentLines(true);
    auto tell = [&](const CString& text) {
        if (!silent) (void)ShowOrderMessage(window, text, MB_OK);
    };
    const int kind = StockKind();
    int result = 1;
    bool changed = false;
    for (const LineRef& line : lines) {
        if (!MoveToLine(line)) continue;
        const CString product = LineCursor.GetField(CDbfOrderDetail::kIdProduct).GetText();
        const bool expires = ProductHasExpiration(product.Text());
        SelectProductItems(product.Text());
        double s = 0;
        for (bool on = ItemCursor.MoveFirst(); on; on = ItemCursor.MoveNext()) {
            // Rounded to thousandths after every addition, so floating-point errors do not build
            // up and the 0.001 comparisons below stay meaningful.
            s = std::floor((s + ItemCursor.GetField(CDbfOrderDetailItem::kCount).GetDouble()) * 1000 + 0.5) / 1000;
            const CDateTime& expiration = ItemCursor.GetField(CDbfOrderDetailItem::kExpiration).GetDateTime();
            if (expires && !(expiration.IsValid() && expiration.Time().wYear)) {
                CString text;
                text.Format(OrderText(IDS_ORDER_BATCH_NO_EXPIRATION).Text(), GetProductName(product.Text()).Text());
                tell(text);
                ItemCursor.SelectSortSlot(0);
                return 0;
            }
        }
        // ItemCursor goes back to sort slot 0 here and in the early return above. The line is then
        // positioned again, because the code below reads and changes the current line.
        ItemCursor.SelectSortSlot(0);
        (void)MoveToLine(line);
        if (kind == kStockNone) {
            // Items on a document that moves no goods.
            if (s > 0) return 0;
            continue;
        }
        if (kind != kStockIn && !IsServiceProduct(product.Text()) &&
            StockModule().GetAvailablePcs(product.Text(), IDClient.Text()) < s) {
            tell(ProductText(IDS_ORDER_ITEMS_NOT_ON_STOCK, product));
            // Earlier lines may already have been corrected, so the totals are brought up to date
            // before leaving.
            RecalcTotals();
            return 0;
        }
        // The items win over the entered quantity: 3 in items against 5 delivered sets the line to
        // 3. The result of 0 tells the caller of the difference even when silent.
        if (std::fabs(s - LineCursor.GetField(CDbfOrderDetail::kDeliveredPcs).GetDouble()) >= 0.001) {
            if (SetLineDeliveredPcs(window, kLookupCurrent, s, 0, 1, product.Text())) changed = true;
            tell(ProductText(IDS_ORDER_DELIVERED_BY_ITEMS, product));
            result = 0;
        }
        // A difference from the ordered quantity is only reported, and it ends the walk.
        if (std::fabs(s - LineCursor.GetField(CDbfOrderDetail::kOrderPcs).GetDouble()) >= 0.001) {
            tell(ProductText(IDS_ORDER_ITEMS_DIFFER, product));
            RecalcTotals();
            return 0;
        }
    }
    if (changed) RecalcTotals();
    return result;
}

// Spreads quantity over the products whose kIdUnit is idUnitProduct, in proportion to their stock.
// Without candidates, without stock or with too little of it, a message is shown, no line is
// touched and 0 is returned. Otherwise the result is what the lines gained.
double CModOrder::AddReplacementProducts(double quantity, HWND window, const wchar_t* idUnitProduct) {
    CRecordsetMaster candidates(&g_dbfProduct);
    replication::ResetRecordsetCriteria(candidates, true);
    candidates.SetCriteria(CDbfProduct::kIdUnit,
                           std::make_unique<CCriteriaString>(idUnitProduct ? idUnitProduct : L""), 0, false);
    AddClientProductListCriteria(IDClient.Text(), &candidates, CDbfProduct::kIdProduct, 0);
    std::map<std::wstring, double> onStock;  // by IDProduct, so in its order
    bool anyCandidate = false;
    for (bool on = candidates.MoveFirst(true); on; on = candidates.MoveNext(true)) {
        anyCandidate = true;
        // The map serves as the set of permitted products; only its keys are used.
        onStock[candidates.GetField(CDbfProduct::kIdProduct).GetText().Text()] = 0;
    }
    if (!anyCandidate) {
        (void)ShowOrderText(window, IDS_ORDER_NO_REPLACEMENT, MB_OK);
        return 0;
    }
    CModStock& stocks = StockModule();
    CRecordsetMaster levels(&g_dbfStockDetail);
    levels.SetCriteria(CDbfStockDetail::kIdStock, std::make_unique<CCriteriaString>(stocks.GetGlobalStockId().Text()),
                       0, true);
    std::map<std::wstring, double> shares;
    double total = 0;
    for (bool on = levels.MoveFirst(true); on; on = levels.MoveNext(true)) {
        const double pcs = levels.GetField(CDbfStockDetail::kStockPcs).GetDouble();
        const std::wstring product = levels.GetField(CDbfStockDetail::kIdProduct).GetText().Text();
        // Empty and negative levels are left out, so they cannot reduce the total or yield a
        // negative share. Several rows of one product add up.
        if (pcs <= 0 || !onStock.count(product)) continue;
        shares[product] += pcs;
        total += pcs;
    }
    if (shares.empty()) {
        (void)ShowOrderText(window, IDS_ORDER_REPLACEMENT_NONE_ON_STOCK, MB_OK);
        return 0;
    }
    if (quantity > total) {
        CString text;
        text.Format(OrderText(IDS_ORDER_REPLACEMENT_SHORT).Text(), WholeNumberText(total).Text(), WholeNumberText(quantity).Text());
        (void)ShowOrderMessage(window, text, MB_OK);
        return 0;
    }
    double added = 0;
    for (const auto& [product, pcs] : shares) {
        // With 30 and 10 on stock and 20 wanted, the shares are 15 and 5. As quantity does not
        // exceed total here, no share exceeds the stock of its product.
        const double share = pcs / total * quantity;
        if (share <= 0) continue;
        const bool existed = FindOwnLine(CString(product.c_str()));
        // Must be read before AddProduct, which adds to an existing line; the gain is the
        // difference between the two readings.
        const double before = existed ? LineCursor.GetField(CDbfOrderDetail::kOrderPcs).GetDouble() : 0;
        if (!AddProduct(window, kLookupProduct | kLookupAddQuantity, share, nullptr, 0, 1, product.c_str())) continue;
        RecalcLine(window, 0);
        added += LineCursor.GetField(CDbfOrderDetail::kOrderPcs).GetDouble() - before;
    }
    RecalcTotals();
    (void)CheckTotalLimits(window, 0);
    return added;
}
