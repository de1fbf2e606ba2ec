// The close's tables reach their files as one set: each write, flush,
// truncation and rename of the final save failing in turn leaves the data
// folder, opened again, with the order open and nothing of its close (no cash
// document, no balance, stock, proposal or visit change), and a new close
// then leaves the whole closed order with one cash and one stock document.
#include <gtest/gtest.h>

#include "tests/database/TestTables.h"
#include "tests/orders/CloseWorld.h"

namespace {

using testtables::FailingWrites;

struct Books {
    std::wstring state;
    int cashDocuments;
    double desk;
    int stockDocuments;
    double stock;
    int proposals;
    int visits;
    bool operator==(const Books& o) const {
        return state == o.state && cashDocuments == o.cashDocuments && desk == o.desk &&
               stockDocuments == o.stockDocuments && stock == o.stock && proposals == o.proposals &&
               visits == o.visits;
    }
};

std::ostream& operator<<(std::ostream& out, const Books& b) {
    return out << std::string(b.state.begin(), b.state.end()) << " cash " << b.cashDocuments << " desk " << b.desk
               << " stock documents " << b.stockDocuments << " stock " << b.stock << " proposals " << b.proposals
               << " visits " << b.visits;
}

Books Read() {
    return {CloseWorld::OrderState(),      CloseWorld::Rows(g_dbfCashDetail), CloseWorld::DeskCredit(),
            CloseWorld::Rows(g_dbfStockIO), CloseWorld::StockPcs(L"L", L"P"), CloseWorld::Rows(g_dbfOrderProposal),
            CloseWorld::Rows(g_dbfVisit)};
}

const Books kOpen = {L"N", 0, 100.0, 0, 10.0, 0, 0};
const Books kClosed = {L"B", 1, 463.0, 1, 7.0, 1, 1};

// A receipt stock-out that also feeds the proposal and makes a visit, so that every kind of table
// of the close is in its set.
struct CommitWorld : CloseWorld {
    CommitWorld() { Set(g_dbfOrderDetail, CDbfOrderDetail::kIdOrder, closefixture::kOrder, {{"OrderPcs", L"4"}}); }
    // Opens the order and saves what opening it wrote, so that the close's own save is the only one.
    void Prepare() {
        CModOrder& m = OpenOrder(L"IOP");
        m.CreateVisit = 1;
        std::vector<CDatabaseFile*> pending;
        for (const CatalogueEntry& entry : g_tableCatalogue)
            if (entry.table->IsOpen() && entry.table->HasPendingChanges()) pending.push_back(entry.table);
        if (!pending.empty()) {
            ASSERT_EQ(S_OK, CRecordset::SaveTables(pending.data(), pending.size()));
        }
    }
    int Close() {
        boxes.Script({IDYES});
        const int result = Module().CloseDocument(nullptr);
        boxes.Forget();
        return result;
    }
    // Closes the folder's tables and opens them again, as a new start of the program would.
    void Reopen() {
        module.reset();
        for (CRecordsetMaster* rows : {&g_rsCash, &g_rsCashDetail}) rows->SetCriteria(-1, nullptr, 0, true);
        ASSERT_TRUE(CloseAllTables());
        ASSERT_TRUE(OpenAllTables((data.Dir().Path() + L"\\").c_str()));
    }
};

TEST(OrderCloseCommit, EveryFailedStepLeavesTheOrderOpenWithNothingOfItsClose) {
    int steps = 0;
    {
        CommitWorld world;
        world.Prepare();
        ASSERT_EQ(kOpen, Read());
        {
            FailingWrites counting(0);
            ASSERT_EQ(1, world.Close());
            steps = FailingWrites::Count();
        }
        world.Reopen();
        ASSERT_EQ(kClosed, Read());
    }
    ASSERT_GT(steps, 6);
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        CommitWorld world;
        world.Prepare();
        {
            FailingWrites failing(step);
            EXPECT_EQ(0, world.Close());
        }
        EXPECT_EQ(kOpen, Read());  // what the program shows: the close was taken back whole
        world.Reopen();
        EXPECT_EQ(kOpen, Read());  // and what the files hold
        world.Prepare();
        EXPECT_EQ(1, world.Close());
        world.Reopen();
        EXPECT_EQ(kClosed, Read());
    }
}

}  // namespace
