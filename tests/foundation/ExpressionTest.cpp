/*
 * Runs arithmetic texts through three stages: LexExpression makes a chain of tokens,
 * ParseExpression turns it into a list of items, and EvaluateExpression reduces that list to a
 * double. Calculate joins the stages and records where a text stopped, so the tables can tell a
 * scanner refusal from a parser refusal. Two tests go beneath it, one walking the token chain, the
 * other giving the evaluator lists built by hand. The caller owns both chains and releases tokens
 * with delete and items with FreeExprItems.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Expression.h"

namespace {

struct Outcome {
    int scanError = -1;                      // position, or -1
    // The parser reports -1 as a start when the tokens run out, so the mark for "not set" has to
    // be another number.
    int parseStart = -2, parseEnd = -2;  // of the failing token; -2 when parsing was not reached or succeeded
    bool parsed = false;
    double value = 0;
};

Outcome Calculate(const std::wstring& text) {
    Outcome o;
    int position = 0;
    LEXel* tokens = LexExpression(text.c_str(), &o.scanError, &position);
    // A null chain does not say why: scanError is -1 for a blank text and a position for a refused
    // one.
    if (!tokens) return o;
    // The end goes in before the start; both are int pointers, so the compiler would not notice a
    // swap.
    ExprItem* items = ParseExpression(tokens, &o.parseEnd, &o.parseStart);
    // The tokens are gone before the items are evaluated, so an item may not point into them.
    delete tokens;
    if (!items) return o;
    o.parsed = true;
    o.value = EvaluateExpression(items);
    FreeExprItems(items);
    return o;
}

}  // namespace

TEST(Expression, Values) {
    // Equal operators group from the left: 10-2-3 is 5, where grouping from the right would give
    // 11, and 8/4/2 is 1 instead of 4. Division by zero counts as 0, so 5/0+1 goes on to 1.
    const struct {
        const wchar_t* text;
        double value;
    } cases[] = {
        {L"2*12+3", 27},  {L"(10-2)/4", 2}, {L"1.5*2", 3},    {L".5+1", 1.5},  {L"10-2-3", 5},
        {L"8/4/2", 1},    {L"-(-3)", 3},    {L"--5", 5},      {L"5/0+1", 1},   {L" 7\t", 7},
        {L"2*-3", -6},    {L"2+3*4", 14},   {L"(2+3)*4", 20}, {L"1-(2-3)", 2}, {L"0.25*4", 1},
    };
    for (const auto& c : cases) {
        Outcome o = Calculate(c.text);
        ASSERT_TRUE(o.parsed) << testing::PrintToString(std::wstring(c.text));
        EXPECT_DOUBLE_EQ(c.value, o.value) << testing::PrintToString(std::wstring(c.text));
    }
}

TEST(Expression, ScannerErrors) {
    // A number may take 199 characters, its point included, and the error is the first one too
    // many: 199 for 200 digits, 2 + 199 = 201 behind "1+", and 199 again behind "0.", which uses
    // up two places itself.
    const std::wstring digits199(199, L'7'), digits200(200, L'7'), digits250(250, L'7');
    const struct {
        std::wstring text;
        int position;
    } cases[] = {
        {L"12a", 2}, {L"5.", 2},   {L"5.x", 2}, {L"a", 0},       {L"5%", 1}, {L"1,5", 1},
        {L"1 ?", 2}, {L"2*x", 2},  {L"5. ", 2}, {L"3.2e5", 3},
        {digits200, 199}, {digits250, 199}, {L"1+" + digits250, 201}, {L"0." + digits250, 199},
        {L"", -1},  {L"  \t ", -1},  // nothing to scan: no tokens, no error position
    };
    for (const auto& c : cases) {
        // Neither value is a possible answer, so the -1 expected for blank texts must be written
        // by the scanner.
        int error = -7, position = -7;
        LEXel* tokens = LexExpression(c.text.c_str(), &error, &position);
        EXPECT_EQ(nullptr, tokens) << testing::PrintToString(c.text.substr(0, 20));
        delete tokens;
        EXPECT_EQ(c.position, error) << testing::PrintToString(c.text.substr(0, 20));
    }
    // 199 digits are still a number.
    Outcome o = Calculate(digits199);
    ASSERT_TRUE(o.parsed);
    EXPECT_GT(o.value, 7e197);
}

TEST(Expression, ParseErrors) {
    const struct {
        const wchar_t* text;
        // The end is exclusive, and a token starts where the one before it ended, blanks included:
        // in "1 2" the second number is 1 to 3. When the tokens run out the pair is -1, 0.
        int start, end;
    } cases[] = {
        {L"+5", 0, 1},
        {L"(1+2", -1, 0},   // missing ")": the chain ended
        {L"2*", -1, 0},
        {L"1.2.3", 3, 5},   // the numbers 1.2 and .3: the second is left over
        {L"1 2", 1, 3},
        {L"()", 1, 2},
        {L"1)", 1, 2},
        {L"12(3)", 2, 3},
        {L"1+*2", 2, 3},
    };
    for (const auto& c : cases) {
        Outcome o = Calculate(c.text);
        EXPECT_EQ(-1, o.scanError) << testing::PrintToString(std::wstring(c.text));
        EXPECT_FALSE(o.parsed) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(c.start, o.parseStart) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(c.end, o.parseEnd) << testing::PrintToString(std::wstring(c.text));
    }
}

TEST(Expression, TokensKnowTheirPlaceAndText) {
    int error = 0;
    LEXel* tokens = LexExpression(L"12 + (3.5)", &error, nullptr);
    ASSERT_NE(nullptr, tokens);
    const struct {
        // The ranges join without gaps, so " +" is 2 to 4. Numbers read back with two decimals: 12
        // becomes 12.00.
        int type, start, end;
        const wchar_t* text;
    } expected[] = {
        {LEXel::kNumber, 0, 2, L"12.00"}, {LEXel::kPlus, 2, 4, L"+"},  {LEXel::kOpen, 4, 6, L"("},
        {LEXel::kNumber, 6, 9, L"3.50"},  {LEXel::kClose, 9, 10, L")"},
    };
    const LEXel* t = tokens;
    for (const auto& e : expected) {
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(e.type, t->type);
        EXPECT_EQ(e.start, t->start);
        EXPECT_EQ(e.end, t->end);
        wchar_t text[LEXel::kTextSize] = {};
        int n = t->GetText(text);
        EXPECT_EQ(static_cast<int>(wcslen(e.text)), n);
        EXPECT_STREQ(e.text, text);
        t = t->next;
    }
    EXPECT_EQ(nullptr, t);
    delete tokens;
}

TEST(Expression, EvaluationOfOddLists) {
    // Builds from the back, so each new head links to the item made before it and the order is
    // kept. An empty vector gives null, which must evaluate to 0.
    auto list = [](std::vector<ExprItem> items) {
        ExprItem* head = nullptr;
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            ExprItem* item = new ExprItem(*it);
            item->next = head;
            head = item;
        }
        return head;
    };
    const ExprItem five{ExprItem::kNumber, 0, 5, nullptr}, three{ExprItem::kNumber, 0, 3, nullptr};
    // Operands come before their operator: 5, 3, subtract is 5 - 3 = 2. Without an operator the
    // last number is the result.
    const ExprItem sub{ExprItem::kOperator, ExprItem::kSubtract, 0, nullptr};
    const ExprItem neg{ExprItem::kOperator, ExprItem::kNegate, 0, nullptr};
    const ExprItem odd{7, 0, 0, nullptr};
    const struct {
        std::vector<ExprItem> items;
        double value;
    } cases[] = {
        {{five, three, sub}, 2}, {{three, sub}, -3},  // a missing left operand is 0
        {{sub}, 0},              {{five, neg}, -5},
        {{neg}, 0},              {{five, odd, three}, 0},  // an unknown item ends with 0
        {{five, three}, 3},      {{}, 0},
    };
    for (const auto& c : cases) {
        ExprItem* items = list(c.items);
        EXPECT_DOUBLE_EQ(c.value, EvaluateExpression(items));
        FreeExprItems(items);
    }
}

TEST(Expression, LongAndDeepTextsNeitherCrashNorCrawl) {
    std::wstring sum = L"1";
    for (int i = 0; i < 100000; ++i) sum += L"+1";
    Outcome o = Calculate(sum);
    ASSERT_TRUE(o.parsed);
    EXPECT_DOUBLE_EQ(100001, o.value);

    // Deep nesting is refused at the token where it goes too deep.
    for (const wchar_t* open : {L"(", L"-"}) {
        std::wstring deep;
        for (int i = 0; i < 100000; ++i) deep += open;
        deep += L"1";
        o = Calculate(deep);
        EXPECT_FALSE(o.parsed);
        // The 256 openers at positions 0 to 255 are accepted and the next one is refused; the 200
        // levels below stay within that.
        EXPECT_EQ(256, o.parseStart);
    }
    std::wstring nested = std::wstring(200, L'(') + L"4" + std::wstring(200, L')');
    o = Calculate(nested);
    ASSERT_TRUE(o.parsed);
    EXPECT_DOUBLE_EQ(4, o.value);
}
