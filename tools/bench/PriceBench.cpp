// Prices 100,000 order lines through the price engine (documents of 50 lines,
// one SetPriceContext per document, then GetSetPrice, ApplyPriceListCoefficient
// and GetActionPrice per line) and filters 20,000 products by the in-price-list
// criterion, beside SQLite answering the same look-ups with indexed prepared
// statements over the same rows: a small C program on the host (tools/bench/
// price_sqlite.c, built with the host's gcc and libsqlite3), timed in the same
// run. Prints both sets of times and both checksums.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/bench/BenchKit.h"
#include "database/SettingValue.h"
#include "products/ModPriceList.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

// Product numbers run from P00000 to P19999, and the fixture arithmetic depends on that bound: the
// last set is 19950, whose components 19951 and 19952 still exist. The stride 7919 in the pricing
// loop also has to share no factor with this count.
constexpr int kProducts = 20000;
constexpr int kBaseLists = 20;
// Together with kLines this gives 2000 * 50 = 100,000 order lines. Both values and kProducts are
// passed to the SQLite program as arguments, so a change here reaches both sides.
constexpr int kDocuments = 2000;
constexpr int kLines = 50;
constexpr int kActions = 10;
constexpr int kActionRows = 200;  // per action

using namespace bench;

// One table's rows written through a master of its own, and the same rows as SQL.
struct Writer {
    CRecordsetMaster rs;
    std::string& sql;
    explicit Writer(CDatabaseFile& table, std::string& out) : rs(&table), sql(out) {}
    // Each pair is a column index and its text; a column that is left out is not set on the new
    // row. ASSERT_TRUE returns from Row alone, so a failing row marks the test as failed while the
    // caller's loop carries on.
    void Row(std::initializer_list<std::pair<int, std::wstring>> values) {
        ASSERT_TRUE(rs.AddNew());
        for (const auto& [column, text] : values) rs.GetField(column).SetText(text.c_str());
        ASSERT_TRUE(rs.Update());
    }
};


TEST(PriceBench, OrderLinesAndTheInPriceListFilter) {
    MessageBoxRecorder boxes;
    SalesData data;
    ASSERT_TRUE(CSettingValue(L"Forms\\mod_price_list", L"Options").SetString(L"G"));
    std::string sql =
        "BEGIN;\n"
        "CREATE TABLE prod(id TEXT PRIMARY KEY, unit TEXT, pcsperunit REAL, flags TEXT);\n"
        "CREATE TABLE prst(setid TEXT, product TEXT, pcs REAL);\n"
        "CREATE TABLE prli(id TEXT PRIMARY KEY, type TEXT, base TEXT, coef REAL, off REAL, start TEXT, end TEXT);\n"
        "CREATE TABLE prld(list TEXT, product TEXT, price REAL, pkg TEXT);\n"
        "CREATE TABLE prdi(list TEXT, product TEXT, pkg TEXT";
    // Every piece starts with its own comma because the statement so far ends after the pkg
    // column. The INSERT for this table names only the columns it fills, so the remaining tiers
    // stay NULL.
    for (int k = 1; k <= 9; ++k) sql += ", pcs" + std::to_string(k) + " REAL, price" + std::to_string(k) + " REAL, coef" + std::to_string(k) + " REAL";
    sql += ");\n";

    const double buildStart = Now();
    {
        // The writers live in this block, so they are gone before the tables are touched and
        // committed below.
        Writer products(g_dbfProduct, sql), sets(g_dbfProductSet, sql);
        for (int i = 0; i < kProducts; ++i) {
            const std::wstring id = Id(L"P%05d", i);
            // Every tenth product is a package of six of the one before; every hundredth a set of the next two.
            const bool package = i % 10 == 9, set = i % 100 == 50;
            // P00009 is a package whose unit is P00008. A package has i % 10 == 9 and a set has i
            // % 100 == 50, so no product is both.
            const std::wstring unit = package ? Id(L"P%05d", i - 1) : L"";
            products.Row({{CDbfProduct::kIdProduct, id}, {CDbfProduct::kIdUnit, unit},
                          {CDbfProduct::kPcsPerUnit, package ? L"6" : L""}, {CDbfProduct::kFlags, set ? L"T" : L""}});
            sql += "INSERT INTO prod VALUES(" + Quoted(id) + "," + Quoted(unit) + "," + (package ? "6" : "0") + "," +
                   (set ? "'T'" : "''") + ");\n";
            if (!set) continue;
            // Set P00050 consists of two pieces of P00051 and one piece of P00052.
            for (int c = 1; c <= 2; ++c) {
                sets.Row({{CDbfProductSet::kIdSet, id}, {CDbfProductSet::kIdProduct, Id(L"P%05d", i + c)},
                          {CDbfProductSet::kPcs, c == 1 ? L"2" : L"1"}});
                sql += "INSERT INTO prst VALUES(" + Quoted(id) + "," + Quoted(Id(L"P%05d", i + c)) + "," +
                       (c == 1 ? "2" : "1") + ");\n";
            }
        }
        Writer lists(g_dbfPriceList, sql);
        // Base lists are L00 to L19 and derived ones continue the numbering as V20 to V39. V25 is
        // therefore based on L05, with coefficient 5 and offset 1, and gets no price rows of its
        // own in the loop further down.
        for (int j = 0; j < 2 * kBaseLists; ++j) {
            const bool derived = j >= kBaseLists;
            const std::wstring id = Id(derived ? L"V%02d" : L"L%02d", j);
            const std::wstring base = derived ? Id(L"L%02d", j - kBaseLists) : L"";
            lists.Row({{CDbfPriceList::kIdType, L"P"}, {CDbfPriceList::kIdPriceList, id},
                       {CDbfPriceList::kIdPriceListBase, base}, {CDbfPriceList::kCoefficient, derived ? L"5" : L"0"},
                       {CDbfPriceList::kOffset, derived ? L"1" : L"0"}});
            sql += "INSERT INTO prli VALUES(" + Quoted(id) + ",'P'," + Quoted(base) + "," + (derived ? "5,1" : "0,0") +
                   ",'','');\n";
        }
        // The one list of type D, which the pricing loop applies to each line's price.
        lists.Row({{CDbfPriceList::kIdType, L"D"}, {CDbfPriceList::kIdPriceList, L"D0"},
                   {CDbfPriceList::kCoefficient, L"95"}, {CDbfPriceList::kOffset, L"0"}});
        sql += "INSERT INTO prli VALUES('D0','D','',95,0,'','');\n";
        for (int a = 0; a < kActions; ++a) {
            const std::wstring id = Id(L"A%02d", a);
            // The actions cover the whole of 2027, so the pricing day, 15 June 2027, falls inside
            // them. On the SQL side the dates are written as yyyymmdd, which compares as text in
            // date order.
            lists.Row({{CDbfPriceList::kIdType, L"A"}, {CDbfPriceList::kIdPriceList, id},
                       {CDbfPriceList::kCoefficient, L"10"}, {CDbfPriceList::kDateStart, L"1.1.2027 00:00:00"},
                       {CDbfPriceList::kDateEnd, L"31.12.2027 00:00:00"}});
            sql += "INSERT INTO prli VALUES(" + Quoted(id) + ",'A','',10,0,'20270101','20271231');\n";
        }
        Writer rows(g_dbfPriceListDetail, sql), tiers(g_dbfPriceListDiscount, sql);
        int count = 0;
        for (int j = 0; j < kBaseLists; ++j) {
            const std::wstring list = Id(L"L%02d", j);
            // List j holds every fourth product starting at j % 4, so a product is priced in five
            // base lists and missing from the other fifteen. L05 starts at P00001 and goes on with
            // P00005. All sets have i % 4 == 2, so only lists such as L02 and L06 skip any.
            for (int i = j % 4; i < kProducts; i += 4) {
                if (i % 100 == 50) continue;  // sets are priced from their components
                const std::wstring product = Id(L"P%05d", i);
                const std::wstring price = std::to_wstring(10 + i % 50);
                rows.Row({{CDbfPriceListDetail::kIdPriceList, list}, {CDbfPriceListDetail::kIdProduct, product},
                          {CDbfPriceListDetail::kPriceUnit, price}});
                sql += "INSERT INTO prld VALUES(" + Quoted(list) + "," + Quoted(product) + "," + Narrow(price) + ",'');\n";
                // The counter runs on across lists, so rows 0, 3, 6 and so on get a tier row, a
                // third of all price rows.
                if (count++ % 3) continue;
                // Columns 9, 11, 12 and 13 correspond to pcs1, coef1, pcs2 and price2 in the SQL
                // below. The second tier's price is 2 below the unit price: P00051 costs 11 and
                // has 9 here.
                tiers.Row({{CDbfPriceListDiscount::kIdPriceList, list}, {CDbfPriceListDiscount::kIdProduct, product},
                           {9, L"10"}, {11, L"5"}, {12, L"100"}, {13, std::to_wstring(8 + i % 50)}});
                sql += "INSERT INTO prdi(list, product, pkg, pcs1, coef1, pcs2, price2) VALUES(" + Quoted(list) + "," +
                       Quoted(product) + ",'',10,5,100," + std::to_string(8 + i % 50) + ");\n";
            }
        }
        for (int a = 0; a < kActions; ++a) {
            for (int k = 0; k < kActionRows; ++k) {
                // The running number a * kActionRows + k goes from 0 to 1999, and times 7 it
                // reaches at most 13993. The products are therefore all different and no product
                // is in two actions; action A01 starts at P01400. The price of 8 is below the
                // lowest list price, 10.
                const std::wstring product = Id(L"P%05d", ((a * kActionRows + k) * 7) % kProducts);
                rows.Row({{CDbfPriceListDetail::kIdPriceList, Id(L"A%02d", a)},
                          {CDbfPriceListDetail::kIdProduct, product}, {CDbfPriceListDetail::kPriceUnit, L"8"}});
                sql += "INSERT INTO prld VALUES(" + Quoted(Id(L"A%02d", a)) + "," + Quoted(product) + ",8,'');\n";
            }
        }
    }
    // The casts give the braced list one element type, since a range-for over it cannot deduce one
    // from pointers to different classes.
    for (CDatabaseFile* table : {static_cast<CDatabaseFile*>(&g_dbfProduct), static_cast<CDatabaseFile*>(&g_dbfProductSet),
                                 static_cast<CDatabaseFile*>(&g_dbfPriceList),
                                 static_cast<CDatabaseFile*>(&g_dbfPriceListDetail),
                                 static_cast<CDatabaseFile*>(&g_dbfPriceListDiscount)})
        data.Touch(*table);
    data.Commit();
    // The indexes are created after the rows, so they are built once instead of being updated by
    // each INSERT, and the single transaction spares a commit per row.
    sql += "CREATE INDEX prld_key ON prld(list, product);\nCREATE INDEX prld_product ON prld(product);\n"
           "CREATE INDEX prdi_key ON prdi(list, product);\nCREATE INDEX prst_set ON prst(setid);\nCOMMIT;\n";
    std::printf("data written in %.1f s: %d order lines to price\n", Now() - buildStart, kDocuments * kLines);

    // Ours.
    CModPriceList& engine = ModPriceList();
    // Done after the commit and before the clock starts, so the preparation is not counted in the
    // time for the order lines.
    engine.PreparePriceListCursors();
    SYSTEMTIME day{};
    day.wYear = 2027;
    day.wMonth = 6;
    day.wDay = 15;
    const CDateTime date = CDateTime::FromSystemTime(day);
    double checksum = 0;
    const int rebuildsBefore = engine.ActionRebuildCount();
    const double linesStart = Now();
    for (int d = 0; d < kDocuments; ++d) {
        // Document numbers cycle through all 40 lists, 50 documents for each: document 5 uses L05
        // and document 25 uses V25.
        const std::wstring list = Id(d % 40 < kBaseLists ? L"L%02d" : L"V%02d", d % 40);
        engine.SetPriceContext(list.c_str(), date);
        for (int l = 0; l < kLines; ++l) {
            const std::wstring product = Id(L"P%05d", static_cast<int>((static_cast<long>(d * kLines + l) * 7919) % kProducts));
            const double quantity = 1 + l % 20;
            // Declared inside the loop so that a look-up that fails cannot carry over the previous
            // line's price.
            double price = 0, discounted = 0, action = 0;
            int inclVAT = 0;
            // Only look-ups that succeed add to the checksum, but the later two calls are made
            // either way, with whatever price holds by then. SQLite's sum has to follow the same
            // rule to agree.
            if (engine.GetSetPrice(&price, &inclVAT, product.c_str(), list.c_str(), L"", quantity)) checksum += price;
            if (engine.ApplyPriceListCoefficient(price, &discounted, L"D0")) checksum += discounted;
            CString actionId;
            if (engine.GetActionPrice(list.c_str(), &action, &inclVAT, &actionId, product.c_str(), price, date, quantity))
                checksum += action;
        }
    }
    const double lines = Now() - linesStart;
    const int rebuilds = engine.ActionRebuildCount() - rebuildsBefore;
    // The last document, 1999, used V39, so this call changes the context. The count is taken
    // after it, and only the identical second call is checked.
    engine.SetPriceContext(Id(L"L%02d", 0).c_str(), date);
    const int beforeSame = engine.ActionRebuildCount();
    engine.SetPriceContext(Id(L"L%02d", 0).c_str(), date);
    EXPECT_EQ(beforeSame, engine.ActionRebuildCount());  // an unchanged context rebuilds nothing

    CRecordsetMaster products(&g_dbfProduct);
    products.SetCriteria(CDbfProduct::kIdProduct, std::make_unique<CModPriceList::CCriteriaProductInPriceList>(L"V25", L"", true, true),
                         0, false);
    const double filterStart = Now();
    // Only the building of the slot is timed, not the creation of the criterion. The return value
    // is the number of products that pass.
    int passing = products.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    const double filter = Now() - filterStart;

    // SQLite, with the same rows and the same lines.
    const char* src = std::getenv("PALVOR_TEST_SOURCE");
    const std::string db = UnixPathOf(data.File(L"prices.sqlite"));
    const std::wstring load = data.File(L"prices.sql");
    ASSERT_TRUE(WriteFileBytes(load, sql.data(), sql.size()));
    const std::string program = UnixPathOf(data.File(L"price_sqlite"));
    // Compiling the program and loading the rows happen outside the reported times, which come
    // from the program's own output.
    ASSERT_EQ(0, RunHostCommand("gcc -O2 -o '" + program + "' '" + std::string(src ? src : ".") +
                                "/tools/bench/price_sqlite.c' -lsqlite3"));
    ASSERT_EQ(0, RunHostCommand("sqlite3 '" + db + "' < '" + UnixPathOf(load) + "'"));
    std::string out;
    ASSERT_EQ(0, RunHostCommand("'" + program + "' '" + db + "' " + std::to_string(kDocuments) + " " +
                                    std::to_string(kLines) + " " + std::to_string(kProducts),
                                &out));
    double sqliteLines = 0, sqliteFilter = 0, sqliteChecksum = 0;
    int sqlitePassing = 0;
    // All four values must be read, otherwise the test stops and shows the raw output. The times
    // are in seconds, as the factor 1000 in the printout implies.
    ASSERT_EQ(4, std::sscanf(out.c_str(), "lines %lf filter %lf checksum %lf passing %d", &sqliteLines, &sqliteFilter,
                             &sqliteChecksum, &sqlitePassing))
        << out;

    std::printf("order lines:  engine %8.1f ms   SQLite %8.1f ms   (engine/SQLite %.2f; %d context rebuilds)\n",
                lines * 1000, sqliteLines * 1000, lines / sqliteLines, rebuilds);
    std::printf("price filter: engine %8.1f ms   SQLite %8.1f ms   (engine/SQLite %.2f; %d of %d products)\n",
                filter * 1000, sqliteFilter * 1000, filter / sqliteFilter, passing, kProducts);
    std::printf("checksums:    engine %.2f   SQLite %.2f\n", checksum, sqliteChecksum);
    // Both sides add up several hundred thousand doubles, so rounding may differ slightly. The
    // allowance grows with the sum: at 10,000,000 it is 0.01 + 0.01 = 0.02.
    EXPECT_NEAR(sqliteChecksum, checksum, 0.01 + sqliteChecksum * 1e-9);
    EXPECT_EQ(sqlitePassing, passing);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
