// The journey book's rules: numbering, the journeys a visit's end writes and
// links, the last odometer reading of a car, the kilometres shown and the
// checks before a journey's detail closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/ModRelation.h"
#include "database/SystemTables.h"
#include "documents/JourneyBook.h"
#include "resources/DocumentIds.h"
#include "tables/DocumentTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

std::wstring Text(CRecordset& rows, int column) { return rows.GetField(column).GetText().Text(); }

// The kind is set before parsing, so the text is read as a date with a time. A text that does not
// parse is reported with its value but does not end the test, because an ASSERT cannot be used in
// a function that returns a value.
CDateTime At(const wchar_t* text) {
    CDateTime value;
    value.SetKind(CDateTime::kDateAndTime);
    EXPECT_TRUE(value.Parse(text)) << testing::PrintToString(std::wstring(text));
    return value;
}

// An unset date comes back as an empty text, so the expected tables can write L"" for a journey
// without a departure. A set one is given the date-and-time kind before formatting, to match texts
// such as "17.12.2026 09:30:00".
std::wstring DateText(CRecordset& rows, int column) {
    CDateTime value(rows.GetField(column).GetDateTime());
    if (!value.IsValid()) return L"";
    value.SetKind(CDateTime::kDateAndTime);
    return value.Format()->Text();
}

TEST(JourneyBook, AVisitsEndContinuesTheCarsChainAndLinksTheJourney) {
    MessageBoxRecorder boxes;
    SalesData data;
    const wchar_t* const kVisit1 = L"{00000000-0000-0000-0000-00000000000A}";
    const wchar_t* const kVisit2 = L"{00000000-0000-0000-0000-00000000000B}";
    // Two journeys of one car and one of another. The second visit writes two journeys, so its ID
    // must appear on the left of two links.
    ASSERT_EQ(1, AddJourneyRecord(kVisit1, L"1B2 3456", L"Novák", L"Obchod", L"Brno", At(L"17.12.2026 09:30:00")));
    ASSERT_EQ(1, AddJourneyRecord(kVisit2, L"1B2 3456", L"Novák", L"Obchod", L"Zlín", At(L"17.12.2026 12:15:00")));
    ASSERT_EQ(1, AddJourneyRecord(kVisit2, L"2C0 0001", L"Dvořák", L"", L"", At(L"17.12.2026 13:00:00")));
    // Saved as the visit's end saves, so that the rows read back in the order they were written.
    data.Touch(g_dbfJourney);
    data.Touch(g_dbfRelation);
    data.Commit();

    CRecordsetMaster journeys(&g_dbfJourney);
    std::vector<std::wstring> rowIds;
    // The departure is never passed in: it comes from the same car's previous arrival. JO002
    // therefore departs at 09:30, when JO001 arrived, while JO003 has no departure although the
    // other car arrived at 12:15. The numbering runs on across cars.
    const struct {
        const wchar_t* id;
        const wchar_t* plate;
        const wchar_t* departure;
        const wchar_t* arrival;
    } expected[] = {
        {L"JO001", L"1B2 3456", L"", L"17.12.2026 09:30:00"},
        {L"JO002", L"1B2 3456", L"17.12.2026 09:30:00", L"17.12.2026 12:15:00"},
        {L"JO003", L"2C0 0001", L"", L"17.12.2026 13:00:00"},
    };
    // The result of the latest move is kept in this flag, asserted before each row is read and
    // expected to be false after the loop, so both a missing and a surplus row fail.
    bool on = journeys.MoveFirst();
    for (const auto& e : expected) {
        ASSERT_TRUE(on);
        EXPECT_EQ(e.id, Text(journeys, CDbfJourney::kIdJourney));
        EXPECT_EQ(e.plate, Text(journeys, CDbfJourney::kPlate));
        EXPECT_EQ(e.departure, DateText(journeys, CDbfJourney::kDepartureTime));
        EXPECT_EQ(e.arrival, DateText(journeys, CDbfJourney::kArrivalTime));
        EXPECT_EQ(L"", Text(journeys, CDbfJourney::kOdoBefore));
        EXPECT_EQ(L"", Text(journeys, CDbfJourney::kOdoAfter));
        rowIds.push_back(Text(journeys, 0));
        on = journeys.MoveNext();
    }
    EXPECT_FALSE(on);

    // One link per journey, from its visit, of the visit-journey kind.
    CRecordsetMaster links(&g_dbfRelation);
    // Matched by position with the row IDs collected above, so the check relies on journeys and
    // links both being read in the order they were added.
    const std::wstring lefts[] = {kVisit1, kVisit2, kVisit2};
    on = links.MoveFirst();
    for (size_t i = 0; i < rowIds.size(); ++i, on = links.MoveNext()) {
        ASSERT_TRUE(on);
        EXPECT_EQ(lefts[i], Text(links, CModRelation::kRowidLeft));
        EXPECT_EQ(rowIds[i], Text(links, CModRelation::kRowidRight));
        EXPECT_EQ(CModRelation::kVisitJourney, Text(links, CModRelation::kRowidRelation));
    }
    EXPECT_FALSE(on);
    EXPECT_TRUE(boxes.Shown().empty());
}

// A journey table that can refuse new rows.
class RefusingJourney : public CDbfJourney {
public:
    // Null in place of a new row is the refusal; AddJourneyRecord must answer it with 0 instead of
    // the 1 it gives for an added journey.
    BYTE** AppendRecord() override { return nullptr; }
};

TEST(JourneyBook, AJourneyThatCannotBeAddedGetsNoLink) {
    MessageBoxRecorder boxes;
    SalesData data;
    RefusingJourney refusing;
    ASSERT_EQ(S_OK, refusing.Open(data.File(L"refusing_journey.dbf").c_str(), -1));
    // The shared recordset points at the local table for this one call. It has to be attached to
    // g_dbfJourney again before the local table is closed and destroyed, or later tests would work
    // through a dangling pointer.
    g_rsJourney.Attach(&refusing);
    EXPECT_EQ(0, AddJourneyRecord(L"{00000000-0000-0000-0000-00000000000A}", L"1B2 3456", L"", L"", L"",
                                  At(L"17.12.2026 09:30:00")));
    g_rsJourney.Attach(&g_dbfJourney);
    refusing.Close();
    CRecordsetMaster links(&g_dbfRelation);
    EXPECT_FALSE(links.MoveFirst());
    // Finding no link is not enough: the relation table must not even hold an unsaved change.
    EXPECT_FALSE(g_dbfRelation.IsChanged());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(JourneyBook, TheLastReadingOfACarCountsEveryRepresentativesJourneys) {
    MessageBoxRecorder boxes;
    SalesData data;
    // The readings 100, empty and 250 give 250 for the first car. A car whose only reading is
    // empty gives "0", while a car without any journey gives an empty text, so the two cases stay
    // distinguishable.
    data.Row(g_dbfJourney, {{"Plate", L"1B2 3456"}, {"OdoAfter", L"100"}});
    data.Row(g_dbfJourney, {{"Plate", L"1B2 3456"}, {"OdoAfter", L""}});
    data.Row(g_dbfJourney, {{"Plate", L"1B2 3456"}, {"OdoAfter", L"250"}, {"AID", L"R9"}});  // a colleague drove it last
    data.Row(g_dbfJourney, {{"Plate", L"2C0 0001"}, {"OdoAfter", L"900"}});
    data.Row(g_dbfJourney, {{"Plate", L"3D0 0000"}, {"OdoAfter", L""}});
    data.Commit();
    CRecordsetMaster cursor(&g_dbfJourney);
    // The colleague's row with 250 lies outside this criteria. If the lookup kept to the cursor's
    // filter, it would answer 100 for the first car.
    replication::ResetRecordsetCriteria(cursor, true);  // as a list leaves it: the own rows only
    const struct {
        const wchar_t* plate;
        const wchar_t* last;
    } cases[] = {{L"1B2 3456", L"250"}, {L"2C0 0001", L"900"}, {L"3D0 0000", L"0"}, {L"9Z9 9999", L""}};
    for (const auto& c : cases) EXPECT_STREQ(c.last, GetLastOdometer(cursor, c.plate)->Text()) << c.last;
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(JourneyBook, KilometresShownForTheReadings) {
    // The list and the detail differ when nothing was driven: 120 to 120 is "0.00" in the list and
    // empty in the detail. An empty first reading counts as zero, so 40 alone gives 40 kilometres.
    // A missing second reading after 120, or a fall from 200 to 150, shows nothing in either.
    const struct {
        const wchar_t* before;
        const wchar_t* after;
        const wchar_t* list;
        const wchar_t* detail;
    } cases[] = {
        {L"120", L"120", L"0.00", L""},   {L"120", L"", L"", L""},        {L"120", L"135", L"15.00", L"15"},
        {L"", L"", L"0.00", L""},         {L"", L"40", L"40.00", L"40"},  {L"200", L"150", L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.list, journey::ListDistanceText(c.before, c.after).Text()) << c.before << L"/" << c.after;
        EXPECT_STREQ(c.detail, journey::DetailDistanceText(c.before, c.after).Text()) << c.before << L"/" << c.after;
    }
}

TEST(JourneyBook, WhatStopsADetailFromClosing) {
    // A message of 0 means the detail may close. Equal readings are refused just like falling
    // ones, but an empty second reading passes. 24:00 is still a valid time and 25:00 is not. The
    // last row breaks all the rules at once, which fixes the order: departure time, then arrival
    // time, then readings.
    const struct {
        const wchar_t* arrival;
        const wchar_t* departure;
        const wchar_t* before;
        const wchar_t* after;
        UINT message;
        int control;
    } cases[] = {
        {L"7:05", L"07:05", L"120", L"121", 0, 0},
        {L"", L"", L"120", L"", 0, 0},
        {L"24:00", L"0:00", L"", L"", 0, 0},
        {L"8:00", L"7:00", L"120", L"120", IDS_JOURNEY_ODOMETER, IDC_JOURNEY_ODO_AFTER},
        {L"8:00", L"7:00", L"121", L"120", IDS_JOURNEY_ODOMETER, IDC_JOURNEY_ODO_AFTER},
        {L"7:60", L"7:00", L"", L"", IDS_JOURNEY_TIME_FORMAT, IDC_JOURNEY_ARRIVAL_TIME},
        {L"25:00", L"", L"", L"", IDS_JOURNEY_TIME_FORMAT, IDC_JOURNEY_ARRIVAL_TIME},
        {L"7:05:00", L"", L"", L"", IDS_JOURNEY_TIME_FORMAT, IDC_JOURNEY_ARRIVAL_TIME},  // seconds are not typed
        {L"7", L":30", L"", L"", IDS_JOURNEY_TIME_FORMAT, IDC_JOURNEY_DEPARTURE_TIME},
        {L"x", L"7:5:", L"120", L"120", IDS_JOURNEY_TIME_FORMAT, IDC_JOURNEY_DEPARTURE_TIME},  // the departure's wins
    };
    for (const auto& c : cases) {
        // The arrival is passed before the departure, although the departure is the one reported
        // first; swapping the arguments would name the wrong control.
        const journey::Problem problem = journey::CheckJourney(c.arrival, c.departure, c.before, c.after);
        EXPECT_EQ(c.message, problem.message) << c.arrival << L" " << c.departure << L" " << c.before << L" " << c.after;
        EXPECT_EQ(c.control, problem.control) << c.arrival << L" " << c.departure;
    }
}

TEST(JourneyBook, TypedTimesOnTheChosenDay) {
    const CDateTime day = At(L"17.12.2026 00:00:00");
    // The texts arrive with ":0" for the seconds already added, so an empty time is ":0" and gives
    // no date at all. 24:00 rolls over to midnight of the following day, 18.12.2026.
    const struct {
        const wchar_t* typed;
        const wchar_t* stored;
    } cases[] = {{L"7:05:0", L"17.12.2026 07:05:00"}, {L"23:30:0", L"17.12.2026 23:30:00"},
                 {L"24:00:0", L"18.12.2026 00:00:00"}, {L":0", L""}, {L"7.05:0", L""}};
    for (const auto& c : cases) {
        CDateTime value = journey::AtTimeOfDay(day, c.typed);
        value.SetKind(CDateTime::kDateAndTime);
        EXPECT_STREQ(c.stored, value.Format()->Text()) << c.typed;
    }
    // The hour loses its leading zero on the way back to text, while the minutes keep theirs.
    EXPECT_STREQ(L"7:05", journey::TimeText(At(L"17.12.2026 07:05:00")).Text());
}

}  // namespace
