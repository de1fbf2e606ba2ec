#include "app/ShellServices.h"

#include "app/AccessRights.h"
#include "app/Configuration.h"
#include "app/CurrentUser.h"
#include "app/PrintContextText.h"
#include "database/DatabaseFileDBF.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FrameworkState.h"
#include "tables/ListLookups.h"

namespace {
CString g_appName;

// The printouts' folders come from the configuration file.
CString PrintFolderFromConfiguration(int kind, const wchar_t* defaultText) {
    return CString(GetConfigValue(kind, defaultText, 1));
}
}  // namespace

void RegisterShellServices() {
    g_pfnUserHasRights = UserHasRights;
    g_pfnCheckFormActivation = CheckFormActivation;
    g_pfnFormConfigValue = GetFormConfigValue;
    g_pfnPrintConfigValue = PrintFolderFromConfiguration;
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
