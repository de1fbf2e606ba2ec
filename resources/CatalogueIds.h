// The product catalogue, its add dialog, product picking and transfer acceptance.
#pragma once

#define IDS_CATALOGUE_ALL_GROUPS 20104
#define IDS_CATALOGUE_UPDATE 20105
#define IDS_CATALOGUE_UNKNOWN_OPERATION 20106
#define IDS_CATALOGUE_NO_DOCUMENT 20107

// The catalogue: the page in the main pane, the modal form of the order lines, the add dialog.
#define IDD_CATALOGUE 1809
#define IDD_CATALOGUE_MODAL 1810
#define IDD_CATALOGUE_ADD 1811
#define IDC_CAT_TREE 1000
#define IDC_CAT_SEARCH 1001
#define IDC_CAT_GROUP 1002
#define IDC_CAT_FLAG 1003
#define IDC_CAT_PAGE 1004
#define IDC_CAT_SLIDER 1005
#define IDC_CAT_VIEW 1125
#define IDC_CA_ID 1100
#define IDC_CA_EAN 1101
#define IDC_CA_NAME 1103
#define IDC_CA_PRICE 1104
#define IDC_CA_STOCK 1105
#define IDC_CA_PCS 1106
#define IDC_CA_SPIN 1107
#define IDC_CA_INSERT 1108
#define IDC_CA_DISCOUNT 1109
#define IDC_CA_GROUP1 1163
#define IDC_CA_COMMENT 1167

// Product picking for an order and its transfer page.
#define IDD_ORDER_SELECT 619
#define IDD_ORDER_SELECT_LIST 604
#define IDC_ORDER_SELECT_TABS 1035
#define IDC_PRODUCT_SELECT_LIST_ID 1115
#define IDS_ORDER_SELECT_PAGES 617
#define IDS_ORDER_SELECT_TRANSFER_COLUMNS 618
#define IDS_ORDER_SELECT_ACCEPT_ASK 621
#define IDS_ORDER_SELECT_REJECT_ASK 622
