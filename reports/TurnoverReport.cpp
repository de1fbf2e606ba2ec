/*
 * Builds a cross table of order turnover in two steps. BuildLayout reads one group table, lays out
 * the columns and leaves the level, the column count and the map from group to column in the
 * object. Compute relies on those three, so it has to run after BuildLayout; without it the table
 * is just emptied. It gathers the orders, clients and products that matter into hash containers,
 * then sums the order lines in one pass and writes the sorted client rows with a total row below
 * them. Sums stay integers until they become text.
 */
#include "reports/TurnoverReport.h"

#include <algorithm>
#include <cwchar>
#include <unordered_set>
#include <vector>

#include "database/Criteria.h"
#include "database/Replication.h"
#include "framework/FrameworkState.h"
#include "framework/GridDescriptor.h"
#include "reports/ReportNumbers.h"
#include "reports/ReportRows.h"
#include "reports/ReportText.h"
#include "resources/ReportIds.h"
#include "tables/ClientTables.h"
#include "tables/DbfGroup.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"

namespace {

using reporttext::CollatesBefore;
using reporttext::Loaded;
using reporttext::TextOf;

constexpr int kGroupId = 7;       // IDGroup of a product group
constexpr int kGroupName = 8;     // Name of a product group
constexpr int kClientType = 10;   // Type of a client
constexpr int kBaseDecimals = 4;  // a line's Base

CDbfGroup* const kGroupTables[CTurnoverReport::kLevels] = {&g_dbfGroup1, &g_dbfGroup2, &g_dbfGroup3, &g_dbfGroup4};

// The order types whose documents are left out of reports.
std::unordered_set<std::wstring> TypesLeftOut() {
    // FindChar gives a position, so a Y at index 0 counts as well as one further on.
    std::unordered_set<std::wstring> types;
    CRecordsetMaster rs(&g_dbfOrderType);
    for (bool on = rs.MoveFirst(); on; on = rs.MoveNext())
        if (rs.GetField(CDbfOrderType::kOptions).GetText().FindChar(L'Y') >= 0) types.insert(TextOf(rs, CDbfOrderType::kIdOrderType));
    return types;
}

}  // namespace

void CTurnoverReport::BuildLayout(CFormRecordsetFilter::CDynamicReportContext& context, int level, uintptr_t clientLink) {
    context.Close();
    m_groupColumns.clear();
    // Out-of-range levels are pulled to the nearest valid one: -1 becomes 0 and 7 becomes 3. The
    // result indexes kGroupTables here and picks the product's group field in Compute.
    m_level = std::clamp(level, 0, kLevels - 1);

    struct Group {
        std::wstring id, name;
    };
    std::vector<Group> groups;
    {
        CRecordsetMaster rs(kGroupTables[m_level]);
        for (bool on = rs.MoveFirst(); on; on = rs.MoveNext()) groups.push_back({TextOf(rs, kGroupId), TextOf(rs, kGroupName)});
    }
    // The stable sort keeps groups of equal name in table order, so their columns do not swap
    // between runs.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return CollatesBefore(a.name, b.name); });

    constexpr unsigned kText = GridColumn::kKindText;
    constexpr unsigned kNumber = static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagRight;
    context.Reserve(static_cast<int>(groups.size()) + kFirstGroupColumn);
    context.AddColumn(L"ID", 90, kColumnId, 0, kText | GridColumn::kFlagLink, clientLink, kIdWidth, FT_TEXT);
    context.AddColumn(Loaded(IDS_REPORT_CLIENT).Text(), 80, kColumnClient, 0, GridColumn::kKindComputed, 0, kIdWidth, FT_TEXT);
    context.AddColumn(L"# ", 50, kColumnTotal, 0, kNumber, 0, 0, FT_TEXT);
    context.AddColumn(Loaded(IDS_REPORT_UNASSIGNED).Text(), 50, kColumnUnassigned, 0, kNumber, 0, 0, FT_TEXT);
    for (const Group& group : groups) {
        // The count before the call is the index the new column gets: with the four fixed columns
        // in place the first group lands in column 4.
        const int column = context.m_count;
        // Once a column is refused, this group and those after it get no entry in m_groupColumns.
        // Compute then finds no column for their products and books them as unassigned.
        if (!context.AddColumn(group.name.c_str(), 80, static_cast<uint16_t>(column), 0, kNumber, 0, 0, FT_TEXT)) break;
        m_groupColumns.emplace(group.id, column);
    }
    // Taken from the context and not from the number of groups, so the row width in Compute
    // matches the columns that really exist.
    m_columnCount = context.m_count;
    context.Open();
}

// The lookups are built first so that the pass over the order lines needs no nested table scans. A
// line counts when its order is in the accepted set and, if a type is given, its client is in the
// client set.
void CTurnoverReport::Compute(CFormRecordsetFilter::CDynamicReportContext& context, const CString& clientType,
                              const ReportPeriod& period) {
    CRecordsetMaster& rows = context.m_master;
    (void)rows.DiscardTableChanges();
    // m_level is -1 until BuildLayout has run and would give a wrong field index below. The old
    // rows are already discarded at this point, so the report ends up empty.
    if (m_level < 0 || m_columnCount < kFirstGroupColumn) return;
    const int sums = m_columnCount;  // per report column; 0 and 1 stay unused

    // The closed orders of the period that the representative sees, but not those left out of reports.
    const std::unordered_set<std::wstring> leftOut = TypesLeftOut();
    std::unordered_set<std::wstring> orders;
    {
        CRecordsetMaster rs(&g_dbfOrder);
        replication::SetOwnerCriteria(rs);
        rs.SetCriteria(replication::kRowState, std::make_unique<CCriteriaString>(L"B"), 0, false);
        for (bool on = rs.MoveFirst(true); on; on = rs.MoveNext(true)) {
            if (!period.Contains(rs.GetField(CDbfOrder::kIssueDate).GetDateTime())) continue;
            if (leftOut.count(TextOf(rs, CDbfOrder::kIdOrderType))) continue;
            orders.insert(TextOf(rs, CDbfOrder::kIdOrder));
        }
    }
    std::unordered_set<std::wstring> clients;
    // Kept apart from the set itself, because an empty set has two meanings: no type was asked
    // for, or no client has that type. In the second case no line may count.
    const bool byType = !clientType.IsEmpty();
    if (byType) {
        CRecordsetMaster rs(&g_dbfClient);
        rs.SetCriteria(kClientType, std::make_unique<CCriteriaString>(clientType.Text()), 0, false);
        for (bool on = rs.MoveFirst(true); on; on = rs.MoveNext(true)) clients.insert(TextOf(rs, CDbfClient::kIdClient));
    }
    // Each product's group column at this level; -1 where its group has no column.
    std::unordered_map<std::wstring, int> productColumn;
    {
        CRecordsetMaster rs(&g_dbfProduct);
        // Relies on the product's group fields being numbered consecutively: level 2 reads kGroup1
        // + 2.
        const int groupField = CDbfProduct::kGroup1 + m_level;
        for (bool on = rs.MoveFirst(); on; on = rs.MoveNext()) {
            const auto group = m_groupColumns.find(TextOf(rs, groupField));
            productColumn.emplace(TextOf(rs, CDbfProduct::kIdProduct), group == m_groupColumns.end() ? -1 : group->second);
        }
    }

    // One pass over the lines: each adds its Base to its client's total and to its group's column.
    std::unordered_map<std::wstring, size_t> clientRow;
    std::vector<std::wstring> clientIds;
    // Client i has its value for column c at i * sums + c. With 6 columns the total of client 2 is
    // at 2 * 6 + 2 = 14.
    std::vector<int64_t> table;  // sums of each client row, `sums` per client, in units of the Base
    std::vector<int64_t> grand(static_cast<size_t>(sums), 0);
    {
        CRecordsetMaster rs(&g_dbfOrderDetail);
        // Remembers the verdict on the last order, so neighbouring lines of one order cost a
        // single set lookup. Lines in mixed order still give the right result, with more lookups.
        std::wstring lastOrder;
        bool counted = false;
        for (bool on = rs.MoveFirst(); on; on = rs.MoveNext()) {
            const CString& order = rs.GetField(CDbfOrderDetail::kIdOrder).GetText();
            if (!order.Equals(lastOrder.c_str())) {
                lastOrder = order.Text();
                counted = orders.count(lastOrder) != 0;
            }
            if (!counted) continue;
            std::wstring client = TextOf(rs, CDbfOrderDetail::kIdClient);
            if (byType && !clients.count(client)) continue;
            // The candidate row number is the next free one; emplace ignores it if the client
            // already has a row. A client gets a row with its first counted line, so clients
            // without one do not appear.
            auto [at, added] = clientRow.emplace(client, clientIds.size());
            if (added) {
                clientIds.push_back(std::move(client));
                table.resize(table.size() + static_cast<size_t>(sums), 0);
            }
            // Adding whole units avoids the rounding drift that a long sum of doubles would
            // collect.
            const int64_t x = reportnumbers::ToUnits(rs.GetField(CDbfOrderDetail::kBase).GetDouble(), kBaseDecimals);
            const auto product = productColumn.find(TextOf(rs, CDbfOrderDetail::kIdProduct));
            // Two cases end in the unassigned column: a product missing from the product table and
            // a product whose group has no column (-1).
            const int column = product == productColumn.end() || product->second < 0 ? kColumnUnassigned : product->second;
            // Taken after the resize above, which may move the table in memory.
            int64_t* row = &table[at->second * static_cast<size_t>(sums)];
            row[kColumnTotal] += x;
            // The column is 3 or higher here, so the total is not hit twice, and a client's total
            // equals the sum of its columns from 3 on.
            row[column] += x;
            grand[kColumnTotal] += x;
            grand[static_cast<size_t>(column)] += x;
        }
    }

    // Sorts row numbers instead of the wide rows. If the second client found collates first, the
    // order becomes 1, 0 and the table stays as it is.
    std::vector<size_t> order(clientIds.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return CollatesBefore(clientIds[a], clientIds[b]); });
    CReportRows out(sums);
    const auto addRow = [&](const wchar_t* first, const wchar_t* second, const int64_t* values) {
        std::vector<std::wstring>& row = out.Add();
        row[kColumnId] = first;
        row[kColumnClient] = second;
        // Starts at the total because columns 0 and 1 hold the texts set above.
        for (int c = kColumnTotal; c < sums; ++c)
            row[static_cast<size_t>(c)] = reportnumbers::UnitsText(values[c], kBaseDecimals, 2).Text();
    };
    for (size_t i : order) addRow(clientIds[i].c_str(), clientIds[i].c_str(), &table[i * static_cast<size_t>(sums)]);
    // Added after the sorted clients so that it stays last. When no line counted it is the sole
    // row, with zero sums.
    addRow(Loaded(IDS_REPORT_TOTAL).Text(), L"", grand.data());
    (void)out.WriteTo(rows);
}
