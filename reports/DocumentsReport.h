// CDocumentsReport: the closing statement of a period. The closed orders
// grouped by order type, each type with its "Celkem"; the cash documents with
// their "SOUČET" (issues negative); then the recapitulation of the type totals
// and their grand total. It counts the documents of every representative on
// the device.
#pragma once
#include "database/RecordsetMaster.h"
#include "reports/ReportPeriod.h"

class CDocumentsReport {
public:
    enum Column : int {
        kColumnType = 0, kColumnDocument = 1, kColumnClient = 2, kColumnDate = 3, kColumnAmount = 4,
        kColumnAmountVat = 5, kColumnSequence = 6, kColumnKind = 7, kColumnComment = 8,
    };
    // What a row's kind column says: a total or the recapitulation, an order, a cash document.
    enum Kind : int { kKindOther = 0, kKindOrder = 1, kKindCash = 2 };

    struct Request {
        ReportPeriod period;
        bool orders = true;        // "Doklady"
        bool allTypes = false;     // "Všechny doklady": the types left out of reports too
        bool cash = false;         // "Pokladna"
    };

    // Fills the documents work table (through rows) afresh; every row numbered in order from 1.
    static void Compute(CRecordsetMaster& rows, const Request& request);
};
