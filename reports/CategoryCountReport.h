// CCategoryCountReport: the closed order lines of a period summed per product
// category (the product's IDUnit, which names the category's own product
// row) and code prefix (the first 13 characters of the product's Code):
// requested and delivered pieces, the total without VAT, the VAT and the
// total with VAT. The walk over the products sorted by category and code
// writes a group's row when the next group starts: a group without a
// category writes none, and the last group only when pieces were requested.
#pragma once
#include "database/RecordsetMaster.h"
#include "reports/ReportPeriod.h"

class CCategoryCountReport {
public:
    enum Column : int {
        kColumnCategory = 0, kColumnCode = 1, kColumnRequested = 2, kColumnDelivered = 3, kColumnBase = 4,
        kColumnVat = 5, kColumnTotal = 6,
    };
    static constexpr int kCodePrefix = 13;

    // Fills the category work table (through rows) afresh.
    static void Compute(CRecordsetMaster& rows, const ReportPeriod& period);
};
