#include "app/ProductKey.h"

CRegKey g_productKey(HKEY_CURRENT_USER, kProgramRegistryKey);
