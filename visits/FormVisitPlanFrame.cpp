/*
 * Shows and edits the visit plan on two pages, a month calendar and a list of routes, inside one
 * tabbed frame. The calendar's state is the range m_from to m_to: it decides the criteria on the
 * calendar's own recordsets, the rows of the list and which buttons work. Commands and selection
 * changes first set the range or change entries, then call ExchangeData(0), which redraws the bold
 * days and refills the list. Opening an entry instead moves the shared calendar recordset to it,
 * because the entry page edits that recordset's current row. OK and Cancel on either page are
 * handed to the frame, which closes the whole plan.
 */
#include "visits/FormVisitPlanFrame.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <memory>

#include "app/CommandBarButtons.h"
#include "clients/ClientServices.h"
#include "clients/FormClientSelect.h"
#include "database/Criteria.h"
#include "database/IdGenerator.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/DX.h"
#include "foundation/Seams.h"
#include "foundation/WaitCursor.h"
#include "framework/DetailCommand.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "resources/ListFormIds.h"
#include "resources/StringIds.h"
#include "resources/VisitPlanIds.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "visits/FormVisitPlanDetail.h"
#include "visits/FormVisitPlanSelect.h"
#include "visits/VisitPlanCalendar.h"

DEFINE_CLASS_RECORD(CFormVisitPlanFrame, CFormSwitchWnd);
DEFINE_CLASS_RECORD_NAMED(CFormVisitPlanFrame::CFormCalendarDetail, CFormWnd,
                          "CFormVisitPlanFrame::CFormCalendarDetail");
DEFINE_CLASS_RECORD_NAMED(CFormVisitPlanFrame::CFormCalendarEx, CFormGrid, "CFormVisitPlanFrame::CFormCalendarEx");
DEFINE_CLASS_RECORD_NAMED(CFormVisitPlanFrame::CFormVisitPlanList, CFormRecordsetFilter,
                          "CFormVisitPlanFrame::CFormVisitPlanList");

namespace {

using Entry = CDbfVisitPlanCalendar;
using Route = CDbfVisitPlan;

constexpr unsigned kFrameStyle = 0x90FA000;
constexpr unsigned kListStyle = 0x98FA000;
// The list stays below the calendar: it follows the form's left, right and bottom edges only. The
// page has no command bar of its own (the frame's serves), so none is drawn behind the calendar.
constexpr unsigned kCalendarStyle = 0x98D2000;
constexpr unsigned kDetailStyle = 0x90FA000;
constexpr int kMenuId = 79;
constexpr int kRouteType = 7;       // VSPL.Type
constexpr int kContactPerson = 32;  // CLI.ContactPerson
// Command bar of the route list: new, delete | filter, clear filter.
constexpr unsigned kListButtons = 0x1E;
constexpr unsigned kListSeparators = 0x4;

// The seven columns of the range list. RefreshMonthView fills them by position, the row's id in
// column 0 and the six texts after it, so a change of order here must be made there too.
GridColumn g_rangeColumns[] = {GridColumnOf(0), GridColumnOf(1), GridColumnOf(2), GridColumnOf(3),
                               GridColumnOf(4), GridColumnOf(5), GridColumnOf(6)};
GridDescriptor g_rangeGrid = {IDS_VISIT_PLAN_RANGE_COLUMNS, 7, g_rangeColumns, nullptr, kCalendarStyle,
                              IDD_VISIT_PLAN_CALENDAR, kMenuId, IDC_VISIT_PLAN_RANGE_LIST, 0, 0, 0};

GridColumn g_routeColumns[] = {GridColumnOf(Route::kName), GridColumnOf(kRouteType), GridColumnOf(Route::kDescription)};
GridDescriptor g_routeGrid = {IDS_VISIT_PLAN_ROUTE_COLUMNS, 3, g_routeColumns, nullptr, kListStyle, IDD_LIST_FORM,
                              kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

// The page pointers are empty until the frame's constructor sets them; g_table only refers to this
// array.
SwitchPage g_pages[2] = {};
SwitchPageTable g_table = {kFrameStyle, IDD_VISIT_PLAN_FRAME, kMenuId, IDC_VISIT_PLAN_FRAME_TABS,
                           IDS_VISIT_PLAN_FRAME_PAGES, 0, 0, 2, g_pages};

// "%i.%i.%i": day, month, year.
CString DayText(const CDateTime& day) {
    CString text;
    const SYSTEMTIME& t = day.Time();
    // No leading zeros: the fifth of March 2024 becomes "5.3.2024".
    text.Format(L"%i.%i.%i", t.wDay, t.wMonth, t.wYear);
    return text;
}

// Callback for the client chooser. The cast is unchecked, so the grid handed to ApplySelection
// must be the calendar page. The new entry is dated with the first day of the selected range.
void FillEntryOfClient(CFormGrid* grid, CRecordsetMaster* target, CRecordset* client) {
    const auto* calendar = static_cast<CFormVisitPlanFrame::CFormCalendarEx*>(grid);
    visitplan::FillEntryForClient(*target, calendar->From(), client->GetField(CDbfClient::kIdClient).GetText().Text());
}

// Callback for the route chooser, called between AddNew and the update of the new row. It expects
// the route recordset to stand on the chosen route and stores that route's ROWID, the value by
// which the entry page later looks the route up.
void FillEntryOfRoute(CFormWnd* owner, CRecordsetMaster* target, CRecordset* route) {
    const auto* calendar = static_cast<CFormVisitPlanFrame::CFormCalendarEx*>(owner);
    visitplan::FillEntryForRoute(*target, calendar->From(), route->GetField(replication::kRowId).GetText().Text());
}

}  // namespace

CFormVisitPlanFrame g_formVisitPlanFrame;

// ---- Frame ---------------------------------------------------------------------------------------

CFormVisitPlanFrame::CFormVisitPlanFrame() : CFormSwitchWnd(&g_table) {
    StampClassRecord();
    m_contextName = "form_visit_plan_frame";
    // The pages are members of the frame, so the table may point at them for as long as the frame
    // lives.
    g_pages[0].form = &m_calendar;
    g_pages[1].form = &m_routes;
}

CFormVisitPlanFrame::~CFormVisitPlanFrame() {
    // The pages are destroyed before the base class, which still knows the table. Clearing the
    // pointers first keeps the base destructor from reaching pages that no longer exist.
    for (SwitchPage& page : g_pages) page.form = nullptr;
}

void* const* CFormVisitPlanFrame::GetDependentTable(int kind) {
    // The list ends with a null pointer and is static, so the returned address stays valid after
    // the call. Other kinds of dependency get nullptr.
    static void* recordsets[] = {&g_rsVisitPlan, &g_rsVisitPlanCalendar, nullptr};
    return kind == kRecordsets ? recordsets : nullptr;
}

LRESULT CFormVisitPlanFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    const DetailCommand command = DetailCommand::Read(wParam);
    // A closing command ends here with 1, whatever CloseDetailForm returns; other commands go on
    // to the tabbed base class.
    if (command.IsClose()) {
        (void)CloseDetailForm(this, command.how);
        return 1;
    }
    return CFormSwitchWnd::OnCommand(wParam, lParam);
}

// ---- Calendar entry ------------------------------------------------------------------------------

CFormVisitPlanFrame::CFormCalendarDetail::CFormCalendarDetail()
    : CFormWnd(IDD_VISIT_PLAN_ENTRY, kDetailStyle, kMenuId) {
    StampClassRecord();
    m_contextName = "form_visit_plan_calendar_detail";
}

INT_PTR CFormVisitPlanFrame::CFormCalendarDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, 0, 0, 0);
    return result;
}

void* const* CFormVisitPlanFrame::CFormCalendarDetail::GetDependentTable(int kind) {
    static void* recordsets[] = {&g_rsVisitPlan, &g_rsVisitPlanCalendar, nullptr};
    return kind == kRecordsets ? recordsets : nullptr;
}

// A direction other than 0 saves the controls into the entry, 0 fills the controls from it.
// Comment and date pass through the same two exchange calls both ways; the client and route texts
// are only displayed.
int CFormVisitPlanFrame::CFormCalendarDetail::ExchangeData(int direction) {
    if (!m_hWnd) return 1;
    CRecordsetMaster& rs = g_rsVisitPlanCalendar;
    // Without a current row nothing is saved, and on loading both ids count as empty, so the page
    // shows the client controls without text.
    const bool onRow = rs.IsOnRow();
    CDX dx(m_hWnd, direction);
    rs.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_VISIT_PLAN_ENTRY_COMMENT), Entry::kComment);
    rs.ExchangeDateTimePicker(dx, GetDlgItem(m_hWnd, IDC_VISIT_PLAN_ENTRY_DATE), Entry::kDate, CDateTime::kDate);
    if (direction) {
        if (onRow) (void)rs.UpdateIfExchanged(dx);
        return 1;
    }
    // An entry plans either a route or a client, and a filled route id decides which. The two sets
    // of controls are shown and hidden in opposition, so one page serves both kinds.
    const CString route = onRow ? rs.GetField(Entry::kIdVisitPlan).GetText() : CString();
    const bool ofClient = route.IsEmpty();
    for (int id : {IDC_VISIT_PLAN_ENTRY_CLIENT, IDC_VISIT_PLAN_ENTRY_CONTACT, IDC_VISIT_PLAN_ENTRY_CLIENT_LABEL,
                   IDC_VISIT_PLAN_ENTRY_CONTACT_LABEL})
        ShowWindow(GetDlgItem(m_hWnd, id), ofClient ? SW_SHOW : SW_HIDE);
    for (int id : {IDC_VISIT_PLAN_ENTRY_ROUTE, IDC_VISIT_PLAN_ENTRY_ROUTE_LABEL})
        ShowWindow(GetDlgItem(m_hWnd, id), ofClient ? SW_HIDE : SW_SHOW);
    if (ofClient) {
        const CString id = onRow ? rs.GetField(Entry::kIdClient).GetText() : CString();
        // The lookup uses a local recordset over the client table, so no other recordset is moved
        // by showing an entry.
        CRecordsetMaster clients(&g_dbfClient);
        bool found = false;
        if (!id.IsEmpty() && g_dbfClient.IsOpen()) {
            replication::ResetRecordsetCriteria(clients, true);
            // Set after the general criteria, so the search for this one id narrows what they
            // leave.
            clients.SetCriteria(CDbfClient::kIdClient, std::make_unique<CCriteriaString>(id.Text(), CCriteria::kEqual),
                                0, true);
            found = clients.MoveFirst(true);
        }
        CString* block = found ? FormatClientAddressBlock(clients) : nullptr;
        // When the client can't be found, or has no address block, its bare id is shown, so the
        // entry can still be recognised. The contact is left blank when the client isn't found.
        SetDlgItemTextW(m_hWnd, IDC_VISIT_PLAN_ENTRY_CLIENT, block ? block->Text() : id.Text());
        SetDlgItemTextW(m_hWnd, IDC_VISIT_PLAN_ENTRY_CONTACT,
                        found ? clients.GetField(kContactPerson).GetText().Text() : L"");
    } else {
        CRecordsetMaster routes(&g_dbfVisitPlan);
        // The entry holds the route's ROWID, not its name. A route that can't be found leaves the
        // field blank.
        routes.SetCriteria(replication::kRowId, std::make_unique<CCriteriaString>(route.Text(), CCriteria::kEqual), 0,
                           true);
        SetDlgItemTextW(m_hWnd, IDC_VISIT_PLAN_ENTRY_ROUTE,
                        routes.MoveFirst(true) ? routes.GetField(Route::kName).GetText().Text() : L"");
    }
    return 1;
}

LRESULT CFormVisitPlanFrame::CFormCalendarDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    // CloseRowPage saves the controls and the changes and goes back on OK or Cancel; it returns
    // false for other commands, which the base class then handles.
    if (CloseRowPage(this, wParam)) return 1;
    return CFormWnd::OnCommand(wParam, lParam);
}

// ---- Month calendar ------------------------------------------------------------------------------

CFormVisitPlanFrame::CFormCalendarEx::CFormCalendarEx()
    : CFormGrid(&g_rangeGrid), m_entries(&g_dbfVisitPlanCalendar), m_routes(&g_dbfVisitPlan), m_clients(&g_dbfClient) {
    StampClassRecord();
    m_contextName = "form_visit_plan_calendar_ex";
    // The list is a display built by RefreshMonthView, so its cells can't be edited, and a single
    // click must not open a row: ActivateCell reacts to a double tap only.
    m_mode &= ~(kModeEditMask | kModeOpenSingleClick);
    m_mode |= kModeFollowParent;
}

CFormVisitPlanFrame::CFormCalendarEx::~CFormCalendarEx() {
    // The recordsets are detached from the global tables before the members themselves are
    // destroyed.
    m_entries.Attach(nullptr);
    m_routes.Attach(nullptr);
    m_clients.Attach(nullptr);
}

void* const* CFormVisitPlanFrame::CFormCalendarEx::GetDependentTable(int kind) {
    static void* recordsets[] = {&g_rsVisitPlan, &g_rsVisitPlanCalendar, nullptr};
    return kind == kRecordsets ? recordsets : nullptr;
}

INT_PTR CFormVisitPlanFrame::CFormCalendarEx::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormGrid::OnInitDialog(wParam, creation);
    if (m_list.m_hWnd)
        SendMessageW(m_list.m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    // Stays null when the dialog has no such control; the methods that send messages to the
    // calendar test for that.
    m_calendar = GetDlgItem(m_hWnd, IDC_VISIT_PLAN_MONTH);
    // Without visual themes the control draws the bold days.
    if (m_calendar) SetWindowTheme(m_calendar, L" ", L" ");
    return result;
}

// Narrows the page's own entries and routes to the selected range. The criteria don't follow
// m_from and m_to by themselves, so this has to run again after a change of the range and before
// the recordsets are read. The shared calendar recordset gets only its general criteria.
void CFormVisitPlanFrame::CFormCalendarEx::SetRangeCriteria() {
    replication::ResetRecordsetCriteria(g_rsVisitPlanCalendar, false);
    visitplan::SetRangeCriteria(m_entries, m_routes, m_from, m_to);
}

void CFormVisitPlanFrame::CFormCalendarEx::SelectToday() {
    // The time of day is cut off because a single day is recognised by m_from and m_to comparing
    // equal.
    const CDateTime today = visitplan::DateOnly(CDateTime::Now());
    SelectRange(today, today);
    if (m_calendar) SendMessageW(m_calendar, MCM_SETTODAY, 0, reinterpret_cast<LPARAM>(&today.Time()));
}

// Changes the range and the control's selection but refreshes nothing; the callers follow with
// ExchangeData or RefreshMonthView. Invalid dates are stored but not sent to the control.
void CFormVisitPlanFrame::CFormCalendarEx::SelectRange(const CDateTime& from, const CDateTime& to) {
    m_from = visitplan::DateOnly(from);
    m_to = visitplan::DateOnly(to);
    if (m_calendar && m_from.IsValid() && m_to.IsValid()) {
        // The message takes an array of two dates, first and last day; for a single day both are
        // the same.
        SYSTEMTIME range[2] = {m_from.Time(), m_to.Time()};
        SendMessageW(m_calendar, MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(range));
    }
}

void CFormVisitPlanFrame::CFormCalendarEx::RefreshMonthView() {
    if (!m_calendar) return;
    CWaitCursor wait;
    SYSTEMTIME range[2] = {};
    // GMR_DAYSTATE also counts the months shown only in part at both edges. A control showing one
    // full month therefore reports 3, the month before and the month after included, and two full
    // months report 4. range[0] receives the first visible day.
    const int months = static_cast<int>(SendMessageW(m_calendar, MCM_GETMONTHRANGE, GMR_DAYSTATE,
                                                     reinterpret_cast<LPARAM>(range)));
    // The masks have room for four months; with more showing nothing changes.
    if (!visitplan::RefreshesWithMonths(months)) return;
    // The recordsets must be narrowed before the day states and the rows are computed from them.
    SetRangeCriteria();
    // One 32-bit mask for each month, with bit 0 for the first day: work on the 1st and the 5th
    // gives 0x11. Masks start at zero, so no day is bold until it is set.
    MONTHDAYSTATE states[visitplan::kRefreshMonths] = {};
    visitplan::ComputeDayStates(m_routes, range[0].wYear, range[0].wMonth, range[0].wDay, months,
                                reinterpret_cast<uint32_t*>(states));
    // The control expects exactly as many masks as it reported months, so the count is passed back
    // unchanged.
    SendMessageW(m_calendar, MCM_SETDAYSTATE, static_cast<WPARAM>(months), reinterpret_cast<LPARAM>(states));
    if (!m_list.m_hWnd) return;
    SendMessageW(m_list.m_hWnd, LVM_DELETEALLITEMS, 0, 0);
    // Cleared together with the list, since ActivateCell uses the row number as an index into it.
    m_rowEntries.clear();
    if (!m_from.IsValid() || !m_to.IsValid()) return;
    // The entries of the range come first, in the table's order; their ROWIDs are read alongside.
    std::vector<CString> entries;
    // RangeRows returns no ROWIDs, so they are collected here in the same order. With two entries
    // and one route in the range, rows 0 and 1 get their ROWIDs and row 2 gets an empty one.
    for (bool on = m_entries.MoveFirst(true); on; on = m_entries.MoveNext(true))
        entries.push_back(m_entries.GetField(replication::kRowId).GetText());
    const std::vector<visitplan::RangeRow> rows = visitplan::RangeRows(m_entries, m_routes, m_from, m_to);
    for (size_t i = 0; i < rows.size(); ++i) {
        const visitplan::RangeRow& r = rows[i];
        // A copy, because the list item takes a pointer to writable text; it is cut to 255
        // characters.
        std::wstring id = r.id.Text();
        if (id.size() > 255) id.resize(255);
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = id.data();
        const int index = static_cast<int>(SendMessageW(m_list.m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        // A row the list refuses adds nothing to m_rowEntries either, so the rows after it still
        // match their ROWIDs.
        if (index < 0) continue;
        // Same order as columns 1 to 6 of the list; column 0 already holds the id, hence the s + 1
        // below.
        const CString* texts[] = {&r.route, &r.client, &r.street, &r.city, &r.visitType, &r.comment};
        for (int s = 0; s < 6; ++s) {
            LVITEMW sub = {};
            sub.iSubItem = s + 1;
            // The cast is harmless because this message only reads the text.
            sub.pszText = const_cast<wchar_t*>(texts[s]->Text());
            SendMessageW(m_list.m_hWnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&sub));
        }
        // Rows beyond the entries come from routes and get an empty ROWID, which keeps
        // ActivateCell from opening them.
        m_rowEntries.push_back(i < entries.size() ? entries[i] : CString());
    }
}

int CFormVisitPlanFrame::CFormCalendarEx::Activate(CFormWnd* previous, unsigned flags) {
    // The first activation starts with today. Later ones keep the former range and send it to the
    // control again. The refresh that follows shows what was changed on other pages in the
    // meantime.
    if (!m_from.IsValid()) SelectToday();
    else SelectRange(m_from, m_to);
    SetRangeCriteria();
    RefreshMonthView();
    return CFormGrid::Activate(previous, flags);
}

int CFormVisitPlanFrame::CFormCalendarEx::ExchangeData(int direction) {
    // The page has no fields to save, so only loading does anything.
    if (direction || !m_hWnd) return 1;
    // Clients and routes are planned on one day, so both buttons are disabled while the selection
    // spans several days or isn't valid.
    const bool oneDay = m_from.IsValid() && m_to.IsValid() && m_from.Compare(m_to) == 0;
    EnableWindow(GetDlgItem(m_hWnd, IDC_VISIT_PLAN_CLIENTS), oneDay);
    EnableWindow(GetDlgItem(m_hWnd, IDC_VISIT_PLAN_ROUTES), oneDay);
    RefreshMonthView();
    return 1;
}

LRESULT CFormVisitPlanFrame::CFormCalendarEx::OnNotify(WPARAM wParam, NMHDR* header) {
    if (header && m_calendar && header->hwndFrom == m_calendar) {
        if (header->code == MCN_SELCHANGE) {
            // With neither a user UID nor a user AID, a new selection is ignored and the range
            // stays as it was.
            if (!replication::CurrentUserUID().IsEmpty() || !replication::CurrentUserAID().IsEmpty()) {
                const auto* change = reinterpret_cast<const NMSELCHANGE*>(header);
                // Stored directly and not through SelectRange, as the control already shows this
                // selection.
                m_from = visitplan::DateOnly(change->stSelStart.wYear, change->stSelStart.wMonth, change->stSelStart.wDay);
                m_to = visitplan::DateOnly(change->stSelEnd.wYear, change->stSelEnd.wMonth, change->stSelEnd.wDay);
                ExchangeData(0);
            }
            return 0;
        }
        // The control asks for masks when other months come into view. Here it supplies the array
        // and its length, so the limit of RefreshMonthView doesn't apply.
        if (header->code == MCN_GETDAYSTATE) {
            // One mask for each month the control asks about, into its own array.
            auto* request = reinterpret_cast<NMDAYSTATE*>(header);
            SetRangeCriteria();
            visitplan::ComputeDayStates(m_routes, request->stStart.wYear, request->stStart.wMonth,
                                        request->stStart.wDay, request->cDayState,
                                        reinterpret_cast<uint32_t*>(request->prgDayState));
            return 0;
        }
        // The calendar's other notifications stop here; the grid handles only those that come from
        // elsewhere, such as its list.
        return 0;
    }
    return CFormGrid::OnNotify(wParam, header);
}

void CFormVisitPlanFrame::CFormCalendarEx::DeleteRange() {
    if (!m_from.IsValid() || !m_to.IsValid()) return;
    CString format, text;
    // The text for one day takes one date, the text for a range takes two, so each resource must
    // be formatted with its own number of arguments.
    const bool oneDay = m_from.Compare(m_to) == 0;
    format.LoadResourceText(g_hInstance, oneDay ? IDS_VISIT_PLAN_DELETE_DAY : IDS_VISIT_PLAN_DELETE_RANGE);
    if (oneDay) text.Format(format.Text(), DayText(m_from).Text());
    else text.Format(format.Text(), DayText(m_from).Text(), DayText(m_to).Text());
    // Any answer but Yes leaves the entries alone.
    if (seams::ShowMessageBox(m_hWnd, text.Text(), GetApplicationName(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    (void)visitplan::DeleteEntriesOfRange(m_entries, m_routes, m_from, m_to);
    ExchangeData(0);
}

void CFormVisitPlanFrame::CFormCalendarEx::ChooseClients() {
    if (!m_from.IsValid()) return;
    CFormClientSelect chooser(0, 0);
    // The chooser compares its ticks with what m_entries shows. Without the range criteria,
    // clients planned on other days would count as planned here.
    SetRangeCriteria();
    // Sorts by client, the column on which the chooser matches entries. If the slot can't be
    // built, the choice goes on without the sorting.
    if (m_entries.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0)
        m_entries.SortSlotByColumn(0, ColumnKey(Entry::kIdClient), 0);
    chooser.LoadSelection(m_entries, Entry::kIdClient);
    // The chooser returns 1 for OK; with another result the entries stay unchanged.
    if (chooser.RunModalOverMainWindow() == 1) chooser.ApplySelection(this, &FillEntryOfClient, m_entries, Entry::kIdClient);
    ExchangeData(0);
}

// Works like ChooseClients, but matches on the route id. ApplyRouteSelection deletes the entry of
// an unticked route and adds one for a newly ticked route, so m_entries must be narrowed to the
// range before the choice is loaded.
void CFormVisitPlanFrame::CFormCalendarEx::ChooseRoutes() {
    if (!m_from.IsValid()) return;
    CFormVisitPlanSelect chooser;
    SetRangeCriteria();
    if (m_entries.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0)
        m_entries.SortSlotByColumn(0, ColumnKey(Entry::kIdVisitPlan), 0);
    chooser.LoadRouteSelection(m_entries);
    if (chooser.RunModalOverMainWindow() == 1) chooser.ApplyRouteSelection(this, m_entries, &FillEntryOfRoute);
    ExchangeData(0);
}

void CFormVisitPlanFrame::CFormCalendarEx::ActivateCell(int row, int, int doubleClick) {
    // A double tap on an entry's row opens the entry.
    if (!doubleClick || row < 0 || static_cast<size_t>(row) >= m_rowEntries.size()) return;
    const CString& entry = m_rowEntries[static_cast<size_t>(row)];
    // Rows that come from a route have no calendar entry to open.
    if (entry.IsEmpty()) return;
    replication::ResetRecordsetCriteria(g_rsVisitPlanCalendar, false);
    // The entry page edits the current row of the shared recordset, so that must stand on the
    // entry before the page is shown. If the entry isn't found, nothing opens.
    if (g_rsVisitPlanCalendar.Find(entry.Text(), ColumnKey(replication::kRowId)) && g_mainFrameForm)
        g_mainFrameForm->Navigate(&m_detail, 0, nullptr);
}

LRESULT CFormVisitPlanFrame::CFormCalendarEx::OnCommand(WPARAM wParam, LPARAM lParam) {
    // OK and Cancel close the frame.
    if (DetailCommand::Read(wParam).IsClose()) return g_formVisitPlanFrame.OnCommand(wParam, lParam);
    // The high word is 0 for a menu item or a button click and 1 for an accelerator; larger values
    // are other control notifications.
    if (HIWORD(wParam) <= 1) {
        switch (LOWORD(wParam)) {
        case IDC_VISIT_PLAN_TODAY:
            // SelectToday only sets the range; ExchangeData then updates the buttons, bold days
            // and list.
            SelectToday();
            ExchangeData(0);
            return 1;
        case IDC_VISIT_PLAN_DELETE: DeleteRange(); return 1;
        case IDC_VISIT_PLAN_CLIENTS: ChooseClients(); return 1;
        case IDC_VISIT_PLAN_ROUTES:
        case kCmdChooseRoutes: ChooseRoutes(); return 1;
        default: break;
        }
    }
    return CFormGrid::OnCommand(wParam, lParam);
}

// ---- Route list ----------------------------------------------------------------------------------

CFormVisitPlanFrame::CFormVisitPlanList::CFormVisitPlanList()
    : CFormRecordsetFilter(&g_routeGrid, &g_rsVisitPlan, nullptr, &g_formVisitPlanDetail) {
    StampClassRecord();
    m_contextName = "form_visit_plan_list";
    // Existing and new rows both open in g_formVisitPlanDetail, the detail form given to the base
    // class above.
    m_mode |= kModeRowsOpenDetail | kModeNewRowOpensDetail;
}

INT_PTR CFormVisitPlanFrame::CFormVisitPlanList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kListButtons, kListSeparators, 0);
    return result;
}

void* const* CFormVisitPlanFrame::CFormVisitPlanList::GetDependentTable(int kind) {
    static void* recordsets[] = {&g_rsVisitPlan, nullptr};
    return kind == kRecordsets ? recordsets : nullptr;
}

void CFormVisitPlanFrame::CFormVisitPlanList::ResetFilter() {
    CFormRecordsetFilter::ResetFilter();
    // Applied after the base class has reset the filter, so that these criteria are the last to be
    // set.
    replication::ResetRecordsetCriteria(g_rsVisitPlan, false);
}

// Gives a new route a name generated from the template before its detail opens. If no name can be
// generated, the field keeps its value and the row is saved all the same.
void CFormVisitPlanFrame::CFormVisitPlanList::InitNewRecord() {
    if (!m_master || !m_master->IsOnRow()) return;
    CString name;
    if (SUCCEEDED(GenerateIdForFormByResource(this, &g_dbfVisitPlan, Route::kName, IDS_IDTEMPLATE_512, &name)))
        m_master->GetField(Route::kName).SetText(name.Text());
    UpdateOrTell(*m_master, m_hWnd);
}

LRESULT CFormVisitPlanFrame::CFormVisitPlanList::OnCommand(WPARAM wParam, LPARAM lParam) {
    // OK and Cancel here mean the whole visit plan, so the frame handles them, as it does for the
    // calendar page.
    if (HIWORD(wParam) <= 1 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        return g_formVisitPlanFrame.OnCommand(wParam, lParam);
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}
