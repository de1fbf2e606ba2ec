// CFormJourneyList: the journey book, every journey of the representative
// with the kilometres driven between its odometer readings; a row opens the
// journey's detail, and a new row opens it for the new journey.
#pragma once
#include "framework/FormRecordsetFilter.h"

class CFormJourneyList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    // The list position of the kilometres driven in the descriptor's order.
    static constexpr int kDistanceColumn = 4;

    CFormJourneyList();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    void ResetFilter() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
};

extern CFormJourneyList g_formJourneyList;
