// Resource numbers of the grid forms, the column manager and the property frame.
#pragma once

#define IDS_EMPTY_CHOICE 75
#define IDS_NO_SETTINGS 78
#define IDS_COLUMNS_PAGE 86
#define IDS_NO_SORT 87
#define IDM_BACK_OK_BAR 79
#define IDM_COLUMN_MENU 80
#define IDM_GRID_CONTEXT 88
#define IDD_PROPERTY_FRAME 93
#define IDD_COLUMN_PAGE 105
#define IDD_COLUMN_PRINT_PAGE 106
