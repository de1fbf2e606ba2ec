/*
 * Turns a filter into criteria on a receivables recordset, and works out status, delay, colour and
 * totals from a row's own columns. ClientRowsSlot applies the filter first and then builds a sort
 * slot from the rows of the wanted clients, so the criteria still decide which of those rows are
 * listed. StatusOf is the one rule behind both the status criterion and the row colour, so a
 * change there shifts the two together. The two views sorted by a column are function statics:
 * they outlive a call and serve each later one.
 */
#include "documents/ReceivableRules.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "clients/ClientServices.h"
#include "database/Criteria.h"
#include "database/Replication.h"
#include "database/SortedByColumn.h"
#include "tables/ClientTables.h"
#include "tables/DocumentTables.h"

namespace receivables {

namespace {

using Col = CDbfReceivable::Column;

// Works on a copy switched to the date kind, so that the time of day plays no part in comparing or
// counting days.
CDateTime DayOf(const CDateTime& value) {
    CDateTime day(value);
    day.SetKind(CDateTime::kDate);
    return day;
}

CDateTime Today() { return DayOf(CDateTime::Now()); }

// The client column holds one of the clients the filter names.
class CCriteriaClientIn : public CCriteria {
public:
    explicit CCriteriaClientIn(std::set<std::wstring> clients) : m_clients(std::move(clients)) {}
    bool Test(CField& value, CRecordset*) override {
        return m_clients.count(value.GetText().Text()) != 0;
    }
    // The answer hangs on the field's text alone. CCriteriaStatus does not override this, because
    // it reads other columns of the row.
    bool TestsTheValueAlone() const override { return true; }

private:
    std::set<std::wstring> m_clients;
};

// The row's status is one of the ticked ones.
class CCriteriaStatus : public CCriteria {
public:
    // The parameter is a reference to an array of exactly kStatusCount flags, so a shorter one
    // does not compile; the flags are copied and the filter need not outlive the criterion.
    explicit CCriteriaStatus(const bool (&status)[kStatusCount]) {
        for (int i = 0; i < kStatusCount; ++i) m_status[i] = status[i];
    }
    // Ignores the field it is given, since a status takes several columns; without a recordset on
    // a row the test fails. StatusOf yields 0 to 3, which index the flags directly.
    bool Test(CField&, CRecordset* recordset) override {
        return recordset && recordset->IsOnRow() && m_status[StatusOf(*recordset)];
    }

private:
    bool m_status[kStatusCount] = {};
};

// The client, its parent and, when asked, every client under that parent that the representative sees.
std::set<std::wstring> ClientsOf(const Filter& filter) {
    // The set starts with the client itself, so it is never empty, and it absorbs the duplicate
    // when the walk over the branches meets that client again.
    std::set<std::wstring> clients = {filter.clientKey.Text()};
    if (filter.parentKey.IsEmpty()) return clients;
    clients.insert(filter.parentKey.Text());
    if (!filter.includeBranches || !g_dbfClient.IsOpen()) return clients;
    CRecordsetMaster branches(&g_dbfClient);
    replication::ResetRecordsetCriteria(branches, false);
    branches.SetCriteria(CDbfClient::kIdParent, std::make_unique<CCriteriaString>(filter.parentKey.Text()), 0, true);
    // The branches are found through the clients sorted by parent; the criteria still decide.
    static CSortedByColumn byParent(CDbfClient::kIdParent);
    std::vector<int32_t> rows;
    // When the sorted view cannot deliver the rows, the plain walk below finds the same branches
    // through the criteria alone.
    if (byParent.RowsWith(&g_dbfClient, filter.parentKey.Text(), &rows)) {
        CSortedByColumn::SortNaturally(&rows);
        if (branches.BuildSortSlotFromRows(0, rows.data(), static_cast<int>(rows.size())) < 0) return clients;
        CRecordset branch(&branches);
        for (bool on = branch.MoveFirst(); on; on = branch.MoveNext())
            clients.insert(branch.GetField(CDbfClient::kIdClient).GetText().Text());
        return clients;
    }
    for (bool on = branches.MoveFirst(true); on; on = branches.MoveNext(true))
        clients.insert(branches.GetField(CDbfClient::kIdClient).GetText().Text());
    return clients;
}

// The table rows of the clients (their receivables), in the natural order; false when the view cannot be made.
bool RowsOfClients(CDatabaseFile* table, const std::set<std::wstring>& clients, std::vector<int32_t>* rows) {
    // One vector goes through every RowsWith call and gathers the rows client by client; the sort
    // afterwards brings them back into table order.
    static CSortedByColumn byClient(Col::kIdClient);
    for (const std::wstring& client : clients)
        if (!byClient.RowsWith(table, client.c_str(), rows)) return false;
    CSortedByColumn::SortNaturally(rows);
    return true;
}

}  // namespace

Status StatusOf(CRecordset& receivable) {
    // An open amount outweighs the dates: a row with 40.00 still to pay is unpaid or overdue even
    // if it carries a payment date.
    if (receivable.GetField(Col::kNotPaid).GetDouble() > 0) return IsReceivableOverdue(receivable) ? kOverdue : kUnpaid;
    const CDateTime& paid = receivable.GetField(Col::kDatePaid).GetDateTime();
    const CDateTime& due = receivable.GetField(Col::kDateDue).GetDateTime();
    // Due on the 10th and paid on the 11th is late; paid at any hour of the 10th is on time. A
    // paid row that lacks either date counts as on time.
    if (paid.IsValid() && due.IsValid() && DayOf(paid).Compare(DayOf(due)) > 0) return kPaidLate;
    return kPaidOnTime;
}

void ApplyFilter(CRecordsetMaster& receivables, const Filter& filter) {
    // Starts from the visibility criteria, so nothing of an earlier filter lingers.
    replication::ResetRecordsetCriteria(receivables, false);
    if (!filter.clientKey.IsEmpty())
        receivables.SetCriteria(Col::kIdClient, std::make_unique<CCriteriaClientIn>(ClientsOf(filter)), 0, true);
    int ticked = 0;
    for (bool on : filter.status) ticked += on ? 1 : 0;
    // The status criterion is attached to NotPaid but judges the whole row through the recordset.
    if (ticked > 0 && ticked < kStatusCount)
        receivables.SetCriteria(Col::kNotPaid, std::make_unique<CCriteriaStatus>(filter.status), 0, false);
    // The column counts the other way round from the radio: acknowledged rows hold 0 in NotAcked.
    if (filter.ack != kAckAll)
        receivables.SetCriteria(Col::kNotAcked, std::make_unique<CCriteriaInt>(filter.ack == kAcknowledged ? 0 : 1), 0,
                                false);
}

int ClientRowsSlot(CRecordsetMaster& receivables, const Filter& filter, int slot) {
    // Must precede the slot, which takes only rows that pass the criteria. They also stay set when
    // the natural order is returned.
    ApplyFilter(receivables, filter);
    if (filter.clientKey.IsEmpty()) return CRecordsetMaster::kNaturalOrder;
    std::vector<int32_t> rows;
    if (!RowsOfClients(receivables.Table(), ClientsOf(filter), &rows)) return CRecordsetMaster::kNaturalOrder;
    if (receivables.BuildSortSlotFromRows(slot, rows.data(), static_cast<int>(rows.size())) < 0)
        return CRecordsetMaster::kNaturalOrder;
    return slot;
}

CString DelayText(CRecordset& receivable) {
    const CDateTime& due = receivable.GetField(Col::kDateDue).GetDateTime();
    if (!due.IsValid()) return CString();
    const CDateTime& paid = receivable.GetField(Col::kDatePaid).GetDateTime();
    // A paid row is measured up to its payment day, an open one up to today, so the delay of an
    // open row grows daily.
    const CDateTime reference = paid.IsValid() ? DayOf(paid) : Today();
    // Positive while days remain. Due on the 10th and paid on the 13th gives -3 and the text "3";
    // paid on the 9th gives 1 and no text.
    const int ahead = DayOf(due).DaysSince(reference.Time());
    if (ahead >= 1) return CString();
    wchar_t text[16];
    swprintf(text, 16, L"%d", -ahead);
    return CString(text);
}

bool RowColour(CRecordset& receivable, COLORREF* colour) {
    // A COLORREF holds blue in the high byte and red in the low one, so 0x0000FF is red. The
    // colour stays untouched when false is returned.
    switch (StatusOf(receivable)) {
    case kOverdue: *colour = 0x0000FF; return true;
    case kUnpaid: return false;
    case kPaidOnTime: *colour = 0x00C000; return true;
    case kPaidLate: *colour = 0xFF0000; return true;
    default: return false;
    }
}

Totals SumView(CRecordsetMaster& receivables) {
    Totals totals;
    // The sums cover the rows that the master's criteria and order let through; an empty view
    // leaves the zeros of a fresh Totals.
    CRecordset row(&receivables);
    for (bool on = row.MoveFirst(); on; on = row.MoveNext()) {
        totals.total += row.GetField(Col::kTotal).GetDouble();
        totals.notPaid += row.GetField(Col::kNotPaid).GetDouble();
        ++totals.rows;
    }
    return totals;
}

CString TotalsText(const Totals& totals) {
    CString total, notPaid;
    FormatFixed(2, 0, totals.total, total);
    FormatFixed(2, 0, totals.notPaid, notPaid);
    CString text;
    text.Format(L"%s / %s", total.Text(), notPaid.Text());
    return text;
}

}  // namespace receivables
