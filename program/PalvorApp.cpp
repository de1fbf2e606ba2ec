#include "program/PalvorApp.h"
#include "program/PalvorFrame.h"

#include <commctrl.h>
#include <objbase.h>

#include <vector>

#include "app/AccessRights.h"
#include "app/Configuration.h"
#include "app/ModUserField.h"
#include "app/Scanner.h"
#include "app/ShellFonts.h"
#include "app/ShellServices.h"
#include "app/TouchKeyboard.h"
#include "clients/GpsManager.h"
#include "documents/DocumentCardPages.h"
#include "database/SettingValue.h"
#include "exchange/FormDataXchg.h"
#include "exchange/XchgProgramHooks.h"
#include "exchange/XchgSettings.h"
#include "foundation/FileUtil.h"
#include "foundation/Seams.h"
#include "framework/FrameworkState.h"
#include "clients/ClientLinks.h"
#include "orders/FormOrderList.h"
#include "orders/FormQuickEntrySettings.h"
#include "orders/ModOrder.h"
#include "platform/HtmlControl.h"
#include "products/ClientPriceQueries.h"
#include "products/ActivityProductPicker.h"
#include "products/Currency.h"
#include "program/ProgramUserFieldLinks.h"
#include "resources/ShellIds.h"
#include "resources/StringIds.h"
#include "database/SystemTables.h"
#include "stock/ModStock.h"
#include "stock/StockClientPages.h"
#include "stock/StockItemForms.h"
#include "tables/TableCatalogue.h"
#include "visits/FormResearchList.h"
#include "visits/FormVisitDetail.h"
#include "visits/FormVisitList.h"
#include "visits/VisitPlanIndex.h"

DEFINE_CLASS_RECORD(CPalvorApp, CApp);

CPalvorApp g_palvorApp;

CPalvorFrame& MainFrame() { return g_palvorApp.m_frame; }

namespace {

constexpr UINT kCommonControlClasses = 0x5FF;

// An empty value, "\" or a drive's top folder: emptying it would delete files
// that have nothing to do with the exchange.
bool IsEmptyOrRoot(const CString& folder) {
    const wchar_t* p = folder.Text();
    const int n = folder.Length();
    if (n == 0) return true;
    if (n == 1) return p[0] == L'\\' || p[0] == L'/';
    const bool drive = p[1] == L':' && ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z'));
    return drive && (n == 2 || (n == 3 && (p[2] == L'\\' || p[2] == L'/')));
}

void EmptyFolder(const wchar_t* setting, int kind, int column, const wchar_t* defaultText) {
    CString folder = GetSettingOrConfig(setting, kind, column, defaultText);
    if (IsEmptyOrRoot(folder)) return;
    folder.AppendText(L"*.*");
    (void)DeleteFilesByMask(folder.Text());
}

void ScanForHardwareKeyboard(int& present) {
    present = 0;
    UINT count = 0;
    if (GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) != 0 || count == 0) return;
    std::vector<RAWINPUTDEVICELIST> devices(count);
    const UINT listed = GetRawInputDeviceList(devices.data(), &count, sizeof(RAWINPUTDEVICELIST));
    if (listed == static_cast<UINT>(-1)) return;
    for (UINT i = 0; i < listed; ++i) {
        if (devices[i].dwType != RIM_TYPEKEYBOARD) continue;
        RID_DEVICE_INFO info = {};
        info.cbSize = sizeof(info);
        UINT size = sizeof(info);
        if (GetRawInputDeviceInfoW(devices[i].hDevice, RIDI_DEVICEINFO, &info, &size) == static_cast<UINT>(-1)) continue;
        if (IsHardwareKeyboard(info.keyboard.dwType, info.keyboard.dwNumberOfKeysTotal)) {
            present = 1;
            return;
        }
    }
}

}  // namespace

bool IsHardwareKeyboard(DWORD type, DWORD keys) { return type == 81 && keys > 36; }

void EmptyExchangeFolders() {
    EmptyFolder(L"UploadDir", kConfigUploadDir, 1, nullptr);
    EmptyFolder(L"UploadDirWork", kConfigUploadDir, 3, L"\\");
    EmptyFolder(L"DownloadDir", kConfigDownloadDir, 1, nullptr);
    EmptyFolder(L"DownloadDirWork", kConfigDownloadDir, 3, L"\\");
}

// Settings the server sent take effect on the module pane at once.
static void RebuildSettingPages() {
    MainFrame().RebuildPages();
    // The GPS port is a setting too; its result does not matter here.
    (void)g_gpsManager.Reopen();
}

// An installer takes over: the tables are saved and closed and the window goes.
static void CloseForInstaller() {
    (void)CloseTablesAsked();
    MainFrame().Destroy();
}

bool CloseTablesAsked() {
    // A table whose save fails is shown with Retry and Cancel; the settings and
    // deletion records go first.
    return CloseAllTables();
}

CPalvorApp::CPalvorApp() { StampClassRecord(); }

CPalvorApp::~CPalvorApp() { DeleteShellFonts(); }

int CPalvorApp::InitInstance(HINSTANCE instance, const wchar_t* commandLine, int showMode) {
    RegisterShellServices();
    // The client card shows the price engine's prices.
    RegisterClientPriceQueriesOfEngine();
    RegisterActivityProductPicker();
    RegisterProgramUserFieldLinks();
    // The product picker, the product list and the client card ask the stock module for stocks.
    RegisterStockModuleOfStock();
    // The product pickers, the product criteria and the printouts ask the order module about the
    // open document (its order type's options, its price list, whether it is paid in cash).
    RegisterOrderTypeOptions(&OrderModuleLink());
    RegisterOrderDocumentContext(&OrderModuleLink());
    RegisterCashPaymentQuery(&OrderModuleLink());
    // The client card's orders command shows the order list on the client's documents.
    RegisterOrderListLink(&OrderListLinkOfForms());
    // The order module's quantity check asks as the quick-entry settings say.
    RegisterQuickEntryChecks(&QuickEntrySettingsChecks());
    // The client lists and the day plan show the next planned visit from the routes and the calendar.
    RegisterVisitPlanQueries();
    // The order module's copies and new documents belong to the visit the visit detail holds.
    RegisterVisitDetail();
    RegisterResearchForms();
    // The client card's receivables and deliveries.
    RegisterDocumentCardPages();
    RegisterVisitCardPage();
    RegisterStockItemForms();
    // The client card shows a client's own stock and transfer.
    RegisterStockClientPages();
    if (!LoadAccessTable(instance)) return 0;

    // One running copy: a second start brings the first one forward and ends.
    if (HWND running = FindWindowW(kProgramWindowClass, nullptr)) {
        SetForegroundWindow(running);
        PostMessageW(running, CPalvorFrame::kMsgAnotherStart, 0, 0);
        return 0;
    }
    if (!CApp::InitInstance(instance, commandLine, showMode)) return 0;

    wchar_t modulePath[MAX_PATH] = {};
    GetModuleFileNameW(instance, modulePath, MAX_PATH);
    if (!OpenConfiguration(commandLine, modulePath)) {
        seams::ShowMessageBox(nullptr, LoadTempString(IDS_NO_CONFIGURATION)->Text(), L"Palvor", MB_OK);
        return 0;
    }
    SetExchangeConfiguration(&g_dbfConfig);
    SetRefreshAllForms(RefreshAllForms);
    ExchangeProgramHooks().settingsChanged = RebuildSettingPages;
    ExchangeProgramHooks().closeProgram = CloseForInstaller;
    m_comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));

    CSettingValue appName(L"", L"AppName");
    m_appName = appName.Exists() ? appName.GetString() : CString(GetConfigValue(kConfigAppName, L"", 1));
    SetShellApplicationName(m_appName.Text());

    if (!mcHtml_Initialize()) return 0;
    m_htmlStarted = true;
    InitCommonControls();
    INITCOMMONCONTROLSEX controls = {sizeof(controls), kCommonControlClasses};
    if (!InitCommonControlsEx(&controls)) return 0;

    EmptyExchangeFolders();

    // The table messages have no owner: the main window does not exist yet.
    const CString dataFolder = GetDataFolder();
    if (!EnsureFolderExists(dataFolder.Text(), nullptr, 0)) return 0;
    if (!OpenAllTables(dataFolder.Text())) return 0;
    // The user fields follow their entities' rows once the tables are open.
    InstallUserFieldBindings();

    ReadCurrencySettings();
    int percent = 0;
    (void)CSettingValue(L"", L"DPIPctFactor").ReadInt(percent, 0);
    g_dpiPercent = percent > 0 ? static_cast<unsigned>(percent) : DpiPercentFor(g_screenDpi);
    (void)CreateShellFonts();

    if (!m_frame.CreateMainWindow(m_appName.Text())) return 0;
    m_mainWindow = m_frame.m_hWnd;
    ShowWindow(m_mainWindow, m_showMode);
    UpdateWindow(m_mainWindow);
    PostMessageW(m_mainWindow, CPalvorFrame::kMsgDeferredStart, 0, 0);

    m_inputPanel = FindWindowW(L"INTERNATDLLCLS", nullptr);
    m_showOnscreenKeyboard = CSettingValue(L"", L"ShowOnscreenKeyboard").GetInt();
    ScanForHardwareKeyboard(m_hardwareKeyboard);
    g_pfnUpdateTouchKeyboard = [] { g_palvorApp.UpdateTouchKeyboard(); };
    return 1;
}

void CPalvorApp::UpdateTouchKeyboard() {
    UpdateTouchKeyboardFor(m_hardwareKeyboard != 0, m_showOnscreenKeyboard, m_lastFocus);
}

int CPalvorApp::ExitInstance(int exitCode) {
    g_pfnUpdateTouchKeyboard = nullptr;
    DestroyScanner();
    (void)CloseTablesAsked();
    CloseConfiguration();
    // The position service is a COM object: it goes before COM does.
    g_gpsManager.ReleaseDevice();
    if (m_htmlStarted) mcHtml_Terminate();
    m_htmlStarted = false;
    if (m_comStarted) CoUninitialize();
    m_comStarted = false;
    return CApp::ExitInstance(exitCode);
}

int CPalvorApp::OnIdle(int idleCount) {
    if (g_activeForm) g_activeForm->UpdateCommandBarButtons();
    UpdateTouchKeyboard();
    CApp::OnIdle(idleCount);
    return 0;
}
