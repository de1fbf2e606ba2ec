// CFormStockGridBase: what the stock module's own grids share: the rows come
// from a cursor of one of the two stock modules (bound when the window is
// first made, after the tables), the command bar's buttons, the filters
// reapplied at every activation, and the stock cursors committed or
// discarded with the form.
#pragma once
#include "framework/FormRecordsetFilter.h"

class CFormStockGridBase : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    CFormStockGridBase(GridDescriptor* grid, CFormWnd* detailForm, unsigned buttons, unsigned separators);

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    // Shows the form and applies its criteria anew.
    int Activate(CFormWnd* previous, unsigned flags) override;
    void* const* GetDependentTable(int kind) override;

protected:
    // The module cursor whose rows the grid shows.
    virtual CRecordsetMaster& ModuleCursor() = 0;
    void BindModule();

private:
    unsigned m_buttons;
    unsigned m_separators;
};
