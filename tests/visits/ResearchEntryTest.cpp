// Research entry without windows: the rows a visit's research page makes and
// cleans up, the previous result shown and copied on the first change, the
// mandatory weeks, scanned and chosen products, the typed texts, the market
// share of a shelf, the numbering mode and the addressee and product choosers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/Replication.h"
#include "tables/DbfGroup.h"
#include "tables/MarketingTables.h"
#include "tests/visits/PlanFixture.h"
#include "visits/MarketShare.h"
#include "visits/ResearchDefinitions.h"
#include "visits/ResearchResults.h"
#include "visits/ResearchRules.h"
#include "visits/ResearchTexts.h"

namespace {

using namespace research;

// Builds the date alone and, unlike PlanDay, does not call ComputeDayOfWeek; the week test hands
// it to WeekBit in this form.
CDateTime Day(int day, int month, int year) {
    SYSTEMTIME t = {};
    t.wDay = static_cast<WORD>(day);
    t.wMonth = static_cast<WORD>(month);
    t.wYear = static_cast<WORD>(year);
    return CDateTime::FromSystemTime(t);
}

// Reads the row the cursor stands on, so a successful move or an add must come first.
std::wstring Text(CRecordset& rs, int column) { return rs.GetField(column).GetText().Text(); }

// Research R1 on product P1 (initial count 5), client K1, today's visit V1.
class ResearchPage : public PlanFixture, public testing::Test {
protected:
    // P2 is a known product but no part of the research, which lets the scan test add it as
    // something new. The visit's ROWID text serves as its identifier in the result rows, so the
    // visit has to be written before the page is built.
    void SetUp() override {
        Add(g_dbfMarketingResearch, {{"IDResearch", L"R1"}, {"Status", L"A"}, {"Name", L"Regály"}});
        Add(g_dbfMarketingDetail, {{"IDResearch", L"R1"}, {"IDType", L"P"}, {"IDProductOrQuestion", L"P1"}, {"Pcs", L"5"}});
        Add(g_dbfProductMarketing, {{"IDProductMarketing", L"P1"}, {"Name", L"Pivo"}, {"EAN", L"8590001"}});
        Add(g_dbfProductMarketing, {{"IDProductMarketing", L"P2"}, {"Name", L"Limo"}, {"EAN", L"8590002"}});
        visit = Add(g_dbfVisit, {{"IDClient", L"K1"}, {"DateStart", L"17.12.2026 10:00:00"}});
        data.Commit();
        page = Page(visit);
    }
    // Gives a fresh page on the same client and research, with creating allowed and the copy
    // switches at their defaults. Tests that change a switch take their own page, so the change
    // does not reach the shared one.
    CResearchResults Page(const std::wstring& idVisit) {
        CResearchResults p;
        p.idVisit = idVisit.c_str();
        p.idClient = L"K1";
        p.idResearch = L"R1";
        p.create = true;
        return p;
    }
    // The page's rows as (product, Found).
    std::vector<std::pair<std::wstring, std::wstring>> Rows(CResearchResults& p) {
        // Fill with false adds no rows: the scan test reads an empty list this way before its
        // first Fill with true. Looking at the page therefore does not change what a test is
        // checking.
        CRecordsetMaster results(&g_dbfResearch);
        (void)p.Fill(results, false);
        std::vector<std::pair<std::wstring, std::wstring>> rows;
        for (bool on = results.MoveFirst(true); on; on = results.MoveNext(true))
            rows.emplace_back(Text(results, kResProduct), Text(results, kResFound));
        // Sorted by product, so the expected lists do not depend on the order in which rows were
        // written.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // An earlier visit of the client with a result of P1.
    void EarlierResult() {
        // The visit is a week older than today's and has its own identifier, so its result can
        // serve as history without appearing among today's rows. Its values differ from a new
        // row's, for example a first count of 3 against the initial 5, so a copy can be
        // recognised.
        const std::wstring earlier = Add(g_dbfVisit, {{"IDClient", L"K1"}, {"DateStart", L"10.12.2026 10:00:00"}});
        Add(g_dbfResearch, {{"IDVisit", earlier.c_str()}, {"IDResearch", L"R1"}, {"IDClient", L"K1"},
                            {"IDProductMarketing", L"P1"}, {"Found", L"1"}, {"Action", L"1"},
                            {"DisplayPrice", L"12.50"}, {"Pcs1", L"3"}, {"Pcs2", L"4"}, {"Pcs3", L"0"},
                            {"Pcs4", L"1"}, {"FacesPcs", L"2"}});
        data.Commit();
        // The clock moves on so that rows made afterwards carry a later time than the history.
        SalesData::AdvanceClock(5000);
    }

    // The ROWID text of today's visit, under which the shelf tests also write their results.
    std::wstring visit;
    CResearchResults page;
};

// Follows one pre-created row from Fill to CleanUp. The row takes its first count from the
// research's 5, has both flags at 0 and leaves the price blank. CleanUp returns the number of rows
// it removed, here 1.
TEST_F(ResearchPage, TodaysVisitMakesAProductRowThatGoesWhenLeftUntouched) {
    CRecordsetMaster results(&g_dbfResearch);
    ASSERT_TRUE(page.Fill(results, true));
    ASSERT_TRUE(results.MoveFirst(true));
    EXPECT_EQ(L"P1", Text(results, kResProduct));
    EXPECT_EQ(L"0", Text(results, kResFound));
    EXPECT_EQ(L"0", Text(results, kResAction));
    // The 5 comes from Pcs of the research's product line and does not count as an edit, since the
    // row is still untouched.
    EXPECT_DOUBLE_EQ(5, results.GetField(kResPcs1).GetDouble());
    EXPECT_TRUE(Text(results, kResPrice).empty());
    EXPECT_TRUE(CResearchResults::IsUntouched(results));
    // Filling again adds no second row.
    EXPECT_TRUE(page.Fill(results, true));
    EXPECT_EQ(1u, Rows(page).size());

    EXPECT_EQ(1, page.CleanUp());
    // A later day: the page is filled without creating and has nothing to show.
    SalesData::Today(18, 12, 2026);
    // Creating is off and the row was cleaned up, so Fill returns false to say there is nothing to
    // show.
    page.create = false;
    EXPECT_FALSE(page.Fill(results, false));
    EXPECT_TRUE(Rows(page).empty());
}

// One typed price is enough to keep the row, so CleanUp returns 0.
TEST_F(ResearchPage, AnEditedRowSurvivesLeavingAndTheGlobalListNeverCleansUp) {
    CRecordsetMaster results(&g_dbfResearch);
    ASSERT_TRUE(page.Fill(results, true));
    // The edit is made at a later time than the row's creation.
    SalesData::AdvanceClock(2000);
    ASSERT_TRUE(results.MoveFirst(true));
    ASSERT_TRUE(page.SetValue(results, kResPrice, L"9.90"));
    EXPECT_EQ(0, page.CleanUp());
    EXPECT_EQ(1u, Rows(page).size());

    // A page without visit, client or research stands for the global list. It lists the surviving
    // row but removes nothing, even though it was filled from the same table.
    CResearchResults global;
    EXPECT_EQ(0, global.CleanUp());
    EXPECT_TRUE(global.Fill(results, false));
}

// History is at first shown beside the row without being written to it. The first change, here a
// tick of Found, brings the old values into the row, and each copy switch can hold back its own
// value. Both cases expect the same counts and facings, so turning the price off must not stop the
// rest.
TEST_F(ResearchPage, TheFirstChangeCopiesThePreviousResultByTheCopySwitches) {
    EarlierResult();
    struct Case {
        const char* name;
        bool copyPrice;
        double price;  // -1: blank
    } cases[] = {{"all switches on", true, 12.5}, {"HistoryCopyPrice 0", false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page per case, so the switch and the loaded history of one case do not carry over
        // to the next.
        CResearchResults p = Page(visit);
        p.copy.price = c.copyPrice;
        CRecordsetMaster results(&g_dbfResearch);
        ASSERT_TRUE(p.Fill(results, true));
        // The history is available by product once Fill has run, whatever the copy switches say.
        const ResultValues* last = p.HistoryOf(L"P1");
        ASSERT_NE(nullptr, last);
        EXPECT_DOUBLE_EQ(12.5, _wtof(last->price.Text()));
        EXPECT_DOUBLE_EQ(4, _wtof(last->pcs[1].Text()));
        ASSERT_TRUE(results.MoveFirst(true));
        // Loading the history has left the row itself unchanged; otherwise the copy on the first
        // change would not take place.
        ASSERT_TRUE(CResearchResults::IsUntouched(results));
        SalesData::AdvanceClock(2000);
        ASSERT_TRUE(p.ToggleFlag(results, kResFound));
        ASSERT_TRUE(results.MoveFirst(true));
        // The history's Found is 1 as well. Flipping a copied 1 would end at 0, so the tick has to
        // count from the row's own 0.
        EXPECT_EQ(L"1", Text(results, kResFound));
        EXPECT_EQ(L"1", Text(results, kResAction));
        if (c.price < 0)
            EXPECT_TRUE(Text(results, kResPrice).empty());
        else
            EXPECT_DOUBLE_EQ(c.price, results.GetField(kResPrice).GetDouble());
        // The first count goes from the initial 5 to the 3 of the history, and the third becomes
        // 0: a zero in the history is copied like other numbers.
        const double counts[4] = {3, 4, 0, 1};
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(counts[i], results.GetField(kCountColumns[i]).GetDouble());
        EXPECT_DOUBLE_EQ(2, results.GetField(kResFaces).GetDouble());
        EXPECT_FALSE(CResearchResults::IsUntouched(results));
        // A changed row is no longer copied over.
        EXPECT_FALSE(p.CopyHistoryInto(results));
        // The changed row is removed so that the next case starts again from a newly created one.
        ASSERT_TRUE(results.Delete());
    }
}

// Goes through the outcomes of a scan in turn: an unknown code, a product already listed, a known
// product with the second argument false, and the same one with true. The first three leave the
// list as it was.
TEST_F(ResearchPage, ScannedAndChosenProductsStayAfterLeaving) {
    EXPECT_EQ(CResearchResults::kNoSuchProduct, page.AddScanned(L"0000000", true));
    EXPECT_TRUE(Rows(page).empty());
    CRecordsetMaster results(&g_dbfResearch);
    ASSERT_TRUE(page.Fill(results, true));
    EXPECT_EQ(CResearchResults::kAlreadyListed, page.AddScanned(L"8590001", true));
    // With false the product is found but not added, so the list below still has one row.
    EXPECT_EQ(CResearchResults::kNotWritten, page.AddScanned(L"8590002", false));
    EXPECT_EQ(1u, Rows(page).size());
    // A scanned product is written with Found at 1, while the pre-created P1 stays at 0.
    EXPECT_EQ(CResearchResults::kAdded, page.AddScanned(L"8590002", true));
    using RowList = std::vector<std::pair<std::wstring, std::wstring>>;
    EXPECT_EQ((RowList{{L"P1", L"0"}, {L"P2", L"1"}}), Rows(page));
    // Leaving without editing: the pre-created row goes, the scanned one stays.
    EXPECT_EQ(1, page.CleanUp());
    EXPECT_EQ((RowList{{L"P2", L"1"}}), Rows(page));

    // The chooser: P2 unmarked loses its result, P1 marked gets one that survives leaving.
    page.ApplyChoice({{CString(L"P1"), true}, {CString(L"P2"), false}});
    // P1 had no row left after the clean-up, so marking it creates one. Found is 1 on it, as on a
    // scanned row.
    EXPECT_EQ((RowList{{L"P1", L"1"}}), Rows(page));
    EXPECT_EQ(0, page.CleanUp());
    EXPECT_EQ((RowList{{L"P1", L"1"}}), Rows(page));
}

// The mask holds one bit per week, and counts are mandatory when the bit of the date's week is
// set. Weeks begin on Monday and the short one at New Year is the first: 1 to 3 January 2027 are
// Friday to Sunday and match bit value 1, while Monday the 4th already falls in the next week.
TEST_F(ResearchPage, CountsAreMandatoryInTheWeeksOfTheProductsMask) {
    CRecordsetMaster product(&g_dbfProductMarketing);
    product.SetCriteria(kPrmkId, std::make_unique<CCriteriaString>(L"P1"), 0, true);
    ASSERT_TRUE(product.MoveFirst(true));
    product.GetField(kPrmkStockMask).SetInt64(1);
    ASSERT_TRUE(product.Update());
    struct Case {
        int day;
        bool counts;
    } cases[] = {{1, true}, {3, true}, {4, false}, {10, false}};  // 2027 begins on a Friday
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        const Mandatory m = page.MandatoryFor(L"P1", WeekBit(Day(c.day, 1, 2027)));
        EXPECT_EQ(c.counts, m.counts);
        // The stock mask governs the counts alone, so the price stays optional even in a matching
        // week.
        EXPECT_FALSE(m.price);
    }
    // P2 was given no mask, so its counts are optional in the same week.
    EXPECT_FALSE(page.MandatoryFor(L"P2", WeekBit(Day(1, 1, 2027))).counts);
}

TEST(ResearchTexts, PriceTypedAsOnACashRegister) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"1", L"0.01"}, {L"12", L"0.12"}, {L"125", L"1.25"}, {L"1.5", L"0.15"}, {L"0.125", L"1.25"},
        {L"1 2,5", L"1.25"}, {L"12345", L"123.45"}, {L"???", L"???"}, {L"", L""}, {L"0.0", L"0.00"},
    };
    for (const auto& [typed, shown] : cases) EXPECT_STREQ(shown, CashRegisterText(typed).Text()) << typed;
}

// An entry is worked out with the usual precedence, so "3*12+4" is 36 + 4 = 40, and rounded to two
// places, so "1/3" is 0.33. Text that cannot be worked out, such as "3*", gives 0, but a blank
// entry stays blank and does not become a count of zero.
TEST(ResearchTexts, CountsAreSmallSumsAndTheTotalSkipsUnknowns) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"3*12+4", L"40"}, {L"2*6", L"12"}, {L"abc", L"0"}, {L"2,5", L"2.5"}, {L"(10-2)/4", L"2"},
        {L"1/3", L"0.33"}, {L"3*", L"0"}, {L"", L""}, {L"  ", L""},
    };
    for (const auto& [typed, shown] : cases) EXPECT_STREQ(shown, EvaluateEntryText(typed).Text()) << typed;
    const CString counts[4] = {CString(L"3"), CString(L"???"), CString(), CString(L"1.25")};
    EXPECT_STREQ(L"4.25", TotalOfCounts(counts).Text());
}

// The defaults are pairs of width and title. A name given by the research replaces the title of
// its count column, and an empty one keeps the default, so the second name turns "Sklad" into
// "Regál". The four "%s" titles are then filled with the resulting names in the same order, which
// is why "Regál naposled" appears too.
TEST(ResearchTexts, TheResearchNamesTheCountColumns) {
    const wchar_t* defaults =
        L"60;Cena;60;Množství;50;Faces;50;Sklad;50;Jinde;50;Ostatní;90;Návštěva;60;ID;120;Klient;30;N;60;ID produktu;"
        L"120;Produkt;40;Akce;60;Celkem;60;Cena naposled;60;%s naposled;60;%s naposled;60;%s naposled;"
        L"60;%s naposled;80;Skupina 1;80;Skupina 2;";
    const CString names[4] = {CString(), CString(L"Regál"), CString(), CString()};
    const std::wstring spec = ResultColumnNames(defaults, names).Text();
    EXPECT_NE(std::wstring::npos, spec.find(L"50;Regál;50;Jinde;"));
    EXPECT_NE(std::wstring::npos,
              spec.find(L"60;Množství naposled;60;Regál naposled;60;Jinde naposled;60;Ostatní naposled;"));
}

// A template with six or eight letters is refused as a whole in favour of the default, as is a
// null one, because each letter belongs to a fixed position. Ticks at positions 0 and 2 therefore
// pick P and F.
TEST(ResearchTexts, ObligationLettersComeFromASevenLetterTemplate) {
    EXPECT_STREQ(L"PDFSOEX", ObligationLetters(L"ABCDEF").Text());
    EXPECT_STREQ(L"PDFSOEX", ObligationLetters(L"ABCDEFGH").Text());
    EXPECT_STREQ(L"ABCDEFG", ObligationLetters(L"ABCDEFG").Text());
    const bool priceAndFaces[7] = {true, false, true, false, false, false, false};
    EXPECT_STREQ(L"PF", TickedLetters(ObligationLetters(nullptr), priceAndFaces).Text());
    const bool none[7] = {};
    EXPECT_STREQ(L"", TickedLetters(ObligationLetters(nullptr), none).Text());
}

// Group G (20 %) with own products and subgroups S1 and S2 (S2 has nothing counted).
class Shelves : public ResearchPage {
protected:
    // Writes the result straight to the table under today's visit, without the page, so the
    // facings can be blank or belong to an unknown product.
    void Result(const wchar_t* product, const wchar_t* faces) {
        Add(g_dbfResearch, {{"IDVisit", visit.c_str()}, {"IDResearch", L"R1"}, {"IDClient", L"K1"},
                            {"IDProductMarketing", product}, {"FacesPcs", faces}});
    }
    void Product(const wchar_t* id, const wchar_t* group, const wchar_t* size) {
        Add(g_dbfProductMarketing, {{"IDProductMarketing", id}, {"Name", id}, {"Group2", group}, {"FaceSize", size}});
    }
};

// A shelf lists the group's own products first and its subgroups after them, each subgroup summed
// into one row. Z with blank facings and X with no product are left out, while B with 0 facings
// stays, which gives A, B, S1 and S2.
TEST_F(Shelves, FacingsAreCountedAndCutToWholeCentimetres) {
    Add(g_dbfGroup2, {{"IDGroup", L"G"}, {"Name", L"Nápoje"}, {"Value", L"20"}});
    Add(g_dbfGroup2, {{"IDGroup", L"S1"}, {"Name", L"Pivo"}, {"Value", L"12,5"}, {"IDParent", L"G"}});
    Add(g_dbfGroup2, {{"IDGroup", L"S2"}, {"Name", L"Víno"}, {"Value", L"5"}, {"IDParent", L"G"}});
    Product(L"A", L"G", L"10");
    Product(L"B", L"G", L"3.3");
    Product(L"C", L"S1", L"3.3");
    Product(L"D", L"S1", L"3.3");
    Product(L"E", L"S1", L"3.3");
    Product(L"Z", L"G", L"4");
    Result(L"A", L"2.5");
    Result(L"B", L"0");
    Result(L"Z", L"");  // blank facings: left out
    Result(L"C", L"1");
    Result(L"D", L"1");
    Result(L"E", L"1.5");
    Result(L"X", L"3");  // no such product
    data.Commit();

    const Shelf shelf = FillShelf(visit.c_str(), L"G");
    ASSERT_EQ(4u, shelf.rows.size());
    EXPECT_STREQ(L"A", shelf.rows[0].id.Text());
    // The count of 2.5 facings is cut to 2, but the length uses the full 2.5: 2.5 * 10 = 25.
    EXPECT_EQ(2, shelf.rows[0].faces);
    EXPECT_DOUBLE_EQ(25, shelf.rows[0].length);
    EXPECT_STREQ(L"B", shelf.rows[1].id.Text());
    EXPECT_EQ(0, shelf.rows[1].faces);
    EXPECT_DOUBLE_EQ(0, shelf.rows[1].length);
    // S1: 1 + 1 + 1 facings; 3.3 + 3.3 + 4.95 cut after each addition: 3, 6, 10.
    EXPECT_TRUE(shelf.rows[2].subgroup);
    EXPECT_STREQ(L"S1", shelf.rows[2].id.Text());
    EXPECT_EQ(3, shelf.rows[2].faces);
    EXPECT_DOUBLE_EQ(10, shelf.rows[2].length);
    // The share was entered as "12,5", so ShareValue has to accept a decimal comma.
    EXPECT_DOUBLE_EQ(12.5, ShareValue(shelf.rows[2].share.Text()));
    EXPECT_STREQ(L"S2", shelf.rows[3].id.Text());
    // A subgroup with nothing counted still gets its row, with zeros.
    EXPECT_EQ(0, shelf.rows[3].faces);
    EXPECT_DOUBLE_EQ(0, shelf.rows[3].length);
    EXPECT_EQ(25 + 10, shelf.facingSum);
    // 20 percent of a shelf of 250 is 50.
    EXPECT_DOUBLE_EQ(50, RecommendedLength(ShareValue(L"20"), 250));

    // Three products of 3.3 cm with one facing each: 9, not 9.9.
    const Shelf s1 = FillShelf(visit.c_str(), L"S1");
    // Opened as a group of its own, S1 lists C, D and E one by one. The length is still cut after
    // each addition, so the sum is the same 10 that S1 shows as a subgroup.
    ASSERT_EQ(3u, s1.rows.size());
    EXPECT_EQ(10, s1.facingSum);
}

// The running sum goes 3, then 6.3 cut to 6, then 9.3 cut to 9. S1 has no group row in this test:
// the group code on the products is enough to fill the shelf.
TEST_F(Shelves, ThreeSmallFacingsSumToNine) {
    for (const wchar_t* id : {L"C", L"D", L"E"}) {
        Product(id, L"S1", L"3.3");
        Result(id, L"1");
    }
    data.Commit();
    EXPECT_EQ(9, FillShelf(visit.c_str(), L"S1").facingSum);
}

// Research R1 with products P1, P2, P3 numbered 1-3 in a list master of its product rows.
class Numbering : public ResearchPage {
protected:
    // The base set-up comes first because it writes the research and P1, whose row should take
    // number 1.
    void SetUp() override {
        ResearchPage::SetUp();
        for (const wchar_t* id : {L"P2", L"P3"})
            Add(g_dbfMarketingDetail, {{"IDResearch", L"R1"}, {"IDType", L"P"}, {"IDProductOrQuestion", id}});
        data.Commit();
        int next = 1;
        CRecordsetMaster rows(&g_dbfMarketingDetail);
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
            // The rows are numbered in the order the cursor meets them, P1 to P3 as they were
            // added. The numbering test later expects exactly these numbers back.
            rows.GetField(kMrdtNumber).SetInt(next++);
            ASSERT_TRUE(rows.Update());
        }
        data.Commit();
        // The two criteria together limit the list to the product rows of R1, which is the set
        // that numbering works on.
        list.SetCriteria(CDbfMarketingDetail::kIdResearch, std::make_unique<CCriteriaString>(L"R1"), 0, true);
        list.SetCriteria(CDbfMarketingDetail::kIdType, std::make_unique<CCriteriaString>(L"P"), 0, false);
    }
    // (product, number) in table order.
    std::vector<std::pair<std::wstring, std::wstring>> Numbers() {
        std::vector<std::pair<std::wstring, std::wstring>> out;
        // A separate cursor is used, so reading the numbers does not move the list in the middle
        // of numbering.
        CRecordsetMaster rows(&g_dbfMarketingDetail);
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
            out.emplace_back(Text(rows, CDbfMarketingDetail::kIdProductOrQuestion), Text(rows, kMrdtNumber));
        std::sort(out.begin(), out.end());
        return out;
    }
    // Ticks the rows of the products, in the order given.
    void Tick(CResearchNumbering& n, std::initializer_list<const wchar_t*> products, bool numbered = true) {
        // The list is searched from its start for each product, since the ticks come in a
        // different order from the rows. The numbering works on the row the list stands on, so the
        // tick has to happen inside the search.
        for (const wchar_t* product : products)
            for (bool on = list.MoveFirst(true); on; on = list.MoveNext(true))
                if (Text(list, CDbfMarketingDetail::kIdProductOrQuestion) == product) {
                    EXPECT_EQ(numbered, n.Tick(list)) << product;
                }
    }
    // The one cursor given to both Start and Tick, so they see the same rows under the same
    // criteria.
    CRecordsetMaster list{&g_dbfMarketingDetail};
};

// Start empties the numbers, and each tick gives the next one from 1. Stop(true) brings back the
// numbers from before Start, and Stop(false) keeps the ticked ones and leaves rows that were not
// ticked blank.
TEST_F(Numbering, YesPutsBackOnlyTheNumbersItEmptied) {
    using Rows = std::vector<std::pair<std::wstring, std::wstring>>;
    // A fourth product added in the same frame before numbering.
    int next = 4;
    AddResearchProducts(L"R1", {CString(L"P4")}, next);
    // The next number is passed by reference and moves on by one for the product added.
    EXPECT_EQ(5, next);

    CResearchNumbering n;
    n.Start(list);
    EXPECT_EQ((Rows{{L"P1", L""}, {L"P2", L""}, {L"P3", L""}, {L"P4", L""}}), Numbers());
    Tick(n, {L"P3", L"P1", L"P2"});
    Tick(n, {L"P1"}, false);  // already numbered: a beep
    // P3 was ticked first and so has 1. The repeated tick of P1 used up no number, and P4 was not
    // ticked.
    EXPECT_EQ((Rows{{L"P1", L"2"}, {L"P2", L"3"}, {L"P3", L"1"}, {L"P4", L""}}), Numbers());
    n.Stop(true);
    // The ticks are overwritten too: P3 goes back from 1 to 3, and P4 gets its 4 again.
    EXPECT_EQ((Rows{{L"P1", L"1"}, {L"P2", L"2"}, {L"P3", L"3"}, {L"P4", L"4"}}), Numbers());

    // A new object counts from 1 again, and its Start empties the numbers just restored.
    CResearchNumbering no;
    no.Start(list);
    Tick(no, {L"P3", L"P1", L"P2"});
    no.Stop(false);
    EXPECT_EQ((Rows{{L"P1", L"2"}, {L"P2", L"3"}, {L"P3", L"1"}, {L"P4", L""}}), Numbers());
}

TEST_F(Numbering, ADeletedProductIsOfferedAgainAndComesBackWithTheNextNumber) {
    using Ids = std::vector<std::wstring>;
    auto offered = [] {
        Ids ids;
        for (const CString& id : OfferedProducts(L"R1")) ids.push_back(id.Text());
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    Add(g_dbfProductMarketing, {{"IDProductMarketing", L"P3"}});
    Add(g_dbfProductMarketing, {{"IDProductMarketing", L"P5"}});
    // P3 now has a product row but is already in the research, as are P1 and P2, so P5 is the one
    // left to offer.
    EXPECT_EQ((Ids{L"P5"}), offered());
    bool deleted = false;
    // The search ends with the deletion, so the cursor is not read again on the deleted row.
    for (bool on = list.MoveFirst(true); on && !deleted; on = list.MoveNext(true))
        if (Text(list, CDbfMarketingDetail::kIdProductOrQuestion) == L"P1") deleted = list.Delete();
    ASSERT_TRUE(deleted);
    EXPECT_EQ((Ids{L"P1", L"P5"}), offered());
    int next = 3;  // two rows left: the chooser counts on from their number plus one
    AddResearchProducts(L"R1", {CString(L"P1")}, next);
    std::wstring number;
    for (bool on = list.MoveFirst(true); on; on = list.MoveNext(true))
        if (Text(list, CDbfMarketingDetail::kIdProductOrQuestion) == L"P1") number = Text(list, kMrdtNumber);
    // The returning row takes the number passed in and not the 1 it had before.
    EXPECT_EQ(L"3", number);
}

// The entries come as clients, then group 1, then group 2, with an empty type, "1" or "2". They
// are marked by code alone, without looking at the type, so the single stored row for G7 marks
// both the client and the group.
TEST_F(ResearchPage, AddresseesAreClientsAndBothGroupTables) {
    data.Client(L"K1");
    data.Client(L"G7");
    Add(g_dbfClientGroup1, {{"IDGroup", L"G7"}, {"Name", L"Řetězce"}});
    Add(g_dbfClientGroup2, {{"IDGroup", L"V2"}, {"Name", L"Velkoobchod"}});
    Add(g_dbfMarketingClient, {{"IDResearch", L"R1"}, {"IDClient", L"V2"}, {"IDType", L"2"}});
    Add(g_dbfMarketingClient, {{"IDResearch", L"R1"}, {"IDClient", L"G7"}, {"IDType", L"1"}});
    data.Commit();
    std::vector<AddresseeEntry> entries = LoadAddressees(L"R1");
    std::vector<std::wstring> shown;
    for (const AddresseeEntry& e : entries)
        shown.push_back(std::wstring(e.id.Text()) + L"/" + e.type.Text() + (e.marked ? L"+" : L"-"));
    // The group code G7 that equals a client's code marks both entries.
    EXPECT_EQ((std::vector<std::wstring>{L"K1/-", L"G7/+", L"G7/1+", L"V2/2+"}), shown);

    // Unticking the group 2 deletes its row, ticking the client K1 adds one of type empty.
    entries[0].marked = true;
    // The positions follow the order checked above: 0 is the client K1 and 3 is the group V2.
    entries[3].marked = false;
    ApplyAddressees(L"R1", entries);
    std::vector<std::wstring> rows;
    CRecordsetMaster addressees(&g_dbfMarketingClient);
    for (bool on = addressees.MoveFirst(); on; on = addressees.MoveNext())
        rows.push_back(Text(addressees, CDbfMarketingClient::kIdClient) + L"/" +
                       Text(addressees, CDbfMarketingClient::kIdType));
    std::sort(rows.begin(), rows.end());
    // The client entry G7 was marked as well, yet no row of empty type appears for it: its code
    // already had a row, and an entry left as it was writes nothing new.
    EXPECT_EQ((std::vector<std::wstring>{L"G7/1", L"K1/"}), rows);
}

}  // namespace
