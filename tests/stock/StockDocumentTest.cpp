// The stock document rules and commands without windows: what each kind and
// state allows, new documents and their numbers, the close of every kind
// (approval of a draft, posting, the receipt of a move and its refusal), the
// tolerance by which a posting counts as done, scanned codes into a document,
// and the amounts the item entry books onto a line.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "database/SettingValue.h"
#include "stock/ModStock.h"
#include "stock/StockDocRules.h"
#include "stock/StockDocumentActions.h"
#include "tables/StockTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

using namespace stockdoc;
using Line = CDbfStockIODetail;
// Returned by Value when no record matches. It is negative so that a missing row can't pass for a
// row holding 0, a difference the tests rely on: a stock-out down to nothing leaves 0, while a
// refused move leaves no row at all.
constexpr double kGone = -999;

TEST(StockDocRulesTest, EachKindAndStateAllowsWhatItsRuleSays) {
    struct Case {
        int kind;
        std::vector<std::wstring> offered;
    } offered[] = {
        {kIn, {L"Nezpracováno", L"Uzavřeno", L"Návrh"}},
        {kOut, {L"Nezpracováno", L"Uzavřeno"}},
        {kMove, {L"Nezpracováno", L"Uzavřeno"}},
        {kInventory, {L"Nezpracováno", L"Uzavřeno"}},
    };
    // The states are turned into names with the same kind that offered them, and whole vectors are
    // compared, so a changed order fails as well as a missing or extra state.
    for (const Case& c : offered) {
        std::vector<std::wstring> names;
        for (int state : OfferedStockDocStates(c.kind)) names.emplace_back(StockDocStateName(c.kind, state).Text());
        EXPECT_EQ(c.offered, names) << c.kind;
    }

    // One expected row of the rule table. followUp is the state a close leads to: a stock-in goes
    // from draft to unprocessed and from there to closed, while closed and rejected documents
    // point back at themselves.
    struct Rule {
        int kind, state;
        unsigned listLetters;  // A D C
        bool takeAll, fillNew;
        int followUp;
    } rules[] = {
        {kIn, kUnprocessed, kAdd | kDelete | kChange, true, false, kClosed},
        {kIn, kClosed, 0, false, false, kClosed},
        {kIn, kDraft, kAdd | kDelete | kChange, false, false, kUnprocessed},
        {kOut, kUnprocessed, kAdd | kDelete | kChange, true, true, kClosed},
        {kOut, kClosed, 0, false, false, kClosed},
        {kOut, kDraft, kAdd | kDelete, false, false, kWaiting},  // no "Vydat vše" in a draft
        {kInventory, kUnprocessed, kAdd | kChange, false, true, kClosed},
        {kInventory, kClosed, 0, false, false, kClosed},
        {kMove, kUnprocessed, kAdd | kDelete | kChange, true, false, kClosed},
        {kMove, kDraft, kAdd | kDelete, false, false, kWaiting},
        {kMove, kRejected, 0, false, false, kRejected},
        {kStock, kDraft, 0, false, false, kWaiting},
    };
    for (const Rule& r : rules) {
        const StockDocStateRule rule = GetStockDocStateRule(r.kind, r.state);
        // listFlags carries the letters together with other bits such as kListFillNew, so it is
        // masked before the comparison; the fill bit gets its own check below.
        EXPECT_EQ(r.listLetters, rule.listFlags & kModeLetters) << r.kind << "/" << r.state;
        EXPECT_EQ(r.takeAll, (rule.detailFlags & kDetailTakeAll) != 0) << r.kind << "/" << r.state;
        EXPECT_EQ(r.fillNew, (rule.listFlags & kListFillNew) != 0) << r.kind << "/" << r.state;
        EXPECT_EQ(r.followUp, rule.followUp) << r.kind << "/" << r.state;
    }
    // The move shares the stock-in's sort slot.
    EXPECT_EQ(1, GetStockDocKindInfo(kMove).sortSlot);
    EXPECT_EQ(999, GetStockDocKindInfo(kMove).detailMenu);
}

// Posted and requested totals are compared with a margin that differs by kind. The inventory row
// is 0.001 over the request and still fails, so a surplus counts against a posting there just as a
// shortage does.
TEST(StockDocRulesTest, PostingToleranceDependsOnTheKind) {
    struct Case {
        int kind;
        double requested, posted;
        bool done;
    } cases[] = {
        {kOut, 5, 4.9995, true},    // short by less than 0.001
        {kMove, 5, 4.999, false},
        {kIn, 5, 4.999, false},     // differs at the third decimal
        {kIn, 5, 5.0004, true},     // the same to 3 decimals
        {kInventory, 2, 2.001, false},
    };
    for (const Case& c : cases) {
        StockPostingParams p;
        p.RequestedTotal = StockPostingParams::RoundQuantity(c.requested);
        p.PostedTotal = StockPostingParams::RoundQuantity(c.posted);
        EXPECT_EQ(c.done, PostingSucceeded(c.kind, p)) << c.kind << " " << c.posted;
    }
    // In binary doubles 0.1 + 0.2 gives 0.30000000000000004, which is not equal to 0.3. A total
    // summed line by line through AddQuantity must still match a request of 0.3 that was assigned
    // without rounding.
    StockPostingParams sum;
    sum.PostedTotal = StockPostingParams::AddQuantity(StockPostingParams::AddQuantity(0, 0.1), 0.2);
    sum.RequestedTotal = 0.3;
    EXPECT_TRUE(PostingSucceeded(kIn, sum));
}

// Stocks A (mobile) and B; P1, P2, P3 with codes; P1 10 and P2 4 on A, P3 nowhere.
class StockDocumentTest : public testing::Test {
protected:
    // P3 gets a product row and a code but no stock row, which gives the tests a product that is
    // known yet held nowhere. B likewise starts without any stock rows, so whatever is found there
    // later was put there by a posting.
    StockDocumentTest() {
        data.Row(g_dbfStock, {{"IDStock", L"A"}, {"Type", L"L"}});
        data.Row(g_dbfStock, {{"IDStock", L"B"}, {"Type", L"S"}});
        // Only the first element spells out std::pair; the list's type is deduced from it and the
        // other braces convert to that type.
        for (auto [p, code] : {std::pair{L"P1", L"8594001234567"}, {L"P2", L"8594001234574"}, {L"P3", L"8594001234581"}})
            data.Row(g_dbfProduct, {{"IDProduct", p}, {"Name", (std::wstring(L"Name ") + p).c_str()}, {"Code", code}});
        data.Row(g_dbfStockDetail, {{"IDStock", L"A"}, {"IDProduct", L"P1"}, {"StockPcs", L"10"}});
        data.Row(g_dbfStockDetail, {{"IDStock", L"A"}, {"IDProduct", L"P2"}, {"StockPcs", L"4"}});
        data.Commit();
    }

    // Stores a header with its lines and commits them, so the document exists before a module
    // selects it. Quantities are passed as text. The label matters for a move, where it names the
    // target stock; an empty line list leaves a bare header.
    void Document(const wchar_t* stock, const wchar_t* id, const wchar_t* type, const wchar_t* state,
                  std::vector<std::pair<const wchar_t*, const wchar_t*>> lines, const wchar_t* label = L"") {
        data.Row(g_dbfStockIO, {{"IDStock", stock}, {"IDDoc", id}, {"Type", type}, {"State", state}, {"Label", label}});
        for (const auto& [product, pcs] : lines)
            data.Row(g_dbfStockIODetail, {{"IDStock", stock}, {"IDDoc", id}, {"IDProduct", product}, {"StockPcs", pcs}});
        data.Commit();
    }
    // Selects the stock first and then the document, because SelectDocument is given only the id.
    // The checks are EXPECT and not ASSERT, since a fatal assertion returns without a value and
    // this method must return a result.
    CloseResult Close(const wchar_t* stock, const wchar_t* id, int kind, int state) {
        EXPECT_EQ(1, docs.SelectStock(stock, 1));
        EXPECT_EQ(1, docs.SelectDocument(id));
        const CloseResult result = CloseDocument(docs, stocks, kind, state, 1, nullptr);
        // The result decides what happens to the pending changes: a failed close drops them, and
        // both a posting and a mere approval are saved. The tests that read rows after a refusal
        // therefore see the state after the discard.
        if (result == CloseResult::kFailed) Discard();
        else Save();
        return result;
    }
    // Saves through a fresh recordset for each table, so it depends on pending changes belonging
    // to the table and not to the recordset that made them.
    void Save() {
        for (CDatabaseFile* t : Tables()) {
            CRecordsetMaster rs(t);
            EXPECT_EQ(S_OK, rs.SaveTable());
        }
    }
    // The result is ignored on purpose, so a discard that fails shows up only through the values a
    // test reads afterwards.
    void Discard() {
        for (CDatabaseFile* t : Tables()) {
            CRecordsetMaster rs(t);
            (void)rs.DiscardTableChanges();
        }
    }
    // Shared by Save and Discard, so both treat the same set. A table that a close starts to write
    // must be added here, or these helpers will neither save nor drop its changes.
    static std::vector<CDatabaseFile*> Tables() {
        return {&g_dbfStockIO, &g_dbfStockIODetail, &g_dbfStockIOItem, &g_dbfStock, &g_dbfStockDetail, &g_dbfStockItem};
    }
    // Adds one equality criterion for each column number in keys and reads the column from the
    // first match only, so the keys should identify a single row. Without a match it returns
    // kGone.
    static double Value(CDatabaseFile& table, std::map<int, const wchar_t*> keys, int column) {
        CRecordsetMaster rs(&table);
        for (const auto& [key, text] : keys)
            rs.SetCriteria(key, std::make_unique<CCriteriaString>(text, CCriteria::kEqual), 0, false);
        return rs.MoveFirst(true) ? rs.GetField(column).GetDouble() : kGone;
    }
    static std::wstring Text(CDatabaseFile& table, std::map<int, const wchar_t*> keys, int column) {
        CRecordsetMaster rs(&table);
        for (const auto& [key, text] : keys)
            rs.SetCriteria(key, std::make_unique<CCriteriaString>(text, CCriteria::kEqual), 0, false);
        return rs.MoveFirst(true) ? rs.GetField(column).GetText().Text() : L"<none>";
    }
    // In these helpers column 7 takes the stock, 8 the document and 9 the product; the stock table
    // is searched by 7 and 9 alone.
    static double Stock(const wchar_t* stock, const wchar_t* product) {
        return Value(g_dbfStockDetail, {{7, stock}, {9, product}}, CDbfStockDetail::kStockPcs);
    }
    static double LineOf(const wchar_t* stock, const wchar_t* doc, const wchar_t* product) {
        return Value(g_dbfStockIODetail, {{7, stock}, {8, doc}, {9, product}}, Line::kStockPcs);
    }
    static std::wstring HeaderOf(const wchar_t* stock, const wchar_t* doc, int column) {
        return Text(g_dbfStockIO, {{7, stock}, {8, doc}}, column);
    }

    // Members are built in this order, so the recorder and the data exist before the modules are
    // fetched, and they are destroyed in reverse. The modules are held by reference and not owned
    // by the fixture.
    MessageBoxRecorder boxes;
    SalesData data;
    CModStock& docs = StockDocumentsModule();
    CModStock& stocks = StockModule();
};

TEST_F(StockDocumentTest, NewDocumentsTakeTheStateAndTheKindsNumber) {
    const CString draft = NewDocument(docs, kIn, kDraft, L"A");
    ASSERT_FALSE(draft.IsEmpty());
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(0, std::wstring(draft.Text()).rfind(L"SI", 0)) << draft.Text();
    EXPECT_EQ(L"D", HeaderOf(L"A", draft.Text(), CDbfStockIO::kState));
    EXPECT_EQ(L"I", HeaderOf(L"A", draft.Text(), CDbfStockIO::kType));
    // A template set for the kind wins over the default.
    ASSERT_TRUE(CSettingValue(kStockIdTemplatePath, L"StockMoveIdTemplate").SetString(L"MV#J4"));
    // The digit ending the template sets the width of the number, so MV#J4 gives MV0001 for the
    // first move.
    EXPECT_STREQ(L"MV0001", NewDocument(docs, kMove, kUnprocessed, L"A").Text());
    ASSERT_TRUE(CSettingValue(kStockIdTemplatePath, L"StockMoveIdTemplate").SetString(L""));
    EXPECT_EQ(0, std::wstring(NewDocument(docs, kMove, kUnprocessed, L"A").Text()).rfind(L"SM", 0));
}

// P1 goes from 10 to 12.5 on its existing row, while P3 has no row on A, so the posting has to
// create one holding 3.
TEST_F(StockDocumentTest, StockInCloseRaisesTheStockAndClosesTheDocument) {
    Document(L"A", L"SI0001", L"I", L"P", {{L"P1", L"2.5"}, {L"P3", L"3"}});
    EXPECT_EQ(CloseResult::kPosted, Close(L"A", L"SI0001", kIn, kUnprocessed));
    EXPECT_DOUBLE_EQ(12.5, Stock(L"A", L"P1"));
    EXPECT_DOUBLE_EQ(3, Stock(L"A", L"P3"));
    EXPECT_EQ(L"C", HeaderOf(L"A", L"SI0001", CDbfStockIO::kState));
}

// The first close turns D into P and leaves P1 at 10. The second is called with the new state and
// posts 10 + 5 = 15; posting at approval too would have given 20.
TEST_F(StockDocumentTest, DraftCloseOnlyApprovesAndTheLaterClosePostsOnce) {
    Document(L"A", L"SI0002", L"I", L"D", {{L"P1", L"5"}});
    EXPECT_EQ(CloseResult::kApproved, Close(L"A", L"SI0002", kIn, kDraft));
    EXPECT_EQ(L"P", HeaderOf(L"A", L"SI0002", CDbfStockIO::kState));
    EXPECT_DOUBLE_EQ(10, Stock(L"A", L"P1"));
    EXPECT_EQ(CloseResult::kPosted, Close(L"A", L"SI0002", kIn, kUnprocessed));
    EXPECT_DOUBLE_EQ(15, Stock(L"A", L"P1"));
    EXPECT_EQ(L"C", HeaderOf(L"A", L"SI0002", CDbfStockIO::kState));
}

// The receipt's number is the move's with SM replaced by SC, and its label names the source stock
// A. P1 splits 10 into 6 and 4, P2 splits 4 into 2.5 and 1.5, and both rows on B are new.
TEST_F(StockDocumentTest, MoveCloseMakesTheClosedReceiptInTheTarget) {
    Document(L"A", L"SM0012001", L"M", L"P", {{L"P1", L"4"}, {L"P2", L"1.5"}}, L"B");
    EXPECT_EQ(CloseResult::kPosted, Close(L"A", L"SM0012001", kMove, kUnprocessed));
    EXPECT_EQ(L"C", HeaderOf(L"A", L"SM0012001", CDbfStockIO::kState));
    EXPECT_EQ(L"C", HeaderOf(L"B", L"SC0012001", CDbfStockIO::kType));
    EXPECT_EQ(L"C", HeaderOf(L"B", L"SC0012001", CDbfStockIO::kState));
    EXPECT_EQ(L"A", HeaderOf(L"B", L"SC0012001", CDbfStockIO::kLabel));
    EXPECT_DOUBLE_EQ(4, LineOf(L"B", L"SC0012001", L"P1"));
    EXPECT_DOUBLE_EQ(1.5, LineOf(L"B", L"SC0012001", L"P2"));
    EXPECT_DOUBLE_EQ(6, Stock(L"A", L"P1"));
    EXPECT_DOUBLE_EQ(2.5, Stock(L"A", L"P2"));
    EXPECT_DOUBLE_EQ(4, Stock(L"B", L"P1"));
    EXPECT_DOUBLE_EQ(1.5, Stock(L"B", L"P2"));
}

// The number the receipt would take already belongs to an open stock-in on B. That document must
// keep its type and its single line, and neither stock may change, so the move can't be merged
// into it.
TEST_F(StockDocumentTest, MoveIntoAnOpenDocumentOfTheReceiptsNumberFailsAndPostsNothing) {
    Document(L"B", L"SC0012001", L"I", L"P", {{L"P2", L"7"}});
    Document(L"A", L"SM0012001", L"M", L"P", {{L"P1", L"4"}}, L"B");
    EXPECT_EQ(CloseResult::kFailed, Close(L"A", L"SM0012001", kMove, kUnprocessed));
    EXPECT_EQ(L"P", HeaderOf(L"A", L"SM0012001", CDbfStockIO::kState));
    EXPECT_EQ(L"I", HeaderOf(L"B", L"SC0012001", CDbfStockIO::kType));
    EXPECT_DOUBLE_EQ(7, LineOf(L"B", L"SC0012001", L"P2"));
    EXPECT_DOUBLE_EQ(kGone, LineOf(L"B", L"SC0012001", L"P1"));
    EXPECT_DOUBLE_EQ(10, Stock(L"A", L"P1"));
    EXPECT_DOUBLE_EQ(kGone, Stock(L"B", L"P1"));
}

// Six pieces are asked for with four on hand. After the refusal the line is cut from 6 to 4 and
// the second close posts 4 - 4 = 0, leaving the stock row in place with zero.
TEST_F(StockDocumentTest, ShortStockOutFailsAndCanBeLimitedToTheStock) {
    Document(L"A", L"SO0001", L"O", L"P", {{L"P2", L"6"}});
    // A shortage fails this close: the stock-out's options ask for the whole quantity.
    EXPECT_EQ(CloseResult::kFailed, Close(L"A", L"SO0001", kOut, kUnprocessed));
    EXPECT_DOUBLE_EQ(4, Stock(L"A", L"P2"));
    EXPECT_EQ(L"P", HeaderOf(L"A", L"SO0001", CDbfStockIO::kState));
    // Close has already put the documents module on stock A, so only the document is selected
    // again here; the stocks module is set to A separately before the limit.
    ASSERT_EQ(1, docs.SelectDocument(L"SO0001"));
    ASSERT_EQ(1, stocks.SelectStock(L"A", 1));
    EXPECT_EQ(1, docs.LimitDocumentToStock());
    Save();
    EXPECT_DOUBLE_EQ(4, LineOf(L"A", L"SO0001", L"P2"));
    EXPECT_EQ(CloseResult::kPosted, Close(L"A", L"SO0001", kOut, kUnprocessed));
    EXPECT_DOUBLE_EQ(0, Stock(L"A", L"P2"));
}

// The scans act on the document selected beforehand and build on one another: 1, then 2, then 2 +
// 5 = 7 from the count in (37), then 8. In the longer codes the 13-digit product code is padded
// with a leading zero to 14 digits.
TEST_F(StockDocumentTest, ScannedCodesAddToTheProductsLine) {
    Document(L"A", L"SI0003", L"I", L"P", {});
    ASSERT_EQ(1, docs.SelectStock(L"A", 1));
    ASSERT_EQ(1, docs.SelectDocument(L"SI0003"));
    struct Case {
        const wchar_t* text;
        int addAny;
        ScanResult result;
        double line;  // P1's line after the scan
    } cases[] = {
        {L"8594001234567", 1, ScanResult::kNewLine, 1},
        {L"8594001234567", 1, ScanResult::kAddedToLine, 2},
        {L"(02)08594001234567(37)5", 1, ScanResult::kAddedToLine, 7},
        {L"(01)08594001234567(3104)000004", 1, ScanResult::kAddedToLine, 8},  // 0.0004 counts as 1
        {L"nothing", 1, ScanResult::kNoProduct, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, AddScannedCode(docs, stocks, c.text, c.addAny, nullptr)) << c.text;
        EXPECT_DOUBLE_EQ(c.line, LineOf(L"A", L"SI0003", L"P1")) << c.text;
    }
    // Without "any product", a product the stock has none of is refused with its name.
    EXPECT_EQ(ScanResult::kNotOnStock, AddScannedCode(docs, stocks, L"8594001234581", 0, nullptr));
    // Fatal, because the next line indexes the first box. A count of one also shows that the
    // earlier scans, including the unknown code, opened no message box.
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Produkt Name P3 není přiřazen k vybranému skladu!", boxes.Shown()[0].text);
    EXPECT_DOUBLE_EQ(kGone, LineOf(L"A", L"SI0003", L"P3"));
}

TEST_F(StockDocumentTest, ItemEntryBooksWithinTheRuleLimits) {
    // Written directly because Document sets no ReqPcs, and the upper limit is measured against
    // it: 8 booked of 10 required.
    data.Row(g_dbfStockIODetail,
             {{"IDStock", L"A"}, {"IDDoc", L"SI0004"}, {"IDProduct", L"P1"}, {"StockPcs", L"8"}, {"ReqPcs", L"10"}});
    data.Commit();
    CRecordsetMaster line(&g_dbfStockIODetail);
    line.SetCriteria(Line::kIdDoc, std::make_unique<CCriteriaString>(L"SI0004", CCriteria::kEqual), 0, true);
    ASSERT_TRUE(line.MoveFirst(true));
    const unsigned inP = GetStockDocStateRule(kIn, kUnprocessed).detailFlags;
    const unsigned outP = GetStockDocStateRule(kOut, kUnprocessed).detailFlags;
    // applied is the return value, 1 when the amount was booked and 0 when it was refused; after
    // is the line's quantity following the step.
    struct Step {
        const wchar_t* typed;
        bool cancel;
        unsigned flags;
        int applied;
        double after;
    } steps[] = {
        {L"2", false, inP, 1, 10},
        {L"3", false, inP, 0, 10},    // above the requirement
        {L"10", true, inP, 1, 0},
        {L"1", true, inP, 0, 0},      // below zero
        {L"abc", false, inP, 1, 0},   // no number applies 0
        {L"12", false, outP, 1, 12},  // a stock-out may go above
    };
    // Each step starts from the quantity the previous one left: 8 + 2 = 10, 10 + 3 refused, 10 -
    // 10 = 0, 0 - 1 refused, then 0 + 12 = 12 under the stock-out's flags. Reordering the rows
    // changes the expected values.
    for (const Step& s : steps) {
        EXPECT_EQ(s.applied, ApplyItemAmount(line, ParseItemAmount(s.typed), s.cancel, s.flags)) << s.typed;
        EXPECT_DOUBLE_EQ(s.after, line.GetField(Line::kStockPcs).GetDouble()) << s.typed;
    }
    // The text carries the size of the difference without a sign, and extra tells its direction:
    // 12 of 10 is 2.00 too many, 8.5 of 10 leaves 1.50 to go. The second call must also reset the
    // flag, which is still true from the first.
    bool extra = false;
    EXPECT_STREQ(L"2.00", RemainingText(10, 12, &extra).Text());
    EXPECT_TRUE(extra);
    EXPECT_STREQ(L"1.50", RemainingText(10, 8.5, &extra).Text());
    EXPECT_FALSE(extra);
    // Surrounding spaces are skipped and the minus sign is kept, so parsing itself does not reject
    // a negative amount.
    EXPECT_EQ(-4, ParseItemAmount(L" -4 "));
}

}  // namespace
