// CFormVisitFrame: the representative's day. "Plán" lists the clients planned
// for a day (by calendar entries and recurring routes) with the visits made
// that day, and starts, opens and deletes visits; "Mapa" shows the same clients
// as pins; "Přehled" lists every visit.
#pragma once
#include <windows.h>

#include "database/RecordsetMaster.h"
#include "foundation/DateTime.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSwitchWnd.h"
#include "visits/DayPlanValues.h"
#include "visits/FormVisitList.h"
#include "visits/FormVisitMap.h"

// The day plan's work-table recordset, built before the list base that points at it; attached to
// the table on first use (the form is a global, maybe built before the table object).
struct DayPlanParts {
    CRecordsetMaster m_work;
};

class CFormVisitFrame : public CFormSwitchWnd {
    DECLARE_CLASS_RECORD()
public:
    // The day plan over the work table of the shown day.
    class CFormCalendar : private DayPlanParts, public CFormRecordsetFilter {
        DECLARE_CLASS_RECORD()
    public:
        static constexpr int kCmdToday = 170;

        CFormCalendar();

        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        LRESULT OnNotify(WPARAM wParam, NMHDR* header) override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        int Activate(CFormWnd* previous, unsigned flags) override;
        int ExchangeData(int direction) override;
        void OpenDetailForm(int row) override;
        CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
        int GetCellCheckState(int row, int position) override;
        int EnumDependents(int kind, void** out, int extra) override;
        void ToggleCheckCell(int row, int position) override;
        void* const* GetDependentTable(int kind) override;

        // Fills the work table and the list for the day (empty: the shown day, today at first).
        void Fill(const CDateTime& day = CDateTime());
        // The delete command: the question, the visits of the chosen rows, a refill when any went.
        void DeleteChosenRows();
        // Starts from (or opens) the row the work table stands on.
        bool StartFromRow(bool fromScan);
        // The scanned code: the client's row, or a start at an unplanned client.
        void OnScannedCode(const wchar_t* code);
        // The work-table row of the client; false when the day has none.
        bool FindClientRow(const wchar_t* idClient);

        const CDateTime& Day() const { return m_day; }
        CRecordsetMaster& Work();
        const CDayPlanValues& Values() const { return m_values; }

    private:
        void ShowDay();
        CDateTime m_day;
        CDayPlanValues m_values;
    };

    CFormVisitFrame();
    ~CFormVisitFrame() override;

    LRESULT OnNotify(WPARAM wParam, NMHDR* header) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int Deactivate(CFormWnd* next) override;
    void* const* GetDependentTable(int kind) override;

    CFormCalendar m_calendar;
    CFormVisitMap m_map;
    CFormVisitList m_list;
};

extern CFormVisitFrame g_formVisitFrame;
