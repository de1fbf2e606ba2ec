// COrderDetailReport: what the clients whose IDClient matches a pattern took
// in a period: per client its closed orders by issue date, each with its lines
// (product, quantity, price with VAT), its total and a separator. Rows of the
// five kinds share one table and are told apart by the row type.
#pragma once
#include "database/RecordsetMaster.h"
#include "foundation/String.h"
#include "reports/ReportPeriod.h"

class COrderDetailReport {
public:
    enum Column : int {
        kColumnType = 0, kColumnId = 1, kColumnTitle = 2, kColumnQuantity = 3, kColumnPrice = 4, kColumnSequence = 5,
    };
    enum RowType : int { kRowSeparator = 0, kRowClient = 1, kRowDocument = 2, kRowLine = 3, kRowTotal = 4 };

    // Fills the order detail work table (through rows) afresh; an empty pattern means every client
    // ('*' and '_' are wildcards). Every row numbered in order from 1.
    static void Compute(CRecordsetMaster& rows, const CString& pattern, const ReportPeriod& period);
};
