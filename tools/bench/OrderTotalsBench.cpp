// The order module's totals and repricing on a document of 10,000 lines over
// five VAT rates, and one line change on a document of 1,000 lines, beside
// SQLite summing the same lines per VAT class with the same rounding
// expressions over the same rows (tools/bench/orders_sqlite.c, built with the
// host's gcc and libsqlite3), timed in the same run. Prints the times and
// their ratio; the class totals must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/FormSettings.h"
#include "orders/ModOrder.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tools/bench/BenchData.h"
#include "tools/bench/BenchKit.h"

namespace {

constexpr int kLines = 10000;
constexpr int kSmallLines = 1000;
constexpr int kRuns = 5;

using namespace bench;

// Two decimals are enough for the prices below, which are 1 plus a multiple of 0.37.
std::wstring Number(double value) {
    wchar_t text[32];
    swprintf(text, 32, L"%.2f", value);
    return text;
}

// Passes the run count along with f, so f has to bear being run again on the data its previous run
// left behind.
template <typename F>
double Best(F f) {
    return BestOf(kRuns, f);
}

TEST(OrderTotalsBench, TotalsRepricingAndOneLineChange) {
    MessageBoxRecorder boxes;
    CMemorySettings settings;
    SetFormSettings(&settings);
    SalesData data;
    {
        benchkit::RowWriter rates(g_dbfVAT), products(g_dbfProduct), prices(g_dbfPriceList), rows(g_dbfPriceListDetail);
        benchkit::RowWriter headers(g_dbfOrder), lines(g_dbfOrderDetail);
        // The key v of a rate is its index here plus one: "1" is 21 % and "5" is 0 %.
        const wchar_t* const percents[] = {L"21", L"15", L"10", L"12", L"0"};
        for (int v = 1; v <= 5; ++v)
            rates.Row({{CDbfVAT::kIdVat, std::to_wstring(v)}, {CDbfVAT::kPercentVat, percents[v - 1]}});
        prices.Row({{CDbfPriceList::kIdType, L"P"}, {CDbfPriceList::kIdPriceList, L"C1"}});
        for (int i = 0; i < kLines; ++i) {
            // Products cycle through the five rates and alternate between prices with and without
            // VAT. Product 7 gets rate 7 % 5 + 1 = 3, a price of 1 + 7 * 0.37 = 3.59 and the VAT
            // flag 1.
            const std::wstring id = Id(L"P%05d", i), vat = std::to_wstring(i % 5 + 1);
            products.Row({{CDbfProduct::kIdProduct, id}, {CDbfProduct::kIdVat, vat}});
            rows.Row({{CDbfPriceListDetail::kIdPriceList, L"C1"}, {CDbfPriceListDetail::kIdProduct, id},
                      {CDbfPriceListDetail::kPriceUnit, Number(1 + (i % 97) * 0.37)},
                      {CDbfPriceListDetail::kInclVat, std::to_wstring(i % 2)}});
        }
        // Both documents draw on the same products; SMALL uses the first 1,000 of them.
        for (const wchar_t* order : {L"BIG", L"SMALL"}) {
            headers.Row({{CDbfOrder::kIdOrder, order}, {CDbfOrder::kIdClient, L"K1"}});
            const int count = std::wstring(order) == L"BIG" ? kLines : kSmallLines;
            // The line number has room for four digits, so it wraps after 9999: the last line of
            // BIG, i = 9999, gets number 1 again. Quantities run from 1 to 7.
            for (int i = 0; i < count; ++i)
                lines.Row({{CDbfOrderDetail::kIdOrder, order}, {CDbfOrderDetail::kIdClient, L"K1"},
                           {CDbfOrderDetail::kIdProduct, Id(L"P%05d", i)}, {CDbfOrderDetail::kLine, std::to_wstring(i % 9999 + 1)},  // N 4
                           {CDbfOrderDetail::kOrderPcs, std::to_wstring(1 + i % 7)}});
        }
        const benchkit::RowWriter* writers[] = {&rates, &products, &prices, &rows, &headers, &lines};
        for (size_t i = 0; i < std::size(writers); ++i) ASSERT_EQ(0, writers[i]->failed) << "writer " << i;
    }
    for (CDatabaseFile* table :
         {static_cast<CDatabaseFile*>(&g_dbfVAT), static_cast<CDatabaseFile*>(&g_dbfProduct),
          static_cast<CDatabaseFile*>(&g_dbfPriceList), static_cast<CDatabaseFile*>(&g_dbfPriceListDetail),
          static_cast<CDatabaseFile*>(&g_dbfOrder), static_cast<CDatabaseFile*>(&g_dbfOrderDetail)})
        data.Touch(*table);
    data.Commit();

    CModOrder module;
    module.SetContext(nullptr, L"K1", nullptr, L"BIG", L"C1", nullptr, CDateTime::Zero());
    module.ApplyOrderType(L"NN", nullptr, nullptr, nullptr);
    // Repricing comes before the totals because the lines were written without price or base;
    // totals taken first would be timed over lines that carry no amounts.
    const double reprice = Best([&] { module.RepriceAllLines(nullptr, 0); });
    const double totals = Best([&] { module.RecalcTotals(); });

    // The same lines for SQLite, as the module priced them.
    std::string sql = "BEGIN;\nCREATE TABLE ordd(idorder TEXT, idvat TEXT, base REAL, vat REAL, disc REAL, act REAL);\n";
    {
        // Reads back what the repricing stored, so SQLite sums the module's own line amounts and
        // only the summing is compared. Lines of both documents are copied, but the program below
        // is asked for BIG alone.
        CRecordsetMaster all(&g_dbfOrderDetail);
        for (bool on = all.MoveFirst(); on; on = all.MoveNext()) {
            char row[256];
            std::snprintf(row, sizeof row, "INSERT INTO ordd VALUES('%s','%s',%.4f,%.4f,%.4f,%.4f);\n",
                          Narrow(all.GetField(CDbfOrderDetail::kIdOrder).GetText().Text()).c_str(),
                          Narrow(all.GetField(CDbfOrderDetail::kIdVat).GetText().Text()).c_str(),
                          all.GetField(CDbfOrderDetail::kBase).GetDouble(), all.GetField(CDbfOrderDetail::kTotalVat).GetDouble(),
                          all.GetField(CDbfOrderDetail::kTotalDiscount).GetDouble(),
                          all.GetField(CDbfOrderDetail::kTotalAction).GetDouble());
            sql += row;
        }
    }
    sql += "CREATE INDEX ordd_order ON ordd(idorder);\nCOMMIT;\n";

    // One changed line of the small document, with the totals brought up to date.
    module.SetContext(nullptr, L"K1", nullptr, L"SMALL", L"C1", nullptr, CDateTime::Zero());
    // Pricing and totalling SMALL beforehand stays off the clock, so the timed part starts from a
    // finished document.
    module.RepriceAllLines(nullptr, 0);
    module.RecalcTotals();
    // Counts up from 2 with each run, so every run stores a quantity different from the one
    // before.
    int pieces = 2;
    const double lineChange = Best([&] {
        // ASSERT_TRUE returns from the lambda only: a failure here marks the test as failed and
        // ends this run, not the whole test.
        ASSERT_TRUE(module.LineCursor.MoveFirst());
        module.LineCursor.GetField(CDbfOrderDetail::kOrderPcs).SetInt(pieces++);
        ASSERT_TRUE(module.LineCursor.Update());
        module.RecalcLine(nullptr, 1);
    });

    // Directory that holds the tools folder; without the variable the current directory is used.
    const char* src = std::getenv("PALVOR_TEST_SOURCE");
    const std::string db = UnixPathOf(data.File(L"orders.sqlite"));
    const std::wstring load = data.File(L"orders.sql");
    ASSERT_TRUE(WriteFileBytes(load, sql.data(), sql.size()));
    const std::string program = UnixPathOf(data.File(L"orders_sqlite"));
    // Three host commands build on each other: compile the program, load the script into the
    // database, then run the program on it. Each has to exit with 0 before the next makes sense.
    // The paths go through UnixPathOf because these commands run on the host.
    ASSERT_EQ(0, RunHostCommand("gcc -O2 -o '" + program + "' '" + std::string(src ? src : ".") +
                                "/tools/bench/orders_sqlite.c' -lsqlite3"));
    ASSERT_EQ(0, RunHostCommand("sqlite3 '" + db + "' < '" + UnixPathOf(load) + "'"));
    std::string out;
    ASSERT_EQ(0, RunHostCommand("'" + program + "' '" + db + "' BIG " + std::to_string(kRuns), &out));
    // Element 0 of both arrays stays unused, so the indexes equal the class numbers 1 to 3.
    double sqlite = 0, base[4] = {}, vat[4] = {};
    // Seven values are expected: the time, three bases and three VAT sums. Fewer means the output
    // has another form, and it is then shown.
    ASSERT_EQ(7, std::sscanf(out.c_str(), "totals %lf base %lf %lf %lf vat %lf %lf %lf", &sqlite, &base[1], &base[2],
                             &base[3], &vat[1], &vat[2], &vat[3]))
        << out;

    // The module still stands on SMALL after the line change, so it is put back on BIG and
    // totalled again before its sums are compared.
    module.SetContext(nullptr, L"K1", nullptr, L"BIG", L"C1", nullptr, CDateTime::Zero());
    module.RecalcTotals();
    std::printf("totals of %d lines:  module %8.2f ms   SQLite %8.2f ms   (module/SQLite %.2f)\n", kLines,
                totals * 1000, sqlite * 1000, totals / sqlite);
    // Seconds times 1e6 over the line count gives microseconds a line: 0.5 s for 10,000 lines
    // would print 50.0.
    std::printf("repricing %d lines:  module %8.2f ms   (%.1f us a line)\n", kLines, reprice * 1000, reprice * 1e6 / kLines);
    std::printf("one line of %d changed, totals updated: %8.2f ms\n", kSmallLines, lineChange * 1000);
    // 0.005 is half of the smallest step at two decimals, so a difference of 0.01 in any class
    // fails.
    EXPECT_NEAR(base[1], module.BaseVAT1, 0.005);
    EXPECT_NEAR(base[2], module.BaseVAT2, 0.005);
    EXPECT_NEAR(base[3], module.BaseVAT3, 0.005);
    EXPECT_NEAR(vat[1], module.TotalVAT1, 0.005);
    EXPECT_NEAR(vat[2], module.TotalVAT2, 0.005);
    EXPECT_NEAR(vat[3], module.TotalVAT3, 0.005);
    // The whole run has to pass without a message box, so a prompt raised by the module counts as
    // a failure too.
    EXPECT_TRUE(boxes.Shown().empty());
    SetFormSettings(nullptr);
}

}  // namespace
