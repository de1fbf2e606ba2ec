// CFormVisitDetail: the representative's working screen at a client. One
// visit at a time, each part of it a tab: the main page, then the pages the
// visit type and the settings choose in their order. A start (the checks of
// VisitStart.h and the new visit row) opens it for the new visit; the day
// plan, the visit map and the visit lists open it for an existing one. Closing
// it saves the journey of the visit and may end the visit.
#pragma once
#include <windows.h>

#include "foundation/String.h"
#include "framework/FormSwitchWnd.h"
#include "framework/FormWnd.h"

class CFormVisitDetail : public CFormSwitchWnd {
    DECLARE_CLASS_RECORD()
public:
    // The main page: visit type, times, the client's address and contacts, credit.
    class CFormDetail : public CFormWnd {
        DECLARE_CLASS_RECORD()
    public:
        CFormDetail();
    };

    // Navigation flag of a start: the detail shows the client's due activities when asked to.
    static constexpr unsigned kNavStart = 0x1;

    CFormVisitDetail();
    ~CFormVisitDetail() override;

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    void PersistSettings(int direction) override;
    // Opens an existing visit (its ROWID) on the first page; false when there is no such visit.
    int ShowRecord(const wchar_t* visitRowId) override;
    void* const* GetDependentTable(int kind) override;

    // Starts a visit at the client: the start checks, the new visit row, then the detail shown
    // for it. False when a check refused the start or the user declined.
    bool StartVisit(const wchar_t* planEntryId, const wchar_t* idClient, const wchar_t* idParent,
                    const wchar_t* idVisitType, const wchar_t* options);
    // Makes the visit current: its pages' filters and the order module's document context.
    void LoadVisitContext(const wchar_t* visitRowId, const wchar_t* idClient, const wchar_t* idParent);
    // The save direction: the journey of the visit (once per visit), the current page's save, and
    // for a visit started today and not ended the question whether to end it, which ends it and
    // commits the detail's changes. The current page's save result.
    int SaveAndEndVisit();

    // The current visit's ROWID; empty when none.
    const CString& VisitId() const { return m_idVisit; }
    // Forgets the current visit (the detail was closed).
    void ForgetVisit() { m_idVisit.Empty(); }
    bool IsStartedToday() const { return m_startedToday; }

    CFormDetail m_main;

private:
    // Puts the shared visit recordset on the held visit when it is not on a row; false when gone.
    bool StandOnVisit();

    CString m_idVisit;
    bool m_startedToday = false;
};

extern CFormVisitDetail g_formVisitDetail;

// Start-up: the order module asks the visit detail for the current visit.
void RegisterVisitDetail();
