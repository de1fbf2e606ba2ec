// Finding and creating the lines of the current document, line numbers,
// and the client checks a document must pass.
#include <memory>

#include "app/CurrentUser.h"
#include "clients/ClientProductList.h"
#include "database/Criteria.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "orders/ModOrder.h"
#include "orders/OrderMessages.h"
#include "resources/OrderIds.h"
#include "tables/ClientTables.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"

namespace {

// Client and product columns the module reads that their tables name by number only.
constexpr int kClientCredit = 37;
constexpr int kClientCreditActive = 38;
constexpr int kClientBlocked = 39;
constexpr int kProductDateStart = 25;
constexpr int kProductDateEnd = 26;
constexpr int kProductNoDiscount = 27;
constexpr int kProductPriceListOnly = 28;

}  // namespace

// Puts LineCursor on the line that the mode bits ask for and returns 1, or returns 0 when it
// cannot. The current line goes before the row id and the row id before the product; with none of
// the three bits the answer is 0. The current mode does not look where the cursor stands, so the
// caller must have placed it. Only the product path can add a line. A relatedRowId ties that new
// line to a set's line.
int CModOrder::GetOrderRecord(int mode, const wchar_t* text, const wchar_t* relatedRowId, double relatedPcs) {
    (void)PositionHeader();
    if (mode & kLookupCurrent) return 1;
    (void)SelectDocumentRows();
    const CString key(text ? text : L"");
    if (mode & kLookupRowId) {
        // The line operations name a line by ROWID again and again: the cursor often stands on it.
        if (LineCursor.CurrentView() == 0 && LineCursor.IsOnRow() &&
            LineCursor.GetField(replication::kRowId).GetText().Equals(key.Text()))
            return 1;
        for (bool on = LineCursor.MoveFirst(); on; on = LineCursor.MoveNext())
            if (LineCursor.GetField(replication::kRowId).GetText().Equals(key.Text())) return 1;
        return 0;
    }
    if (!(mode & kLookupProduct)) return 0;
    // Tested before the search, so a product outside its dates is refused even when the document
    // already has a line of it.
    if (!IsProductValid(key.Text())) return 0;
    // The new-line bit skips this search and so lets one product stand on several lines, as set
    // components and copied documents need.
    if (!(mode & kLookupNewLine)) {
        // The product's own line: not a component of a set line.
        for (bool on = LineCursor.MoveFirst(); on; on = LineCursor.MoveNext())
            if (LineCursor.GetField(CDbfOrderDetail::kIdProduct).GetText().Equals(key.Text()) &&
                LineCursor.GetField(CDbfOrderDetail::kIdRelated).GetGuid().IsZero())
                return 1;
    }
    if (!FindProduct(key.Text())) {
        (void)seams::ShowMessageBox(nullptr, L"CModOrder::GetOrderRecord LookupProduct.MoveTo Failed!", L"Error", MB_OK);
        return 0;
    }
    // The number is taken before AddNew because NextLineNumber walks LineCursor and may rewrite
    // other lines, which would take the cursor off the new row.
    const int line = NextLineNumber();
    if (!LineCursor.AddNew()) return 0;
    LineCursor.GetField(CDbfOrderDetail::kIdOrder).SetText(IDOrder.Text());
    LineCursor.GetField(CDbfOrderDetail::kIdClient).SetText(IDClient.Text());
    LineCursor.GetField(CDbfOrderDetail::kIdProduct).SetText(key.Text());
    LineCursor.GetField(CDbfOrderDetail::kLine).SetInt(line);
    LineCursor.GetField(CDbfOrderDetail::kIdVat).SetText(m_products.GetField(CDbfProduct::kIdVat).GetText().Text());
    const int noDiscount = m_products.GetField(kProductNoDiscount).GetInt();
    LineCursor.GetField(CDbfOrderDetail::kNoDiscount).SetInt(noDiscount);
    LineCursor.GetField(CDbfOrderDetail::kPriceListOnly).SetInt(m_products.GetField(kProductPriceListOnly).GetInt());
    // A product closed to discounts does not get the document's discount code.
    if (noDiscount == 0) LineCursor.GetField(CDbfOrderDetail::kIdDiscount).SetText(IDDiscount.Text());
    if (relatedRowId) {
        LineCursor.GetField(CDbfOrderDetail::kIdRelated).SetText(relatedRowId);
        LineCursor.GetField(CDbfOrderDetail::kRelPcs).SetDouble(relatedPcs);
    }
    if (!LineCursor.Update()) return 0;
    m_lineRows = g_dbfOrderDetail.LiveRowCount();

    const bool expands = m_products.GetField(CDbfProduct::kFlags).GetText().FindChar(L'R') >= 0;
    // Only a line without a parent line expands, so sets go one level deep: a component that is a
    // set itself stays a single line, and a set that lists itself cannot recurse without end.
    if (expands && !relatedRowId) {
        // The components of the set become lines of their own, tied to the set's line.
        const CBookmark setLine = LineCursor.GetBookmark();
        // Kept before the components are added, since each of them moves LineCursor. The bookmark
        // brings the cursor back, so the caller gets the set's line and not its last component.
        const CString setRowId = LineCursor.GetField(replication::kRowId).GetText();
        CRecordsetMaster components(&g_dbfProductSet);
        components.SetCriteria(CDbfProductSet::kIdSet, std::make_unique<CCriteriaString>(key.Text()), 0, true);
        AddClientProductListCriteria(IDClient.Text(), &components, CDbfProductSet::kIdProduct, 0);
        struct Component {
            CString product;
            double pcs;
        };
        std::vector<Component> list;
        for (bool on = components.MoveFirst(true); on; on = components.MoveNext(true))
            list.push_back({components.GetField(CDbfProductSet::kIdProduct).GetText(),
                            components.GetField(CDbfProductSet::kPcs).GetDouble()});
        // A component that is refused, for example because its dates have passed, is left out; the
        // set's line stays and the call still returns 1.
        for (const Component& c : list)
            (void)GetOrderRecord(kLookupProduct | kLookupNewLine, c.product.Text(), setRowId.Text(), c.pcs);
        (void)LineCursor.SetBookmark(setLine);
    }
    return 1;
}

// Leaves m_products on the product when it is found. A start or end that is invalid or has year 0
// sets no limit, and a moment equal to either limit still passes. One option each switches off the
// start and the end test.
bool CModOrder::IsProductValid(const wchar_t* idProduct) {
    if (!FindProduct(idProduct)) return false;
    CDateTime now = CDateTime::Now();
    now.SetKind(CDateTime::kDateAndTime);
    const CDateTime& start = m_products.GetField(kProductDateStart).GetDateTime();
    if (!HasOption(kOptionLowerV) && start.IsValid() && start.Time().wYear && now.Compare(start) < 0) return false;
    const CDateTime& end = m_products.GetField(kProductDateEnd).GetDateTime();
    if (!HasOption(kOptionLowerU) && end.IsValid() && end.Time().wYear && now.Compare(end) > 0) return false;
    return true;
}

int CModOrder::NextLineNumber() {
    (void)SelectDocumentRows();
    int highest = 0, count = 0;
    for (bool on = LineCursor.MoveFirst(); on; on = LineCursor.MoveNext()) {
        highest = std::max(highest, LineCursor.GetField(CDbfOrderDetail::kLine).GetInt());
        ++count;
    }
    return highest == count ? highest + 1 : RenumberLines() + 1;
}

// Closes the gaps and returns how many lines there are. Lines numbered 2, 5, 6 become 1, 2, 3 and
// the result is 3; a line that already has its number is not written.
int CModOrder::RenumberLines() {
    (void)SelectDocumentRows();
    // Slot 1 holds the document's lines by their numbers; the product order of slot 0 stays.
    (void)LineCursor.BuildSortSlot(1, CRecordsetMaster::kNaturalOrder);
    LineCursor.SortSlotByColumn(1, ColumnKey(CDbfOrderDetail::kLine), 0);
    int count = 0;
    for (bool on = LineCursor.MoveFirst(); on; on = LineCursor.MoveNext()) {
        ++count;
        if (LineCursor.GetField(CDbfOrderDetail::kLine).GetInt() != count) {
            LineCursor.GetField(CDbfOrderDetail::kLine).SetInt(count);
            (void)LineCursor.Update();
        }
    }
    LineCursor.FreeSortSlot(1);
    LineCursor.SelectSortSlot(0);
    return count;
}

// Returns 1 when the document must stop. The block counts only where the stock kind is out or
// stock to stock, and either of two options lifts it. A client that is not found gives 0 here.
int CModOrder::CheckClientBlocked(HWND window) {
    const int kind = StockKind();
    if (kind != kStockOut && kind != kStockToStock) return 0;
    if (!FindClient(IDClient.Text())) return 0;
    if (m_clients.GetField(kClientBlocked).GetInt() == 0 || HasOption(kOptionF | kOptionLowerF)) return 0;
    (void)ShowOrderText(window, IDS_ORDER_CLIENT_BLOCKED, MB_OK | MB_ICONSTOP);
    return 1;
}

// Returns 1 when the client's credit covers the document. A document without a cash kind, or a
// client whose credit is not active, passes at once, and nothing is stored for them; an unknown
// client fails. With show the user is told, and with ask the user may accept the overrun.
int CModOrder::CheckClientCredit(HWND window, int show, int ask, int store, int reverse) {
    if (CashKind() == kCashNone) return 1;
    if (!FindClient(IDClient.Text())) return 0;
    if (m_clients.GetField(kClientCreditActive).GetInt() == 0) return 1;
    double credit = m_clients.GetField(kClientCredit).GetDouble();
    if (!IsCashPayment()) {
        const int kind = StockKind();
        // Goods coming in raise the credit left; goods going out use it up.
        const bool raises = kind == kStockIn || kind == kStockFromStock;
        // With credit 1000 and a total of 300, goods going out leave 700. Reversing that document
        // starts from 700 and adds the 300 back, giving 1000. Goods coming in work the other way
        // round. A cash payment never gets here, so its credit stays unchanged.
        credit += (raises != (reverse != 0)) ? SumTotal : -SumTotal;
    }
    int result;
    // A credit of exactly 0 still passes; only a negative one is an overrun.
    if (credit < 0 && show) {
        if (ask) result = ShowOrderText(window, IDS_ORDER_CREDIT_EXCEEDED_ASK, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
        else result = (ShowOrderText(window, IDS_ORDER_CREDIT_EXCEEDED, MB_OK | MB_ICONEXCLAMATION), 0);
    } else {
        result = credit >= 0 ? 1 : 0;
    }
    // Storing does not depend on the result: FinishClose passes show 0 and store 2, and a credit
    // that has become negative is written all the same.
    if (store && FindClient(IDClient.Text())) {
        m_clients.GetField(kClientCredit).SetDouble(credit);
        // store 2: the new credit stays pending, for a caller that saves it with its other tables.
        if (m_clients.Update() && store != 2) (void)m_clients.SaveTable();
    }
    return result;
}

// Works on its own client cursor, so a module's lookups keep their place. Without an id, or with
// an unknown one, the text is the label alone.
CString GetClientCreditText(const wchar_t* idClient) {
    CString* label = LoadTempString(IDS_ORDER_CREDIT_LABEL);
    CString text(label ? label->Text() : L"");
    CRecordsetMaster clients(&g_dbfClient);
    replication::ResetRecordsetCriteria(clients, true);
    if (!idClient || !*idClient || !clients.Find(idClient, CDbfClient::kIdClient)) return text;
    if (clients.GetField(kClientCreditActive).GetInt() != 0) {
        CString credit;
        FormatFixed(2, 0, clients.GetField(kClientCredit).GetDouble(), credit);
        text.AppendString(credit);
    } else if (CString* inactive = LoadTempString(IDS_ORDER_CREDIT_INACTIVE)) {
        text.AppendString(*inactive);
    }
    return text;
}

// The payment type's flags must begin with C; a C further on does not count. A missing header and
// an empty or unknown payment type give false, so CheckClientCredit treats such a document as one
// that uses credit.
bool CModOrder::IsCashPayment() const {
    // Asked through a const interface by the printouts; the lookup moves only private cursors.
    auto* self = const_cast<CModOrder*>(this);
    if (!self->PositionHeader()) return false;
    const CString payment = self->HeaderCursor.GetField(CDbfOrder::kIdPaymentType).GetText();
    if (payment.IsEmpty() || !self->m_payTypes.Find(payment.Text(), CDbfPaymentType::kIdPayType)) return false;
    const CString flags = self->m_payTypes.GetField(CDbfPaymentType::kFlags).GetText();
    return !flags.IsEmpty() && flags[0] == L'C';
}

// An empty type and a type no longer in the table both fail. On success m_orderTypes stands on the
// document's type.
bool CModOrder::IsOrderTypeValid() {
    if (!PositionHeader()) return false;
    const CString type = HeaderCursor.GetField(CDbfOrder::kIdOrderType).GetText();
    return !type.IsEmpty() && m_orderTypes.Find(type.Text(), CDbfOrderType::kIdOrderType);
}
