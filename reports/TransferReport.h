// CTransferReport: per product, what one client took at its last visit
// against what it received through transfer orders (orders naming it as the
// transfer client): the visit's quantity, the transfer quantity, their
// difference and the number of transfer lines. Cancelled documents count in
// neither sum.
#pragma once
#include "database/RecordsetMaster.h"
#include "foundation/DateTime.h"
#include "foundation/String.h"

class CTransferReport {
public:
    enum Column : int { kColumnProduct = 0, kColumnVisit = 1, kColumnTransfer = 2, kColumnDifference = 3, kColumnLines = 4 };
    enum Result : int { kNoClient, kNoVisit, kComputed };

    // Fills the transfer work table (through rows) afresh for the client; the last visit's end
    // goes to lastVisitEnd. Without a client, or when the client has no visit, the table stays empty.
    static Result Compute(CRecordsetMaster& rows, const CString& client, CDateTime* lastVisitEnd);
};
