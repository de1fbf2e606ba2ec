// CFormVisitPlanDetail: one route of the visit plan on three tabs: its name,
// type and description; its clients in visiting order (added through the
// client chooser, numbered anew by tapping them in the ordering mode); and its
// recurrence (pattern, cycle length, phase and days). Every page works on the
// current row of the shared route recordset; the changes of routes, route lines
// and calendar entries stay pending until the detail closes.
#pragma once
#include "foundation/PropertyString.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSwitchWnd.h"
#include "visits/RecurrenceChoice.h"
#include "visits/RowNumbering.h"

class CFormVisitPlanDetail : public CFormSwitchWnd {
    DECLARE_CLASS_RECORD()
public:
    // Name, type and description.
    class CFormPlanDetail : public CFormWnd {
        DECLARE_CLASS_RECORD()
    public:
        CFormPlanDetail();
        int ExchangeData(int direction) override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    };

    // The route's clients.
    class CFormPlanList : public CFormRecordsetFilter {
        DECLARE_CLASS_RECORD()
    public:
        // One client line: the client's address and contact, its place and a comment.
        class CFormItem : public CFormWnd {
            DECLARE_CLASS_RECORD()
        public:
            CFormItem();
            INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
            int ExchangeData(int direction) override;
            LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
            void* const* GetDependentTable(int kind) override;
        };

        static constexpr int kCmdOrdering = 1500;

        CFormPlanList();
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        int Activate(CFormWnd* previous, unsigned flags) override;
        void ResetFilter() override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        int GetCellCheckState(int row, int position) override;
        void ToggleCheckCell(int row, int position) override;
        void ActivateCell(int row, int position, int doubleClick) override;
        void* const* GetDependentTable(int kind) override;

        // Command 61: the clients ticked in the chooser become the route's lines; new ones take the
        // next numbers.
        void ChooseClients();
        // Command 1500: ordering on, or off with the question whether to restore the former order.
        void ToggleOrdering();
        // Ordering: the row gets the next number, or a beep when it has one.
        void NumberRow(int row);
        bool IsOrdering() const { return m_numbering.IsOn(); }

        int m_nextOrder = 1;  // the number the next added client takes

    private:
        CRowNumbering m_numbering;
    };

    // Pattern, cycle length, phase and days.
    class CFormRecurrence : public CFormWnd {
        DECLARE_CLASS_RECORD()
    public:
        CFormRecurrence();
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        int ExchangeData(int direction) override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

        // Shows the controls of the pattern and offers phases 1 .. count.
        void LayOutPattern(int pattern, int count);
        // The choice the controls show.
        visitplan::RecurrenceChoice ReadControls() const;

    private:
        CPropertyString m_units;
        int m_lastPattern = -1;
        int m_lastCount = -1;
        bool m_loading = false;
    };

    CFormVisitPlanDetail();
    ~CFormVisitPlanDetail() override;

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void* const* GetDependentTable(int kind) override;
    // Finds the route by ROWID and shows the detail for it; 0 when there is no such route.
    int ShowRecord(const wchar_t* rowId) override;

    CFormPlanDetail m_detail;
    CFormPlanList m_clients;
    CFormRecurrence m_recurrence;
};

// OK or Cancel of a page that edits one row of the plan (a client line, a calendar entry): its
// controls saved, the changes saved (or asked about), then back; false for any other command.
bool CloseRowPage(CFormWnd* page, WPARAM wParam);

extern CFormVisitPlanDetail::CFormPlanList::CFormItem g_formVisitPlanItem;
extern CFormVisitPlanDetail g_formVisitPlanDetail;
