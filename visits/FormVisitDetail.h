// CFormVisitDetail: the representative's working screen at a client. One
// visit at a time, each part of it a tab: the main page, then the pages the
// visit type and the settings choose in their order (VisitPagePlan.h). A start
// (the checks of VisitStart.h and the new visit row) opens it for the new
// visit; the day plan, the visit map and the visit lists open it for an
// existing one. Closing it saves the journey of the visit and may end the
// visit.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "app/FormUserField.h"
#include "clients/FormActivityList.h"
#include "clients/FormClientDetail.h"
#include "clients/FormVisitPersonList.h"
#include "documents/FormDeliveryList.h"
#include "documents/FormPhoto.h"
#include "documents/FormReceivableList.h"
#include "documents/FormReclaimList.h"
#include "foundation/String.h"
#include "framework/FormSwitchWnd.h"
#include "framework/FormWnd.h"
#include "orders/FormOrderList.h"
#include "visits/FormPromoList.h"
#include "visits/FormQuestionaireList.h"
#include "visits/FormVisitList.h"
#include "visits/ResearchPages.h"
#include "visits/VisitPagePlan.h"

class CFormVisitDetail : public CFormSwitchWnd {
    DECLARE_CLASS_RECORD()
public:
    // The main page: visit type, times, the client's address and contacts, credit.
    class CFormDetail : public CFormWnd {
        DECLARE_CLASS_RECORD()
    public:
        CFormDetail();
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        int ExchangeData(int direction) override;
        int Validate() override;
        // The type chosen in the combo (empty: none or no window).
        CString ChosenType() const;

    private:
        std::vector<CString> m_typeCodes;  // the combo's items
        CString m_loadedClient;            // the client whose contacts the edits show
    };

    // The rating and the visit's comment.
    class CFormRating : public CFormWnd {
        DECLARE_CLASS_RECORD()
    public:
        CFormRating();
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        int ExchangeData(int direction) override;
        int Validate() override;

    private:
        std::vector<CString> m_ratingCodes;  // the combo's items
    };

    // Option page "visit_detail_property": the page keys.
    class CPropDetail : public CFormWnd {
    public:
        CPropDetail();
        int ExchangeData(int direction) override;
    };

    // Option page "visit_list_property": the journey and activity options.
    class CPropertyPage : public CFormWnd {
    public:
        CPropertyPage();
        int ExchangeData(int direction) override;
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
    // Today's visit only: the main page, the rating page and the questionnaire pages each refuse
    // while their answer is missing; the first that refuses is shown. Earlier visits pass.
    int Validate() override;
    // The main page's and the rating page's checks (174, 175) on the visit row, each showing its
    // page when it refuses; 1 when they pass.
    int CheckType();
    int CheckRating();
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

    // The page set of the current visit, after the main page (which stays); a no-op without a
    // window or a client.
    void BuildPages();
    // Every page but the main page; the research and questionnaire pages are freed.
    void RemovePages();
    // The pages the current visit shows after the main page, in insertion order (also without a
    // window: what BuildPages would insert).
    std::vector<visitpages::PlannedPage> CurrentPlan();

    // The current visit's ROWID; empty when none.
    const CString& VisitId() const { return m_idVisit; }
    // Forgets the current visit (the detail was closed).
    void ForgetVisit() { m_idVisit.Empty(); }
    bool IsStartedToday() const { return m_startedToday; }
    const visitpages::Priorities& Priorities() const { return m_priorities; }
    visitpages::Priorities& Priorities() { return m_priorities; }
    // The questionnaire pages of the current visit.
    const std::vector<std::unique_ptr<CFormQuestionaireList>>& Questionnaires() const { return m_questionnaires; }

    CFormDetail m_main;
    CFormVisitPersonList m_persons;
    CFormUserField m_userFieldsClient;
    CFormUserField m_userFieldsVisit;
    CFormOrderList m_orders;
    CFormReceivableList m_receivables;
    CFormDeliveryList m_deliveries;
    CFormReclaimList m_reclaims;
    CFormActivityList m_activities;
    CFormVisitList m_history;
    CFormPhoto m_photo;
    CFormClientDetail::CFormComment m_comment;
    CFormRating m_rating;
    CFormPromoProductList m_promo;

    // Puts the shared visit recordset on the held visit when it is not on a row (a commit leaves it
    // off any row); false when gone.
    bool StandOnVisit();

private:
    // The visit's facts for the research rules and pages.
    VisitPageContext Context();
    // Shows the page of the form and puts the focus on the control; false when not shown.
    bool ShowPageOf(CFormWnd* form, int control);

    CString m_idVisit;
    bool m_startedToday = false;
    visitpages::Priorities m_priorities;
    std::vector<ResearchPage> m_research;
    std::vector<std::unique_ptr<CFormQuestionaireList>> m_questionnaires;
    CFormWnd* m_marketShare = nullptr;
};

extern CFormVisitDetail g_formVisitDetail;

// Start-up: the order module asks the visit detail for the current visit.
void RegisterVisitDetail();
