/*
 * Lists reclamations from the shared recordset g_rsReclaim, either all of them or those of one
 * visit and client. The strings m_idVisit and m_idClient steer this: ResetFilter turns them into
 * criteria, and InitNewRecord copies them into a new row so that it belongs to the same list.
 * ShowRecord fills them from one reclamation and then has the main window open the list. They must
 * therefore be set before the filter is reset or a row is added.
 */
#include "documents/FormReclaimList.h"

#include <memory>

#include "app/CommandBarButtons.h"
#include "database/Criteria.h"
#include "database/IdGenerator.h"
#include "database/LookupTable.h"
#include "database/Replication.h"
#include "documents/ReclaimRules.h"
#include "foundation/DateTime.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "resources/ListFormIds.h"
#include "resources/ReclaimIds.h"
#include "tables/ClientTables.h"
#include "tables/DocumentTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormReclaimList, CFormRecordsetFilter);

namespace {

using Recl = CDbfReclaim;

constexpr unsigned kListStyle = 0x98FA000;
constexpr int kMenuId = 79;
// Command bar: new, delete | filter, clear filter.
constexpr unsigned kButtons = 0x1E;
constexpr unsigned kSeparators = 0x4;

constexpr int kProductLookup = 0xFF;
constexpr int kClientLookup = 0xFE;
constexpr int kProductComment = 24;
constexpr int kProductNickname = 20;

// Both flavours share this array, and a visit's list takes only its first 8 entries, so the client
// columns must stay last. A lookup column shows a field of another table, found through the
// reclamation column named as its last argument.
GridColumn g_columns[] = {
    GridColumnOf(Recl::kIdReclaim),
    GridColumnOf(LookupField(kProductLookup, CDbfProduct::kName), GridColumn::kKindText, Recl::kIdProduct),
    GridColumnOf(LookupField(kProductLookup, kProductComment), GridColumn::kKindText, Recl::kIdProduct),
    GridColumnOf(LookupField(kProductLookup, kProductNickname), GridColumn::kKindText, Recl::kIdProduct),
    GridColumnOf(Recl::kComplete),
    GridColumnOf(Recl::kWarranty),
    GridColumnOf(Recl::kDateReclaim, GridColumn::kKindDate),
    GridColumnOf(Recl::kComment),
    // The client columns, left out of a visit's list.
    GridColumnOf(Recl::kIdClient),
    GridColumnOf(LookupField(kClientLookup, CDbfClient::kName), GridColumn::kKindText, Recl::kIdClient),
    GridColumnOf(LookupField(kClientLookup, CDbfClient::kStreet), GridColumn::kKindText, Recl::kIdClient),
    GridColumnOf(LookupField(kClientLookup, CDbfClient::kCity), GridColumn::kKindText, Recl::kIdClient),
};
// Eight common columns plus four client columns make 12; a new common column raises both counts.
constexpr short kAllColumns = 12;
constexpr short kVisitColumns = 8;

void* g_listRecordsets[] = {&g_rsReclaim, nullptr};

// One grid per flavour: the global list's, with the client columns, and a visit's without them.
GridDescriptor g_grids[2] = {
    {IDS_RECLAIM_COLUMNS, kAllColumns, g_columns, nullptr, kListStyle, IDD_LIST_FORM, kMenuId, IDC_LIST_VIEW,
     IDC_LIST_CELL_EDIT, 1, 2},
    {IDS_RECLAIM_COLUMNS, kVisitColumns, g_columns, nullptr, kListStyle, IDD_LIST_FORM, kMenuId, IDC_LIST_VIEW,
     IDC_LIST_CELL_EDIT, 1, 2},
};

// The flags are or-ed into the shared descriptor and stay there, so lists of one flavour have them
// in common. Any oneClient other than 0 picks the visit's grid.
GridDescriptor* GridOf(unsigned styleFlags, int oneClient) {
    GridDescriptor* grid = &g_grids[oneClient ? 1 : 0];
    grid->style |= styleFlags;
    return grid;
}

}  // namespace

// Must stay below g_grids, which the constructor changes, as globals of one file are initialised
// in order of definition. Its flags add no bit here: 0x98FA000 | 0x800A000 is again 0x98FA000.
CFormReclaimList g_formReclaimList(0x800A000, 0);

// The base gets the address of m_detail before that member is built, so its constructor may only
// keep the pointer.
CFormReclaimList::CFormReclaimList(unsigned styleFlags, int oneClient)
    : CFormRecordsetFilter(GridOf(styleFlags, oneClient), &g_rsReclaim, nullptr, &m_detail),
      m_detail(this, oneClient ? 1 : 0) {
    StampClassRecord();
    m_contextName = "form_reclaim_list";
    m_mode |= kModeRowsOpenDetail | kModeNewRowOpensDetail;
}

INT_PTR CFormReclaimList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    return result;
}

void* const* CFormReclaimList::GetDependentTable(int kind) { return kind == kRecordsets ? g_listRecordsets : nullptr; }

// Reclamations of every representative count: the representative criteria go with the rest.
void CFormReclaimList::ResetFilter() {
    // Clearing comes first, as it would otherwise remove the two criteria set below. An empty
    // visit or client sets no criterion and so does not limit the list.
    g_rsReclaim.SetCriteria(-1, nullptr, 0, true);
    if (!m_idVisit.IsEmpty())
        g_rsReclaim.SetCriteria(Recl::kIdVisit, std::make_unique<CCriteriaString>(m_idVisit.Text(), CCriteria::kEqual),
                                1, false);
    if (!m_idClient.IsEmpty())
        g_rsReclaim.SetCriteria(Recl::kIdClient,
                                std::make_unique<CCriteriaString>(m_idClient.Text(), CCriteria::kEqual), 1, false);
}

void CFormReclaimList::InitNewRecord() {
    // The new row must already be the current one; otherwise nothing is filled in.
    if (!g_rsReclaim.IsOnRow()) return;
    if (!m_idVisit.IsEmpty()) g_rsReclaim.GetField(Recl::kIdVisit).SetText(m_idVisit.Text());
    if (!m_idClient.IsEmpty()) g_rsReclaim.GetField(Recl::kIdClient).SetText(m_idClient.Text());
    CString id;
    // The ID is written only if the generator succeeds; the date is set and the row stored in
    // either case.
    if (SUCCEEDED(GenerateIdForFormByResource(this, g_rsReclaim.Table(), Recl::kIdReclaim, IDS_RECLAIM_ID_TEMPLATE, &id)))
        g_rsReclaim.GetField(Recl::kIdReclaim).SetText(id.Text());
    g_rsReclaim.GetField(Recl::kDateReclaim).SetDateTime(CDateTime::Now());
    UpdateOrTell(g_rsReclaim, m_hWnd);
}

void CFormReclaimList::GetCellStyle(const wchar_t* text, int position, CellStyle* style) {
    // The base goes first so that the row colour can replace its text colour; when RowColour
    // returns false, the base's colour stays.
    CFormRecordsetFilter::GetCellStyle(text, position, style);
    if (!m_cursor.IsOnRow()) return;
    COLORREF colour = 0;
    if (reclaim::RowColour(static_cast<int>(m_cursor.GetField(Recl::kComplete).GetDouble()),
                           static_cast<int>(m_cursor.GetField(Recl::kWarranty).GetDouble()),
                           m_cursor.GetField(Recl::kDateReclaim).GetDateTime(), CDateTime::Now(), &colour))
        style->text = colour;
}

LRESULT CFormReclaimList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) <= 1) {
        if (id == IDOK || id == IDCANCEL) return CloseListForm(this, id == IDOK ? 1 : 2);
        // A new reclamation starts with nothing else pending.
        if (id == kCmdAdd && !CommitDependentChanges(1, this, &g_rsReclaim)) return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

int CFormReclaimList::ShowRecord(const wchar_t* idReclaim) {
    if (!idReclaim || !*idReclaim) return 0;
    // Searches with a separate recordset, so the list's own position in g_rsReclaim is left alone.
    CRecordsetMaster rows(g_rsReclaim.Table());
    bool found = false;
    // Leaves the loop before moving on, so the fields below are read from the match.
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
        if ((found = rows.GetField(Recl::kIdReclaim).GetText().Equals(idReclaim))) break;
    if (!found) return 0;
    // Taken over only after a match, so an unknown ID leaves the list's limits unchanged. A
    // reclamation without a visit gives an empty string, which means any visit.
    m_idVisit = rows.GetField(Recl::kIdVisit).GetText();
    m_idClient = rows.GetField(Recl::kIdClient).GetText();
    if (!g_mainFrameForm) return 0;
    return g_mainFrameForm->Navigate(this, 128, nullptr) ? 1 : 0;
}
