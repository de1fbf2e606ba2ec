// CFormProductSet: the components of the set, macro card or related goods
// the product list stands on: each component's ID and quantity with its
// product's name, comment, packaging, sizes, price, bar code and validity.
// The product detail shows it as its "Sada" page. The components are also
// copied into the shared selection file, which the order module's category
// count reads.
#pragma once
#include "database/RecordsetMaster.h"
#include "framework/FormRecordsetFilter.h"

class CFormProductSet : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    // Columns of the selection file written for each component.
    static constexpr int kSelectionProductColumn = 1;
    static constexpr int kSelectionPcsColumn = 5;

    CFormProductSet();
    ~CFormProductSet() override;

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int ExchangeData(int direction) override;
    void ResetFilter() override;

    CRecordsetMaster m_selection;
};

extern CFormProductSet g_formProductSet;
