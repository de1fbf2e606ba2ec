// The category count report over written products and closed order lines:
// products summed by category and the first 13 characters of their code, the
// walk's rules for groups without lines, without a category and at the end
// (kept as they are), large quantities and amounts whole, and the orders the
// report leaves out (open, outside the period, another representative's).
#include <gtest/gtest.h>

#include "reports/CategoryCountReport.h"
#include "tables/WorkTableObjects.h"
#include "tests/reports/ReportWorld.h"

namespace {

class CategoryCountReport : public ::testing::Test, public ReportWorld {
protected:
    void SetUp() override { rows.Attach(&g_dbfReportCategoryCount); }
    void TearDown() override { (void)rows.DiscardTableChanges(); }

    void Product(const wchar_t* id, const wchar_t* category, const wchar_t* code) {
        Add(g_dbfProduct, {{"IDProduct", id}, {"IDUnit", category}, {"Code", code}});
    }
    void Order(const wchar_t* id, const wchar_t* state = L"B", const wchar_t* issued = L"10.1.2024",
               const wchar_t* owner = L"R1") {
        Add(g_dbfOrder, {{"IDOrder", id}, {"ROWSTAT", state}, {"IssueDate", issued}, {"AID", owner}});
    }
    void Line(const wchar_t* order, const wchar_t* product, const wchar_t* pcs, const wchar_t* delivered,
              const wchar_t* base, const wchar_t* vat) {
        Add(g_dbfOrderDetail, {{"IDOrder", order}, {"IDProduct", product}, {"OrderPcs", pcs}, {"DeliveredPcs", delivered},
                               {"Base", base}, {"TotalVAT", vat}});
    }
    std::vector<std::wstring> Listed(const ReportPeriod& period = ReportPeriod{}) {
        data.Commit();
        CCategoryCountReport::Compute(rows, period);
        using R = CCategoryCountReport;
        return Rows(rows, {R::kColumnCategory, R::kColumnCode, R::kColumnRequested, R::kColumnDelivered, R::kColumnBase,
                           R::kColumnVat, R::kColumnTotal});
    }

    CRecordsetMaster rows;
};

TEST_F(CategoryCountReport, ProductsSumPerCategoryAndCodePrefix) {
    Product(L"P1", L"CAT1", L"ABCDEFGHIJKLM-1");
    Product(L"P2", L"CAT1", L"ABCDEFGHIJKLM-2");  // the same 13 characters: the same row
    Product(L"P3", L"CAT1", L"ABCDEFGHIJKLX");
    Order(L"O1");
    Line(L"O1", L"P1", L"1.5", L"1", L"10.5", L"2.1");
    Line(L"O1", L"P2", L"2.75", L"2", L"20", L"4.2");
    Line(L"O1", L"P3", L"1", L"1", L"1", L"0.21");
    Order(L"O2", L"N");  // open
    Line(L"O2", L"P1", L"100", L"100", L"100", L"0");
    Order(L"O3", L"B", L"10.2.2024");  // after January
    Line(L"O3", L"P1", L"50", L"50", L"50", L"0");
    Order(L"O4", L"B", L"10.1.2024", L"R2");  // another representative's
    Line(L"O4", L"P1", L"70", L"70", L"70", L"0");
    const SYSTEMTIME from{2024, 1, 0, 1, 0, 0, 0, 0}, to{2024, 1, 0, 31, 0, 0, 0, 0};
    EXPECT_EQ((std::vector<std::wstring>{L"CAT1|ABCDEFGHIJKLM|4.250|3.000|30.50|6.30|36.80",
                                         L"CAT1|ABCDEFGHIJKLX|1.000|1.000|1.00|0.21|1.21"}),
              Listed(ReportPeriod::Between(&from, &to)));
    // Without a period February's order counts too.
    EXPECT_EQ(L"CAT1|ABCDEFGHIJKLM|54.250|53.000|80.50|6.30|86.80", Listed().front());
}

TEST_F(CategoryCountReport, TheWalkKeepsAndDropsGroupsAsItAlwaysHas) {
    Product(L"E", L"", L"E");      // no category: sorts first, and its sums go when the next group starts
    Product(L"X", L"CAT2", L"X");  // no lines: a row of zeros, since a group follows
    Product(L"Y", L"CAT3", L"Y");
    Product(L"Z", L"CAT9", L"Z");
    Order(L"O1");
    Line(L"O1", L"E", L"9", L"9", L"9", L"9");
    Line(L"O1", L"Y", L"2", L"2", L"5", L"1");
    Line(L"O1", L"Z", L"0", L"3", L"4", L"0");
    // The last group is left out: nothing of it was requested, whatever was delivered.
    EXPECT_EQ((std::vector<std::wstring>{L"CAT2|X|0.000|0.000|0.00|0.00|0.00", L"CAT3|Y|2.000|2.000|5.00|1.00|6.00"}), Listed());

    // Requested pieces keep it.
    {
        CRecordsetMaster lines(&g_dbfOrderDetail);
        for (bool on = lines.MoveFirst(); on; on = lines.MoveNext())
            if (lines.GetField(CDbfOrderDetail::kIdProduct).GetText().Equals(L"Z")) {
                lines.GetField(CDbfOrderDetail::kOrderPcs).SetText(L"1");
                ASSERT_TRUE(lines.Update());
            }
        data.Touch(g_dbfOrderDetail);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"CAT2|X|0.000|0.000|0.00|0.00|0.00", L"CAT3|Y|2.000|2.000|5.00|1.00|6.00",
                                         L"CAT9|Z|1.000|3.000|4.00|0.00|4.00"}),
              Listed());

}

TEST_F(CategoryCountReport, ProductsWithoutCategoryShowOnlyAsTheVeryLastGroup) {
    Product(L"E", L"", L"E1");
    Product(L"F", L"", L"F1");
    Order(L"O1");
    Line(L"O1", L"E", L"9", L"9", L"9", L"9");
    Line(L"O1", L"F", L"1", L"1", L"1", L"1");
    EXPECT_EQ((std::vector<std::wstring>{L"|F1|1.000|1.000|1.00|1.00|2.00"}), Listed());
}

TEST_F(CategoryCountReport, LargeQuantitiesAndAmountsAreKeptWhole) {
    Product(L"K", L"KG", L"K");
    Order(L"O1");
    Line(L"O1", L"K", L"12345.5", L"12345.5", L"150000", L"31500");
    EXPECT_EQ((std::vector<std::wstring>{L"KG|K|12345.500|12345.500|150000.00|31500.00|181500.00"}), Listed());
}

}  // namespace
