// CFormReportPane: the "Reporty" module, an icon pane whose entries open the
// report lists and the overviews of other modules (documents, receivables,
// reclamations, activities, deliveries) and printing a chosen text file.
#pragma once
#include "framework/FormIconPane.h"

class CFormReportPane : public CFormIconPane {
    DECLARE_CLASS_RECORD()
public:
    CFormReportPane();
};

extern CFormReportPane g_formReportPane;
