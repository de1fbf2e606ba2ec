/*
 * Edits the visit types through a list and a detail page that work on one shared cursor,
 * g_rsVisitType. The detail therefore shows and changes the row the list stands on, and moving
 * that cursor from either form moves it for both. A new row gets its ID from InitNewRecord, its
 * other values from the detail's ExchangeData. Both forms send their close commands to
 * CloseListForm with the list as the form to close. The rating list at the end of the globals
 * needs no code of its own and is only configured here.
 */
#include "visits/FormVisitTypeList.h"

#include "app/CommandBarButtons.h"
#include "database/IdGenerator.h"
#include "database/Replication.h"
#include "foundation/DX.h"
#include "framework/DetailCommand.h"
#include "framework/UpdateOrTell.h"
#include "resources/ListFormIds.h"
#include "resources/StringIds.h"
#include "resources/VisitIds.h"
#include "tables/DbfGroup.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormVisitTypeList, CFormRecordsetFilter);

namespace {

constexpr unsigned kListStyle = 0x98FA000;
constexpr unsigned kDetailStyle = 0x800A001;
constexpr int kMenuId = 79;
constexpr int kIdVisitType = 7, kName = 8;

// The list's columns: ID, name and the page values, in the order of their captions.
enum : int {
    kUserFieldsClient = 9, kOrders = 10, kReceivables = 11, kReclaims = 12, kActivity = 13, kHistory = 14,
    kClientComment = 15, kRating = 16, kVisitPerson = 17, kUserFieldsVisit = 18,
};
// The order follows the caption text, not the column numbers: the visit person (17) comes before
// the client's user fields (9). Moving an entry without its caption would put values under the
// wrong heading.
GridColumn g_columns[] = {
    GridColumnOf(kIdVisitType), GridColumnOf(kName),    GridColumnOf(kVisitPerson),   GridColumnOf(kUserFieldsClient),
    GridColumnOf(kOrders),      GridColumnOf(kReceivables), GridColumnOf(kReclaims), GridColumnOf(kActivity),
    GridColumnOf(kHistory),     GridColumnOf(kClientComment), GridColumnOf(kUserFieldsVisit), GridColumnOf(kRating),
};
// The 12 is the number of entries in g_columns, so adding or removing a column means changing the
// array, this count and the caption resource together.
GridDescriptor g_grid = {IDS_VISIT_TYPE_COLUMNS, 12, g_columns, nullptr, kListStyle, IDD_LIST_FORM, kMenuId,
                         IDC_LIST_VIEW, 0, 1, 2};
void* g_recordsets[] = {&g_rsVisitType, nullptr};

// The detail's edit boxes and the columns they edit.
const ControlColumn kTexts[] = {{IDC_VISIT_TYPE_ID, kIdVisitType}, {IDC_VISIT_TYPE_NAME, kName}};
// These go through ExchangeIntControl as whole numbers, while the boxes of kTexts are exchanged as
// text and get a length limit.
const ControlColumn kNumbers[] = {
    {IDC_VISIT_TYPE_PERSONS, kVisitPerson},     {IDC_VISIT_TYPE_USERFIELDS, kUserFieldsClient},
    {IDC_VISIT_TYPE_ORDERS, kOrders},           {IDC_VISIT_TYPE_RECEIVABLES, kReceivables},
    {IDC_VISIT_TYPE_RECLAIMS, kReclaims},       {IDC_VISIT_TYPE_ACTIVITY, kActivity},
    {IDC_VISIT_TYPE_HISTORY, kHistory},         {IDC_VISIT_TYPE_USERFIELDS_VISIT, kUserFieldsVisit},
    {IDC_VISIT_TYPE_RATING, kRating},
};

}  // namespace

// Globals of one source file are constructed in the order of their definition, so the detail
// exists before the list's constructor hands its address to the base class.
CFormVisitTypeList::CFormDetail g_formVisitTypeDetail;
CFormVisitTypeList g_formVisitTypeList;
CFormCodeListPage g_formVisitRatingList({"form_visit_rating_list", &g_dbfVisitRating, 0, IDS_VISIT_RATING_COLUMNS,
                                         IDS_IDTEMPLATE_163, CFormCodeListPage::Rights::kFormOptions});

CFormVisitTypeList::CFormVisitTypeList()
    : CFormRecordsetFilter(&g_grid, &g_rsVisitType, nullptr, &g_formVisitTypeDetail) {
    StampClassRecord();
    m_contextName = "form_visit_type_list";
    m_mode |= kModeRowsOpenDetail | kModeNewRowOpensDetail;
}

INT_PTR CFormVisitTypeList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, 0x6, 0, 0);
    return result;
}

LRESULT CFormVisitTypeList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // The high word is 0 for a menu item or button click and 1 for an accelerator. A control
    // notification with a higher code goes on to the base class even if its ID is that of OK or
    // Cancel.
    if (HIWORD(wParam) <= 1 && (id == IDOK || id == IDCANCEL)) {
        (void)CloseListForm(this, id == IDOK ? 1 : 2);
        return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

void CFormVisitTypeList::ResetFilter() { replication::ResetRecordsetCriteria(g_rsVisitType, false); }

void* const* CFormVisitTypeList::GetDependentTable(int kind) { return kind == kRecordsets ? g_recordsets : nullptr; }

// Works on the row the shared cursor stands on, which must be the new one: its ID is overwritten,
// or the row is deleted when no ID can be made.
void CFormVisitTypeList::InitNewRecord() {
    if (!g_rsVisitType.IsOnRow()) return;
    CString id;
    if (FAILED(GenerateIdForFormByResource(this, g_rsVisitType.Table(), kIdVisitType, IDS_IDTEMPLATE_168, &id))) {
        // Every number of the template is taken: no type without a key.
        (void)g_rsVisitType.Delete();
        MessageBeep(MB_ICONHAND);
        return;
    }
    g_rsVisitType.GetField(kIdVisitType).SetText(id.Text());
    // The key is stored at once, so the row already has its ID before the detail writes anything
    // else to it.
    UpdateOrTell(g_rsVisitType, m_hWnd);
}

// ---- Detail ------------------------------------------------------------------------------

CFormVisitTypeList::CFormDetail::CFormDetail() : CFormWnd(IDD_VISIT_TYPE_DETAIL, kDetailStyle, kMenuId) {
    m_contextName = "form_visit_type_detail";
}

void* const* CFormVisitTypeList::CFormDetail::GetDependentTable(int kind) {
    return kind == kRecordsets ? g_recordsets : nullptr;
}

int CFormVisitTypeList::CFormDetail::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CDX dx(m_hWnd, direction);
    // Direction 0 loads the controls from the row, any other value reads them back. The length
    // limits are needed only when loading; the 2 is the number of entries in kTexts.
    if (!direction) g_rsVisitType.LimitEditLengths(dx, kTexts, 2);
    const bool change = (m_mode & kModeChange) != 0;
    // Returns 1 like a successful save, so a form opened without the change mode does not report a
    // failure to its caller.
    if (direction && !change) return 1;  // read-only: nothing typed is kept
    for (const ControlColumn& c : kTexts) g_rsVisitType.ExchangeEditText(dx, GetDlgItem(m_hWnd, c.controlId), c.column);
    for (const ControlColumn& c : kNumbers) g_rsVisitType.ExchangeIntControl(dx, c.controlId, c.column);
    if (!direction) return 1;
    return g_rsVisitType.UpdateIfExchanged(dx) ? 1 : 0;
}

LRESULT CFormVisitTypeList::CFormDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    const DetailCommand command = DetailCommand::Read(wParam);
    // Closing is tested first and names the list, not this page. What remains is offered to the
    // shared detail commands, then to the base class.
    if (command.IsClose()) {
        (void)CloseListForm(&g_formVisitTypeList, command.how);
        return 1;
    }
    if (HandleDetailCommand(this, &g_rsVisitType, command)) return 1;
    return CFormWnd::OnCommand(wParam, lParam);
}
