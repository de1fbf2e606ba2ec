#include "visits/FormVisitDetail.h"

#include "app/CommandBarButtons.h"
#include "clients/FormActivityList.h"
#include "database/ModRelation.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "foundation/WaitCursor.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "orders/CurrentVisitLink.h"
#include "orders/ModOrder.h"
#include "resources/VisitIds.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "visits/VisitEnd.h"
#include "visits/VisitStart.h"

DEFINE_CLASS_RECORD(CFormVisitDetail, CFormSwitchWnd);
DEFINE_CLASS_RECORD(CFormVisitDetail::CFormDetail, CFormWnd);

namespace {

constexpr unsigned kDetailStyle = 0x90FA000;
constexpr unsigned kPageStyle = 0x4F000;
constexpr int kMenuId = 79;
// Command bar: first, previous, next, last.
constexpr unsigned kButtons = 0x1E0;

SwitchPage g_pages[1] = {};
SwitchPageTable g_table = {kDetailStyle, IDD_VISIT_DETAIL, kMenuId, IDC_VISIT_DETAIL_TABS, IDS_VISIT_PAGE_DETAIL,
                           0, 0, 1, g_pages};

// The order module's copies and new documents belong to the visit the detail holds.
class CurrentVisitOfDetail : public ICurrentVisit {
public:
    CString CurrentVisitId() override { return g_formVisitDetail.VisitId(); }
};
CurrentVisitOfDetail g_currentVisit;

}  // namespace

CFormVisitDetail g_formVisitDetail;

void RegisterVisitDetail() { RegisterCurrentVisit(&g_currentVisit); }

CFormVisitDetail::CFormDetail::CFormDetail() : CFormWnd(IDD_VISIT_MAIN, kPageStyle, kMenuId) {
    StampClassRecord();
    m_contextName = "form_visit_frame_detail";
}

CFormVisitDetail::CFormVisitDetail() : CFormSwitchWnd(&g_table) {
    StampClassRecord();
    m_contextName = "form_visit_frame";
    g_pages[0].form = &m_main;
    m_main.m_pOwner = this;
}

CFormVisitDetail::~CFormVisitDetail() { g_pages[0].form = nullptr; }

INT_PTR CFormVisitDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormSwitchWnd::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, 0, 0);
    return result;
}

void* const* CFormVisitDetail::GetDependentTable(int kind) {
    static void* recordsets[] = {&g_rsVisit,        &g_rsJourney,       &ModRelation().Master(),
                                 &SharedClientCursor, &g_rsVisitPerson, &g_rsContactPerson, nullptr};
    return kind == kRecordsets ? recordsets : nullptr;
}

void CFormVisitDetail::PersistSettings(int direction) { (void)direction; }

// ---- Opening and starting -------------------------------------------------------------

bool CFormVisitDetail::StandOnVisit() {
    if (g_rsVisit.IsOnRow()) return true;
    if (m_idVisit.IsEmpty()) return false;
    return g_rsVisit.Find(m_idVisit.Text(), ColumnKey(replication::kRowId));
}

int CFormVisitDetail::ShowRecord(const wchar_t* visitRowId) {
    if (!visitRowId || !*visitRowId) return 0;
    replication::ResetRecordsetCriteria(g_rsVisit, false);
    if (!g_rsVisit.Find(visitRowId, ColumnKey(replication::kRowId))) return 0;
    const CString client = g_rsVisit.GetField(CDbfVisit::kIdClient).GetText();
    const CString parent = g_rsVisit.GetField(CDbfVisit::kIdParent).GetText();
    LoadVisitContext(visitRowId, client.Text(), parent.Text());
    if (g_mainFrameForm) g_mainFrameForm->Navigate(this, kNavFirstPage, nullptr);
    return 1;
}

bool CFormVisitDetail::StartVisit(const wchar_t* planEntryId, const wchar_t* idClient, const wchar_t* idParent,
                                  const wchar_t* idVisitType, const wchar_t* options) {
    const CString visit = visitstart::CreateVisit(planEntryId, idClient, idParent, idVisitType, options);
    if (visit.IsEmpty()) return false;
    PersistSettings(0);
    LoadVisitContext(visit.Text(), idClient, idParent);
    if (g_mainFrameForm) {
        g_mainFrameForm->Navigate(this, kNavFirstPage | kNavStart, nullptr);
    } else {
        // Without a main window (a console run) the start still stores the visit as the
        // detail's first load would.
        (void)CommitDependentChanges(1, this, &g_rsVisit);
        m_startedToday = true;
    }
    return true;
}

void CFormVisitDetail::LoadVisitContext(const wchar_t* visitRowId, const wchar_t* idClient, const wchar_t* idParent) {
    m_idVisit = visitRowId ? visitRowId : L"";
    OrderModule().SetContext(visitRowId, idClient, idParent, nullptr, nullptr, nullptr, CDateTime::Zero());
}

int CFormVisitDetail::Activate(CFormWnd* previous, unsigned flags) {
    if (!CFormSwitchWnd::Activate(previous, flags)) return 0;
    if ((flags & kNavStart) && visitend::LoadJourneySettings().showActivity && g_rsVisit.IsOnRow()) {
        const CString client = g_rsVisit.GetField(CDbfVisit::kIdClient).GetText();
        (void)g_formActivityListStart.ShowRecord(client.Text());
    }
    return 1;
}

// ---- Data ---------------------------------------------------------------------------

int CFormVisitDetail::ExchangeData(int direction) {
    if (direction) return SaveAndEndVisit();
    if (!StandOnVisit()) return CFormSwitchWnd::ExchangeData(0);
    const CString rowId = g_rsVisit.GetField(replication::kRowId).GetText();
    if (!rowId.Equals(m_idVisit.Text())) {
        const CString client = g_rsVisit.GetField(CDbfVisit::kIdClient).GetText();
        const CString parent = g_rsVisit.GetField(CDbfVisit::kIdParent).GetText();
        LoadVisitContext(rowId.Text(), client.Text(), parent.Text());
    }
    // A freshly started visit reaches its file here.
    (void)CommitDependentChanges(1, this, &g_rsVisit);
    m_startedToday = visitstart::StartedToday(g_rsVisit.GetField(CDbfVisit::kDateStart).GetDateTime());
    return CFormSwitchWnd::ExchangeData(0);
}

int CFormVisitDetail::SaveAndEndVisit() {
    if (m_idVisit.IsEmpty() || !StandOnVisit()) return m_hWnd ? CFormSwitchWnd::ExchangeData(1) : 1;
    const visitend::JourneySettings journey = visitend::LoadJourneySettings();
    if (journey.addJourney) (void)visitend::AddJourneyOfVisit(g_rsVisit, journey);
    const int result = m_hWnd ? CFormSwitchWnd::ExchangeData(1) : 1;
    (void)visitend::OfferEnd(this, g_rsVisit, m_hWnd);
    return result;
}

// ---- Commands -----------------------------------------------------------------------

LRESULT CFormVisitDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int command = LOWORD(wParam);
    if (command == IDOK || command == IDCANCEL) {
        if (!CloseDetailForm(this, command)) return 1;
        CWaitCursor wait;
        ForgetVisit();
        return 1;
    }
    if (command >= kCmdFirstRecord && command <= kCmdLastRecord) {
        static const wchar_t kLetters[] = L"ABCD";
        MoveDetailRecord(this, &g_rsVisit, kLetters[command - kCmdFirstRecord]);
        return 1;
    }
    return CFormSwitchWnd::OnCommand(wParam, lParam);
}
