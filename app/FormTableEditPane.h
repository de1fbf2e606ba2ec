// CFormTableEditPane: the table editor's pane, one page per table of the
// catalogue in catalogue order, each opening that table's editor grid. The
// pages are made when the pane's window is first made and belong to it.
#pragma once
#include "framework/FormIconPane.h"

class CFormTableEditPane : public CFormIconPane {
    DECLARE_CLASS_RECORD()
public:
    CFormTableEditPane();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
};

extern CFormTableEditPane g_formTableEditPane;

// The text of a table's page: its code; its name from tables.dbf (the code
// again when tables.dbf has no row for it); its file name.
CString TableEditPageText(const wchar_t* code, const char* fileName);
