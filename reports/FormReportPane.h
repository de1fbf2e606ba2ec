// CFormReportPane: the "Reporty" module, an icon pane whose entries open the
// report lists and the overviews of other modules (documents, receivables,
// reclamations, activities, deliveries). Entries whose forms this build lacks
// are left out.
#pragma once
#include "framework/FormIconPane.h"

class CFormReportPane : public CFormIconPane {
    DECLARE_CLASS_RECORD()
public:
    CFormReportPane();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
};

extern CFormReportPane g_formReportPane;
