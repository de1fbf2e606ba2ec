/*
 * Lets the user choose one client or tick several, narrowed by four search combos. In single mode
 * the grid runs on m_clients and the chosen row is kept in m_chosenRow. In multiple mode it runs
 * on m_selection, a working table with a mark per client: LoadSelection fills it from the clients
 * and a target recordset, the user changes the marks, and ApplySelection carries the differences
 * back to the target. ApplySelection must run before the form is destroyed, because the destructor
 * discards the selection rows. Several options come from g_formClientList.
 */
#include "clients/FormClientSelect.h"

#include "app/CommandBarButtons.h"
#include "clients/FormClientList.h"
#include "database/Criteria.h"
#include "database/LookupTable.h"
#include "database/Replication.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "framework/UpdateOrTell.h"
#include "resources/ClientIds.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/WorkTableObjects.h"

DEFINE_CLASS_RECORD(CFormClientSelect, CFormRecordsetFilter);

namespace {

// The search combos and the list move below the command bar (Zpět, OK), the list keeping its top
// under the combos.
constexpr unsigned kChooserStyle = (0x18FA000 & ~0x20000u) | 0x1u;

// Selection file columns.
constexpr int kSelIdClient = 1;
constexpr int kSelRowNumber = 2;
// Holds 1 for a ticked client and 0 otherwise; ApplySelection treats any nonzero value as ticked.
constexpr int kSelMark = 3;
constexpr int kSelIdParent = 10;
// Client columns.
constexpr int kCliAddressType = 9;

// Ties a combo to the client column its code is compared with and to the lookup table that
// supplies its items.
struct SearchCombo {
    int controlId;
    int clientColumn;
    CRecordsetMaster* lookup;
};
const SearchCombo kSearchCombos[CFormClientSelect::kSearchComboCount] = {
    {IDC_CLIENT_SEARCH_TYPE, 10, &g_rsClientType},
    {IDC_CLIENT_SEARCH_CATEGORY, 11, &g_rsClientCategory},
    {IDC_CLIENT_SEARCH_GROUP1, 13, &g_rsClientGroup1},
    {IDC_CLIENT_SEARCH_GROUP2, 14, &g_rsClientGroup2},
};
// These two columns are read from all four lookup tables, so the tables must agree on where code
// and name stand.
constexpr int kGroupCode = 7;
constexpr int kGroupName = 8;

// The columns and descriptors are static because the form keeps using the returned pointer. They
// are filled once, on the first call, and shared by later choosers of the same mode, which is why
// typed filter text has to be cleared on each call.
GridDescriptor* ChooserGrid(bool overSelection) {
    static GridColumn single[clientgrid::kColumnCount];
    static GridColumn multiple[clientgrid::kColumnCount];
    static GridDescriptor descriptors[2] = {
        [] {
            clientgrid::FillColumns(single, false);
            return clientgrid::MakeDescriptor(single, kChooserStyle, IDD_CLIENT_SELECT, IDC_CLIENT_SELECT_LIST, 0);
        }(),
        [] {
            clientgrid::FillColumns(multiple, true);
            return clientgrid::MakeDescriptor(multiple, kChooserStyle, IDD_CLIENT_SELECT, IDC_CLIENT_SELECT_LIST, 0);
        }(),
    };
    // Default columns: (Výběr,) Typ Adresy, ID, Název, Ulice, Město.
    static const unsigned char kSingleOrder[] = {4, 1, 17, 18, 19, GridDescriptor::kOrderEnd};
    static const unsigned char kMultipleOrder[] = {0, 4, 1, 17, 18, 19, GridDescriptor::kOrderEnd};
    descriptors[0].defaultOrder = kSingleOrder;
    descriptors[1].defaultOrder = kMultipleOrder;
    GridDescriptor* d = &descriptors[overSelection ? 1 : 0];
    // A chooser starts without the filters typed in the last one.
    for (int c = 0; c < d->columnCount; ++c) d->columns[c].filterText[0] = 0;
    return d;
}

}  // namespace

// The base gets a null recordset since m_selection and m_clients are not constructed until it is
// done. The body then picks the master: the clients themselves in single mode, the selection rows
// otherwise.
CFormClientSelect::CFormClientSelect(int single, int parents)
    : CFormRecordsetFilter(ChooserGrid(single == 0), nullptr),
      m_selection(&g_dbfSelectClient),
      m_clients(&g_dbfClient),
      m_parents(parents),
      m_single(single != 0) {
    StampClassRecord();
    m_contextName = m_single ? "form_client_selectS" : "form_client_selectM";
    m_master = m_single ? &m_clients : &m_selection;
    m_cursor.Attach(m_master, m_master->Table());
    m_selection.m_recordChange = false;
}

CFormClientSelect::~CFormClientSelect() {
    // Every chooser starts from an empty selection file.
    m_cursor.Attach(nullptr, nullptr);
    m_selection.Attach(nullptr);
    m_clients.Attach(nullptr);
    (void)g_dbfSelectClient.DiscardChanges();
    m_master = nullptr;
}

// The settings belong to the client list form, whose m_onlyBranches and m_numericIds are read here
// as well, so both forms share one set.
void CFormClientSelect::PersistSettings(int direction) { g_formClientList.PersistSettings(direction); }

void* const* CFormClientSelect::GetDependentTable(int kind) {
    if (kind != kPropertyPages) return nullptr;
    // Static, because the caller receives pointers to these after the function has returned. The
    // null entry ends the array.
    static PageDescriptor options = {0, IDS_PAGE_OPTIONS, &NewPropertyPage<CFormClientList::CPropertyPage>, &g_formClientList, 0};
    static void* pages[] = {&options, nullptr};
    return pages;
}

// ---- Filter ----------------------------------------------------------------------

void CFormClientSelect::SetSearchCode(int index, const wchar_t* code) {
    // An index out of range is ignored, and a null code becomes empty, which means no search by
    // that combo. The code takes effect at the next ResetFilter.
    if (index >= 0 && index < kSearchComboCount) m_searchCodes[index] = code ? code : L"";
}

void CFormClientSelect::ResetFilter() {
    replication::ResetRecordsetCriteria(m_clients, false);
    m_selection.SetCriteria(-1, nullptr, 0, true);
    // The search below is written once for both modes: this points at m_clients in single mode and
    // at the criterion's inner client recordset in multiple mode.
    CRecordsetMaster* clients = &m_clients;
    if (!m_single) {
        // A selection row passes when its client passes the search among the visible clients.
        auto inner = std::make_unique<CCriteriaRecordset>(&g_dbfClient, ColumnKey(CDbfClient::kIdClient));
        // The raw pointer is taken before the criterion is moved away. It stays valid because the
        // move hands over ownership without moving the object, but just for as long as m_selection
        // keeps that criterion.
        clients = inner->m_ownMaster.get();
        replication::ResetRecordsetCriteria(*clients, true);
        m_selection.SetCriteria(kSelIdClient, std::move(inner), 0, true);
    }
    for (int i = 0; i < kSearchComboCount; ++i)
        if (!m_searchCodes[i].IsEmpty())
            clients->SetCriteria(kSearchCombos[i].clientColumn, std::make_unique<CCriteriaString>(m_searchCodes[i].Text()), 1, false);
    // Choosing parents takes precedence: type F alone is asked for, and m_onlyBranches is not
    // looked at. The branches option asks for D, with a second test chained on for an empty type.
    if (m_parents) {
        clients->SetCriteria(kCliAddressType, std::make_unique<CCriteriaString>(L"F"), 1, false);
    } else if (g_formClientList.m_onlyBranches) {
        clients->SetCriteria(kCliAddressType,
                             std::make_unique<CCriteriaString>(L"D", CCriteria::kEqual, 0,
                                                               std::make_unique<CCriteriaString>(L"")),
                             1, false);
    }
    // The inner clients are put in IDClient order, the key by which the selection rows refer to
    // them. If the slot cannot be built, the sort is skipped.
    if (!m_single && clients->BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0)
        clients->SortSlotByColumn(0, ColumnKey(CDbfClient::kIdClient), 0);
}

void CFormClientSelect::SortByColumn(int position, int mode, int sortType) {
    const int column = m_columns.PositionToColumn(position);
    // Columns from kFirstUnsortable on ignore the request, and the current order stays.
    if (column >= clientgrid::kFirstUnsortable) return;
    // With numeric IDs the integer type replaces whatever the caller passed, so 9 comes before 10
    // instead of after it.
    if ((column == clientgrid::kId || column == clientgrid::kParentId) && g_formClientList.m_numericIds)
        sortType = FT_INTEGER;
    CFormRecordsetFilter::SortByColumn(position, mode, sortType);
}

// ---- Cells -------------------------------------------------------------------------

CString CFormClientSelect::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const int column = m_columns.PositionToColumn(position);
    const bool onlyBranches = g_formClientList.m_onlyBranches != 0;
    if (m_single) {
        // There is nothing to tick in single mode, so this column stays blank.
        if (column == clientgrid::kSelect) return CString();
        CString text;
        // ComputedCellText returns false for a column it does not make, and the base then formats
        // the cell.
        if (recordset && clientgrid::ComputedCellText(column, *recordset, onlyBranches, m_cells, &text)) return text;
        return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    }
    GridColumn* c = m_columns.GetColumn(position);
    if (!c || c->Kind() != GridColumn::kKindComputed || !recordset || !recordset->IsOnRow())
        return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    // The client the selection row names.
    const uint16_t clientKey = static_cast<uint16_t>(0xFE00 | CDbfClient::kIdClient);
    // The grid's record is a selection row here, which holds little more than IDs and the mark, so
    // the client it names has to be found before its columns can be shown. If there is none, the
    // cell reads N/A.
    CRecordset* client = ResolveLookupRow(recordset, clientKey, kSelIdClient);
    if (!client) return CString(L"N/A");
    CString text;
    if (clientgrid::ComputedCellText(column, *client, onlyBranches, m_cells, &text)) return text;
    return clientgrid::LookupColumnText(column, *client);
}

// ---- Multiple choice -------------------------------------------------------------

void CFormClientSelect::LoadSelection(CRecordsetMaster& target, int keyColumn) {
    // In multiple mode the search codes go to the criterion on m_selection, not to m_clients. The
    // loop therefore adds rows also for clients the search hides, and changing the search later
    // changes what is shown without losing ticks.
    ResetFilter();
    for (bool on = m_clients.MoveFirst(true); on; on = m_clients.MoveNext(true)) {
        const CString id = m_clients.GetField(CDbfClient::kIdClient).GetText();
        const CString parent = m_clients.GetField(CDbfClient::kIdParent).GetText();
        const int row = m_clients.Position();
        const bool held = target.Find(id.Text(), ColumnKey(keyColumn));
        if (!m_selection.AddNew()) break;
        m_selection.GetField(kSelIdClient).SetText(id.Text());
        m_selection.GetField(kSelRowNumber).SetInt(row);
        // The mark starts as what the target already holds, so a row the user leaves alone makes
        // no change in ApplySelection.
        m_selection.GetField(kSelMark).SetInt(held ? 1 : 0);
        m_selection.GetField(kSelIdParent).SetText(parent.Text());
        UpdateOrTell(m_selection, m_hWnd);
    }
}

void CFormClientSelect::ApplySelection(CFormGrid* grid, FillNewRow fill, CRecordsetMaster& target, int keyColumn) {
    // The search is lifted first. Otherwise the loop would pass over clients that were ticked or
    // unticked and then hidden by a later search.
    m_selection.SetCriteria(-1, nullptr, 0, true);
    m_selection.FreeSortSlot(-1);
    // New rows take their client by IDClient among the visible clients: the row number kept since
    // the selection was loaded may stand on another client once the list has changed.
    replication::ResetRecordsetCriteria(m_clients, true);
    if (m_clients.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0)
        m_clients.SortSlotByColumn(0, ColumnKey(CDbfClient::kIdClient), 0);
    for (bool on = m_selection.MoveFirst(); on; on = m_selection.MoveNext()) {
        const CString id = m_selection.GetField(kSelIdClient).GetText();
        const bool ticked = m_selection.GetField(kSelMark).GetInt() != 0;
        // Four cases follow: held but unticked is deleted, ticked but not held is added, and the
        // two where both agree are left alone. Find has also placed the target on the row that
        // Delete removes.
        const bool held = target.Find(id.Text(), ColumnKey(keyColumn));
        if (held && !ticked) {
            (void)target.Delete();
        } else if (!held && ticked) {
            // This Find also positions m_clients, from which fill copies the client into the new
            // row, so it must come before the fill call.
            if (!m_clients.Find(id.Text(), ColumnKey(CDbfClient::kIdClient))) continue;  // gone meanwhile
            if (!target.AddNew()) continue;
            if (fill) fill(grid, &target, &m_clients);
            UpdateOrTell(target, m_hWnd);
        }
    }
}

void CFormClientSelect::MarkAll(bool mark) {
    if (m_single) return;
    MarkAllRows(m_selection, mark ? kCommandMarkAll : kCmdUnmarkAll);
    // The marks were changed through m_selection, so the cursor behind the grid reads its rows
    // again before the list is redrawn.
    m_cursor.Requery();
    if (m_list.m_hWnd) m_list.RedrawItems(-1);
}

// ---- Window ------------------------------------------------------------------------

INT_PTR CFormClientSelect::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    UpdateClientUserFieldColumns(*this);
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    // This needs the dialog's combos, so it follows the base call.
    FillSearchCombos();
    if (m_single) SetCommandBarButtons(this, 24, 0, 4111);
    else SetCommandBarButtons(this, 1560, 4, 15);
    ApplyColumnFilters(false);
    return result;
}

void CFormClientSelect::FillSearchCombos() {
    for (int i = 0; i < kSearchComboCount; ++i) {
        HWND combo = GetDlgItem(m_hWnd, kSearchCombos[i].controlId);
        m_comboCodes[i].clear();
        if (!combo) continue;
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        CString blank;
        blank.LoadResourceText(g_hInstance, IDS_SEARCH_ANY);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(blank.Text()));
        // Item 0 stands for no restriction and has an empty code. The codes run parallel to the
        // combo items, so the third lookup row is item 3. The combos must not sort their items, or
        // a name would end up with another row's code.
        m_comboCodes[i].push_back(CString());
        CRecordsetMaster* lookup = kSearchCombos[i].lookup;
        // With the lookup table closed, the combo offers just the blank item.
        if (!lookup->Table() || !lookup->Table()->IsOpen()) continue;
        // A recordset of its own walks the table, so the shared lookup keeps its position.
        CRecordsetMaster rows(lookup->Table());
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
            const CString name = rows.GetField(kGroupName).GetText();
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.Text()));
            m_comboCodes[i].push_back(rows.GetField(kGroupCode).GetText());
        }
        const auto& codes = m_comboCodes[i];
        // Selects the item for a code set beforehand. CB_SETCURSEL sends no CBN_SELCHANGE, so this
        // does not start the filter timer.
        for (size_t k = 0; k < codes.size(); ++k)
            if (!m_searchCodes[i].IsEmpty() && codes[k].Equals(m_searchCodes[i].Text()))
                SendMessageW(combo, CB_SETCURSEL, k, 0);
    }
}

void CFormClientSelect::OnSearchComboChanged(int index) {
    HWND combo = GetDlgItem(m_hWnd, kSearchCombos[index].controlId);
    const LRESULT chosen = combo ? SendMessageW(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
    const auto& codes = m_comboCodes[index];
    // CB_ERR is negative, so a missing combo or an empty selection gives an empty code, which
    // lifts this search.
    m_searchCodes[index] = chosen >= 0 && static_cast<size_t>(chosen) < codes.size() ? codes[chosen].Text() : L"";
    // The list filters again once the choice is made (the base's timer).
    KillTimer(m_hWnd, kTimerPickedFilter);
    // The timer is restarted with each change, so choices made in quick succession lead to one
    // filtering.
    SetTimer(m_hWnd, kTimerPickedFilter, 1, nullptr);
}

void CFormClientSelect::EndChoice(INT_PTR result) {
    // The column layout is read from the list view, so this must happen while the window still
    // exists.
    m_columns.SyncWithListView(this, 1);
    if (m_hWnd) EndDialog(m_hWnd, result);
}

void CFormClientSelect::ActivateCell(int row, int position, int doubleClick) {
    // Just single mode closes on activation, by a double click or by one click when
    // kModeOpenSingleClick is set. Otherwise the base handles the cell.
    if (!m_single || !(doubleClick || (m_mode & kModeOpenSingleClick))) {
        CFormRecordsetFilter::ActivateCell(row, position, doubleClick);
        return;
    }
    // If the row cannot be reached the dialog stays open. On success m_master is left standing on
    // the chosen client.
    if (!MoveToRow(m_master, row)) return;
    m_chosenRow = row;
    EndChoice(1);
}

LRESULT CFormClientSelect::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    for (int i = 0; i < kSearchComboCount; ++i)
        if (id == kSearchCombos[i].controlId) {
            if (code == CBN_SELCHANGE) OnSearchComboChanged(i);
            // Other notifications from the search combos end here too and do not reach the base.
            return 1;
        }
    if (code > 1) return CFormRecordsetFilter::OnCommand(wParam, lParam);
    switch (id) {
    case IDOK: {
        INT_PTR result = 1;
        // In multiple mode OK returns 1 even with nothing ticked, since unticking everything is a
        // valid choice; the marks stay in m_selection until ApplySelection.
        if (m_single) {
            const std::vector<int> rows = SelectedRows();
            if (rows.empty() || !MoveToRow(m_master, rows[0])) result = 2;  // nothing chosen counts as cancel
            else m_chosenRow = rows[0];
        }
        EndChoice(result);
        return 1;
    }
    case IDCANCEL: EndChoice(2); return 1;
    case kCmdMarkAll:
    case kCmdUnmarkAll:
        MarkAll(id == kCmdMarkAll);
        return 1;
    default: return CFormRecordsetFilter::OnCommand(wParam, lParam);
    }
}
