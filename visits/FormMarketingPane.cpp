#include "visits/FormMarketingPane.h"

#include "foundation/DX.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "resources/GridIds.h"
#include "resources/MarketingIds.h"
#include "resources/SettingsIds.h"
#include "resources/ShellIds.h"
#include "visits/FormMarketingResearchList.h"
#include "visits/FormProductMarketing.h"
#include "visits/FormResearchList.h"

DEFINE_CLASS_RECORD(CFormMarketingPane, CFormIconPane);
DEFINE_CLASS_RECORD(CFormMarketingPane::CPropertyPage, CFormWnd);

CFormMarketingPane g_formMarketingPane;

namespace {

constexpr unsigned kPaneStyle = 0x93FA080;

// The entries from the last to the first: the pane lists entries of equal order from the end of
// the table.
SwitchPage g_marketingPages[] = {
    {IDI_MARKETING_RESEARCH, IDS_MARKETING_PANE_RESEARCH, &g_formMarketingResearchList, nullptr, nullptr, 0},
    {IDI_MARKETING_RESULTS, IDS_MARKETING_PANE_RESULTS, &g_formResearchListM, nullptr, nullptr, 0},
    {IDI_MARKETING_MANUFACTURERS, IDS_MARKETING_PANE_MANUFACTURERS, &g_formManufacturerList, nullptr, nullptr, 0},
    {IDI_MARKETING_PRODUCTS, IDS_MARKETING_PANE_PRODUCTS, &g_formProductMarketingList, nullptr, nullptr, 0},
};

SwitchPageTable g_marketingPane = {
    kPaneStyle, IDD_ICON_PANE, IDM_BACK_OK_BAR, IDC_ICON_PANE_LIST, IDS_MODULE_COLUMNS, 0, 0,
    static_cast<int>(sizeof(g_marketingPages) / sizeof(g_marketingPages[0])), g_marketingPages,
};

// The page is the administrator's: whoever may change it gives the five forms their rights.
bool MayAllowChanges() { return FrameworkUserHasRights(L"A") != 0; }

}  // namespace

CFormMarketingPane::CFormMarketingPane() : CFormIconPane(&g_marketingPane) {
    StampClassRecord();
    m_contextName = "form_marketing";
}

int CFormMarketingPane::Activate(CFormWnd* previous, unsigned flags) {
    ApplyOptionLetters(this);
    return CFormIconPane::Activate(previous, flags);
}

int CFormMarketingPane::EnumDependents(int kind, void** out, int extra) {
    if (kind != kPropertyPages) return CFormIconPane::EnumDependents(kind, out, extra);
    m_enumExtra = extra;
    // Only the pane's own page, and only for a user with the right A.
    if (!MayAllowChanges()) return 0;
    static PageDescriptor page = {0, IDS_MARKETING_PROPERTY_PAGE, &NewPropertyPage<CPropertyPage>, nullptr, 0};
    page.object = this;
    if (out) out[0] = &page;
    return 1;
}

CFormMarketingPane::CPropertyPage::CPropertyPage() : CFormWnd(IDD_MARKETING_PROPERTY, kStyleAutoExchange, 0) {
    StampClassRecord();
    m_mode |= kModeNoAccessCheck;
    m_style |= kStyleRefit;
    m_contextName = "marketing_property";
}

int CFormMarketingPane::CPropertyPage::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CDX dx(m_hWnd, direction);
    dx.ExchangeCheckBool(IDC_MARKETING_ALLOW_CHANGES, m_allow);
    return 1;
}

void CFormMarketingPane::CPropertyPage::PersistSettings(int direction) {
    const CString path = g_formMarketingPane.SettingsStorePath();
    if (direction == 1) {
        if (!MayAllowChanges()) return;
        (void)FormSettings().WriteText(path.Text(), L"Options", m_allow ? kAllowLetters : kDenyLetters);
        return;
    }
    CString stored;
    // Without a stored value the pane's own letters hold: changes allowed.
    m_allow = !FormSettings().ReadText(path.Text(), L"Options", stored) || stored.FindChar(L'C') >= 0;
}
