// Criteria: every operator of every kind against one row, chains, lookups in
// another table, and the aggregates of the distinct kind.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "database/Criteria.h"
#include "tests/database/MasterRows.h"

using namespace testtables;

namespace {

// Takes day, month and year in that order, as the dates are written in the rows. Seconds,
// milliseconds and weekday stay zero from the empty SYSTEMTIME, so a criterion built from a bare
// date stands at midnight.
CDateTime Day(int d, int m, int y, int hour = 0, int minute = 0) {
    SYSTEMTIME t = {};
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(m);
    t.wDay = static_cast<WORD>(d);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    return CDateTime::FromSystemTime(t);
}

// Asks a criterion directly about one field, without installing it as the master's filter, so a
// result comes from Match alone and not from how the master walks its rows.
class CriteriaTest : public MasterRowsTest {
protected:
    // The criterion's Match on one column of the row with the IdClient.
    bool MatchOn(const wchar_t* id, int column, CCriteria& c) {
        // The master has to stand on the row first, because the field is then taken from its
        // current row.
        Reach(id);
        return c.Match(master.GetField(column), &master);
    }
};

using Make = std::function<std::unique_ptr<CCriteria>()>;

// The operators are given as bare numbers here: 0 to 5 are <, <=, >, >=, = and <>, 6 and 7 a mask
// and its negation, 8 a prefix and 13 the list test. A code that a kind has no test for, such as 6
// on an integer or 9 on a text, must answer false and not fail.
TEST_F(CriteriaTest, EveryOperatorOfEveryKind) {
    Add(L"R1", {{kName, L"ABC"}, {kQty, L"5"}, {kRate, L"1.5"}, {kCreated, L"5.3.2014 15:30:00"}});
    // The helpers return makers, not criteria, so each case builds a fresh criterion only when its
    // turn comes, after its value is in the column.
    auto S = [](const wchar_t* t, int op) -> Make {
        return [=]() -> std::unique_ptr<CCriteria> { return std::make_unique<CCriteriaString>(t, op); };
    };
    auto I = [](int v, int op) -> Make {
        return [=]() -> std::unique_ptr<CCriteria> { return std::make_unique<CCriteriaInt>(v, op); };
    };
    auto D = [](double v, int op) -> Make {
        return [=]() -> std::unique_ptr<CCriteria> { return std::make_unique<CCriteriaDouble>(v, op); };
    };
    auto T = [](CDateTime v, int op) -> Make {
        return [=]() -> std::unique_ptr<CCriteria> { return std::make_unique<CCriteriaDate>(v, 0, op); };
    };
    // The two wildcards treat case differently: A*C accepts "ac", while A_C rejects it. With the
    // prefix operator a mask needs to cover only the start, so A#C accepts "A9C1" and leaves the
    // final 1 over.
    struct Case {
        const char* what;
        int column;
        // A value stays in the row for the cases after it. Cases that rely on the added name "ABC"
        // must therefore come before the first one that writes kName.
        const wchar_t* value;  // set into the column first (null: as added)
        Make make;
        bool expected;
    } cases[] = {
        {"text <", kName, nullptr, S(L"ABD", 0), true},
        {"text < equal", kName, nullptr, S(L"ABC", 0), false},
        {"text <=", kName, nullptr, S(L"ABC", 1), true},
        {"text >", kName, nullptr, S(L"ABB", 2), true},
        {"text >= ", kName, nullptr, S(L"ABD", 3), false},
        {"text = is case-sensitive", kName, nullptr, S(L"abc", 4), false},
        {"text =", kName, nullptr, S(L"ABC", 4), true},
        {"text <>", kName, nullptr, S(L"ABC", 5), false},
        {"mask A*C on ac", kName, L"ac", S(L"A*C", 6), true},
        {"mask A*C on ABBC", kName, L"ABBC", S(L"A*C", 6), true},
        {"mask A*C on ACD", kName, L"ACD", S(L"A*C", 6), false},
        {"mask A_C on ABC", kName, L"ABC", S(L"A_C", 6), true},
        {"mask A_C on ABBC", kName, L"ABBC", S(L"A_C", 6), false},
        {"mask A_C on ac", kName, L"ac", S(L"A_C", 6), false},
        {"not mask", kName, L"ACD", S(L"A*C", 7), true},
        {"prefix on abcd", kName, L"abcd", S(L"ABC", 8), true},
        {"prefix on ABC", kName, L"ABC", S(L"ABC", 8), true},
        {"prefix on AB", kName, L"AB", S(L"ABC", 8), false},
        {"prefix # mask", kName, L"A9C1", S(L"A#C", 8), true},
        {"occurs in: B", kName, L"B", S(L"A;B;C", 13), true},
        {"occurs in: A;B", kName, L"A;B", S(L"A;B;C", 13), true},
        {"occurs in: D", kName, L"D", S(L"A;B;C", 13), false},
        {"text: distinct code", kName, L"B", S(L"B", 9), false},
        {"int <", kQty, nullptr, I(6, 0), true},
        {"int <=", kQty, nullptr, I(4, 1), false},
        {"int >", kQty, nullptr, I(5, 2), false},
        {"int >=", kQty, nullptr, I(5, 3), true},
        {"int =", kQty, nullptr, I(5, 4), true},
        {"int <>", kQty, nullptr, I(5, 5), false},
        {"int: mask code", kQty, nullptr, I(5, 6), false},
        {"double <", kRate, nullptr, D(2.0, 0), true},
        {"double =", kRate, nullptr, D(1.5, 4), true},
        {"double >", kRate, nullptr, D(1.4, 2), true},
        {"double <>", kRate, nullptr, D(1.5, 5), false},
        {"double: prefix code", kRate, nullptr, D(1.5, 8), false},
        {"date = ignores the time", kCreated, nullptr, T(Day(5, 3, 2014), 4), true},
        {"date = with a time in the criterion", kCreated, nullptr, T(Day(5, 3, 2014, 8), 4), true},
        {"date > same day", kCreated, nullptr, T(Day(5, 3, 2014), 2), false},
        {"date <", kCreated, nullptr, T(Day(6, 3, 2014), 0), true},
        {"date <=", kCreated, nullptr, T(Day(4, 3, 2014), 1), false},
        {"date >=", kCreated, nullptr, T(Day(5, 3, 2014), 3), true},
        {"date <>", kCreated, nullptr, T(Day(5, 3, 2014), 5), false},
        {"date: mask code", kCreated, nullptr, T(Day(5, 3, 2014), 6), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.value) {
            // Only the name column is rewritten by these cases, so the row can still be reached as
            // R1 afterwards.
            Reach(L"R1");
            master.GetField(c.column).SetText(c.value);
            ASSERT_TRUE(master.Update());
        }
        std::unique_ptr<CCriteria> criterion(c.make());
        EXPECT_EQ(c.expected, MatchOn(L"R1", c.column, *criterion));
    }
}

// The last constructor argument differs by kind: for the date it is a further condition that must
// also hold, for the text an alternative that is enough by itself.
TEST_F(CriteriaTest, AndChainsAndOrAlternatives) {
    Add(L"MAR", {{kCreated, L"15.3.2014 10:00:00"}, {kName, L"*"}});
    Add(L"APR", {{kCreated, L"1.4.2014 00:00:00"}, {kName, L"XY"}});
    // From 1.3. AND to 31.3.
    CCriteriaDate march(Day(31, 3, 2014), 0, CCriteria::kLessOrEqual,
                        std::make_unique<CCriteriaDate>(Day(1, 3, 2014), 0, CCriteria::kGreaterOrEqual));
    // 15.3. meets both limits. 1.4. at midnight meets the lower one but is past 31.3., so the
    // chain as a whole fails.
    EXPECT_TRUE(MatchOn(L"MAR", kCreated, march));
    EXPECT_FALSE(MatchOn(L"APR", kCreated, march));
    // The own code OR the shared mark.
    CCriteriaString own(L"AB0012", CCriteria::kEqual, 0, std::make_unique<CCriteriaString>(L"*", CCriteria::kEqual));
    // With kEqual the star is an ordinary character, not a mask. "*" fails against AB0012 and
    // passes through the alternative, while "XY" fails both.
    EXPECT_TRUE(MatchOn(L"MAR", kName, own));
    EXPECT_FALSE(MatchOn(L"APR", kName, own));
}

// Unlike CCriteriaDate, this criterion compares the full date-time. It is given a recordset and an
// operator but no column, so the other table has to carry its value in column 15.
TEST_F(CriteriaTest, DateAgainstAnotherRecordsetsRow) {
    Add(L"R1", {{kCreated, L"5.3.2014 15:30:00"}});
    // A table whose column 15 holds a date-time with its time of day.
    FIELD_DESCRIPTOR fields[16] = {};
    for (int i = 0; i < 15; ++i) fields[i] = {"C", 'C', {}, 1, 0, {}};
    // Gives the fifteen filler columns distinct names, CA to CO.
    for (int i = 0; i < 15; ++i) fields[i].name[1] = static_cast<char>('A' + i);
    fields[15] = {"WHEN", 'B', {}, 7, 0, {}};
    uint16_t types[16];
    for (uint16_t& t : types) t = FT_TEXT;
    types[15] = FT_DATETIME;
    TABLE_DEFINITION other = {16, OPEN_ALWAYS, -1, L"OTH", types, 0, FT_ALIGN_RIGHT, nullptr, {}, 1};
    // The definition only points at the local descriptor and type arrays, so they must outlive the
    // table opened with it.
    other.layout.descriptors = fields;
    CDatabaseFileDBF t(&other);
    ASSERT_EQ(S_OK, t.Open(dir.File(L"other.dbf").c_str(), -1));
    CRecordsetMaster m(&t);
    ASSERT_TRUE(m.AddNew());
    m.GetField(15).SetDateTime(Day(5, 3, 2014, 10));
    ASSERT_TRUE(m.Update());
    struct Case {
        int op;
        bool expected;
    } cases[] = {{CCriteria::kEqual, false}, {CCriteria::kGreater, true}, {CCriteria::kLess, false}};
    // Both rows fall on 5.3.2014, R1 at 15:30 and the other at 10:00. Equal is therefore false and
    // greater true; a comparison by day alone would give the opposite answers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        CCriteriaDateCmp criterion(&m, c.op);  // the other row's time of day takes part
        EXPECT_EQ(c.expected, MatchOn(L"R1", kCreated, criterion));
    }
}

// The other table holds K1, K2 and K3. Matches asks whether the row's key is among them, less and
// greater whether it lies outside their range: A is below and Z above. K1 is not "less" although
// K2 and K3 are above it, so being below some key is not enough. kEqual has no meaning for a
// lookup and answers false.
TEST_F(CriteriaTest, LookupInAnotherTable) {
    Add(L"A");
    Add(L"K1");
    Add(L"K5");
    Add(L"Z");
    CDatabaseFileDBF keys(&def);
    ASSERT_EQ(S_OK, keys.Open(dir.File(L"keys.dbf").c_str(), -1));
    {
        // The block ends this master before the criteria below work over the same table.
        CRecordsetMaster k(&keys);
        for (const wchar_t* id : {L"K1", L"K2", L"K3"}) {
            ASSERT_TRUE(k.AddNew());
            k.GetField(kIdClient).SetText(id);
            ASSERT_TRUE(k.Update());
        }
    }
    struct Case {
        const wchar_t* row;
        int op;
        bool expected;
    } cases[] = {
        {L"K1", CCriteria::kMatches, true},   {L"K5", CCriteria::kMatches, false},
        {L"K5", CCriteria::kNotMatches, true}, {L"K1", CCriteria::kNotMatches, false},
        {L"A", CCriteria::kLess, true},        {L"K1", CCriteria::kLess, false},
        {L"Z", CCriteria::kGreater, true},     {L"K1", CCriteria::kGreater, false},
        {L"K1", CCriteria::kEqual, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.row).c_str() << " op " << c.op);
        CCriteriaRecordset criterion(&keys, kIdClient);  // its own master over the table
        // The constructor takes only the table and the column, so the operator has to be set
        // before the first match.
        criterion.m_operator = c.op;
        EXPECT_EQ(c.expected, MatchOn(c.row, kIdClient, criterion));
    }
    // As a filter: only the rows whose key is not in the other table.
    auto absent = std::make_unique<CCriteriaRecordset>(&keys, kIdClient);
    absent->m_operator = CCriteria::kNotMatches;
    master.SetCriteria(kIdClient, std::move(absent), 0, false);
    // K1 is the one row whose key is in the other table, so it drops out; the rest come newest
    // first.
    EXPECT_EQ((Ids{L"Z", L"K5", L"A"}), Walk());
    // Find accepts the row it stands on without the lookup (which would move nothing of its own).
    int p = -10;  // below the lowest appended position
    while (!(master.Move(p) && Text(master, kIdClient) == L"K1")) ++p;
    // Find succeeds on a row the filter would reject, and the position must be the same as before.
    EXPECT_TRUE(master.Find(L"K1", kIdClient));
    EXPECT_EQ(p, master.Position());
}

// The criterion lets the first row of each key through and folds the later ones into that key's
// aggregate. Walked newest first, A brings 4, 7 and 1 and B brings 2, which gives A a count of 3,
// a sum of 12, a minimum of 1 and a maximum of 7. Under kEqual nothing is folded and A keeps the 4
// it met first.
TEST_F(CriteriaTest, DistinctRowsAndTheirAggregates) {
    const std::pair<const wchar_t*, const wchar_t*> rowsAdded[] = {{L"A", L"1"}, {L"B", L"2"}, {L"A", L"7"}, {L"A", L"4"}};
    for (auto [key, qty] : rowsAdded) Add(L"x", {{kName, key}, {kQty, qty}});
    struct Case {
        int aggregate;
        int column;
        // The aggregates expected for the keys A and B.
        int a, b;
    } cases[] = {
        {CCriteria::kDistinctCount, kQty, 3, 1}, {CCriteria::kDistinctSum, kQty, 12, 2},
        {CCriteria::kDistinctMin, kQty, 1, 2},   {CCriteria::kDistinctMax, kQty, 7, 2},
        {CCriteria::kDistinctCount, -1, 3, 1},  // the key column itself
        {CCriteria::kEqual, kQty, 4, 2},  // only distinct rows: the first row's value stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aggregate);
        auto owned = std::make_unique<CCriteriaDistinct>(c.aggregate, c.column);
        const CCriteriaDistinct* distinct = owned.get();  // the master owns it until the next criterion
        master.SetCriteria(kName, std::move(owned), 0, false);
        // The filter passes the first A and the B, in natural order (appended rows newest first).
        Ids names;
        // The walk itself fills the aggregates, so it must run to the end before any Lookup is
        // checked.
        for (bool on = master.MoveFirst(); on; on = master.MoveNext()) names.push_back(Text(master, kName));
        EXPECT_EQ((Ids{L"A", L"B"}), names);
        ASSERT_NE(nullptr, distinct->Lookup(L"A"));
        EXPECT_EQ(c.a, distinct->Lookup(L"A")->aggregate);
        EXPECT_EQ(c.b, distinct->Lookup(L"B")->aggregate);
        EXPECT_EQ(nullptr, distinct->Lookup(L"C"));
        // The same row tested again passes and changes nothing.
        ASSERT_TRUE(master.MoveFirst());
        EXPECT_TRUE(master.IsMatch(&master));
        // A second counting of the first A would show here: the sum would grow from 12 to 16 and
        // the count from 3 to 4.
        EXPECT_EQ(c.a, distinct->Lookup(L"A")->aggregate);
    }
    // Takes the last criterion off the master; the pointer kept in the loop is of no use after its
    // criterion is replaced.
    master.SetCriteria(-1, nullptr, 0, false);
}

}  // namespace

// A text criterion tells a row's answer from the stored bytes, keeping the answers of the last
// texts met: over more distinct texts than it keeps, texts that collate alike but differ, and
// chains, every answer from the bytes equals the one a fresh criterion works out from the text.
TEST_F(CriteriaTest, AnswersFromStoredBytesAgreeWithTheText) {
    const wchar_t* texts[] = {L"ABC", L"abc", L"Ábc", L"co-op", L"coop", L"B", L"b", L"Čáp", L"cap",
                              L"ST01", L"ST010", L"", L"X Y", L"zz"};
    int n = 0;
    // Fourteen texts in three rounds make 42 rows, and each text returns only after the thirteen
    // others have been asked about.
    for (int round = 0; round < 3; ++round)
        for (const wchar_t* t : texts) Add(L"R" + std::to_wstring(++n), {{kName, t}});
    using MakeText = std::function<std::unique_ptr<CCriteriaString>()>;
    // The makers return the concrete text type, since MatchStoredText and TestText are called on
    // it below.
    auto S = [](const wchar_t* t, int op) -> MakeText { return [=] { return std::make_unique<CCriteriaString>(t, op); }; };
    const MakeText makes[] = {
        S(L"ABC", CCriteria::kEqual),
        S(L"coop", CCriteria::kNotEqual),
        S(L"B", CCriteria::kLess),
        S(L"Čáp", CCriteria::kGreaterOrEqual),
        S(L"a*", CCriteria::kMatches),
        [] { return std::make_unique<CCriteriaString>(L"ST01", CCriteria::kEqual, 0, std::make_unique<CCriteriaString>(L"", CCriteria::kEqual)); },
        [] {
            // The second condition is attached by hand because the constructor's last argument
            // would make it an alternative.
            auto c = std::make_unique<CCriteriaString>(L"C", CCriteria::kLess);
            c->m_and = std::make_unique<CCriteriaString>(L"a", CCriteria::kGreater);
            return c;
        },
    };
    for (const MakeText& make : makes) {
        // One criterion serves all 42 rows on purpose: a new one for each row would have no kept
        // answers to get wrong.
        std::unique_ptr<CCriteriaString> kept = make();
        SCOPED_TRACE(std::wstring(kept->m_text.Text()));
        for (int row = 1; row <= n; ++row) {
            const std::wstring id = L"R" + std::to_wstring(row);
            Reach(id.c_str());
            CField& name = master.GetField(kName);
            const int fromBytes = kept->MatchStoredText(name.Data(), name.Length());
            const CString text = name.GetText();
            // Works out the whole chain from the decoded text. TestText judges a single link, so
            // the links are joined here: a link counts only together with its m_and, and m_or is
            // tried when that fails. For ST01 or empty, the row "" fails the first link and passes
            // by the second, while "ST010" fails both. The cast holds because every link in these
            // chains is a text criterion.
            std::function<bool(const CCriteria*)> byText = [&](const CCriteria* c) {
                const bool own = static_cast<const CCriteriaString*>(c)->TestText(text) && (!c->m_and || byText(c->m_and.get()));
                return own || (c->m_or && byText(c->m_or.get()));
            };
            // The answer from the bytes is an int and must be exactly 1 or 0; any other value
            // fails the test.
            EXPECT_EQ(byText(kept.get()) ? 1 : 0, fromBytes) << Text(master, kName);
        }
    }
}
