/*
 * Compares, product by product, the quantities of a client's last visit with those of its transfer
 * orders. Compute finds the visit, collects the IDs of the orders on each side into two sets, and
 * then passes once over the order lines, adding the matching ones to the sums of their product. A
 * last pass over the product table turns the sums into rows and so sets their order. The work
 * table is emptied first, so an early return leaves no old rows behind.
 */
#include "reports/TransferReport.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "database/Criteria.h"
#include "database/Replication.h"
#include "reports/ReportNumbers.h"
#include "reports/ReportRows.h"
#include "reports/ReportText.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"
#include "tables/VisitTables.h"

namespace {

using reporttext::TextOf;

constexpr int kPcsDecimals = 3;

// The documents of the representative's orders that name the value in the column, cancelled ones left out.
std::unordered_set<std::wstring> OrdersWhere(int column, const CString& value) {
    std::unordered_set<std::wstring> orders;
    CRecordsetMaster rs(&g_dbfOrder);
    replication::SetOwnerCriteria(rs);
    rs.SetCriteria(replication::kRowState, std::make_unique<CCriteriaString>(L"S", CCriteria::kNotEqual), 0, false);
    for (bool on = rs.MoveFirst(true); on; on = rs.MoveNext(true))
        if (rs.GetField(column).GetText().Equals(value.Text())) orders.insert(TextOf(rs, CDbfOrder::kIdOrder));
    return orders;
}

std::wstring Quantity(int64_t thousandths) {
    return reportnumbers::UnitsText(thousandths, kPcsDecimals, kPcsDecimals, true).Text();
}

struct ProductSums {
    int64_t visit = 0;     // CargoPcs + OrderPcs of the visit's lines, in thousandths
    int64_t transfer = 0;  // OrderPcs of the transfer lines
    int lines = 0;         // transfer lines
};

}  // namespace

CTransferReport::Result CTransferReport::Compute(CRecordsetMaster& rows, const CString& client, CDateTime* lastVisitEnd) {
    (void)rows.DiscardTableChanges();
    if (client.IsEmpty()) return kNoClient;

    // The last visit is the one that ended last; visits not ended yet come before every ended one.
    CString visit;
    CDateTime end;
    bool found = false;
    {
        CRecordsetMaster rs(&g_dbfVisit);
        replication::SetOwnerCriteria(rs);
        rs.SetCriteria(CDbfVisit::kIdClient, std::make_unique<CCriteriaString>(client.Text()), 0, false);
        for (bool on = rs.MoveFirst(true); on; on = rs.MoveNext(true)) {
            const CDateTime& ended = rs.GetField(CDbfVisit::kDateEnd).GetDateTime();
            // The first visit is taken as it comes. After that a valid end beats a missing one,
            // and on equal ends, or two missing ones, the later record wins. For visits read as no
            // end, 1 March, 5 March, 3 March, the choice moves up to the third and stays there.
            const bool later = !found || (ended.IsValid() && (!end.IsValid() || ended.Compare(end) >= 0)) ||
                               (!ended.IsValid() && !end.IsValid());
            if (!later) continue;
            found = true;
            end = ended;
            // Orders are matched to the visit by this row ID.
            visit = rs.GetField(replication::kRowId).GetText();
        }
    }
    if (!found) return kNoVisit;
    if (lastVisitEnd) *lastVisitEnd = end;

    const std::unordered_set<std::wstring> visitOrders = OrdersWhere(CDbfOrder::kIdVisit, visit);
    const std::unordered_set<std::wstring> transferOrders = OrdersWhere(CDbfOrder::kIdClientTransfer, client);
    std::unordered_map<std::wstring, ProductSums> sums;
    if (!visitOrders.empty() || !transferOrders.empty()) {
        // The lines aren't limited by owner here; the two sets of order IDs, which were, do the
        // limiting.
        CRecordsetMaster rs(&g_dbfOrderDetail);
        for (bool on = rs.MoveFirst(); on; on = rs.MoveNext()) {
            const std::wstring order = TextOf(rs, CDbfOrderDetail::kIdOrder);
            const bool ofVisit = visitOrders.count(order) != 0, ofTransfer = transferOrders.count(order) != 0;
            if (!ofVisit && !ofTransfer) continue;
            ProductSums& s = sums[TextOf(rs, CDbfOrderDetail::kIdProduct)];
            const int64_t ordered = reportnumbers::ToUnits(rs.GetField(CDbfOrderDetail::kOrderPcs).GetDouble(), kPcsDecimals);
            if (ofVisit)
                s.visit += reportnumbers::ToUnits(rs.GetField(CDbfOrderDetail::kCargoPcs).GetDouble(), kPcsDecimals) + ordered;
            // Not an else: an order can be in both sets, and its lines then count on both sides.
            if (ofTransfer) {
                s.transfer += ordered;
                ++s.lines;
            }
        }
    }
    // Having no lines still counts as computed, so the form shows the visit's end over an empty
    // list.
    if (sums.empty()) return kComputed;

    // One row per product of the product table that has lines, in the product table's order.
    CReportRows out(kColumnLines + 1);
    CRecordsetMaster products(&g_dbfProduct);
    for (bool on = products.MoveFirst(); on; on = products.MoveNext()) {
        std::wstring id = TextOf(products, CDbfProduct::kIdProduct);
        const auto s = sums.find(id);
        // Products without lines get no row, and sums under an ID absent from the product table
        // are not shown.
        if (s == sums.end()) continue;
        std::vector<std::wstring>& row = out.Add();
        row[kColumnProduct] = std::move(id);
        row[kColumnVisit] = Quantity(s->second.visit);
        row[kColumnTransfer] = Quantity(s->second.transfer);
        // Negative when more was transferred than the visit took: 2000 - 3500 thousandths read
        // "-1.5".
        row[kColumnDifference] = Quantity(s->second.visit - s->second.transfer);
        row[kColumnLines] = std::to_wstring(s->second.lines);
        sums.erase(s);  // a product listed twice in the table gets one row
    }
    (void)out.WriteTo(rows);
    return kComputed;
}
