// Starting a visit: the start rules of the visit detail's settings, the start
// options a day plan row carries, the GPS check against the client's position,
// the new visit row, and the decisions of the ways into a start (the day plan's
// rows, its command "new visit", a scanned client code and the visit map's
// second click on a pin). The decisions are plain functions over the tables and
// the message-box seam, so the forms that offer the ways in only bind them.
#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/DateTime.h"
#include "foundation/String.h"

class CRecordset;
class CRecordsetMaster;
class CFormRecordsetFilter;

namespace visitstart {

// Where the visit detail keeps its settings (shared with the visit frame).
inline constexpr wchar_t kSettingsPath[] = L"Forms\\form_visit_frame";

// The start rules.
struct StartSettings {
    CString defaultVisitType;
    int disableTypeChange = 0;
    int disableNotPlannedVisits = 0;
    int disableVisitWithoutCodeRead = 0;
    int allowedVisitDistance = 0;   // metres; 0: no check
    int disableVisitWithoutGpsPos = 0;  // 0 go on unless a distance is required, 1 ask, 2 refuse
};
// The rules as stored now (the form settings in force), defaults where a key is missing.
StartSettings LoadStartSettings();

// The two rules a start may override.
struct PositionRules {
    int noPositionMode = 0;
    int allowedDistance = 0;
};
// Reads the options letter by letter: "P" refuses a start without a position, "G" followed by a
// number sets the allowed distance (a "G" at the end: 0); every other character is skipped.
void ApplyStartOptions(const wchar_t* options, PositionRules& rules);

// Whole metres between two positions in 1e-5 degree (great circle on the company's radius).
// Identical positions give 0: rounding can carry the cosine just past 1.
int DistanceMetres(int32_t lat1, int32_t lon1, int32_t lat2, int32_t lon2);

// What the position check decides.
enum class PositionVerdict {
    kGo,          // start
    kAskNoFix,    // ask 176: Yes starts
    kRefuseNoFix, // 177
    kTooFar,      // 179 with the distance
};
struct PositionCheck {
    PositionVerdict verdict = PositionVerdict::kGo;
    int distance = 0;  // metres, for kTooFar
};
// The check of a read position (hasFix false: none) against the client's stored one; a client
// without a position (both 0) is never refused for distance.
PositionCheck CheckPosition(const PositionRules& rules, bool hasFix, int32_t lat, int32_t lon, int32_t clientLat,
                            int32_t clientLon);

// Where a start reads the representative's position; the GPS manager unless a test feeds one.
// Returns true with both values (1e-5 degree) when a fix was read.
using PositionSource = bool (*)(int32_t* lat, int32_t* lon);
void SetPositionSource(PositionSource source);  // null: the GPS manager
bool ReadPosition(int32_t* lat, int32_t* lon);

// The checks and the new visit row, without showing the detail: the settings and options,
// the client, the position with its questions and refusals (message boxes titled with the
// program's name), then a row appended to the shared visit recordset and written to the table
// (the visit detail stores it in its file when it loads). The new visit's ROWID, or empty when
// a check refused the start or the user declined.
CString CreateVisit(const wchar_t* planEntryId, const wchar_t* idClient, const wchar_t* idParent,
                    const wchar_t* idVisitType, const wchar_t* options);

// Finds the client by IDClient in the shared client cursor; false when there is none.
bool FindClient(const wchar_t* idClient);
// Question 170 for the client the shared client cursor stands on: true on Yes.
bool AskStartAtClient(HWND owner);

// The day plan's command 61 (a new visit at a client chosen from the list).
enum class NewVisitDecision {
    kNothing,       // unplanned visits are disabled: nothing happens
    kCodeRequired,  // 178 was shown
    kChooseClient,  // run the single client chooser, then StartVisit for the chosen client
};
NewVisitDecision DecideNewVisit(const StartSettings& settings, HWND owner);

// A day plan row's start (activation, its detail, or a scanned code that found the row).
enum class RowDecision {
    kOpenVisit,     // the row has a visit: open it
    kCodeRequired,  // 178 was shown
    kAsk,           // ask 170, then start (or open the client on No)
};
// flags: the row's Flags; a row needs a scanned code when they hold "B", or, when they are
// empty, when the settings require one for every visit.
RowDecision DecideRowStart(bool rowHasVisit, const wchar_t* flags, const StartSettings& settings, bool fromScan,
                           HWND owner);

// The whole row start on the day plan's work table, standing on the row: opens the row's visit,
// refuses (178), asks 170 (No opens the client detail through the callback when one is given),
// gives a recurring route's row its calendar entry for the day first (committing the day plan
// form's changes when a form is given), and starts. True when a visit was started.
using OpenClientCallback = void (*)(const wchar_t* idClient);
bool StartFromPlanRow(CRecordsetMaster& work, const CDateTime& day, bool fromScan, CFormRecordsetFilter* dayPlanForm,
                      HWND owner, OpenClientCallback openClient = nullptr);
// The calendar entry of a route row that recurs on the day without one: appended (Date = the
// day, IDVisitPlan = the route, no client), its ROWID stored in the row's calendar-entry column.
// False when the row is not such a row or the entry could not be written.
bool AddCalendarEntryForRouteRow(CRecordsetMaster& work, const CDateTime& day);

// A scanned code in the day plan: the client looked up by the text as IDClient.
enum class ScanDecision {
    kUnknown,    // not a client: the code-not-recognised sound was played
    kPlanRow,    // the day plan has a row of the client: select it and run the row start from a scan
    kNothing,    // unplanned visits are disabled
    kStart,      // question 170 answered Yes: StartVisit for the client
    kDeclined,   // question 170 answered No
};
// planRowOfClient: whether the day plan has a row of the client (the caller knows its rows).
using PlanHasClient = bool (*)(const wchar_t* idClient, void* context);
ScanDecision DecideScannedCode(const wchar_t* code, const StartSettings& settings, PlanHasClient planHasClient,
                               void* context, HWND owner);

// The visit map's second click on a client's pin (the client has no row in the day plan; a
// client with one takes the row start).
enum class MapDecision {
    kAskLatestVisit,  // unplanned visits are disabled: ask 183 and open the latest visit on Yes
    kCodeRequired,    // 178 was shown
    kStart,           // question 170 answered Yes: StartVisit (no entry, no type, no options)
    kDeclined,        // question 170 answered No: ask 183
};
MapDecision DecideMapClick(const wchar_t* idClient, const StartSettings& settings, HWND owner);

// The visit's start day is today by the clock.
bool StartedToday(const CDateTime& dateStart);

}  // namespace visitstart
