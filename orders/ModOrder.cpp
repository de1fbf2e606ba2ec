/*
 * Keeps the program's current document: its context, the cursors on its rows, its option word and
 * the rules for stock, price list, payment type and discount. SetContext comes first; it stores
 * the ids, passes list and date to the price engine, selects the rows and loads stored totals and
 * payment priorities. ApplyOrderType turns the type's letters into bits and settles stock and
 * price list, and SetPaymentType works with the priorities SetContext left. SelectDocumentRows and
 * PositionHeader underlie these: a cursor is rebuilt only when its remembered document or row
 * count no longer matches, or its view is gone.
 */
#include "orders/ModOrder.h"

#include <memory>

#include "app/CurrentUser.h"
#include "clients/ClientServices.h"
#include "database/Criteria.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/DX.h"
#include "foundation/Seams.h"
#include "framework/FormSettings.h"
#include "products/ModPriceList.h"
#include "resources/OrderIds.h"
#include "stock/ModStock.h"
#include "tables/ClientTables.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CModOrder, CObject);

namespace {

// Client columns the module reads that the client tables name by number only.
constexpr int kClientIdDiscount = 17;
constexpr int kClientMaxDiscount = 50;

CString Text(const wchar_t* text) { return CString(text ? text : L""); }

// Option letters from index 2 on, with their bits.
struct OptionLetter {
    wchar_t letter;
    uint64_t bit;
};
// Upper and lower case are different options: P is bit 5, p is bit 29. ApplyOrderType skips a
// letter that is not listed here, so a new option needs both its bit in the enum and a row in this
// table.
constexpr OptionLetter kOptionLetters[] = {
    {L'P', CModOrder::kOptionP}, {L'S', CModOrder::kOptionS}, {L'X', CModOrder::kOptionX},
    {L'V', CModOrder::kOptionV}, {L'N', CModOrder::kOptionN}, {L'L', CModOrder::kOptionL},
    {L'K', CModOrder::kOptionK}, {L'R', CModOrder::kOptionR}, {L'Z', CModOrder::kOptionZ},
    {L'E', CModOrder::kOptionE}, {L'I', CModOrder::kOptionI}, {L'A', CModOrder::kOptionA},
    {L'U', CModOrder::kOptionU}, {L'D', CModOrder::kOptionD}, {L'C', CModOrder::kOptionC},
    {L'B', CModOrder::kOptionB}, {L'O', CModOrder::kOptionO}, {L'G', CModOrder::kOptionG},
    {L'H', CModOrder::kOptionH}, {L'T', CModOrder::kOptionT}, {L'M', CModOrder::kOptionM},
    {L'W', CModOrder::kOptionW}, {L'F', CModOrder::kOptionF}, {L'f', CModOrder::kOptionLowerF},
    {L'p', CModOrder::kOptionLowerP}, {L'd', CModOrder::kOptionLowerD}, {L'Q', CModOrder::kOptionQ},
    {L's', CModOrder::kOptionLowerS}, {L't', CModOrder::kOptionLowerT}, {L'v', CModOrder::kOptionLowerV},
    {L'u', CModOrder::kOptionLowerU}, {L'J', CModOrder::kOptionJ},
};

int CashKindOf(wchar_t letter) {
    switch (letter) {
    case L'I': return CModOrder::kCashReceipt;
    case L'O': return CModOrder::kCashIssue;
    default: return CModOrder::kCashNone;
    }
}

int StockKindOf(wchar_t letter) {
    switch (letter) {
    case L'I': return CModOrder::kStockIn;
    case L'O': return CModOrder::kStockOut;
    case L'M': return CModOrder::kStockToStock;
    case L'F': return CModOrder::kStockFromStock;
    default: return CModOrder::kStockNone;
    }
}

}  // namespace

// The lookup cursors are the module's own, so finding a product or client here does not move a
// form's cursor.
CModOrder::CModOrder()
    : IContextModule("mod_order"),
      HeaderCursor(&g_dbfOrder),
      LineCursor(&g_dbfOrderDetail),
      ItemCursor(&g_dbfOrderDetailItem),
      m_products(&g_dbfProduct),
      m_clients(&g_dbfClient),
      m_payTypes(&g_dbfPaymentType),
      m_orderTypes(&g_dbfOrderType),
      m_priceLists(&g_dbfPriceList) {
    StampClassRecord();
    ReadSettings();
    ResetTotals();
}

CModOrder::~CModOrder() = default;

void CModOrder::ReadSettings() {
    IFormSettings& store = FormSettings();
    const wchar_t* const path = kOrderDetailSettingsPath;
    auto text = [&](const wchar_t* key, CString& out) {
        // LoadSettings runs this again on a filled object; emptying first keeps an earlier text
        // from surviving a key that is gone.
        out.Empty();
        (void)store.ReadText(path, key, out);
    };
    // A number that exists nowhere reads as 0; the three keys with another default keep it.
    auto number = [&](const wchar_t* key, int& out) {
        if (!store.ReadInt(path, key, out)) out = 0;
    };
    text(L"IDClientOwn", IDClientOwn);
    text(L"IDSupplier", IDSupplier);
    number(L"DisplSumWithVat", DisplSumWithVat);
    number(L"PrintDraft", PrintDraft);
    number(L"SimpleEntry", SimpleEntry);
    number(L"EnableCatalogue", EnableCatalogue);
    number(L"HideUnavailable", HideUnavailable);
    if (!store.ReadText(path, L"PrintOptions", PrintOptions)) PrintOptions = L"EFOSTC";
    number(L"OnlyOneOpenOrder", OnlyOneOpenOrder);
    number(L"DisableCancel", DisableCancel);
    number(L"CancelReplicated", CancelReplicated);
    number(L"DisablePriceChange", DisablePriceChange);
    number(L"DisableZeroPrice", DisableZeroPrice);
    number(L"ChangeIssueDate", ChangeIssueDate);
    if (!store.ReadInt(path, L"ChangeDueDate", ChangeDueDate)) ChangeDueDate = 1;
    number(L"DateAutomation", DateAutomation);
    number(L"ClientDataCheck", ClientDataCheck);
    number(L"AskCreateCopy", AskCreateCopy);
    text(L"DefOrderType", DefOrderType);
    if (!store.ReadInt(path, L"CreateVisit", CreateVisit)) CreateVisit = 1;
    text(L"DefVisitType", DefVisitType);
    Rounding = ReadRoundingSettings();
}

void CModOrder::SetEnginePriceContext() {
    CModPriceList& engine = ModPriceList();
    engine.PreparePriceListCursors();
    engine.SetPriceContext(IDPriceList.Text(), PriceDate);
}

double CModOrder::Round(double value, int group, bool fallback) const {
    return RoundAmount(Rounding, value, group, fallback);
}

bool CModOrder::FindProduct(const wchar_t* idProduct) {
    if (!idProduct || !*idProduct) return false;
    // Looked up for every line: through a view sorted by IDProduct, not row by row.
    if (m_products.Find(idProduct, ColumnKey(CDbfProduct::kIdProduct), CRecordset::kFindInSlot)) return true;
    // A product added through another cursor since the view was built (not saved yet) is not in it.
    m_products.SelectSortSlot(CRecordsetMaster::kNaturalOrder);
    return m_products.Find(idProduct, ColumnKey(CDbfProduct::kIdProduct));
}

// On success m_clients stands on the client, and callers read its fields from there. The next call
// moves the cursor, so what is needed from one client must be read before another is looked up.
bool CModOrder::FindClient(const wchar_t* idClient) {
    return idClient && *idClient && m_clients.Find(idClient, CDbfClient::kIdClient);
}

// ---- Document context -------------------------------------------------------------------------

bool CModOrder::PositionHeader() {
    if (IDOrder.IsEmpty()) return false;
    auto onDocument = [&] {
        return HeaderCursor.IsOnRow() && HeaderCursor.GetField(CDbfOrder::kIdOrder).GetText().Equals(IDOrder.Text());
    };
    if (onDocument()) return true;
    (void)SelectDocumentRows();
    // When the remembered document still matches, nothing was rebuilt and the cursor may merely
    // stand elsewhere; the search by number then brings it back.
    return onDocument() || HeaderCursor.Find(IDOrder.Text(), CDbfOrder::kIdOrder);
}

bool CModOrder::IsDocumentOpen() {
    return PositionHeader() && HeaderCursor.GetField(replication::kRowState).GetText().Equals(L"N");
}

void CModOrder::SetContext(const wchar_t* idVisit, const wchar_t* idClient, const wchar_t* idParent,
                           const wchar_t* idOrder, const wchar_t* idPriceList, const wchar_t* idDiscount,
                           CDateTime date) {
    IDVisit = Text(idVisit);
    IDClient = Text(idClient);
    IDParent = Text(idParent);
    IDOrder = Text(idOrder);
    const SYSTEMTIME& t = date.Time();
    if (!t.wYear && !t.wMonth && !t.wDay && !t.wHour && !t.wMinute && !t.wSecond) date = CDateTime::Now();
    if (idPriceList && (IDPriceList.DiffersFrom(idPriceList) || PriceDate.Compare(date) != 0)) {
        PriceDate = date;
        IDPriceList = idPriceList;
        SetEnginePriceContext();
    }
    IDDiscount = Text(idDiscount);
    // A null number ends here and leaves cursors and totals alone. An empty one goes on, but finds
    // no header, so no stored totals are loaded for it.
    if (!idOrder) return;

    (void)SelectDocumentRows();
    if (PositionHeader()) {
        CRecordset& h = HeaderCursor;
        BaseVAT1 = h.GetField(CDbfOrder::kBaseVat1).GetDouble();
        BaseVAT2 = h.GetField(CDbfOrder::kBaseVat2).GetDouble();
        BaseVAT3 = h.GetField(CDbfOrder::kBaseVat3).GetDouble();
        TotalVAT1 = h.GetField(CDbfOrder::kTotalVat1).GetDouble();
        TotalVAT2 = h.GetField(CDbfOrder::kTotalVat2).GetDouble();
        TotalVAT3 = h.GetField(CDbfOrder::kTotalVat3).GetDouble();
        TotalDiscount = h.GetField(CDbfOrder::kTotalDiscount).GetDouble();
        TotalAction = h.GetField(CDbfOrder::kTotalAction).GetDouble();
        TotalRounding = h.GetField(CDbfOrder::kTotalRounding).GetDouble();
        TotalDetail = h.GetField(CDbfOrder::kTotalDetail).GetDouble();
        TotalVATDetail = h.GetField(CDbfOrder::kTotalVatDetail).GetDouble();
        DeliveryBase = h.GetField(CDbfOrder::kDeliveryBase).GetDouble();
        DeliveryIDVAT = h.GetField(CDbfOrder::kDeliveryIdVat).GetText();
        DeliveryVAT = h.GetField(CDbfOrder::kDeliveryVat).GetDouble();
        DistrBase = h.GetField(CDbfOrder::kDistrBase).GetDouble();
        DistrIDVAT = h.GetField(CDbfOrder::kDistrIdVat).GetText();
        DistrVAT = h.GetField(CDbfOrder::kDistrVat).GetDouble();
        PaymentDiscount = h.GetField(CDbfOrder::kPaymentDiscount).GetInt();
    }
    FinishTotals(0);
    if (!IDClient.IsEmpty()) (void)GetPaymentTypePriority(GetClientPaymentType(IDClient.Text()).Text(), ClientPayPriority);
    if (PositionHeader()) {
        const CString type = HeaderCursor.GetField(CDbfOrder::kIdOrderType).GetText();
        if (!type.IsEmpty() && m_orderTypes.Find(type.Text(), CDbfOrderType::kIdOrderType)) {
            NumberTemplate = m_orderTypes.GetField(CDbfOrderType::kComment).GetText();
            (void)GetPaymentTypePriority(m_orderTypes.GetField(CDbfOrderType::kIdPaymentType).GetText().Text(),
                                         OrderTypePayPriority);
        } else {
            OrderTypePayPriority = -1;
        }
        const CString payment = HeaderCursor.GetField(CDbfOrder::kIdPaymentType).GetText();
        if (!payment.IsEmpty()) IDPaymentType = payment;
    }
}

int CModOrder::SelectDocumentRows() {
    int found = 0;
    // Each cursor is rebuilt only when its document changed, its view is gone, or rows came or went
    // through other cursors since it was built.
    if (m_headerClient.DiffersFrom(IDClient.Text()) || m_headerOrder.DiffersFrom(IDOrder.Text()) ||
        !HeaderCursor.Slot(0).IsValid() || m_headerRows != g_dbfOrder.LiveRowCount()) {
        replication::ResetRecordsetCriteria(HeaderCursor, false);
        HeaderCursor.SetCriteria(CDbfOrder::kIdOrder, std::make_unique<CCriteriaString>(IDOrder.Text()), 0, false);
        HeaderCursor.SetCriteria(CDbfOrder::kIdClient, std::make_unique<CCriteriaString>(IDClient.Text()), 0, true);
        found = HeaderCursor.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
        (void)HeaderCursor.MoveFirst();
        // Taken after the build, as the count this view has seen. With 100 rows at build time and
        // one appended through another cursor, the next call finds 101 and builds again. The
        // client is remembered too, because the header criteria include it; lines and items depend
        // on the order number alone.
        m_headerRows = g_dbfOrder.LiveRowCount();
        m_headerClient = IDClient;
        m_headerOrder = IDOrder;
    }
    auto documentCursor = [&](CRecordsetMaster& cursor, int column, CString& builtFor, int& rows, bool sortByProduct) {
        if (builtFor.Equals(IDOrder.Text()) && cursor.Slot(0).IsValid() && rows == cursor.Table()->LiveRowCount()) {
            // Slot 0 is still good, but another may be selected, such as slot 1 from
            // SelectProductItems. Callers get the document's whole set back.
            if (cursor.CurrentView() != 0) cursor.SelectSortSlot(0);
            return;
        }
        cursor.SetCriteria(-1, nullptr, 0, false);
        cursor.FreeSortSlot(-1);
        cursor.SetCriteria(column, std::make_unique<CCriteriaString>(IDOrder.Text()), 0, true);
        (void)cursor.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
        if (sortByProduct) cursor.SortSlotByColumn(0, ColumnKey(CDbfOrderDetail::kIdProduct), 0);
        rows = cursor.Table()->LiveRowCount();
        builtFor = IDOrder;
    };
    documentCursor(LineCursor, CDbfOrderDetail::kIdOrder, m_linesOrder, m_lineRows, true);
    documentCursor(ItemCursor, CDbfOrderDetailItem::kIdOrder, m_itemsOrder, m_itemRows, false);
    return found;
}

// SelectDocumentRows comes first because the item cursor needs the criterion for the current
// order; the product criterion added here narrows that set while slot 1 is built.
void CModOrder::SelectProductItems(const wchar_t* idProduct) {
    (void)SelectDocumentRows();
    ItemCursor.SetCriteria(CDbfOrderDetailItem::kIdProduct, std::make_unique<CCriteriaString>(Text(idProduct).Text()), 0,
                           false);
    (void)ItemCursor.BuildSortSlot(1, CRecordsetMaster::kNaturalOrder);
    ItemCursor.SortSlotByColumn(1, ColumnKey(CDbfOrderDetailItem::kIdItem), 0);
    // Taken off once slot 1 is built, so that the cursor is left with the document's criterion
    // alone.
    ItemCursor.SetCriteria(CDbfOrderDetailItem::kIdProduct, nullptr, 0, false);
}

// The first letter is the cash kind, the second the stock kind, the rest are options. "OIM" gives
// cash issue 2 << 3 = 16, stock in 1 and bit 25 for M; as it names none of B, O and G, G is added.
// The stock selection further down reads the kind from this word, so the word has to be complete
// before it.
void CModOrder::ApplyOrderType(const wchar_t* options, const wchar_t* idStock, const wchar_t* stockType,
                               const wchar_t* idPriceList) {
    OrderTypeFlagsWord = 0;
    const CString letters = Text(options);
    if (!letters.IsEmpty()) {
        OrderTypeFlagsWord |= static_cast<uint64_t>(CashKindOf(letters[0])) << 3;
        if (letters.Length() > 1) OrderTypeFlagsWord |= static_cast<uint64_t>(StockKindOf(letters[1]));
        if (letters.Length() >= 3) {
            for (int i = 2; i < letters.Length(); ++i)
                for (const OptionLetter& option : kOptionLetters)
                    if (option.letter == letters[i]) OrderTypeFlagsWord |= option.bit;
            // Without a goods selection of its own the type offers all goods.
            if (!HasOption(kOptionB | kOptionO | kOptionG)) OrderTypeFlagsWord |= kOptionG;
        }
    }
    // Has to come after the letters: without a stock kind option D is dropped even when the type
    // names it, and lines are then priced by the ordered quantity.
    if (StockKind() == kStockNone) OrderTypeFlagsWord &= ~kOptionD;

    const CString stock = Text(idStock);
    const CString type = Text(stockType);
    // A stock given by id wins over a stock type. Of the types, L and S stand for the mobile and
    // the global stock; another one is looked up for the client, so IDClient must be set by now.
    if (!stock.IsEmpty()) {
        IDStock = stock;
    } else if (!type.IsEmpty()) {
        if (type.Equals(L"L")) IDStock = StockModule().GetMobileStockId();
        else if (type.Equals(L"S")) IDStock = StockModule().GetGlobalStockId();
        else IDStock = StockModule().FindStockIdByType(type.Text(), IDClient.Text());
        StockType = type;
    }
    (void)SelectDocumentStock(nullptr);

    // Kept as the last resort. When the type has no list and DisablePriceChange is set,
    // IDPriceList becomes empty; the client's list is tried, then the parent's, and only if
    // neither gives one does the former list come back.
    const CString noted = IDPriceList;
    if ((idPriceList && *idPriceList) || DisablePriceChange) IDPriceList = Text(idPriceList);
    if (IDPriceList.IsEmpty() || IDDiscount.IsEmpty()) {
        // Fills only what is still empty, so the client goes before the parent, and price list and
        // discount list can come from different ones of the two.
        auto fillFrom = [&](const CString& client) {
            if (!FindClient(client.Text())) return;
            if (IDPriceList.IsEmpty()) IDPriceList = m_clients.GetField(CDbfClient::kIdPriceList).GetText();
            if (IDDiscount.IsEmpty()) IDDiscount = m_clients.GetField(kClientIdDiscount).GetText();
        };
        fillFrom(IDClient);
        if ((IDPriceList.IsEmpty() || IDDiscount.IsEmpty()) && !IDParent.IsEmpty()) fillFrom(IDParent);
        if (!IDDiscount.IsEmpty() && !m_priceLists.Find(IDDiscount.Text(), CDbfPriceList::kIdPriceList))
            IDDiscount.Empty();
        if (IDPriceList.IsEmpty()) IDPriceList = noted;
        if (PositionHeader()) {
            HeaderCursor.GetField(CDbfOrder::kIdPriceList).SetText(IDPriceList.Text());
            HeaderCursor.GetField(CDbfOrder::kIdDiscount).SetText(IDDiscount.Text());
            (void)HeaderCursor.Update();
            if (!IDPriceList.IsEmpty()) {
                // The document's own price date when it has one; the context's date stays the module's.
                const CDateTime& stored = HeaderCursor.GetField(CDbfOrder::kPriceDate).GetDateTime();
                CModPriceList& engine = ModPriceList();
                engine.PreparePriceListCursors();
                engine.SetPriceContext(IDPriceList.Text(), stored.IsValid() ? stored : PriceDate);
            }
        }
    }
}

int CModOrder::SetPaymentType(const wchar_t* idPayType) {
    (void)PositionHeader();
    if (!idPayType || !*idPayType || !m_payTypes.Find(idPayType, CDbfPaymentType::kIdPayType)) return 0;
    // A priority of -1 means no limit. With 5 for the order type and 3 for the client the limit is
    // 3, and a payment type of priority 4 is refused; under option p the type's 5 holds and 4
    // passes. An order type without a limit leaves the client's 3, and if both are -1 the priority
    // is not checked.
    int limit = OrderTypePayPriority;
    if (limit == -1) limit = ClientPayPriority;
    else if (!HasOption(kOptionLowerP) && ClientPayPriority != -1 && ClientPayPriority < limit) limit = ClientPayPriority;
    if (limit != -1 && m_payTypes.GetField(CDbfPaymentType::kPriority).GetInt() > limit) return 0;
    IDPaymentType = idPayType;
    if (PositionHeader()) {
        HeaderCursor.GetField(CDbfOrder::kIdPaymentType).SetText(idPayType);
        (void)HeaderCursor.Update();
    }
    // Follows the header update because the due date depends on the payment type. The arguments
    // ask for the due date only; the delivery date is left alone.
    UpdateDates(0, 1);
    RecalcTotals();
    return 1;
}

int GetPaymentTypePriority(const wchar_t* idPayType, int& priority) {
    // Set before the early exits, so callers that ignore the result still get -1 for an empty or
    // unknown type. The search runs on a local cursor and leaves m_payTypes where it stands.
    priority = -1;
    if (!idPayType || !*idPayType) return 0;
    CRecordsetMaster types(&g_dbfPaymentType);
    if (!types.Find(idPayType, CDbfPaymentType::kIdPayType)) return 0;
    priority = types.GetField(CDbfPaymentType::kPriority).GetInt();
    return 1;
}

int CModOrder::CheckDiscountListForClient(HWND window, int comboId) {
    // Saving carries the combo's choice into the shared cursor, which therefore moves. Standing on
    // no row afterwards means that nothing is chosen, and that is allowed.
    CDX dx(window, CDX::kSave);
    SharedPriceListCursor.ExchangeComboBookmark(dx, GetDlgItem(window, comboId));
    if (!SharedPriceListCursor.IsOnRow()) return 1;
    return CheckDiscountCoefficientForClient(SharedPriceListCursor.GetField(CDbfPriceList::kCoefficient).GetDouble());
}

int CModOrder::CheckDiscountCoefficientForClient(double coefficient) {
    if (!FindClient(IDClient.Text())) return 0;
    // Reads the client m_clients stands on at the time of the call: first the document's client,
    // later the parent.
    auto ownListCoefficient = [&]() -> double {
        const CString list = m_clients.GetField(kClientIdDiscount).GetText();
        if (list.IsEmpty() || !m_priceLists.Find(list.Text(), CDbfPriceList::kIdPriceList)) return 0;
        return m_priceLists.GetField(CDbfPriceList::kCoefficient).GetDouble();
    };
    // Both values are read before the parent is looked up, since that moves m_clients. The parent
    // then only fills in a value that is 0.
    double clientMax = m_clients.GetField(kClientMaxDiscount).GetDouble();
    double own = ownListCoefficient();
    if (!IDParent.IsEmpty() && FindClient(IDParent.Text())) {
        if (clientMax == 0) clientMax = m_clients.GetField(kClientMaxDiscount).GetDouble();
        if (own == 0) own = ownListCoefficient();
    }
    if (clientMax > 0 && coefficient > clientMax) return 0;
    // The user's own limit counts only above the client's own discount list.
    const int userMax = g_currentUser.m_maxDiscount;
    // With an own list of 5 and a user limit of 10, a coefficient of 15 passes and 16 is refused.
    // Without an own list, or with a user limit of 0, this test does not apply.
    if (own > 0 && userMax != 0 && coefficient > userMax + own) return 0;
    return 1;
}

bool CModOrder::SelectDocumentStock(HWND window) {
    CModStock& stocks = StockModule();
    const int kind = StockKind();
    auto refuse = [&]() {
        if (window) {
            if (CString* text = LoadTempString(IDS_ORDER_NO_CLIENT_STOCK))
                (void)seams::ShowMessageBox(window, text->Text(), GetApplicationName(), MB_OK | MB_ICONSTOP);
        }
        return false;
    };
    // With a stock movement, IDStock must be the very stock that StockType gives for this client;
    // if the two disagree, the document is refused before a stock is selected.
    if (kind != kStockNone) {
        const CString own = stocks.FindStockIdByType(StockType.Text(), IDClient.Text());
        if (own.IsEmpty() || own.DiffersFrom(IDStock.Text())) return refuse();
    }
    if (kind != kStockToStock && kind != kStockFromStock) {
        (void)stocks.SelectStock(IDStock.IsEmpty() ? nullptr : IDStock.Text(), 0);
    } else {
        // Both remaining kinds need the client to have a stock of type G, even kStockToStock,
        // which then selects IDStock. Only kStockFromStock works on the G stock itself.
        const CString consignment = stocks.FindStockIdByType(L"G", IDClient.Text());
        if (consignment.IsEmpty()) return refuse();
        (void)stocks.SelectStock(kind == kStockFromStock ? consignment.Text() : IDStock.Text(), 0);
    }
    return true;
}

// A local static is built once, on the first call, so the module does not depend on the order in
// which globals of different files are initialised.
CModOrder& OrderModule() {
    static CModOrder module;
    return module;
}

COrderModuleLink& OrderModuleLink() {
    static COrderModuleLink link;
    return link;
}
