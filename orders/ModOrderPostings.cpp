// What a close or a storno books outside the order tables: the cash payment
// at the representative's desk and the stock movement of the delivered goods
// (with their serial numbers and batches), and the goods test of order types
// that take only categories or only products. Nothing here saves a table:
// every change stays pending for the close to commit or discard as one set.
#include <cmath>

#include "database/IdGenerator.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "documents/Cash.h"
#include "orders/ModOrder.h"
#include "orders/OrderMessages.h"
#include "resources/OrderCloseIds.h"
#include "stock/ModStock.h"
#include "stock/StockProposal.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"
#include "tables/StockTables.h"

namespace {

using Item = CDbfStockIOItem;
using StockLine = CDbfStockIODetail;

// The document the order's movement posts: the order's number, its first character "X" for a storno.
CString StockDocumentId(const CString& idOrder, int storno) {
    CString id = idOrder;
    if (storno && !id.IsEmpty()) id.Buffer()[0] = L'X';
    return id;
}

// Which way the goods of a stock kind go: into the document's stock (true) or out of it.
bool GoodsComeIn(int kind, int storno) {
    const bool in = kind == CModOrder::kStockIn;
    return storno ? !in : in;
}

}  // namespace

bool CModOrder::BookCashPayment(HWND window, int storno) {
    const int cash = CashKind();
    if (cash == kCashNone) return true;
    if (!PositionHeader()) return false;
    // Row 0 takes money in: a receipt closed or an issue cancelled. Row 1 pays it out.
    const bool income = (cash == kCashReceipt) != (storno != 0);
    double amount = 0;
    for (int column : {CDbfOrder::kBaseVat1, CDbfOrder::kBaseVat2, CDbfOrder::kBaseVat3, CDbfOrder::kTotalVat1,
                       CDbfOrder::kTotalVat2, CDbfOrder::kTotalVat3, CDbfOrder::kTotalRounding})
        amount += HeaderCursor.GetField(column).GetDouble();
    amount = std::fabs(amount);
    const CString client = HeaderCursor.GetField(CDbfOrder::kIdClient).GetText();
    const CString payment = HeaderCursor.GetField(CDbfOrder::kIdPaymentType).GetText();
    CCash desk(1);
    if (desk.AddDocument(income ? CCash::kIncome : CCash::kExpense,
                         income ? CCash::kSalesReceipt : CCash::kCreditNote, IDOrder.Text(), client.Text(),
                         payment.Text(), amount))
        return true;
    (void)ShowOrderMessage(window, OrderText(income ? IDS_ORDER_CASH_IN_FAILED : IDS_ORDER_CASH_OUT_FAILED),
                           MB_OK | MB_ICONWARNING, L"");
    return false;
}

void CModOrder::CopySerialItemsToStockDocument(CModStock& documents) {
    (void)SelectDocumentRows();
    CRecordsetMaster items(&g_dbfOrderDetailItem);
    replication::ResetRecordsetCriteria(items, true);
    items.SetCriteria(CDbfOrderDetailItem::kIdOrder, std::make_unique<CCriteriaString>(IDOrder.Text()), 0, false);
    CRecordsetMaster to(documents.ItemCursor.Table());
    for (bool on = items.MoveFirst(true); on; on = items.MoveNext(true)) {
        if (!to.AddNew()) continue;
        const double count = items.GetField(CDbfOrderDetailItem::kCount).GetDouble();
        to.GetField(Item::kIdStock).SetText(documents.CurrentStock.Text());
        to.GetField(Item::kIdDoc).SetText(documents.CurrentDocument.Text());
        to.GetField(Item::kIdProduct).SetText(items.GetField(CDbfOrderDetailItem::kIdProduct).GetText().Text());
        to.GetField(Item::kIdItem).SetText(items.GetField(CDbfOrderDetailItem::kIdItem).GetText().Text());
        to.GetField(Item::kStockPcs).SetDouble(count);
        to.GetField(Item::kReqPcs).SetDouble(count);
        to.GetField(Item::kExpiration).SetDateTime(items.GetField(CDbfOrderDetailItem::kExpiration).GetDateTime());
        (void)to.Update();
    }
}

namespace {

// The order's lines (delivered quantities), its bonus lines and its serial and batch rows into the
// stock document the module stands on; whether the document had lines before.
int FillFromOrder(CModOrder& order, CModStock& documents, const CString& idDoc) {
    (void)order.SelectDocumentRows();
    const int had = documents.AddDocumentLinesFrom(idDoc.Text(), order.LineCursor, CDbfOrderDetail::kIdProduct,
                                                   CDbfOrderDetail::kDeliveredPcs, StockLine::kStockPcs);
    (void)documents.AddDocumentLinesFrom(idDoc.Text(), order.LineCursor, CDbfOrderDetail::kIdProductBonus,
                                         CDbfOrderDetail::kBonusPcs, StockLine::kStockPcs);
    (void)documents.SelectDocument(idDoc.Text());
    order.CopySerialItemsToStockDocument(documents);
    return had;
}

// Posts the document the module stands on into (or out of) the stock; whether the posting took
// what was asked: a stock-in exactly, a stock-out to less than 0.001.
bool Post(CModStock& documents, const CString& idStock, bool in, int allowNegative, int dropEmpty) {
    CModStock::CModStockOnStock stock(StockModule(), idStock.Text());
    StockPostingParams params;
    if (in) {
        params.InitForStockIn(nullptr);
        params.Quiet = 1;
        documents.PostStockIn(nullptr, stock, params, 1);
        return !params.HasDifference();
    }
    params.InitForStockOut(nullptr);
    params.Quiet = 1;
    params.AllowNegative = allowNegative;
    params.DropEmptyStockRows = dropEmpty;
    documents.PostStockOut(stock, params);
    return !params.HasDifferenceAbove();
}

}  // namespace

bool CModOrder::PostStockMovement(HWND window, int storno) {
    const int kind = StockKind();
    if (kind == kStockNone) return true;
    if (!PositionHeader()) return false;
    const CString label = HeaderCursor.GetField(CDbfOrder::kIdOrderType).GetText();
    const CString idDoc = StockDocumentId(IDOrder, storno);
    CModStock& global = StockDocumentsModule();
    const int allowNegative = HasOption(kOptionR) ? 1 : 0;
    const int dropEmpty = HasOption(kOptionZ) ? 1 : 0;
    bool posted = false;
    CString postedDoc = idDoc;

    if (kind == kStockIn || kind == kStockOut) {
        const bool in = GoodsComeIn(kind, storno);
        CModStock::CModStockOnStock documents(global, IDStock.Text());
        if (!documents.EnsureDocumentHeader(IDStock.Text(), idDoc.Text(), label.Text(),
                                            in ? CModStock::kTypeStockIn : CModStock::kTypeStockOut,
                                            CModStock::kStateClosed, nullptr)) {
            posted = false;
        } else {
            const int had = FillFromOrder(*this, documents, idDoc);
            if (kind == kStockOut && had) {
                // A movement of this number is on the stock already: posting again would move the goods twice.
                (void)ShowOrderText(nullptr, IDS_ORDER_STOCK_DOC_EXISTS, MB_OK | MB_ICONERROR);
                return false;
            }
            // Only the close of a stock-out may overdraw or empty stock rows as its type says.
            const bool closingOut = kind == kStockOut && !storno;
            posted = Post(documents, IDStock, in, closingOut ? allowNegative : 0, closingOut ? dropEmpty : 0);
        }
    } else {
        const CString own = IDStock;
        const CString client = StockModule().FindStockIdByType(L"G", IDClient.Text());
        if (!client.IsEmpty()) {
            bool toClient = kind == kStockToStock;
            if (storno) toClient = !toClient;
            const CString source = toClient ? own : client;
            const CString target = toClient ? client : own;
            const CString idTemplate =
                CSettingValue(CModStock::CStockProposal::kSettingsPath, CModStock::CStockProposal::kKeyMoveOrder)
                    .GetString();
            CString moveId;
            if (!idTemplate.IsEmpty() &&
                FAILED(GenerateId(global.HeaderCursor.Table(), CDbfStockIO::kIdDoc, idTemplate.Text(), &moveId)))
                moveId.Empty();
            if (moveId.IsEmpty()) moveId = idDoc;
            postedDoc = moveId;
            CModStock::CModStockOnStock from(global, source.Text());
            if (from.EnsureDocumentHeader(source.Text(), moveId.Text(), target.Text(), CModStock::kTypeMove,
                                          CModStock::kStateClosed, nullptr)) {
                (void)FillFromOrder(*this, from, moveId);
                posted = Post(from, source, false, storno ? 1 : allowNegative, storno ? 1 : dropEmpty);
                CModStock::CModStockOnStock into(global, target.Text());
                // A document of that number in the target that is not a closed receipt must not take the lines.
                posted = posted && into.EnsureDocumentHeader(target.Text(), moveId.Text(), source.Text(),
                                                             CModStock::kTypeMoveReceipt, CModStock::kStateClosed,
                                                             nullptr);
                if (posted) {
                    CRecordsetMaster lines(from.DetailCursor.Table());
                    lines.SetCriteria(StockLine::kIdStock, std::make_unique<CCriteriaString>(source.Text()), 0, true);
                    lines.SetCriteria(StockLine::kIdDoc, std::make_unique<CCriteriaString>(moveId.Text()), 0, false);
                    (void)lines.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
                    (void)into.AddDocumentLinesFrom(moveId.Text(), lines, StockLine::kIdProduct, StockLine::kStockPcs,
                                                    StockLine::kStockPcs);
                    (void)from.SelectDocument(moveId.Text());
                    (void)into.SelectDocument(moveId.Text());
                    from.CopyDocumentItemsTo(into);
                    posted = Post(into, target, true, 0, 0);
                }
            }
        }
    }
    if (!posted) {
        (void)ShowOrderText(window, IDS_ORDER_STOCK_MOVE_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    if (!PositionHeader()) return false;
    HeaderCursor.GetField(CDbfOrder::kIdStock).SetText(IDStock.Text());
    HeaderCursor.GetField(CDbfOrder::kIdStockDoc).SetText(postedDoc.Text());
    return HeaderCursor.Update();
}

bool CModOrder::CheckOrderTypeGoods(HWND window, const wchar_t* idProduct) {
    const bool categoriesOnly = HasOption(kOptionB), productsOnly = HasOption(kOptionO);
    if (!categoriesOnly && !productsOnly) return false;
    if (!FindProduct(idProduct)) return true;
    const CString flags = m_products.GetField(CDbfProduct::kFlags).GetText();
    if (flags.FindChar(L'T') >= 0) return false;
    const bool category = flags.FindChar(L'C') >= 0;
    if (productsOnly && category) {
        (void)ShowOrderText(window, IDS_ORDER_CATEGORY_NOT_ALLOWED, MB_OK | MB_ICONWARNING);
        return true;
    }
    if (categoriesOnly && !category) {
        (void)ShowOrderText(window, IDS_ORDER_GOODS_NOT_ALLOWED, MB_OK | MB_ICONWARNING);
        return true;
    }
    return false;
}
