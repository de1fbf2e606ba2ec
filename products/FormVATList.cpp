/*
 * Edits the VAT rates in place on the shared g_rsVAT, the same recordset that look-ups use.
 * OnInitDialog supplies the cursor's table and the buttons, and OnCommand takes over closing. Once
 * the form has closed, OrderRatesById rebuilds slot 0.
 */
#include "products/FormVATList.h"

#include "app/CommandBarButtons.h"
#include "resources/GridIds.h"
#include "resources/ListFormIds.h"
#include "resources/ProductFormIds.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormVATList, CFormRecordsetFilter);

namespace {

constexpr unsigned kListStyle = 0x98FA000;
constexpr int kCommentColumn = 9;

GridColumn g_vatColumns[] = {GridColumnOf(CDbfVAT::kIdVat, GridColumn::kKindEditNumber),
                             GridColumnOf(CDbfVAT::kPercentVat, GridColumn::kKindEditNumber),
                             GridColumnOf(kCommentColumn, GridColumn::kKindEditText)};

GridDescriptor g_vatGrid = {IDS_VAT_COLUMNS, 3, g_vatColumns, nullptr, kListStyle, IDD_LIST_FORM, IDM_BACK_OK_BAR,
                            IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

}  // namespace

CFormVATList g_formVATList;

CFormVATList::CFormVATList() : CFormRecordsetFilter(&g_vatGrid, &g_rsVAT) {
    StampClassRecord();
    m_contextName = "form_vat_list";
    m_mode |= kModeEditSingleClick;
    m_columns.SetDescriptor(&g_vatGrid);
}

// Slot 0 is filled in natural order, then sorted, and made current last. Without a table, or when
// the build fails, the current slot stays selected.
void CFormVATList::OrderRatesById() {
    if (!g_rsVAT.Table()) return;
    if (g_rsVAT.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) < 0) return;
    g_rsVAT.SortSlotByColumn(0, ColumnKey(CDbfVAT::kIdVat), 0);
    g_rsVAT.SelectSortSlot(0);
}

INT_PTR CFormVATList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    if (!m_cursor.Table() && g_rsVAT.Table()) m_cursor.Attach(&g_rsVAT, g_rsVAT.Table());
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    // Nový, Odstranit.
    SetCommandBarButtons(this, (1u << 1) | (1u << 2), 0, 0);
    return result;
}

LRESULT CFormVATList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // The high word is 0 for a menu or button click and 1 for an accelerator key; higher
    // notification codes go to the base class.
    if ((id == IDOK || id == IDCANCEL) && HIWORD(wParam) <= 1) {
        // The list's own view used the recordset's slots: once closed, the look-ups get their ID order back.
        if (CloseListForm(this, id == IDOK ? 1 : 2)) OrderRatesById();
        // OK and Cancel count as handled even when the form did not close, so the base class never
        // sees them.
        return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}
