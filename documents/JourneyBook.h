// The journey book's rules, without windows: odometer readings and the
// kilometres shown for them, the time of day typed into a time combo, the
// checks of a journey before its detail closes, the last odometer reading of
// a car and the journey written when a visit ends.
#pragma once
#include <windows.h>

#include "database/RecordsetMaster.h"
#include "foundation/DateTime.h"
#include "foundation/String.h"

namespace journey {

// An odometer text read as a whole number (leading digits, as typed); emptyValue when empty.
int ReadOdometer(const wchar_t* text, int emptyValue);
// The list's "Ujeto": after - before read as decimal numbers (empty = 0), with two decimals;
// empty when negative.
CString ListDistanceText(const wchar_t* before, const wchar_t* after);
// The detail's "Ujeto:": the difference of the whole numbers when it is above 0, else empty.
CString DetailDistanceText(const wchar_t* before, const wchar_t* after);

// A time combo's text of a date-time: hour and two-digit minute ("7:05").
CString TimeText(const CDateTime& value);
// "h:mm" or "h:mm:ss" as a time of day (0:00 to 24:00); false for anything else.
bool ParseTimeOfDay(const wchar_t* text, int* hour, int* minute);
// The day of the picker at the time of the combo's text; 24:00 is the next day's midnight.
// Invalid when the text is no time of day.
CDateTime AtTimeOfDay(const CDateTime& day, const wchar_t* timeText);

// What stops a journey's detail from closing: the string and the control to fix, or 0 and 0.
struct Problem {
    UINT message = 0;
    int control = 0;
};
Problem CheckJourney(const wchar_t* arrivalTime, const wchar_t* departureTime, const wchar_t* odoBefore,
                     const wchar_t* odoAfter);

}  // namespace journey

// The highest arrival reading of the plate's journeys, of every representative (a car is shared),
// as "%d"; empty when the plate has no journey. Clears the cursor's criteria and sets its own.
// A temporary string of the pool.
CString* GetLastOdometer(CRecordsetMaster& cursor, const wchar_t* plate);

// Writes the journey of a visit's end: the plate's chain continues from the latest arrival of that
// car, the row is appended to the shared journey cursor (not saved) and linked to the visit by a
// relation row. Non-zero when both were written; 0, and no relation row, when the journey was not.
int AddJourneyRecord(const wchar_t* visitRowId, const wchar_t* plate, const wchar_t* driver,
                     const wchar_t* purpose, const wchar_t* course, const CDateTime& arrival);
