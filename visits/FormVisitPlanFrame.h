// CFormVisitPlanFrame: the visit plan of the main pane, on two tabs. The month
// calendar shows in bold the days that have work and lists the entries and
// routes of the selected days; its buttons go to today, delete the range's
// entries and plan single clients or whole routes on a day. The route list
// names the user's routes and opens a route's detail. Calendar entries and
// routes stay pending until the frame (or the route detail) closes.
#pragma once
#include <windows.h>

#include <vector>

#include "foundation/DateTime.h"
#include "foundation/String.h"
#include "framework/FormGrid.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSwitchWnd.h"

class CFormVisitPlanFrame : public CFormSwitchWnd {
    DECLARE_CLASS_RECORD()
public:
    // One calendar entry: its date and comment, the client or the route it plans.
    class CFormCalendarDetail : public CFormWnd {
        DECLARE_CLASS_RECORD()
    public:
        CFormCalendarDetail();
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        int ExchangeData(int direction) override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        void* const* GetDependentTable(int kind) override;
    };

    // The month calendar and the list of the selected range.
    class CFormCalendarEx : public CFormGrid {
        DECLARE_CLASS_RECORD()
    public:
        static constexpr int kCmdChooseRoutes = 61;

        CFormCalendarEx();
        ~CFormCalendarEx() override;
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        int Activate(CFormWnd* previous, unsigned flags) override;
        int ExchangeData(int direction) override;
        LRESULT OnNotify(WPARAM wParam, NMHDR* header) override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        void ActivateCell(int row, int position, int doubleClick) override;
        void* const* GetDependentTable(int kind) override;

        // The range is today alone, in the control too.
        void SelectToday();
        // Sets the selected range (date parts) as a selection of the control would.
        void SelectRange(const CDateTime& from, const CDateTime& to);
        // The bold days of the shown months and the list of the range, while at most four months show.
        void RefreshMonthView();
        // Commands 1512, 1514 and 1515 (61).
        void DeleteRange();
        void ChooseClients();
        void ChooseRoutes();

        const CDateTime& From() const { return m_from; }
        const CDateTime& To() const { return m_to; }
        HWND Calendar() const { return m_calendar; }

        CFormCalendarDetail m_detail;
        CRecordsetMaster m_entries;
        CRecordsetMaster m_routes;
        CRecordsetMaster m_clients;

    private:
        void SetRangeCriteria();

        CDateTime m_from, m_to;
        HWND m_calendar = nullptr;
        std::vector<CString> m_rowEntries;  // the calendar entry of each list row; empty for a route's row
    };

    // The user's routes.
    class CFormVisitPlanList : public CFormRecordsetFilter {
        DECLARE_CLASS_RECORD()
    public:
        CFormVisitPlanList();
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        void ResetFilter() override;
        void InitNewRecord() override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        void* const* GetDependentTable(int kind) override;
    };

    CFormVisitPlanFrame();
    ~CFormVisitPlanFrame() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void* const* GetDependentTable(int kind) override;

    CFormCalendarEx m_calendar;
    CFormVisitPlanList m_routes;
};

extern CFormVisitPlanFrame g_formVisitPlanFrame;
