// Questionnaires at a visit: the answers created on the visit's day, each
// question type's display and stored form, and the answers that keep the
// visit open.
#include <gtest/gtest.h>

#include <string>

#include "tables/MarketingTables.h"
#include "tests/visits/VisitWorld.h"
#include "visits/FormQuestionaireList.h"
#include "visits/Questionnaire.h"

namespace {

using questionnaire::Kind;

// A question is two rows, its definition and its link to a research, so it takes part in a visit
// when the link names MR1, the research in the page's scope. Tests add questions and choices first
// and then call Open, which commits them, starts the visit and lets the page create the answers.
// Row and Data afterwards read the answer table through cursors of their own, so they show what
// was stored and not what the page displays.
struct QuestionWorld : VisitWorld {
    CString visit;
    // The flags text carries the question's type in its first letter and may carry an R for
    // read-only, as in "SR".
    void Question(const wchar_t* id, const wchar_t* flags, const wchar_t* research = L"MR1") {
        data.Row(g_dbfQuestion, {{"IDQuestion", id}, {"Name", id}, {"Flags", flags}});
        data.Row(g_dbfMarketingDetail, {{"IDResearch", research}, {"IDProductOrQuestion", id}, {"IDType", L"Q"}});
    }
    void Choice(const wchar_t* question, const wchar_t* item, const wchar_t* name) {
        data.Row(g_dbfQuestionSel, {{"IDQuestion", question}, {"IDItem", item}, {"Name", name}});
    }
    // Today's visit at K1 and its questionnaire page, filled with the create flag.
    void Open(CFormQuestionaireList& page, bool create = true) {
        data.Commit();
        // The visit is started once and its identifier kept, so a second Open in the same test
        // would fill a page for the same visit.
        if (visit.IsEmpty()) {
            EXPECT_TRUE(g_formVisitDetail.StartVisit(L"", L"K1", L"H1", L"", L""));
            visit = g_formVisitDetail.VisitId();
        }
        page.m_scope = {visit, CString(L"K1"), CString(L"MR1")};
        (void)page.FillQuestionairePage(create);
    }
    // The list position of the answer to the question (answers not yet saved come newest first).
    static int Row(const wchar_t* question) {
        // Returns -1 when the question has no answer row.
        CRecordsetMaster answers(&g_dbfQuestionaire);
        int row = 0;
        for (bool on = answers.MoveFirst(); on; on = answers.MoveNext(), ++row)
            if (answers.GetField(10).GetText().Equals(question)) return row;
        return -1;
    }
    // Gives "-" when the table ends before the row, which keeps a missing answer apart from an
    // empty one. The characters are narrowed one by one, so it suits plain ASCII answers such as
    // "2.5000".
    static std::string Data(int row) {
        CRecordsetMaster answers(&g_dbfQuestionaire);
        bool on = answers.MoveFirst();
        for (int i = 0; on && i < row; ++i) on = answers.MoveNext();
        if (!on) return "-";
        const CString text = answers.GetField(11).GetText();
        return std::string(text.Text(), text.Text() + text.Length());
    }
};

TEST(Questionnaire, TodaysVisitGetsEmptyAnswersAndStaysOpenUntilAllAreGiven) {
    QuestionWorld world;
    world.Question(L"Q1", L"S");
    world.Question(L"Q2", L"I");
    world.Question(L"Q3", L"S");
    world.Question(L"QX", L"S", L"MR2");  // another research's question
    CFormQuestionaireList page;
    world.Open(page);
    // The count is 3 and not 4 because QX belongs to MR2.
    EXPECT_EQ(3, questionnaire::FillAnswers(page.m_scope, false));
    EXPECT_EQ("", QuestionWorld::Data(0));
    EXPECT_TRUE(page.WriteAnswer(0, L"ano"));
    EXPECT_TRUE(page.WriteAnswer(2, L"ne"));
    // Rows 0 and 2 are answered, which leaves position 1 as the first missing one.
    EXPECT_EQ(1, questionnaire::FirstMissingAnswer(page.m_scope));
    // Earlier message boxes are dropped, so the count of one below belongs to Validate.
    world.boxes.Forget();
    EXPECT_EQ(0, page.Validate());
    ASSERT_EQ(1u, world.boxes.Shown().size());
    EXPECT_EQ(L"Zadejte odpovědi na všechny otázky !", world.boxes.Shown()[0].text);
    EXPECT_TRUE(page.WriteAnswer(1, L"12"));
    EXPECT_EQ(1, page.Validate());
    // Filling again creates nothing more.
    EXPECT_EQ(3, questionnaire::FillAnswers(page.m_scope, true));
}

TEST(Questionnaire, AReadOnlyQuestionDoesNotKeepTheVisitOpen) {
    QuestionWorld world;
    world.Question(L"Q1", L"SR");
    world.Question(L"Q2", L"S");
    CFormQuestionaireList page;
    world.Open(page);
    // Positions are looked up by question because new answers are not listed in the order the
    // questions were added.
    const int readOnly = QuestionWorld::Row(L"Q1"), open = QuestionWorld::Row(L"Q2");
    EXPECT_FALSE(page.WriteAnswer(readOnly, L"x"));  // read-only: not written
    EXPECT_EQ("", QuestionWorld::Data(readOnly));
    world.boxes.Forget();
    // Q2 is still empty, so the page refuses with 0.
    EXPECT_EQ(0, page.Validate());
    (void)world.boxes.Shown();
    EXPECT_TRUE(page.WriteAnswer(open, L"ano"));
    // Q1 is still empty here, yet the page accepts: a read-only question is not counted as
    // missing.
    EXPECT_EQ(1, page.Validate());
}

TEST(Questionnaire, EachTypeShowsAndStoresItsOwnForm) {
    QuestionWorld world;
    world.Question(L"QB", L"B");
    world.Question(L"QC", L"C");
    world.Question(L"QF", L"F");
    world.Question(L"QI", L"I");
    world.Choice(L"QC", L"1", L"Ano");
    world.Choice(L"QC", L"2", L"Ne");
    CFormQuestionaireList page;
    world.Open(page);
    const int b = QuestionWorld::Row(L"QB"), c = QuestionWorld::Row(L"QC"), f = QuestionWorld::Row(L"QF"),
              i = QuestionWorld::Row(L"QI");
    // Data given -1 would not step at all and would read the first row, so a missing answer has to
    // stop the test here.
    ASSERT_TRUE(b >= 0 && c >= 0 && f >= 0 && i >= 0);
    // Yes/no: unset shows 0 and still keeps the visit open; a click stores 1, the next 0.
    EXPECT_EQ(L"0", std::wstring(page.ShownAnswer(b).Text()));
    EXPECT_GE(questionnaire::FirstMissingAnswer(page.m_scope), 0);
    // A yes/no answer is flipped from its stored value, so the click passes no text.
    EXPECT_TRUE(page.WriteAnswer(b, nullptr));
    EXPECT_EQ("1", QuestionWorld::Data(b));
    EXPECT_TRUE(page.WriteAnswer(b, nullptr));
    EXPECT_EQ("0", QuestionWorld::Data(b));
    // Choice: an unmatched code shows "<žádný>"; a chosen name stores its code.
    EXPECT_EQ(L"<žádný>", std::wstring(page.ShownAnswer(c).Text()));
    EXPECT_TRUE(page.WriteAnswer(c, L"Ne"));
    // "Ne" is the name of the item with code 2, and the code is what gets stored.
    EXPECT_EQ("2", QuestionWorld::Data(c));
    EXPECT_EQ(L"Ne", std::wstring(page.ShownAnswer(c).Text()));
    EXPECT_TRUE(page.WriteAnswer(c, L"<žádný>"));
    EXPECT_EQ("", QuestionWorld::Data(c));
    // Decimal: "2,5" stores 2.5000 and shows 2.5.
    EXPECT_TRUE(page.WriteAnswer(f, L"2,5"));
    EXPECT_EQ("2.5000", QuestionWorld::Data(f));
    EXPECT_EQ(L"2.5", std::wstring(page.ShownAnswer(f).Text()));
    // Whole number.
    EXPECT_TRUE(page.WriteAnswer(i, L"17ks"));
    // The digits at the start are kept and the unit after them is dropped: "17ks" gives 17.
    EXPECT_EQ("17", QuestionWorld::Data(i));
}

TEST(Questionnaire, TypesAndTheirTexts) {
    // The first letter decides the kind, and a missing or unknown one means text. R makes a
    // question read-only when it comes after the first letter: "BR" and "Cx R" are read-only,
    // while "R" alone is an ordinary text question.
    struct Case {
        const wchar_t* flags;
        Kind kind;
        bool readOnly;
    } cases[] = {{L"B", Kind::kYesNo, false}, {L"C", Kind::kChoice, false}, {L"F", Kind::kDecimal, false},
                 {L"I", Kind::kWhole, false}, {L"d", Kind::kDate, false},   {L"t", Kind::kTime, false},
                 {L"S", Kind::kText, false},  {L"", Kind::kText, false},    {L"BR", Kind::kYesNo, true},
                 {L"R", Kind::kText, false},  {L"Cx R", Kind::kChoice, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flags, c.flags + wcslen(c.flags)));
        EXPECT_EQ(c.kind, questionnaire::KindOf(c.flags));
        EXPECT_EQ(c.readOnly, questionnaire::IsReadOnly(c.flags));
    }
    // The time part is cut from a date answer, and a text that is no date shows as empty instead
    // of failing.
    EXPECT_EQ(L"24.12.2026", std::wstring(questionnaire::DisplayText(Kind::kDate, CString(L"2026-12-24 10:30:00"), {}).Text()));
    EXPECT_EQ(L"", std::wstring(questionnaire::DisplayText(Kind::kDate, CString(L"nesmysl"), {}).Text()));
    EXPECT_EQ(L"10:30:00", std::wstring(questionnaire::DisplayText(Kind::kTime, CString(L"10:30:00"), {}).Text()));
    // An empty decimal stays empty; storing 0.0000 would make the question look answered.
    EXPECT_EQ(L"", std::wstring(questionnaire::StoredText(Kind::kDecimal, L"").Text()));
}

// The visit starts today, so the create flag passed as false is what plays the old visit. With no
// answers there is nothing to miss, and Validate lets the page go.
TEST(Questionnaire, AnOldVisitGainsNoAnswers) {
    QuestionWorld world;
    world.Question(L"Q1", L"S");
    CFormQuestionaireList page;
    world.Open(page, false);
    EXPECT_EQ(0, questionnaire::FillAnswers(page.m_scope, false));
    EXPECT_FALSE(page.FillQuestionairePage(false));
    EXPECT_EQ(1, page.Validate());
}

}  // namespace
