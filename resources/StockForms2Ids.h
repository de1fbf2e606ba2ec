// Resource numbers of the stock list and its property form, the stock grid with its client page
// and price-list page, the stock printouts, the item grid, the settings pages and the movement
// history.
#pragma once

// Strings.
#define IDS_STOCK_TAB 913
#define IDS_STOCK_PRINT_IN 914
#define IDS_STOCK_PRINT_OUT 915
#define IDS_STOCK_PRINT_INVENTORY 916
#define IDS_STOCK_LIST_COLUMNS 917
#define IDS_STOCK_PRINT_MOVE 918
#define IDS_STOCK_GRID_COLUMNS 923
#define IDS_STOCK_LIST_PANE 995
#define IDS_STOCK_TYPES 1911
#define IDS_STOCK_PRINT_DOC_LABELS 2004
#define IDS_STOCK_PRINT_STOCK_LABELS 2006
#define IDS_STOCK_PRINT_DATE 2007

// Dialogs.
#define IDD_STOCK_PROPERTY 121
#define IDD_STOCK_GRID_PROPERTY 991

// Controls of the stock property form.
#define IDC_STOCK_PROP_ID 1958
#define IDC_STOCK_PROP_LABEL 1946
#define IDC_STOCK_PROP_TYPE 1092
#define IDC_STOCK_PROP_COMMENT 1071
#define IDC_STOCK_PROP_OWNED 1073
#define IDC_STOCK_PROP_OWNER 1072
#define IDC_STOCK_PROP_ADDRESS 1074
// The price-list page of the stock grid.
#define IDC_STOCK_GRID_PRICE_LIST 1095

// The item grid.
#define IDS_ITEM_GRID_COLUMNS 1978
// The text of string 687 is the order module's (OrderModule.rc): a batch without an expiry date.
#define IDS_ITEM_NO_EXPIRATION 687
#define IDD_STOCK_ITEM_GRID 1005
#define IDC_ITEM_GRID_DATE 1210
