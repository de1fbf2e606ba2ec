// Documents coming into being and keeping their numbers and dates: a new
// empty document, a copy of the current one with its lines, the number of a
// series (given back when the document leaves a series whose last number it
// held), and the delivery, due and VAT dates.
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "app/CurrentUser.h"
#include "clients/ClientServices.h"
#include "database/Criteria.h"
#include "database/DatabaseFile.h"
#include "database/IdGenerator.h"
#include "database/Replication.h"
#include "database/SystemTables.h"
#include "foundation/WaitCursor.h"
#include "framework/FormSettings.h"
#include "orders/CurrentVisitLink.h"
#include "orders/ModOrder.h"
#include "orders/OrderMessages.h"
#include "resources/OrderModuleIds.h"
#include "resources/StringIds.h"
#include "stock/ModStock.h"
#include "tables/ClientTables.h"
#include "tables/OrderTables.h"
#include "tables/VisitTables.h"

namespace {

// Client and order-type columns the module reads that their tables name by number only.
constexpr int kClientIdDiscount = 17;
constexpr int kClientOrderDueDays = 18;
constexpr int kClientDeliveryDays = 19;
constexpr int kClientBlocked = 39;
constexpr int kClientIdDistrType = 51;
// Both columns hold a day of the month, which SetVATDate compares with the day of the VAT date.
constexpr int kTypeVatDatePrevMonth = 15;
constexpr int kTypeVatDateLock = 16;

constexpr int kInheritedLevels = 4;

// Reads the template as pairs of # and a letter and steps over each pair whole. In "##N" the first
// two characters are one pair, so the N after them is plain text and the answer is false. A # at
// the very end is no code.
bool HasCode(const CString& idTemplate, wchar_t letter) {
    for (int i = 0; i + 1 < idTemplate.Length(); ++i) {
        if (idTemplate[i] != L'#') continue;
        if (idTemplate[i + 1] == letter) return true;
        ++i;  // "##" and the other codes
    }
    return false;
}

// A number field that holds a value (not blanks).
bool IsFilled(CField& field) {
    // Tells a blank field from a written 0, which GetInt alone could not: in UpdateDates a payment
    // type with 0 due days counts, one with a blank field does not.
    const CString& text = field.GetText();
    for (int i = 0; i < text.Length(); ++i)
        if (text[i] != L' ') return true;
    return false;
}

bool HasDate(const CDateTime& date) { return date.IsValid() && date.Time().wYear != 0; }

}  // namespace

// The setting goes before the template the caller gives, so with a setting in place all series
// share one template. The built-in text serves when both are empty.
CString CModOrder::NumberTemplateFor(const CString& given) {
    CString setting;
    if (FormSettings().ReadText(L"modules\\mod_order", L"IDTemplate", setting) && !setting.IsEmpty()) return setting;
    if (!given.IsEmpty()) return given;
    return OrderText(IDS_IDTEMPLATE_641);
}

// An empty result means that no number could be generated; Renumber then keeps the old one.
CString CModOrder::NewDocumentNumber(const CString& given) {
    CString number;
    if (FAILED(GenerateId(&g_dbfOrder, CDbfOrder::kIdOrder, NumberTemplateFor(given).Text(), &number)))
        number.Empty();
    return number;
}

// A template with the N code has a counter that is asked directly. For one without it the order
// headers are searched, so there a number counts as issued only while a header holds it.
CString CModOrder::LastIssuedNumber(const CString& given) {
    const CString used = NumberTemplateFor(given);
    if (HasCode(used, L'N')) return GetLastGeneratedId(used.Text());
    // A scanned series: its last number is the highest one a document holds.
    CString last;
    // Starts below zero so that a document whose counter is 0 is found too. With no match the
    // result stays empty.
    int highest = -1;
    CRecordsetMaster headers(&g_dbfOrder);
    for (bool on = headers.MoveFirst(); on; on = headers.MoveNext()) {
        const CString& number = headers.GetField(CDbfOrder::kIdOrder).GetText();
        int counter = 0;
        if (MatchIdTemplate(number.Text(), used.Text(), &counter) && counter > highest) {
            highest = counter;
            last = number;
        }
    }
    return last;
}

// Moves the current document from one number series to another. The old series gets its number
// back if it was the last one, then the new series gives a number, and the header row and IDOrder
// take it. The result is 0 on every path, so the outcome is read from IDOrder.
int CModOrder::Renumber(const wchar_t* newTemplate, const wchar_t* oldTemplate) {
    CWaitCursor wait;
    const CString wanted(newTemplate ? newTemplate : L"");
    const CString left(oldTemplate ? oldTemplate : L"");
    const CString old = IDOrder;
    if (!PositionHeader()) return 0;
    // The header row stays under this cursor while its number changes under the module's one.
    CRecordsetMaster header(&g_dbfOrder);
    if (!header.Find(old.Text(), CDbfOrder::kIdOrder)) return 0;
    // Only the last number can go back. If the document holds 11 and another already holds 12,
    // counting down would make the series give out 12 a second time.
    if (wanted.DiffersFrom(left.Text()) && LastIssuedNumber(left).Equals(old.Text())) {
        const CString used = NumberTemplateFor(left);
        if (HasCode(used, L'N')) {
            // The series counts one down, so that its next document takes this number again.
            (void)ReleaseGeneratedId(used.Text());
            CRecordsetMaster counters(&g_dbfIDGenerator);
            (void)counters.SaveTable();
        }
    }
    // A document that already holds the last number of the wanted series keeps it; taking the next
    // one would leave a gap behind it.
    if (!LastIssuedNumber(wanted).Equals(old.Text())) {
        // The document lets go of its number first: a scanned series must not count it.
        header.GetField(CDbfOrder::kIdOrder).SetText(L"");
        (void)header.Update();
        const CString number = NewDocumentNumber(wanted);
        // If no number could be made, the old one returns, and the write below puts it back into
        // the row that was just blanked.
        IDOrder = number.IsEmpty() ? old : number;
    }
    header.GetField(CDbfOrder::kIdOrder).SetText(IDOrder.Text());
    (void)header.Update();
    NumberTemplate = wanted;
    (void)PositionHeader();
    return 0;
}

// Works out the delivery and due dates from the issue date. The days come from the client, and the
// payment type can shorten the due days. Nothing changes when no document is open or its client is
// not found.
void CModOrder::UpdateDates(int setDelivery, int setDue) {
    if (!IsDocumentOpen()) return;
    const CString client = HeaderCursor.GetField(CDbfOrder::kIdClient).GetText();
    if (!FindClient(client.Text())) return;
    int deliveryDays = m_clients.GetField(kClientDeliveryDays).GetInt();
    int dueDays = m_clients.GetField(kClientOrderDueDays).GetInt();
    const CString parent = m_clients.GetField(CDbfClient::kIdParent).GetText();
    if (!parent.IsEmpty() && FindClient(parent.Text())) {
        // The parent only fills in what the client leaves at 0. Delivery and due days are judged
        // separately, so one may come from the client and the other from the parent.
        if (deliveryDays == 0) deliveryDays = m_clients.GetField(kClientDeliveryDays).GetInt();
        if (dueDays == 0) dueDays = m_clients.GetField(kClientOrderDueDays).GetInt();
    }
    (void)FindClient(client.Text());
    const CString payment = HeaderCursor.GetField(CDbfOrder::kIdPaymentType).GetText();
    if (!payment.IsEmpty() && m_payTypes.Find(payment.Text(), CDbfPaymentType::kIdPayType) &&
        IsFilled(m_payTypes.GetField(CDbfPaymentType::kDueDays))) {
        const int typeDays = m_payTypes.GetField(CDbfPaymentType::kDueDays).GetInt();
        // The shorter term wins: 14 days for the client and 30 for the payment type give 14, while
        // 14 and 7 give 7. A written 0 in the payment type makes the document due at once. When
        // neither client nor parent has a term, the payment type's is taken as it is.
        if (dueDays == 0 || typeDays < dueDays) dueDays = typeDays;
    }
    CRecordset& h = HeaderCursor;
    const CDateTime issue = h.GetField(CDbfOrder::kIssueDate).GetDateTime();
    if (setDelivery) {
        CDateTime delivery = issue;
        delivery.AddDays(deliveryDays);
        h.GetField(CDbfOrder::kDeliveryDate).SetDateTime(delivery);
        // With this option the due date counts from the delivery date, so a new delivery date must
        // move it as well.
        if (HasOption(kOptionT)) setDue = 1;
    }
    if (setDue) {
        // The delivery date is read back from the row, so it is the one just set above or, when
        // only the due date is asked for, the one already stored.
        CDateTime due = HasOption(kOptionT) ? h.GetField(CDbfOrder::kDeliveryDate).GetDateTime() : issue;
        due.AddDays(dueDays);
        h.GetField(CDbfOrder::kDueDate).SetDateTime(due);
    }
    (void)h.Update();
}

// Returns whether the user may change the VAT date and keeps the same answer in VATDateEditable. A
// missing date stands for the issue date. With store 0 the row is not written and only the answer
// is worked out.
int CModOrder::SetVATDate(int store, CDateTime date) {
    if (!IsDocumentOpen()) return 0;
    VATDateEditable = 1;
    CRecordset& h = HeaderCursor;
    if (!HasDate(date)) date = h.GetField(CDbfOrder::kIssueDate).GetDateTime();
    const CString type = h.GetField(CDbfOrder::kIdOrderType).GetText();
    if (!type.IsEmpty() && m_orderTypes.Find(type.Text(), CDbfOrderType::kIdOrderType)) {
        const int day = date.Time().wDay;
        // The lock is tested first, so a locked date is not moved. Below the second limit the date
        // goes back by its own day number, to the last day of the month before: 5 March less 5
        // days is the end of February. Days start at 1, so a lock day of 0 or 1 locks every date.
        if (day >= m_orderTypes.GetField(kTypeVatDateLock).GetInt()) VATDateEditable = 0;
        else if (day < m_orderTypes.GetField(kTypeVatDatePrevMonth).GetInt()) date.AddDays(-day);
    }
    if (store) {
        h.GetField(CDbfOrder::kVatDate).SetDateTime(date);
        (void)h.Update();
    }
    return VATDateEditable;
}

// Keeps the VAT date between the first day of the month before the issue date and the issue date
// itself. Returns 1 when the date had to be moved, 0 when it was in range or there is no header.
int CModOrder::ClampVATDate() {
    if (!PositionHeader()) return 0;
    CRecordset& h = HeaderCursor;
    const CDateTime issue = h.GetField(CDbfOrder::kIssueDate).GetDateTime();
    const CDateTime vat = h.GetField(CDbfOrder::kVatDate).GetDateTime();
    auto store = [&](const CDateTime& date) {
        h.GetField(CDbfOrder::kVatDate).SetDateTime(date);
        (void)h.Update();
        return 1;
    };
    // Both comparisons leave out the time of day, so a VAT date later on the issue day itself is
    // not pulled back.
    auto dayOnly = [](CDateTime date) {
        date.SetKind(CDateTime::kDate);
        return date;
    };
    if (dayOnly(vat).Compare(dayOnly(issue)) > 0) return store(issue);
    // The first day of the month before the issue date's month.
    CDateTime first = issue;
    // Two steps back: from 15 March less 15 days is the last day of February, say the 28th, and
    // less 27 more is 1 February. The second step reads the day again because months differ in
    // length.
    first.AddDays(-first.Time().wDay);
    first.AddDays(-(first.Time().wDay - 1));
    if (dayOnly(vat).Compare(dayOnly(first)) < 0) return store(first);
    return 0;
}

// Creates the header first and then sets the module's context to it, since the dates, the VAT
// date, the payment discount and the order type all work on the current document. The result is 0
// whether or not a document was made.
int CModOrder::NewDocument() {
    if (!HeaderCursor.AddNew()) return 0;
    CRecordset& h = HeaderCursor;
    const CString number = NewDocumentNumber(CString());
    const CDateTime now = CDateTime::Now();
    h.GetField(CDbfOrder::kIdOrder).SetText(number.Text());
    h.GetField(CDbfOrder::kIdVisit).SetText(IDVisit.Text());
    h.GetField(CDbfOrder::kIdClient).SetText(IDClient.Text());
    h.GetField(CDbfOrder::kIdCCenter).SetText(g_currentUser.m_costCentre.Text());
    for (int column : {CDbfOrder::kIssueDate, CDbfOrder::kVatDate, CDbfOrder::kPriceDate})
        h.GetField(column).SetDateTime(now);
    const bool clientFound = FindClient(IDClient.Text());
    // Without its client the document has no parent, lists or payment type.
    IDParent.Empty();
    IDPriceList.Empty();
    IDDiscount.Empty();
    IDPaymentType.Empty();
    // The client's own values must all be read before the parent is looked up, because FindClient
    // moves m_clients to the parent's row. The parent then fills only the values that are still
    // empty.
    if (clientFound) {
        IDParent = m_clients.GetField(CDbfClient::kIdParent).GetText();
        IDPriceList = m_clients.GetField(CDbfClient::kIdPriceList).GetText();
        IDDiscount = m_clients.GetField(kClientIdDiscount).GetText();
        IDPaymentType = m_clients.GetField(CDbfClient::kIdPaymentType).GetText();
        IDStock = StockModule().GetMobileStockId();
        StockType = L"L";
        h.GetField(CDbfOrder::kIdParent).SetText(IDParent.Text());
        if (!IDParent.IsEmpty() && FindClient(IDParent.Text())) {
            auto fill = [&](CString& value, int column) {
                if (value.IsEmpty()) value = m_clients.GetField(column).GetText();
            };
            fill(IDPriceList, CDbfClient::kIdPriceList);
            fill(IDDiscount, kClientIdDiscount);
            fill(IDPaymentType, CDbfClient::kIdPaymentType);
        }
    }
    h.GetField(CDbfOrder::kIdPriceList).SetText(IDPriceList.Text());
    h.GetField(CDbfOrder::kIdDiscount).SetText(IDDiscount.Text());
    h.GetField(CDbfOrder::kIdPaymentType).SetText(IDPaymentType.Text());
    const CDateTime priceDate = h.GetField(CDbfOrder::kPriceDate).GetDateTime();
    if (!h.Update()) return 0;
    // SetContext takes plain text pointers. Local copies keep them valid even if it assigns the
    // members they were taken from.
    const CString priceList = IDPriceList, discount = IDDiscount, parent = IDParent, visit = IDVisit,
                  client = IDClient;
    SetContext(visit.Text(), client.Text(), parent.Text(), number.Text(), priceList.Text(), discount.Text(), priceDate);
    // Needs the client and the payment type already in the header row, as both decide the number
    // of days.
    UpdateDates(1, 1);
    (void)SetVATDate(1, CDateTime());
    (void)CalcPaymentDiscount();
    if (PositionHeader()) {
        const CString distribution =
            clientFound ? GetClientFieldInherited(CDbfClient::kIdClient, CDbfClient::kIdParent, kClientIdDistrType,
                                                  kInheritedLevels, IDClient.Text())
                        : CString();
        HeaderCursor.GetField(CDbfOrder::kIdDistrType).SetText(distribution.Text());
        (void)HeaderCursor.Update();
    }
    // The client is looked up again because the parent lookups above may have left m_clients on
    // another row, and the blocked flag must be the client's own.
    if (!DefOrderType.IsEmpty() && FindClient(IDClient.Text())) {
        const int blocked = m_clients.GetField(kClientBlocked).GetInt();
        if (m_orderTypes.Find(DefOrderType.Text(), CDbfOrderType::kIdOrderType)) {
            const bool opensToBlocked = m_orderTypes.GetField(CDbfOrderType::kOptions).GetText().FindChar(L'F') >= 0;
            // A client whose flag is 1 gets the default type only if that type's options contain
            // F; otherwise the document stays without a type.
            if (blocked != 1 || opensToBlocked) (void)ChangeOrderType(nullptr, DefOrderType.Text(), 1);
        }
    }
    return 0;
}

// Copies the current document under a new number: first the header with shifted dates, then the
// context, then the lines through AddProduct, so that stock and sets are worked out anew. Returns
// 0 when the user declines, the source is not found or the header cannot be added.
int CModOrder::CopyDocument(HWND window) {
    (void)PositionHeader();
    if (AskCreateCopy && ShowOrderText(window, IDS_ORDER_COPY_ASK, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
    // A cursor of its own holds the source row, which is still read after HeaderCursor has moved
    // to the copy.
    CRecordsetMaster source(&g_dbfOrder);
    if (IDOrder.IsEmpty() || !source.Find(IDOrder.Text(), CDbfOrder::kIdOrder)) return 0;
    const CString sourceNumber = IDOrder;
    auto text = [&](int column) { return source.GetField(column).GetText(); };
    const CString type = text(CDbfOrder::kIdOrderType), client = text(CDbfOrder::kIdClient),
                  parent = text(CDbfOrder::kIdParent), priceList = text(CDbfOrder::kIdPriceList),
                  discount = text(CDbfOrder::kIdDiscount);

    CString numberTemplate;
    if (!type.IsEmpty() && m_orderTypes.Find(type.Text(), CDbfOrderType::kIdOrderType)) {
        ApplyOrderType(m_orderTypes.GetField(CDbfOrderType::kOptions).GetText().Text(), nullptr, nullptr, nullptr);
        // The order type's comment column serves as the number template, which the setting in
        // NumberTemplateFor can still override.
        numberTemplate = m_orderTypes.GetField(CDbfOrderType::kComment).GetText();
    }
    const CString number = NewDocumentNumber(numberTemplate);

    CString visit = CurrentVisitId();
    CRecordsetMaster visits(&g_dbfVisit);
    // The copy belongs to the current visit. Without one a new visit is made if CreateVisit allows
    // it; otherwise the copy's visit stays empty.
    if (visit.IsEmpty() && CreateVisit && visits.AddNew()) {
        visits.GetField(CDbfVisit::kIdClient).SetText(client.Text());
        visits.GetField(CDbfVisit::kIdParent).SetText(parent.Text());
        visits.GetField(CDbfVisit::kIdVisitType).SetText(DefVisitType.Text());
        if (visits.Update()) visit = visits.GetField(replication::kRowId).GetText();
    }

    // The copy's dates keep their distance from its issue date.
    const CDateTime now = CDateTime::Now();
    const CDateTime issued = source.GetField(CDbfOrder::kIssueDate).GetDateTime();
    // Issued on 1 March and due on 15 March is a distance of 14 days, so a copy made on 10 April
    // is due on 24 April. If either date is missing, the copy's field is not set.
    auto shifted = [&](int column, CDateTime& out) {
        const CDateTime& date = source.GetField(column).GetDateTime();
        if (!HasDate(date) || !HasDate(issued)) return false;  // a missing date stays missing
        out = now;
        out.AddDays(date.DaysSince(issued.Time()));
        return true;
    };
    CDateTime due, delivery;
    const bool hasDue = shifted(CDbfOrder::kDueDate, due), hasDelivery = shifted(CDbfOrder::kDeliveryDate, delivery);
    const CDateTime priceDate = CDateTime::Now();

    if (!HeaderCursor.AddNew()) return 0;
    CRecordset& h = HeaderCursor;
    h.GetField(CDbfOrder::kIdOrder).SetText(number.Text());
    for (int column : {CDbfOrder::kIdOrderType, CDbfOrder::kIdClient, CDbfOrder::kIdParent, CDbfOrder::kIdCCenter,
                       CDbfOrder::kIdClientTransfer, CDbfOrder::kIdPriceList, CDbfOrder::kIdDiscount,
                       CDbfOrder::kIdPaymentType, CDbfOrder::kIdDeliveryType, CDbfOrder::kIdDistrType})
        h.GetField(column).SetText(text(column).Text());
    h.GetField(CDbfOrder::kIssueDate).SetDateTime(now);
    h.GetField(CDbfOrder::kVatDate).SetDateTime(now);
    h.GetField(CDbfOrder::kPriceDate).SetDateTime(priceDate);
    if (hasDue) h.GetField(CDbfOrder::kDueDate).SetDateTime(due);
    if (hasDelivery) h.GetField(CDbfOrder::kDeliveryDate).SetDateTime(delivery);
    h.GetField(CDbfOrder::kIdVisit).SetText(visit.Text());
    if (!h.Update()) return 0;

    SetContext(visit.Text(), client.Text(), parent.Text(), number.Text(), priceList.Text(), discount.Text(), priceDate);
    (void)SetVATDate(1, CDateTime());

    // The source's lines in their order; prices are the source's, whatever the settings allow.
    struct SourceLine {
        CString product, idDiscount;
        double ordered, delivered, price;
        int inclVat;
    };
    // The source's lines are gathered first, so that the walk is over before AddProduct adds rows
    // to the same table.
    std::vector<SourceLine> lines;
    {
        CRecordsetMaster rows(&g_dbfOrderDetail);
        // Uses the number saved at the start, as the context now has the copy's number.
        rows.SetCriteria(CDbfOrderDetail::kIdOrder, std::make_unique<CCriteriaString>(sourceNumber.Text()), 0, true);
        (void)rows.BuildSortSlot(1, CRecordsetMaster::kNaturalOrder);
        rows.SortSlotByColumn(1, ColumnKey(CDbfOrderDetail::kLine), 0);
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
            // Component lines come again with their set.
            if (!rows.GetField(CDbfOrderDetail::kIdRelated).GetGuid().IsZero()) continue;
            lines.push_back({rows.GetField(CDbfOrderDetail::kIdProduct).GetText(),
                             rows.GetField(CDbfOrderDetail::kIdDiscount).GetText(),
                             rows.GetField(CDbfOrderDetail::kOrderPcs).GetDouble(),
                             rows.GetField(CDbfOrderDetail::kDeliveredPcs).GetDouble(),
                             rows.GetField(CDbfOrderDetail::kUnitPrice).GetDouble(),
                             rows.GetField(CDbfOrderDetail::kInclVat).GetInt()});
        }
    }
    const int keptDisablePriceChange = DisablePriceChange;
    // Lifted only while the lines are copied, so that the source's prices can be set, and put back
    // after the loop.
    DisablePriceChange = 0;
    bool deliveredDiffers = false;
    // With the new-line bit, two source lines of one product stay two lines instead of meeting in
    // one.
    const int copyMode = kLookupProduct | kLookupNewLine | 0x20;
    for (const SourceLine& line : lines) {
        // A product that cannot be added is skipped, so the copy may have fewer lines than its
        // source.
        if (!AddProduct(nullptr, copyMode, line.ordered, nullptr, 0, 1, line.product.Text())) continue;
        // AddProduct gets only the ordered quantity and sets the delivered one itself. A
        // difference of 0.001 or more from the source is remembered, and the user is told once at
        // the end, however many lines differ.
        if (std::fabs(LineCursor.GetField(CDbfOrderDetail::kDeliveredPcs).GetDouble() - line.delivered) >= 0.001)
            deliveredDiffers = true;
        CString price;
        FormatFixed(4, 0, line.price, price);
        (void)SetLinePrice(window, kLookupCurrent, price.Text(), line.inclVat, 0, line.product.Text());
        if (!line.idDiscount.IsEmpty())
            SetLineDiscount(window, kLookupCurrent, line.idDiscount.Text(), 0, line.product.Text());
        RecalcLine(window, 0);
    }
    DisablePriceChange = keptDisablePriceChange;
    // The totals come first because the credit check works with SumTotal. The check here only
    // informs: it neither asks nor stores, and its result does not stop the copy.
    RecalcTotals();
    (void)CheckClientCredit(window, 1, 0, 0, 0);

    CDatabaseFile* const tables[] = {&g_dbfVisit, &g_dbfOrder, &g_dbfOrderDetail};
    // All three or none: the copy, its lines and its visit.
    (void)CRecordset::SaveTables(tables, std::size(tables));
    (void)SelectDocumentRows();
    (void)PositionHeader();

    if (deliveredDiffers) (void)ShowOrderText(window, IDS_ORDER_DELIVERED_SET_TO_STOCK, MB_OK | MB_ICONINFORMATION);
    (void)CheckTotalLimits(window, 0);
    return 1;
}
