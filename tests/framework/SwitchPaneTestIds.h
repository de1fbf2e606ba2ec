// Resource ids of the switch pane tests; apart from the other framework
// tests' ids and far above the program's.
#pragma once

#define IDD_SWITCH_TABS 30401
#define IDD_SWITCH_PAGE 30402
#define IDC_SWITCH_TABS 30411
#define IDC_SWITCH_PAGE_TEXT 30412
#define IDS_SWITCH_TAB_CAPTIONS 30421
#define IDS_SWITCH_LIST_COLUMNS 30422
#define IDS_SWITCH_CLIENTS 30423
#define IDS_SWITCH_ORDERS 30424
#define IDS_SWITCH_STOCK 30425
#define IDS_SWITCH_ADMIN 30426
