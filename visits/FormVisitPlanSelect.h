// CFormVisitPlanSelect: the modal list of routes with a tick each, through
// which the month calendar plans whole routes on a day. Built on the caller's
// stack for one run: loaded from the caller's calendar entries (a route with an
// entry there starts ticked), run, and on OK the ticks become entries (a newly
// ticked route gets one, an unticked route loses its first one). Every route
// the representative sees is offered, also another user's.
#pragma once
#include "framework/FormRecordsetFilter.h"

class CFormVisitPlanSelect : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    // Fills a row added to the target for a newly ticked route (the route cursor stands on it).
    using FillNewRow = void (*)(CFormWnd* owner, CRecordsetMaster* target, CRecordset* route);

    static constexpr int kCmdMarkAll = 69;
    static constexpr int kCmdUnmarkAll = 70;

    CFormVisitPlanSelect();
    ~CFormVisitPlanSelect() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    void ActivateCell(int row, int position, int doubleClick) override;
    void ResetFilter() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;

    // Before the run: a selection row per route, ticked when the target (sorted by IDVisitPlan)
    // holds an entry of it.
    void LoadRouteSelection(CRecordsetMaster& target);
    // After OK: an unticked route's first entry in the target goes; a newly ticked route gets one.
    void ApplyRouteSelection(CFormWnd* owner, CRecordsetMaster& target, FillNewRow fill);
    // Commands 69 and 70: ticks or unticks every row the list's filter passes.
    void MarkAll(bool mark);

    CRecordsetMaster m_selection;  // one row per route: its ROWID, its position, the tick
    CRecordsetMaster m_routes;

private:
    void EndChoice(INT_PTR result);
};
