// The in-memory work tables of fixed-width rows: the choosing forms'
// selections, the report work tables, the stock item list and today's visits.
// They have no code and no file of their own; their forms fill and empty them.
#pragma once
#include "database/DatabaseFileFixed.h"

#define PALVOR_WORK_TABLE(Name)                                          \
    class Name : public CDatabaseFileFixed {                             \
        DECLARE_CLASS_RECORD()                                           \
    public:                                                              \
        static const TABLE_DEFINITION s_definition;                      \
        Name();                                                          \
    };

// The working set of one choosing or summing form; its rows are never stamped.
// Columns: identifier, text 30, integer 8, the "selected" flag, two decimals,
// four texts of 10, text 30, date-time.
PALVOR_WORK_TABLE(CDbfSelect)
PALVOR_WORK_TABLE(CDbfReportTransfer)
PALVOR_WORK_TABLE(CDbfReportOrderDetail)
PALVOR_WORK_TABLE(CDbfReportCategoryCount)
PALVOR_WORK_TABLE(CDbfReportDocuments)
PALVOR_WORK_TABLE(CDbfStockItemList)
PALVOR_WORK_TABLE(CDbfVisitToday)

#undef PALVOR_WORK_TABLE

// The column of CDbfSelect that marks a row as chosen.
constexpr int kSelectMarkColumn = 3;
