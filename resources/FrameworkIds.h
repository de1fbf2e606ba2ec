// Resource numbers of the window framework's own pictures and dialogs.
#pragma once

#define IDI_SORT_UP 51
#define IDI_SORT_DOWN 52
#define IDB_TOOLBAR_SMALL 54
#define IDB_TOOLBAR_LARGE 59
#define IDD_PROGRESS 59
#define IDD_DEFAULT_LIST_PAGE 95
#define IDD_DEFAULT_DETAIL_PAGE 96
