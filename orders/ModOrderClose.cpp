// Closing an order and cancelling a closed one. The close is where an order
// reaches the cash desk, the stock, the proposals, the visit and the client's
// credit; it must happen whole or not at all. From the moment the checks have
// passed, nothing is saved: the cash booking, the postings, the proposals,
// the visit and the new credit stay pending, and at the end every table the
// close touched is written as one set. A refusal on the way, or a set that
// cannot be written, discards all of it: the document stays as it was.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/UserFieldLinks.h"
#include "clients/ClientProductList.h"
#include "database/DatabaseFile.h"
#include "database/Recordset.h"
#include "database/Replication.h"
#include "database/SystemTables.h"
#include "orders/ModOrder.h"
#include "orders/ModOrderProposal.h"
#include "orders/OrderMessages.h"
#include "resources/OrderCloseIds.h"
#include "resources/OrderModuleIds.h"
#include "resources/StringIds.h"
#include "stock/ModStock.h"
#include "stock/StockProposal.h"
#include "tables/ClientTables.h"
#include "tables/DocumentTables.h"
#include "tables/OrderTables.h"
#include "tables/StockTables.h"
#include "tables/VisitTables.h"

namespace {

constexpr int kClientIco = 30;
constexpr int kClientDic = 31;
constexpr int kVisitTotalVoVat = 13;
constexpr int kVisitTotalVat = 14;
constexpr int kVisitTotalDiscount = 15;

// Every table a close or a storno may change, with the deletion records and the ID counters.
std::vector<CDatabaseFile*> CloseTables() {
    std::vector<CDatabaseFile*> tables = {
        &g_dbfOrder,        &g_dbfOrderDetail,      &g_dbfOrderDetailItem, &g_dbfOrderProposal, &g_dbfCash,
        &g_dbfCashDetail,   &g_dbfStock,            &g_dbfStockDetail,     &g_dbfStockItem,     &g_dbfStockIO,
        &g_dbfStockIODetail, &g_dbfStockIOItem,     &g_dbfStockBlocked,    &g_dbfVisit,         &g_dbfClient,
        replication::ObjectRecordset().Table(),     &g_dbfIDGenerator,
    };
    tables.erase(std::remove_if(tables.begin(), tables.end(),
                                [](CDatabaseFile* t) { return !t || !t->IsOpen(); }),
                 tables.end());
    return tables;
}

// Writes what is pending in the close's tables as one set; S_OK when there was nothing.
HRESULT CommitCloseTables() {
    std::vector<CDatabaseFile*> changed;
    for (CDatabaseFile* table : CloseTables())
        if (table->HasPendingChanges()) changed.push_back(table);
    if (changed.empty()) return S_OK;
    return CRecordset::SaveTables(changed.data(), changed.size());
}

// Drops every pending change of the close's tables; the cursors over them let go of their rows.
void DiscardCloseTables() {
    for (CDatabaseFile* table : CloseTables()) {
        if (!table->HasPendingChanges()) continue;
        CRecordsetMaster rows(table);
        (void)rows.DiscardTableChanges();
    }
}

// A set that could not be written: its first table's path in an error box, as a form's save tells it.
void ReportCommitFailure(HWND window) {
    const CString caption = OrderText(IDS_ERROR_CAPTION);
    const std::vector<CDatabaseFile*> tables = CloseTables();
    const CString path = tables.empty() ? CString() : tables.front()->Path();
    (void)ShowOrderMessage(window, path, MB_OK | MB_ICONERROR, caption.Text());
}

CDateTime StartOfToday() {
    CDateTime today = CDateTime::Now();
    SYSTEMTIME& t = today.Time();
    t.wHour = t.wMinute = t.wSecond = t.wMilliseconds = 0;
    return today;
}

}  // namespace

int CModOrder::CloseDocument(HWND window) {
    if (!PositionHeader()) return 0;
    const CString state = HeaderCursor.GetField(replication::kRowState).GetText();
    if (state.Equals(L"S")) return 0;
    const int storno = state.Equals(L"B") ? 1 : 0;
    if (ShowOrderText(window, storno ? IDS_ORDER_STORNO_ASK : IDS_ORDER_CLOSE_ASK, MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return 0;
    if (CheckClientBlocked(window)) return 0;
    if (!CheckClientCredit(window, 1, 1, 0, storno)) return 0;
    if (!storno && !CheckBeforeClose(window)) return 0;
    const CString visitBefore = IDVisit;
    auto giveUp = [&] {
        DiscardCloseTables();
        IDVisit = visitBefore;
        return 0;
    };

    // What the document's forms changed is saved first: from here on only the close's own changes are pending.
    if (FAILED(CommitCloseTables())) {
        ReportCommitFailure(window);
        return 0;
    }
    (void)SelectDocumentRows();
    (void)PositionHeader();
    bool booked = true;
    if ((CashKind() == kCashReceipt || CashKind() == kCashIssue) && !HasOption(kOptionH) && IsCashPayment())
        booked = BookCashPayment(window, storno);
    if (booked && StockKind() != kStockNone) booked = PostStockMovement(window, storno);
    if (!booked) return giveUp();
    if (!storno) AddToProposals(window);
    if (!FinishClose(window, storno)) return giveUp();
    if (FAILED(CommitCloseTables())) {
        ReportCommitFailure(window);
        return giveUp();
    }
    return 1;
}

bool CModOrder::CheckBeforeClose(HWND window) {
    // Listed goods: a client with its own list, or a type that takes only categories or only products.
    const bool listed = HasOption(kOptionB | kOptionO) ||
                        (FindClient(IDClient.Text()) && (m_clients.GetField(CDbfClient::kProductList).GetInt() != 0 ||
                                                         m_clients.GetField(CDbfClient::kGlobalList).GetInt() != 0));
    if (listed) {
        (void)SelectDocumentRows();
        std::vector<CString> products;
        for (bool on = LineCursor.MoveFirst(); on; on = LineCursor.MoveNext())
            products.push_back(LineCursor.GetField(CDbfOrderDetail::kIdProduct).GetText());
        for (const CString& product : products) {
            if (!IsProductAllowedForClient(IDClient, product)) {
                CString text;
                text.Format(OrderText(IDS_ORDER_NOT_LISTED).Text(), product.Text());
                (void)ShowOrderMessage(window, text, MB_OK | MB_ICONWARNING);
                return false;
            }
            if (CheckOrderTypeGoods(window, product.Text())) return false;
        }
    }
    (void)PositionHeader();
    if (HeaderCursor.GetField(CDbfOrder::kIdOrderType).GetText().IsEmpty()) {
        (void)ShowOrderText(window, IDS_ORDER_NO_TYPE, MB_OK | MB_ICONWARNING);
        return false;
    }
    (void)SelectDocumentRows();
    if (!IsOrderTypeValid()) return false;
    if (!CheckDocumentForType(window, 1, nullptr) || !CheckTotalLimits(window, 1)) return false;

    if (!ClientDataCheck && FindClient(IDClient.Text()) &&
        (m_clients.GetField(kClientIco).GetText().IsEmpty() || m_clients.GetField(kClientDic).GetText().IsEmpty())) {
        const CString caption = OrderText(IDS_ORDER_QUESTION_CAPTION);
        const int answer =
            ShowOrderMessage(window, OrderText(IDS_ORDER_CLIENT_DATA_ASK), MB_YESNOCANCEL | MB_ICONERROR, caption.Text());
        if (answer == IDYES) {
            if (IUserFieldLinks* links = UserFieldLinks()) (void)links->ShowClient(IDClient.Text());
            return false;
        }
        if (answer != IDNO) return false;
    }

    (void)PositionHeader();
    const CDateTime today = StartOfToday();
    const CDateTime issued = HeaderCursor.GetField(CDbfOrder::kIssueDate).GetDateTime();
    if (issued.IsValid() && issued.ToFileTime() != 0 && issued.ToFileTime() < today.ToFileTime()) {
        bool move = true;
        if (DateAutomation) {
            (void)ShowOrderText(window, IDS_ORDER_OLD_DATE_MOVED, MB_OK | MB_ICONINFORMATION);
        } else {
            const CString caption = OrderText(IDS_ORDER_QUESTION_CAPTION);
            move = ShowOrderMessage(window, OrderText(IDS_ORDER_OLD_DATE_ASK), MB_YESNO | MB_ICONQUESTION,
                                    caption.Text()) == IDYES;
        }
        if (move) {
            // The dates move to today and the user closes again with them.
            MoveDatesToToday();
            return false;
        }
    }
    return true;
}

void CModOrder::MoveDatesToToday() {
    if (!PositionHeader()) return;
    const CDateTime today = StartOfToday();
    const CDateTime issued = HeaderCursor.GetField(CDbfOrder::kIssueDate).GetDateTime();
    const int days = today.DaysSince(issued.Time());
    CDateTime issue = HeaderCursor.GetField(CDbfOrder::kIssueDate).GetDateTime();
    issue.Time() = today.Time();
    HeaderCursor.GetField(CDbfOrder::kIssueDate).SetDateTime(issue);
    for (int column : {CDbfOrder::kDeliveryDate, CDbfOrder::kDueDate}) {
        CDateTime date = HeaderCursor.GetField(column).GetDateTime();
        if (!date.IsValid() || date.ToFileTime() == 0) continue;
        date.AddDays(days);
        HeaderCursor.GetField(column).SetDateTime(date);
    }
    if (!HeaderCursor.Update()) return;
    (void)SetVATDate(1, CDateTime());
    if (FAILED(CommitCloseTables())) DiscardCloseTables();
}

void CModOrder::AddToProposals(HWND window) {
    (void)SelectDocumentRows();
    if (HasOption(kOptionP)) {
        CModOrderProposal proposal(IDClient.Text());
        proposal.AddUndeliveredToProposal(window, LineCursor);
    }
    if (HasOption(kOptionS) && IDClient.DiffersFrom(IDClientOwn.Text())) {
        CModStock::CStockProposal proposal(CModStock::CStockProposal::kStockIn, &StockDocumentsModule(),
                                           IDStock.Text(), nullptr);
        (void)SelectDocumentRows();
        (void)proposal.CreateDocumentFromOrder(LineCursor, CModStock::CStockProposal::kTargetReqPcs);
    }
    if (HasOption(kOptionK) && IDStock.DiffersFrom(StockModule().GetGlobalStockId().Text())) {
        CModStock::CStockProposal proposal(CModStock::CStockProposal::kMove, &StockDocumentsModule(), nullptr,
                                           IDStock.Text());
        (void)SelectDocumentRows();
        (void)proposal.CreateDocumentFromOrder(LineCursor, CModStock::CStockProposal::kTargetStockPcs);
    }
}

bool CModOrder::FinishClose(HWND window, int storno) {
    if (!PositionHeader()) return false;
    const wchar_t* state = storno ? L"S" : L"B";
    HeaderCursor.GetField(replication::kRowState).SetText(state);
    if (storno) HeaderCursor.GetField(CDbfOrder::kReplicated).SetInt(0);
    if (!HeaderCursor.Update()) return false;
    (void)SelectDocumentRows();
    std::vector<CBookmark> lines;
    for (bool on = LineCursor.MoveFirst(); on; on = LineCursor.MoveNext()) lines.push_back(LineCursor.GetBookmark());
    for (const CBookmark& line : lines) {
        if (!LineCursor.SetBookmark(line)) return false;
        LineCursor.GetField(replication::kRowState).SetText(state);
        if (!LineCursor.Update()) return false;
    }

    if (!IDVisit.IsEmpty() || CreateVisit) {
        CRecordsetMaster visits(&g_dbfVisit);
        bool found = !IDVisit.IsEmpty() && visits.Find(IDVisit.Text(), ColumnKey(replication::kRowId));
        if (!found) {
            if (!PositionHeader() || !visits.AddNew()) return false;
            visits.GetField(CDbfVisit::kIdClient).SetText(HeaderCursor.GetField(CDbfOrder::kIdClient).GetText().Text());
            visits.GetField(CDbfVisit::kIdParent).SetText(HeaderCursor.GetField(CDbfOrder::kIdParent).GetText().Text());
            visits.GetField(CDbfVisit::kIdVisitType).SetText(DefVisitType.Text());
            if (!visits.Update()) return false;
            IDVisit = visits.GetField(replication::kRowId).GetText();
            // The document points to the visit it was closed in.
            if (!PositionHeader()) return false;
            HeaderCursor.GetField(CDbfOrder::kIdVisit).SetText(IDVisit.Text());
            if (!HeaderCursor.Update()) return false;
        }
        const double sign = storno ? -1.0 : 1.0;
        const struct {
            int column;
            double amount;
        } sums[] = {{kVisitTotalVoVat, std::fabs(SumBase)},
                    {kVisitTotalVat, std::fabs(SumTotal - SumBase)},
                    {kVisitTotalDiscount, std::fabs(TotalDiscount)}};
        for (const auto& sum : sums)
            visits.GetField(sum.column).SetDouble(visits.GetField(sum.column).GetDouble() + sign * sum.amount);
        if (!visits.Update()) return false;
    }

    if (!PositionHeader() || !HeaderCursor.Update()) return false;
    (void)CheckClientCredit(window, 0, 0, 2, storno);
    return true;
}
