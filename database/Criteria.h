// CCriteria: a test of one column value of a recordset's current row. A
// master keeps one criterion per column; each may carry an AND-chained and an
// OR-alternative criterion, so ranges and alternatives are built from pieces.
// The kinds (text, numbers, dates, lookups, distinct rows) derive from it.
#pragma once
#include "foundation/Object.h"

class CField;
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

    int m_operator;
    CRecordsetMaster* m_owner = nullptr;
    CCriteria* m_and = nullptr;  // owned
    CCriteria* m_or = nullptr;   // owned
};
