// A program closing and cancelling orders is ended at random moments (fixed
// seed); after every kill the data folder opens, and every order is open
// with nothing of its close, closed with exactly one cash document and one
// stock document, or cancelled with both taken back; the desk's balance and
// the stock follow the closed orders.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "tables/DocumentTables.h"
#include "tables/OrderTables.h"
#include "tables/StockTables.h"
#include "tables/TableCatalogue.h"
#include "tests/support/KilledHelper.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUser.h"

namespace {

std::wstring Text(CRecordsetMaster& rs, int column) { return rs.GetField(column).GetText().Text(); }

struct Marks {
    int receipts = 0, refunds = 0, stockOut = 0, stockBack = 0;
};

// Opens the folder's tables (which puts back a set cut off half-way) and checks that they agree;
// the fault, or empty with the number of cash documents.
std::string CheckOrders(const std::wstring& folder, int* cashDocuments) {
    if (!OpenAllTables((folder + L"\\").c_str())) return "the tables do not open";
    std::string fault;
    const auto fail = [&](const std::string& what) {
        if (fault.empty()) fault = what;
    };
    std::map<std::wstring, std::wstring> states;
    std::map<std::wstring, Marks> marks;
    int documents = 0;
    double desk = -1, stock = -1;
    {
        CRecordsetMaster headers(&g_dbfOrder);
        for (bool on = headers.MoveFirst(true); on; on = headers.MoveNext(true))
            states[Text(headers, CDbfOrder::kIdOrder)] = Text(headers, replication::kRowState);
        CRecordsetMaster lines(&g_dbfOrderDetail);
        for (bool on = lines.MoveFirst(true); on; on = lines.MoveNext(true))
            if (states[Text(lines, CDbfOrderDetail::kIdOrder)] != Text(lines, replication::kRowState)) {
                const std::wstring id = Text(lines, CDbfOrderDetail::kIdOrder) + L" " +
                                        states[Text(lines, CDbfOrderDetail::kIdOrder)] + L"/" +
                                        Text(lines, replication::kRowState);
                fail("a line is not in its order's state: " + std::string(id.begin(), id.end()));
            }
        CRecordsetMaster cash(&g_dbfCashDetail);
        for (bool on = cash.MoveFirst(true); on; on = cash.MoveNext(true)) {
            ++documents;
            Marks& m = marks[Text(cash, CDbfCashDetail::kReference)];
            (Text(cash, CDbfCashDetail::kType) == L"BI" ? m.receipts : m.refunds)++;
        }
        CRecordsetMaster docs(&g_dbfStockIO);
        for (bool on = docs.MoveFirst(true); on; on = docs.MoveNext(true)) {
            std::wstring id = Text(docs, CDbfStockIO::kIdDoc);
            const bool back = !id.empty() && id[0] == L'X';
            if (back) id[0] = L'O';
            (back ? marks[id].stockBack : marks[id].stockOut)++;
        }
        CRecordsetMaster desks(&g_dbfCash);
        if (desks.MoveFirst(true)) desk = desks.GetField(CDbfCash::kCredit).GetDouble();
        CRecordsetMaster rows(&g_dbfStockDetail);
        if (rows.MoveFirst(true)) stock = rows.GetField(CDbfStockDetail::kStockPcs).GetDouble();
    }
    int closed = 0;
    for (const auto& [id, state] : states) {
        const Marks& m = marks[id];
        const std::string name(id.begin(), id.end());
        if (state == L"N" && (m.receipts || m.refunds || m.stockOut || m.stockBack))
            fail(name + " is open with bookings of its close");
        if (state == L"B" && (m.receipts != 1 || m.refunds || m.stockOut != 1 || m.stockBack))
            fail(name + " is closed without exactly one cash and one stock document");
        if (state == L"S" && (m.receipts != 1 || m.refunds != 1 || m.stockOut != 1 || m.stockBack != 1))
            fail(name + " is cancelled without its close taken back once");
        if (state == L"B") ++closed;
    }
    if (!states.empty() && std::fabs(desk - (100 + 363.0 * closed)) > 0.001)
        fail("the desk's balance does not follow " + std::to_string(closed) + " closed orders");
    if (!states.empty() && std::fabs(stock - (10 - 3.0 * closed)) > 0.001)
        fail("the stock does not follow " + std::to_string(closed) + " closed orders");
    if (!CloseAllTables()) fail("the tables do not close");
    *cashDocuments = documents;
    return fault;
}

int KillLoop(int kills, uint32_t seed) {
    ScratchDir dir;
    TestUser user(L"R1", L"U1");
    CurrentUserGuard login(&user);
    KilledHelper helper(L"orders_close_loop.exe");
    int lastDocuments = 0;
    const int inconsistent = helper.CountUnsoundKills(
        dir.Path(), kills, seed, [&](int* documents) { return CheckOrders(dir.Path(), documents); },
        &lastDocuments);
    EXPECT_GT(lastDocuments, 0);  // the helper got some orders closed
    std::printf("%d kills, %d cash documents of closes and stornos\n", kills, lastDocuments);
    return inconsistent;
}

}  // namespace

TEST(OrderCloseKill, ShortLoop) { EXPECT_EQ(0, KillLoop(6, 0x0C10)); }

// The long run: PALVOR_SOAK_KILLS kills (the soak label runs it with 1,000).
TEST(OrderCloseKill, Soak) {
    const char* kills = std::getenv("PALVOR_SOAK_KILLS");
    if (!kills) GTEST_SKIP() << "soak runs only under its own label";
    const int inconsistent = KillLoop(std::atoi(kills), 0x0C1A);
    std::printf("kills: %s, inconsistent sets: %d\n", kills, inconsistent);
    EXPECT_EQ(0, inconsistent);
}
