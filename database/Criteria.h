// CCriteria: a test of one column value of a recordset's current row. A
// master keeps one criterion per column; each may carry an AND-chained and an
// OR-alternative criterion, so ranges and alternatives are built from pieces.
// The kinds (text, numbers, dates, lookups, distinct rows) derive from it.
#pragma once
#include <memory>
#include <cstdint>
#include <string>

#include "database/Recordset.h"
#include "foundation/DateTime.h"
#include "foundation/Object.h"
#include "foundation/String.h"
#include "foundation/Tree.h"

class CField;
class CDatabaseFile;
class CRecordset;
class CRecordsetMaster;

class CCriteria : public CObject {
    DECLARE_CLASS_RECORD()
public:
    // Operator codes.
    enum : int {
        kLess = 0,
        kLessOrEqual = 1,
        kGreater = 2,
        kGreaterOrEqual = 3,
        kEqual = 4,
        kNotEqual = 5,
        kMatches = 6,
        kNotMatches = 7,
        kBeginsWith = 8,
        kDistinctSum = 9,
        kDistinctCount = 10,
        kDistinctMin = 11,
        kDistinctMax = 12,
        kOccursIn = 13,
    };

    explicit CCriteria(int op = kEqual);
    // Destroys the chained and the alternative criteria with it.
    ~CCriteria() override;
    CCriteria(const CCriteria&) = delete;
    CCriteria& operator=(const CCriteria&) = delete;

    // (This kind's test and the AND-chained criterion) or the OR alternative.
    virtual bool Match(CField& value, CRecordset* recordset);
    virtual bool Test(CField& value, CRecordset* recordset) = 0;
    // The answer of Match for a value that is just its stored bytes (a plain text column), without
    // making a field of them: 1 or 0, or -1 when this criterion cannot tell from the bytes.
    virtual int MatchStoredText(const BYTE* data, int length) const;
    // True when this kind's test reads nothing but the value: not the recordset, its row or another one.
    virtual bool TestsTheValueAlone() const { return false; }
    // True when this criterion, its chained and its alternative criteria all test the value alone,
    // so a value placed on a row's bytes answers Match as the recordset's own value would.
    bool MatchesTheValueAlone() const;

    int m_operator;
    CRecordsetMaster* m_owner = nullptr;
    std::unique_ptr<CCriteria> m_and;
    std::unique_ptr<CCriteria> m_or;
};

// The column's text against a text: operators 0-5 in the user's case-sensitive order,
// 6/7 wildcard mask ('*', '_'), 8 mask prefix ('#'), 13 the column text occurs in the criterion text.
class CCriteriaString : public CCriteria {
    DECLARE_CLASS_RECORD()
public:
    CCriteriaString(const wchar_t* text, int op = kEqual, int ignored = 0,
                    std::unique_ptr<CCriteria> orAlternative = nullptr);
    bool Test(CField& value, CRecordset* recordset) override;
    int MatchStoredText(const BYTE* data, int length) const override;
    bool TestsTheValueAlone() const override { return true; }
    // The test of a text the caller has (the same rules as a column's text).
    bool TestText(const CString& text) const;

    CString m_text;  // fixed once made: masks are prepared from it on first use

private:
    // The test of stored Windows-1250 bytes: the mask (operators 6/7) on the bytes themselves, the
    // order (operators 0-5) through the answers kept for recent texts; 1 or 0, -1 for the others.
    int TestStoredText(const BYTE* data, int length) const;
    int TestStoredOrder(const BYTE* data, int first, int end) const;

    mutable std::wstring m_foldedMask;  // the mask in upper case, wildcards kept
    mutable bool m_maskFolded = false;
    // The order operators' answers for the last few distinct texts met, by their trimmed bytes: a
    // column of a few values (a stock, a document) is collated once per value, not once per row.
    static constexpr int kKeptAnswers = 8;
    struct KeptAnswer {
        std::string bytes;
        bool answer = false;
    };
    mutable KeptAnswer m_kept[kKeptAnswers];
    mutable int m_keptCount = 0, m_keptNext = 0;
};

// The column's integer value against a value, operators 0-5.
class CCriteriaInt : public CCriteria {
    DECLARE_CLASS_RECORD()
public:
    CCriteriaInt(int value, int op = kEqual);
    bool Test(CField& value, CRecordset* recordset) override;
    bool TestsTheValueAlone() const override { return true; }

    int m_value;
};

// The column's number against a value, operators 0-5.
class CCriteriaDouble : public CCriteria {
    DECLARE_CLASS_RECORD()
public:
    CCriteriaDouble(double value, int op = kEqual);
    bool Test(CField& value, CRecordset* recordset) override;
    bool TestsTheValueAlone() const override { return true; }

    double m_value;
};

// The column's date against a day: the time of day never takes part. Operators 0-5.
class CCriteriaDate : public CCriteria {
    DECLARE_CLASS_RECORD()
public:
    CCriteriaDate(const CDateTime& date, int ignored = 0, int op = kEqual,
                  std::unique_ptr<CCriteria> andChained = nullptr);
    bool Test(CField& value, CRecordset* recordset) override;
    bool TestsTheValueAlone() const override { return true; }

protected:
    bool TestDate(CField& value);
    CDateTime m_date;
};

// The column's date against the date-time in column 15 of another recordset's current row,
// with that value's own kind and parts.
class CCriteriaDateCmp : public CCriteriaDate {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kDateColumn = 15;
    CCriteriaDateCmp(CRecordset* other, int op = kEqual);
    bool Test(CField& value, CRecordset* recordset) override;
    bool TestsTheValueAlone() const override { return false; }  // reads the other row too

    CRecordset* m_other;  // not owned
};

// The column's text looked up as a key in another recordset: 6 the key exists, 7 it does not,
// 0 it sorts before every key there, 2 after every key. The lookup moves the other recordset.
class CCriteriaRecordset : public CCriteria {
    DECLARE_CLASS_RECORD()
public:
    CCriteriaRecordset(CRecordset* other, const ColumnKey& key);
    // Over a table: the criterion keeps its own master on it.
    CCriteriaRecordset(CDatabaseFile* table, const ColumnKey& key);
    ~CCriteriaRecordset() override;
    bool Test(CField& value, CRecordset* recordset) override;

    CRecordset* m_other;
    ColumnKey m_key;
    std::unique_ptr<CRecordsetMaster> m_ownMaster;  // when built over a table
};

// The per-key record of a distinct criterion: the first row of the key and the aggregate.
struct tagDIST_FNS {
    int32_t recordIndex;
    int32_t aggregate;
};

// Keeps the first row of every distinct key (the tested column's text) and aggregates another
// integer column over the rows of that key: 9 sum, 10 count, 11 minimum, 12 maximum; any other
// operator only keeps distinct rows. The aggregates stay readable until the criterion goes.
class CCriteriaDistinct : public CCriteria {
    DECLARE_CLASS_RECORD()
public:
    CCriteriaDistinct(int aggregate = kDistinctCount, int aggregateColumn = -1);
    ~CCriteriaDistinct() override;
    bool Test(CField& value, CRecordset* recordset) override;
    // The record of a key, or null when no row had it.
    const tagDIST_FNS* Lookup(const wchar_t* key) const;

    int m_aggregateColumn;
    CTree<CString, tagDIST_FNS>* m_tree = nullptr;  // owned
};
