// The map view, its image service and the GPS settings form.
#pragma once

#define IDD_MAPS_SETTINGS 1708
#define IDC_MAPS_PORT 1063
#define IDD_FORM_MAP 1709
#define IDC_MAP_CONTROL 1139

#define IDS_PAGE_MAPS 4580
#define IDS_MAP_DOWNLOAD_ERROR 9800
#define IDS_MAP_DOWNLOAD_CAPTION 9801
