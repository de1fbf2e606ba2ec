// The product catalogue, its add dialog, product picking and transfer acceptance.
#pragma once

#define IDS_CATALOGUE_ALL_GROUPS 20104
#define IDS_CATALOGUE_UPDATE 20105
#define IDS_CATALOGUE_UNKNOWN_OPERATION 20106
#define IDS_CATALOGUE_NO_DOCUMENT 20107
