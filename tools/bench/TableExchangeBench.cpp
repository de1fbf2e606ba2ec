// Times the exchange's text files over 100,000 order lines: the export of the
// order-line table into its text file, the import of that file replacing the
// table's rows and merged into them by ROWID, beside SQLite (the sqlite3 shell,
// on the host) importing the same file as CSV into a table. Prints the times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/RecordsetMaster.h"
#include "database/SystemTables.h"
#include "exchange/TableExchange.h"
#include "tables/OrderTables.h"
#include "tests/support/TestFiles.h"

namespace {

constexpr int kLines = 100000;

double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

// Fills the order-line table as the order form leaves it before an exchange: every line new.
void FillOrderLines(CDatabaseFile& table) {
    CRecordsetMaster rs(&table);
    rs.m_recordChange = false;
    wchar_t text[64];
    for (int i = 0; i < kLines; ++i) {
        ASSERT_TRUE(rs.AddNew());
        GUID id = {static_cast<unsigned long>(i + 1), 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
        rs.GetField(0).SetGuid(CUuid(id));
        rs.GetField(1).SetText(L"N");
        rs.GetField(2).SetText(L"N");
        rs.GetField(3).SetText(L"R01");
        rs.GetField(4).SetText(L"U01");
        rs.GetField(5).SetNow();
        rs.GetField(6).SetNow();
        std::swprintf(text, 64, L"OR%08d", i / 8);
        rs.GetField(7).SetText(text);
        std::swprintf(text, 64, L"Zákazník č. %d", i / 40);
        rs.GetField(8).SetText(text);
        std::swprintf(text, 64, L"Výrobek-%06d", i % 5000);
        rs.GetField(9).SetText(text);
        for (int c = 12; c <= 15; ++c) rs.GetField(c).SetDouble((i % 97) * 1.5);
        for (int c = 16; c <= 18; ++c) rs.GetField(c).SetDouble(10 + (i % 1000) * 0.25);
        rs.GetField(19).SetText(L"21");
        for (int c = 20; c <= 22; ++c) rs.GetField(c).SetDouble((i % 300) * 0.21);
        rs.GetField(24).SetInt(1);
        rs.GetField(27).SetInt(i % 8 + 1);
        ASSERT_TRUE(rs.Update());
    }
    ASSERT_EQ(S_OK, rs.SaveTable());
}

TEST(TableExchangeBench, OrderLinesBesideSqlite) {
    ScratchDir dir;
    ASSERT_EQ(S_OK, g_dbfObject.Open(dir.File(L"object.dbf").c_str(), -1));
    ASSERT_EQ(S_OK, g_dbfOrderDetail.Open(dir.File(L"order_detail.dbf").c_str(), -1));
    FillOrderLines(g_dbfOrderDetail);
    ASSERT_EQ(kLines, g_dbfOrderDetail.LiveRowCount());

    const std::wstring exported = dir.File(L"ordd.txt");
    double start = Now();
    ASSERT_EQ(S_OK, ExportTable(L"ORDD", exported.c_str(), false));
    const double exportTime = Now() - start;
    const std::vector<unsigned char> bytes = ReadFileBytes(exported);
    const std::string text(bytes.begin(), bytes.end());

    // Replacing every row, then merging the same lines into them (each found by its ROWID).
    const std::wstring incoming = dir.File(L"incoming.txt");
    ASSERT_TRUE(WriteFileBytes(incoming, bytes.data(), bytes.size()));
    start = Now();
    ASSERT_EQ(S_OK, ImportTable(L"ORDD", incoming.c_str(), true));
    const double replaceTime = Now() - start;
    ASSERT_EQ(kLines, g_dbfOrderDetail.LiveRowCount());
    ASSERT_TRUE(WriteFileBytes(incoming, bytes.data(), bytes.size()));
    start = Now();
    ASSERT_EQ(S_OK, ImportTable(L"ORDD", incoming.c_str(), false));
    const double mergeTime = Now() - start;
    ASSERT_EQ(kLines, g_dbfOrderDetail.LiveRowCount());

    // SQLite reads the same file as CSV (its texts hold no quotes or backslashes, so both read
    // the same fields; the line's final comma is one more, empty column).
    std::string columns;
    for (int c = 0; c <= g_dbfOrderDetail.Definition()->fieldCount; ++c)
        columns += (c ? ", c" : "c") + std::to_string(c) + " TEXT";
    const std::string db = "'" + UnixPathOf(dir.File(L"ordd.sqlite")) + "'";
    const std::string csv = "'" + UnixPathOf(exported) + "'";
    double sqliteTime = 1e9;
    for (int round = 0; round < 3; ++round) {
        std::string out;
        ASSERT_EQ(0, RunHostCommand("rm -f " + db + "; sqlite3 " + db + " 'CREATE TABLE ordd(" + columns +
                                        ");'; a=$(date +%s%N); sqlite3 " + db + " '.import --csv " + csv +
                                        " ordd'; b=$(date +%s%N); echo $((b - a)); sqlite3 " + db +
                                        " 'SELECT count(*) FROM ordd;'",
                                    &out));
        const long long nanoseconds = std::atoll(out.c_str());
        EXPECT_NE(std::string::npos, out.find("\n" + std::to_string(kLines) + "\n")) << out;
        sqliteTime = std::min(sqliteTime, nanoseconds / 1e9);
    }

    std::printf("%d order lines, text file of %zu bytes\n", kLines, text.size());
    std::printf("export:            %8.3f s\n", exportTime);
    std::printf("import, replacing: %8.3f s\n", replaceTime);
    std::printf("import, merging:   %8.3f s\n", mergeTime);
    std::printf("sqlite3 .import:   %8.3f s   (export / SQLite %.2f, replacing import / SQLite %.2f)\n", sqliteTime,
                exportTime / sqliteTime, replaceTime / sqliteTime);
    g_dbfOrderDetail.Close();
    g_dbfObject.Close();
}

}  // namespace
