/*
 * Shows the components of the product that g_rsProductList stands on and mirrors them into the
 * selection file. ResetFilter does both: it narrows the shared g_rsProductSet, the grid's source,
 * to the set's ID, then walks a second recordset over the same table to copy product IDs and
 * quantities through m_selection. Both steps read the product list's row at the time of the call,
 * so the list has to be positioned first.
 */
#include "products/FormProductSet.h"

#include "app/CommandBarButtons.h"
#include "database/Criteria.h"
#include "database/Replication.h"
#include "foundation/WaitCursor.h"
#include "framework/UpdateOrTell.h"
#include "resources/GridIds.h"
#include "resources/ListFormIds.h"
#include "resources/ProductFormIds.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/WorkTableObjects.h"

DEFINE_CLASS_RECORD(CFormProductSet, CFormRecordsetFilter);

namespace {

constexpr unsigned kListStyle = 0x98FA000;
// Product columns shown through the shared product cursor (look-up selector 0xFF).
constexpr int kComment = 24;
constexpr int kNickname = 20;
constexpr int kPackaging = 14;
constexpr int kWeightPerUnit = 19;
constexpr int kEuPrice = 22;
constexpr int kDateStart = 25;
constexpr int kDateEnd = 26;

// A field of the set's product, looked up by its IDProduct.
GridColumn OfProduct(int field, unsigned kind = GridColumn::kKindText) {
    return GridColumnOf(LookupField(0xFF, field), kind, CDbfProductSet::kIdProduct);
}

GridColumn g_setColumns[] = {
    GridColumnOf(CDbfProductSet::kIdProduct),  OfProduct(CDbfProduct::kName), OfProduct(kComment),
    GridColumnOf(CDbfProductSet::kPcs),        OfProduct(kNickname),          OfProduct(kPackaging),
    OfProduct(CDbfProduct::kPcsPerUnit),
    OfProduct(kWeightPerUnit),  // "Min. prodej" shows the weight per unit, as the list always has
    OfProduct(kEuPrice),              OfProduct(CDbfProduct::kCode), OfProduct(kDateStart, GridColumn::kKindDate),
    OfProduct(kDateEnd, GridColumn::kKindDate),
};
// Adding or removing a column stops the build here, because the descriptor below carries the same
// 12 as a literal.
static_assert(sizeof(g_setColumns) / sizeof(g_setColumns[0]) == 12);

GridDescriptor g_setGrid = {IDS_PRODUCT_SET_COLUMNS, 12, g_setColumns, nullptr, kListStyle, IDD_LIST_FORM,
                            IDM_BACK_OK_BAR, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

}  // namespace

CFormProductSet g_formProductSet;

CFormProductSet::CFormProductSet() : CFormRecordsetFilter(&g_setGrid, &g_rsProductSet) {
    StampClassRecord();
    m_contextName = "form_product_set";
    m_mode |= kModeFollowParent;
    m_columns.SetDescriptor(&g_setGrid);
}

CFormProductSet::~CFormProductSet() {
    // Lets go of the selection table before the member recordset itself is destroyed.
    m_selection.Attach(nullptr);
}

INT_PTR CFormProductSet::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    // The form is a global, built before the program's start-up code runs, when g_rsProductSet may
    // have no table yet. The cursor therefore gets its table here, ahead of the base class's
    // set-up.
    if (!m_cursor.Table() && g_rsProductSet.Table()) m_cursor.Attach(&g_rsProductSet, g_rsProductSet.Table());
    return CFormRecordsetFilter::OnInitDialog(wParam, creation);
}

void CFormProductSet::ResetFilter() {
    CWaitCursor wait;
    if (!m_selection.Table()) m_selection.Attach(&g_dbfSelectProductSet);
    // The selection file starts empty for every set.
    m_selection.SetCriteria(-1, nullptr, 0, true);
    // Each pass starts from the first row again, since the previous one was deleted. A failed
    // delete has to end the loop, or MoveFirst would keep returning the same row.
    while (m_selection.MoveFirst()) {
        if (!m_selection.Delete()) break;
    }
    replication::ResetRecordsetCriteria(g_rsProductSet, false);
    const CString idSet = g_rsProductList.IsOnRow() ? g_rsProductList.GetField(CDbfProduct::kIdProduct).GetText()
                                                    : CString();
    // A product that is not shown has no components (an empty key would match sets without an ID).
    g_rsProductSet.SetCriteria(CDbfProductSet::kIdSet,
                               std::make_unique<CCriteriaString>(idSet.IsEmpty() ? L"\x01" : idSet.Text(),
                                                                 CCriteria::kEqual),
                               1, false);
    // A separate recordset keeps the copying from moving the current row of g_rsProductSet. It has
    // criteria of its own, so the set's ID is given again.
    CRecordsetMaster components(g_rsProductSet.Table());
    if (!components.Table()) return;
    components.SetCriteria(CDbfProductSet::kIdSet,
                           std::make_unique<CCriteriaString>(idSet.IsEmpty() ? L"\x01" : idSet.Text(), CCriteria::kEqual),
                           0, false);
    // On failure nothing is copied, though the criteria of g_rsProductSet are already in place.
    if (components.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) < 0) return;
    for (bool on = components.MoveFirst(); on; on = components.MoveNext()) {
        // Rows are not merged by product: a component listed twice, with 2 and 3 pieces, gives two
        // selection rows, not one of 5.
        if (!m_selection.AddNew()) break;
        m_selection.GetField(kSelectionProductColumn).SetText(components.GetField(CDbfProductSet::kIdProduct).GetText().Text());
        m_selection.GetField(kSelectionPcsColumn).SetDouble(components.GetField(CDbfProductSet::kPcs).GetDouble());
        UpdateOrTell(m_selection, m_hWnd);
    }
}

int CFormProductSet::ExchangeData(int direction) {
    if (direction && g_dbfSelectProductSet.IsOpen()) (void)g_dbfSelectProductSet.DiscardChanges();
    return CFormRecordsetFilter::ExchangeData(direction);
}
