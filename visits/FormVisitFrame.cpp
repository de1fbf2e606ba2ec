/*
 * Shows one day's planned clients as a list, lets the user start, open or delete visits from it,
 * and hosts that list beside a map and a visit list as switchable pages. Fill is the centre: it
 * settles the day, rebuilds the work table, prepares the computed values and then lets the base
 * list read the rows. Opening a row and scanning a code both end in StartFromRow, which acts on
 * the row the work recordset stands on, so a caller must position it first. The frame owns the
 * three pages and throws away pending work-table changes when it is left or closed.
 */
#include "visits/FormVisitFrame.h"

#include <commctrl.h>

#include <vector>

#include "app/CommandBarButtons.h"
#include "clients/ActivityLinks.h"
#include "clients/FormClientDetail.h"
#include "database/Replication.h"
#include "framework/DefaultPropertyPages.h"
#include "framework/FrameworkState.h"
#include "resources/VisitIds.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "tables/WorkTableObjects.h"
#include "visits/DayPlan.h"
#include "visits/DayPlanCommands.h"
#include "visits/FormVisitDetail.h"
#include "visits/VisitStart.h"

DEFINE_CLASS_RECORD(CFormVisitFrame, CFormSwitchWnd);
DEFINE_CLASS_RECORD_NAMED(CFormVisitFrame::CFormCalendar, CFormRecordsetFilter, "CFormVisitFrame::CFormCalendar");

namespace {

constexpr unsigned kText = GridColumn::kKindText;

using namespace dayplan;

constexpr unsigned kFrameStyle = 0x90FA000;
// The list stays below the day picker: it is anchored to the other three sides.
constexpr unsigned kCalendarStyle = 0x98DA000;
constexpr int kMenuId = 79;
// Command bar of the day plan: new, delete | filter, clear filter | export.
constexpr unsigned kButtons = 0x8001E;
constexpr unsigned kSeparators = 0x14;

// A computed column names database column 0 as a filler. Its text comes from FormatCellText, which
// recognises the kind and asks m_values instead of reading a field.
GridColumn Computed(unsigned flags = 0) { return GridColumnOf(0, GridColumn::kKindComputed | flags); }

// The index in this array is the column number that FormatCellText passes to m_values.Text and
// that GetCellCheckState compares with kShowVisit. A new or moved entry therefore has to agree
// with the positions in DayPlan.h, and the count with kPositionCount.
GridColumn g_dayColumns[kPositionCount] = {
    GridColumnOf(kIdVisit, GridColumn::kKindCheck),
    GridColumnOf(kOrder, kText | GridColumn::kFlagRight),
    Computed(GridColumn::kFlagRight),
    Computed(GridColumn::kFlagRight),
    GridColumnOf(kIdClient, kText | GridColumn::kFlagLink, 0,
                 reinterpret_cast<uintptr_t>(&g_formClientDetail)),
    Computed(), Computed(), Computed(), Computed(), Computed(), Computed(), Computed(), Computed(), Computed(),
    Computed(GridColumn::kFlagRight), Computed(GridColumn::kFlagRight), Computed(), Computed(GridColumn::kFlagRight),
    GridColumnOf(kComment),
    Computed(), Computed(), Computed(), Computed(), Computed(), Computed(), Computed(),
};

GridDescriptor g_dayGrid = {IDS_VISIT_DAY_COLUMNS, kPositionCount, g_dayColumns, nullptr, kCalendarStyle,
                            IDD_VISIT_DAY_PLAN, kMenuId, IDC_VISIT_DAY_LIST, 0, 0, 0};

// The page slots start empty because the forms are members of the frame. The frame's constructor
// puts their addresses here and its destructor takes them out again.
SwitchPage g_framePages[3] = {};
SwitchPageTable g_frameTable = {kFrameStyle, IDD_VISIT_DETAIL, kMenuId, IDC_VISIT_DETAIL_TABS,
                                IDS_VISIT_FRAME_PAGES, 0, 0, 3, g_framePages};

// Only year, month and day are carried over, so 14:35 becomes 0:00 of the same date and the result
// can stand for a whole day. The weekday is left zero in the SYSTEMTIME and has to be computed
// afterwards.
CDateTime Today() {
    CDateTime today = CDateTime::Now();
    SYSTEMTIME t = {};
    t.wYear = today.Time().wYear;
    t.wMonth = today.Time().wMonth;
    t.wDay = today.Time().wDay;
    CDateTime day = CDateTime::FromSystemTime(t);
    day.ComputeDayOfWeek();
    return day;
}

void OpenClient(const wchar_t* idClient) { (void)g_formClientDetail.ShowRecord(idClient); }

// Callback for DecideScannedCode; the context must be the calendar form. A hit also leaves the
// work recordset on the client's row, because FindClientRow moves it.
bool PlanHasClient(const wchar_t* idClient, void* context) {
    return static_cast<CFormVisitFrame::CFormCalendar*>(context)->FindClientRow(idClient);
}

// A start at a client outside the plan: no entry, no type, no options.
bool StartAtClient(const wchar_t* idClient) {
    // Stays empty when the client is not found or has no parent; the visit is started with the
    // empty parent in that case too.
    CString idParent;
    CRecordsetMaster clients(&g_dbfClient);
    if (clients.Find(idClient, ColumnKey(CDbfClient::kIdClient)))
        idParent = clients.GetField(CDbfClient::kIdParent).GetText();
    return g_formVisitDetail.StartVisit(L"", idClient, idParent.Text(), L"", L"");
}

}  // namespace

CFormVisitFrame g_formVisitFrame;

// ---- The day plan ------------------------------------------------------------------------------

CFormVisitFrame::CFormCalendar::CFormCalendar()
    : CFormRecordsetFilter(&g_dayGrid, &m_work, nullptr, &g_formVisitDetail) {
    StampClassRecord();
    m_contextName = "form_visit_calendar";
    m_mode |= kModeRowsOpenDetail;
}

CRecordsetMaster& CFormVisitFrame::CFormCalendar::Work() {
    // The missing table marks the first call. Both recordsets are attached together, since the
    // list's m_cursor runs over m_work and neither is usable alone. Code in this class goes
    // through Work() rather than m_work so that the attachment has happened.
    if (!m_work.Table()) {
        m_work.Attach(&g_dbfVisitToday);
        m_cursor.Attach(&m_work, &g_dbfVisitToday);
    }
    return m_work;
}

int CFormVisitFrame::CFormCalendar::EnumDependents(int kind, void** out, int extra) {
    // The work table is rebuilt at every fill and never kept: only the plan's tables are.
    if (kind == kRecordsets) return CFormGrid::EnumDependents(kind, out, extra);
    return CFormRecordsetFilter::EnumDependents(kind, out, extra);
}

INT_PTR CFormVisitFrame::CFormCalendar::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    (void)Work();
    // The recordsets are attached by now, so the base can build the list over them. The command
    // bar follows because it is set for the dialog the base has just initialised.
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    return result;
}

void* const* CFormVisitFrame::CFormCalendar::GetDependentTable(int kind) {
    // The plan's tables, and those a deleted visit takes its open documents and results from, so
    // that a delete is kept as one set.
    static void* recordsets[] = {&g_rsVisitPlanCalendar, &g_rsVisit,        &g_rsOrder,     &g_rsOrderDetail,
                                 &g_rsResearch,          &g_rsQuestionaire, &g_rsReclaim,   &g_rsReceivable,
                                 nullptr};
    return kind == kRecordsets ? recordsets : nullptr;
}

void CFormVisitFrame::CFormCalendar::ShowDay() {
    // The map page fills the plan too, possibly before this page has a window, so a missing window
    // is a normal case here and in Fill.
    if (!m_hWnd) return;
    if (HWND picker = GetDlgItem(m_hWnd, IDC_VISIT_DAY_PICKER)) {
        SYSTEMTIME t = m_day.Time();
        SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
    }
}

// The order matters: the day is settled first, then the picker shows it, the work table is filled
// for it, and the computed values are prepared from the new rows before the list asks for cell
// texts.
void CFormVisitFrame::CFormCalendar::Fill(const CDateTime& day) {
    // An invalid day means "keep the shown one". On the first call nothing is shown yet, and the
    // next line falls back to today.
    if (day.IsValid()) m_day = day;
    if (!m_day.IsValid()) m_day = Today();
    ShowDay();
    // Criteria left on the shared visit recordset by another form are reset before the day's rows
    // are gathered.
    replication::ResetRecordsetCriteria(g_rsVisit, false);
    FillDayPlan(Work(), m_day);
    m_values.Prepare(Work(), m_day);
    ForgetSortedSource();
    // The base is called by name on purpose: this class's own ExchangeData(0) calls Fill, so a
    // virtual call would recurse without end.
    if (m_hWnd) (void)CFormRecordsetFilter::ExchangeData(0);
}

// Direction 0 loads the page, which here means a complete refill of the day. Any other direction
// first takes the date from the picker and then leaves the rest to the base.
int CFormVisitFrame::CFormCalendar::ExchangeData(int direction) {
    if (direction != 0) {
        if (m_hWnd) {
            CDateTime picked;
            picked.SetKind(CDateTime::kDate);
            // A picker without a valid date leaves m_day as it was, so the plan does not lose its
            // day.
            if (picked.ReadFromPicker(GetDlgItem(m_hWnd, IDC_VISIT_DAY_PICKER)) == GDT_VALID && picked.IsValid())
                m_day = picked;
        }
        return CFormRecordsetFilter::ExchangeData(direction);
    }
    Fill();
    return 1;
}

LRESULT CFormVisitFrame::CFormCalendar::OnNotify(WPARAM wParam, NMHDR* header) {
    // The refill waits until the drop-down calendar closes, so paging through months does not
    // rebuild the plan. Setting the picker from ShowDay does not send this notification, so Fill
    // does not trigger itself.
    if (header && header->code == DTN_CLOSEUP && header->idFrom == IDC_VISIT_DAY_PICKER) {
        CDateTime picked;
        picked.SetKind(CDateTime::kDate);
        if (picked.ReadFromPicker(header->hwndFrom) == GDT_VALID && picked.IsValid()) Fill(picked);
        return 0;
    }
    return CFormRecordsetFilter::OnNotify(wParam, header);
}

LRESULT CFormVisitFrame::CFormCalendar::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The whole wParam is compared, before it is split into id and notification code. In this
    // command lParam carries the text pointer, not a control's window.
    if (wParam == kCmdScannedText) {
        OnScannedCode(reinterpret_cast<const wchar_t*>(lParam));
        return 1;
    }
    // The high word is 0 for a menu item or button click and 1 for an accelerator; other control
    // notifications go to the base.
    if (HIWORD(wParam) <= 1) {
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            // Closing concerns the whole frame, not this page alone, so the frame's handler does
            // the cleaning up and closes.
            return g_formVisitFrame.OnCommand(wParam, lParam);
        case kCmdToday:
            Fill(Today());
            return 1;
        case kCmdAdd: {
            // A decision other than choosing a client ends the command here, and it still counts
            // as handled.
            if (visitstart::DecideNewVisit(visitstart::LoadStartSettings(), m_hWnd) !=
                visitstart::NewVisitDecision::kChooseClient)
                return 1;
            CString idClient;
            if (ChooseClient(false, &idClient) == 1 && !idClient.IsEmpty()) (void)StartAtClient(idClient.Text());
            return 1;
        }
        case kCmdDelete:
            DeleteChosenRows();
            return 1;
        default: break;
        }
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

int CFormVisitFrame::CFormCalendar::Activate(CFormWnd* previous, unsigned flags) {
    const int result = CFormRecordsetFilter::Activate(previous, flags);
    // Unplanned visits are not allowed: the list offers no "new".
    if (visitstart::LoadStartSettings().disableNotPlannedVisits) SetModeFlags(0, kModeAdd);
    return result;
}

void CFormVisitFrame::CFormCalendar::DeleteChosenRows() {
    // A delete needs at least one selected row and both the delete and the change right. With one
    // of the two flags missing, the masked value differs from the pair and the user just hears a
    // beep.
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || (m_mode & (kModeDelete | kModeChange)) != (kModeDelete | kModeChange)) {
        MessageBeep(0);
        return;
    }
    // The ids are collected before anything is deleted, while the rows can still be reached. A
    // planned row without a visit adds an empty id, so the list can hold empty entries.
    std::vector<CString> visits;
    for (int row : rows)
        if (MoveToRow(&Work(), row)) visits.push_back(Work().GetField(kIdVisit).GetText());
    const int deleted = DeleteRowVisits(m_hWnd, static_cast<int>(rows.size()), visits);
    if (deleted <= 0) return;
    // The deletion is kept at once, with what the visits took along; the rows lose their visits
    // (or go, for an unplanned visit) as the day is filled again.
    (void)CommitListChanges(1, this, nullptr);
    Fill();
}

bool CFormVisitFrame::CFormCalendar::StartFromRow(bool fromScan) {
    // Works on the row Work() stands on and does not look at the list selection. OpenDetailForm
    // positions it with MoveToRow, the scan and the map with FindClientRow.
    const bool started = visitstart::StartFromPlanRow(Work(), m_day, fromScan, this, m_hWnd, &OpenClient);
    return started;
}

void CFormVisitFrame::CFormCalendar::OpenDetailForm(int row) {
    // Row -1 stands for the selection. It must be exactly one row; with none or several nothing is
    // opened.
    if (row == -1) {
        const std::vector<int> rows = SelectedRows();
        if (rows.size() != 1) return;
        row = rows[0];
    }
    if (!MoveToRow(&Work(), row)) return;
    (void)StartFromRow(false);
}

// Besides answering, this leaves the work recordset on the found row, which StartFromRow relies
// on. A client planned twice gives the first row. After a miss the recordset has run past the rows
// and must be positioned again before use.
bool CFormVisitFrame::CFormCalendar::FindClientRow(const wchar_t* idClient) {
    if (!idClient || !*idClient) return false;
    CRecordsetMaster& work = Work();
    for (bool on = work.MoveFirst(); on; on = work.MoveNext())
        if (work.GetField(kIdClient).GetText().Equals(idClient)) return true;
    return false;
}

void CFormVisitFrame::CFormCalendar::OnScannedCode(const wchar_t* code) {
    const visitstart::StartSettings settings = visitstart::LoadStartSettings();
    switch (visitstart::DecideScannedCode(code, settings, &PlanHasClient, this, m_hWnd)) {
    case visitstart::ScanDecision::kPlanRow: {
        // The id is copied out of the shared client cursor, which stands on the scanned client
        // after the decision, before the calls below can move that cursor.
        const CString idClient = SharedClientCursor.GetField(CDbfClient::kIdClient).GetText();
        // Selecting moves the list's cursor, while StartFromRow reads Work(). The row is therefore
        // looked up again on the work recordset, and that also works when the page has no window.
        if (m_hWnd) (void)SelectRowHolding(m_cursor, kIdClient, idClient.Text());
        if (FindClientRow(idClient.Text())) (void)StartFromRow(true);
        return;
    }
    case visitstart::ScanDecision::kStart: {
        const CString idClient = SharedClientCursor.GetField(CDbfClient::kIdClient).GetText();
        (void)StartAtClient(idClient.Text());
        return;
    }
    default: return;
    }
}

CString CFormVisitFrame::CFormCalendar::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    // Position is where the cell stands on screen and column is its index in g_dayColumns; the two
    // differ once columns are rearranged. An index outside the array gives no descriptor and falls
    // through to the base.
    const int column = m_columns.PositionToColumn(position);
    const GridColumn* descriptor = column >= 0 && column < kPositionCount ? &g_dayColumns[column] : nullptr;
    if (!recordset || !recordset->IsOnRow() || !descriptor || descriptor->Kind() != GridColumn::kKindComputed)
        return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    return m_values.Text(*recordset, column);
}

int CFormVisitFrame::CFormCalendar::GetCellCheckState(int row, int position) {
    // The box tells whether the planned row already has a visit: a filled visit id is on, an empty
    // one off. A row that cannot be reached shows no box.
    if (m_columns.PositionToColumn(position) != kShowVisit) return CFormRecordsetFilter::GetCellCheckState(row, position);
    if (!MoveToRow(&m_cursor, row)) return kCheckNone;
    return m_cursor.GetField(kIdVisit).GetText().IsEmpty() ? kCheckOff : kCheckOn;
}

// Does nothing, so a click cannot change the box; its state follows from the visit id alone.
void CFormVisitFrame::CFormCalendar::ToggleCheckCell(int, int) {}

// ---- The frame ---------------------------------------------------------------------------------

CFormVisitFrame::CFormVisitFrame() : CFormSwitchWnd(&g_frameTable), m_map(&m_calendar), m_list(0) {
    StampClassRecord();
    m_contextName = "form_visit_frame";
    // The slot order fixes the page order and has to match the page titles in
    // IDS_VISIT_FRAME_PAGES.
    g_framePages[0].form = &m_calendar;
    g_framePages[1].form = &m_map;
    g_framePages[2].form = &m_list;
}

CFormVisitFrame::~CFormVisitFrame() {
    // The table is a global of its own, so the pointers to the dying member forms are cleared.
    for (SwitchPage& page : g_framePages) page.form = nullptr;
}

void* const* CFormVisitFrame::GetDependentTable(int kind) {
    // The arrays are static because the caller receives a pointer into them that outlives this
    // call.
    static void* recordsets[] = {&g_rsVisit, &g_rsJourney, nullptr};
    static PageDescriptor detail = {0, 0, CreatePropertyPageDetail, nullptr, 0};
    static void* pages[] = {&detail, nullptr};
    if (kind == kRecordsets) return recordsets;
    return kind == kPropertyPages ? pages : nullptr;
}

LRESULT CFormVisitFrame::OnNotify(WPARAM wParam, NMHDR* header) {
    // The day picker's calendar closed while the plan is shown.
    if (header && header->code == DTN_CLOSEUP && g_activeForm == &m_calendar)
        return m_calendar.OnNotify(wParam, header);
    return CFormSwitchWnd::OnNotify(wParam, header);
}

// Leaving the frame drops unsaved work-table changes. Nothing is lost by it, since Fill builds the
// rows anew from the day.
int CFormVisitFrame::Deactivate(CFormWnd* next) {
    (void)m_calendar.Work().DiscardTableChanges();
    return CFormSwitchWnd::Deactivate(next);
}

LRESULT CFormVisitFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // OK and Cancel clean up alike, as the work table holds nothing to save. They differ in the
    // result passed on: 1 for OK, 2 for Cancel.
    if (HIWORD(wParam) <= 1 && (id == IDOK || id == IDCANCEL)) {
        (void)m_calendar.Work().DiscardTableChanges();
        // Filters are cleared while the page still exists, and just when the filter row is shown.
        if (m_calendar.Mode() & CFormRecordsetFilter::kModeFilterShown) m_calendar.ClearColumnFilters(false);
        (void)CloseDetailForm(this, id == IDOK ? 1 : 2);
        return 1;
    }
    return CFormSwitchWnd::OnCommand(wParam, lParam);
}
