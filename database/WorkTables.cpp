#include "database/WorkTables.h"

#include <iterator>

namespace {

constexpr uint16_t T = FT_TEXT, I = FT_INTEGER, F = FT_FLAG, D = FT_DECIMAL, Q = FT_MONEY, G = FT_GUID,
                   DT = FT_DATETIME, DX = FT_DATE_TEXT;

const uint16_t kSelectWidths[] = {16, 30, 8, 1, 10, 10, 10, 10, 10, 10, 30, 7};
const uint16_t kSelectTypes[] = {G, T, I, F, D, D, T, T, T, T, T, DT};

const uint16_t kTransferWidths[] = {15, 15, 15, 15, 15};
const uint16_t kTransferTypes[] = {T, T, T, T, T};

// Quantities are decimals of 12 with 3 decimals and money decimals of 14 with 2, client IDs
// 30 characters as in the tables they come from: these rows are never written to a file. The
// order detail numbers its rows with 7 digits: a period of many orders lists more than 9,999.
const uint16_t kOrderDetailWidths[] = {1, 30, 30, 12, 15, 7};
const uint16_t kOrderDetailTypes[] = {I, T, T, D, T, I};
const int kOrderDetailDecimals[][2] = {{3, 3}};

const uint16_t kCategoryCountWidths[] = {30, 30, 12, 12, 14, 14, 14};
const uint16_t kCategoryCountTypes[] = {T, T, D, D, D, D, D};
const int kCategoryCountDecimals[][2] = {{2, 3}, {3, 3}, {4, 2}, {5, 2}, {6, 2}};

const uint16_t kDocumentsWidths[] = {20, 15, 30, 15, 15, 15, 6, 1, 50};
const uint16_t kDocumentsTypes[] = {T, T, T, DX, T, T, I, I, T};

// The quantity at the item's place is kept to four decimals: stock quantities have three, so
// a batch of 2.5 stays 2.5 (the list is never written to a file).
const uint16_t kStockItemWidths[] = {1, 4, 32, 16, 16, 7};
const uint16_t kStockItemTypes[] = {I, I, T, T, Q, DT};

const uint16_t kVisitTodayWidths[] = {16, 16, 16, 30, 6, 15, 10, 10, 1024};
const uint16_t kVisitTodayTypes[] = {G, G, G, T, I, T, T, T, T};

// Never created as a file, rows without a terminator, text left-aligned, no code.
constexpr TABLE_DEFINITION WorkDefinition(uint16_t count, const uint16_t* types, const uint16_t* widths) {
    TABLE_DEFINITION d = {count, 0, -1, nullptr, types, 0, FT_ALIGN_LEFT, nullptr, {}, 0};
    d.layout.widths = widths;
    return d;
}

template <size_t N, size_t M>
constexpr TABLE_DEFINITION WorkDefinition(const uint16_t (&types)[N], const uint16_t (&widths)[M]) {
    static_assert(N == M, "one width per column");
    return WorkDefinition(static_cast<uint16_t>(N), types, widths);
}

}  // namespace

// The report tables have no replication header: their rows are never stamped either.
#define PALVOR_DEFINE_WORK_TABLE(Name, Types, Widths, Body)                    \
    DEFINE_CLASS_RECORD(Name, CDatabaseFileFixed);                           \
    const TABLE_DEFINITION Name::s_definition = WorkDefinition(Types, Widths); \
    Name::Name() : CDatabaseFileFixed(&s_definition) {                         \
        StampClassRecord();                                                  \
        SetFlags(Flags() & ~kFlagStampRows);                                 \
        Body                                                                 \
    }

PALVOR_DEFINE_WORK_TABLE(CDbfReportTransfer, kTransferTypes, kTransferWidths, )
PALVOR_DEFINE_WORK_TABLE(CDbfReportOrderDetail, kOrderDetailTypes, kOrderDetailWidths,
                         for (const auto& d : kOrderDetailDecimals) SetColumnDecimals(d[0], d[1]);)
PALVOR_DEFINE_WORK_TABLE(CDbfReportCategoryCount, kCategoryCountTypes, kCategoryCountWidths,
                         for (const auto& d : kCategoryCountDecimals) SetColumnDecimals(d[0], d[1]);)
PALVOR_DEFINE_WORK_TABLE(CDbfReportDocuments, kDocumentsTypes, kDocumentsWidths, )

// The selections and the stock item list hold no replication header: their rows are never stamped.
DEFINE_CLASS_RECORD(CDbfStockItemList, CDatabaseFileFixed);
const TABLE_DEFINITION CDbfStockItemList::s_definition = WorkDefinition(kStockItemTypes, kStockItemWidths);
CDbfStockItemList::CDbfStockItemList() : CDatabaseFileFixed(&s_definition) {
    StampClassRecord();
    SetFlags(Flags() & ~kFlagStampRows);
}

// The day plan's rows are filled anew for every showing and never exchanged: no stamping either.
DEFINE_CLASS_RECORD(CDbfVisitToday, CDatabaseFileFixed);
const TABLE_DEFINITION CDbfVisitToday::s_definition = WorkDefinition(kVisitTodayTypes, kVisitTodayWidths);
CDbfVisitToday::CDbfVisitToday() : CDatabaseFileFixed(&s_definition) {
    StampClassRecord();
    SetFlags(Flags() & ~kFlagStampRows);
}

DEFINE_CLASS_RECORD(CDbfSelect, CDatabaseFileFixed);
const TABLE_DEFINITION CDbfSelect::s_definition = WorkDefinition(kSelectTypes, kSelectWidths);
CDbfSelect::CDbfSelect() : CDatabaseFileFixed(&s_definition) {
    StampClassRecord();
    SetFlags(Flags() & ~kFlagStampRows);
}
