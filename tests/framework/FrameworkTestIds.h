// Resource ids of the framework tests' own dialogs and texts; far above the
// program's ids so the two resource sets never collide.
#pragma once

#define IDD_TEST_ORDER 30001
#define IDD_TEST_NOFONT 30002
#define IDD_TEST_EXTENDED 30003

#define IDC_TEST_LABEL 30101
#define IDC_TEST_QUANTITY 30102
#define IDC_TEST_NOTE 30103
#define IDC_TEST_URGENT 30104

#define IDS_TEST_ENTER_QUANTITY 30201

#define IDD_TEST_FORM 30004
#define IDD_TEST_SCROLL 30005
#define IDD_TEST_MODAL 30006
#define IDM_TEST_BAR 30007
#define IDC_TEST_LIST 30105
#define IDC_TEST_LAST 30106

#define IDS_TEST_COLUMNS 30202
#define IDS_TEST_COLUMNS_ODD 30203
#define IDS_TEST_COLUMNS_ESCAPED 30204

#define IDS_TEST_PANE_USERS 30205
#define IDS_TEST_PANE_SOUNDS 30206
#define IDS_TEST_PANE_TABS 30207
#define IDD_TEST_ICON_TABS 30008
#define IDC_TEST_ICON_TABS 30107
