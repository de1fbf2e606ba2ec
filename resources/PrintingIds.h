// Resource numbers of the text printouts: the print options page, the
// preview and e-mail forms, the report preview and their texts.
#pragma once

#define IDD_HTML_PREVIEW 80
#define IDD_PRINT_PREVIEW 1500
#define IDD_PRINT_OPTIONS 1501
#define IDD_PRINT_EMAIL 1502
#define IDS_PRINT_FAILED 1501
#define IDS_PRINT_PAGE 1503
#define IDS_PRINT_OPTIONS_PAGE 1504
