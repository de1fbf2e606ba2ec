/*
 * Builds the option pages of the order form and moves their values between dialog controls and the
 * order module. Each page reads the shared object returned by OrderModule() when it loads and
 * writes the same object when it saves, so the pages keep no copies of their own. Storing is a
 * separate step: PersistSettings(1) on a page hands over to g_formOrderDetail, so the saving
 * exchange has to run first or the old values would be stored. Some clicks change the module
 * straight away, before any saving pass.
 */
#include "orders/FormOrderSettings.h"

#include <cwchar>
#include <string>

#include "clients/ActivityLinks.h"
#include "clients/ClientServices.h"
#include "foundation/DX.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "orders/FormQuickEntrySettings.h"
#include "orders/ModOrder.h"
#include "resources/ClientIds.h"
#include "resources/GridIds.h"
#include "resources/OrderFormIds.h"
#include "stock/StockProposalPage.h"
#include "tables/ClientTables.h"
#include "tables/OrderTables.h"

namespace {

constexpr unsigned kPageStyle = 0x4000000;  // exchanged after creation and on OK

// The six restriction boxes only the administrator changes.
struct SettingBox {
    int controlId;
    // A pointer to member lets one loop serve every box; it fits int settings only, so a setting
    // of another type needs its own exchange.
    int CModOrder::*setting;
    bool restricted;
};
const SettingBox kBoxes[] = {
    {IDC_SET_HIDE_UNAVAILABLE, &CModOrder::HideUnavailable, false},
    {IDC_SET_HIDE_NOT_IN_LIST, &CModOrder::HideNotInPriceList, false},
    {IDC_SET_SUM_WITH_VAT, &CModOrder::DisplSumWithVat, false},
    {IDC_SET_PRINT_DRAFT, &CModOrder::PrintDraft, false},
    {IDC_SET_SIMPLE_ENTRY, &CModOrder::SimpleEntry, false},
    {IDC_SET_ONLY_ONE_OPEN, &CModOrder::OnlyOneOpenOrder, true},
    {IDC_SET_NO_PRICE_CHANGE, &CModOrder::DisablePriceChange, true},
    {IDC_SET_NO_ZERO_PRICE, &CModOrder::DisableZeroPrice, true},
    {IDC_SET_NO_CANCEL, &CModOrder::DisableCancel, true},
    {IDC_SET_DATE_AUTOMATION, &CModOrder::DateAutomation, true},
    {IDC_SET_CLIENT_DATA_CHECK, &CModOrder::ClientDataCheck, true},
    {IDC_SET_ASK_COPY, &CModOrder::AskCreateCopy, false},
};

// The rows of the rounding page in the order of the six groups: box, first of its three radios,
// step edit.
struct RoundingRow {
    int box;
};
// The position in this table is also the index into the letters of rounding.params and into
// rounding.steps, so reordering rows would attach stored settings to the wrong group.
const RoundingRow kRows[kRoundingGroups] = {{IDC_ROUND_UNIT},     {IDC_ROUND_ITEM_BASE}, {IDC_ROUND_ITEM_VAT},
                                            {IDC_ROUND_SUM_BASE}, {IDC_ROUND_SUM_VAT},  {IDC_ROUND_SUM_TOTAL}};
constexpr const wchar_t kModeLetters[] = L"DMU";

bool IsAdministrator() { return FrameworkUserHasRights(L"A") != 0; }

// An empty id, an unknown client and a null block all give an empty string, so the caller can put
// the result into a control without a test.
CString AddressBlockOf(const CString& idClient) {
    if (idClient.IsEmpty()) return CString();
    CRecordsetMaster clients(&g_dbfClient);
    if (!clients.Find(idClient.Text(), ColumnKey(CDbfClient::kIdClient))) return CString();
    CString* block = FormatClientAddressBlock(clients);
    return block ? *block : CString();
}

CFormWnd* NewItemsPage() { return CFormQuickEntrySettings::Create(); }
CFormWnd* NewStockDocumentsPage() { return NewStockProposalPropertyPage(); }

}  // namespace

// The caller receives bare pointers, so the descriptors and the array are static and outlive the
// call. The null entry marks the end of the list and must stay last.
void* const* OrderOptionPages() {
    static PageDescriptor settings = {0, IDS_PAGE_OPTIONS, &NewPropertyPage<CFormOrderDetail::CPropertyPageSettings>,
                                      &g_formOrderDetail, 0};
    static PageDescriptor items = {0, IDS_ORDER_PAGE_ITEMS, &NewItemsPage, nullptr, 0};
    static PageDescriptor rounding = {0, IDS_ORDER_PAGE_ROUNDING, &NewPropertyPage<CFormOrderDetail::CRoundingPage>,
                                      &g_formOrderDetail, 0};
    static PageDescriptor own = {0, IDS_ORDER_PAGE_DOCUMENT, &NewPropertyPage<CFormOrderDetail::CPropertyPage>,
                                 &g_formOrderDetail, 0};
    static PageDescriptor stock = {0, IDS_ORDER_PAGE_STOCK_DOCS, &NewStockDocumentsPage, nullptr, 0};
    static void* pages[] = {&settings, &items, &rounding, &own, &stock, nullptr};
    return pages;
}

// ---- General options -------------------------------------------------------------------

CFormOrderDetail::CPropertyPageSettings::CPropertyPageSettings() : CFormWnd(IDD_ORDER_SETTINGS, kPageStyle, 0) {
    m_mode |= kModeNoAccessCheck;
    m_style |= kStyleRefit;
    m_contextName = "order_settings";
}

// The module's values are current; only OK stores them, through the order form.
void CFormOrderDetail::CPropertyPageSettings::PersistSettings(int direction) {
    if (direction == 1) g_formOrderDetail.PersistSettings(1);
}

int CFormOrderDetail::CPropertyPageSettings::Activate(CFormWnd* previous, unsigned flags) {
    return CFormWnd::Activate(previous, flags);
}

void CFormOrderDetail::CPropertyPageSettings::EnableControls(int enable) {
    CFormWnd::EnableControls(enable);
    // The base call comes first, and the restricted boxes are then switched off again, so enabling
    // the page doesn't open them to a user without the administrator's right.
    if (!m_hWnd || IsAdministrator()) return;
    for (const SettingBox& box : kBoxes)
        if (box.restricted) EnableWindow(GetDlgItem(m_hWnd, box.controlId), FALSE);
}

int CFormOrderDetail::CPropertyPageSettings::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CModOrder& module = OrderModule();
    CDX dx(m_hWnd, direction);
    const bool administrator = IsAdministrator();
    for (const SettingBox& box : kBoxes) {
        // Without the administrator's right the restrictions are shown but neither changed nor stored.
        if (box.restricted && !administrator) {
            // The separate loading exchange works on a local copy. Even in a saving pass the box
            // is therefore set from the module and never read back, and it has no part in the
            // changed state of dx returned at the end.
            int shown = module.*box.setting;
            CDX load(m_hWnd, CDX::kLoad);
            load.ExchangeCheckInt(box.controlId, shown);
            EnableWindow(GetDlgItem(m_hWnd, box.controlId), FALSE);
            continue;
        }
        // Any non-zero setting is shown as ticked, and a save writes back strictly 1 or 0; a
        // stored 5, for example, becomes 1 if the box stays ticked.
        int value = module.*box.setting ? 1 : 0;
        dx.ExchangeCheckInt(box.controlId, value);
        if (dx.IsSaving()) module.*box.setting = value == 1 ? 1 : 0;
    }
    HWND types = GetDlgItem(m_hWnd, IDC_SET_DEFAULT_TYPE);
    // The list is rebuilt only when loading, because clearing it during a save would lose the
    // user's choice before it is read. The reset keeps repeated loads from adding the types twice.
    if (!dx.IsSaving()) {
        SendMessageW(types, CB_RESETCONTENT, 0, 0);
        CString none;
        none.LoadResourceText(g_hInstance, IDS_EMPTY_CHOICE);
        SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none.Text()));
        CRecordsetMaster orderTypes(&g_dbfOrderType);
        for (bool on = orderTypes.MoveFirst(); on; on = orderTypes.MoveNext())
            SendMessageW(types, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(orderTypes.GetField(CDbfOrderType::kIdOrderType).GetText().Text()));
    }
    // Comes after the filling, so that the items already exist when the stored type is shown.
    dx.ExchangeComboText(types, module.DefOrderType);
    return dx.IsChanged() ? 1 : 0;
}

// ---- Rounding ------------------------------------------------------------------------------

CFormOrderDetail::CRoundingPage::CRoundingPage() : CFormWnd(IDD_ORDER_ROUNDING, kPageStyle, 0) {
    m_mode |= kModeNoAccessCheck;
    m_style |= kStyleRefit;
    m_contextName = "order_detail_rounding";
}

void CFormOrderDetail::CRoundingPage::PersistSettings(int direction) {
    if (direction == 1) g_formOrderDetail.PersistSettings(1);
}

// Relies on consecutive control ids: box + 1 to box + 3 are the mode radios and box + 4 is the
// step edit. Renumbering one of them in the resources breaks the row.
void CFormOrderDetail::CRoundingPage::EnableRow(int box) {
    const BOOL on = IsDlgButtonChecked(m_hWnd, box) == BST_CHECKED;
    for (int id = box + 1; id <= box + 4; ++id) EnableWindow(GetDlgItem(m_hWnd, id), on);
}

void CFormOrderDetail::CRoundingPage::EnableControls(int enable) {
    CFormWnd::EnableControls(enable);
    // Stops when the page is being disabled, since EnableRow would switch the controls of ticked
    // rows on again.
    if (!m_hWnd || !enable) return;
    for (const RoundingRow& row : kRows) EnableRow(row.box);
}

int CFormOrderDetail::CRoundingPage::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    RoundingSettings& rounding = OrderModule().Rounding;
    // The loop below indexes one letter per group, so the string is brought to its full length
    // first, in loading passes too.
    rounding.params = RoundingSettings::SixLetters(rounding.params.Text());
    std::wstring letters(rounding.params.Text());
    CDX dx(m_hWnd, direction);
    for (int group = 0; group < kRoundingGroups; ++group) {
        const int box = kRows[group].box;
        wchar_t letter = letters[static_cast<size_t>(group)];
        // A blank letter means the group isn't rounded. With params "D M" padded by blanks, groups
        // 0 and 2 are ticked, which are the unit and item VAT rows.
        if (!dx.IsSaving()) CheckDlgButton(m_hWnd, box, letter != L' ' ? BST_CHECKED : BST_UNCHECKED);
        const bool on = IsDlgButtonChecked(m_hWnd, box) == BST_CHECKED;
        dx.ExchangeRadioChar(box + 1, kModeLetters, letter);
        EnableRow(box);
        // An unticked row stores a blank whatever its radios show: unticking the first group turns
        // "DMUDMU" into " MUDMU". Its step is still saved below.
        if (dx.IsSaving()) letters[static_cast<size_t>(group)] = on ? letter : L' ';
        if (!dx.IsSaving()) {
            SetDlgItemInt(m_hWnd, box + 4, static_cast<UINT>(rounding.steps[group]), TRUE);
        } else {
            BOOL number = FALSE;
            const int step = static_cast<int>(GetDlgItemInt(m_hWnd, box + 4, &number, TRUE));
            // GetDlgItemInt reports failure for empty, non-numeric or out-of-range text, and the
            // step then becomes 0.
            rounding.steps[group] = number ? step : 0;
        }
    }
    if (dx.IsSaving()) rounding.params = CString(letters.c_str());
    static const CDX::FlagEntry kOptions[] = {{IDC_ROUND_BACK_VAT, L'V'}, {IDC_ROUND_BACK_TOTAL, L'B'}};
    dx.ExchangeCheckFlags(kOptions, 2, 0, rounding.options);
    return 1;
}

LRESULT CFormOrderDetail::CRoundingPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        for (const RoundingRow& row : kRows) {
            if (row.box != id) continue;
            EnableRow(id);
            const bool anyRadio = IsDlgButtonChecked(m_hWnd, id + 1) || IsDlgButtonChecked(m_hWnd, id + 2) ||
                                  IsDlgButtonChecked(m_hWnd, id + 3);
            // A row ticked for the first time may have no mode selected, so the middle radio is
            // preselected; an existing choice is left alone.
            if (IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED && !anyRadio) CheckDlgButton(m_hWnd, id + 2, BST_CHECKED);
        }
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

// ---- Own client and supplier -------------------------------------------------------------

CFormOrderDetail::CPropertyPage::CPropertyPage() : CFormWnd(IDD_ORDER_PROPERTY, kPageStyle, 0) {
    m_mode |= kModeNoAccessCheck;
    m_style |= kStyleRefit;
    m_contextName = "order_detail_property";
}

void CFormOrderDetail::CPropertyPage::PersistSettings(int direction) {
    if (direction == 1) g_formOrderDetail.PersistSettings(1);
}

int CFormOrderDetail::CPropertyPage::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CModOrder& module = OrderModule();
    CDX dx(m_hWnd, direction);
    // The two boxes only mirror whether an id is set. A save doesn't read them; the id fields
    // alone decide what is stored.
    if (!dx.IsSaving()) {
        CheckDlgButton(m_hWnd, IDC_PROP_OWN_CLIENT, module.IDClientOwn.IsEmpty() ? BST_UNCHECKED : BST_CHECKED);
        CheckDlgButton(m_hWnd, IDC_PROP_SUPPLIER, module.IDSupplier.IsEmpty() ? BST_UNCHECKED : BST_CHECKED);
    }
    dx.ExchangeText(GetDlgItem(m_hWnd, IDC_PROP_OWN_CLIENT_ID), module.IDClientOwn);
    dx.ExchangeText(GetDlgItem(m_hWnd, IDC_PROP_SUPPLIER_ID), module.IDSupplier);
    // Looked up after the id exchange and in both directions, so the addresses match the ids the
    // module holds by then.
    SetDlgItemTextW(m_hWnd, IDC_PROP_OWN_CLIENT_ADDRESS, AddressBlockOf(module.IDClientOwn).Text());
    SetDlgItemTextW(m_hWnd, IDC_PROP_SUPPLIER_ADDRESS, AddressBlockOf(module.IDSupplier).Text());
    return 1;
}

LRESULT CFormOrderDetail::CPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && (id == IDC_PROP_OWN_CLIENT || id == IDC_PROP_SUPPLIER)) {
        // The module's value changes at once: a cancelled frame keeps it until the next reload.
        CModOrder& module = OrderModule();
        CString& setting = id == IDC_PROP_OWN_CLIENT ? module.IDClientOwn : module.IDSupplier;
        // The click toggles by the module's value, not by the tick: an empty id opens the client
        // choice, a filled one is cleared. If the choice is cancelled the id stays empty, and the
        // reload below takes the tick off again.
        if (setting.IsEmpty()) {
            CString chosen;
            if (ChooseClient(false, &chosen) == 1) setting = chosen;
        } else {
            setting.Empty();
        }
        (void)ExchangeData(0);
    }
    return CFormWnd::OnCommand(wParam, lParam);
}
