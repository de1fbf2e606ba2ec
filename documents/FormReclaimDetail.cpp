// The detail of a reclamation and its general page (CFormReclaimList::CFormDetail, ::CFormReclaim).
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/CommandBarButtons.h"
#include "app/PrintContextText.h"
#include "clients/ClientServices.h"
#include "clients/FormClientSelect.h"
#include "documents/FormReclaimList.h"
#include "documents/PCReclaim.h"
#include "documents/ReclaimRules.h"
#include "foundation/AppName.h"
#include "foundation/DX.h"
#include "foundation/Seams.h"
#include "framework/DetailCommand.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "products/FormProductSelect.h"
#include "products/ProductServices.h"
#include "resources/ReclaimIds.h"
#include "tables/ClientTables.h"
#include "tables/DocumentTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD_NAMED(CFormReclaimList::CFormDetail, CFormSwitchWnd, "CFormReclaimList::CFormDetail");
DEFINE_CLASS_RECORD_NAMED(CFormReclaimList::CFormReclaim, CFormWnd, "CFormReclaimList::CFormReclaim");

namespace {

using Recl = CDbfReclaim;

constexpr unsigned kDetailStyle = 0x90FA000;
constexpr int kMenuId = 79;
constexpr int kCmdPrint = 74;
// Command bar of the detail: first, previous, next, last.
constexpr unsigned kDetailButtons = 0x1E0;

const ControlColumn kEdits[] = {
    {IDC_RECLAIM_ID, Recl::kIdReclaim},
    {IDC_RECLAIM_ORDER, Recl::kIdOrder},
    {IDC_RECLAIM_COMMENT, Recl::kComment},
    {IDC_RECLAIM_PCS, Recl::kReclaimPcs},
};

void* g_detailRecordsets[] = {&g_rsReclaim, &g_rsReclaimItem, nullptr};

CString FieldText(int column) {
    return g_rsReclaim.IsOnRow() ? g_rsReclaim.GetField(column).GetText() : CString();
}

CString ResourceText(UINT id) {
    CString text;
    text.LoadResourceText(g_hInstance, id);
    return text;
}

// The client's address block, its bare ID when it no longer exists, or the request to choose one.
CString ClientBlock(const CString& idClient) {
    if (idClient.IsEmpty()) return ResourceText(IDS_RECLAIM_CHOOSE_CLIENT);
    CRecordsetMaster clients(&g_dbfClient);
    for (bool on = clients.MoveFirst(); on; on = clients.MoveNext()) {
        if (!clients.GetField(CDbfClient::kIdClient).GetText().Equals(idClient.Text())) continue;
        CString* block = FormatClientAddressBlock(clients);
        return block ? *block : idClient;
    }
    return idClient;
}

// The tabs of each flavour's detail.
SwitchPage g_pages[2][1] = {};
SwitchPageTable g_tables[2] = {
    {kDetailStyle, IDD_RECLAIM_DETAIL, kMenuId, IDC_RECLAIM_TABS, IDS_RECLAIM_TABS, 0, 0, 1, g_pages[0]},
    {kDetailStyle, IDD_RECLAIM_DETAIL, kMenuId, IDC_RECLAIM_TABS, IDS_RECLAIM_TABS, 0, 0, 1, g_pages[1]},
};

}  // namespace

// ---- Detail -----------------------------------------------------------------------------

CFormReclaimList::CFormDetail::CFormDetail(CFormReclaimList* list, int flavour)
    : CFormSwitchWnd(&g_tables[flavour]), m_general(list) {
    StampClassRecord();
    m_contextName = "form_reclaim_detail";
    Table()->pages[0].form = &m_general;
}

CFormReclaimList::CFormDetail::~CFormDetail() { Table()->pages[0].form = nullptr; }

INT_PTR CFormReclaimList::CFormDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormSwitchWnd::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kDetailButtons, 0, 0);
    return result;
}

// Runs whenever the detail closes, with OK or Cancel alike, and before printing.
int CFormReclaimList::CFormDetail::Validate() {
    if (!g_rsReclaim.IsOnRow()) return 1;
    if (FieldText(Recl::kIdProduct).IsEmpty()) return 1;
    double pieces = g_rsReclaim.GetField(Recl::kReclaimPcs).GetDouble();
    if (m_general.m_hWnd) {
        // The quantity as typed: the field keeps 3 decimals and would round 0.0009 up to 0.001.
        std::wstring typed = GetDlgItemString(m_general.m_hWnd, IDC_RECLAIM_PCS);
        pieces = ParseDouble(typed.data());
        (void)m_general.ExchangeData(1);
    }
    const reclaim::Check check = reclaim::CheckReclamation(FieldText(Recl::kIdReclaim).Text(),
                                                           FieldText(Recl::kIdProduct).Text(), pieces);
    if (check == reclaim::Check::kValid) return 1;
    const bool noQuantity = check == reclaim::Check::kNoQuantity;
    const CString message = ResourceText(noQuantity ? IDS_RECLAIM_NO_QUANTITY : IDS_RECLAIM_ITEMS_DIFFER);
    (void)seams::ShowMessageBox(m_hWnd, message.Text(), GetApplicationName(), MB_OK | MB_ICONERROR);
    (void)SelectPage(0, 0);
    if (m_general.m_hWnd) {
        HWND edit = GetDlgItem(m_general.m_hWnd, IDC_RECLAIM_PCS);
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
    }
    return 0;
}

LRESULT CFormReclaimList::CFormDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) <= 1 && LOWORD(wParam) == kCmdPrint && Validate()) {
        (void)ExchangeData(1);
        CPCReclaim printout;
        (void)printout.Preview(this);
        return 1;
    }
    if (HandleDetailCommand(this, &g_rsReclaim, DetailCommand::Read(wParam))) return 1;
    return CFormSwitchWnd::OnCommand(wParam, lParam);
}

// ---- General page ---------------------------------------------------------------------

CFormReclaimList::CFormReclaim::CFormReclaim(CFormReclaimList* list)
    : CFormWnd(IDD_RECLAIM_GENERAL, 0, 0), m_list(list) {
    StampClassRecord();
    m_mode |= kModeFollowParent;
    m_contextName = "form_reclaim_detail_general";
}

void* const* CFormReclaimList::CFormReclaim::GetDependentTable(int kind) {
    return kind == kRecordsets ? g_detailRecordsets : nullptr;
}

INT_PTR CFormReclaimList::CFormReclaim::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    if (HasOwnToolbar()) SetCommandBarButtons(this, kDetailButtons, 0, 0);
    return result;
}

int CFormReclaimList::CFormReclaim::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CDX dx(m_hWnd, direction);
    const bool loading = !dx.IsSaving();
    for (const ControlColumn& edit : kEdits)
        g_rsReclaim.ExchangeEditText(dx, GetDlgItem(m_hWnd, edit.controlId), edit.column);
    g_rsReclaim.ExchangeDateTimePicker(dx, GetDlgItem(m_hWnd, IDC_RECLAIM_DATE), Recl::kDateReclaim, -1);
    g_rsReclaim.ExchangeCheckInt(dx, IDC_RECLAIM_WARRANTY, Recl::kWarranty);
    g_rsReclaim.ExchangeCheckInt(dx, IDC_RECLAIM_COMPLETE, Recl::kComplete);
    if (loading) {
        g_rsReclaim.LimitEditLengths(dx, kEdits, sizeof(kEdits) / sizeof(kEdits[0]));
        EnableWindow(GetDlgItem(m_hWnd, IDC_RECLAIM_CHOOSE_CLIENT), m_list->m_idClient.IsEmpty());
        // The serial numbers and batches are chosen in a grid of their own, not offered here yet.
        EnableWindow(GetDlgItem(m_hWnd, IDC_RECLAIM_ITEMS), FALSE);
        SetDlgItemTextW(m_hWnd, IDC_RECLAIM_CLIENT, ClientBlock(FieldText(Recl::kIdClient)).Text());
        const CString product = FieldText(Recl::kIdProduct);
        const CString name = product.IsEmpty() ? ResourceText(IDS_RECLAIM_CHOOSE_PRODUCT) : GetProductName(product.Text());
        SetDlgItemTextW(m_hWnd, IDC_RECLAIM_PRODUCT, name.Text());
        return 1;
    }
    return !g_rsReclaim.IsOnRow() || g_rsReclaim.UpdateIfExchanged(dx) ? 1 : 0;
}

void CFormReclaimList::CFormReclaim::ChooseClient() {
    (void)ExchangeData(1);
    CFormClientSelect chooser(1, 0);
    if (chooser.RunModalOverMainWindow() == 1 && chooser.m_clients.IsOnRow() && g_rsReclaim.IsOnRow()) {
        const CString chosen = chooser.m_clients.GetField(CDbfClient::kIdClient).GetText();
        g_rsReclaim.GetField(Recl::kIdClient).SetText(chosen.Text());
        UpdateOrTell(g_rsReclaim, m_hWnd);
    }
    (void)ExchangeData(0);
}

void CFormReclaimList::CFormReclaim::SetProduct(const wchar_t* idProduct) {
    if (!g_rsReclaim.IsOnRow()) return;
    (void)reclaim::DropItemsOfOldProduct(FieldText(Recl::kIdReclaim).Text(), FieldText(Recl::kIdProduct).Text(),
                                         idProduct);
    g_rsReclaim.GetField(Recl::kIdProduct).SetText(idProduct);
    UpdateOrTell(g_rsReclaim, m_hWnd);
}

void CFormReclaimList::CFormReclaim::ChooseProduct() {
    (void)ExchangeData(1);
    // Any product, services included: no client, stock, toggles, quantity or category.
    static const wchar_t kNoClient[] = L"";
    CFormProductSelect picker(kNoClient, 1, L"", 0, 0, 1, 0);
    if (picker.RunModalOverMainWindowFor(this) == 1 && picker.Products().IsOnRow()) {
        SetProduct(picker.Products().GetField(CDbfProduct::kIdProduct).GetText().Text());
        (void)ExchangeData(0);
        HWND edit = GetDlgItem(m_hWnd, IDC_RECLAIM_PCS);
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        return;
    }
    (void)ExchangeData(0);
}

LRESULT CFormReclaimList::CFormReclaim::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) <= 1) {
        switch (LOWORD(wParam)) {
            case IDC_RECLAIM_CHOOSE_CLIENT: ChooseClient(); return 1;
            case IDC_RECLAIM_CHOOSE_PRODUCT: ChooseProduct(); return 1;
            case IDC_RECLAIM_WARRANTY:
            case IDC_RECLAIM_COMPLETE: return 0;
            default: break;
        }
    }
    return CFormWnd::OnCommand(wParam, lParam);
}
