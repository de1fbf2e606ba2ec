// The exchange run's messages.
#pragma once

#define IDS_XCHG_SERVER_IMPORT_FAILED 4412
#define IDS_XCHG_RESTART_AFTER_INIT 4414
