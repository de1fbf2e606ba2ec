// The record triggers of the price-list tables, read back from the files by
// the independent format reader: a new row follows its base list, a changed
// list sends its rows and tiers again, a deleted list takes them with it, and
// the reference checks keep packages, lists and priced products.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "database/Criteria.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

// SYNCSTAT and IDPriceList of every row of a saved detail or tier file, sorted (a save may move rows into the
// places of deleted ones).
std::string States(const SalesData& data, const wchar_t* file) {
    std::multiset<std::string> rows;
    for (const auto& row : SalesData::ReadBack(data.File(file))) rows.insert(row[1] + row[7] + " ");
    std::string out;
    for (const std::string& row : rows) out += row;
    return out;
}

// The exchange writes states unstamped.
void SetSyncState(CDatabaseFile& table, const wchar_t* state) {
    CRecordsetMaster rs(&table);
    rs.m_recordChange = false;
    for (bool on = rs.MoveFirst(); on; on = rs.MoveNext()) {
        rs.GetField(1).SetText(state);
        ASSERT_TRUE(rs.Update());
    }
    ASSERT_EQ(S_OK, rs.SaveTable());
}

void Fixture(SalesData& data) {
    for (const wchar_t* id : {L"X", L"Y", L"Z", L"FREE"}) data.Product(id);
    for (const wchar_t* list : {L"L1", L"L2", L"PKG"})
        data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", list}, {"Name", list}});
    for (const wchar_t* product : {L"X", L"Y", L"Z"})
        data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"L1"}, {"IDProduct", product}, {"PriceUnit", L"1"}});
    data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"L2"}, {"IDProduct", L"X"}, {"PriceUnit", L"2"}});
    data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"PKG"}, {"IDProduct", L"Y"}, {"PriceUnit", L"3"}});
    for (const wchar_t* product : {L"X", L"Y"})
        data.Row(g_dbfPriceListDiscount, {{"IDPriceList", L"L1"}, {"IDProduct", product}, {"Pcs1", L"10"}});
    data.Row(g_dbfPriceListDiscount, {{"IDPriceList", L"L2"}, {"IDProduct", L"X"}, {"Pcs1", L"10"}});
    data.Row(g_dbfPriceListPackage, {{"IDPriceListPackage", L"K"}, {"IDPriceList", L"PKG"}});
    data.Commit();
}

TEST(PriceListTablesTest, ANewRowFollowsItsBaseList) {
    MessageBoxRecorder boxes;
    SalesData data;
    // A row that arrives filled in, as an import inserts it, and one added through a recordset.
    CRecordsetMaster rows(&g_dbfPriceListDetail);
    rows.m_recordChange = false;
    ASSERT_TRUE(rows.AddNew());
    rows.GetField(CDbfPriceListDetail::kManualUpdate).SetText(L"1");
    EXPECT_EQ(0, g_dbfPriceListDetail.OnRecordChange(&rows, 0));
    ASSERT_TRUE(rows.Update());
    rows.m_recordChange = true;
    ASSERT_TRUE(rows.AddNew());
    ASSERT_TRUE(rows.Update());
    ASSERT_EQ(S_OK, rows.SaveTable());
    const auto saved = SalesData::ReadBack(data.File(L"price_list_detail.dbf"));
    ASSERT_EQ(2u, saved.size());
    for (const auto& row : saved) EXPECT_EQ("[0]", row[CDbfPriceListDetail::kManualUpdate]);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(PriceListTablesTest, AChangedListSendsItsRowsAgain) {
    MessageBoxRecorder boxes;
    SalesData data;
    Fixture(data);
    SetSyncState(g_dbfPriceListDetail, L"S");
    SetSyncState(g_dbfPriceListDiscount, L"S");
    // One row of L1 the server has not had yet.
    CRecordsetMaster rows(&g_dbfPriceListDetail);
    rows.m_recordChange = false;
    const int16_t listAndProduct[] = {7, 8, -1};
    ASSERT_TRUE(rows.Find(L"L1Z", ColumnKey::List(listAndProduct)));
    rows.GetField(1).SetText(L"N");
    ASSERT_TRUE(rows.Update());
    ASSERT_EQ(S_OK, rows.SaveTable());

    CRecordsetMaster lists(&g_dbfPriceList);
    ASSERT_TRUE(lists.Find(L"L1", CDbfPriceList::kIdPriceList));
    lists.GetField(CDbfPriceList::kName).SetText(L"Nový název");
    ASSERT_TRUE(lists.Update());
    for (CDatabaseFile* table : {static_cast<CDatabaseFile*>(&g_dbfPriceListDetail),
                                 static_cast<CDatabaseFile*>(&g_dbfPriceListDiscount)}) {
        CRecordsetMaster rs(table);
        ASSERT_EQ(S_OK, rs.SaveTable());
    }
    EXPECT_EQ("[C][             L1] [C][             L1] [N][             L1] [S][             L2] [S][            PKG] ",
              States(data, L"price_list_detail.dbf"));
    EXPECT_EQ("[C][             L1] [C][             L1] [S][             L2] ", States(data, L"price_list_Discount.dbf"));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(PriceListTablesTest, ADeletedListTakesItsRowsAndTiers) {
    MessageBoxRecorder boxes;
    SalesData data;
    Fixture(data);
    CRecordsetMaster lists(&g_dbfPriceList);
    ASSERT_TRUE(lists.Find(L"PKG", CDbfPriceList::kIdPriceList));
    EXPECT_FALSE(lists.Delete());  // its package still names it
    ASSERT_TRUE(lists.Find(L"L1", CDbfPriceList::kIdPriceList));
    EXPECT_TRUE(lists.Delete());
    CRecordsetMaster products(&g_dbfProduct);
    for (const wchar_t* priced : {L"X", L"Y"}) {  // named by rows and tiers of other lists
        ASSERT_TRUE(products.Find(priced, CDbfProduct::kIdProduct));
        EXPECT_FALSE(products.Delete());
    }
    ASSERT_TRUE(products.Find(L"Z", CDbfProduct::kIdProduct));  // its only row went with L1
    EXPECT_TRUE(products.Delete());
    for (CDatabaseFile* table : {static_cast<CDatabaseFile*>(&g_dbfPriceList), static_cast<CDatabaseFile*>(&g_dbfProduct),
                                 static_cast<CDatabaseFile*>(&g_dbfPriceListDetail),
                                 static_cast<CDatabaseFile*>(&g_dbfPriceListDiscount)}) {
        CRecordsetMaster rs(table);
        ASSERT_EQ(S_OK, rs.SaveTable());
    }
    EXPECT_EQ("[N][             L2] [N][            PKG] ", States(data, L"price_list_detail.dbf"));
    EXPECT_EQ("[N][             L2] ", States(data, L"price_list_Discount.dbf"));
    EXPECT_EQ(2u, SalesData::ReadBack(data.File(L"price_list.dbf")).size());
    EXPECT_EQ(3u, SalesData::ReadBack(data.File(L"product.dbf")).size());
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
