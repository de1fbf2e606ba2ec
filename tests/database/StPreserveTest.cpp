// Scope guards: back to the same view position, or to the same row by its ROWID.
#include <gtest/gtest.h>

#include "database/StPreserve.h"
#include "tests/database/MasterRows.h"

using namespace testtables;

namespace {

class StPreserveTest : public MasterRowsTest {
protected:
    void SetUp() override {
        MasterRowsTest::SetUp();
        for (const wchar_t* id : {L"C", L"A", L"B"}) Add(id);
        ASSERT_EQ(S_OK, master.SaveTable());  // natural order C, A, B
        master.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
        ASSERT_TRUE(master.Move(1));  // slot 0 in natural order: A
    }
    // The routine inside the scope: sorts the master into slot 1 and moves it.
    void Resort() {
        master.BuildSortSlot(1, CRecordsetMaster::kNaturalOrder);
        master.SortSlotByColumn(1, kIdClient, 0);
        ASSERT_TRUE(master.MoveLast());
    }
};

TEST_F(StPreserveTest, BookmarkReturnsToThePositionRowidToTheRow) {
    {
        StPreserveBookmark guard(&master);
        Resort();
    }
    EXPECT_EQ(0, master.CurrentView());
    EXPECT_EQ(1, master.Position());
    EXPECT_EQ(L"A", Text(master, kIdClient));
    {
        StPreserveBookmark guard(&master);
        master.SortSlotByColumn(0, kIdClient, 0);  // the old view re-sorted: its position 1 is now B
        master.MoveFirst();
    }
    EXPECT_EQ(L"B", Text(master, kIdClient));
    {
        StPreserveROWID guard(&master);
        Resort();
        master.SortSlotByColumn(1, kIdClient, CRecordsetMaster::kDescending);
        ASSERT_EQ(S_OK, master.SaveTable());
        master.MoveFirst();
    }
    ASSERT_TRUE(master.IsOnRow());
    EXPECT_EQ(L"B", Text(master, kIdClient));
}

TEST_F(StPreserveTest, OffRowAndDeletedRows) {
    master.SetBookmark(CBookmark(0));  // off any row
    {
        StPreserveBookmark guard(&master);
        ASSERT_TRUE(master.MoveFirst());
    }
    EXPECT_FALSE(master.IsOnRow()) << "off any row as before";
    {
        StPreserveROWID guard(&master);
        ASSERT_TRUE(master.MoveFirst());
    }
    EXPECT_TRUE(master.IsOnRow()) << "nothing to restore: left where the scope left it";
    ASSERT_TRUE(master.Move(2));
    {
        StPreserveROWID guard(&master);
        ASSERT_TRUE(master.Delete());
        ASSERT_TRUE(master.MoveFirst());
    }
    EXPECT_FALSE(master.IsOnRow()) << "the row is gone";
}

}  // namespace
