// What the visit plan's commit tests do over and over: generation g names the
// route "G<g>", adds a client line numbered g and a calendar entry on day g of
// January 2027 through the shared cursors, and the route detail's OK saves
// routes, lines and entries as one set. A sound set shows one g throughout: the
// route's name, g lines and g entries.
#pragma once
#include <string>

#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "framework/FormRecordsetFilter.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "visits/FormVisitPlanDetail.h"
#include "visits/VisitPlanCalendar.h"

namespace plangen {

// The changes of generation g (1 and up), pending in the three tables.
inline bool Edit(int g) {
    CRecordsetMaster& routes = g_rsVisitPlan;
    replication::ResetRecordsetCriteria(routes, true);
    if (!routes.MoveFirst(true)) {
        if (!routes.AddNew()) return false;
        routes.GetField(CDbfVisitPlan::kRPattern).SetText(L"W");
        routes.GetField(CDbfVisitPlan::kROption).SetText(L"1;0;1;");
    }
    routes.GetField(CDbfVisitPlan::kName).SetText((L"G" + std::to_wstring(g)).c_str());
    if (!routes.Update()) return false;
    const CString route = routes.GetField(replication::kRowId).GetText();
    if (!g_rsVisitPlanDetail.AddNew()) return false;
    g_rsVisitPlanDetail.GetField(CDbfVisitPlanDetail::kIdVisitPlan).SetText(route.Text());
    g_rsVisitPlanDetail.GetField(CDbfVisitPlanDetail::kIdClient).SetText((L"K" + std::to_wstring(g)).c_str());
    g_rsVisitPlanDetail.GetField(CDbfVisitPlanDetail::kOrder).SetInt(g);
    if (!g_rsVisitPlanDetail.Update()) return false;
    if (!g_rsVisitPlanCalendar.AddNew()) return false;
    visitplan::FillEntryForRoute(g_rsVisitPlanCalendar, visitplan::DateOnly(2027, 1, 1 + (g - 1) % 31), route.Text());
    return g_rsVisitPlanCalendar.Update();
}

// The route detail's OK: 1 when the set was saved.
inline int Save() { return CloseDetailForm(&g_formVisitPlanDetail, 1); }

inline int Count(CDatabaseFile& table) {
    CRecordsetMaster rows(&table);
    int count = 0;
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) ++count;
    return count;
}

// The fault, or empty with the generation the tables show (0: nothing saved yet).
inline std::string Check(int* generation) {
    *generation = 0;
    CRecordsetMaster routes(&g_dbfVisitPlan);
    if (!routes.MoveFirst()) return Count(g_dbfVisitPlanDetail) || Count(g_dbfVisitPlanCalendar) ? "lines without a route" : "";
    const std::wstring name = routes.GetField(CDbfVisitPlan::kName).GetText().Text();
    if (name.size() < 2 || name[0] != L'G') return "the route is not named by a generation";
    const int g = std::stoi(name.substr(1));
    if (Count(g_dbfVisitPlanDetail) != g) return "the lines are not of generation " + std::to_string(g);
    if (Count(g_dbfVisitPlanCalendar) != g) return "the entries are not of generation " + std::to_string(g);
    *generation = g;
    return "";
}

}  // namespace plangen
