// Resource numbers of the stock proposals' settings page.
#pragma once

#define IDD_STOCK_PROPOSAL_PAGE 122
#define IDC_TEMPLATE_STOCK_IN 1077
#define IDC_TEMPLATE_STOCK_MOVE 1078
#define IDC_TEMPLATE_STOCK_MOVE_ORDER 1091
