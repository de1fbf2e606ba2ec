// The visit plan the day-plan and month-calendar benchmarks work on: 5,000
// clients, 2,000 routes of every kind of recurrence with 40,000 route lines,
// 20,000 calendar entries over three months around today (17.12.2026) and ten
// visit types, written through the program's tables, every tenth route and
// every twentieth line or entry another user's. The same rows go into the SQL
// text SQLite loads, each route with its rule as the recurrence engine reads it.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/RecordsetMaster.h"
#include "tables/ClientTables.h"
#include "tables/VisitTables.h"
#include "tools/bench/BenchKit.h"
#include "visits/Recurrence.h"

namespace dayplanbench {

constexpr int kClients = 5000;
constexpr int kRoutes = 2000;
// 20 lines a route and eight a client. The numbers repeat, so a route holds five different clients
// four times each, and code reading the plan meets the same client more than once on a route.
constexpr int kRouteLines = 40000;
constexpr int kEntries = 20000;
constexpr int kVisitTypes = 10;

inline std::wstring ClientId(int n) { return bench::Id(L"K%05d", n); }
inline std::wstring TypeId(int n) { return bench::Id(L"T%02d", n); }

// A route's recurrence: every kind of rule, with and without a first day.
struct RouteRule {
    std::wstring pattern, options;
    // Both are set or both are zero; callers test startDay alone.
    int startDay = 0, startMonth = 0;  // in 2026; 0: no first day
};
// The result depends on i alone, so every run builds the same plan. The remainder by 5 picks the
// pattern and other remainders vary the options within it.
inline RouteRule RuleOfRoute(int i) {
    wchar_t options[32];
    RouteRule rule;
    switch (i % 5) {
    case 0:
        rule.pattern = L"W";
        // Here i is a multiple of 5, so the first of the two digits is 1 and the second is 3, 4 or
        // 5: route 5 gets "2;1;15;", route 10 gets "2;0;14;".
        swprintf(options, 32, L"2;%d;%d%d;", i % 2, 1 + i % 5, 3 + i % 3);
        break;
    case 1:
        rule.pattern = L"M";
        // The text has 31 characters, so i % 31 stays inside it. Route 11 gets "3;0;B;".
        swprintf(options, 32, L"%d;0;%c;", 1 + i % 3, L"0123456789ABCDEFGHIJKLMNOPQRSTU"[i % 31]);
        break;
    case 2:
        rule.pattern = L"D";
        // The third part stays empty: route 7 gets "10;1;;".
        swprintf(options, 32, L"%d;%d;;", 3 + i % 11, i % 3);
        break;
    case 3:
        rule.pattern = L"O";
        swprintf(options, 32, L"1;%d;%d;", i % 4, i % 7);
        break;
    default:
        rule.pattern = L"4";
        // Two parts only, unlike the other patterns: route 9 gets "0;4;".
        swprintf(options, 32, L"0;%d;", 1 + i % 6);
        break;
    }
    rule.options = options;
    // Day 28 is the highest, so the date exists in any month. An even i makes both numbers odd, so
    // first days lie between January and November: route 26 starts on 27.3.
    if (i % 2 == 0) {
        rule.startDay = 1 + i % 28;
        rule.startMonth = 1 + i % 12;
    }
    return rule;
}

// ASSERT_TRUE leaves only this function. After a failure the test is marked failed, but the caller
// goes on with its next row.
inline void WriteRow(CRecordsetMaster& rs, std::initializer_list<std::pair<int, std::wstring>> values) {
    ASSERT_TRUE(rs.AddNew());
    for (const auto& [column, text] : values) rs.GetField(column).SetText(text.c_str());
    ASSERT_TRUE(rs.Update());
}

// Days from 1.1.1970 of a day, as the SQL text keeps a route's first day.
inline long SerialOf(int year, int month, int day) {
    // The year is counted from March, which puts the leap day at its end; January and February
    // belong to the year before. For 1.1.2026 that is year 2025, era 5, year 25 of the era and day
    // 306, which gives 20454.
    year -= month <= 2;
    const long era = year / 400;
    const long yoe = year - era * 400;
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 0, 31, 61, 92 and
    // so on.
    const long doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    // 719468 is the number of days from 1.3. of year 0 to 1.1.1970.
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// Writes the plan (saved) and returns the SQL that loads the same rows into SQLite: cli, vsty,
// vspl (with the parsed rule: kind 1 days, 2 weeks, 3 months, 4 months in weeks, 0 never), vpld
// and vplc (days as yyyy-mm-dd).
inline std::string WritePlan() {
    std::string sql = "BEGIN;\n"
                      "CREATE TABLE cli(id TEXT PRIMARY KEY, name TEXT, street TEXT, city TEXT);\n"
                      "CREATE TABLE vsty(id TEXT PRIMARY KEY, name TEXT);\n"
                      "CREATE TABLE vspl(id TEXT PRIMARY KEY, name TEXT, description TEXT, user TEXT, kind INT,"
                      " interval INT, phase INT, weekdays INT, monthdays INT, period INT, start INT, parts INT,"
                      " emptyset INT);\n"
                      "CREATE TABLE vpld(route TEXT, client TEXT, user TEXT);\n"
                      "CREATE TABLE vplc(day TEXT, route TEXT, client TEXT, user TEXT, type TEXT, comment TEXT);\n";
    // One buffer for all formatted pieces, so each must be appended to the SQL before the next is
    // written.
    char line[512];
    CRecordsetMaster clients(&g_dbfClient), types(&g_dbfVisitType);
    for (int i = 0; i < kClients; ++i) {
        const std::wstring name = L"Klient " + std::to_wstring(i), street = L"Ulice " + std::to_wstring(i % 90),
                           city = L"Obec " + std::to_wstring(i % 40);
        WriteRow(clients, {{CDbfClient::kIdClient, ClientId(i)}, {CDbfClient::kName, name},
                           {CDbfClient::kStreet, street}, {CDbfClient::kCity, city}});
        sql += "INSERT INTO cli VALUES(" + bench::Quoted(ClientId(i)) + "," + bench::Quoted(name) + "," +
               bench::Quoted(street) + "," + bench::Quoted(city) + ");\n";
    }
    for (int i = 0; i < kVisitTypes; ++i) {
        const std::wstring name = L"Typ " + std::to_wstring(i);
        // The columns are given by position here: 7 takes the type's id and 8 its name.
        WriteRow(types, {{7, TypeId(i)}, {8, name}});
        sql += "INSERT INTO vsty VALUES(" + bench::Quoted(TypeId(i)) + "," + bench::Quoted(name) + ");\n";
    }
    EXPECT_EQ(S_OK, clients.SaveTable());
    EXPECT_EQ(S_OK, types.SaveTable());

    CRecordsetMaster routes(&g_dbfVisitPlan), lines(&g_dbfVisitPlanDetail), entries(&g_dbfVisitPlanCalendar);
    std::vector<std::wstring> routeIds;
    for (int i = 0; i < kRoutes; ++i) {
        const RouteRule rule = RuleOfRoute(i);
        // Routes 9, 19, 29 and so on. Their remainder by 5 is 4 and they are odd, so all of them
        // have pattern "4" and no first day.
        const std::wstring user = i % 10 == 9 ? L"U2" : L"";
        const std::wstring start = rule.startDay ? std::to_wstring(rule.startDay) + L"." +
                                                       std::to_wstring(rule.startMonth) + L".2026 00:00:00"
                                                 : L"";
        const std::wstring name = bench::Id(L"OKRUH%04d", i);
        WriteRow(routes, {{CDbfVisitPlan::kRPattern, rule.pattern}, {CDbfVisitPlan::kROption, rule.options},
                          {CDbfVisitPlan::kStart, start}, {CDbfVisitPlan::kUserUid, user},
                          {CDbfVisitPlan::kName, name}, {CDbfVisitPlan::kDescription, L"Okruh " + std::to_wstring(i)}});
        // Field 0 is read back right after the write; lines and entries need it, so the routes
        // come first.
        routeIds.push_back(routes.GetField(0).GetText().Text());
        // SQLite gets the rule as numbers from the program's own parser, so the SQL never has to
        // read the option text.
        const RecurrenceRule parsed = ParseRecurrence(rule.pattern.c_str(), rule.options.c_str());
        // A missing first day is stored as -1, because 0 would be a real day, 1.1.1970. The piece
        // starts with a comma, as it follows the id and the name.
        std::snprintf(line, sizeof line, ",'Okruh %d','%s',%d,%d,%d,%u,%u,%d,%ld,%d,%d);\n", i,
                      bench::Narrow(user).c_str(), static_cast<int>(parsed.kind), parsed.interval, parsed.phase,
                      parsed.weekdays, parsed.monthDays, parsed.periodMonths,
                      rule.startDay ? SerialOf(2026, rule.startMonth, rule.startDay) : -1L, parsed.parts,
                      parsed.emptySet ? 1 : 0);
        sql += "INSERT INTO vspl VALUES(" + bench::Quoted(routeIds.back()) + "," + bench::Quoted(name) + line;
    }
    for (int i = 0; i < kRouteLines; ++i) {
        const std::wstring& route = routeIds[static_cast<size_t>(i % kRoutes)];
        const int client = static_cast<int>((static_cast<long long>(i) * 7919) % kClients);
        // 2,000 is a multiple of 20, so these lines lie on routes numbered 19, 39 and so on, which
        // are the other user's as well.
        const std::wstring user = i % 20 == 19 ? L"U2" : L"";
        WriteRow(lines, {{CDbfVisitPlanDetail::kIdVisitPlan, route}, {CDbfVisitPlanDetail::kIdClient, ClientId(client)},
                         {CDbfVisitPlanDetail::kOrder, std::to_wstring(1 + i / kRoutes)},
                         {CDbfVisitPlanDetail::kUserUid, user}});
        sql += "INSERT INTO vpld VALUES(" + bench::Quoted(route) + "," + bench::Quoted(ClientId(client)) + "," +
               bench::Quoted(user) + ");\n";
    }
    for (int i = 0; i < kEntries; ++i) {
        // Days from 1.12.2026 to 28.2.2027; half plan a route, half a client.
        const int offset = (i * 37) % 90;
        int day = offset + 1, month = 12, year = 2026;
        // December takes offsets 0 to 30, January 31 to 61 and February 62 to 89: offset 61 is
        // 31.1.2027 and 62 is 1.2.2027.
        if (offset >= 31) {
            day = offset - 30, month = 1, year = 2027;
            if (offset >= 62) day = offset - 61, month = 2;
        }
        const std::wstring route = i % 2 ? routeIds[static_cast<size_t>((i * 13) % kRoutes)] : L"";
        const std::wstring client =
            i % 2 ? L"" : ClientId(static_cast<int>((static_cast<long long>(i) * 104729) % kClients));
        const std::wstring user = i % 20 == 18 ? L"U2" : L"";
        // Every third entry has no type and every fourth has a comment. Entry 20 plans client 4580
        // on 21.12.2026 with type 0 and the comment "Poznamka 20".
        const std::wstring type = i % 3 ? TypeId(i % kVisitTypes) : L"";
        const std::wstring comment = i % 4 ? L"" : L"Poznamka " + std::to_wstring(i);
        wchar_t date[32];
        swprintf(date, 32, L"%d.%d.%d 00:00:00", day, month, year);
        WriteRow(entries, {{CDbfVisitPlanCalendar::kDate, date}, {CDbfVisitPlanCalendar::kIdVisitPlan, route},
                           {CDbfVisitPlanCalendar::kIdClient, client}, {CDbfVisitPlanCalendar::kUserUid, user},
                           {CDbfVisitPlanCalendar::kIdVisitType, type}, {CDbfVisitPlanCalendar::kComment, comment}});
        // Zero-padded year first, so comparing days as text in SQL gives calendar order.
        std::snprintf(line, sizeof line, "INSERT INTO vplc VALUES('%04d-%02d-%02d',", year, month, day);
        sql += line + bench::Quoted(route) + "," + bench::Quoted(client) + "," + bench::Quoted(user) + "," +
               bench::Quoted(type) + "," + bench::Quoted(comment) + ");\n";
    }
    EXPECT_EQ(S_OK, routes.SaveTable());
    EXPECT_EQ(S_OK, lines.SaveTable());
    EXPECT_EQ(S_OK, entries.SaveTable());
    sql += "CREATE INDEX vplc_day ON vplc(day);\nCREATE INDEX vpld_route ON vpld(route);\nCOMMIT;\n";
    return sql;
}

}  // namespace dayplanbench
