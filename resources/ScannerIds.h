// Resource numbers of the scanner settings form.
#pragma once

#define IDD_SCANNER_SETTINGS 1707
#define IDC_SCANNER_TYPE 2700
