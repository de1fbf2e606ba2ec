// The category count page's sums of one document: products of one family
// form one row (with the code switch only when their codes start alike), a
// product without a family stands alone, a set counts as its components, a
// product on two lines sums both, quantities sum exactly to the gram and an
// empty document gives no row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orders/FormOrderDetail.h"
#include "tables/WorkTableObjects.h"
#include "tests/orders/OrderWorld.h"

namespace {

using Page = CFormOrderDetail::CFormCategoryCount;

class CategoryCountPage : public ::testing::Test {
protected:
    void SetUp() override { rows.Attach(&g_dbfReportCategoryCount); }
    void TearDown() override { (void)rows.DiscardTableChanges(); }

    // Each row as "group|code|ordered|delivered|base|vat|total".
    std::vector<std::string> Rows(bool byCode) {
        world.Open(L"D1", L"--");
        const int written = Page::Compute(rows, world.Module(), byCode);
        std::vector<std::string> out;
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
            std::string row;
            for (int column = 0; column <= Page::kTotal; ++column) {
                CString text = rows.GetField(column).GetText();
                if (column >= Page::kOrdered) text.TrimNumber();
                const std::wstring wide(text.Text());
                row += std::string(wide.begin(), wide.end()) + (column < Page::kTotal ? "|" : "");
            }
            out.push_back(row);
        }
        EXPECT_EQ(written, static_cast<int>(out.size()));
        return out;
    }

    OrderWorld world;
    CRecordsetMaster rows;
};

}  // namespace

TEST_F(CategoryCountPage, FamiliesCodesSetsAndExactSums) {
    world.data.Row(g_dbfProduct, {{"IDProduct", L"FAM"}, {"Name", L"Mléčné"}});
    world.data.Row(g_dbfProduct, {{"IDProduct", L"M1"}, {"IDUnit", L"FAM"}, {"Code", L"1234567890123A"}});
    world.data.Row(g_dbfProduct, {{"IDProduct", L"M2"}, {"IDUnit", L"FAM"}, {"Code", L"1234567890123B"}});
    world.data.Row(g_dbfProduct, {{"IDProduct", L"M3"}, {"IDUnit", L"FAM"}, {"Code", L"99"}});
    world.data.Row(g_dbfProduct, {{"IDProduct", L"SOLO"}, {"Code", L"5"}});
    world.Header(L"D1");
    world.Line(L"D1", L"M1", {{"OrderPcs", L"1.5"}, {"DeliveredPcs", L"1"}, {"Base", L"15"}, {"TotalVAT", L"3.15"}});
    world.Line(L"D1", L"M2", {{"OrderPcs", L"2.75"}, {"DeliveredPcs", L"2.75"}, {"Base", L"27.5"}, {"TotalVAT", L"5.78"}});
    world.Line(L"D1", L"SOLO", {{"OrderPcs", L"2"}, {"Base", L"10"}, {"TotalVAT", L"2.1"}});
    world.Line(L"D1", L"SOLO", {{"OrderPcs", L"3"}, {"Base", L"15"}, {"TotalVAT", L"3.15"}});
    world.Line(L"D1", L"GONE", {{"OrderPcs", L"7"}, {"Base", L"70"}});
    // One family: 1.5 and 2.75 make 4.25, not the 3 of their whole parts.
    EXPECT_EQ((std::vector<std::string>{"FAM|1234567890123|4.25|3.75|42.5|8.93|51.43", "SOLO|5|5|0|25|5.25|30.25"}),
              Rows(false));
    // By code: the first 13 characters agree for M1 and M2 only.
    world.Line(L"D1", L"M3", {{"OrderPcs", L"1"}, {"Base", L"1"}});
    EXPECT_EQ((std::vector<std::string>{"FAM|99|1|0|1|0|1", "FAM|1234567890123|4.25|3.75|42.5|8.93|51.43",
                                        "SOLO|5|5|0|25|5.25|30.25"}),
              Rows(true));
}

TEST_F(CategoryCountPage, ASetCountsAsItsComponentsAndAnEmptyDocumentAsNothing) {
    world.data.Row(g_dbfProduct, {{"IDProduct", L"SET"}, {"Flags", L"T"}});
    world.data.Row(g_dbfProduct, {{"IDProduct", L"PART"}, {"Code", L"P"}});
    world.data.Row(g_dbfProductSet, {{"IDSet", L"SET"}, {"IDProduct", L"PART"}, {"Pcs", L"3"}});
    world.Header(L"D1");
    EXPECT_TRUE(Rows(false).empty());
    world.Line(L"D1", L"SET", {{"OrderPcs", L"2"}, {"DeliveredPcs", L"2"}, {"IDVAT", L"1"}});
    const std::vector<std::string> rows = Rows(false);
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(0u, rows[0].rfind("PART|P|6|6|", 0)) << rows[0];
}
