// The record triggers of the client and product tables: what a new row starts
// with, which client may be deleted and what a delete leaves behind, all read
// back from the files by the independent format reader.
#include <gtest/gtest.h>

#include "database/Recordset.h"
#include "database/SystemTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

TEST(ClientTablesTest, NewRowsStartWithTheirDefaultsAndAreStamped) {
    MessageBoxRecorder boxes;
    SalesData data;
    CRecordsetMaster products(&g_dbfProduct);
    ASSERT_TRUE(products.AddNew());  // filled by nobody
    ASSERT_TRUE(products.Update());

    CRecordsetMaster clients(&g_dbfClient);
    ASSERT_TRUE(clients.AddNew());
    // The default is in the row as soon as AddNew returns, before Update, which is what lets the
    // K2 row below replace it.
    EXPECT_STREQ(L"N", clients.GetField(CDbfClient::kState).GetText().Text());
    clients.GetField(CDbfClient::kIdClient).SetText(L"K1");
    ASSERT_TRUE(clients.Update());
    ASSERT_TRUE(clients.AddNew());
    clients.GetField(CDbfClient::kIdClient).SetText(L"K2");
    clients.GetField(CDbfClient::kState).SetText(L"A");  // the caller may still choose
    ASSERT_TRUE(clients.Update());
    ASSERT_EQ(S_OK, products.SaveTable());
    ASSERT_EQ(S_OK, clients.SaveTable());

    // Saving an existing client leaves its state alone.
    ASSERT_TRUE(clients.Find(L"K2", CDbfClient::kIdClient));
    // K2 has state A, so a default applied again on saving would show up as N in the file.
    clients.GetField(CDbfClient::kName).SetText(L"Druhý");
    ASSERT_TRUE(clients.Update());
    ASSERT_EQ(S_OK, clients.SaveTable());

    const auto product = SalesData::ReadBack(data.File(L"product.dbf"));
    ASSERT_EQ(1u, product.size());
    // Values come back as raw file text in brackets, padded to the width of the field, so the code
    // 1 in a two-character field reads "[ 1]".
    EXPECT_EQ("[ 1]", product[0][CDbfProduct::kIdVat]);
    EXPECT_EQ("[     ]", product[0][CDbfProduct::kFlags]);
    const auto client = SalesData::ReadBack(data.File(L"client.dbf"));
    ASSERT_EQ(2u, client.size());
    EXPECT_EQ("[N]", client[0][CDbfClient::kState]);
    EXPECT_EQ("[A]", client[1][CDbfClient::kState]);
    // The leading system columns are the same in both tables, and the test sets none of them. K2
    // was changed and saved a second time, yet it still has N, and its DC and DM are equal because
    // the test clock stands still.
    for (const auto& row : {product[0], client[0], client[1]}) {
        EXPECT_NE("", row[0]);                       // ROWID
        EXPECT_EQ("[N]", row[1]);                    // SYNCSTAT
        EXPECT_EQ("[    R1]", row[3]);               // AID
        EXPECT_EQ("[    U1]", row[4]);               // UID
        EXPECT_EQ("2026-12-17 10:00:00", row[5]);    // DC
        EXPECT_EQ("2026-12-17 10:00:00", row[6]);    // DM
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ClientTablesTest, AClientThatAnythingNamesIsNotDeleted) {
    MessageBoxRecorder boxes;
    SalesData data;
    data.Product(L"X");
    // Each of the first five is named by one other row: PARENT by BRANCH in the client table
    // itself, the rest in a table of their own. FREE and KNOWN are named nowhere.
    for (const wchar_t* id : {L"ACT", L"CPER", L"PRLS", L"CONT", L"PARENT", L"FREE", L"KNOWN"}) data.Client(id);
    data.Client(L"BRANCH", L"PARENT");
    data.Row(g_dbfActivity, {{"IDClient", L"ACT"}, {"AID", L"R2"}});  // another representative's
    data.Row(g_dbfContactPerson, {{"IDClient", L"CPER"}});
    data.Listing(L"PRLS", L"X");
    data.Row(g_dbfContractType, {{"IDContractType", L"T"}});
    data.Row(g_dbfContract, {{"IDClient", L"CONT"}, {"IDContractType", L"T"}});
    data.Commit();
    // The server has already had KNOWN.
    CRecordsetMaster clients(&g_dbfClient);
    ASSERT_TRUE(clients.Find(L"KNOWN", CDbfClient::kIdClient));
    // Column 1 is the sync state. Change recording is off for this update so that the S set by
    // hand stands, and on again before the deletes, which must be recorded.
    clients.m_recordChange = false;
    clients.GetField(1).SetText(L"S");
    ASSERT_TRUE(clients.Update());
    clients.m_recordChange = true;
    ASSERT_EQ(S_OK, clients.SaveTable());

    for (const wchar_t* id : {L"ACT", L"CPER", L"PRLS", L"CONT", L"PARENT"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(id)));
        ASSERT_TRUE(clients.Find(id, CDbfClient::kIdClient));
        EXPECT_FALSE(clients.Delete());
    }
    // Eight are the seven ids and BRANCH. A refused delete leaves the client, the activity that
    // names it and the object table as they were.
    EXPECT_EQ(8, g_dbfClient.LiveRowCount());
    EXPECT_EQ(1, g_dbfActivity.LiveRowCount());
    EXPECT_EQ(0, g_dbfObject.LiveRowCount());

    ASSERT_TRUE(clients.Find(L"FREE", CDbfClient::kIdClient));
    EXPECT_TRUE(clients.Delete());
    EXPECT_EQ(0, g_dbfObject.LiveRowCount());  // the server never had it
    ASSERT_TRUE(clients.Find(L"KNOWN", CDbfClient::kIdClient));
    EXPECT_TRUE(clients.Delete());
    EXPECT_EQ(1, g_dbfObject.LiveRowCount());
    ASSERT_EQ(S_OK, clients.SaveTable());
    const auto rows = SalesData::ReadBack(data.File(L"client.dbf"));
    EXPECT_EQ(6u, rows.size());
    for (const auto& row : rows) {
        // The values are padded on the left in the file; without the same blanks these comparisons
        // would pass even for a client that was still there.
        EXPECT_NE("[                          FREE]", row[CDbfClient::kIdClient]);
        EXPECT_NE("[                         KNOWN]", row[CDbfClient::kIdClient]);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
