/*
 * Shows activities in three grids that share one recordset, g_rsActivity, and one detail form: the
 * general list, the client card's page and the start list. Each list's ResetFilter puts its own
 * criteria on the recordset, so a list must set its filter again before relying on the rows. Cells
 * are drawn through FormatCellText, which maps a grid position to an ActivityCell and lets
 * ActivityCellText read the row or look up the client, product, type or visit it refers to. The
 * looked-up views are kept between cells and dropped at each load by ExchangeData(0).
 * InitNewRecord fills a new row's keys and prepares the shared detail form.
 */
#include "clients/FormActivityList.h"

#include "app/CommandBarButtons.h"
#include "clients/ActivityLinks.h"
#include "clients/ActivityRules.h"
#include "clients/ClientServices.h"
#include "clients/FormActivityDetail.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "framework/FormOptions.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "resources/ActivityIds.h"
#include "resources/ListFormIds.h"
#include "tables/ClientTables.h"
#include "tables/DbfGroup.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"

DEFINE_CLASS_RECORD(CFormActivityList, CFormRecordsetFilter);
DEFINE_CLASS_RECORD(CFormActivityListStart, CFormActivityList);

namespace {

constexpr unsigned kListStyle = 0x98FA000;
constexpr unsigned kPageStyle = 0x90FA000;
// The check box stays above the list, both below the command bar.
constexpr unsigned kStartStyle = 0x98D8001;
// Command bar: new, delete.
constexpr unsigned kButtons = 0x6;

// Column numbers in the product, visit and activity type tables, not in the activity row.
constexpr int kProductNickname = 20;
constexpr int kProductComment = 24;
constexpr int kVisitStart = 11;
constexpr int kTypeName = 8;

using activity::kComment;
using activity::kCreatedDate;
using activity::kDueDate;
using activity::kIdClient;
using activity::kIdProduct;
using activity::kIdVisit;
using activity::kReminderDate;
using activity::kType;
using activity::kValidUntil;
constexpr unsigned kComputed = GridColumn::kKindComputed;
constexpr unsigned kDate = GridColumn::kKindDate;

// The lists' eleven columns and what each shows.
GridColumn g_listColumns[] = {
    GridColumnOf(kIdClient, kComputed), GridColumnOf(kIdProduct, kComputed), GridColumnOf(kIdProduct, kComputed),
    GridColumnOf(kIdProduct, kComputed), GridColumnOf(kType, kComputed),     GridColumnOf(kCreatedDate, kDate),
    GridColumnOf(kValidUntil, kDate),   GridColumnOf(kReminderDate, kDate),  GridColumnOf(kDueDate, kDate),
    GridColumnOf(kComment, GridColumn::kKindText), GridColumnOf(kIdVisit, kComputed)};
// Has the same columns in the same order as g_listColumns, because kListCells describes the cells
// of both grids. A column added or moved in one place must be changed in all three.
GridColumn g_startColumns[] = {
    GridColumnOf(kIdClient, kComputed), GridColumnOf(kIdProduct, kComputed), GridColumnOf(kIdProduct, kComputed),
    GridColumnOf(kIdProduct, kComputed), GridColumnOf(kType, kComputed),     GridColumnOf(kCreatedDate, kDate),
    GridColumnOf(kValidUntil, kDate),   GridColumnOf(kReminderDate, kDate),  GridColumnOf(kDueDate, kDate),
    GridColumnOf(kComment, GridColumn::kKindText), GridColumnOf(kIdVisit, kComputed)};
// Indexed by grid column. The entry is needed because the column's field alone does not say what
// to show: columns 1, 2 and 3 all hold kIdProduct but show the product's name, comment and
// nickname.
const ActivityCell kListCells[] = {
    ActivityCell::ClientName, ActivityCell::ProductName, ActivityCell::ProductComment, ActivityCell::ProductNickname,
    ActivityCell::TypeName,   ActivityCell::Created,     ActivityCell::ValidUntil,     ActivityCell::Reminder,
    ActivityCell::Due,        ActivityCell::Comment,     ActivityCell::VisitStart};
// The card's page: eight columns.
GridColumn g_pageColumns[] = {
    GridColumnOf(kType, kComputed),    GridColumnOf(kIdProduct, kComputed), GridColumnOf(kIdProduct, kComputed),
    GridColumnOf(kIdProduct, kComputed), GridColumnOf(kDueDate, kDate),     GridColumnOf(kCreatedDate, kDate),
    GridColumnOf(kValidUntil, kDate),  GridColumnOf(kReminderDate, kDate)};
// Goes with g_pageColumns entry by entry, as kListCells does with the larger grids: column 4 is
// kDueDate there and Due here.
const ActivityCell kPageCells[] = {ActivityCell::TypeName, ActivityCell::ProductName, ActivityCell::ProductComment,
                                   ActivityCell::ProductNickname, ActivityCell::Due, ActivityCell::Created,
                                   ActivityCell::ValidUntil, ActivityCell::Reminder};

// The column count is written out here and again in FormatCellText; both must match the length of
// the arrays.
GridDescriptor g_listGrid = {IDS_ACTIVITY_COLUMNS, 11, g_listColumns, nullptr, kListStyle, IDD_LIST_FORM, 79,
                             IDC_LIST_VIEW, 0, 1, 2};
GridDescriptor g_startGrid = {IDS_ACTIVITY_START_COLUMNS, 11, g_startColumns, nullptr, kStartStyle, IDD_ACTIVITY_START,
                              79, IDC_ACTIVITY_START_LIST, 0, 1, 2};
GridDescriptor g_pageGrid = {IDS_ACTIVITY_PAGE_COLUMNS, 8, g_pageColumns, nullptr, kPageStyle, IDD_LIST_FORM, 79,
                             IDC_LIST_VIEW, 0, 1, 2};

// Formats the day without the time. The kind is changed on a copy, so the field's own value keeps
// its time; an invalid date gives an empty text.
CString DateText(CField& field) {
    const CDateTime& value = field.GetDateTime();
    if (!value.IsValid()) return CString();
    CDateTime day(value);
    day.SetKind(CDateTime::kDate);
    CString* text = day.Format();
    return text ? CString(text->Text()) : CString();
}

void SetMainTitle(const wchar_t* text) {
    if (g_mainFrameForm && g_mainFrameForm->m_hWnd && text) SetWindowTextW(g_mainFrameForm->m_hWnd, text);
}

}  // namespace

// ---- Look-ups ------------------------------------------------------------------------

CRecordset* CActivityLookups::Find(Lookup& lookup, CDatabaseFile* table, const wchar_t* key) {
    // An empty key is normal, for instance an activity without a client; null then leads to an
    // empty cell.
    if (!key || !*key || !table || !table->IsOpen()) return nullptr;
    // The view is built at the first lookup and reused, so drawing many rows does not build and
    // sort it again for each cell.
    if (!lookup.built) {
        if (lookup.rows.Table() != table) lookup.rows.Attach(table);
        replication::ResetRecordsetCriteria(lookup.rows, false);
        // After a failed build the flag stays false, and the next lookup tries again.
        if (lookup.rows.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) < 0) return nullptr;
        // Sorts by the same column that Find searches below; the two must stay the same.
        lookup.rows.SortSlotByColumn(0, ColumnKey(lookup.keyColumn), 0);
        lookup.built = true;
    }
    return lookup.rows.Find(key, ColumnKey(lookup.keyColumn)) ? &lookup.rows : nullptr;
}

// Each kind has its own Lookup, so a client row stays current while a product or type is being
// looked up. Visits are found by column 0, the other three by column 7.
CRecordset* CActivityLookups::Client(const wchar_t* idClient) { return Find(m_clients, &g_dbfClient, idClient); }
CRecordset* CActivityLookups::Product(const wchar_t* idProduct) { return Find(m_products, &g_dbfProduct, idProduct); }
CRecordset* CActivityLookups::Type(const wchar_t* idType) { return Find(m_types, &g_dbfActivityType, idType); }
CRecordset* CActivityLookups::Visit(const wchar_t* rowId) { return Find(m_visits, &g_dbfVisit, rowId); }

// Clears the flag along with freeing the sorting, so the next Find builds the view from the
// table's present rows. The recordsets stay attached to their tables.
void CActivityLookups::Reset() {
    for (Lookup* lookup : {&m_clients, &m_products, &m_types, &m_visits}) {
        lookup->built = false;
        lookup->rows.FreeSortSlot(-1);
    }
}

// Gives the text of one cell for the activity's current row. A key that is empty or finds no row
// gives an empty text, so the cell is blank and shows no bare key.
CString ActivityCellText(ActivityCell cell, CRecordset& activity, CActivityLookups& lookups) {
    auto text = [&](int column) { return activity.GetField(column).GetText(); };
    switch (cell) {
    case ActivityCell::ClientName: {
        CRecordset* client = lookups.Client(text(kIdClient).Text());
        return client ? client->GetField(CDbfClient::kName).GetText() : CString();
    }
    // The name comes from GetActivityProductName, as in the detail form, while the comment and
    // nickname below are read straight from the product row.
    case ActivityCell::ProductName: return GetActivityProductName(text(kIdProduct).Text());
    case ActivityCell::ProductComment:
    case ActivityCell::ProductNickname: {
        CRecordset* product = lookups.Product(text(kIdProduct).Text());
        if (!product) return CString();
        return product->GetField(cell == ActivityCell::ProductComment ? kProductComment : kProductNickname).GetText();
    }
    case ActivityCell::TypeName: {
        CRecordset* type = lookups.Type(text(kType).Text());
        return type ? type->GetField(kTypeName).GetText() : CString();
    }
    case ActivityCell::Created: return DateText(activity.GetField(kCreatedDate));
    case ActivityCell::ValidUntil: return DateText(activity.GetField(kValidUntil));
    case ActivityCell::Reminder: return DateText(activity.GetField(kReminderDate));
    case ActivityCell::Due: return DateText(activity.GetField(kDueDate));
    case ActivityCell::Comment: return text(kComment);
    case ActivityCell::VisitStart: {
        CRecordset* visit = lookups.Visit(text(kIdVisit).Text());
        return visit ? DateText(visit->GetField(kVisitStart)) : CString();
    }
    }
    // Reached just for a value outside the enumeration, as the switch returns for each of its
    // members.
    return CString();
}

// ---- The module list ---------------------------------------------------------------------

CFormActivityList g_formActivityList;

// The extra style is added after the delegated constructor has set up the form from the
// descriptor, so the shared g_listGrid is not altered for other lists built on it.
CFormActivityList::CFormActivityList(unsigned extraStyle, const char* contextName)
    : CFormActivityList(&g_listGrid, contextName) {
    m_style |= extraStyle;
}

// The constructor all the lists here go through; it ties them to the same recordset and detail
// form and makes both opening a row and adding one lead to that form.
CFormActivityList::CFormActivityList(GridDescriptor* descriptor, const char* contextName)
    : CFormRecordsetFilter(descriptor, &g_rsActivity, nullptr, &g_formActivityDetail) {
    StampClassRecord();
    m_contextName = contextName;
    m_mode |= kModeRowsOpenDetail | kModeNewRowOpensDetail;
}

INT_PTR CFormActivityList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, 0, 0);
    return result;
}

LRESULT CFormActivityList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // Menu commands arrive with 0 and accelerators with 1 in the high word; control notifications
    // with higher codes go on to the base class.
    if (HIWORD(wParam) <= 1) {
        switch (id) {
        case IDOK:
        case IDCANCEL: (void)CloseListForm(this, id == IDOK ? 1 : 2); return 1;
        case kCmdShowAll:
            // Only a visit's list has the toggle: the activities done at other visits too.
            if (m_visitKey.IsEmpty()) return 1;
            // The flag must change before the reload, since ResetFilter reads m_showAll when it
            // sets the criteria.
            m_showAll = !m_showAll;
            if (m_commandBar.m_hWnd) SendMessageW(m_commandBar.m_hWnd, TB_PRESSBUTTON, kCmdShowAll, m_showAll);
            (void)ExchangeData(0);
            return 1;
        default: break;
        }
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

void CFormActivityList::ResetFilter() {
    activity::SetListFilter(g_rsActivity, m_clientKey.Text(), m_visitKey.Text(), m_showAll);
}

// The lookups are dropped before the base class loads the rows, so the cells drawn afterwards do
// not use views built from older table contents.
int CFormActivityList::ExchangeData(int direction) {
    if (!direction) m_lookups.Reset();
    return CFormRecordsetFilter::ExchangeData(direction);
}

// Besides the new row, this sets up the shared detail form, which opens for a new row. Both of its
// fields are assigned each time, so values left by another list do not carry over. With client "K"
// the key is filled in and m_clientChoice becomes 0; without one it is 1 and the user may choose.
void CFormActivityList::InitNewRecord() {
    if (!g_rsActivity.IsOnRow()) return;
    g_formActivityDetail.m_visitKey = m_visitKey;
    g_formActivityDetail.m_clientChoice = m_clientKey.IsEmpty() ? 1 : 0;
    if (!m_clientKey.IsEmpty()) g_rsActivity.GetField(kIdClient).SetText(m_clientKey.Text());
    if (!m_visitKey.IsEmpty()) {
        // Added at a visit, it counts as done there.
        g_rsActivity.GetField(kIdVisit).SetText(m_visitKey.Text());
        // The date is needed as well as the visit key: the detail form treats an activity without
        // kDueDate as open when it decides which visit to store.
        g_rsActivity.GetField(kDueDate).SetDateTime(CDateTime::Now());
    }
    UpdateOrTell(g_rsActivity, m_hWnd);
}

CString CFormActivityList::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    // The position is translated to the descriptor's column first, because the cell tables are
    // indexed by column.
    const int column = m_columns.PositionToColumn(position);
    // The start list has a descriptor of its own but falls into the second case, as its columns
    // equal those of the general list.
    const ActivityCell* cells = m_descriptor == &g_pageGrid ? kPageCells : kListCells;
    // Bounds the index into the chosen table. Column 9 is the comment in the lists, but on the
    // page it lies beyond the eight cells and goes to the base class.
    const int count = m_descriptor == &g_pageGrid ? 8 : 11;
    if (recordset && recordset->IsOnRow() && column >= 0 && column < count)
        return ActivityCellText(cells[column], *recordset, m_lookups);
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

// ---- The client card's page ---------------------------------------------------------------

CFormClientDetail::CFormActivity g_formClientActivity;

CFormClientDetail::CFormActivity::CFormActivity() : CFormActivityList(&g_pageGrid, "form_client_activity") {
    // Set so that the page follows the card it belongs to.
    m_mode |= kModeFollowParent;
}

LRESULT CFormClientDetail::CFormActivity::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Commands meant for the card are passed to it before the list can treat them as its own.
    if (IsCardCommand(wParam)) return g_formClientDetail.OnCommand(wParam, lParam);
    return CFormActivityList::OnCommand(wParam, lParam);
}

void CFormClientDetail::CFormActivity::ResetFilter() {
    // Read anew from the card's cursor at each call, so the key follows the client the card stands
    // on.
    m_clientKey = ClientListCursor.IsOnRow() ? ClientListCursor.GetField(CDbfClient::kIdClient).GetText() : CString();
    // A card without a client lists nothing rather than every activity.
    activity::SetListFilter(g_rsActivity, m_clientKey.IsEmpty() ? L"\x01" : m_clientKey.Text(), L"", false);
}

void CFormClientDetail::CFormActivity::InitNewRecord() {
    if (!g_rsActivity.IsOnRow()) return;
    g_formActivityDetail.m_clientChoice = 0;
    // Emptied because the detail form may still hold the key of a visit from another list, which
    // would narrow the types and affect the visit stored on saving.
    g_formActivityDetail.m_visitKey.Empty();
    const CString idClient =
        ClientListCursor.IsOnRow() ? ClientListCursor.GetField(CDbfClient::kIdClient).GetText() : CString();
    g_rsActivity.GetField(kIdClient).SetText(idClient.Text());
    UpdateOrTell(g_rsActivity, m_hWnd);
}

// Loading puts the client's address line into the main window's title, and saving puts the main
// form's own title back. The letter F in the "Options" setting turns off the first step; the
// second runs either way.
int CFormClientDetail::CFormActivity::ExchangeData(int direction) {
    CString* options = GetSettingText(L"Options");
    const bool keepTitle = options && options->FindChar(L'F') >= 0;
    if (!direction && !keepTitle) {
        CString* line = FormatClientAddressLine(ClientListCursor);
        if (line) SetMainTitle(line->Text());
    } else if (direction && g_mainFrameForm) {
        CString* title = GetFormTitle(g_mainFrameForm);
        if (title) SetMainTitle(title->Text());
    }
    return CFormActivityList::ExchangeData(direction);
}

// ---- Today's activities ---------------------------------------------------------------------

CFormActivityListStart g_formActivityListStart;

CFormActivityListStart::CFormActivityListStart() : CFormActivityList(&g_startGrid, "form_activity_list_start") {
    StampClassRecord();
}

// A nonzero direction writes the setting, zero reads it into m_showNext.
void CFormActivityListStart::PersistSettings(int direction) {
    const CString path = SettingsStorePath();
    if (direction) {
        (void)CSettingValue(path.Text(), L"ShowNext").SetInt(m_showNext);
        return;
    }
    m_showNext = CSettingValue(path.Text(), L"ShowNext").GetInt();
}

// Uses the present moment at each call, so a list filled again on a later day selects by that day.
void CFormActivityListStart::ResetFilter() {
    activity::SetStartListFilter(g_rsActivity, m_clientKey.Text(), CDateTime::Now());
}

int CFormActivityListStart::ExchangeData(int direction) {
    // Without a window there is no box to read, and m_showNext keeps the value PersistSettings
    // gave it.
    if (m_hWnd) {
        if (!direction) CheckDlgButton(m_hWnd, IDC_ACTIVITY_START_NEXT, m_showNext ? BST_CHECKED : BST_UNCHECKED);
        else m_showNext = IsDlgButtonChecked(m_hWnd, IDC_ACTIVITY_START_NEXT) == BST_CHECKED ? 1 : 0;
        // Stored at every save, right after the box has been read, so the setting does not wait
        // for the list to be closed.
        if (direction) PersistSettings(1);
    }
    return CFormActivityList::ExchangeData(direction);
}

int CFormActivityListStart::Deactivate(CFormWnd* next) {
    // Going to the detail form is a visit there and back, so the keys must survive it for the list
    // to return with the same client. Any other target, null included, clears them.
    if (next != &g_formActivityDetail) {
        // Left for good: the next showing starts from every client again.
        m_clientKey.Empty();
        m_visitKey.Empty();
        g_formActivityDetail.m_visitKey.Empty();
    }
    return CFormActivityList::Deactivate(next);
}

int CFormActivityListStart::ShowRecord(const wchar_t* idClient) {
    // A null client means every client. The keys are set before Navigate, because showing the list
    // fills it by them.
    m_clientKey = idClient ? idClient : L"";
    // Hands on the list's own visit key, which the caller must therefore have set before this
    // call; an empty one clears the detail form's.
    g_formActivityDetail.m_visitKey = m_visitKey;
    if (!g_mainFrameForm) return 0;
    return g_mainFrameForm->Navigate(this, 4096, nullptr) ? 1 : 0;
}

int RefreshStartActivities() {
    CFormActivityListStart& list = g_formActivityListStart;
    // The setting is read here because this may run before the list has ever had a window. It
    // comes before the table test, so m_showNext is current even when 0 is returned for a closed
    // table.
    list.PersistSettings(0);
    if (!g_dbfActivity.IsOpen()) return 0;
    list.ResetFilter();
    // Zero or a negative result means there is nothing to show, and the sort is skipped.
    const int count = g_rsActivity.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    if (count > 0) g_rsActivity.SortSlotByColumn(0, ColumnKey(activity::kReminderDate), 0);
    // Both conditions must hold: with three matching rows and m_showNext 0 the rows are sorted,
    // yet the answer is 0.
    return list.m_showNext && count > 0 ? 1 : 0;
}
