// Resource numbers of the list forms.
#pragma once

#define IDD_LIST_FORM 60
#define IDC_LIST_VIEW 1053
#define IDC_LIST_CELL_EDIT 1054
#define IDC_LIST_CELL_COMBO 1057
#define IDC_LIST_CELL_PICK 1058
