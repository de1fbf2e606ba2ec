// ReportPeriod: the days a report is limited to. Each side limits only when
// its date picker is ticked; the time of day never takes part.
#pragma once
#include <windows.h>

#include "foundation/DateTime.h"
#include "foundation/String.h"

class CRecordsetMaster;

struct ReportPeriod {
    bool hasFrom = false;
    bool hasTo = false;
    SYSTEMTIME from = {};
    SYSTEMTIME to = {};

    static ReportPeriod Between(const SYSTEMTIME* from, const SYSTEMTIME* to);
    // Reads a pair of date pickers: an unticked one gives no limit.
    static ReportPeriod FromPickers(HWND fromPicker, HWND toPicker);

    // The day of the date lies within the limits (an invalid date only without any).
    bool Contains(const CDateTime& date) const;
    // "Období od 1.1.2024 do 31.1.2024" for the sides that are set; empty without limits.
    CString Subtitle() const;
};

// The number of the day (yyyymmdd) for comparisons by day.
inline int DayNumber(const SYSTEMTIME& t) { return t.wYear * 10000 + t.wMonth * 100 + t.wDay; }
