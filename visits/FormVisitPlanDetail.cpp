/*
 * Edits one visit route in a switch window of three pages: name, type and description; the ordered
 * client list; and the recurrence. The pages share the current row of g_rsVisitPlan, and the list
 * narrows g_rsVisitPlanDetail to the lines that carry that route's ROWID. ExchangeData moves the
 * data, with 0 from the row to the controls and nonzero back. The pages pass OK and Cancel on to
 * g_formVisitPlanDetail, whereas the form for a single line closes itself through CloseRowPage.
 * Clients get their order number from the chooser, which appends them, or from the ordering mode,
 * which numbers rows as they are clicked.
 */
#include "visits/FormVisitPlanDetail.h"

#include <commctrl.h>

#include <memory>
#include <set>
#include <string>

#include "app/CommandBarButtons.h"
#include "clients/ClientServices.h"
#include "clients/FormClientSelect.h"
#include "database/Criteria.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/DX.h"
#include "foundation/Seams.h"
#include "framework/DetailCommand.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "resources/ListFormIds.h"
#include "resources/StringIds.h"
#include "resources/VisitPlanIds.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "visits/PlanRows.h"

DEFINE_CLASS_RECORD(CFormVisitPlanDetail, CFormSwitchWnd);
DEFINE_CLASS_RECORD_NAMED(CFormVisitPlanDetail::CFormPlanDetail, CFormWnd, "CFormVisitPlanDetail::CFormPlanDetail");
DEFINE_CLASS_RECORD_NAMED(CFormVisitPlanDetail::CFormPlanList, CFormRecordsetFilter,
                          "CFormVisitPlanDetail::CFormPlanList");
DEFINE_CLASS_RECORD_NAMED(CFormVisitPlanDetail::CFormPlanList::CFormItem, CFormWnd,
                          "CFormVisitPlanDetail::CFormPlanList::CFormItem");
DEFINE_CLASS_RECORD_NAMED(CFormVisitPlanDetail::CFormRecurrence, CFormWnd, "CFormVisitPlanDetail::CFormRecurrence");

namespace {

using Route = CDbfVisitPlan;
using Line = CDbfVisitPlanDetail;
using namespace visitplan;

constexpr unsigned kDetailStyle = 0x90FA000;
constexpr unsigned kListStyle = 0x98FA000;
constexpr int kMenuId = 79;
constexpr int kRouteType = 7;       // VSPL.Type
constexpr int kContactPerson = 32;  // CLI.ContactPerson
// The limits go to the edits with EM_LIMITTEXT, which bounds what the user types but not text set
// by code.
constexpr int kNameWidth = 20;
constexpr int kDescriptionWidth = 60;
// Command bar of the detail forms: first, previous, next, last.
constexpr unsigned kDetailButtons = 0x1E0;
// Command bar of the client list: new, delete | filter, clear filter.
constexpr unsigned kListButtons = 0x1E;
constexpr unsigned kListSeparators = 0x4;

constexpr int kClientLookup = 0xFE;
constexpr int kVisitTypeLookup = 0xE7;
constexpr int kVisitTypeName = 8;

enum : int { kColumnOrder = 0 };
// The order column has to stay first, because GetCellCheckState turns position 0 into the tick
// column while ordering. Name, street and city are looked up through the line's IDClient, and the
// visit type's name through its IDVisitType.
GridColumn g_lineColumns[] = {
    GridColumnOf(Line::kOrder),
    GridColumnOf(Line::kIdClient),
    GridColumnOf(LookupField(kClientLookup, CDbfClient::kName), GridColumn::kKindText, Line::kIdClient),
    GridColumnOf(LookupField(kClientLookup, CDbfClient::kStreet), GridColumn::kKindText, Line::kIdClient),
    GridColumnOf(LookupField(kClientLookup, CDbfClient::kCity), GridColumn::kKindText, Line::kIdClient),
    GridColumnOf(LookupField(kVisitTypeLookup, kVisitTypeName), GridColumn::kKindText, Line::kIdVisitType),
    GridColumnOf(Line::kComment),
};
// The 7 is the number of entries in g_lineColumns and has to change with them.
GridDescriptor g_lineGrid = {IDS_VISIT_PLAN_LINE_COLUMNS, 7, g_lineColumns, nullptr, kListStyle, IDD_LIST_FORM,
                             kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

// The constructor enters the page forms and the destructor takes them out. There is one table for
// the class, so a second CFormVisitPlanDetail would overwrite the pages of the first.
SwitchPage g_pages[3] = {};
SwitchPageTable g_table = {kDetailStyle, IDD_VISIT_PLAN_FRAME, kMenuId, IDC_VISIT_PLAN_FRAME_TABS,
                           IDS_VISIT_PLAN_DETAIL_PAGES, 0, 0, 3, g_pages};

// The ROWID of the current route, which its lines hold in IDVisitPlan; empty when the recordset is
// not on a row.
CString RouteId() {
    return g_rsVisitPlan.IsOnRow() ? g_rsVisitPlan.GetField(replication::kRowId).GetText() : CString();
}

// The client the line names, on a cursor of its own; false when there is none.
bool FindClient(CRecordsetMaster& clients, const CString& id) {
    // An empty id ends here, before any search, so a line without a client is never matched to
    // one.
    if (id.IsEmpty() || !g_dbfClient.IsOpen()) return false;
    replication::ResetRecordsetCriteria(clients, true);
    clients.SetCriteria(CDbfClient::kIdClient, std::make_unique<CCriteriaString>(id.Text(), CCriteria::kEqual), 0,
                        true);
    return clients.MoveFirst(true);
}

// The client block of a line or an entry: the client's address, or the raw IDClient when the
// client is not there.
void ShowClient(HWND dialog, int blockId, int contactId, const CString& id) {
    // A local recordset, so showing the client does not move a cursor that other forms share.
    CRecordsetMaster clients(&g_dbfClient);
    if (FindClient(clients, id)) {
        CString* block = FormatClientAddressBlock(clients);
        SetDlgItemTextW(dialog, blockId, block ? block->Text() : L"");
        SetDlgItemTextW(dialog, contactId, clients.GetField(kContactPerson).GetText().Text());
    } else {
        SetDlgItemTextW(dialog, blockId, id.Text());
        SetDlgItemTextW(dialog, contactId, L"");
    }
}

// The row filler that ChooseClients hands to ApplySelection together with its own this pointer;
// the cast to CFormPlanList holds only for that caller. The order number comes from m_nextOrder,
// which ChooseClients must set beforehand: starting at 6, the first new line gets 6 and the next
// 7.
void FillNewLine(CFormGrid* grid, CRecordsetMaster* target, CRecordset* client) {
    auto* list = static_cast<CFormVisitPlanDetail::CFormPlanList*>(grid);
    target->GetField(Line::kIdClient).SetText(client->GetField(CDbfClient::kIdClient).GetText().Text());
    target->GetField(Line::kIdVisitPlan).SetText(RouteId().Text());
    target->GetField(Line::kOrder).SetInt(list->m_nextOrder++);
}

}  // namespace

// Objects at namespace scope in one source file are constructed in the order of their definition
// and destroyed in reverse. The item therefore exists before the list page receives its address,
// and outlives that page.
CFormVisitPlanDetail::CFormPlanList::CFormItem g_formVisitPlanItem;
CFormVisitPlanDetail g_formVisitPlanDetail;

// ---- Detail -------------------------------------------------------------------------------------

CFormVisitPlanDetail::CFormVisitPlanDetail() : CFormSwitchWnd(&g_table) {
    StampClassRecord();
    m_contextName = "form_visit_plan_detail";
    // The base was given g_table while its pages were still empty, because the member forms are
    // constructed after the base. They are entered here, once they exist.
    g_pages[0].form = &m_detail;
    g_pages[1].form = &m_clients;
    g_pages[2].form = &m_recurrence;
}

// The body runs before the member forms are destroyed and the base destructor after them, so
// clearing the table now keeps the base from reaching a dead form through it.
CFormVisitPlanDetail::~CFormVisitPlanDetail() {
    for (SwitchPage& page : g_pages) page.form = nullptr;
}

INT_PTR CFormVisitPlanDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormSwitchWnd::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kDetailButtons, 0, 0);
    return result;
}

void* const* CFormVisitPlanDetail::GetDependentTable(int kind) {
    // The route lines too: the client page that changes them exists only with the window, and the
    // route, its lines and its calendar entries are saved as one set.
    static void* recordsets[] = {&g_rsVisitPlan, &g_rsVisitPlanCalendar, &g_rsVisitPlanDetail, nullptr};
    return kind == kRecordsets ? recordsets : nullptr;
}

// Detail commands act on the route recordset first, and what they leave goes to the switch window.
// The pages also call this directly with their OK and Cancel.
LRESULT CFormVisitPlanDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HandleDetailCommand(this, &g_rsVisitPlan, DetailCommand::Read(wParam))) return 1;
    return CFormSwitchWnd::OnCommand(wParam, lParam);
}

// Opens the window on the route with this ROWID. The shared recordset is moved before navigating,
// because the pages read their route from its current row. Returns 0 for a null or empty id or an
// unknown route, and then does not navigate.
int CFormVisitPlanDetail::ShowRecord(const wchar_t* rowId) {
    if (!rowId || !*rowId) return 0;
    if (!g_rsVisitPlan.Find(rowId, ColumnKey(replication::kRowId))) return 0;
    if (g_mainFrameForm) g_mainFrameForm->Navigate(this, 128, nullptr);
    return 1;
}

// ---- Name, type and description ----------------------------------------------------------------

CFormVisitPlanDetail::CFormPlanDetail::CFormPlanDetail() : CFormWnd(IDD_VISIT_PLAN_ROUTE, 0, kMenuId) {
    StampClassRecord();
    m_mode |= kModeFollowParent;
    m_contextName = "form_visit_plan_detail_detail";
}

int CFormVisitPlanDetail::CFormPlanDetail::ExchangeData(int direction) {
    if (!m_hWnd) return 1;
    CRecordsetMaster& rs = g_rsVisitPlan;
    HWND type = GetDlgItem(m_hWnd, IDC_VISIT_PLAN_TYPE);
    // Filling comes before the exchange below, since CB_RESETCONTENT also empties the edit part of
    // a combo box and would wipe the type just shown.
    if (!direction && type) {
        // The types the routes already have.
        SendMessageW(type, CB_RESETCONTENT, 0, 0);
        // insert().second is true only for the first of equal texts, so routes of types A, B, A
        // add A and B once each. The comparison is case-sensitive, and empty types are left out.
        std::set<std::wstring> types;
        // The walk over the routes uses its own recordset; walking g_rsVisitPlan would lose the
        // row being edited.
        CRecordsetMaster routes(&g_dbfVisitPlan);
        replication::ResetRecordsetCriteria(routes, true);
        for (bool on = routes.MoveFirst(true); on; on = routes.MoveNext(true)) {
            const CString text = routes.GetField(kRouteType).GetText();
            if (!text.IsEmpty() && types.insert(text.Text()).second)
                SendMessageW(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.Text()));
        }
    }
    SendDlgItemMessageW(m_hWnd, IDC_VISIT_PLAN_NAME, EM_LIMITTEXT, kNameWidth, 0);
    SendDlgItemMessageW(m_hWnd, IDC_VISIT_PLAN_DESCRIPTION, EM_LIMITTEXT, kDescriptionWidth, 0);
    CDX dx(m_hWnd, direction);
    rs.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_VISIT_PLAN_NAME), Route::kName);
    rs.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_VISIT_PLAN_DESCRIPTION), Route::kDescription);
    // The type as typed, also one the list does not offer.
    rs.ExchangeEditText(dx, type, kRouteType);
    if (direction && rs.IsOnRow()) (void)rs.UpdateIfExchanged(dx);
    return 1;
}

LRESULT CFormVisitPlanDetail::CFormPlanDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    const DetailCommand command = DetailCommand::Read(wParam);
    // OK and Cancel close the route detail.
    if (command.IsClose()) return g_formVisitPlanDetail.OnCommand(wParam, lParam);
    if (command.IsStep()) {
        // The step moves g_rsVisitPlan to another route, so the edits must reach the row they
        // belong to first.
        ExchangeData(1);
        MoveDetailRecord(this, &g_rsVisitPlan, command.step);
        return 1;
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

// ---- Client list --------------------------------------------------------------------------------

CFormVisitPlanDetail::CFormPlanList::CFormPlanList()
    : CFormRecordsetFilter(&g_lineGrid, &g_rsVisitPlanDetail, nullptr, &g_formVisitPlanItem),
      m_numbering(g_dbfVisitPlanDetail, Line::kOrder) {
    StampClassRecord();
    m_contextName = "form_visit_plan_detail_list";
    m_mode |= kModeRowsOpenDetail | kModeFollowParent;
}

INT_PTR CFormVisitPlanDetail::CFormPlanList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kListButtons, kListSeparators, 0);
    // The ordering button has a caption and no image, and is added only when the form owns its
    // toolbar. Its command comes back to OnCommand as kCmdOrdering. TB_AUTOSIZE follows because
    // the toolbar has to be measured again after a button is added.
    if (HasOwnToolbar()) {
        static CString caption;
        caption.LoadResourceText(g_hInstance, IDS_VISIT_PLAN_ORDERING);
        TBBUTTON b = {};
        b.iBitmap = I_IMAGENONE;
        b.fsState = TBSTATE_ENABLED;
        b.idCommand = kCmdOrdering;
        b.fsStyle = BTNS_AUTOSIZE | BTNS_SHOWTEXT | BTNS_BUTTON;
        b.iString = reinterpret_cast<INT_PTR>(caption.Text());
        SendMessageW(CommandBar().m_hWnd, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&b));
        SendMessageW(CommandBar().m_hWnd, TB_AUTOSIZE, 0, 0);
    }
    return result;
}

void* const* CFormVisitPlanDetail::CFormPlanList::GetDependentTable(int kind) {
    static void* recordsets[] = {&g_rsVisitPlanDetail, nullptr};
    return kind == kRecordsets ? recordsets : nullptr;
}

int CFormVisitPlanDetail::CFormPlanList::Activate(CFormWnd* previous, unsigned flags) {
    // Ordering ends with every activation; the numbers given so far stay pending.
    if (m_numbering.IsOn()) m_numbering.Stop(false);
    return CFormRecordsetFilter::Activate(previous, flags);
}

// Limits the list to the lines of the current route and applies the plan's user criteria. The
// reset comes before both, so that they are laid on fresh criteria and no earlier route remains.
// It has to run again whenever the current route changes, because the ROWID is read at this
// moment.
void CFormVisitPlanDetail::CFormPlanList::ResetFilter() {
    CFormRecordsetFilter::ResetFilter();
    replication::ResetRecordsetCriteria(g_rsVisitPlanDetail, false);
    g_rsVisitPlanDetail.SetCriteria(Line::kIdVisitPlan,
                                    std::make_unique<CCriteriaString>(RouteId().Text(), CCriteria::kEqual), 0, true);
    SetPlanUserCriteria(g_rsVisitPlanDetail, Line::kUserUid);
}

void CFormVisitPlanDetail::CFormPlanList::ChooseClients() {
    // Both the add and the change right are needed, as is a current route, because new lines take
    // its ROWID. Otherwise the command just beeps.
    if ((m_mode & (kModeAdd | kModeChange)) != (kModeAdd | kModeChange) || !g_rsVisitPlan.IsOnRow()) {
        MessageBeep(0);
        return;
    }
    // A cell still being edited is closed before the chooser works on the same recordset.
    EndCellEdit(true);
    CFormClientSelect chooser(0, 0);
    // With the filter reset, the count below covers the lines of this route only, whatever column
    // filters the list had.
    ResetFilter();
    CRecordsetMaster& lines = g_rsVisitPlanDetail;
    int count = 0;
    for (bool on = lines.MoveFirst(true); on; on = lines.MoveNext(true)) ++count;
    // New clients go after the existing ones: five lines make the first new one number 6, and an
    // empty route starts at 1.
    m_nextOrder = count + 1;
    // The lines are sorted by client for the chooser, and only if the sort slot could be built.
    if (lines.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0)
        lines.SortSlotByColumn(0, ColumnKey(Line::kIdClient), 0);
    chooser.LoadSelection(lines, Line::kIdClient);
    // Any result other than 1 leaves the lines as they are.
    if (chooser.RunModalOverMainWindow() == 1) chooser.ApplySelection(this, &FillNewLine, lines, Line::kIdClient);
    // This runs after a cancelled choice as well, because the filter and sort order of the list's
    // own recordset were already changed above. ForgetSortedSource comes before the filters are
    // applied again, so the list does not go on with the chooser's sorting.
    ResetFilter();
    ForgetSortedSource();
    (void)ApplyColumnFilters(true);
}

// The first call starts the ordering and the next one ends it. Both ways end in the same rebuild
// of filter, sorting and cursor, since the order numbers or the set of visible rows may have
// changed.
void CFormVisitPlanDetail::CFormPlanList::ToggleOrdering() {
    if (!m_numbering.IsOn()) {
        // Column filters are dropped first so that numbering starts from all lines of the route; a
        // hidden line could not be clicked and numbered.
        ClearColumnFilters(false);
        ResetFilter();
        m_numbering.Start(g_rsVisitPlanDetail);
    } else {
        CString text;
        text.LoadResourceText(g_hInstance, IDS_VISIT_PLAN_RESTORE_ORDER);
        const int answer = seams::ShowMessageBox(m_hWnd, text.Text(), GetApplicationName(), MB_YESNO | MB_ICONQUESTION);
        // Yes passes true, which asks for the former order back; any other answer passes false and
        // keeps the new numbers, as Activate does.
        m_numbering.Stop(answer == IDYES);
    }
    ResetFilter();
    ForgetSortedSource();
    (void)ApplyColumnFilters(true);
    m_cursor.Requery();
    if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
}

// Gives the clicked row its number. The recordset must stand on that row before Tick, which works
// on the current record, so a failed move skips Tick and beeps, as does a Tick that refuses. The
// requery then lets the list show the changed order.
void CFormVisitPlanDetail::CFormPlanList::NumberRow(int row) {
    if (!MoveToRow(m_master, row) || !m_numbering.Tick(*m_master)) {
        MessageBeep(0);
        return;
    }
    m_cursor.Requery();
    if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
}

int CFormVisitPlanDetail::CFormPlanList::GetCellCheckState(int row, int position) {
    // While ordering the first column ticks the numbered lines.
    if (!m_numbering.IsOn() || position != 0) return CFormRecordsetFilter::GetCellCheckState(row, position);
    // The tick is not stored anywhere: a line counts as numbered when its order cell has text, so
    // order 3 shows ticked and an empty order unticked.
    CString* text = GetCellText(row, position, 1);
    return text && !text->IsEmpty() ? kCheckOn : kCheckOff;
}

// While ordering, a toggle in any column numbers the row instead of changing the cell.
void CFormVisitPlanDetail::CFormPlanList::ToggleCheckCell(int row, int position) {
    if (m_numbering.IsOn()) NumberRow(row);
    else CFormRecordsetFilter::ToggleCheckCell(row, position);
}

// While ordering, a click on a cell numbers the row too and does not reach the base, so no line
// opens in the middle of the numbering.
void CFormVisitPlanDetail::CFormPlanList::ActivateCell(int row, int position, int doubleClick) {
    if (m_numbering.IsOn()) {
        NumberRow(row);
        return;
    }
    CFormRecordsetFilter::ActivateCell(row, position, doubleClick);
}

LRESULT CFormVisitPlanDetail::CFormPlanList::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (DetailCommand::Read(wParam).IsClose()) return g_formVisitPlanDetail.OnCommand(wParam, lParam);
    // In WM_COMMAND the high word is 0 for a menu or button and 1 for an accelerator. Higher
    // values are control notifications, whose ids must not be taken for these commands.
    if (HIWORD(wParam) <= 1) {
        // Adding is taken over from the base, since clients come in through the chooser, several
        // at a time.
        if (LOWORD(wParam) == kCmdAdd) {
            ChooseClients();
            return 1;
        }
        if (LOWORD(wParam) == kCmdOrdering) {
            ToggleOrdering();
            return 1;
        }
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

// ---- Client line ----------------------------------------------------------------------------------

CFormVisitPlanDetail::CFormPlanList::CFormItem::CFormItem() : CFormWnd(IDD_VISIT_PLAN_LINE, kDetailStyle, kMenuId) {
    StampClassRecord();
    m_contextName = "form_visit_plan_item";
    m_mode |= kModeFollowParent;
}

INT_PTR CFormVisitPlanDetail::CFormPlanList::CFormItem::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kDetailButtons, 0, 0);
    return result;
}

void* const* CFormVisitPlanDetail::CFormPlanList::CFormItem::GetDependentTable(int kind) {
    static void* recordsets[] = {&g_rsVisitPlanDetail, nullptr};
    return kind == kRecordsets ? recordsets : nullptr;
}

int CFormVisitPlanDetail::CFormPlanList::CFormItem::ExchangeData(int direction) {
    if (!m_hWnd) return 1;
    CRecordsetMaster& rs = g_rsVisitPlanDetail;
    const bool onRow = rs.IsOnRow();
    // Route, client and order are only displayed, so they are filled on loading and never read
    // back. The comment is the one field that is exchanged in both directions. Without a current
    // line the client and order fields become empty.
    if (!direction) {
        SetDlgItemTextW(m_hWnd, IDC_VISIT_PLAN_LINE_ROUTE,
                        g_rsVisitPlan.IsOnRow() ? g_rsVisitPlan.GetField(Route::kName).GetText().Text() : L"");
        ShowClient(m_hWnd, IDC_VISIT_PLAN_LINE_CLIENT, IDC_VISIT_PLAN_LINE_CONTACT,
                   onRow ? rs.GetField(Line::kIdClient).GetText() : CString());
        SetDlgItemTextW(m_hWnd, IDC_VISIT_PLAN_LINE_ORDER, onRow ? rs.GetField(Line::kOrder).GetText().Text() : L"");
    }
    CDX dx(m_hWnd, direction);
    rs.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_VISIT_PLAN_LINE_COMMENT), Line::kComment);
    if (direction && onRow) (void)rs.UpdateIfExchanged(dx);
    return 1;
}

LRESULT CFormVisitPlanDetail::CFormPlanList::CFormItem::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Closing is tried first, so OK and Cancel go through CloseRowPage; HandleDetailCommand then
    // gets the rest, working on the route's lines.
    if (CloseRowPage(this, wParam)) return 1;
    if (HandleDetailCommand(this, &g_rsVisitPlanDetail, DetailCommand::Read(wParam))) return 1;
    return CFormWnd::OnCommand(wParam, lParam);
}

// Closes a form opened from a list row. True means the command was dealt with, including when the
// commit did not go through and the page stays open; false means it was neither OK nor Cancel.
bool CloseRowPage(CFormWnd* page, WPARAM wParam) {
    const DetailCommand command = DetailCommand::Read(wParam);
    if (!command.IsClose()) return false;
    // The controls are stored first on Cancel too, so that the question about keeping changes
    // covers what was just typed.
    page->ExchangeData(1);
    // OK passes 1 and Cancel the id of the question text. When this returns false, the navigation
    // back is skipped.
    if (!CommitDependentChanges(command.IsOk() ? 1 : IDS_KEEP_CHANGES_QUESTION, page, nullptr)) return true;
    if (g_mainFrameForm) g_mainFrameForm->Navigate(CFormWnd::kBack, CFormWnd::kNavKeepActiveData, nullptr);
    return true;
}

// ---- Recurrence -----------------------------------------------------------------------------------

CFormVisitPlanDetail::CFormRecurrence::CFormRecurrence() : CFormWnd(IDD_VISIT_PLAN_RECURRENCE, 0, kMenuId) {
    StampClassRecord();
    m_mode |= kModeFollowParent;
    m_contextName = "form_visit_plan_recurrence";
}

INT_PTR CFormVisitPlanDetail::CFormRecurrence::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    // The weekday boxes are captioned with the user's short day names, Monday to Sunday.
    for (int i = 0; i < 7; ++i) {
        wchar_t name[32] = {};
        if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVDAYNAME1 + i, name, 32) > 0)
            SetDlgItemTextW(m_hWnd, IDC_VISIT_PLAN_MONDAY + i, name);
    }
    CPropertyString patterns;
    if (patterns.LoadString(g_hInstance, IDS_VISIT_PLAN_PATTERNS)) {
        SendDlgItemMessageW(m_hWnd, IDC_VISIT_PLAN_PATTERN, CB_RESETCONTENT, 0, 0);
        // ReadControls takes the index of the chosen entry as the pattern number, so the texts in
        // the resource must follow the order of the kPattern constants.
        for (int i = 0; i < patterns.GetCount(); ++i)
            SendDlgItemMessageW(m_hWnd, IDC_VISIT_PLAN_PATTERN, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(patterns[i].Text()));
    }
    (void)m_units.LoadString(g_hInstance, IDS_VISIT_PLAN_UNITS);
    SendDlgItemMessageW(m_hWnd, IDC_VISIT_PLAN_LENGTH_SPIN, UDM_SETRANGE32, 1, 60);
    // -1 matches no pattern, so the first LayOutPattern on a new window sets the visibility of all
    // controls, even if an earlier window ended on the same pattern.
    m_lastPattern = m_lastCount = -1;
    return result;
}

// Shows the controls the pattern needs and rebuilds the list of phases. Visibility and the unit
// text are touched only when the pattern changes, the phases on every call because they depend on
// the length as well.
void CFormVisitPlanDetail::CFormRecurrence::LayOutPattern(int pattern, int count) {
    if (!m_hWnd) return;
    static const int kCycleControls[] = {IDC_VISIT_PLAN_LENGTH_LABEL, IDC_VISIT_PLAN_LENGTH, IDC_VISIT_PLAN_LENGTH_SPIN,
                                         IDC_VISIT_PLAN_EVERY_LABEL, IDC_VISIT_PLAN_PHASE, IDC_VISIT_PLAN_UNIT};
    auto show = [this](int id, bool visible) { ShowWindow(GetDlgItem(m_hWnd, id), visible ? SW_SHOW : SW_HIDE); };
    if (pattern != m_lastPattern) {
        for (int id : kCycleControls) show(id, pattern != kPatternNone);
        // Weekday boxes serve the weekly and the month-weeks pattern, day numbers the monthly one.
        // Boxes that get hidden keep their ticks.
        for (int i = 0; i < 7; ++i)
            show(IDC_VISIT_PLAN_MONDAY + i, pattern == kPatternWeekly || pattern == kPatternMonthWeeks);
        for (int i = 0; i < 31; ++i) show(IDC_VISIT_PLAN_DAY1 + i, pattern == kPatternMonthly);
        SetDlgItemTextW(m_hWnd, IDC_VISIT_PLAN_UNIT,
                        pattern >= 0 && pattern < m_units.GetCount() ? m_units[pattern].Text() : L"");
        m_lastPattern = pattern;
    }
    // Phases "1." .. "count."; the chosen one stays while the list still holds it.
    HWND phase = GetDlgItem(m_hWnd, IDC_VISIT_PLAN_PHASE);
    // The choice has to be read before the reset, which clears it.
    const LRESULT chosen = SendMessageW(phase, CB_GETCURSEL, 0, 0);
    SendMessageW(phase, CB_RESETCONTENT, 0, 0);
    for (int i = 1; i <= count; ++i) {
        CString item;
        item.Format(L"%d.", i);
        SendMessageW(phase, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.Text()));
    }
    // The index is zero-based. With "4." chosen (index 3) and the count falling to 2, the last
    // entry "2." (index 1) is selected; with no earlier choice it is the last entry as well.
    SendMessageW(phase, CB_SETCURSEL, chosen >= 0 && chosen < count ? chosen : count - 1, 0);
    m_lastCount = count;
}

// Collects the controls into a choice without checking it; StoreRecurrenceChoice decides whether
// it can be stored. Weekday bit 0 is Monday and month day bit 0 is the 1st, so Monday and
// Wednesday give 1 + 4 = 5, and the 1st and 3rd of the month also give 5.
visitplan::RecurrenceChoice CFormVisitPlanDetail::CFormRecurrence::ReadControls() const {
    RecurrenceChoice choice;
    const LRESULT pattern = SendDlgItemMessageW(m_hWnd, IDC_VISIT_PLAN_PATTERN, CB_GETCURSEL, 0, 0);
    // With nothing selected CB_GETCURSEL returns -1, which counts as no recurrence, like any index
    // outside the known patterns.
    choice.pattern = pattern >= kPatternNone && pattern <= kPatternMonthWeeks ? static_cast<int>(pattern) : kPatternNone;
    BOOL ok = FALSE;
    // An empty or unreadable length comes back as 0; OnCommand allows for that when it counts the
    // phases.
    choice.length = static_cast<int>(GetDlgItemInt(m_hWnd, IDC_VISIT_PLAN_LENGTH, &ok, FALSE));
    const LRESULT phase = SendDlgItemMessageW(m_hWnd, IDC_VISIT_PLAN_PHASE, CB_GETCURSEL, 0, 0);
    choice.phase = phase > 0 ? static_cast<int>(phase) : 0;
    for (int i = 0; i < 7; ++i)
        if (IsDlgButtonChecked(m_hWnd, IDC_VISIT_PLAN_MONDAY + i) == BST_CHECKED) choice.weekdays |= 1u << i;
    for (int i = 0; i < 31; ++i)
        if (IsDlgButtonChecked(m_hWnd, IDC_VISIT_PLAN_DAY1 + i) == BST_CHECKED) choice.monthDays |= 1u << i;
    return choice;
}

// Returns 0 only when the chosen days do not fit, which lets OnCommand keep the window open.
// Without a window or a current route there is nothing to move and the result is 1.
int CFormVisitPlanDetail::CFormRecurrence::ExchangeData(int direction) {
    if (!m_hWnd) return 1;
    CRecordsetMaster& rs = g_rsVisitPlan;
    if (!rs.IsOnRow()) return 1;
    if (!direction) {
        const CString pattern = rs.GetField(Route::kRPattern).GetText();
        const CString options = rs.GetField(Route::kROption).GetText();
        const RecurrenceChoice choice = LoadRecurrenceChoice(pattern.Text(), options.Text());
        // Setting the length raises EN_CHANGE at once. The flag keeps OnCommand from laying out
        // the page from controls that are only half filled.
        m_loading = true;
        SendDlgItemMessageW(m_hWnd, IDC_VISIT_PLAN_PATTERN, CB_SETCURSEL, static_cast<WPARAM>(choice.pattern), 0);
        SetDlgItemInt(m_hWnd, IDC_VISIT_PLAN_LENGTH, static_cast<UINT>(choice.length), FALSE);
        // The phases must be in the list before one can be selected. LayOutPattern leaves a
        // selection of its own, which the next line replaces with the stored phase.
        LayOutPattern(choice.pattern, PhaseCount(choice.pattern, choice.length));
        SendDlgItemMessageW(m_hWnd, IDC_VISIT_PLAN_PHASE, CB_SETCURSEL, static_cast<WPARAM>(choice.phase), 0);
        for (int i = 0; i < 7; ++i)
            CheckDlgButton(m_hWnd, IDC_VISIT_PLAN_MONDAY + i, (choice.weekdays >> i) & 1 ? BST_CHECKED : BST_UNCHECKED);
        for (int i = 0; i < 31; ++i)
            CheckDlgButton(m_hWnd, IDC_VISIT_PLAN_DAY1 + i, (choice.monthDays >> i) & 1 ? BST_CHECKED : BST_UNCHECKED);
        m_loading = false;
        return 1;
    }
    CString pattern, options;
    if (!StoreRecurrenceChoice(ReadControls(), &pattern, &options)) {
        // More days than ROption holds: nothing is stored, the user is told.
        CString text;
        text.LoadResourceText(g_hInstance, IDS_VISIT_PLAN_OPTION_TOO_LONG);
        (void)seams::ShowMessageBox(m_hWnd, text.Text(), GetApplicationName(), MB_OK | MB_ICONWARNING);
        return 0;
    }
    // Equal texts end here, so merely opening and leaving the page does not write to the route.
    if (rs.GetField(Route::kRPattern).GetText().Equals(pattern.Text()) &&
        rs.GetField(Route::kROption).GetText().Equals(options.Text()))
        return 1;
    rs.GetField(Route::kRPattern).SetText(pattern.Text());
    rs.GetField(Route::kROption).SetText(options.Text());
    UpdateOrTell(rs, m_hWnd);
    return 1;
}

LRESULT CFormVisitPlanDetail::CFormRecurrence::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if ((id == IDC_VISIT_PLAN_PATTERN && code == CBN_SELCHANGE) || (id == IDC_VISIT_PLAN_LENGTH && code == EN_CHANGE)) {
        // A change by the user lays the page out anew at once, but nothing is stored until
        // ExchangeData runs.
        if (!m_loading) {
            const RecurrenceChoice choice = ReadControls();
            // While the user retypes the length the edit is empty for a moment and reads as 0; it
            // then counts as 1 for the phases.
            LayOutPattern(choice.pattern, PhaseCount(choice.pattern, choice.length > 0 ? choice.length : 1));
        }
        return 1;
    }
    // Ticks need no action, since ReadControls looks at the boxes when storing. The range test
    // relies on the weekday ids lying below the month day ids.
    if (id >= IDC_VISIT_PLAN_MONDAY && id < IDC_VISIT_PLAN_DAY1 + 31 && code == BN_CLICKED) return 1;
    const DetailCommand command = DetailCommand::Read(wParam);
    if (command.IsClose()) {
        // When the days could not be stored, the close command is swallowed here, so the page
        // stays open and the user can change the choice.
        if (!ExchangeData(1)) return 1;
        return g_formVisitPlanDetail.OnCommand(wParam, lParam);
    }
    return CFormWnd::OnCommand(wParam, lParam);
}
