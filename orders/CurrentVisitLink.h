// The visit the visit detail has made current, asked when a document is
// copied. The visit forms sit above the order module and register their
// answer at start-up; until then there is no current visit.
#pragma once
#include "foundation/String.h"

class ICurrentVisit {
public:
    virtual ~ICurrentVisit() = default;
    // The ROWID of the current visit as text; empty when none.
    virtual CString CurrentVisitId() = 0;
};

// Null puts back the answer "no current visit".
void RegisterCurrentVisit(ICurrentVisit* visit);
// The registered answer, else empty.
CString CurrentVisitId();
