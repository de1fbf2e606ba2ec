#include "app/ProductRegistryKey.h"

CRegKey g_productRegistryKey(HKEY_CURRENT_USER, kProgramRegistryKey);
