// The program's own registry key under the current user, opened (and created
// when missing) before the program starts and kept open for its whole run.
#pragma once
#include "database/RegKey.h"

extern CRegKey g_productRegistryKey;
