#include "program/FormFormSettings.h"

#include <shlwapi.h>

#include <string>
#include <vector>

#include "app/ShellServices.h"
#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "database/SettingValue.h"
#include "database/SystemTables.h"
#include "foundation/Context.h"
#include "foundation/Seams.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "platform/ScopedWin.h"
#include "program/FormSettingsPane.h"
#include "orders/FormOrderDetail.h"
#include "products/FormPriceListFrame.h"
#include "visits/FormVisitFrame.h"
#include "program/PalvorFrame.h"
#include "stock/FormStockPaneSettings.h"
#include "resources/SettingsIds.h"
#include "resources/ShellIds.h"
#include "tables/TableCatalogue.h"
#include "visits/FormMarketingPane.h"
#include "visits/FormVisitDetail.h"

DEFINE_CLASS_RECORD(CFormFormSettings, CFormIconPane);

CFormFormSettings g_formModuleSettings;

namespace {

constexpr unsigned kPaneStyle = 0x93FA080;

// The modules' main forms; the parameter is the object whose property pages a
// page opens. A page with neither a form nor an object is one this build lacks.
SwitchPage g_modulePages[] = {
    {50, IDS_PAGE_MAIN_FRAME, nullptr, nullptr, nullptr, 0},          // the main frame (set when built)
    {601, IDS_PAGE_DOCUMENTS, nullptr, nullptr, nullptr, 0},          // order document form
    {601, IDS_PAGE_PROPOSALS, nullptr, nullptr, nullptr, 0},          // order proposals
    {202, IDS_PAGE_CLIENT_DETAIL, nullptr, nullptr, nullptr, 0},      // client detail
    {202, IDS_PAGE_CLIENT_LIST, nullptr, nullptr, nullptr, 0},        // client list
    {100, IDS_PAGE_PRODUCT_DETAIL, nullptr, nullptr, nullptr, 0},     // product detail
    {100, IDS_PAGE_PRODUCT_LIST, nullptr, nullptr, nullptr, 0},       // product list
    {550, IDS_PAGE_PRICE_LISTS, nullptr, nullptr, nullptr, 0},        // price-list frame
    {904, IDS_PAGE_STOCK, &g_formStockPaneSettings, nullptr, nullptr, 0},  // the stock pane settings form itself
    {151, IDS_PAGE_VISITS, nullptr, nullptr, nullptr, 0},             // visit frame
    {151, IDS_PAGE_VISIT_DETAILS, nullptr, nullptr, nullptr, 0},      // visit detail
    {701, IDS_PAGE_MARKETING, nullptr, nullptr, nullptr, 1000},       // marketing pane
};

SwitchPageTable g_modulePane = {
    kPaneStyle, IDD_ICON_PANE, IDM_MODULE_SETTINGS, IDC_ICON_PANE_LIST, IDS_MODULE_COLUMNS, 0, 0,
    static_cast<int>(sizeof(g_modulePages) / sizeof(g_modulePages[0])), g_modulePages,
};

}  // namespace

CFormFormSettings::CFormFormSettings() : CFormIconPane(&g_modulePane) {
    StampClassRecord();
    m_contextName = "form_module_settings";
}

INT_PTR CFormFormSettings::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    // The parameter is read back as the interface it is stored as.
    g_modulePages[0].parameter = static_cast<IDependentObjects*>(&MainFrame());
    g_modulePages[1].parameter = static_cast<IDependentObjects*>(&g_formOrderDetail);
    g_modulePages[2].parameter = static_cast<IDependentObjects*>(&OrderProposalPage());
    g_modulePages[7].parameter = static_cast<IDependentObjects*>(&g_formPriceListFrame);
    g_modulePages[9].parameter = static_cast<IDependentObjects*>(&g_formVisitFrame);
    g_modulePages[11].parameter = static_cast<IDependentObjects*>(&g_formMarketingPane);
    g_modulePages[10].parameter = static_cast<IDependentObjects*>(&g_formVisitDetail);
    const INT_PTR result = CFormIconPane::OnInitDialog(wParam, creation);
    DropAbsentPages(*this, true);
    return result;
}

void CFormFormSettings::OnItemActivate(int item, int) {
    if (item < 0) return;
    const SwitchPage* page = GetPage(item);
    if (!page) return;
    if (page->form) {
        PostMessageW(m_hWnd, kMsgSelectPage, static_cast<WPARAM>(item), 0);
        return;
    }
    if (page->parameter)
        (void)ShowProperties(g_mainFrameForm, static_cast<IDependentObjects*>(page->parameter), 0);
}

LRESULT CFormFormSettings::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_RESTORE_DEFAULTS) RestoreDefaults();
    return CFormIconPane::OnCommand(wParam, lParam);
}

void CFormFormSettings::RestoreDefaults() {
    const CString appName = ShellApplicationName();
    if (seams::ShowMessageBox(m_hWnd, LoadTempString(IDS_RESTORE_DEFAULTS_QUESTION)->Text(), appName.Text(),
                              MB_YESNO) != IDYES)
        return;

    // Every registry setting of the program. A failure is not reported: the
    // restart follows all the same and the values are written again as used.
    const std::wstring programKey(kProgramRegistryKey);
    const size_t slash = programKey.rfind(L'\\');
    ScopedRegKey parent;
    if (slash != std::wstring::npos &&
        RegOpenKeyExW(HKEY_CURRENT_USER, programKey.substr(0, slash).c_str(), 0, KEY_ALL_ACCESS, parent.Receive()) ==
            ERROR_SUCCESS) {
        (void)RegDeleteTreeW(parent.Get(), programKey.c_str() + slash + 1);
    }

    // Every user's own settings rows; the rows that hold for everyone (no
    // UserUID) stay.
    CRecordsetMaster& settings = SettingsRecordset();
    settings.SetCriteria(CSettingValue::kUserUid, std::make_unique<CCriteriaString>(L"", CCriteria::kNotEqual), 0, false);
    // Over the whole table: the store's sorted view holds only the logged-in
    // user's own rows, and a sorted view is not filtered again.
    settings.SelectSortSlot(-1);
    std::vector<CBookmark> rows;
    for (bool on = settings.MoveFirst(true); on; on = settings.MoveNext(true)) rows.push_back(settings.GetBookmark());
    for (const CBookmark& row : rows)
        if (settings.SetBookmark(row)) (void)settings.Delete();
    // A save that fails here is tried again, and asked about, when every table is closed below.
    (void)g_dbfSettings.Save();

    seams::ShowMessageBox(m_hWnd, LoadTempString(IDS_RESTART_AFTER_RESET)->Text(), appName.Text(), MB_OK);

    (void)CloseAllTables();
    if (g_mainFrameForm && g_mainFrameForm->m_hWnd) DestroyWindow(g_mainFrameForm->m_hWnd);

    // The new copy gets the same arguments (the configuration file), else it
    // would start without the configuration this one ran with.
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    SHELLEXECUTEINFOW start = {};
    start.cbSize = sizeof(start);
    start.fMask = SEE_MASK_FLAG_NO_UI;
    start.lpVerb = L"open";
    start.lpFile = program;
    const wchar_t* arguments = PathGetArgsW(GetCommandLineW());
    start.lpParameters = arguments && *arguments ? arguments : nullptr;
    start.nShow = SW_SHOWNORMAL;
    (void)seams::StartProgram(&start);
    seams::QuitProcess(0);
}
