/*
 * Joins orders, order lines and products in memory and writes one row per group of products.
 * Compute first collects the ids of the orders that count, then sums their lines per product, and
 * last walks the sorted products, adding each one's sums to the current group. A line whose
 * product is not among the products read therefore reaches no row. Quantities and amounts are
 * added as whole units and become text only when a row is written.
 */
#include "reports/CategoryCountReport.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "database/Criteria.h"
#include "database/Replication.h"
#include "reports/ReportNumbers.h"
#include "reports/ReportRows.h"
#include "reports/ReportText.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"

namespace {

using reporttext::TextOf;

// Amounts are summed with four decimals and cut to two only in the finished text, so the
// shortening of single lines does not add up.
constexpr int kAmountDecimals = 4;  // a line's Base and TotalVAT
constexpr int kPcsDecimals = 3;
constexpr int kMoneyDecimals = 2;

// Turns a field into a whole number of its smallest units, so that long sums gather no binary
// fractions: 1.5 pieces with three decimals become 1500.
int64_t Units(CRecordset& rs, int column, int decimals) {
    return reportnumbers::ToUnits(rs.GetField(column).GetDouble(), decimals);
}

// Requested and delivered pieces in thousandths, the amounts in units of the lines.
struct Sums {
    int64_t requested = 0, delivered = 0, base = 0, vat = 0;

    void Add(const Sums& s) {
        requested += s.requested;
        delivered += s.delivered;
        base += s.base;
        vat += s.vat;
    }
};

struct Product {
    std::wstring id, category, code;
};

}  // namespace

void CCategoryCountReport::Compute(CRecordsetMaster& rows, const ReportPeriod& period) {
    (void)rows.DiscardTableChanges();

    // The representative's closed orders of the period.
    std::unordered_set<std::wstring> orders;
    {
        CRecordsetMaster rs(&g_dbfOrder);
        replication::SetOwnerCriteria(rs);
        rs.SetCriteria(replication::kRowState, std::make_unique<CCriteriaString>(L"B"), 0, false);
        for (bool on = rs.MoveFirst(true); on; on = rs.MoveNext(true))
            if (period.Contains(rs.GetField(CDbfOrder::kIssueDate).GetDateTime()))
                orders.insert(TextOf(rs, CDbfOrder::kIdOrder));
    }
    // Their lines summed per product, in one pass.
    std::unordered_map<std::wstring, Sums> byProduct;
    // Without orders the lines need not be read. The products are still walked, so groups followed
    // by another group get their rows with zeros.
    if (!orders.empty()) {
        CRecordsetMaster rs(&g_dbfOrderDetail);
        replication::SetOwnerCriteria(rs);
        std::wstring lastOrder;
        bool counted = false;
        for (bool on = rs.MoveFirst(true); on; on = rs.MoveNext(true)) {
            const CString& order = rs.GetField(CDbfOrderDetail::kIdOrder).GetText();
            // The set is searched only when the order id changes, which saves a lookup for
            // neighbouring lines of one order. Lines in mixed order would still be judged
            // correctly, only with more lookups.
            if (!order.Equals(lastOrder.c_str())) {
                lastOrder = order.Text();
                counted = orders.count(lastOrder) != 0;
            }
            if (!counted) continue;
            // The first line of a product creates its entry with zero sums.
            byProduct[TextOf(rs, CDbfOrderDetail::kIdProduct)].Add(
                {Units(rs, CDbfOrderDetail::kOrderPcs, kPcsDecimals), Units(rs, CDbfOrderDetail::kDeliveredPcs, kPcsDecimals),
                 Units(rs, CDbfOrderDetail::kBase, kAmountDecimals), Units(rs, CDbfOrderDetail::kTotalVat, kAmountDecimals)});
        }
    }
    // The representative's products by category, then code.
    std::vector<Product> products;
    {
        CRecordsetMaster rs(&g_dbfProduct);
        replication::SetOwnerCriteria(rs);
        for (bool on = rs.MoveFirst(true); on; on = rs.MoveNext(true))
            products.push_back({TextOf(rs, CDbfProduct::kIdProduct), TextOf(rs, CDbfProduct::kIdUnit), TextOf(rs, CDbfProduct::kCode)});
    }
    // Equal groups must stand together, because the walk below writes a row at every change;
    // unsorted products would split one group into several rows.
    std::stable_sort(products.begin(), products.end(), [](const Product& a, const Product& b) {
        if (a.category != b.category) return reporttext::CollatesBefore(a.category, b.category);
        return reporttext::CollatesBefore(a.code, b.code);
    });

    CReportRows out(kColumnTotal + 1);
    std::wstring category, prefix;
    Sums sums;
    // Captures by reference, so each call writes the group as it stands at that moment. The total
    // is added in four-decimal units before it is shortened, so its last digit can differ from the
    // sum of the two amounts shown.
    const auto write = [&] {
        std::vector<std::wstring>& row = out.Add();
        row[kColumnCategory] = category;
        row[kColumnCode] = prefix;
        row[kColumnRequested] = reportnumbers::UnitsText(sums.requested, kPcsDecimals, kPcsDecimals, true).Text();
        row[kColumnDelivered] = reportnumbers::UnitsText(sums.delivered, kPcsDecimals, kPcsDecimals, true).Text();
        row[kColumnBase] = reportnumbers::UnitsText(sums.base, kAmountDecimals, kMoneyDecimals).Text();
        row[kColumnVat] = reportnumbers::UnitsText(sums.vat, kAmountDecimals, kMoneyDecimals).Text();
        row[kColumnTotal] = reportnumbers::UnitsText(sums.base + sums.vat, kAmountDecimals, kMoneyDecimals).Text();
    };
    for (Product& product : products) {
        // Codes such as ABCDEFGHIJKLM01 and ABCDEFGHIJKLM02 share the prefix ABCDEFGHIJKLM and
        // fall into one group within a category. A shorter code is its own prefix.
        std::wstring code = product.code.substr(0, kCodePrefix);
        // The old group must be written before its sums and keys are replaced. At the first
        // product with a category the stored one is still empty, so no row comes out ahead of the
        // first group.
        if (product.category != category || code != prefix) {
            // A group without a category is not written: its sums go with it.
            if (!category.empty()) write();
            sums = Sums{};
            category = std::move(product.category);
            prefix = std::move(code);
        }
        // A product without counted lines adds nothing, but it still opens or continues its group.
        if (const auto s = byProduct.find(product.id); s != byProduct.end()) sums.Add(s->second);
    }
    // No later product triggers the last group's row, so it is written here. With no products the
    // sums are still zero and nothing is written.
    if (sums.requested != 0) write();
    (void)out.WriteTo(rows);
}
