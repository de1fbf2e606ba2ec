/*
 * Builds the order detail rows in memory by joining four tables and writes them out at the end. It
 * picks the clients first, then the orders of those clients, then the lines of those orders; each
 * later step keeps only records whose key the step before put into a map. Product names are loaded
 * last, and the rows are then laid out client by client. Amounts stay whole numbers of
 * ten-thousandths until they become text, so adding them brings no rounding error.
 */
#include "reports/OrderDetailReport.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/Criteria.h"
#include "database/Replication.h"
#include "reports/ReportNumbers.h"
#include "reports/ReportRows.h"
#include "reports/ReportText.h"
#include "resources/ReportIds.h"
#include "tables/ClientTables.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"

namespace {

using reporttext::TextOf;

constexpr int kAmountDecimals = 4;  // the amounts of orders and lines are kept to four decimals
constexpr int kPcsDecimals = 3;
constexpr int kMoneyDecimals = 2;

int64_t Units(CRecordset& rs, int column, int decimals) {
    return reportnumbers::ToUnits(rs.GetField(column).GetDouble(), decimals);
}

// Cuts the decimals only here, at output: 1234567 units, that is 123.4567, become "123.46".
std::wstring Money(int64_t units) { return reportnumbers::UnitsText(units, kAmountDecimals, kMoneyDecimals).Text(); }

struct Line {
    std::wstring product;
    int64_t pcs = 0;    // thousandths
    int64_t price = 0;  // Base + TotalVAT, in units of the amounts
};

struct Document {
    std::wstring id, issued;
    CDateTime date;
    int64_t total = 0;
};

// The records of the representative (his own and the shared ones).
void Owned(CRecordsetMaster& rs) { replication::SetOwnerCriteria(rs); }

}  // namespace

void COrderDetailReport::Compute(CRecordsetMaster& rows, const CString& pattern, const ReportPeriod& period) {
    (void)rows.DiscardTableChanges();

    // The clients the pattern names, in the order of their IDs.
    struct Client {
        std::wstring id, name;
    };
    std::vector<Client> clients;
    std::unordered_map<std::wstring, std::vector<Document>> documents;  // by client
    {
        CRecordsetMaster rs(&g_dbfClient);
        Owned(rs);
        rs.SetCriteria(CDbfClient::kIdClient,
                       std::make_unique<CCriteriaString>(pattern.IsEmpty() ? L"*" : pattern.Text(), CCriteria::kMatches), 0,
                       false);
        for (bool on = rs.MoveFirst(true); on; on = rs.MoveNext(true)) {
            Client c{TextOf(rs, CDbfClient::kIdClient), TextOf(rs, CDbfClient::kName)};
            // The map entry does two jobs: it drops a repeated client ID, and its key later
            // decides which orders belong to the report. The ID is copied into the map before c is
            // moved away.
            if (documents.try_emplace(c.id).second) clients.push_back(std::move(c));
        }
    }
    // The work table was emptied at the start, so leaving early gives an empty report.
    if (clients.empty()) return;
    std::stable_sort(clients.begin(), clients.end(),
                     [](const Client& a, const Client& b) { return reporttext::CollatesBefore(a.id, b.id); });

    // Their closed orders of the period.
    std::unordered_map<std::wstring, std::vector<Line>> lines;  // by order
    {
        CRecordsetMaster rs(&g_dbfOrder);
        Owned(rs);
        rs.SetCriteria(replication::kRowState, std::make_unique<CCriteriaString>(L"B"), 0, false);
        for (bool on = rs.MoveFirst(true); on; on = rs.MoveNext(true)) {
            const CDateTime& issued = rs.GetField(CDbfOrder::kIssueDate).GetDateTime();
            if (!period.Contains(issued)) continue;
            const auto client = documents.find(TextOf(rs, CDbfOrder::kIdClient));
            if (client == documents.end()) continue;
            Document d;
            d.id = TextOf(rs, CDbfOrder::kIdOrder);
            d.issued = TextOf(rs, CDbfOrder::kIssueDate);
            d.date = issued;
            // The total comes from the order's own bases, VAT and rounding, not from its lines.
            // With a base of 100.10, VAT of 21.021 and rounding of -0.121 it is 1001000 + 210210 -
            // 1210 = 1210000 units, shown as "121.00".
            for (int column : {CDbfOrder::kBaseVat1, CDbfOrder::kBaseVat2, CDbfOrder::kBaseVat3, CDbfOrder::kTotalVat1,
                               CDbfOrder::kTotalVat2, CDbfOrder::kTotalVat3, CDbfOrder::kTotalRounding})
                d.total += Units(rs, column, kAmountDecimals);
            // Registers the order even if no line follows, so that it still gets its heading and
            // total; the line loop below accepts only orders found here. This must come before d
            // is moved.
            lines.try_emplace(d.id);
            client->second.push_back(std::move(d));
        }
    }
    if (lines.empty()) return;

    // The lines of those orders, in the order of the table.
    {
        CRecordsetMaster rs(&g_dbfOrderDetail);
        Owned(rs);
        for (bool on = rs.MoveFirst(true); on; on = rs.MoveNext(true)) {
            const auto order = lines.find(TextOf(rs, CDbfOrderDetail::kIdOrder));
            if (order == lines.end()) continue;
            order->second.push_back({TextOf(rs, CDbfOrderDetail::kIdProduct), Units(rs, CDbfOrderDetail::kOrderPcs, kPcsDecimals),
                                     Units(rs, CDbfOrderDetail::kBase, kAmountDecimals) +
                                         Units(rs, CDbfOrderDetail::kTotalVat, kAmountDecimals)});
        }
    }
    std::unordered_map<std::wstring, std::wstring> productNames;
    {
        CRecordsetMaster rs(&g_dbfProduct);
        Owned(rs);
        for (bool on = rs.MoveFirst(true); on; on = rs.MoveNext(true))
            productNames.try_emplace(TextOf(rs, CDbfProduct::kIdProduct), TextOf(rs, CDbfProduct::kName));
    }

    CReportRows out(kColumnSequence + 1);
    // The returned reference is good only until the next add, since the vector of rows may then
    // reallocate. The count already includes the new row, so numbering starts at 1.
    const auto add = [&](RowType type, const std::wstring& id, const std::wstring& title) -> std::vector<std::wstring>& {
        std::vector<std::wstring>& row = out.Add();
        row[kColumnType] = std::to_wstring(static_cast<int>(type));
        row[kColumnId] = id;
        row[kColumnTitle] = title;
        row[kColumnSequence] = std::to_wstring(out.Count());
        return row;
    };
    const std::wstring totalTitle = reporttext::Loaded(IDS_REPORT_ORDER_TOTAL).Text();
    const std::wstring none;
    for (const Client& client : clients) {
        std::vector<Document>& orders = documents[client.id];
        if (orders.empty()) continue;
        std::stable_sort(orders.begin(), orders.end(), [](const Document& a, const Document& b) {
            // Orders without a valid date come first. Two such orders compare as equal, which the
            // sort requires, and stay in the order they were read.
            if (!a.date.IsValid() || !b.date.IsValid()) return !a.date.IsValid() && b.date.IsValid();
            return a.date.Compare(b.date) < 0;
        });
        add(kRowClient, client.id, client.name);
        for (const Document& d : orders) {
            add(kRowDocument, d.id, d.issued);
            for (const Line& line : lines[d.id]) {
                const auto product = productNames.find(line.product);
                // A line whose product isn't among those loaded is left out; the total doesn't
                // change, as it was taken from the order.
                if (product == productNames.end()) continue;
                std::vector<std::wstring>& row = add(kRowLine, line.product, product->second);
                row[kColumnQuantity] = reportnumbers::UnitsText(line.pcs, kPcsDecimals, kPcsDecimals, true).Text();
                row[kColumnPrice] = Money(line.price);
            }
            add(kRowTotal, none, totalTitle)[kColumnPrice] = Money(d.total);
            add(kRowSeparator, none, none);
        }
    }
    (void)out.WriteTo(rows);
}
