/*
 * Lets the user tick routes and carries the ticks over to a recordset of calendar entries.
 * LoadRouteSelection copies the routes into a selection table, ticking those the target already
 * holds; the grid works on that table, and ApplyRouteSelection then changes the target only where
 * tick and entry differ. The three steps must run in this order on one object, because the
 * selection rows refer to routes by their position in m_routes.
 */
#include "visits/FormVisitPlanSelect.h"

#include "app/CommandBarButtons.h"
#include "database/Replication.h"
#include "framework/UpdateOrTell.h"
#include "resources/VisitPlanIds.h"
#include "tables/VisitTables.h"
#include "tables/WorkTableObjects.h"

DEFINE_CLASS_RECORD(CFormVisitPlanSelect, CFormRecordsetFilter);

namespace {

constexpr unsigned kChooserStyle = 0x18FA000;
constexpr int kMenuId = 79;
constexpr int kRouteType = 7;  // VSPL.Type

// Selection columns: the route's ROWID, its position in the route cursor, the tick.
constexpr int kSelRoute = 0;
constexpr int kSelPosition = 2;
constexpr int kSelMark = kSelectMarkColumn;

// Same order as the columns array in ChooserGrid; FormatCellText picks its text by these values.
enum : int { kColumnTick, kColumnName, kColumnType, kColumnDescription };

GridDescriptor* ChooserGrid() {
    // Name, type and description aren't in the selection table, so those columns are computed and
    // FormatCellText supplies their text. The arrays are static because the grid works through
    // pointers to them, and choosers therefore share them.
    static GridColumn columns[] = {
        GridColumnOf(kSelMark, GridColumn::kKindCheck),
        GridColumnOf(kSelRoute, GridColumn::kKindComputed),
        GridColumnOf(kSelRoute, GridColumn::kKindComputed),
        GridColumnOf(kSelRoute, GridColumn::kKindComputed),
    };
    static GridDescriptor descriptor = {IDS_VISIT_PLAN_SELECT_COLUMNS, 4, columns, nullptr, kChooserStyle,
                                        IDD_VISIT_PLAN_SELECT, kMenuId, IDC_VISIT_PLAN_SELECT_LIST, 0, 0, 0};
    // A chooser starts without the filters typed in the last one.
    for (GridColumn& c : columns) c.filterText[0] = 0;
    return &descriptor;
}

}  // namespace

CFormVisitPlanSelect::CFormVisitPlanSelect()
    : CFormRecordsetFilter(ChooserGrid(), nullptr), m_selection(&g_dbfSelectVisitPlan), m_routes(&g_dbfVisitPlan) {
    StampClassRecord();
    m_contextName = "form_visit_plan_selectM";
    // The base class is constructed before the member m_selection exists, so it starts without a
    // recordset and gets it here.
    m_master = &m_selection;
    m_cursor.Attach(m_master, m_master->Table());
    m_selection.m_recordChange = false;
}

CFormVisitPlanSelect::~CFormVisitPlanSelect() {
    // Every chooser starts from an empty selection table.
    m_cursor.Attach(nullptr, nullptr);
    m_selection.Attach(nullptr);
    m_routes.Attach(nullptr);
    (void)g_dbfSelectVisitPlan.DiscardChanges();
    // The base destructor runs after m_selection is gone and must not find a pointer to it.
    m_master = nullptr;
}

void CFormVisitPlanSelect::ResetFilter() {
    // The criteria decide which routes are offered and at which positions.
    replication::ResetRecordsetCriteria(m_routes, false);
    m_selection.SetCriteria(-1, nullptr, 0, true);
}

CString CFormVisitPlanSelect::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    // The user can rearrange columns, so the shown position is translated before the column is
    // chosen.
    const int column = m_columns.PositionToColumn(position);
    if (column == kColumnTick || !recordset || !recordset->IsOnRow())
        return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    // The route the selection row points to, by its position in the route cursor.
    if (!m_routes.Move(recordset->GetField(kSelPosition).GetInt())) return CString();
    switch (column) {
    case kColumnName: return m_routes.GetField(CDbfVisitPlan::kName).GetText();
    case kColumnType: return m_routes.GetField(kRouteType).GetText();
    case kColumnDescription: return m_routes.GetField(CDbfVisitPlan::kDescription).GetText();
    default: return CString();
    }
}

void CFormVisitPlanSelect::LoadRouteSelection(CRecordsetMaster& target) {
    // Comes first, because the positions stored below hold only for the route criteria in force
    // while loading.
    ResetFilter();
    for (bool on = m_routes.MoveFirst(true); on; on = m_routes.MoveNext(true)) {
        const CString id = m_routes.GetField(replication::kRowId).GetText();
        const int position = m_routes.Position();
        // With routes A, B and C and a target that holds only B, the rows get the ticks 0, 1 and
        // 0.
        const bool held = target.Find(id.Text(), ColumnKey(CDbfVisitPlanCalendar::kIdVisitPlan));
        // If no row can be added, loading stops and the chooser shows the routes copied so far.
        if (!m_selection.AddNew()) break;
        m_selection.GetField(kSelRoute).SetText(id.Text());
        m_selection.GetField(kSelPosition).SetInt(position);
        m_selection.GetField(kSelMark).SetInt(held ? 1 : 0);
        UpdateOrTell(m_selection, m_hWnd);
    }
}

void CFormVisitPlanSelect::ApplyRouteSelection(CFormWnd* owner, CRecordsetMaster& target, FillNewRow fill) {
    // Sorting and filters set in the chooser are dropped, so that routes hidden by a filter are
    // applied as well.
    m_selection.FreeSortSlot(-1);
    m_selection.SetCriteria(-1, nullptr, 0, true);
    for (bool on = m_selection.MoveFirst(); on; on = m_selection.MoveNext()) {
        const CString id = m_selection.GetField(kSelRoute).GetText();
        const bool ticked = m_selection.GetField(kSelMark).GetInt() != 0;
        // Besides answering the question, this moves the target to the entry found, which is the
        // one Delete removes. If B was held and is now unticked while C is newly ticked, B's entry
        // goes, C gets one and A is left alone.
        const bool held = target.Find(id.Text(), ColumnKey(CDbfVisitPlanCalendar::kIdVisitPlan));
        if (held && !ticked) {
            (void)target.Delete();
        } else if (!held && ticked) {
            // Also puts m_routes on the route that the callback reads.
            if (!m_routes.Move(m_selection.GetField(kSelPosition).GetInt())) continue;  // gone meanwhile
            if (!target.AddNew(id.Text())) continue;
            // The callback completes the new row, so it has to run before the row is saved.
            if (fill) fill(owner, &target, &m_routes);
            UpdateOrTell(target, m_hWnd);
        }
    }
}

void CFormVisitPlanSelect::MarkAll(bool mark) {
    MarkAllRows(m_selection, mark ? kCommandMarkAll : kCmdUnmarkAll);
    // The ticks were changed in the table behind the grid, so the cursor is read again before the
    // list is redrawn.
    m_cursor.Requery();
    if (m_list.m_hWnd) m_list.RedrawItems(-1);
}

INT_PTR CFormVisitPlanSelect::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    m_mode &= ~3u;
    SetCommandBarButtons(this, 1560, 4, 15);
    ApplyColumnFilters(false);
    return result;
}

void CFormVisitPlanSelect::EndChoice(INT_PTR result) {
    // The columns are read back from the list view while the window still exists.
    m_columns.SyncWithListView(this, 1);
    // The result reaches the caller of RunModalOverMainWindow: 1 for OK, which applies the ticks,
    // and 2 for Cancel.
    if (m_hWnd) EndDialog(m_hWnd, result);
}

// Activating a row does nothing, as a route has no detail to open from the chooser.
void CFormVisitPlanSelect::ActivateCell(int, int, int) {}

LRESULT CFormVisitPlanSelect::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // Values above 1 are control notifications, whose ids must not be taken for commands.
    if (HIWORD(wParam) > 1) return CFormRecordsetFilter::OnCommand(wParam, lParam);
    switch (id) {
    case IDOK: EndChoice(1); return 1;
    case IDCANCEL: EndChoice(2); return 1;
    case kCmdMarkAll:
    case kCmdUnmarkAll: MarkAll(id == kCmdMarkAll); return 1;
    default: return CFormRecordsetFilter::OnCommand(wParam, lParam);
    }
}
