// A program booking incomes of a client with an active credit is ended at
// random moments (fixed seed); after every kill the tables open and agree:
// every document there is booked, the desk's balance is the sum of the
// documents, and the client's credit has grown by the same sum, never with
// fewer documents than before the kill.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "tables/ClientTables.h"
#include "tables/DocumentTables.h"
#include "tables/TableCatalogue.h"
#include "tests/documents/CashBookingLoopSet.h"
#include "tests/support/KilledHelper.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUser.h"

using namespace cashloop;

namespace {

// Opens the folder's tables (which puts back a set cut off half-way) and checks that they agree;
// the fault, or empty with the number of booked documents.
std::string CheckBooks(const std::wstring& folder, int* booked) {
    if (!OpenAllTables((folder + L"\\").c_str())) return "the tables do not open";
    std::string fault;
    int documents = 0;
    double sum = 0;
    {
        CRecordsetMaster docs(&g_dbfCashDetail);
        for (bool on = docs.MoveFirst(true); on; on = docs.MoveNext()) {
            ++documents;
            sum += docs.GetField(CDbfCashDetail::kAmount).GetDouble();
            if (!docs.GetField(replication::kRowState).GetText().Equals(L"B") && fault.empty())
                fault = "a document is on file but not booked";
        }
        CRecordsetMaster desk(&g_dbfCash);
        if (!desk.Find(kDesk, ColumnKey(CDbfCash::kIdCash))) {
            if (documents > 0 && fault.empty()) fault = "the desk is missing";
        } else if (std::fabs(desk.GetField(CDbfCash::kCredit).GetDouble() - sum) > 0.001 && fault.empty()) {
            fault = "the desk's balance is not the sum of " + std::to_string(documents) + " documents";
        }
        CRecordsetMaster client(&g_dbfClient);
        if (client.Find(kClient, ColumnKey(CDbfClient::kIdClient)) &&
            std::fabs(client.GetField(37).GetDouble() - kStartCredit - sum) > 0.001 && fault.empty())
            fault = "the client's credit does not follow " + std::to_string(documents) + " documents";
    }
    if (!CloseAllTables() && fault.empty()) fault = "the tables do not close";
    *booked = documents;
    return fault;
}

// Runs the kill loop; the count of kills after which the books did not agree.
int KillLoop(int kills, uint32_t seed) {
    ScratchDir dir;
    TestUser user(L"R1", L"U1");
    CurrentUserGuard login(&user);
    KilledHelper helper(L"documents_cash_booking_loop.exe");
    int lastBooked = 0;
    const int inconsistent = helper.CountUnsoundKills(
        dir.Path(), kills, seed, [&](int* booked) { return CheckBooks(dir.Path(), booked); }, &lastBooked);
    EXPECT_GT(lastBooked, 0);  // the helper got some documents booked
    std::printf("%d kills, %d documents booked and saved\n", kills, lastBooked);
    return inconsistent;
}

}  // namespace

TEST(CashBookingKill, ShortLoop) { EXPECT_EQ(0, KillLoop(6, 0xCA54)); }

// The long run: PALVOR_SOAK_KILLS kills (the soak label runs it with 1,000).
TEST(CashBookingKill, Soak) {
    const char* kills = std::getenv("PALVOR_SOAK_KILLS");
    if (!kills) GTEST_SKIP() << "soak runs only under its own label";
    const int inconsistent = KillLoop(std::atoi(kills), 0xCA5A);
    std::printf("kills: %s, inconsistent sets: %d\n", kills, inconsistent);
    EXPECT_EQ(0, inconsistent);
}
