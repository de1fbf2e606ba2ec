// A visit plan on the sales test database: routes, route lines, calendar entries
// and visits written through the program's tables, with the identifiers the
// rows got, for the plan and day-plan tests. Today is Thursday 17.12.2026 (the
// sales data's day); the user is U1 of representative R1.
#pragma once
#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "database/Replication.h"
#include "tables/VisitTables.h"
#include "tests/support/SalesData.h"

// A day of the plan, as the day plan takes it.
inline CDateTime PlanDay(int day, int month, int year) {
    SYSTEMTIME t = {};
    t.wDay = static_cast<WORD>(day);
    t.wMonth = static_cast<WORD>(month);
    t.wYear = static_cast<WORD>(year);
    CDateTime date = CDateTime::FromSystemTime(t);
    date.ComputeDayOfWeek();
    return date;
}

class PlanFixture {
public:
    using Values = std::initializer_list<std::pair<const char*, const wchar_t*>>;

    // Appends a row and returns its ROWID text.
    std::wstring Add(CDatabaseFile& table, Values values) { return AddTo(data, table, values); }
    // The same on another test database.
    static std::wstring AddTo(SalesData& data, CDatabaseFile& table, Values values) {
        CRecordsetMaster rs(&table);
        EXPECT_TRUE(rs.AddNew());
        for (const auto& [name, text] : values) {
            const int column = SalesData::ColumnOf(table, name);
            EXPECT_GE(column, 0) << name;
            if (column < 0) continue;
            std::wstring value(text);
            if (FieldTypeCode(table.InternalType(column)) == FT_DATETIME && !value.empty() &&
                value.find(L':') == std::wstring::npos)
                value += L" 00:00:00";
            rs.GetField(column).SetText(value.c_str());
        }
        EXPECT_TRUE(rs.Update());
        data.Touch(table);
        return rs.GetField(replication::kRowId).GetText().Text();
    }

    std::wstring Route(const wchar_t* pattern, const wchar_t* options, const wchar_t* start = L"",
                       const wchar_t* user = L"", const wchar_t* aid = L"R1") {
        return Add(g_dbfVisitPlan, {{"RPattern", pattern}, {"ROption", options}, {"Start", start}, {"UserUID", user},
                                    {"AID", aid}, {"Name", pattern}});
    }
    void Line(const std::wstring& route, const wchar_t* client, const wchar_t* order = L"", const wchar_t* type = L"",
              const wchar_t* user = L"", const wchar_t* aid = L"R1", const wchar_t* comment = L"") {
        Add(g_dbfVisitPlanDetail, {{"IDVisitPlan", route.c_str()}, {"IDClient", client}, {"Order", order},
                                   {"IDVisitType", type}, {"UserUID", user}, {"AID", aid}, {"Comment", comment}});
    }
    std::wstring Entry(const wchar_t* date, const std::wstring& route, const wchar_t* client, const wchar_t* user = L"",
                       const wchar_t* aid = L"R1", const wchar_t* type = L"", const wchar_t* comment = L"") {
        return Add(g_dbfVisitPlanCalendar, {{"Date", date}, {"IDVisitPlan", route.c_str()}, {"IDClient", client},
                                            {"UserUID", user}, {"AID", aid}, {"IDVisitType", type},
                                            {"Comment", comment}});
    }

    // The route lines as "IDClient=Order", sorted.
    static std::vector<std::wstring> LineOrders() {
        std::vector<std::wstring> shown;
        CRecordsetMaster rows(&g_dbfVisitPlanDetail);
        for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true))
            shown.push_back(std::wstring(rows.GetField(CDbfVisitPlanDetail::kIdClient).GetText().Text()) + L"=" +
                            rows.GetField(CDbfVisitPlanDetail::kOrder).GetText().Text());
        std::sort(shown.begin(), shown.end());
        return shown;
    }

    SalesData data;
};
