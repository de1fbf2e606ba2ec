// The overdue rule of receivables, row by row, and the client list's
// "Pohledávky" column summing by the same rule on the same rows.
#include <gtest/gtest.h>

#include <string>

#include "clients/ClientGrid.h"
#include "clients/ClientServices.h"
#include "tables/DocumentTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

TEST(Receivables, AnUnpaidRowIsOverdueFromTheDayAfterItWasDue) {
    MessageBoxRecorder boxes;
    SalesData data;  // today is 17.12.2026 10:00
    const struct {
        const wchar_t* client;
        const wchar_t* notPaid;
        const wchar_t* due;
        bool overdue;
    } rows[] = {
        {L"K1", L"0.00", L"1.1.2020", false},           // paid, whenever it was due
        {L"K1", L"0.01", L"16.12.2026 23:59:00", true}, // due yesterday
        {L"K1", L"5", L"17.12.2026 00:00:00", false},  // due today, earlier than now
        {L"K1", L"7", L"17.12.2026 23:00:00", false},  // due today, later than now
        {L"K1", L"2.5", L"", true},                    // no due date
        {L"K2", L"100", L"18.12.2026", false},         // due tomorrow
        {L"K2", L"-3", L"1.1.2020", false},            // overpaid
        {L"K2", L"40", L"1.12.2026", true},
    };
    data.Client(L"K1");
    data.Client(L"K2");
    for (const auto& r : rows) data.Row(g_dbfReceivable, {{"IDClient", r.client}, {"NotPaid", r.notPaid}, {"DateDue", r.due}});
    data.Commit();

    CRecordsetMaster receivables(&g_dbfReceivable);
    size_t i = 0;
    for (bool on = receivables.MoveFirst(); on; on = receivables.MoveNext(), ++i) {
        ASSERT_LT(i, std::size(rows));
        EXPECT_EQ(rows[i].overdue, IsReceivableOverdue(receivables)) << i;
    }
    EXPECT_EQ(std::size(rows), i);

    // The column of the client list and the client services agree.
    clientgrid::CellSources sources;
    CRecordsetMaster clients(&g_dbfClient);
    const struct {
        const wchar_t* client;
        const wchar_t* shown;
        double sum;
    } sums[] = {{L"K1", L"2.51", 2.51}, {L"K2", L"40.00", 40.0}};
    for (const auto& s : sums) {
        ASSERT_TRUE(clients.Find(s.client, ColumnKey(CDbfClient::kIdClient)));
        CString cell;
        ASSERT_TRUE(clientgrid::ComputedCellText(clientgrid::kReceivables, clients, false, sources, &cell));
        EXPECT_STREQ(s.shown, cell.Text());
        EXPECT_NEAR(s.sum, SumOverdueReceivables(s.client), 1e-9);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
