/*
 * Decides whether a visit may start and, when it may, appends its row to the shared visit
 * recordset. The decision functions settle one way in each, taking the stored settings from their
 * caller, and answer with a value the calling form acts on. CreateVisit merges settings with the
 * row's options, reads the position, lets CheckPosition judge it and writes only after that.
 * StartFromPlanRow joins the steps for a day plan row and hands the start itself to the visit
 * detail form. The client functions share one cursor: FindClient places it, and AskStartAtClient
 * and ClientText read whatever row it stands on.
 */
#include "visits/VisitStart.h"

#include <cmath>
#include <cwchar>
#include <memory>

#include "app/FormSoundSettings.h"
#include "clients/GpsManager.h"
#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "foundation/WaitCursor.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSettings.h"
#include "resources/VisitIds.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "visits/DayPlan.h"
#include "visits/FormVisitDetail.h"

namespace visitstart {

namespace {

// Bare column numbers passed to GetField, so they must stay in step with the layouts of the client
// and visit tables.
constexpr int kClientGpsLat = 54;
constexpr int kClientGpsLon = 55;
constexpr int kVisitGpsLat = 18;
constexpr int kVisitGpsLon = 19;

PositionSource g_positionSource = nullptr;

// The fallback is returned on a failed read, whatever the call left in the local value.
int ReadIntSetting(const wchar_t* key, int fallback) {
    int value = fallback;
    return FormSettings().ReadInt(kSettingsPath, key, value) ? value : fallback;
}

// The caller gets its own copy of the loaded text, and a string that cannot be loaded becomes an
// empty text instead of a null pointer.
CString Text(UINT id) {
    CString* text = LoadTempString(id);
    return CString(text ? text->Text() : L"");
}

int Box(HWND owner, const wchar_t* text, UINT type) {
    return seams::ShowMessageBox(owner, text, GetApplicationName(), type);
}

int BoxId(HWND owner, UINT id, UINT type) { return Box(owner, Text(id).Text(), type); }

CString ClientText(int column) { return SharedClientCursor.GetField(column).GetText(); }

// The manager takes longitude first while the callers here take latitude first, so the two are
// swapped by name. On failure the outputs stay untouched.
bool FromGpsManager(int32_t* lat, int32_t* lon) {
    int longitude = 0, latitude = 0;
    if (!g_gpsManager.GetPosition(&longitude, &latitude)) return false;
    *lat = latitude;
    *lon = longitude;
    return true;
}

}  // namespace

StartSettings LoadStartSettings() {
    StartSettings settings;
    CString type;
    // Read into a local first, so a failed read leaves the default type as the structure
    // initialised it.
    if (FormSettings().ReadText(kSettingsPath, L"DefaultVisitType", type)) settings.defaultVisitType = type;
    settings.disableTypeChange = ReadIntSetting(L"DisableTypeChange", 0);
    settings.disableNotPlannedVisits = ReadIntSetting(L"DisableNotPlannedVisits", 0);
    settings.disableVisitWithoutCodeRead = ReadIntSetting(L"DisableVisitWithoutCodeRead", 0);
    settings.allowedVisitDistance = ReadIntSetting(L"AllowedVisitDistance", 0);
    settings.disableVisitWithoutGpsPos = ReadIntSetting(L"DisableVisitWithoutGPSPos", 0);
    return settings;
}

// Null options keep the settings' rules. "G250P" sets the distance to 250, steps over the digits
// and then sets mode 2. "G0" lifts a distance limit that came from the settings, and of several
// "G" the last one counts.
void ApplyStartOptions(const wchar_t* options, PositionRules& rules) {
    if (!options) return;
    for (const wchar_t* at = options; *at; ++at) {
        if (*at == L'P') {
            rules.noPositionMode = 2;
        } else if (*at == L'G') {
            rules.allowedDistance = static_cast<int>(std::wcstol(at + 1, nullptr, 10));
            if (!at[1]) break;
        }
    }
}

// One degree is 100000 units, so positions that differ only by 100000 in latitude are about 111317
// metres apart, and a single unit of latitude is a little over a metre.
int DistanceMetres(int32_t lat1, int32_t lon1, int32_t lat2, int32_t lon2) {
    // Units to degrees, then degrees to radians, which the trigonometric functions expect.
    const double toRadians = 1.0 / 1e5 / 57.29577951;
    const double a1 = lat1 * toRadians, b1 = lon1 * toRadians;
    const double a2 = lat2 * toRadians, b2 = lon2 * toRadians;
    double cosine = std::cos(a1) * std::cos(a2) * std::cos(b1 - b2) + std::sin(a1) * std::sin(a2);
    // Identical positions can round to just above 1, whose arc cosine is not a number.
    if (cosine > 1.0) cosine = 1.0;
    if (cosine < -1.0) cosine = -1.0;
    // The arc cosine is the angle between the two positions seen from the earth's centre; times
    // the radius in metres it is the distance along the surface.
    const double metres = std::acos(cosine) * 6378003.444002768;
    // Converting a value that is not a number to int is undefined, so it is caught before the
    // cast.
    if (!std::isfinite(metres) || metres < 0) return 0;
    return static_cast<int>(metres);
}

// Without a fix the mode decides: 0 starts only if no distance is required, since a limit of 300
// could not be checked, 1 asks even when one is required, and any other value refuses. With a fix
// the mode plays no part and only the distance counts.
PositionCheck CheckPosition(const PositionRules& rules, bool hasFix, int32_t lat, int32_t lon, int32_t clientLat,
                            int32_t clientLon) {
    PositionCheck check;
    if (!hasFix) {
        if (rules.noPositionMode == 0)
            check.verdict = rules.allowedDistance == 0 ? PositionVerdict::kGo : PositionVerdict::kRefuseNoFix;
        else if (rules.noPositionMode == 1)
            check.verdict = PositionVerdict::kAskNoFix;
        else
            check.verdict = PositionVerdict::kRefuseNoFix;
        return check;
    }
    if (rules.allowedDistance == 0 || (clientLat == 0 && clientLon == 0)) return check;
    check.distance = DistanceMetres(lat, lon, clientLat, clientLon);
    // The limit itself still passes: with 200 allowed, 200 metres starts and 201 is refused. The
    // distance was cut to whole metres, so 200.9 counts as 200.
    if (check.distance > rules.allowedDistance) check.verdict = PositionVerdict::kTooFar;
    return check;
}

void SetPositionSource(PositionSource source) { g_positionSource = source; }

bool ReadPosition(int32_t* lat, int32_t* lon) {
    return g_positionSource ? g_positionSource(lat, lon) : FromGpsManager(lat, lon);
}

// A hit leaves the shared cursor on the client, which later reads rely on. A null or empty id is
// answered without a search.
bool FindClient(const wchar_t* idClient) {
    if (!idClient || !*idClient) return false;
    return SharedClientCursor.Find(idClient, ColumnKey(CDbfClient::kIdClient));
}

// Call it only after FindClient has succeeded and before anything else moves the cursor, or the
// question names another client. Name, city and street fill the text's placeholders in that order.
bool AskStartAtClient(HWND owner) {
    const CString name = ClientText(CDbfClient::kName);
    const CString city = ClientText(CDbfClient::kCity);
    const CString street = ClientText(CDbfClient::kStreet);
    CString text;
    text.Format(Text(IDS_VISIT_START_ASK).Text(), name.Text(), city.Text(), street.Text());
    return Box(owner, text.Text(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

CString CreateVisit(const wchar_t* planEntryId, const wchar_t* idClient, const wchar_t* idParent,
                    const wchar_t* idVisitType, const wchar_t* options) {
    const StartSettings settings = LoadStartSettings();
    PositionRules rules;
    rules.noPositionMode = settings.disableVisitWithoutGpsPos;
    rules.allowedDistance = settings.allowedVisitDistance;
    // Applied after the settings, so that the options win.
    ApplyStartOptions(options, rules);

    int32_t clientLat = 0, clientLon = 0;
    // A client that is not found keeps 0 and 0, which CheckPosition takes as no stored position,
    // so no distance is measured.
    if (FindClient(idClient)) {
        clientLat = SharedClientCursor.GetField(kClientGpsLat).GetInt();
        clientLon = SharedClientCursor.GetField(kClientGpsLon).GetInt();
    }
    int32_t lat = 0, lon = 0;
    bool hasFix = false;
    {
        // The inner block ends the wait cursor's life before any question or refusal is shown.
        CWaitCursor wait;
        hasFix = ReadPosition(&lat, &lon);
    }
    // A source that failed may still have written something; zeros make sure no coordinates reach
    // the row.
    if (!hasFix) lat = lon = 0;

    const PositionCheck check = CheckPosition(rules, hasFix, lat, lon, clientLat, clientLon);
    switch (check.verdict) {
    case PositionVerdict::kGo:
        break;
    case PositionVerdict::kAskNoFix:
        if (BoxId(nullptr, IDS_VISIT_NO_GPS_ASK, MB_YESNO | MB_ICONQUESTION) != IDYES) return CString();
        break;
    case PositionVerdict::kRefuseNoFix:
        (void)BoxId(nullptr, IDS_VISIT_NO_GPS, MB_OK | MB_ICONERROR);
        return CString();
    case PositionVerdict::kTooFar: {
        CString text;
        text.Format(Text(IDS_VISIT_TOO_FAR).Text(), check.distance, rules.allowedDistance);
        (void)Box(nullptr, text.Text(), MB_OK | MB_ICONERROR);
        return CString();
    }
    }

    CRecordsetMaster& visits = g_rsVisit;
    // Reached only once every check has passed, so a refused or declined start leaves no row
    // behind.
    if (!visits.AddNew() || !visits.IsOnRow()) return CString();
    visits.GetField(CDbfVisit::kIdClient).SetText(idClient ? idClient : L"");
    visits.GetField(CDbfVisit::kIdParent).SetText(idParent ? idParent : L"");
    visits.GetField(CDbfVisit::kIdVisitPlanCalendar).SetText(planEntryId ? planEntryId : L"");
    // The pointer may lead into the settings' own string, which lives until the function returns.
    const wchar_t* type = idVisitType && *idVisitType ? idVisitType : settings.defaultVisitType.Text();
    visits.GetField(CDbfVisit::kIdVisitType).SetText(type);
    // One coordinate may be 0 on the equator or the prime meridian; only both together mean there
    // is no position.
    if (lat != 0 || lon != 0) {
        visits.GetField(kVisitGpsLat).SetInt(lat);
        visits.GetField(kVisitGpsLon).SetInt(lon);
    }
    // The row was already appended, so a failed write has to remove it again.
    if (!visits.Update()) {
        (void)visits.Delete();
        return CString();
    }
    return visits.GetField(replication::kRowId).GetText();
}

// The silent rule comes first, so with both rules set no message appears. This way in has no
// scanned code, so a required code refuses it outright.
NewVisitDecision DecideNewVisit(const StartSettings& settings, HWND owner) {
    if (settings.disableNotPlannedVisits) return NewVisitDecision::kNothing;
    if (settings.disableVisitWithoutCodeRead) {
        (void)BoxId(owner, IDS_VISIT_CODE_REQUIRED, MB_OK | MB_ICONERROR);
        return NewVisitDecision::kCodeRequired;
    }
    return NewVisitDecision::kChooseClient;
}

RowDecision DecideRowStart(bool rowHasVisit, const wchar_t* flags, const StartSettings& settings, bool fromScan,
                           HWND owner) {
    // Tested before the code rule, so a visit already started opens without a new scan.
    if (rowHasVisit) return RowDecision::kOpenVisit;
    const bool hasFlags = flags && *flags;
    // Flags that are not empty replace the setting altogether: with "P" no code is needed even if
    // the setting demands one.
    const bool needsCode = hasFlags ? std::wcschr(flags, L'B') != nullptr : settings.disableVisitWithoutCodeRead != 0;
    if (needsCode && !fromScan) {
        (void)BoxId(owner, IDS_VISIT_CODE_REQUIRED, MB_OK | MB_ICONERROR);
        return RowDecision::kCodeRequired;
    }
    return RowDecision::kAsk;
}

bool AddCalendarEntryForRouteRow(CRecordsetMaster& work, const CDateTime& day) {
    const CString route = work.GetField(dayplan::kIdVisitPlan).GetText();
    const CString entry = work.GetField(dayplan::kIdVisitPlanCalendar).GetText();
    // A route row without an entry carries the route's ROWID in both columns. Once the entry's own
    // ROWID is stored below, the two differ and a second call adds nothing.
    if (route.IsEmpty() || !route.Equals(entry.Text())) return false;
    CRecordsetMaster& entries = g_rsVisitPlanCalendar;
    if (!entries.AddNew() || !entries.IsOnRow()) return false;
    // Only year, month and day are copied, so the entry's time of day stays zero.
    SYSTEMTIME parts = {};
    parts.wYear = day.Time().wYear;
    parts.wMonth = day.Time().wMonth;
    parts.wDay = day.Time().wDay;
    CDateTime date = CDateTime::FromSystemTime(parts);
    date.SetKind(CDateTime::kDate);
    entries.GetField(CDbfVisitPlanCalendar::kDate).SetDateTime(date);
    entries.GetField(CDbfVisitPlanCalendar::kIdVisitPlan).SetText(route.Text());
    entries.GetField(CDbfVisitPlanCalendar::kIdClient).SetText(L"");
    if (!entries.Update()) {
        (void)entries.Delete();
        return false;
    }
    const CString id = entries.GetField(replication::kRowId).GetText();
    work.GetField(dayplan::kIdVisitPlanCalendar).SetText(id.Text());
    return work.Update();
}

bool StartFromPlanRow(CRecordsetMaster& work, const CDateTime& day, bool fromScan, CFormRecordsetFilter* dayPlanForm,
                      HWND owner, OpenClientCallback openClient) {
    if (!work.IsOnRow()) return false;
    const StartSettings settings = LoadStartSettings();
    const CString visit = work.GetField(dayplan::kIdVisit).GetText();
    const CString flags = work.GetField(dayplan::kFlags).GetText();
    switch (DecideRowStart(!visit.IsEmpty(), flags.Text(), settings, fromScan, owner)) {
    case RowDecision::kOpenVisit:
        (void)g_formVisitDetail.ShowRecord(visit.Text());
        return false;
    case RowDecision::kCodeRequired:
        return false;
    case RowDecision::kAsk:
        break;
    }
    const CString idClient = work.GetField(dayplan::kIdClient).GetText();
    // Also places the shared cursor for the question and for the parent read below.
    if (!FindClient(idClient.Text())) return false;
    if (!AskStartAtClient(owner)) {
        if (openClient) openClient(idClient.Text());
        return false;
    }
    const CString idParent = ClientText(CDbfClient::kIdParent);
    // False is normal for a row that already has its entry; the start then goes on with that one.
    const bool entryAdded = AddCalendarEntryForRouteRow(work, day);
    // Read before the commit: it empties the day plan's list until its next fill.
    const CString entry = work.GetField(dayplan::kIdVisitPlanCalendar).GetText();
    const CString type = work.GetField(dayplan::kIdVisitType).GetText();
    if (entryAdded && dayPlanForm && !CommitListChanges(1, dayPlanForm, nullptr)) {
        // Nothing of the start stays: the entry is taken back and the row is the route's again,
        // so that the next try writes one entry, not a second.
        (void)CommitDependentChanges(0, dayPlanForm, nullptr);
        work.GetField(dayplan::kIdVisitPlanCalendar).SetText(work.GetField(dayplan::kIdVisitPlan).GetText().Text());
        (void)work.Update();
        return false;
    }
    return g_formVisitDetail.StartVisit(entry.Text(), idClient.Text(), idParent.Text(), type.Text(), flags.Text());
}

// The plan is asked before the rule on unplanned visits, so a planned client can be started by
// scan even when that rule is on. The callback runs between FindClient and the question, so it
// must leave the shared client cursor where it is.
ScanDecision DecideScannedCode(const wchar_t* code, const StartSettings& settings, PlanHasClient planHasClient,
                               void* context, HWND owner) {
    if (!FindClient(code)) {
        g_formSoundSettings.PlayNotGetScanCode();
        return ScanDecision::kUnknown;
    }
    // Taken from the row found, so the plan is searched with the id as the table holds it and not
    // as it was scanned.
    const CString idClient = ClientText(CDbfClient::kIdClient);
    if (planHasClient && planHasClient(idClient.Text(), context)) return ScanDecision::kPlanRow;
    if (settings.disableNotPlannedVisits) return ScanDecision::kNothing;
    return AskStartAtClient(owner) ? ScanDecision::kStart : ScanDecision::kDeclined;
}

// Both rules are settled before the lookup, so a click they stop does not move the shared cursor.
// An unknown client gives the same answer as No, without a question.
MapDecision DecideMapClick(const wchar_t* idClient, const StartSettings& settings, HWND owner) {
    if (settings.disableNotPlannedVisits) return MapDecision::kAskLatestVisit;
    if (settings.disableVisitWithoutCodeRead) {
        (void)BoxId(owner, IDS_VISIT_CODE_REQUIRED, MB_OK | MB_ICONERROR);
        return MapDecision::kCodeRequired;
    }
    if (!FindClient(idClient)) return MapDecision::kDeclined;
    return AskStartAtClient(owner) ? MapDecision::kStart : MapDecision::kDeclined;
}

// Compares calendar days, not elapsed time: a start at 23:59 is no longer today two minutes later.
// An invalid date is never today.
bool StartedToday(const CDateTime& dateStart) {
    if (!dateStart.IsValid()) return false;
    const CDateTime now = CDateTime::Now();
    const SYSTEMTIME& a = dateStart.Time();
    const SYSTEMTIME& b = now.Time();
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

}  // namespace visitstart
