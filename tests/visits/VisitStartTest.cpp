// Starting a visit: the GPS checks with their questions and refusals, the start
// options, the new visit row, and the decisions of the ways into a start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FormSoundSettings.h"
#include "tables/WorkTableObjects.h"
#include "visits/DayPlan.h"
#include "tests/visits/VisitWorld.h"

namespace {

// Runs the ways into a visit against a small sales database and reads back what they leave behind:
// message boxes, rows and the returned decision. The tests around CreateVisit set the rules and
// the GPS fix in a VisitWorld first, because the call reads both while it runs and returns an
// empty id when it refuses. The tests of the decisions pass a StartSettings directly and switch
// its rules on one after another, which shows which rule wins. The last test follows a day plan
// row from the question to the stored visit. The two constants are the columns of the visit row
// that hold the position of the start.
constexpr int kVisitGpsLat = 18;
constexpr int kVisitGpsLon = 19;

// One row of the table below: two settings, the option string and the position going in, the
// outcome and the box coming out. The options can replace the distance setting for a single start,
// so some rows give both.
struct StartCase {
    const char* name;
    const wchar_t* mode;      // DisableVisitWithoutGPSPos
    const wchar_t* allowed;   // AllowedVisitDistance
    const wchar_t* options;
    bool fix;
    int32_t lat, lon;
    // Zero also leaves the recorder without a scripted answer, so rows that end in a plain refusal
    // or a silent start use it too.
    int answer;               // the answer to a question; 0: no question expected
    bool started;
    const wchar_t* message;   // the box shown, empty: none
};

// Positions are whole numbers, with the client at 5000000 / 1400000. A latitude of 5000540 is 540
// units away and is reported as 601 m, so a unit is about 1.11 m. The limit itself still passes:
// 450 units count as 500 m and start under a limit of 500. A limit of 0 switches the distance
// check off, while any other limit needs a fix, even when the mode is 0.
const StartCase kStartCases[] = {
    {"no fix, no rules", L"0", L"0", L"", false, 0, 0, 0, true, L""},
    {"no fix, distance required", L"0", L"500", L"", false, 0, 0, 0, false,
     L"GPS poloha není známa, nelze pokračovat!"},
    {"no fix, ask, yes", L"1", L"0", L"", false, 0, 0, IDYES, true, L"GPS poloha není známa, pokračovat?"},
    {"no fix, ask, no", L"1", L"0", L"", false, 0, 0, IDNO, false, L"GPS poloha není známa, pokračovat?"},
    {"no fix, refuse", L"2", L"0", L"", false, 0, 0, 0, false, L"GPS poloha není známa, nelze pokračovat!"},
    {"601 m of 500", L"0", L"500", L"", true, 5000540, 1400000, 0, false,
     L"Nacházíte se 601m od zákazníka, poloha je mimo povolenou vzdálenost 500m."},
    {"500 m of 500", L"0", L"500", L"", true, 5000450, 1400000, 0, true, L""},
    {"options G300P refuse without a fix", L"0", L"0", L"G300P", false, 0, 0, 0, false,
     L"GPS poloha není známa, nelze pokračovat!"},
    {"options G300P give 300 m", L"0", L"0", L"G300P", true, 5000450, 1400000, 0, false,
     L"Nacházíte se 500m od zákazníka, poloha je mimo povolenou vzdálenost 300m."},
    {"a bare G at the end means no check", L"0", L"500", L"PG", true, 5100000, 1400000, 0, true, L""},
    {"letters and digits are skipped", L"1", L"0", L"x7B", false, 0, 0, IDYES, true,
     L"GPS poloha není známa, pokračovat?"},
};

TEST(VisitStart, ChecksOfThePositionDecideTheStart) {
    for (const StartCase& c : kStartCases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, so that settings, fix and recorded boxes of one case cannot
        // leak into the next.
        VisitWorld world;
        world.Set(L"DisableVisitWithoutGPSPos", c.mode);
        world.Set(L"AllowedVisitDistance", c.allowed);
        if (c.fix) world.gps.Set(c.lat, c.lon);
        if (c.answer) world.boxes.Script({c.answer});
        // The arguments are calendar entry, client, parent, visit type and options. The entry and
        // the type may be empty, as here.
        const CString visit = visitstart::CreateVisit(L"", L"K1", L"H1", L"", c.options);
        EXPECT_EQ(c.started, !visit.IsEmpty());
        const auto& shown = world.boxes.Shown();
        if (*c.message) {
            // The count is asserted before the first box is read, since indexing an empty list
            // would be undefined. A failure here leaves the whole test, so the remaining rows are
            // not run.
            ASSERT_EQ(1u, shown.size());
            EXPECT_EQ(c.message, shown[0].text);
            // The caption is the application name that VisitWorld sets.
            EXPECT_EQ(L"Palvor", shown[0].caption);
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
}

TEST(VisitStart, AClientWithoutPositionOrAtTheFixIsNeverTooFar) {
    VisitWorld world;
    // A limit of one metre is the tightest that still checks, so even a small rounding error in
    // the distance would refuse the start.
    world.Set(L"AllowedVisitDistance", L"1");
    // Stored positions whose distance to themselves rounds the cosine past 1 for some of them.
    const std::pair<int32_t, int32_t> positions[] = {
        {5000000, 1400000}, {4981561, 1547664}, {4919512, 1660801}, {5008755, 1443210},
        {4983456, 1812345}, {4999999, 1399999}, {4870001, 1700003}, {5100000, 1200000},
    };
    for (const auto& [lat, lon] : positions) {
        SCOPED_TRACE(std::to_string(lat) + " / " + std::to_string(lon));
        EXPECT_EQ(0, visitstart::DistanceMetres(lat, lon, lat, lon));
        // Client and fix are moved to the same point, so the start goes through the stored
        // position as well as the bare distance function.
        world.PlaceClient(L"K1", lat, lon);
        world.gps.Set(lat, lon);
        EXPECT_FALSE(visitstart::CreateVisit(L"", L"K1", L"", L"", L"").IsEmpty());
    }
    // A stored position of 0 / 0 counts as no position. Taken literally it would lie thousands of
    // kilometres from this fix, and the limit of 1 m would refuse the start.
    world.PlaceClient(L"K1", 0, 0);
    world.gps.Set(5100000, 1400000);
    EXPECT_FALSE(visitstart::CreateVisit(L"", L"K1", L"", L"", L"").IsEmpty());
    EXPECT_TRUE(world.boxes.Shown().empty());
}

TEST(VisitStart, TheNewVisitRow) {
    VisitWorld world;
    world.Set(L"DefaultVisitType", L"T1");
    // The visit needs an existing calendar entry to refer to. An otherwise empty row is enough,
    // because only its row id is used, read after the update.
    CRecordsetMaster entries(&g_dbfVisitPlanCalendar);
    ASSERT_TRUE(entries.AddNew());
    ASSERT_TRUE(entries.Update());
    const CString entry = entries.GetField(replication::kRowId).GetText();
    // Created before the world has a fix, and without a type. The second visit comes after the fix
    // and names its type, so the two rows cover both sides of each rule.
    const CString plain = visitstart::CreateVisit(entry.Text(), L"K1", L"H1", L"", L"");
    world.gps.Set(5000100, 1400200);
    const CString typed = visitstart::CreateVisit(L"", L"K1", L"H1", L"T2", L"");

    ASSERT_TRUE(g_rsVisit.Find(plain.Text(), ColumnKey(replication::kRowId)));
    // With no type given, the type comes from the setting DefaultVisitType.
    EXPECT_STREQ(L"T1", g_rsVisit.GetField(CDbfVisit::kIdVisitType).GetText().Text());
    EXPECT_TRUE(g_rsVisit.GetField(CDbfVisit::kIdVisitPlanCalendar).GetText().Equals(entry.Text()));
    EXPECT_STREQ(L"K1", g_rsVisit.GetField(CDbfVisit::kIdClient).GetText().Text());
    EXPECT_STREQ(L"H1", g_rsVisit.GetField(CDbfVisit::kIdParent).GetText().Text());
    // A start without a fix stores 0 in both columns, the same value that means "no position" for
    // a client.
    EXPECT_EQ(0, g_rsVisit.GetField(kVisitGpsLat).GetInt());
    EXPECT_EQ(0, g_rsVisit.GetField(kVisitGpsLon).GetInt());
    EXPECT_TRUE(g_rsVisit.GetField(CDbfVisit::kDateStart).GetDateTime().IsValid());
    // A visit that has begun but not ended has a valid start and no valid end.
    EXPECT_FALSE(g_rsVisit.GetField(CDbfVisit::kDateEnd).GetDateTime().IsValid());

    ASSERT_TRUE(g_rsVisit.Find(typed.Text(), ColumnKey(replication::kRowId)));
    // A type passed in goes before the default T1.
    EXPECT_STREQ(L"T2", g_rsVisit.GetField(CDbfVisit::kIdVisitType).GetText().Text());
    EXPECT_EQ(5000100, g_rsVisit.GetField(kVisitGpsLat).GetInt());
    EXPECT_EQ(1400200, g_rsVisit.GetField(kVisitGpsLon).GetInt());
}

// ---- Ways in --------------------------------------------------------------------------

TEST(VisitWaysIn, NewVisitCommand) {
    VisitWorld world;
    // Settings as constructed carry no restriction, so the command goes straight to choosing a
    // client.
    visitstart::StartSettings settings;
    EXPECT_EQ(visitstart::NewVisitDecision::kChooseClient, visitstart::DecideNewVisit(settings, nullptr));
    settings.disableVisitWithoutCodeRead = 1;
    EXPECT_EQ(visitstart::NewVisitDecision::kCodeRequired, visitstart::DecideNewVisit(settings, nullptr));
    ASSERT_EQ(1u, world.boxes.Shown().size());
    EXPECT_EQ(L"Pro zahájení návštěvy sejměte čárový kód zákazníka!", world.boxes.Shown()[0].text);
    EXPECT_EQ(UINT(MB_OK | MB_ICONERROR), world.boxes.Shown()[0].type);
    // Emptied so that the check for silence below sees only the boxes of the next decision.
    world.boxes.Clear();
    // The code setting is still on. The ban on unplanned visits is therefore decided first, and it
    // ends the command without a box.
    settings.disableNotPlannedVisits = 1;
    EXPECT_EQ(visitstart::NewVisitDecision::kNothing, visitstart::DecideNewVisit(settings, nullptr));
    EXPECT_TRUE(world.boxes.Shown().empty());
}

// An existing visit is opened whatever the other inputs say. Otherwise non-empty flags decide by
// the letter B, and empty flags leave it to the setting: "PB" asks for a code although the setting
// is 0. A start that comes from a scan has met the demand already and goes on to the question.
TEST(VisitWaysIn, RowStartNeedsACodeByItsFlagsOrTheSetting) {
    struct Case {
        bool hasVisit;
        const wchar_t* flags;
        int codeSetting;
        bool fromScan;
        visitstart::RowDecision expected;
    } cases[] = {
        {true, L"B", 1, false, visitstart::RowDecision::kOpenVisit},
        {false, L"", 0, false, visitstart::RowDecision::kAsk},
        {false, L"", 1, false, visitstart::RowDecision::kCodeRequired},
        {false, L"", 1, true, visitstart::RowDecision::kAsk},
        {false, L"G100", 1, false, visitstart::RowDecision::kAsk},  // flags without "B" overrule the setting
        {false, L"PB", 0, false, visitstart::RowDecision::kCodeRequired},
        {false, L"PB", 0, true, visitstart::RowDecision::kAsk},
    };
    for (const Case& c : cases) {
        VisitWorld world;
        visitstart::StartSettings settings;
        settings.disableVisitWithoutCodeRead = c.codeSetting;
        EXPECT_EQ(c.expected, visitstart::DecideRowStart(c.hasVisit, c.flags, settings, c.fromScan, nullptr)) << c.flags;
        (void)world.boxes.Shown();
    }
}

// The recorder below is a plain function without a context argument, so it needs a list that it
// can reach without an object.
std::vector<std::wstring>& PlayedSounds() {
    static std::vector<std::wstring> played;
    return played;
}
BOOL RecordSound(const wchar_t* sound, HMODULE, DWORD) {
    // PlaySound may be called with a null name to stop a sound. Building a string from null would
    // be undefined, so null is recorded as an empty text.
    PlayedSounds().push_back(sound ? sound : L"");
    return TRUE;
}

// These two stand for the day plan's lookup: the first knows only K1, the second knows no client,
// which sends the same code down the unplanned path.
bool PlanHasK1(const wchar_t* id, void*) { return std::wstring(id) == L"K1"; }
bool PlanHasNone(const wchar_t*, void*) { return false; }

TEST(VisitWaysIn, ScannedCode) {
    VisitWorld world;
    SetPlaySoundCall(&RecordSound);
    // The list is static and keeps its content when the test is repeated in one process.
    PlayedSounds().clear();
    visitstart::StartSettings settings;
    // An unknown code is answered by one sound and no box.
    EXPECT_EQ(visitstart::ScanDecision::kUnknown,
              visitstart::DecideScannedCode(L"NOBODY", settings, &PlanHasNone, nullptr, nullptr));
    EXPECT_EQ(1u, PlayedSounds().size());
    EXPECT_TRUE(world.boxes.Shown().empty());
    // Takes the recorder out again, so later decisions no longer add to the list.
    SetPlaySoundCall(nullptr);

    EXPECT_EQ(visitstart::ScanDecision::kPlanRow,
              visitstart::DecideScannedCode(L"K1", settings, &PlanHasK1, nullptr, nullptr));
    world.boxes.Script({IDYES});
    EXPECT_EQ(visitstart::ScanDecision::kStart,
              visitstart::DecideScannedCode(L"K1", settings, &PlanHasNone, nullptr, nullptr));
    // One box for the last two decisions together: the planned client is passed on to its row
    // without a question, and only the unplanned one is asked about.
    ASSERT_EQ(1u, world.boxes.Shown().size());
    // The text joins name, city and street from the client row that VisitWorld stores.
    EXPECT_EQ(L"Chcete zahájit návštěvu u Alfa Brno,Hlavní 1?", world.boxes.Shown()[0].text);
    world.boxes.Clear();
    // An unplanned client is now dropped before the question is asked, which is why no answer is
    // scripted.
    settings.disableNotPlannedVisits = 1;
    EXPECT_EQ(visitstart::ScanDecision::kNothing,
              visitstart::DecideScannedCode(L"K1", settings, &PlanHasNone, nullptr, nullptr));
    EXPECT_TRUE(world.boxes.Shown().empty());
}

TEST(VisitWaysIn, MapSecondClick) {
    VisitWorld world;
    visitstart::StartSettings settings;
    world.boxes.Script({IDNO});
    EXPECT_EQ(visitstart::MapDecision::kDeclined, visitstart::DecideMapClick(L"K1", settings, nullptr));
    world.boxes.Script({IDYES});
    EXPECT_EQ(visitstart::MapDecision::kStart, visitstart::DecideMapClick(L"K1", settings, nullptr));
    // Both clicks together: each asked once, whichever answer it got.
    EXPECT_EQ(2u, world.boxes.Shown().size());
    world.boxes.Clear();
    // The demand for a code replaces the question, so the single box is the notice and needs no
    // scripted answer.
    settings.disableVisitWithoutCodeRead = 1;
    EXPECT_EQ(visitstart::MapDecision::kCodeRequired, visitstart::DecideMapClick(L"K1", settings, nullptr));
    EXPECT_EQ(1u, world.boxes.Shown().size());
    world.boxes.Clear();
    // Unlike the scan, a map click on an unplanned client still has a way on: the caller is told
    // to ask about the latest visit. This is decided before the code setting, which is still on.
    settings.disableNotPlannedVisits = 1;
    EXPECT_EQ(visitstart::MapDecision::kAskLatestVisit, visitstart::DecideMapClick(L"K1", settings, nullptr));
    EXPECT_TRUE(world.boxes.Shown().empty());
}

TEST(VisitWaysIn, ARecurringRouteRowGetsItsCalendarEntryBeforeTheStart) {
    VisitWorld world;
    CRecordsetMaster routes(&g_dbfVisitPlan);
    ASSERT_TRUE(routes.AddNew());
    ASSERT_TRUE(routes.Update());
    const CString route = routes.GetField(replication::kRowId).GetText();
    CRecordsetMaster work(&g_dbfVisitToday);
    ASSERT_TRUE(work.AddNew());
    work.GetField(dayplan::kIdClient).SetText(L"K1");
    work.GetField(dayplan::kIdVisitPlan).SetText(route.Text());
    // The row carries the route's id in place of a calendar entry. The start has to create a real
    // entry and write its id back here, as the checks below expect.
    work.GetField(dayplan::kIdVisitPlanCalendar).SetText(route.Text());
    work.GetField(dayplan::kIdVisitType).SetText(L"T1");
    ASSERT_TRUE(work.Update());

    world.boxes.Script({IDYES});
    // The row must stay current in the work table, because the start reads its client and type
    // from it and changes it.
    ASSERT_TRUE(visitstart::StartFromPlanRow(work, CDateTime::Now(), false, nullptr, nullptr));
    EXPECT_EQ(L"Chcete zahájit návštěvu u Alfa Brno,Hlavní 1?", world.boxes.Shown().at(0).text);
    const CString entry = work.GetField(dayplan::kIdVisitPlanCalendar).GetText();
    EXPECT_FALSE(entry.Equals(route.Text()));
    CRecordsetMaster entries(&g_dbfVisitPlanCalendar);
    ASSERT_TRUE(entries.MoveFirst());
    EXPECT_TRUE(entries.GetField(replication::kRowId).GetText().Equals(entry.Text()));
    // The new entry points back to its route and leaves its own client empty.
    EXPECT_TRUE(entries.GetField(CDbfVisitPlanCalendar::kIdVisitPlan).GetText().Equals(route.Text()));
    EXPECT_STREQ(L"", entries.GetField(CDbfVisitPlanCalendar::kIdClient).GetText().Text());
    // The visit belongs to the new entry and takes the row's type.
    const CString visit = g_formVisitDetail.VisitId();
    ASSERT_TRUE(g_rsVisit.Find(visit.Text(), ColumnKey(replication::kRowId)));
    EXPECT_TRUE(g_rsVisit.GetField(CDbfVisit::kIdVisitPlanCalendar).GetText().Equals(entry.Text()));
    EXPECT_STREQ(L"T1", g_rsVisit.GetField(CDbfVisit::kIdVisitType).GetText().Text());

    // Declined: the client detail is offered instead, and nothing is started.
    static std::wstring opened;
    // Static, so that the lambda below can write to it without a capture. Cleared here because the
    // value outlives a single run of the test.
    opened.clear();
    world.boxes.Script({IDNO});
    // Without a visit id the row counts as not started, so the question comes up again instead of
    // an existing visit being opened.
    work.GetField(dayplan::kIdVisit).SetText(L"");
    EXPECT_FALSE(visitstart::StartFromPlanRow(work, CDateTime::Now(), false, nullptr, nullptr,
                                              [](const wchar_t* id) { opened = id; }));
    EXPECT_EQ(L"K1", opened);
    (void)world.boxes.Shown();
    (void)work.DiscardTableChanges();
}

}  // namespace
