/*
 * Holds an optional first and last day, filled from given values or from date pickers, tests dates
 * against them and words them as a subtitle. Both limits are inclusive.
 */
#include "reports/ReportPeriod.h"

#include <commctrl.h>

#include "framework/FrameworkState.h"
#include "resources/ReportIds.h"

ReportPeriod ReportPeriod::Between(const SYSTEMTIME* from, const SYSTEMTIME* to) {
    ReportPeriod p;
    if (from) {
        p.hasFrom = true;
        p.from = *from;
    }
    if (to) {
        p.hasTo = true;
        p.to = *to;
    }
    return p;
}

ReportPeriod ReportPeriod::FromPickers(HWND fromPicker, HWND toPicker) {
    ReportPeriod p;
    // An unticked picker answers GDT_NONE, which leaves its side without a limit; a null handle
    // does the same.
    if (fromPicker) p.hasFrom = SendMessageW(fromPicker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&p.from)) == GDT_VALID;
    if (toPicker) p.hasTo = SendMessageW(toPicker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&p.to)) == GDT_VALID;
    return p;
}

bool ReportPeriod::Contains(const CDateTime& date) const {
    if (!hasFrom && !hasTo) return true;
    // Once a limit is set, an invalid date is out before a day number is formed from it.
    if (!date.IsValid()) return false;
    // Whole days are compared, so 31.1.2024 at 23:59 gives 20240131 and still passes an upper
    // limit of that day.
    const int day = DayNumber(date.Time());
    if (hasFrom && day < DayNumber(from)) return false;
    if (hasTo && day > DayNumber(to)) return false;
    return true;
}

CString ReportPeriod::Subtitle() const {
    CString text;
    if (!hasFrom && !hasTo) return text;
    CString piece;
    piece.LoadResourceText(g_hInstance, IDS_REPORT_PERIOD);
    text.AppendString(piece);
    const auto appendDay = [&](UINT id, const SYSTEMTIME& t) {
        CString label;
        label.LoadResourceText(g_hInstance, id);
        text.AppendString(label);
        CString day;
        day.Format(L"%i.%i.%i", t.wDay, t.wMonth, t.wYear);
        text.AppendString(day);
    };
    if (hasFrom) appendDay(IDS_REPORT_FROM, from);
    if (hasTo) appendDay(IDS_REPORT_TO, to);
    return text;
}
