// A booked income saved with the client's raised credit: the document, the
// desk's balance and the client's credit reach their files as one set. Each
// write, flush, truncation and rename of that save failing in turn leaves all
// three files as they were, and saving again then leaves all three new.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/FormCashDetail.h"
#include "foundation/AppName.h"
#include "framework/FormRecordsetFilter.h"
#include "tables/DocumentTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/database/TestTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

using testtables::FailingWrites;

struct Booking {
    SalesData data;
    MessageBoxRecorder boxes;

    Booking() {
        SetApplicationName(L"Palvor");
        data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"Name", L"Alfa"}, {"Credit", L"10"}, {"CreditActive", L"1"}});
        data.Row(g_dbfCash, {{"IDCash", L"CAR1000"}, {"Credit", L"0"}});
        data.Row(g_dbfCashDetail, {{"IDCash", L"CAR1000"}, {"IDDoc", L"CDIM0001"}, {"IO", L"I"}, {"Type", L"PL"},
                                   {"Amount", L"100"}, {"Balance", L"0"}, {"IDClient", L"K1"}, {"ROWSTAT", L"N"}});
        data.Commit();
    }
    ~Booking() {
        for (CRecordsetMaster* rows : {&g_rsCash, &g_rsCashDetail}) rows->SetCriteria(-1, nullptr, 0, true);
    }
    std::wstring Path(const wchar_t* name) const { return data.File(name); }
    // The three files as the independent reader shows them: the document's state and balance,
    // the desk's balance, the client's credit.
    std::vector<std::string> Read() const {
        const auto documents = SalesData::ReadBack(Path(L"cash_det.dbf"));
        const auto desks = SalesData::ReadBack(Path(L"cash.dbf"));
        const auto clients = SalesData::ReadBack(Path(L"client.dbf"));
        if (documents.size() != 1 || desks.size() != 1 || clients.size() != 1) return {"rows missing"};
        return {documents[0][2], documents[0][10], desks[0][10], clients[0][37]};
    }
    int Book() {
        if (!g_rsCashDetail.Find(L"CDIM0001", ColumnKey(CDbfCashDetail::kIdDoc))) return -1;
        boxes.Script({IDYES});  // raise the client's credit
        return g_formCashDetail.CloseDocument();
    }
};

const std::vector<std::string> kBefore = {"[N]", "[           0]", "[           0]", "[          10]"};
const std::vector<std::string> kAfter = {"[B]", "[      100.00]", "[      100.00]", "[      110.00]"};

TEST(CashBookingCommit, EveryFailedStepLeavesDocumentDeskAndClientAsTheyWere) {
    int steps = 0;
    {
        Booking booking;
        ASSERT_EQ(kBefore, booking.Read());
        FailingWrites counting(0);
        ASSERT_EQ(1, booking.Book());
        steps = FailingWrites::Count();
        booking.boxes.Forget();
        ASSERT_EQ(kAfter, booking.Read());
    }
    ASSERT_GT(steps, 3);
    for (int step = 1; step <= steps; ++step) {
        Booking booking;
        {
            FailingWrites failing(step);
            EXPECT_EQ(0, booking.Book()) << "step " << step;
        }
        booking.boxes.Forget();  // the credit question and the failure's report
        EXPECT_EQ(kBefore, booking.Read()) << "step " << step;
        // Nothing was lost: the changes are still pending, and the next save writes them all.
        EXPECT_EQ(1, CommitDependentChanges(1, &g_formCashDetail, &g_rsCashDetail)) << "step " << step;
        EXPECT_EQ(kAfter, booking.Read()) << "step " << step;
    }
}

}  // namespace
