/*
 * Runs the detail of one visit: it opens a stored visit or starts a new one, builds the tabs that
 * apply to it, checks them and saves. ShowRecord, StartVisit and ExchangeData pass the visit's ids
 * to the pages through LoadVisitContext; m_idVisit names the visit the pages were set up for,
 * while g_rsVisit is the cursor the values are read from. Tab 0 is fixed, the others come from
 * BuildPages on the first load after RemovePages. RemovePages has to run before another visit's
 * context is loaded, because the research and questionnaire pages belong to a single visit.
 */
#include "visits/FormVisitDetail.h"

#include "app/CommandBarButtons.h"
#include "app/ModUserField.h"
#include "database/ModRelation.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "foundation/WaitCursor.h"
#include "framework/DefaultPropertyPages.h"
#include "framework/DetailCommand.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "orders/CurrentVisitLink.h"
#include "orders/ModOrder.h"
#include "resources/ClientIds.h"
#include "resources/VisitIds.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "visits/Promotions.h"
#include "visits/Questionnaire.h"
#include "visits/ResearchRules.h"
#include "visits/VisitDetailRules.h"
#include "visits/VisitEnd.h"
#include "visits/VisitStart.h"

DEFINE_CLASS_RECORD(CFormVisitDetail, CFormSwitchWnd);

namespace {

constexpr unsigned kDetailStyle = 0x90FA000;
constexpr int kMenuId = 79;
// Command bar: first, previous, next, last.
constexpr unsigned kButtons = 0x1E0;
// Positions of fields in the client table, as passed to GetField; they must follow that table's
// column order.
constexpr int kClientType = 10;
constexpr int kClientGroup1 = 13;
constexpr int kClientGroup2 = 14;

// The form pointer is filled in by the detail's constructor and cleared by its destructor, since
// this static array does not own the page.
SwitchPage g_pages[1] = {};
SwitchPageTable g_table = {kDetailStyle, IDD_VISIT_DETAIL, kMenuId, IDC_VISIT_DETAIL_TABS, IDS_VISIT_PAGE_DETAIL,
                           0, 0, 1, g_pages};

// The order module's copies and new documents belong to the visit the detail holds.
class CurrentVisitOfDetail : public ICurrentVisit {
public:
    // Asks the global detail at each call, so the order module follows the detail from visit to
    // visit without being registered again.
    CString CurrentVisitId() override { return g_formVisitDetail.VisitId(); }
};
CurrentVisitOfDetail g_currentVisit;

// A string that cannot be loaded becomes empty text, so callers may use the result without a null
// check.
CString LoadText(UINT id) {
    CString* text = LoadTempString(id);
    return CString(text ? text->Text() : L"");
}

// Reads the row g_rsVisit stands on; callers make sure of that with StandOnVisit first.
CString VisitText(int column) { return g_rsVisit.GetField(column).GetText(); }

// What the research rules read of the visit and its client.
research::VisitFacts FactsOf(const VisitPageContext& visit) {
    research::VisitFacts facts;
    facts.start = visit.dateStart;
    facts.idVisitType = visit.idVisitType;
    facts.idClient = visit.idClient;
    facts.idParent = visit.idParent;
    facts.planEntry = visit.planEntry;
    // A local cursor looks the client up, so the shared client cursors keep their position. When
    // the client is not found, both groups stay empty and the rules work from the visit's own
    // values.
    CRecordsetMaster clients(&g_dbfClient);
    if (clients.Find(visit.idClient.Text(), ColumnKey(CDbfClient::kIdClient))) {
        facts.group1 = clients.GetField(kClientGroup1).GetText();
        facts.group2 = clients.GetField(kClientGroup2).GetText();
    }
    return facts;
}

}  // namespace

CFormVisitDetail g_formVisitDetail;

void RegisterVisitDetail() { RegisterCurrentVisit(&g_currentVisit); }

CFormVisitDetail::CFormVisitDetail()
    : CFormSwitchWnd(&g_table),
      m_userFieldsClient(&g_udfClient),
      m_userFieldsVisit(&g_udfVisit),
      m_orders(0x800A000, 1, 1),
      m_receivables(1),
      m_deliveries(1),
      m_reclaims(0x800A000, 1),
      m_activities(0u, "form_visit_activity"),
      m_history(1) {
    // The main page is a member of this object, so the static page table can only be given its
    // address here.
    StampClassRecord();
    m_contextName = "form_visit_frame";
    g_pages[0].form = &m_main;
    m_main.m_pOwner = this;
    // The lists follow the detail's rights; the visit's own fields are editable on its day only.
    CFormWnd* following[] = {&m_persons, &m_userFieldsClient, &m_orders,  &m_receivables, &m_deliveries,
                             &m_reclaims, &m_activities,      &m_history, &m_photo,   &m_comment,     &m_rating,
                             &m_promo};
    // The flag is added to whatever mode each page already has. m_userFieldsVisit is not in the
    // list because BuildPages switches its kModeChange by the day of the visit.
    for (CFormWnd* page : following) page->SetMode(page->Mode() | kModeFollowParent);
}

// m_main is destroyed with the detail, so the static table must not keep pointing at it.
CFormVisitDetail::~CFormVisitDetail() { g_pages[0].form = nullptr; }

INT_PTR CFormVisitDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormSwitchWnd::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, 0, 0);
    return result;
}

// Hands out null-terminated lists by kind, and null for any other kind. The arrays are static
// because the caller keeps reading them after the return; a new entry has to go before the closing
// nullptr.
void* const* CFormVisitDetail::GetDependentTable(int kind) {
    static void* recordsets[] = {&g_rsVisit,        &g_rsJourney,       &ModRelation().Master(),
                                 &SharedClientCursor, &g_rsVisitPerson, &g_rsContactPerson, nullptr};
    static PageDescriptor detail = {0, IDS_PAGE_DETAIL, &CreatePropertyPageDetail, &g_formVisitDetail, 0};
    static PageDescriptor priorities = {0, IDS_VISIT_PAGE_PRIORITIES, &NewPropertyPage<CPropDetail>,
                                        &g_formVisitDetail, 0};
    static PageDescriptor options = {0, IDS_PAGE_OPTIONS, &NewPropertyPage<CPropertyPage>, &g_formVisitDetail, 0};
    static void* pages[] = {&detail, &priorities, &options, nullptr};
    if (kind == kRecordsets) return recordsets;
    return kind == kPropertyPages ? pages : nullptr;
}

// Direction 0 loads the tab priorities, any other value saves them. PlanPages takes m_priorities
// as input, so they have to be loaded before the tabs are built.
void CFormVisitDetail::PersistSettings(int direction) {
    if (direction) {
        visitdetail::SavePriorities(m_priorities);
        return;
    }
    m_priorities = visitdetail::LoadPriorities();
}

// ---- Opening and starting -------------------------------------------------------------

bool CFormVisitDetail::StandOnVisit() {
    // A row already under the cursor is accepted without comparing it with m_idVisit. ExchangeData
    // depends on this: it compares the two itself to notice that the cursor has moved to another
    // visit.
    if (g_rsVisit.IsOnRow()) return true;
    if (m_idVisit.IsEmpty()) return false;
    // Off a row, the visit is found again by its row id, so callers can go on after something has
    // moved the cursor away.
    return g_rsVisit.Find(m_idVisit.Text(), ColumnKey(replication::kRowId));
}

// Returns 0 for a null, empty or unknown row id and leaves the present pages and context as they
// were; 1 means the context is loaded, even when there is no main form to navigate.
int CFormVisitDetail::ShowRecord(const wchar_t* visitRowId) {
    if (!visitRowId || !*visitRowId) return 0;
    replication::ResetRecordsetCriteria(g_rsVisit, false);
    if (!g_rsVisit.Find(visitRowId, ColumnKey(replication::kRowId))) return 0;
    const CString client = g_rsVisit.GetField(CDbfVisit::kIdClient).GetText();
    const CString parent = g_rsVisit.GetField(CDbfVisit::kIdParent).GetText();
    // Must come before LoadVisitContext, which overwrites m_idVisit and would make this comparison
    // always equal. Reopening the same visit keeps its tabs.
    if (!m_idVisit.Equals(visitRowId)) RemovePages();
    LoadVisitContext(visitRowId, client.Text(), parent.Text());
    m_startedToday = visitstart::StartedToday(g_rsVisit.GetField(CDbfVisit::kDateStart).GetDateTime());
    if (g_mainFrameForm) g_mainFrameForm->Navigate(this, kNavFirstPage, nullptr);
    return 1;
}

bool CFormVisitDetail::StartVisit(const wchar_t* planEntryId, const wchar_t* idClient, const wchar_t* idParent,
                                  const wchar_t* idVisitType, const wchar_t* options) {
    const CString visit = visitstart::CreateVisit(planEntryId, idClient, idParent, idVisitType, options);
    // An empty id means no visit was created; the detail still holds its former visit and pages.
    if (visit.IsEmpty()) return false;
    PersistSettings(0);
    // The former visit's pages are left and freed before the new ids are set, and the empty tab
    // set makes the next load build new ones.
    RemovePages();
    LoadVisitContext(visit.Text(), idClient, idParent);
    if (g_mainFrameForm) {
        // kNavStart travels with the navigation to Activate, which uses it to tell a start from a
        // plain opening.
        g_mainFrameForm->Navigate(this, kNavFirstPage | kNavStart, nullptr);
    } else {
        // Without a main window (a console run) the start still stores the visit as the
        // detail's first load would.
        (void)CommitDependentChanges(1, this, &g_rsVisit);
        m_startedToday = true;
    }
    return true;
}

// Gives every fixed page that works by visit or client its keys, with null ids turned into empty
// strings. The research, questionnaire and market share pages are not set here; they get the visit
// when BuildPages makes them.
void CFormVisitDetail::LoadVisitContext(const wchar_t* visitRowId, const wchar_t* idClient, const wchar_t* idParent) {
    const wchar_t* visit = visitRowId ? visitRowId : L"";
    const wchar_t* client = idClient ? idClient : L"";
    const wchar_t* parent = idParent ? idParent : L"";
    m_idVisit = visit;
    m_persons.m_idClient = client;
    m_persons.m_idVisit = visit;
    m_orders.SetClient(visit, client, parent);
    // The order module keeps a context of its own, so it has to change together with the orders
    // page or the two would work on different visits.
    OrderModule().SetContext(visit, client, parent, nullptr, nullptr, nullptr, CDateTime::Zero());
    m_reclaims.m_idVisit = visit;
    m_reclaims.m_idClient = client;
    m_receivables.m_visitKey = visit;
    m_receivables.m_clientKey = client;
    m_receivables.m_parentKey = parent;
    m_receivables.m_includeBranches = 0;
    m_deliveries.SetClientAndOrder(client, L"");
    m_activities.m_clientKey = client;
    m_activities.m_visitKey = visit;
    m_activities.m_showAll = false;
    m_history.SetClientAndVisit(client, visit);
    m_photo.SetClient(client);
    m_promo.m_idClient = client;
    // Moves the shared client list to the visit's client; with an empty client id it stays where
    // it is.
    if (*client) (void)ClientListCursor.Find(client, ColumnKey(CDbfClient::kIdClient));
}

VisitPageContext CFormVisitDetail::Context() {
    VisitPageContext context;
    context.idVisit = m_idVisit;
    // Without a row only idVisit is filled. CurrentPlan and BuildPages take the empty idClient as
    // the sign that there is nothing to show.
    if (!StandOnVisit()) return context;
    context.idClient = VisitText(CDbfVisit::kIdClient);
    context.idParent = VisitText(CDbfVisit::kIdParent);
    context.idVisitType = VisitText(CDbfVisit::kIdVisitType);
    context.planEntry = VisitText(CDbfVisit::kIdVisitPlanCalendar);
    context.dateStart = g_rsVisit.GetField(CDbfVisit::kDateStart).GetDateTime();
    // True only for a visit started today. It decides whether missing questionnaire rows may be
    // created and whether the visit's user-defined fields can be edited.
    context.createRows = visitstart::StartedToday(context.dateStart);
    return context;
}

int CFormVisitDetail::Activate(CFormWnd* previous, unsigned flags) {
    if (!CFormSwitchWnd::Activate(previous, flags)) return 0;
    // The client's activity list comes up only after a start, when the journey settings ask for it
    // and the cursor is on the visit; opening an old visit skips it.
    if ((flags & kNavStart) && visitend::LoadJourneySettings().showActivity && g_rsVisit.IsOnRow()) {
        const CString client = g_rsVisit.GetField(CDbfVisit::kIdClient).GetText();
        (void)g_formActivityListStart.ShowRecord(client.Text());
    }
    return 1;
}

// ---- The page set -----------------------------------------------------------------

std::vector<visitpages::PlannedPage> CFormVisitDetail::CurrentPlan() {
    // Works out the tabs from the data alone, without creating forms, so Validate can use it with
    // no window. available.research stays empty, so the plan names no research pages; Validate
    // only looks for the rating tab in it.
    const VisitPageContext visit = Context();
    if (visit.idClient.IsEmpty()) return {};
    visitpages::Availability available;
    available.marketShare = ResearchPageProvider() != nullptr;
    available.promo = promotions::HasPromoProducts(visit.idClient.Text());
    const research::VisitFacts facts = FactsOf(visit);
    for (const research::Applying& applying : research::ResearchesOfVisit(facts)) {
        if (!applying.questionPage || available.questionnaires.size() >= static_cast<size_t>(kMaxResearchPages))
            continue;
        questionnaire::Scope scope{visit.idVisit, visit.idClient, applying.idResearch};
        // A questionnaire counts when answers are already stored, or when the visit is from today
        // and its rows may still be created. Passing false keeps this check from creating them.
        if (questionnaire::FillAnswers(scope, false) > 0 || visit.createRows)
            available.questionnaires.push_back(applying.priority);
    }
    return visitpages::PlanPages(m_priorities, visitdetail::TypeValuesOf(visit.idVisitType.Text()), available);
}

// Makes the per-visit pages first, because only their fill shows which have something to show,
// then plans the order and inserts the tabs. It does nothing without a window, a visit row or a
// client.
void CFormVisitDetail::BuildPages() {
    if (!m_hWnd || !StandOnVisit()) return;
    const VisitPageContext visit = Context();
    if (visit.idClient.IsEmpty()) return;
    CRecordsetMaster clients(&g_dbfClient);
    const bool clientFound = clients.Find(visit.idClient.Text(), ColumnKey(CDbfClient::kIdClient));
    const CString clientType = clientFound ? clients.GetField(kClientType).GetText() : CString();
    // The selector joins client type and visit type, each closed by a semicolon: types K and 3
    // give "K;3;", a missing client type gives "3;", and with both missing it is empty.
    CString visitSelector = clientType;
    if (!visitSelector.IsEmpty()) visitSelector.AppendText(L";");
    if (!visit.idVisitType.IsEmpty()) {
        visitSelector.AppendString(visit.idVisitType);
        visitSelector.AppendText(L";");
    }
    // The second argument is the mask, so only kModeChange is touched: set on the day of the
    // visit, cleared on later days.
    m_userFieldsVisit.SetModeFlags(visit.createRows ? static_cast<unsigned>(kModeChange) : 0u, kModeChange);

    // The research pages the provider makes, and a questionnaire page per research that asks.
    m_research = ResearchPagesOfVisit(visit);
    const research::VisitFacts facts = FactsOf(visit);
    std::vector<CString> questionCaptions;
    std::vector<int> questionKeys;
    for (const research::Applying& applying : research::ResearchesOfVisit(facts)) {
        if (!applying.questionPage || m_questionnaires.size() >= static_cast<size_t>(kMaxResearchPages)) continue;
        auto page = std::make_unique<CFormQuestionaireList>();
        page->m_scope = {visit.idVisit, visit.idClient, applying.idResearch};
        page->m_pOwner = this;
        // A questionnaire without rows gets no tab, and its form is freed here with the
        // unique_ptr. Once the limit of kMaxResearchPages is reached, further researches are
        // skipped.
        if (!page->FillQuestionairePage(visit.createRows)) continue;
        // The form, its caption and its key are added together, since the plan's page.index is
        // used on both m_questionnaires and questionCaptions. Adding to one alone would put
        // captions on the wrong tabs.
        m_questionnaires.push_back(std::move(page));
        questionCaptions.push_back(applying.questionCaption);
        questionKeys.push_back(applying.priority);
    }
    // Held as a plain pointer that RemovePages just sets to null; without a provider there is no
    // such tab.
    m_marketShare = ResearchPageProvider() ? ResearchPageProvider()->MarketSharePage(visit) : nullptr;

    visitpages::Availability available;
    available.marketShare = m_marketShare != nullptr;
    available.promo = m_promo.HasPromoProducts();
    for (const ResearchPage& page : m_research) available.research.push_back(page.priority);
    available.questionnaires = questionKeys;
    const auto plan = visitpages::PlanPages(m_priorities, visitdetail::TypeValuesOf(visit.idVisitType.Text()), available);
    // The page number passed is 0 for each tab and the planned key goes last; a null form, such as
    // a missing market share page, is skipped.
    auto insert = [this](UINT caption, CFormWnd* form, int key) {
        if (form) (void)InsertPage(0, LoadText(caption).Text(), form, nullptr, 0, nullptr, key);
    };
    for (const visitpages::PlannedPage& page : plan) {
        switch (page.page) {
            case visitpages::Page::kPersons: insert(IDS_VISIT_PAGE_PERSONS, &m_persons, page.key); break;
            case visitpages::Page::kUserFieldsClient:
                (void)m_userFieldsClient.UpdatePage(this, page.key, clientType.Text(), nullptr);
                break;
            case visitpages::Page::kOrders: insert(IDS_VISIT_PAGE_ORDERS, &m_orders, page.key); break;
            case visitpages::Page::kReceivables: insert(IDS_VISIT_PAGE_RECEIVABLES, &m_receivables, page.key); break;
            case visitpages::Page::kDelivery: insert(IDS_VISIT_PAGE_DELIVERIES, &m_deliveries, page.key); break;
            case visitpages::Page::kReclaims: insert(IDS_VISIT_PAGE_RECLAIMS, &m_reclaims, page.key); break;
            case visitpages::Page::kActivity: insert(IDS_VISIT_PAGE_ACTIVITIES, &m_activities, page.key); break;
            case visitpages::Page::kHistory: insert(IDS_VISIT_PAGE_HISTORY, &m_history, page.key); break;
            case visitpages::Page::kPhoto: insert(IDS_VISIT_PAGE_PHOTOS, &m_photo, page.key); break;
            case visitpages::Page::kComment: insert(IDS_VISIT_PAGE_COMMENT, &m_comment, page.key); break;
            case visitpages::Page::kUserFieldsVisit:
                (void)m_userFieldsVisit.UpdatePage(this, page.key, visitSelector.Text(), nullptr);
                break;
            case visitpages::Page::kRating: insert(IDS_VISIT_PAGE_RATING, &m_rating, page.key); break;
            case visitpages::Page::kMarketShare: insert(IDS_VISIT_PAGE_MARKET_SHARE, m_marketShare, page.key); break;
            case visitpages::Page::kPromo: insert(IDS_PROMO_CAPTION, &m_promo, page.key); break;
            case visitpages::Page::kResearch: {
                // page.index counts within available.research, which was filled in the order of
                // m_research, so it can be used directly here.
                ResearchPage& research = m_research[static_cast<size_t>(page.index)];
                (void)InsertPage(0, research.caption.Text(), research.form.get(), nullptr, 0, nullptr, page.key);
                break;
            }
            case visitpages::Page::kQuestionnaire:
                (void)InsertPage(0, questionCaptions[static_cast<size_t>(page.index)].Text(),
                                 m_questionnaires[static_cast<size_t>(page.index)].get(), nullptr, 0, nullptr, page.key);
                break;
            default: break;
        }
    }
}

// Works with or without a window. The order matters: tabs are taken out first, then the provider
// cleans up its pages while the forms still exist, then their windows are destroyed, and only then
// are the objects freed.
void CFormVisitDetail::RemovePages() {
    // Runs from the last tab down because removing one shifts those after it; tab 0 is the fixed
    // main page and stays.
    if (m_hWnd)
        for (int i = GetPageCount() - 1; i >= 1; --i) (void)RemovePage(i);
    if (IResearchPageProvider* provider = ResearchPageProvider())
        for (ResearchPage& page : m_research) provider->LeavePage(page.form.get());
    for (ResearchPage& page : m_research)
        if (page.form && page.form->m_hWnd) page.form->Destroy();
    for (auto& page : m_questionnaires)
        if (page->m_hWnd) page->Destroy();
    m_research.clear();
    m_questionnaires.clear();
    m_marketShare = nullptr;
}

// Brings the tab holding the form to the front and returns false when it is not among the tabs.
// The form's window is tested after the selection, and control 0 leaves the focus alone.
bool CFormVisitDetail::ShowPageOf(CFormWnd* form, int control) {
    if (!m_hWnd) return false;
    for (int i = 0; i < GetPageCount(); ++i) {
        SwitchPage* page = GetPage(i);
        if (!page || page->form != form) continue;
        (void)SelectPage(i, 0);
        if (form->m_hWnd && control) SetFocus(GetDlgItem(form->m_hWnd, control));
        return true;
    }
    return false;
}

// ---- Data ---------------------------------------------------------------------------

int CFormVisitDetail::ExchangeData(int direction) {
    // A direction other than 0 saves and may end the visit; 0 loads the row under the cursor.
    if (direction) return SaveAndEndVisit();
    if (!StandOnVisit()) return CFormSwitchWnd::ExchangeData(0);
    const CString rowId = g_rsVisit.GetField(replication::kRowId).GetText();
    // The cursor has moved to another visit, for example by the record commands, so the old pages
    // go and the new ids are set before anything is loaded.
    if (!rowId.Equals(m_idVisit.Text())) {
        RemovePages();
        const CString client = g_rsVisit.GetField(CDbfVisit::kIdClient).GetText();
        const CString parent = g_rsVisit.GetField(CDbfVisit::kIdParent).GetText();
        LoadVisitContext(rowId.Text(), client.Text(), parent.Text());
    }
    m_startedToday = visitstart::StartedToday(g_rsVisit.GetField(CDbfVisit::kDateStart).GetDateTime());
    // One tab or fewer means the visit's pages have not been built yet; later loads of the same
    // visit go straight to the base class.
    if (m_hWnd && GetPageCount() <= 1) {
        const int active = FindActivePage();
        BuildPages();
        // A freshly started visit reaches its file here.
        (void)CommitDependentChanges(1, this, &g_rsVisit);
        (void)StandOnVisit();
        // StandOnVisit is repeated between the commit and this load, so the fields are still
        // filled if storing took the cursor off the row.
        const int result = CFormSwitchWnd::ExchangeData(0);
        (void)SelectPage(0, 0);
        // Puts the earlier tab back in front if that index still exists; 0 needs nothing, as it
        // has just been selected.
        if (active > 0 && active < GetPageCount()) (void)SelectPage(active, 0);
        return result;
    }
    if (!m_hWnd) (void)CommitDependentChanges(1, this, &g_rsVisit);
    return CFormSwitchWnd::ExchangeData(0);
}

// Adds the journey if the settings ask for it, stores the fields, then offers to end the visit, so
// the offer comes after the typed values are taken over. Only the base class's result is returned,
// or 1 without a window; the journey and the offer do not change it.
int CFormVisitDetail::SaveAndEndVisit() {
    if (m_idVisit.IsEmpty() || !StandOnVisit()) return m_hWnd ? CFormSwitchWnd::ExchangeData(1) : 1;
    const visitend::JourneySettings journey = visitend::LoadJourneySettings();
    if (journey.addJourney) (void)visitend::AddJourneyOfVisit(g_rsVisit, journey);
    const int result = m_hWnd ? CFormSwitchWnd::ExchangeData(1) : 1;
    (void)visitend::OfferEnd(this, g_rsVisit, m_hWnd);
    return result;
}

// Returns 1 to go on and 0 to stop. On a missing type it shows the main page with the focus on the
// type field before the message; with no visit row there is nothing to check.
int CFormVisitDetail::CheckType() {
    if (!StandOnVisit()) return 1;
    if (!visitdetail::TypeMissing(VisitText(CDbfVisit::kIdVisitType).Text())) return 1;
    (void)ShowPageOf(&m_main, IDC_VISIT_TYPE);
    (void)seams::ShowMessageBox(m_hWnd, LoadText(IDS_VISIT_TYPE_MISSING).Text(), GetApplicationName(),
                                MB_OK | MB_ICONWARNING);
    return 0;
}

// Works like CheckType, but whether a rating is required depends on the visit type. Validate calls
// it only when the rating tab is in the plan, so the user is not stopped by a field that is not
// shown.
int CFormVisitDetail::CheckRating() {
    if (!StandOnVisit()) return 1;
    if (!visitdetail::RatingMissing(VisitText(CDbfVisit::kIdVisitType).Text(), VisitText(CDbfVisit::kIdRating).Text()))
        return 1;
    (void)ShowPageOf(&m_rating, IDC_VISIT_RATING);
    (void)seams::ShowMessageBox(m_hWnd, LoadText(IDS_VISIT_RATING_MISSING).Text(), GetApplicationName(),
                                MB_OK | MB_ICONWARNING);
    return 0;
}

// Checks type, rating and questionnaires in that order and stops at the first that fails. A visit
// not started today passes unchecked, so old visits can still be closed.
int CFormVisitDetail::Validate() {
    if (!StandOnVisit() || !visitstart::StartedToday(g_rsVisit.GetField(CDbfVisit::kDateStart).GetDateTime()))
        return 1;
    // The page in front first gives what was typed.
    if (m_hWnd) (void)CFormSwitchWnd::ExchangeData(1);
    if (!CheckType()) return 0;
    // Only the pages the visit shows take part.
    const auto tabs = visitpages::ArrangePlan(CurrentPlan(), FrameworkUserHasRights(L"A") != 0);
    for (const visitpages::PlannedPage& tab : tabs)
        if (tab.page == visitpages::Page::kRating && !CheckRating()) return 0;
    for (auto& page : m_questionnaires) {
        // A negative result means that no answer is missing. Otherwise the page is brought to the
        // front and its own Validate decides the outcome; later questionnaires are not looked at.
        if (questionnaire::FirstMissingAnswer(page->m_scope) < 0) continue;
        (void)ShowPageOf(page.get(), 0);
        return page->Validate();
    }
    return 1;
}

// ---- Commands -----------------------------------------------------------------------

LRESULT CFormVisitDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int command = LOWORD(wParam);
    // The high word is 0 from a menu or a button click and 1 from an accelerator; larger values
    // are other control notifications and go on to the base class.
    if ((command == IDOK || command == IDCANCEL) && HIWORD(wParam) <= 1) {
        // When the close is refused, the visit and its pages stay as they are, so the user can
        // carry on in the same place.
        if (!CloseDetailForm(this, command)) return 1;
        CWaitCursor wait;
        ForgetVisit();
        RemovePages();
        return 1;
    }
    if (command >= kCmdFirstRecord && command <= kCmdLastRecord && HIWORD(wParam) <= 1) {
        // While the photo page is in front, the record commands are swallowed and the visit does
        // not change.
        if (g_activeForm == &m_photo) return 1;
        static const wchar_t kLetters[] = L"ABCD";
        // The offset from kCmdFirstRecord picks the letter, so the command ids must be consecutive
        // and no more than four: an offset of 2 gives C.
        MoveDetailRecord(this, &g_rsVisit, kLetters[command - kCmdFirstRecord]);
        return 1;
    }
    return CFormSwitchWnd::OnCommand(wParam, lParam);
}
