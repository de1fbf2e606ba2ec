// Criteria of the product catalogue, installed on the IDProduct column of a
// product recordset or of a recordset that holds product IDs (a selection
// file, order lines). The product row is the tested recordset's own when it
// stands on that product, else the shared product cursor's.
#pragma once
#include "database/Criteria.h"
#include "foundation/String.h"

// The goods the current order type sells: sets always; with option O the products without C,
// else with option B the products with C; with neither, nothing else.
class CCriteriaProductCategory : public CCriteria {
    DECLARE_CLASS_RECORD()
public:
    CCriteriaProductCategory();
    bool Test(CField& value, CRecordset* recordset) override;
};

// Products whose ID, Name or Code compare with a text by the comparison kind (default 6, a
// whole-text wildcard match ignoring case).
class CCriteriaProductFulltext : public CCriteria {
    DECLARE_CLASS_RECORD()
public:
    explicit CCriteriaProductFulltext(const wchar_t* text);
    bool CompareText(CField& field);
    bool Test(CField& value, CRecordset* recordset) override;

    CString m_text;
};
