// Moving the current document to another order type: the blocked-client
// rules, the test that the document fits the type, the number of the type's
// series, stock, price list, dates, payment, delivery and distribution from
// the type and the client, and every line's quantities derived anew for the
// type's stock kind.
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "clients/ClientServices.h"
#include "database/Criteria.h"
#include "database/Replication.h"
#include "orders/ModOrder.h"
#include "orders/OrderMessages.h"
#include "products/ProductServices.h"
#include "resources/OrderModuleIds.h"
#include "tables/ClientTables.h"
#include "tables/OrderTables.h"

namespace {

// These numbers are column positions in the client table, passed to GetField and, for the delivery
// and distribution types, to Inherited.
constexpr int kClientBlocked = 39;
constexpr int kClientIdDeliveryType = 49;
constexpr int kClientIdDistrType = 51;
constexpr int kInheritedLevels = 4;

CString Inherited(int column, const CString& client) {
    return GetClientFieldInherited(CDbfClient::kIdClient, CDbfClient::kIdParent, column, kInheritedLevels,
                                   client.Text());
}

// Deletes the rows of the table whose column holds the document number (each through the
// table's own delete hook).
void DeleteDocumentRows(CDatabaseFile& table, int column, const CString& number) {
    // This cursor is local, so the deletion does not move the module's own line and item cursors.
    CRecordsetMaster rows(&table);
    rows.SetCriteria(column, std::make_unique<CCriteriaString>(number.Text()), 0, true);
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true)) (void)rows.Delete();
}

}  // namespace

// Returns 1 once the new type is in force and 0 when it is refused. An empty or unknown type goes
// to EmptyForInvalidType instead, whose answer is returned. The header is switched provisionally,
// checked, and switched back on refusal; once the lines are being collected there is no way back,
// and the method runs on to its end.
int CModOrder::ChangeOrderType(HWND window, const wchar_t* idOrderType, int silent) {
    (void)PositionHeader();
    const CString wanted(idOrderType ? idOrderType : L"");
    if (wanted.IsEmpty() || !m_orderTypes.Find(wanted.Text(), CDbfOrderType::kIdOrderType))
        return EmptyForInvalidType(window);

    CRecordset& type = m_orderTypes;
    // The values are copied out now because type is only a reference to the shared m_orderTypes
    // cursor, which later steps may move, as the rollback does. Everything below works from these
    // copies.
    const CString options = type.GetField(CDbfOrderType::kOptions).GetText();
    const CString numberTemplate = type.GetField(CDbfOrderType::kComment).GetText();
    const CString priceList = type.GetField(CDbfOrderType::kIdPriceList).GetText();
    const CString stock = type.GetField(CDbfOrderType::kIdStock).GetText();
    const CString stockType = type.GetField(CDbfOrderType::kStockType).GetText();
    const CString payment = type.GetField(CDbfOrderType::kIdPaymentType).GetText();
    const CString delivery = type.GetField(CDbfOrderType::kIdDeliveryType).GetText();

    // Without a client row neither blocked rule applies, and the change goes on.
    const bool clientFound = FindClient(IDClient.Text());
    if (clientFound) {
        const int blocked = m_clients.GetField(kClientBlocked).GetInt();
        // Either case of the letter lets a blocked client in. A blocked value other than 0 or 1
        // passes both this rule and the next.
        const bool opensToBlocked = options.FindChar(L'F') >= 0 || options.FindChar(L'f') >= 0;
        if (blocked == 1 && !opensToBlocked) {
            (void)ShowOrderText(window, IDS_ORDER_TYPE_CLIENT_BLOCKED, MB_OK);
            return 0;
        }
        if (blocked == 0 && options.FindChar(L'f', 2) >= 0) {
            (void)ShowOrderText(window, IDS_ORDER_TYPE_ONLY_BLOCKED, MB_OK);
            return 0;
        }
    }

    // From here on the header row is written, so this time a failed positioning ends the method,
    // before anything has changed.
    if (!PositionHeader()) return 0;
    // The old number and type are kept for three later uses: undoing a refused type, telling
    // whether the document was renumbered, and finding the item rows still stored under the former
    // number.
    const CString oldNumber = IDOrder;
    const CString oldType = HeaderCursor.GetField(CDbfOrder::kIdOrderType).GetText();
    // The type goes into the header before the checks, so that they meet the document as it would
    // be under the new type.
    HeaderCursor.GetField(CDbfOrder::kIdOrderType).SetText(wanted.Text());
    (void)HeaderCursor.Update();
    // Only the options are applied for now. Stock, stock kind and price list stay null until the
    // type is accepted, and follow in the second call below.
    ApplyOrderType(options.Text(), nullptr, nullptr, nullptr);
    if (!IsOrderTypeValid() || !CheckDocumentForType(window, 0, stockType.IsEmpty() ? nullptr : stockType.Text())) {
        // Refused: the header gets its old type back first, then the old type's options are
        // applied again from its own row.
        if (PositionHeader()) {
            HeaderCursor.GetField(CDbfOrder::kIdOrderType).SetText(oldType.Text());
            (void)HeaderCursor.Update();
        }
        if (!oldType.IsEmpty() && m_orderTypes.Find(oldType.Text(), CDbfOrderType::kIdOrderType))
            ApplyOrderType(m_orderTypes.GetField(CDbfOrderType::kOptions).GetText().Text(), nullptr, nullptr, nullptr);
        return 0;
    }

    // The lines are named by ROWID from here on: the number may change under the cursors that
    // select the document's lines by it.
    (void)SelectDocumentRows();
    // The row ids are gathered before the first change and serve twice: to pick the rows that get
    // the new number, and to drive the quantity loop, which must not depend on a cursor that its
    // own calls move.
    std::vector<CString> lines;
    for (bool on = LineCursor.MoveFirst(); on; on = LineCursor.MoveNext())
        lines.push_back(LineCursor.GetField(replication::kRowId).GetText());

    const CString oldTemplate = NumberTemplate;
    (void)Renumber(numberTemplate.Text(), oldTemplate.Text());
    // Whether the number changed is judged by comparing it with the one kept above, not by what
    // Renumber returns. Both the line and the item rows depend on this flag.
    const bool renumbered = IDOrder.DiffersFrom(oldNumber.Text());
    if (renumbered) {
        std::unordered_set<std::wstring> named;
        for (const CString& rowId : lines) named.insert(rowId.Text());
        // The walk covers the whole detail table and picks rows by ROWID. A selection on the
        // document number would be disturbed by the very column being rewritten.
        CRecordsetMaster rows(&g_dbfOrderDetail);
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
            if (!named.count(rows.GetField(replication::kRowId).GetText().Text())) continue;
            rows.GetField(CDbfOrderDetail::kIdOrder).SetText(IDOrder.Text());
            (void)rows.Update();
        }
        // The module's cursors select the lines and items again under the new number.
        m_linesOrder.Empty();
        m_itemsOrder.Empty();
    }

    // The full application follows the renumbering and now brings the type's stock, stock kind and
    // price list. The quantity loop below relies on it, since StockKind decides there whether
    // lines move stock.
    ApplyOrderType(options.Text(), stock.Text(), stockType.Text(), priceList.Text());
    (void)PositionHeader();
    // A type without a price list leaves the header's price list as it was.
    if (!priceList.IsEmpty()) {
        HeaderCursor.GetField(CDbfOrder::kIdPriceList).SetText(priceList.Text());
        (void)HeaderCursor.Update();
    }
    UpdateDates(0, 0);
    (void)SetVATDate(1, CDateTime());
    (void)GetPaymentTypePriority(payment.Text(), OrderTypePayPriority);
    // This has to follow the priority lookup above, because OrderTypePayPriority is the first
    // limit it reads.
    ChoosePaymentTypeForType(payment);

    (void)PositionHeader();
    CRecordset& h = HeaderCursor;
    // The type's own delivery type wins; only when it has none does the client's, possibly
    // inherited from a parent, apply.
    h.GetField(CDbfOrder::kIdDeliveryType)
        .SetText((delivery.IsEmpty() ? Inherited(kClientIdDeliveryType, IDClient) : delivery).Text());
    // The distribution type is always cleared first. It is filled from the client only without the
    // lower-case t option and when the client is found, so otherwise it stays empty and no value
    // of the former type survives.
    h.GetField(CDbfOrder::kIdDistrType).SetText(L"");
    if (!HasOption(kOptionLowerT) && FindClient(IDClient.Text()))
        h.GetField(CDbfOrder::kIdDistrType).SetText(Inherited(kClientIdDistrType, IDClient).Text());
    (void)h.Update();
    (void)SelectDocumentStock(window);

    // Where each line stands in the cursor now: found there at once, else by walking.
    std::unordered_map<std::wstring, CBookmark> at;
    for (const LineRef& line : DocumentLines()) at.emplace(line.rowId.Text(), line.at);
    const bool movesStock = StockKind() != kStockNone;
    bool anyCut = false, differs = false;
    for (const CString& rowId : lines) {
        const auto found = at.find(rowId.Text());
        // A line that can no longer be reached is skipped, and the others are still processed.
        if (!MoveToLine({rowId, found == at.end() ? CBookmark() : found->second})) continue;
        // The delivered, ordered and transferred quantities are read before the calls below reset
        // and rebuild them; afterwards the row no longer holds the old values.
        const double delivered = LineCursor.GetField(CDbfOrderDetail::kDeliveredPcs).GetDouble();
        const bool tracked =
            ProductHasSerialsOrBatches(LineCursor.GetField(CDbfOrderDetail::kIdProduct).GetText().Text());
        double ordered = LineCursor.GetField(CDbfOrderDetail::kOrderPcs).GetDouble();
        const double transferred = LineCursor.GetField(CDbfOrderDetail::kTransferPcs).GetDouble();
        const int byRowId = kLookupRowId | 0x20;
        (void)SetLineDeliveredPcs(window, byRowId, 0, 0, 0, rowId.Text());
        int mode = byRowId;
        // The transferred part is entered first and the rest is added to it. With 10 ordered and 4
        // transferred, AddTransferLine gets 4 and AddProduct then adds 6; with nothing
        // transferred, AddProduct gets the whole 10 and does not add. The absolute value sends
        // negative transfers the same way.
        if (std::fabs(transferred) >= 0.001) {
            (void)AddTransferLine(window, byRowId, transferred, 0, rowId.Text());
            ordered -= transferred;
            mode = kLookupRowId | kLookupAddQuantity;
        } else if (GetOrderRecord(kLookupRowId, rowId.Text(), nullptr, 0)) {
            // A remainder below 0.001 is rounding noise and becomes exactly 0.
            LineCursor.GetField(CDbfOrderDetail::kTransferPcs).SetDouble(0);
            (void)LineCursor.Update();
        }
        int cut = 0;
        (void)AddProduct(window, mode, ordered, &cut, 0, 0, rowId.Text());
        // The calls above may have moved the cursor, so the line is looked up again before its
        // fields are read or written.
        if (!GetOrderRecord(kLookupRowId, rowId.Text(), nullptr, 0)) continue;
        if (tracked) {
            // A line with serial numbers or batches keeps what its items deliver.
            LineCursor.GetField(CDbfOrderDetail::kDeliveredPcs).SetDouble(delivered);
            (void)LineCursor.Update();
        }
        anyCut = anyCut || cut;
        // With 10 ordered and 7 delivered the gap is 3, which marks the document as differing if
        // the type moves stock. Tracked lines do not count, as their delivered quantity was just
        // put back from before.
        const double gap = LineCursor.GetField(CDbfOrderDetail::kOrderPcs).GetDouble() -
                           LineCursor.GetField(CDbfOrderDetail::kDeliveredPcs).GetDouble();
        if (std::fabs(gap) >= 0.001 && movesStock && !tracked) differs = true;
        RecalcLine(window, 0);
    }
    // The loop only gathers the flag, so the user is told once per document and not once per line.
    if (anyCut) (void)ShowOrderText(window, IDS_ORDER_DELIVERED_SET_TO_STOCK, MB_OK);

    if (!movesStock) {
        // Nothing is delivered without a stock movement: no serial numbers or batches either,
        // also none left under the document's former number.
        DeleteDocumentRows(g_dbfOrderDetailItem, CDbfOrderDetailItem::kIdOrder, IDOrder);
        // Only the detail rows were given the new number above, so item rows may still stand under
        // the old one.
        if (renumbered) DeleteDocumentRows(g_dbfOrderDetailItem, CDbfOrderDetailItem::kIdOrder, oldNumber);
        m_itemsOrder.Empty();
        (void)SelectDocumentRows();
        // SetColumnForAll works on what the cursor selects, so the document's rows must have been
        // selected just before.
        LineCursor.SetColumnForAll(CDbfOrderDetail::kDeliveredPcs, L"0");
    } else if (renumbered) {
        // The item rows follow the lines to the new number before the delivered quantities are
        // matched with them; under the old number the document would seem to have no items.
        CRecordsetMaster items(&g_dbfOrderDetailItem);
        for (bool on = items.MoveFirst(); on; on = items.MoveNext()) {
            if (!items.GetField(CDbfOrderDetailItem::kIdOrder).GetText().Equals(oldNumber.Text())) continue;
            items.GetField(CDbfOrderDetailItem::kIdOrder).SetText(IDOrder.Text());
            (void)items.Update();
        }
        m_itemsOrder.Empty();
        (void)SyncDeliveredWithItems(window, silent);
    }
    // The totals come after the loop and the item step, because both can still change line
    // quantities.
    RecalcTotals();
    if (differs && movesStock)
        (void)ShowOrderText(window, IDS_ORDER_DELIVERED_SET_TO_STOCK, MB_OK | MB_ICONINFORMATION);
    (void)CheckTotalLimits(window, 1);
    return 1;
}

// Sets the payment type in one of two ways. With the lower-case p option and a payment type on the
// order type, that one is taken outright. Otherwise the header's payment type is held against a
// priority limit made from the order type and the client, where -1 means no limit.
void CModOrder::ChoosePaymentTypeForType(const CString& typePayment) {
    if (HasOption(kOptionLowerP) && !typePayment.IsEmpty()) {
        if (PositionHeader()) {
            HeaderCursor.GetField(CDbfOrder::kIdPaymentType).SetText(typePayment.Text());
            (void)HeaderCursor.Update();
        }
        (void)SetPaymentType(typePayment.Text());
        return;
    }
    int limit = OrderTypePayPriority;
    // With an order type limit of 5 and a client limit of 3 the result is 3, but 5 under the
    // lower-case p option. If the order type has no limit the client's 3 applies, and if both are
    // -1 nothing is restricted.
    if (limit == -1) limit = ClientPayPriority;
    else if (!HasOption(kOptionLowerP) && ClientPayPriority != -1 && ClientPayPriority < limit) limit = ClientPayPriority;
    if (!PositionHeader()) return;
    CString current = HeaderCursor.GetField(CDbfOrder::kIdPaymentType).GetText();
    // An empty payment type is filled from the order type before the limit is looked at, so this
    // happens without a limit too.
    if (current.IsEmpty()) {
        current = typePayment;
        HeaderCursor.GetField(CDbfOrder::kIdPaymentType).SetText(current.Text());
        (void)HeaderCursor.Update();
    }
    if (limit == -1) return;
    // The allowed payment types; the header's stays when allowed, else the highest allowed one.
    CString best;
    int bestPriority = -1;
    CRecordsetMaster types(&g_dbfPaymentType);
    for (bool on = types.MoveFirst(); on; on = types.MoveNext()) {
        const int priority = types.GetField(CDbfPaymentType::kPriority).GetInt();
        if (priority > limit) continue;
        const CString id = types.GetField(CDbfPaymentType::kIdPayType).GetText();
        if (id.Equals(current.Text())) return;
        // With a limit of 3 and priorities 1, 2 and 5, the type with 2 is chosen, unless the
        // header already has one of the first two. On equal priority the later row wins.
        if (priority >= bestPriority) {
            bestPriority = priority;
            best = id;
        }
    }
    // When no payment type is within the limit, the header keeps its own.
    if (best.IsEmpty()) return;
    if (PositionHeader()) {
        HeaderCursor.GetField(CDbfOrder::kIdPaymentType).SetText(best.Text());
        (void)HeaderCursor.Update();
    }
    (void)SetPaymentType(best.Text());
}

// Offers to empty the document when the wanted type does not exist. It returns 0, changing
// nothing, if the current type is not valid either, if the user declines, or if the header cannot
// be reached; 1 means the type, amounts and lines are gone.
int CModOrder::EmptyForInvalidType(HWND window) {
    if (!IsOrderTypeValid()) return 0;
    if (ShowOrderText(window, IDS_ORDER_INVALID_TYPE_ASK, MB_YESNO) != IDYES) return 0;
    if (!PositionHeader()) return 0;
    CRecordset& h = HeaderCursor;
    for (int column : {CDbfOrder::kIdOrderType, CDbfOrder::kIdPriceList, CDbfOrder::kIdDiscount,
                       CDbfOrder::kDeliveryIdVat, CDbfOrder::kDistrIdVat})
        h.GetField(column).SetText(L"");
    for (int column : {CDbfOrder::kBaseVat1, CDbfOrder::kBaseVat2, CDbfOrder::kBaseVat3, CDbfOrder::kTotalVat1,
                       CDbfOrder::kTotalVat2, CDbfOrder::kTotalVat3, CDbfOrder::kTotalDiscount,
                       CDbfOrder::kTotalAction, CDbfOrder::kTotalDetail, CDbfOrder::kTotalVatDetail,
                       CDbfOrder::kDeliveryBase, CDbfOrder::kDeliveryVat, CDbfOrder::kDistrBase, CDbfOrder::kDistrVat,
                       CDbfOrder::kPaymentDiscount})
        h.GetField(column).SetDouble(0);
    (void)h.Update();
    // The lines go while they still carry the document's number, taking their component lines and
    // their serial and batch rows along.
    DeleteDocumentRows(g_dbfOrderDetail, CDbfOrderDetail::kIdOrder, IDOrder);
    m_linesOrder.Empty();
    m_itemsOrder.Empty();
    // The document has no type now, so it is renumbered with an empty template.
    const CString oldTemplate = NumberTemplate;
    (void)Renumber(L"", oldTemplate.Text());
    return 1;
}
