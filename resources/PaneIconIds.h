// The panes' item pictures (module pane, settings pane, module settings), by the icon
// number their page tables give. 50, the module settings' main frame, is the program's icon.
#pragma once

#define IDI_PANE_REPORTS 94
#define IDI_PANE_PRODUCTS 100
#define IDI_PANE_CATALOGUE 101
#define IDI_PANE_BACKUP 102
#define IDI_PANE_VAT 103
#define IDI_PANE_VISITS 151
#define IDI_PANE_SOUNDS 191
#define IDI_PANE_CLIENTS 202
#define IDI_PANE_ACTIVITY_TYPES 213
#define IDI_PANE_EXCHANGE 400
#define IDI_PANE_USERS 450
#define IDI_PANE_VISIT_PLAN 500
#define IDI_PANE_PRICE_LISTS 550
#define IDI_PANE_DOCUMENTS 601
#define IDI_PANE_DELIVERY_TYPES 655
#define IDI_PANE_MARKETING 701
#define IDI_PANE_STOCK_OUT 901
#define IDI_PANE_STOCK_IN 902
#define IDI_PANE_INVENTORY 903
#define IDI_PANE_STOCK 904
#define IDI_PANE_STOCK_MOVE 905
#define IDI_PANE_CASH 1600
#define IDI_PANE_SETTINGS 1700
#define IDI_PANE_MODULE_SETTINGS 1701
#define IDI_PANE_DATABASE 1702
#define IDI_PANE_SCANNER 1708
#define IDI_PANE_MAPS 1712
#define IDI_PANE_JOURNEYS 3751
