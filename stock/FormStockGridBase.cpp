/*
 * Gives a grid form its rows from a cursor that the subclass names, and adds stock behaviour
 * around the general list form. The base is constructed without a cursor, so window creation and
 * activation both call BindModule before handing over to the base class. A successful activation
 * then rebuilds the criteria, forgets the sorted source and applies the column filters again, in
 * that order.
 */
#include "stock/FormStockGridBase.h"

#include "app/CommandBarButtons.h"
#include "stock/FormStockDocList.h"

DEFINE_CLASS_RECORD(CFormStockGridBase, CFormRecordsetFilter);

CFormStockGridBase::CFormStockGridBase(GridDescriptor* grid, CFormWnd* detailForm, unsigned buttons, unsigned separators)
    : CFormRecordsetFilter(grid, nullptr, nullptr, detailForm), m_buttons(buttons), m_separators(separators) {
    StampClassRecord();
}

void CFormStockGridBase::BindModule() {
    // ModuleCursor is pure virtual and cannot be called from the constructor, so binding waits for
    // first use; later calls keep the cursor already bound.
    if (m_master) return;
    m_master = &ModuleCursor();
    m_cursor.Attach(m_master, m_master->Table());
}

void* const* CFormStockGridBase::GetDependentTable(int kind) {
    return kind == kRecordsets ? StockDocumentCursors() : nullptr;
}

INT_PTR CFormStockGridBase::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    BindModule();
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    if (m_buttons) SetCommandBarButtons(this, m_buttons, m_separators, 0);
    return result;
}

int CFormStockGridBase::Activate(CFormWnd* previous, unsigned flags) {
    BindModule();
    const int shown = CFormRecordsetFilter::Activate(previous, flags);
    if (shown) {
        ResetFilter();
        ForgetSortedSource();
        (void)ApplyColumnFilters(true);
    }
    return shown;
}
