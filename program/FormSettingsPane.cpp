#include "program/FormSettingsPane.h"

#include <commctrl.h>

#include "app/FormReplicationSettings.h"
#include "app/FormScannerSettings.h"
#include "app/FormSoundSettings.h"
#include "app/FormTableEditPane.h"
#include "app/FormUserList.h"
#include "products/FormProductGroupFrame.h"
#include "clients/FormMapsSettings.h"
#include "clients/FormActivityType.h"
#include "clients/FormClientGroupFrame.h"
#include "orders/FormOrderType.h"
#include "products/FormVATList.h"
#include "program/FormFormSettings.h"
#include "visits/FormVisitTypeList.h"
#include "resources/ActivityIds.h"
#include "resources/ClientPersonsIds.h"
#include "resources/GridIds.h"
#include "resources/OrderCloseIds.h"
#include "resources/SettingsIds.h"
#include "resources/ShellIds.h"

DEFINE_CLASS_RECORD(CFormSettingsPane, CFormIconPane);

CFormSettingsPane g_formSettingsPane;

namespace {

constexpr unsigned kPaneStyle = 0x93FA080;

// The pages in their fixed places (the place is the number of the page's
// "FormAccess<i>" setting). A page without a form is one this build lacks.
SwitchPage g_settingsPages[] = {
    {1708, IDS_PAGE_SCANNER, &g_formScannerSettings, nullptr, nullptr, 0},       // scanner type
    {102, IDS_MODULE_BACKUP, nullptr, nullptr, nullptr, 0},                       // backup
    {191, IDS_PAGE_SOUNDS, &g_formSoundSettings, nullptr, nullptr, 0},            // sounds
    {450, IDS_PAGE_USERS, &g_formUserList, nullptr, nullptr, 0},                  // users
    {101, 108, &g_formProductGroupFrame, nullptr, nullptr, 0},                    // product groups
    {202, IDS_MODULE_CLIENT_GROUPS, &g_formClientGroupFrame, nullptr, nullptr, 0}, // client groups
    {151, 157, &g_formVisitRatingList, nullptr, nullptr, 0},                     // visit ratings
    {151, 169, &g_formVisitTypeList, nullptr, nullptr, 0},                       // visit types
    {103, 111, &g_formVATList, nullptr, nullptr, 0},                              // VAT
    {213, IDS_ACTIVITY_TYPE_MODULE, &g_formActivityType, nullptr, nullptr, 0},    // activity types
    {655, IDS_PAGE_DELIVERY_TYPES, &g_formDeliveryTypeList, nullptr, nullptr, 0}, // delivery types
    {655, IDS_PAGE_ORDER_TYPES, &g_formOrderTypeList, nullptr, nullptr, 0},       // order types
    {550, IDS_PAGE_PAYMENT_TYPES, &g_formPaymentTypeList, nullptr, nullptr, 0},   // payment types
    {1701, IDS_PAGE_MODULE_SETTINGS, &g_formModuleSettings, nullptr, nullptr, 0}, // module settings
    {1702, IDS_PAGE_DATABASE, &g_formReplicationSettings, nullptr, nullptr, 1000},// replication settings
    {1702, IDS_PAGE_TABLE_EDITOR, &g_formTableEditPane, nullptr, nullptr, 1000},  // table editor
    {400, 1407, nullptr, nullptr, nullptr, 0},                                    // exchange settings
    {1712, 4580, &g_formMapsSettings, nullptr, nullptr, 18},                       // GPS and map
};

SwitchPageTable g_settingsPane = {
    kPaneStyle, IDD_ICON_PANE, IDM_BACK_OK_BAR, IDC_ICON_PANE_LIST, IDS_MODULE_COLUMNS, 0, 0,
    static_cast<int>(sizeof(g_settingsPages) / sizeof(g_settingsPages[0])), g_settingsPages,
};

}  // namespace

void DropAbsentPages(CFormSwitchWnd& pane, bool parametersCount) {
    for (int i = pane.GetPageCount() - 1; i >= 0; --i) {
        const SwitchPage* entry = pane.GetPage(i);
        if (entry && !entry->form && !(parametersCount && entry->parameter)) pane.RemovePage(i);
    }
}

const SwitchPageTable& SettingsPaneTable() { return g_settingsPane; }

CFormSettingsPane::CFormSettingsPane() : CFormIconPane(&g_settingsPane) {
    StampClassRecord();
    m_contextName = "form_settings";
}

INT_PTR CFormSettingsPane::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormIconPane::OnInitDialog(wParam, creation);
    DropAbsentPages(*this, false);
    return result;
}

int CFormSettingsPane::Reload() {
    // Another user may have logged in: the administrator's pages follow his letters.
    if (m_hWnd) {
        BuildPages();
        DropAbsentPages(*this, false);
    }
    return CFormIconPane::Reload();
}
