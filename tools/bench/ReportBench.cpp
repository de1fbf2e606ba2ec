// The turnover, daily documents, category count and order detail reports over
// 10,000 closed orders with 100,000 lines for 2,000 clients, products in four
// group levels and 40 categories, and 20,000 cash documents, beside SQLite
// computing the same on the same rows (tools/bench/reports_sqlite.c, built
// with the host's gcc and libsqlite3) in the same run: GROUP BY client and
// group, by order type with the cash sum, by category and code prefix, and
// every client's orders with their lines in order. Prints the times and their
// ratio; the totals must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "reports/CategoryCountReport.h"
#include "reports/DocumentsReport.h"
#include "reports/OrderDetailReport.h"
#include "reports/TurnoverReport.h"
#include "tables/ClientTables.h"
#include "tables/DbfGroup.h"
#include "tables/DocumentTables.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"
#include "tables/WorkTableObjects.h"
#include "tests/support/SalesData.h"
#include "tools/bench/BenchData.h"
#include "tools/bench/BenchKit.h"

namespace {

// Builds one data set twice, as rows of the program's tables and as a script of SQL inserts, so
// that the reports and SQLite work on the same values. The helpers format a number or a date for
// one side or the other. The test writes and commits the rows, times the four reports, and keeps
// their totals, row counts and a hash of the document order. It then loads the script into a
// database file, compiles and runs the SQLite program and reads its figures back. The timings are
// printed before the final comparisons, so they appear even when a total disagrees.
constexpr int kClients = 2000;
// Orders are dealt out by o % kClients, so 10,000 orders over 2,000 clients give each client five:
// K00000 gets orders 0, 2000, 4000, 6000 and 8000.
constexpr int kOrders = 10000;
constexpr int kLinesPerOrder = 10;
constexpr int kProducts = 1000;
constexpr int kGroups = 25;  // per level
constexpr int kCategories = 40;
constexpr int kCash = 20000;
// Also passed to the SQLite program, so both sides are given the same number of rounds.
constexpr int kRuns = 3;

using namespace bench;

// Takes whole cents so that the text is exact: 1005 gives "10.05". The amount must not be
// negative, since both the quotient and the remainder would carry the sign.
std::wstring Money(int cents) {
    wchar_t text[32];
    swprintf(text, 32, L"%d.%02d", cents / 100, cents % 100);
    return text;
}

std::wstring Day(int n) {
    wchar_t text[32];
    swprintf(text, 32, L"%d.%d.2024 10:00:00", n % 28 + 1, n % 12 + 1);
    return text;
}

// The same day as SQLite sorts it.
std::string IsoDay(int n) {
    // Zero padding and year-first order make a plain text comparison chronological. The single
    // quotes are part of the result, so callers put it into the SQL without Quoted.
    char text[32];
    std::snprintf(text, sizeof text, "'2024-%02d-%02d 10:00:00'", n % 12 + 1, n % 28 + 1);
    return text;
}

// Thousandths as text: "3.5", "4".
std::wstring Pcs(int thousandths) {
    // 3500 gives "3.500" and 4000 gives "4". The fraction is padded to three digits, otherwise
    // 3050 would read as 3.50.
    wchar_t text[32];
    if (thousandths % 1000) swprintf(text, 32, L"%d.%03d", thousandths / 1000, thousandths % 1000);
    else swprintf(text, 32, L"%d", thousandths / 1000);
    return text;
}

// The result is in seconds; the printing code multiplies it by 1000. The callable runs repeatedly,
// so it must leave the same result each time.
template <typename F>
double Best(F f) {
    return BestOf(kRuns, f);
}

// _wtof stops at the first character that does not fit a number and gives 0 for text without one,
// so an empty cell adds nothing to a sum.
double Parse(const CString& text) { return _wtof(text.Text()); }

// FNV-1a over lines, as reports_sqlite.c hashes its listing.
constexpr uint64_t kFnvStart = 14695981039346656037ull;
// The newline is hashed too, so the lines "1", "23" and "12", "3" give different results. The cast
// to unsigned char keeps bytes above 127 from being sign-extended into the upper bits, and the
// multiplication wraps modulo 2^64.
uint64_t HashLine(uint64_t hash, const std::string& line) {
    for (const char c : line + "\n") hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

TEST(ReportBench, TurnoverDailyDocumentsCategoriesAndOrderDetail) {
    // Supplies the scratch folder for the SQL script, the database and the compiled program, and
    // commits the table rows, so it has to live for the whole test.
    SalesData data;
    // All inserts go into one transaction, which the index statements close further down. Without
    // it sqlite3 would commit each of the 133,000 inserts separately.
    std::string sql = "BEGIN;\nCREATE TABLE ordr(idorder TEXT, idclient TEXT, state TEXT, type TEXT, issue TEXT, b1 REAL,"
                      " b2 REAL, b3 REAL, v1 REAL, v2 REAL, v3 REAL, rnd REAL);\n"
                      "CREATE TABLE ordd(idorder TEXT, idclient TEXT, idproduct TEXT, base REAL, pcs REAL, dlv REAL,"
                      " vat REAL);\n"
                      "CREATE TABLE prod(id TEXT, g1 TEXT, unit TEXT, code TEXT, name TEXT);\n"
                      "CREATE TABLE client(id TEXT, name TEXT);\nCREATE TABLE cshd(iddoc TEXT, io TEXT, amount REAL, date TEXT);\n";
    {
        // All four levels get the same 25 group codes, and a product carries the same code at each
        // level. That is why the SQL side can do with a single g1 column.
        CDbfGroup* levels[] = {&g_dbfGroup1, &g_dbfGroup2, &g_dbfGroup3, &g_dbfGroup4};
        for (int level = 0; level < 4; ++level) {
            benchkit::RowWriter groups(*levels[level]);
            // Multiplying by 7 modulo 25 shuffles the names without repeating one: G01 becomes
            // "Skupina 07" and G04 "Skupina 03". Sorting by name therefore gives another order
            // than sorting by code.
            for (int g = 0; g < kGroups; ++g)
                groups.Row({{7, Id(L"G%02d", g)}, {8, Id(L"Skupina %02d", (g * 7) % kGroups)}});
            ASSERT_EQ(0, groups.failed);
        }
        // The writers live in this inner block, so they are gone before the tables are touched and
        // committed below.
        benchkit::RowWriter types(g_dbfOrderType), clients(g_dbfClient), products(g_dbfProduct), orders(g_dbfOrder),
            lines(g_dbfOrderDetail), cash(g_dbfCashDetail);
        types.Row({{CDbfOrderType::kIdOrderType, L"FA"}, {CDbfOrderType::kOptions, L"NN"}});
        types.Row({{CDbfOrderType::kIdOrderType, L"DL"}, {CDbfOrderType::kOptions, L"NN"}});
        for (int c = 0; c < kClients; ++c) {
            clients.Row({{CDbfClient::kIdClient, Id(L"K%05d", c)}, {CDbfClient::kName, Id(L"Klient %d", c)}});
            sql += "INSERT INTO client VALUES(" + Quoted(Id(L"K%05d", c)) + "," + Quoted(Id(L"Klient %d", c)) + ");\n";
        }
        for (int p = 0; p < kProducts; ++p) {
            // Every hundredth product has no group: its lines are unassigned. Two products share each
            // code prefix of 13 characters; a product of every fiftieth pair has no category.
            const std::wstring g = p % 100 == 99 ? L"" : Id(L"G%02d", p % kGroups);
            // Both products of a pair get the same category, because it depends on p / 2. Products
            // 14 and 15 form pair 7 and get none; products 82 and 83 form pair 41 and get CAT01.
            // In all, 20 of the 1,000 products have no category.
            const std::wstring unit = (p / 2) % 50 == 7 ? L"" : Id(L"CAT%02d", (p / 2) % kCategories);
            // "KATALOG-" and five digits make the 13-character prefix, and the last digit tells
            // the two products of a pair apart: products 6 and 7 become KATALOG-00003-0 and
            // KATALOG-00003-1.
            const std::wstring code = Id(L"KATALOG-%05d", p / 2) + Id(L"-%d", p % 2);
            products.Row({{CDbfProduct::kIdProduct, Id(L"P%05d", p)}, {CDbfProduct::kGroup1, g}, {CDbfProduct::kGroup2, g},
                          {CDbfProduct::kGroup3, g}, {CDbfProduct::kGroup4, g}, {CDbfProduct::kIdUnit, unit},
                          {CDbfProduct::kCode, code}, {CDbfProduct::kName, Id(L"Produkt %d", p)}});
            // A missing group goes in as NULL while a missing category stays an empty string, so
            // queries have to test the two differently.
            sql += "INSERT INTO prod VALUES(" + Quoted(Id(L"P%05d", p)) + "," + (g.empty() ? std::string("NULL") : Quoted(g)) +
                   "," + Quoted(unit) + "," + Quoted(code) + "," + Quoted(Id(L"Produkt %d", p)) + ");\n";
        }
        for (int o = 0; o < kOrders; ++o) {
            // Every third order, starting with order 0, is a DL and the others are FA: 3,334
            // against 6,666.
            const std::wstring id = Id(L"O%06d", o), client = Id(L"K%05d", o % kClients), type = o % 3 ? L"FA" : L"DL";
            // Both are in cents. The integer division drops fractions, and both sides are given
            // the resulting text: order 3 has base 1003 and VAT 200, written "10.03" and "2.00".
            const int base = 1000 + o % 5000, vat = base / 5;
            orders.Row({{replication::kRowState, L"B"}, {CDbfOrder::kIdOrder, id}, {CDbfOrder::kIdClient, client},
                        {CDbfOrder::kIdOrderType, type}, {CDbfOrder::kIssueDate, Day(o)},
                        {CDbfOrder::kBaseVat1, Money(base)}, {CDbfOrder::kTotalVat1, Money(vat)}});
            // Bases and VAT amounts 2 and 3 and the rounding are written as 0 here, while the
            // table row leaves those fields unset.
            sql += "INSERT INTO ordr VALUES(" + Quoted(id) + "," + Quoted(client) + ",'B'," + Quoted(type) + "," + IsoDay(o) +
                   "," + Narrow(Money(base)) + ",0,0," + Narrow(Money(vat)) + ",0,0,0);\n";
            for (int l = 0; l < kLinesPerOrder; ++l) {
                // The step of 13 keeps the ten products of an order distinct: order 1 has P00007,
                // P00020, P00033 and so on. The amount runs from 1.00 to 9.99 and does not add up
                // to the base in the order's header, so a report total depends on which of the two
                // it sums.
                const std::wstring product = Id(L"P%05d", (o * 7 + l * 13) % kProducts), amount = Money(100 + (o + l) % 900),
                                   lineVat = Money((100 + (o + l) % 900) / 5);
                const int pcs = ((o + l) % 9 + 1) * 1000 + (l % 4 ? 0 : 500), delivered = pcs - (l % 2) * 1000;
                lines.Row({{CDbfOrderDetail::kIdOrder, id}, {CDbfOrderDetail::kIdClient, client},
                           {CDbfOrderDetail::kIdProduct, product}, {CDbfOrderDetail::kBase, amount},
                           {CDbfOrderDetail::kOrderPcs, Pcs(pcs)}, {CDbfOrderDetail::kDeliveredPcs, Pcs(delivered)},
                           {CDbfOrderDetail::kTotalVat, lineVat}});
                sql += "INSERT INTO ordd VALUES(" + Quoted(id) + "," + Quoted(client) + "," + Quoted(product) + "," +
                       Narrow(amount) + "," + Narrow(Pcs(pcs)) + "," + Narrow(Pcs(delivered)) + "," + Narrow(lineVat) + ");\n";
            }
        }
        for (int d = 0; d < kCash; ++d) {
            // Every fourth document is an O and the rest are I, so 5,000 stand against 15,000.
            // Amounts run from 5.00 to 34.99.
            const std::wstring id = Id(L"C%06d", d), io = d % 4 ? L"I" : L"O", amount = Money(500 + d % 3000);
            cash.Row({{CDbfCashDetail::kIdDoc, id}, {CDbfCashDetail::kIO, io}, {CDbfCashDetail::kAmount, amount},
                      {CDbfCashDetail::kDate, Day(d)}});
            sql += "INSERT INTO cshd VALUES(" + Quoted(id) + "," + Quoted(io) + "," + Narrow(amount) + "," + IsoDay(d) + ");\n";
        }
        // A failed row would leave the tables and the SQL script with different data, so the test
        // stops here. The number in the message is the position in this array: 0 for types, 4 for
        // lines.
        const benchkit::RowWriter* writers[] = {&types, &clients, &products, &orders, &lines, &cash};
        for (size_t i = 0; i < std::size(writers); ++i) ASSERT_EQ(0, writers[i]->failed) << "writer " << i;
    }
    // Creating the indexes after the inserts builds each one once instead of updating it for every
    // row.
    sql += "CREATE INDEX ordr_id ON ordr(idorder);\nCREATE INDEX prod_id ON prod(id);\n"
           "CREATE INDEX ordd_order ON ordd(idorder);\nCREATE INDEX client_id ON client(id);\nCOMMIT;\n";
    // The casts give the list one element type, because the tables are objects of different
    // classes. Each table written above has to be listed here before the commit.
    for (CDatabaseFile* table : {static_cast<CDatabaseFile*>(&g_dbfGroup1), static_cast<CDatabaseFile*>(&g_dbfGroup2),
                                 static_cast<CDatabaseFile*>(&g_dbfGroup3), static_cast<CDatabaseFile*>(&g_dbfGroup4),
                                 static_cast<CDatabaseFile*>(&g_dbfOrderType), static_cast<CDatabaseFile*>(&g_dbfClient),
                                 static_cast<CDatabaseFile*>(&g_dbfProduct), static_cast<CDatabaseFile*>(&g_dbfOrder),
                                 static_cast<CDatabaseFile*>(&g_dbfOrderDetail), static_cast<CDatabaseFile*>(&g_dbfCashDetail)})
        data.Touch(*table);
    data.Commit();

    CFormRecordsetFilter::CDynamicReportContext context(nullptr);
    CTurnoverReport turnover;
    // Building the layout is part of the timed work, and it is done again before each Compute.
    const double turnoverTime = Best([&] {
        turnover.BuildLayout(context, 0);
        turnover.Compute(context, CString(), ReportPeriod{});
    });
    // One row per client and the grand total: 2,001. A count this exact also shows that repeated
    // runs do not pile up rows.
    ASSERT_EQ(kClients + 1, context.m_master.GetCount());
    ASSERT_TRUE(context.m_master.MoveLast());  // the rows go in last to first: the first written is "Celkem"
    const double turnoverTotal = Parse(context.m_master.GetField(CTurnoverReport::kColumnTotal).GetText());

    CRecordsetMaster documents(&g_dbfReportDocuments);
    CDocumentsReport::Request request;
    request.cash = true;
    const double documentsTime = Best([&] { CDocumentsReport::Compute(documents, request); });
    // That is 30,009 rows: the 30,000 documents and nine rows that are not documents, which the
    // loop below skips by their kind.
    ASSERT_EQ(kOrders + 2 * 2 + kCash + 2 + 3, documents.GetCount());
    ASSERT_TRUE(documents.MoveLast());  // the rows go in last to first: the first written is the grand total
    const double documentsTotal = Parse(documents.GetField(CDocumentsReport::kColumnAmountVat).GetText());
    // The documents in the report's order, as one hash of their numbers, to compare with SQLite's listing.
    uint64_t documentsOrder = kFnvStart;
    // Walks the rows in listed order and hashes the document numbers alone, so totals and headings
    // have no effect on the result.
    for (bool on = documents.MoveFirst(); on; on = documents.MoveNext()) {
        const int kind = documents.GetField(CDocumentsReport::kColumnKind).GetInt();
        if (kind != CDocumentsReport::kKindOrder && kind != CDocumentsReport::kKindCash) continue;
        documentsOrder = HashLine(documentsOrder, Narrow(std::wstring(documents.GetField(CDocumentsReport::kColumnDocument).GetText().Text())));
    }
    (void)documents.DiscardTableChanges();

    // The category counts: every product's lines by category and code prefix.
    CRecordsetMaster categories(&g_dbfReportCategoryCount);
    const double categoriesTime = Best([&] { CCategoryCountReport::Compute(categories, ReportPeriod{}); });
    double categoriesTotal = 0;
    int categoryRows = 0;
    // The row counter advances together with MoveNext, so it ends at the number of rows visited,
    // and at 0 for an empty report.
    for (bool on = categories.MoveFirst(); on; on = categories.MoveNext(), ++categoryRows)
        categoriesTotal += Parse(categories.GetField(CCategoryCountReport::kColumnTotal).GetText());
    (void)categories.DiscardTableChanges();

    // The order detail of every client: a row per client, document, line, total and separator.
    CRecordsetMaster detail(&g_dbfReportOrderDetail);
    const double detailTime = Best([&] { COrderDetailReport::Compute(detail, CString(), ReportPeriod{}); });
    const int detailRows = detail.GetCount();
    // 2,000 client rows plus 13 rows for each of the 10,000 orders: 132,000.
    ASSERT_EQ(kClients + kOrders * (kLinesPerOrder + 3), detailRows);
    // The rows are listed in the report's order; the last one's number is the count, whole.
    ASSERT_TRUE(detail.MoveFirst());
    EXPECT_STREQ(L"1", detail.GetField(COrderDetailReport::kColumnSequence).GetText().Text());
    ASSERT_TRUE(detail.MoveLast());
    EXPECT_EQ(detailRows, detail.GetField(COrderDetailReport::kColumnSequence).GetInt());
    // Sums the line rows alone; adding the total rows as well would count the same prices twice.
    double detailLines = 0;
    for (bool on = detail.MoveFirst(); on; on = detail.MoveNext())
        if (detail.GetField(COrderDetailReport::kColumnType).GetInt() == COrderDetailReport::kRowLine)
            detailLines += Parse(detail.GetField(COrderDetailReport::kColumnPrice).GetText());
    (void)detail.DiscardTableChanges();

    // Names the root of the source tree, where the C program is found. When it is not set, the
    // current directory is used.
    const char* src = std::getenv("PALVOR_TEST_SOURCE");
    // The host's commands need Unix paths, while WriteFileBytes takes the Windows form, so the
    // script's path is kept as it is and converted where the command is put together.
    const std::string db = UnixPathOf(data.File(L"reports.sqlite"));
    const std::wstring load = data.File(L"reports.sql");
    ASSERT_TRUE(WriteFileBytes(load, sql.data(), sql.size()));
    const std::string program = UnixPathOf(data.File(L"reports_sqlite"));
    ASSERT_EQ(0, RunHostCommand("gcc -O2 -o '" + program + "' '" + std::string(src ? src : ".") +
                                "/tools/bench/reports_sqlite.c' -lsqlite3"));
    // Loading happens outside both sides' timings; the SQLite times are those the program itself
    // reports.
    ASSERT_EQ(0, RunHostCommand("sqlite3 '" + db + "' < '" + UnixPathOf(load) + "'"));
    std::string out;
    ASSERT_EQ(0, RunHostCommand("'" + program + "' '" + db + "' " + std::to_string(kRuns), &out));
    double sqliteTurnover = 0, sqliteTotal = 0, sqliteDocuments = 0, sqliteDocumentsTotal = 0, sqliteCash = 0,
           sqliteCategories = 0, sqliteCategoriesTotal = 0, sqliteDetail = 0, sqliteDetailLines = 0;
    int cells = 0, sqliteCategoryRows = 0, sqliteDetailRows = 0, sqliteListed = 0;
    unsigned long long sqliteOrder = 0;
    // sscanf stops at the first label or number that does not fit, so anything but 14 means that
    // the program's output and this format no longer match. The output is then shown with the
    // failure.
    ASSERT_EQ(14, std::sscanf(out.c_str(),
                              "turnover %lf cells %d total %lf documents %lf total %lf cash %lf categories %lf rows %d total %lf"
                              " detail %lf rows %d total %lf listed %d order %llu",
                              &sqliteTurnover, &cells, &sqliteTotal, &sqliteDocuments, &sqliteDocumentsTotal, &sqliteCash,
                              &sqliteCategories, &sqliteCategoryRows, &sqliteCategoriesTotal, &sqliteDetail,
                              &sqliteDetailRows, &sqliteDetailLines, &sqliteListed, &sqliteOrder))
        << out;

    // Times are held in seconds and printed in milliseconds. A ratio below 1 means the report was
    // faster than SQLite.
    std::printf("turnover of %d lines:   reports %8.2f ms   SQLite %8.2f ms   (reports/SQLite %.2f)\n",
                kOrders * kLinesPerOrder, turnoverTime * 1000, sqliteTurnover * 1000, turnoverTime / sqliteTurnover);
    std::printf("daily documents (%d orders, %d cash): reports %8.2f ms   SQLite %8.2f ms   (reports/SQLite %.2f)\n",
                kOrders, kCash, documentsTime * 1000, sqliteDocuments * 1000, documentsTime / sqliteDocuments);
    std::printf("category counts (%d rows): reports %8.2f ms   SQLite %8.2f ms   (reports/SQLite %.2f)\n", categoryRows,
                categoriesTime * 1000, sqliteCategories * 1000, categoriesTime / sqliteCategories);
    std::printf("order detail of every client (%d rows): reports %8.2f ms   SQLite %8.2f ms   (reports/SQLite %.2f)\n",
                detailRows, detailTime * 1000, sqliteDetail * 1000, detailTime / sqliteDetail);
    // Half a cent of tolerance absorbs the rounding of sums in doubles, yet still catches a
    // difference of one cent.
    EXPECT_NEAR(sqliteTotal, turnoverTotal, 0.005);
    // Both leave out the products without a category (the report drops them as the next group starts).
    EXPECT_EQ(sqliteCategoryRows, categoryRows);
    EXPECT_NEAR(sqliteCategoriesTotal, categoriesTotal, 0.005);
    // SQLite's count covers the order lines alone, 100,000, so it is not compared with the
    // report's 132,000 rows.
    EXPECT_EQ(kOrders * kLinesPerOrder, sqliteDetailRows);
    EXPECT_NEAR(sqliteDetailLines, detailLines, 0.005);
    EXPECT_NEAR(sqliteDocumentsTotal, documentsTotal, 0.005);
    EXPECT_EQ(kOrders + kCash, sqliteListed);
    // The hash depends on the sequence, so the same documents in another order fail here even
    // though the totals agree.
    EXPECT_EQ(sqliteOrder, documentsOrder) << "the daily documents are listed in another order";
    EXPECT_LT(turnoverTime, 2.0) << "the turnover must take under 2 s";
}

}  // namespace
