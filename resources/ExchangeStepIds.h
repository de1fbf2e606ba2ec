// Texts of the exchange steps that bring settings, the time and a new
// version of the program from the server.
#pragma once

#define IDS_XCHG_UPDATE_INSTALL 1408
#define IDS_XCHG_CONFIG_UNPACK_FAILED 1465
#define IDS_XCHG_CONFIG_DAMAGED 1470
#define IDS_CONFIG_FILE_SIGNATURE 1712
#define IDS_CONFIG_FILE_FAILED 1713

