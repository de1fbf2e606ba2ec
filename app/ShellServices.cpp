#include "app/ShellServices.h"

#include "app/AccessRights.h"
#include "app/Configuration.h"
#include "app/CurrentUser.h"
#include "database/DatabaseFileDBF.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FrameworkState.h"
#include "tables/ListLookups.h"

namespace {
CString g_appName;
}

void RegisterShellServices() {
    g_pfnUserHasRights = UserHasRights;
    g_pfnCheckFormActivation = CheckFormActivation;
    g_pfnFormConfigValue = GetFormConfigValue;
    replication::SetCurrentUser(&g_currentUser);
    replication::InstallRecordStamping();
    RegisterListLookups();
    CDatabaseFileDBF::SetApplicationName(&g_appName);
}

void SetShellApplicationName(const wchar_t* name) {
    g_appName = name ? name : L"";
    SetApplicationName(g_appName.Text());
}

const CString& ShellApplicationName() { return g_appName; }
