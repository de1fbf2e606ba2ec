/*
 * Turns the typed texts of a journey into numbers, times and error codes, and reads and writes
 * journey rows through cursors. The text helpers share no state: ReadOdometer feeds the detail's
 * distance, the check and the highest reading, and ParseTimeOfDay backs both the check and
 * AtTimeOfDay. GetLastOdometer works on the caller's cursor and leaves its criteria changed.
 * AddJourneyRecord looks up the car's latest arrival through a cursor of its own, then appends to
 * the shared one and links the new row to the visit.
 */
#include "documents/JourneyBook.h"

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <memory>

#include "database/Criteria.h"
#include "database/ModRelation.h"
#include "database/Replication.h"
#include "resources/DocumentIds.h"
#include "tables/DocumentTables.h"
#include "tables/SharedRecordsets.h"

namespace journey {

// emptyValue stands for null or empty text alone; other text without a leading number gives 0.
// "12500 km" gives 12500, "km" gives 0.
int ReadOdometer(const wchar_t* text, int emptyValue) {
    if (!text || !*text) return emptyValue;
    return static_cast<int>(wcstol(text, nullptr, 10));
}

CString ListDistanceText(const wchar_t* before, const wchar_t* after) {
    // wcstod gives 0 for empty text, so a missing start reading lists the whole end reading as the
    // distance.
    const double distance = wcstod(after ? after : L"", nullptr) - wcstod(before ? before : L"", nullptr);
    // Written as a negated >= so that a NaN, which wcstod can read from text, also gives an empty
    // text.
    if (!(distance >= 0)) return CString();
    wchar_t text[64];
    swprintf(text, 64, L"%.2f", distance);  // the string class formats no decimals
    return CString(text);
}

CString DetailDistanceText(const wchar_t* before, const wchar_t* after) {
    // Decimals are cut from both readings before subtracting, so the result can differ from the
    // list: 100.5 to 101.4 gives 1 here and 0.90 there.
    const int distance = ReadOdometer(after, 0) - ReadOdometer(before, 0);
    CString text;
    if (distance > 0) text.Format(L"%d", distance);
    return text;
}

CString TimeText(const CDateTime& value) {
    CString text;
    text.Format(L"%i:%02i", value.Time().wHour, value.Time().wMinute);
    return text;
}

bool ParseTimeOfDay(const wchar_t* text, int* hour, int* minute) {
    if (!text) return false;
    int parts[3] = {0, 0, 0};
    int count = 0;
    const wchar_t* p = text;
    // A pass reads one group of one or two digits, and a colon must lead to another group. So "7:"
    // and "1:2:3:4" fail, while "7:5" gives 7 and 5.
    for (;;) {
        if (count == 3 || !iswdigit(*p)) return false;
        int value = 0;
        int digits = 0;
        for (; iswdigit(*p); ++p, ++digits) {
            if (digits == 2) return false;
            value = value * 10 + (*p - L'0');
        }
        parts[count++] = value;
        if (!*p) break;
        if (*p++ != L':') return false;
    }
    if (count < 2) return false;
    const bool endOfDay = parts[0] == 24 && parts[1] == 0 && parts[2] == 0;
    if (!endOfDay && (parts[0] > 23 || parts[1] > 59 || parts[2] > 59)) return false;
    if (hour) *hour = parts[0];
    if (minute) *minute = parts[1];
    return true;
}

CDateTime AtTimeOfDay(const CDateTime& day, const wchar_t* timeText) {
    CDateTime value(day);
    int hour = 0;
    int minute = 0;
    if (!day.IsValid() || !ParseTimeOfDay(timeText, &hour, &minute)) {
        value.SetValid(false);
        return value;
    }
    SYSTEMTIME& t = value.Time();
    // "24:00" on 5 March becomes 0:00 of 5 March here, and AddDays then moves it to 6 March.
    t.wHour = static_cast<WORD>(hour == 24 ? 0 : hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = 0;
    t.wMilliseconds = 0;
    if (hour == 24) value.AddDays(1);
    return value;
}

namespace {

bool IsBadTime(const wchar_t* text) {
    if (!text || !*text) return false;
    CString withSeconds(text);
    // The added seconds make a text that already has them four groups long, so "7:05" passes and
    // "7:05:30" is refused.
    withSeconds.AppendText(L":00");
    return !ParseTimeOfDay(withSeconds.Text(), nullptr, nullptr);
}

}  // namespace

Problem CheckJourney(const wchar_t* arrivalTime, const wchar_t* departureTime, const wchar_t* odoBefore,
                     const wchar_t* odoAfter) {
    // The departure is checked last, so its error is the one shown.
    Problem problem;
    if (IsBadTime(arrivalTime)) problem = {IDS_JOURNEY_TIME_FORMAT, IDC_JOURNEY_ARRIVAL_TIME};
    if (IsBadTime(departureTime)) problem = {IDS_JOURNEY_TIME_FORMAT, IDC_JOURNEY_DEPARTURE_TIME};
    if (problem.message) return problem;
    // -1 marks an empty reading and skips the comparison. Two equal readings are refused.
    const int before = ReadOdometer(odoBefore, -1);
    const int after = ReadOdometer(odoAfter, -1);
    if (before >= 0 && after >= 0 && before >= after) return {IDS_JOURNEY_ODOMETER, IDC_JOURNEY_ODO_AFTER};
    return problem;
}

}  // namespace journey

CString* GetLastOdometer(CRecordsetMaster& cursor, const wchar_t* plate) {
    CString* text = NewTempString(0);
    cursor.SetCriteria(-1, nullptr, 0, true);
    cursor.SelectSortSlot(CRecordsetMaster::kNaturalOrder);
    cursor.SetCriteria(CDbfJourney::kPlate, std::make_unique<CCriteriaString>(plate ? plate : L"", CCriteria::kEqual), 0,
                       true);
    bool any = false;
    int highest = 0;
    for (bool on = cursor.MoveFirst(true); on; on = cursor.MoveNext(true)) {
        const int reading = journey::ReadOdometer(cursor.GetField(CDbfJourney::kOdoAfter).GetText().Text(), 0);
        // The rows come in natural order, so the maximum is kept rather than the last one read. A
        // journey with an empty reading counts as 0.
        if (!any || reading > highest) highest = reading;
        any = true;
    }
    if (text && any) text->Format(L"%d", highest);
    return text;
}

int AddJourneyRecord(const wchar_t* visitRowId, const wchar_t* plate, const wchar_t* driver,
                     const wchar_t* purpose, const wchar_t* course, const CDateTime& arrival) {
    CRecordsetMaster& journeys = g_rsJourney;
    CDateTime departure;  // none: the car's first journey
    {
        CRecordsetMaster latest(journeys.Table());
        replication::ResetRecordsetCriteria(latest, true);
        latest.SetCriteria(CDbfJourney::kPlate, std::make_unique<CCriteriaString>(plate ? plate : L"", CCriteria::kEqual),
                           0, false);
        if (latest.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) > 0) {
            // With the newest arrival first, the first row's arrival becomes the new journey's
            // departure: a car that last arrived at 10:00 departs at 10:00.
            latest.SortSlotByColumn(0, ColumnKey(CDbfJourney::kArrivalTime), CRecordsetMaster::kDescending);
            if (latest.MoveFirst()) departure = latest.GetField(CDbfJourney::kArrivalTime).GetDateTime();
        }
    }
    // The link follows only a journey that was written, so a failed one is tried again at the
    // visit's next end.
    if (!journeys.AddNew() || !journeys.IsOnRow()) return 0;
    journeys.GetField(CDbfJourney::kPlate).SetText(plate ? plate : L"");
    journeys.GetField(CDbfJourney::kDriver).SetText(driver ? driver : L"");
    journeys.GetField(CDbfJourney::kPurpose).SetText(purpose ? purpose : L"");
    journeys.GetField(CDbfJourney::kCourse).SetText(course ? course : L"");
    journeys.GetField(CDbfJourney::kArrivalTime).SetDateTime(arrival);
    if (departure.IsValid()) journeys.GetField(CDbfJourney::kDepartureTime).SetDateTime(departure);
    // After a failed write the appended row is deleted again and no relation is added for it.
    if (!journeys.Update()) {
        (void)journeys.Delete();
        return 0;
    }
    const CString journeyRowId = journeys.GetField(replication::kRowId).GetText();
    return ModRelation().AddRelation(visitRowId, journeyRowId.Text()) ? 1 : 0;
}
