/*
 * Shows the shared recordset of research definitions in a grid whose rows open in
 * g_formMarkResFrame. The framework's filter form does the list work; this class supplies the
 * grid, the command bar, the criteria and the key of a new record. A new row already exists when
 * InitNewRecord runs, so that method either completes it or deletes it again.
 */
#include "visits/FormMarketingResearchList.h"

#include "app/CommandBarButtons.h"
#include "database/IdGenerator.h"
#include "database/Replication.h"
#include "framework/UpdateOrTell.h"
#include "resources/GridIds.h"
#include "resources/ListFormIds.h"
#include "resources/MarketingIds.h"
#include "resources/StringIds.h"
#include "tables/MarketingTables.h"
#include "tables/SharedRecordsets.h"
#include "visits/FormMarkResFrame.h"
#include "visits/ResearchResults.h"

DEFINE_CLASS_RECORD(CFormMarketingResearchList, CFormRecordsetFilter);

namespace {

using Research = CDbfMarketingResearch;

constexpr unsigned kListStyle = 0x98FA000;
// Command bar: new, delete | filter, clear filter | export.
constexpr unsigned kButtons = 0x201E;
constexpr unsigned kSeparators = 0x14;

GridColumn g_columns[] = {
    GridColumnOf(Research::kIdResearch), GridColumnOf(Research::kName), GridColumnOf(Research::kStatus),
    GridColumnOf(Research::kDateStart, GridColumn::kKindDate), GridColumnOf(Research::kDateEnd, GridColumn::kKindDate),
    GridColumnOf(research::kMrrsDescription)};
// The 6 is the length of g_columns, kept by hand: a column added or removed there must be counted
// here too.
GridDescriptor g_grid = {IDS_MARKETING_RESEARCH_COLUMNS, 6, g_columns, nullptr, kListStyle, IDD_LIST_FORM,
                         IDM_BACK_OK_BAR, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

}  // namespace

CFormMarketingResearchList g_formMarketingResearchList;

CFormMarketingResearchList::CFormMarketingResearchList()
    : CFormRecordsetFilter(&g_grid, &g_rsMarketingResearch, nullptr, &g_formMarkResFrame) {
    StampClassRecord();
    m_contextName = "form_marketing_research_list";
    m_mode |= kModeFollowParent | kModeRowsOpenDetail;
}

INT_PTR CFormMarketingResearchList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    return result;
}

void CFormMarketingResearchList::ResetFilter() { replication::ResetRecordsetCriteria(g_rsMarketingResearch, false); }

void CFormMarketingResearchList::InitNewRecord() {
    // Off a row there is nothing to complete, and the fields below would have no record to go to.
    if (!g_rsMarketingResearch.IsOnRow()) return;
    CString id;
    if (FAILED(GenerateIdForFormByResource(this, &g_dbfMarketingResearch, Research::kIdResearch, IDS_IDTEMPLATE_731,
                                           &id))) {
        // Every number of the template is taken: no research without a key.
        (void)g_rsMarketingResearch.Delete();
        MessageBeep(MB_ICONHAND);
        return;
    }
    // Key and status are both set before the one update, so the row is not stored with only one of
    // them.
    g_rsMarketingResearch.GetField(Research::kIdResearch).SetText(id.Text());
    g_rsMarketingResearch.GetField(Research::kStatus).SetText(L"A");
    UpdateOrTell(g_rsMarketingResearch, m_hWnd);
}

LRESULT CFormMarketingResearchList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // A high word of 0 is a menu or button click and 1 an accelerator; larger notification codes
    // go on to the base class.
    if ((id == IDOK || id == IDCANCEL) && HIWORD(wParam) <= 1) {
        (void)CloseListForm(this, id);
        return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}
