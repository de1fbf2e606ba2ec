// Putting goods on the current document: the ordered, transferred and
// delivered quantities of a line against the stock, its prices and the
// quantities of a set's component lines; and the checks a document must pass
// for its order type.
#include <cmath>
#include <string>
#include <vector>

#include "database/Replication.h"
#include "orders/ModOrder.h"
#include "orders/OrderMessages.h"
#include "products/ProductServices.h"
#include "resources/OrderIds.h"
#include "resources/OrderModuleIds.h"
#include "stock/ModStock.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"

namespace {

// Order-type value limits (ORDT).
constexpr int kTypeTotalMin = 17;
// These are column numbers that CheckTotalLimits reads from the order type, not amounts. They form
// two groups of three: the bound, whether VAT joins the compared total, and the letter of the
// action.
constexpr int kTypeTotalMinInclVat = 18;
constexpr int kTypeTotalMinAction = 19;
constexpr int kTypeTotalMax = 20;
constexpr int kTypeTotalMaxInclVat = 21;
constexpr int kTypeTotalMaxAction = 22;

// The tolerance is absolute and works on both sides of zero: 0.0004 and -0.0004 count as zero,
// 0.001 no longer does.
bool IsZero(double value) { return std::fabs(value) < 0.001; }

// The quantity the mode asks for: the given one, or the current one with it added (subtracted).
double ModeQuantity(int mode, double current, double quantity) {
    // The subtract flag has an effect only together with the add flag. With 5 on the line and 2
    // given, the result is 2 without flags, 7 with add and 3 with both. Nothing stops the result
    // from going below zero.
    if (!(mode & CModOrder::kLookupAddQuantity)) return quantity;
    return (mode & CModOrder::kLookupSubtract) ? current - quantity : current + quantity;
}

}  // namespace

// Accepts a decimal comma or a decimal point by turning commas into points in a copy, so the
// caller's text stays as it was and null reads as empty text. Thousands separators are not
// handled: "1,234.5" reaches the parser as "1.234.5".
double CModOrder::ParseQuantity(const wchar_t* text) {
    std::wstring typed(text ? text : L"");
    for (wchar_t& c : typed)
        if (c == L',') c = L'.';
    return ParseDouble(typed.data());
}

// Returns 0 when no line could be obtained and 1 otherwise. The optional cut flag is cleared first
// and ends as 1 if the ordered quantity of this line, or of a component handled by the recursive
// call, was lowered to the stock.
int CModOrder::AddProduct(HWND window, int mode, double quantity, int* cut, int updateTotals, int price,
                          const wchar_t* idProduct) {
    if (cut) *cut = 0;
    if (!GetOrderRecord(mode, idProduct, nullptr, 1)) {
        if (window) {
            CString text = OrderText(IDS_ORDER_PRODUCT_REFUSED);
            text.AppendText(L"\r\n");
            text.AppendText(idProduct ? idProduct : L"");
            (void)ShowOrderMessage(window, text, MB_OK | MB_ICONEXCLAMATION);
        }
        return 0;
    }
    CRecordset& line = LineCursor;
    // The row id and the product are copied because the line variable is only a reference to the
    // shared cursor: once a later step moves that cursor, the fields belong to another row.
    const CString rowId = line.GetField(replication::kRowId).GetText();
    const CString product = line.GetField(CDbfOrderDetail::kIdProduct).GetText();
    const double q = ModeQuantity(mode, line.GetField(CDbfOrderDetail::kOrderPcs).GetDouble(), quantity);
    line.GetField(CDbfOrderDetail::kOrderPcs).SetDouble(q);
    // This is the quantity to deliver. It starts equal to the ordered one, may be lowered to the
    // stock below, and is also the quantity the prices are looked up with.
    double d = q;
    switch (StockKind()) {
    case kStockNone:
        break;
    case kStockIn:
        line.GetField(CDbfOrderDetail::kDeliveredPcs).SetDouble(q);
        break;
    default:
        // Under option R, and for service products, the stock is not consulted and the full
        // ordered quantity counts as delivered.
        if (!HasOption(kOptionR) && !IsServiceProduct(product.Text())) {
            const double available = StockModule().GetAvailablePcs(product.Text(), IDClient.Text());
            // With 10 ordered and 6 available, 6 are delivered. The order stays at 10 unless
            // option E is set, which brings it down as well and reports the cut.
            if (q > available) {
                d = available;
                if (HasOption(kOptionE)) {
                    // Delivered equals ordered: the order is cut to what can be delivered.
                    (void)RoundToAllowedQuantity(nullptr, product.Text(), d, true);
                    line.GetField(CDbfOrderDetail::kOrderPcs).SetDouble(d);
                    if (cut) *cut = 1;
                }
            }
        }
        line.GetField(CDbfOrderDetail::kDeliveredPcs).SetDouble(d);
        break;
    }
    (void)line.Update();

    if (price) SetLinePrices(product, d, true);
    // Recalculating and repricing work through the same cursor, so the saved row id is used
    // afterwards to return to this line before the set is handled.
    if (updateTotals || price) {
        RecalcLine(window, updateTotals);
        double packageQuantity = 1000;
        CString package;
        if (FindQualifyingPackage(product.Text(), packageQuantity, package, PriceDate)) {
            // The line completed a package: every line of it takes the package's price.
            RepriceAllLines(window, 0);
            RecalcTotals();
        }
        (void)GetOrderRecord(kLookupRowId, rowId.Text(), nullptr, 0);
    }

    // The product must be found first, because the flags are read from the row that this search
    // leaves current. An unknown product is treated as not being a set.
    if (FindProduct(product.Text()) && m_products.GetField(CDbfProduct::kFlags).GetText().FindChar(L'R') >= 0) {
        // The set's components follow its ordered quantity.
        struct Component {
            CString rowId;
            CString product;
            double pcs;
        };
        // The components are gathered before any is changed: the recursive call moves the line
        // cursor, which would derail a loop still walking it.
        std::vector<Component> components;
        for (bool on = LineCursor.MoveFirst(); on; on = LineCursor.MoveNext()) {
            if (!LineCursor.GetField(CDbfOrderDetail::kIdRelated).GetText().Equals(rowId.Text())) continue;
            // Pieces of the component per set. A value below 0.001 counts as 1, so 3 sets give 6
            // pieces for a stored 2 and 3 pieces for a stored 0.
            const double relPcs = LineCursor.GetField(CDbfOrderDetail::kRelPcs).GetDouble();
            components.push_back({LineCursor.GetField(replication::kRowId).GetText(),
                                  LineCursor.GetField(CDbfOrderDetail::kIdProduct).GetText(), relPcs < 0.001 ? 1 : relPcs});
        }
        for (const Component& c : components) {
            if (!GetOrderRecord(kLookupRowId, c.rowId.Text(), nullptr, 0)) continue;
            // Each component gets its own flag because AddProduct clears the one it is given;
            // passing the caller's would erase a cut already reported. The mode has no add flag,
            // so the component's quantity is replaced and repeated calls do not pile up.
            int componentCut = 0;
            (void)AddProduct(window, kLookupCurrent, q * c.pcs, &componentCut, updateTotals, price, c.product.Text());
            if (componentCut && cut) *cut = 1;
        }
        (void)GetOrderRecord(kLookupRowId, rowId.Text(), nullptr, 0);
    }
    return 1;
}

// Writes to whatever row the line cursor is on, so the caller must have placed it on the product's
// line. The quantity serves only to look up the prices and is not stored.
void CModOrder::SetLinePrices(const CString& product, double quantity, bool zeroFallback) {
    double base = 0, action = 0;
    int inclVat = 0;
    CString actionId;
    (void)GetProductPrice(product.Text(), quantity, PriceDate, &base, &action, &inclVat, &actionId);
    // Rounding comes before the zero test below, so a base price that rounds away to nothing also
    // counts as zero there.
    if (Rounding.HasLetter(kRoundItemUnit)) {
        base = Round(base, kRoundItemUnit, false);
        action = Round(action, kRoundItemUnit, false);
    }
    CRecordset& line = LineCursor;
    line.GetField(CDbfOrderDetail::kIdAction).SetText(actionId.Text());
    line.GetField(CDbfOrderDetail::kActionPrice).SetDouble(action);
    // With the fallback, a base price of 0 and an action price of 4.50 give a unit price of 4.50.
    // AddProduct asks for this; AddTransferLine does not and keeps the zero.
    line.GetField(CDbfOrderDetail::kUnitPrice).SetDouble(zeroFallback && IsZero(base) ? action : base);
    line.GetField(CDbfOrderDetail::kInclVat).SetInt(inclVat);
    (void)line.Update();
}

// Books a quantity as both ordered and transferred on one line. Adding 3 to a line with 5 ordered
// and 2 transferred gives 8 ordered, before rounding to an allowed quantity, and 5 transferred.
int CModOrder::AddTransferLine(HWND window, int mode, double quantity, int recalc, const wchar_t* idProduct) {
    if (!GetOrderRecord(mode, idProduct, nullptr, 1)) return 0;
    CRecordset& line = LineCursor;
    const CString rowId = line.GetField(replication::kRowId).GetText();
    const CString product = line.GetField(CDbfOrderDetail::kIdProduct).GetText();
    double q = ModeQuantity(mode, line.GetField(CDbfOrderDetail::kOrderPcs).GetDouble(), quantity);
    (void)RoundToAllowedQuantity(nullptr, product.Text(), q, false);
    line.GetField(CDbfOrderDetail::kOrderPcs).SetDouble(q);
    // The transferred quantity is worked out from the given one and not from the rounded order, so
    // the two can differ.
    line.GetField(CDbfOrderDetail::kTransferPcs)
        .SetDouble(ModeQuantity(mode, line.GetField(CDbfOrderDetail::kTransferPcs).GetDouble(), quantity));
    double d = q;
    const int kind = StockKind();
    if (kind != kStockNone && kind != kStockIn && !IsServiceProduct(product.Text())) {
        // The available quantity goes through the rounding before the comparison, so that a
        // delivery limited by stock is also one the product allows.
        double available = StockModule().GetAvailablePcs(product.Text(), IDClient.Text());
        (void)RoundToAllowedQuantity(nullptr, product.Text(), available, true);
        if (q > available) d = available;
    }
    // A type without stock leaves the delivered field alone, yet the prices below are still looked
    // up with the ordered quantity.
    if (kind != kStockNone) line.GetField(CDbfOrderDetail::kDeliveredPcs).SetDouble(d);
    (void)line.Update();
    SetLinePrices(product, d, false);
    if (recalc) {
        RecalcLine(window, 1);
        (void)GetOrderRecord(kLookupRowId, rowId.Text(), nullptr, 0);
    }
    return 1;
}

int CModOrder::TakeOverTransferLines(HWND window, int mode, CRecordset* source) {
    // Without a source, the shared order detail recordset supplies the rows. Their quantities are
    // read as text through ParseQuantity, so a decimal comma in them is understood.
    CRecordset& rows = source ? *source : g_rsOrderDetail;
    const bool subtract = (mode & kLookupSubtract) != 0;
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
        const CString product = rows.GetField(CDbfOrderDetail::kIdProduct).GetText();
        const double quantity = ParseQuantity(rows.GetField(CDbfOrderDetail::kOrderPcs).GetText().Text());
        if (!subtract) {
            (void)AddTransferLine(window, mode | kLookupProduct, quantity, 1, product.Text());
            continue;
        }
        // Giving a transfer back lowers the lines it brought; a line no longer there is not made
        // again with a negative quantity.
        if (FindOwnLine(product))
            (void)AddTransferLine(window, (mode & ~kLookupProduct) | kLookupCurrent, quantity, 1, product.Text());
    }
    return 0;
}

// Leaves the line cursor on the first match, which the caller relies on when it then works with
// the current line. Lines related to another line, such as set components, are passed over even if
// the product is the same.
bool CModOrder::FindOwnLine(const CString& product) {
    (void)PositionHeader();
    (void)SelectDocumentRows();
    for (bool on = LineCursor.MoveFirst(); on; on = LineCursor.MoveNext())
        if (LineCursor.GetField(CDbfOrderDetail::kIdProduct).GetText().Equals(product.Text()) &&
            LineCursor.GetField(CDbfOrderDetail::kIdRelated).GetGuid().IsZero())
            return true;
    return false;
}

// Takes a snapshot of row ids and bookmarks, so that a caller can go through the lines with
// MoveToLine while its own work moves the cursor.
std::vector<CModOrder::LineRef> CModOrder::DocumentLines(bool trackedOnly) {
    (void)PositionHeader();
    (void)SelectDocumentRows();
    std::vector<LineRef> lines;
    for (bool on = LineCursor.MoveFirst(); on; on = LineCursor.MoveNext())
        if (!trackedOnly ||
            ProductHasSerialsOrBatches(LineCursor.GetField(CDbfOrderDetail::kIdProduct).GetText().Text()))
            lines.push_back({LineCursor.GetField(replication::kRowId).GetText(), LineCursor.GetBookmark()});
    return lines;
}

bool CModOrder::MoveToLine(const LineRef& line) {
    (void)PositionHeader();
    (void)SelectDocumentRows();
    // The bookmark is a shortcut, accepted only in view 0 and only if the row it reaches carries
    // the expected id. Otherwise the line is looked up by that id.
    if (LineCursor.CurrentView() == 0 && LineCursor.SetBookmark(line.at) && LineCursor.IsOnRow() &&
        LineCursor.GetField(replication::kRowId).GetText().Equals(line.rowId.Text()))
        return true;
    return GetOrderRecord(kLookupRowId, line.rowId.Text(), nullptr, 0) == 1;
}

// Changes the delivered quantity alone: the ordered one stays as it is and the stock is not
// consulted. A quantity that fails the rounding returns 0 before anything is written to that
// field.
int CModOrder::SetLineDeliveredPcs(HWND window, int mode, double quantity, int updateTotals, int reprice,
                                   const wchar_t* idProduct) {
    if (!GetOrderRecord(mode, idProduct, nullptr, 1)) return 0;
    CRecordset& line = LineCursor;
    const CString product = line.GetField(CDbfOrderDetail::kIdProduct).GetText();
    double d = ModeQuantity(mode, line.GetField(CDbfOrderDetail::kDeliveredPcs).GetDouble(), quantity);
    // Nothing delivered is always allowed: rounding would turn it into the smallest package.
    if (!IsZero(d) && !RoundToAllowedQuantity(window, product.Text(), d, false)) return 0;
    line.GetField(CDbfOrderDetail::kDeliveredPcs).SetDouble(d);
    (void)line.Update();
    if (reprice) {
        // The id is read before repricing, while the cursor is still on this line, so the line can
        // be found again afterwards.
        const CString rowId = line.GetField(replication::kRowId).GetText();
        RepriceLine(window, updateTotals);
        (void)GetOrderRecord(kLookupRowId, rowId.Text(), nullptr, 0);
    }
    return 1;
}

// Returns 1 when the document may go on and 0 at the first refusal or declined question. It is
// more than a test: after a Yes it has the delivered quantities limited to the stock.
int CModOrder::CheckDocumentForType(HWND window, int checkStock, const wchar_t* stockType) {
    (void)PositionHeader();
    if (HasOption(kOptionJ)) {
        (void)ShowOrderText(nullptr, IDS_ORDER_TYPE_NOT_ON_PDA, MB_OK | MB_ICONSTOP);
        return 0;
    }
    CModStock& stocks = StockModule();
    // Shows the message itself when the client has no stock of the type, so its callers only have
    // to return.
    auto clientLacksStock = [&](const wchar_t* type) {
        if (!stocks.FindStockIdByType(type, IDClient.Text()).IsEmpty()) return false;
        (void)ShowOrderText(window, IDS_ORDER_NO_CLIENT_STOCK, MB_OK | MB_ICONSTOP);
        return true;
    };
    const int kind = StockKind();
    if (kind != kStockNone && stockType && *stockType && clientLacksStock(stockType)) return 0;
    (void)SelectDocumentRows();
    switch (kind) {
    case kStockNone:
        // A type without stock should carry no item rows. If there are some, the user is asked,
        // and any answer but Yes ends the check.
        if (ItemCursor.MoveFirst() &&
            ShowOrderText(window, IDS_ORDER_DELETE_ITEMS_ASK, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 0;
        break;
    case kStockIn:
        if (checkStock && !SyncDeliveredWithItems(window, 0)) return 0;
        break;
    default:
        // These two kinds need the client's stock of type G even when the stock check was not
        // requested.
        if ((kind == kStockToStock || kind == kStockFromStock) && clientLacksStock(L"G")) return 0;
        if (!checkStock) break;
        if (!SyncDeliveredWithItems(window, 0)) return 0;
        // The delivered quantities are brought in line with the items before being held against
        // the stock. The first call passes 0, and 1 is passed only after the user agrees. Option R
        // accepts a shortage without asking.
        if (!LimitDeliveredToStock(window, 0) && !HasOption(kOptionR)) {
            // Option E keeps delivered equal to ordered, so lowering only the delivered side is
            // not offered and the document is refused.
            if (HasOption(kOptionE)) {
                (void)ShowOrderText(window, IDS_ORDER_NOT_ON_STOCK, MB_OK | MB_ICONSTOP);
                return 0;
            }
            if (ShowOrderMessage(window, OrderText(IDS_ORDER_LIMIT_DELIVERED_ASK), MB_YESNO | MB_ICONQUESTION,
                                 OrderText(IDS_ORDER_QUESTION_CAPTION).Text()) != IDYES)
                return 0;
            (void)LimitDeliveredToStock(window, 1);
        }
        break;
    }
    (void)SelectDocumentRows();
    for (bool on = LineCursor.MoveFirst(); on; on = LineCursor.MoveNext()) {
        // The tolerance of IsZero applies, so a price of 0.0005 is refused as well, while a
        // negative price of normal size passes.
        if (DisableZeroPrice && IsZero(LineCursor.GetField(CDbfOrderDetail::kUnitPrice).GetDouble())) {
            (void)ShowOrderText(nullptr, IDS_ORDER_ZERO_PRICE, MB_OK | MB_ICONSTOP);
            return 0;
        }
        if (!IsProductValid(LineCursor.GetField(CDbfOrderDetail::kIdProduct).GetText().Text())) {
            (void)ShowOrderText(nullptr, IDS_ORDER_PRODUCT_REFUSED, MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
    }
    return 1;
}

// Returns 1 if the document may continue. One without lines, or whose order type is empty or
// unknown, has no limits to meet and passes.
int CModOrder::CheckTotalLimits(HWND window, int checkMinimum) {
    (void)PositionHeader();
    (void)SelectDocumentRows();
    if (!LineCursor.MoveFirst()) return 1;
    const CString type = HeaderCursor.IsOnRow() ? HeaderCursor.GetField(CDbfOrder::kIdOrderType).GetText() : CString();
    if (type.IsEmpty() || !m_orderTypes.Find(type.Text(), CDbfOrderType::kIdOrderType)) return 1;
    CRecordset& t = m_orderTypes;
    // The totals come from the header and are not summed from the lines here, so they must be up
    // to date before this check.
    const double detail = HeaderCursor.GetField(CDbfOrder::kTotalDetail).GetDouble();
    const double vat = HeaderCursor.GetField(CDbfOrder::kTotalVatDetail).GetDouble();
    CString text;
    bool refused = false;
    auto limit = [&](int limitColumn, int inclVatColumn, int actionColumn, UINT textId, bool below) {
        const double bound = t.GetField(limitColumn).GetDouble();
        // A bound of zero or less means that the limit is switched off.
        if (bound <= 0) return;
        // With a detail total of 95, VAT of 20 and a minimum of 100, the document falls short
        // without the VAT flag but passes with it, at 115. A value equal to the bound passes for
        // both limits.
        const double value = detail + (t.GetField(inclVatColumn).GetInt() ? vat : 0);
        if (below ? !(value < bound) : !(value > bound)) return;
        const CString action = t.GetField(actionColumn).GetText();
        // R refuses and W only warns; any other letter leaves the limit without effect. Once a
        // limit has refused, a later warning cannot undo it.
        if (!action.Equals(L"R") && !action.Equals(L"W")) return;
        refused = refused || action.Equals(L"R");
        CString one;
        one.Format(OrderText(textId).Text(), WholeNumberText(value).Text(), WholeNumberText(bound).Text());
        text.AppendString(one);
    };
    if (checkMinimum) limit(kTypeTotalMin, kTypeTotalMinInclVat, kTypeTotalMinAction, IDS_ORDER_BELOW_LIMIT, true);
    limit(kTypeTotalMax, kTypeTotalMaxInclVat, kTypeTotalMaxAction, IDS_ORDER_ABOVE_LIMIT, false);
    if (text.IsEmpty()) return 1;
    // Without a window nobody can be asked, so warnings pass and only a refusal counts.
    if (!window) return refused ? 0 : 1;
    if (refused) {
        (void)ShowOrderMessage(window, text, MB_OK);
        return 0;
    }
    // Only warnings are left here. Their texts are shown together with one question, and anything
    // but Yes stops the document.
    text.AppendText(L"\r\n");
    text.AppendString(OrderText(IDS_ORDER_CONTINUE_ASK));
    return ShowOrderMessage(window, text, MB_YESNO) == IDYES ? 1 : 0;
}
