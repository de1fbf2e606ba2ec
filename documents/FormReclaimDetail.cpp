// The detail of a reclamation and its general page (CFormReclaimList::CFormDetail, ::CFormReclaim).
#include <windows.h>
#include <commctrl.h>

#include <cwchar>
#include <string>

#include "app/CommandBarButtons.h"
#include "app/PrintContextText.h"
#include "clients/ClientServices.h"
#include "clients/FormClientSelect.h"
#include "documents/FormReclaimItem.h"
#include "documents/FormReclaimList.h"
#include "documents/PCReclaim.h"
#include "documents/ReclaimRules.h"
#include "foundation/AppName.h"
#include "foundation/DX.h"
#include "foundation/Seams.h"
#include "framework/DetailCommand.h"
#include "framework/FrameworkState.h"
#include "framework/Subclass.h"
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
DEFINE_CLASS_RECORD_NAMED(CFormReclaimList::CFormDetail::CFormReval, CFormWnd, "CFormReclaimList::CFormDetail::CFormReval");

namespace {

using Recl = CDbfReclaim;

constexpr unsigned kDetailStyle = 0x90FA000;
constexpr int kMenuId = 79;
constexpr int kCmdPrint = 74;
// Command bar of the detail: first, previous, next, last.
constexpr unsigned kDetailButtons = 0x1E0;

// Edits whose text goes to and from the record unchanged. The general page walks this table both
// to exchange the texts and to limit their lengths, so a new plain field needs just an entry here.
const ControlColumn kEdits[] = {
    {IDC_RECLAIM_ID, Recl::kIdReclaim},
    {IDC_RECLAIM_ORDER, Recl::kIdOrder},
    {IDC_RECLAIM_COMMENT, Recl::kComment},
    {IDC_RECLAIM_PCS, Recl::kReclaimPcs},
};

// The reclamation and its items, ended by a null entry; the general page returns this list as its
// recordsets.
void* g_detailRecordsets[] = {&g_rsReclaim, &g_rsReclaimItem, nullptr};

// Gives empty text when no reclamation is current, so callers can read without a check of their
// own. They cannot tell a missing row from an empty field.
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
    // A separate cursor walks the client table, so the position of any shared client cursor is
    // left alone. The scan stops at the first client with the ID.
    CRecordsetMaster clients(&g_dbfClient);
    for (bool on = clients.MoveFirst(); on; on = clients.MoveNext()) {
        if (!clients.GetField(CDbfClient::kIdClient).GetText().Equals(idClient.Text())) continue;
        CString* block = FormatClientAddressBlock(clients);
        // With no block to show, the ID itself is used, the same as for a client that was not
        // found.
        return block ? *block : idClient;
    }
    return idClient;
}

// The tabs of each flavour's detail.
SwitchPage g_pages[2][2] = {};
// Each flavour has its own page array because the detail's constructor writes the addresses of its
// member pages there. With a single array, the second flavour's detail would replace the pages of
// the first.
SwitchPageTable g_tables[2] = {
    {kDetailStyle, IDD_RECLAIM_DETAIL, kMenuId, IDC_RECLAIM_TABS, IDS_RECLAIM_TABS, 0, 0, 2, g_pages[0]},
    {kDetailStyle, IDD_RECLAIM_DETAIL, kMenuId, IDC_RECLAIM_TABS, IDS_RECLAIM_TABS, 0, 0, 2, g_pages[1]},
};

// The product columns of the revaluation page with their controls and price columns.
struct ProductBox {
    int box, idEdit, nameEdit, productColumn, priceColumn;
};
// Choosing a product fills the price column named in its row. For the first row that is the
// original price; the revaluation price is left for the user to enter.
const ProductBox kProductBoxes[] = {
    {IDC_REVAL_HAS_PRODUCT, IDC_REVAL_PRODUCT_ID, IDC_REVAL_PRODUCT_NAME, Recl::kIdProduct, Recl::kPriceOriginal},
    {IDC_REVAL_HAS_SUPPLY, IDC_REVAL_SUPPLY_ID, IDC_REVAL_SUPPLY_NAME, Recl::kIdProductSupply, Recl::kPriceSupply},
    {IDC_REVAL_HAS_SUPPLY2, IDC_REVAL_SUPPLY2_ID, IDC_REVAL_SUPPLY2_NAME, Recl::kIdProductSupply2, Recl::kPriceSupply2},
};

// The quantities and prices of the revaluation page. The table serves three purposes: exchanging
// the values, limiting the text lengths, and recognising which edits restart the totals' delay.
const ControlColumn kRevalEdits[] = {
    {IDC_REVAL_PCS, Recl::kPcsRevalue},          {IDC_REVAL_PRICE_ORIGINAL, Recl::kPriceOriginal},
    {IDC_REVAL_PRICE_REVALUE, Recl::kPriceRevalue}, {IDC_REVAL_PCS_SUPPLY, Recl::kPcsSupply},
    {IDC_REVAL_PRICE_SUPPLY, Recl::kPriceSupply},   {IDC_REVAL_PCS_SUPPLY2, Recl::kPcsSupply2},
    {IDC_REVAL_PRICE_SUPPLY2, Recl::kPriceSupply2},
};

// The program clock in milliseconds, so that a test can step the totals' delay.
ULONGLONG ClockMs() {
    // A FILETIME counts units of 100 nanoseconds, so dividing by 10000 gives milliseconds:
    // 5,000,000 units are 500 ms. The result is good for differences only, as it comes from local
    // time. A failed conversion gives 0.
    SYSTEMTIME now = {};
    seams::GetLocalTimeNow(&now);
    FILETIME file = {};
    if (!SystemTimeToFileTime(&now, &file)) return 0;
    return ((static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime) / 10000;
}

// A typed number, "," or "." as the decimal point; 0 for none.
double TypedNumber(HWND dialog, int id) {
    std::wstring text = GetDlgItemString(dialog, id);
    return text.empty() ? 0 : ParseDouble(text.data());
}

std::wstring TwoDecimals(double value) {
    wchar_t text[64];
    swprintf(text, 64, L"%.2f", value);
    return text;
}

// The single client chooser standing on the reclamation's client when it opens.
class ClientChooser : public CFormClientSelect {
public:
    explicit ClientChooser(const CString& idClient) : CFormClientSelect(1, 0), m_idClient(idClient) {}
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override {
        const INT_PTR result = CFormClientSelect::OnInitDialog(wParam, creation);
        // The base class must have set up the list before a row can be looked for. With no client
        // yet, the chooser stays on the row the base class left it on.
        if (!m_idClient.IsEmpty()) (void)SelectRowHolding(m_cursor, CDbfClient::kIdClient, m_idClient.Text());
        return result;
    }

private:
    CString m_idClient;
};

}  // namespace

// ---- Detail -----------------------------------------------------------------------------

CFormReclaimList::CFormDetail::CFormDetail(CFormReclaimList* list, int flavour)
    : CFormSwitchWnd(&g_tables[flavour]), m_general(list) {
    // The flavour picks one of the two static tables and must be 0 or 1. The pages can be entered
    // only in this body, since they are members and did not exist while the base class was being
    // constructed.
    StampClassRecord();
    m_contextName = "form_reclaim_detail";
    Table()->pages[0].form = &m_general;
    Table()->pages[1].form = &m_reval;
}

// The pages die before the base class destructor runs, so the static table must let go of them
// first.
CFormReclaimList::CFormDetail::~CFormDetail() { Table()->pages[0].form = Table()->pages[1].form = nullptr; }

INT_PTR CFormReclaimList::CFormDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormSwitchWnd::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kDetailButtons, 0, 0);
    return result;
}

// Runs whenever the detail closes, with OK or Cancel alike, and before printing.
int CFormReclaimList::CFormDetail::Validate() {
    // A reclamation without a row or without a product passes unchecked, so an entry that was just
    // begun can be closed again.
    if (!g_rsReclaim.IsOnRow()) return 1;
    if (FieldText(Recl::kIdProduct).IsEmpty()) return 1;
    // The stored quantity counts only when the general page has no window; otherwise the typed one
    // replaces it.
    double pieces = g_rsReclaim.GetField(Recl::kReclaimPcs).GetDouble();
    if (m_general.m_hWnd) {
        // The quantity as typed: the field keeps 3 decimals and would round 0.0009 up to 0.001.
        std::wstring typed = GetDlgItemString(m_general.m_hWnd, IDC_RECLAIM_PCS);
        // The text is read before the page is saved, and this value goes into the check. The save
        // that follows stores the page's other fields, so the ID and product read below are
        // current.
        pieces = ParseDouble(typed.data());
        (void)m_general.ExchangeData(1);
    }
    const reclaim::Check check = reclaim::CheckReclamation(FieldText(Recl::kIdReclaim).Text(),
                                                           FieldText(Recl::kIdProduct).Text(), pieces);
    if (check == reclaim::Check::kValid) return 1;
    // There are two messages: one for a missing quantity, and one for any other failed check,
    // which is treated as items that do not add up.
    const bool noQuantity = check == reclaim::Check::kNoQuantity;
    const CString message = ResourceText(noQuantity ? IDS_RECLAIM_NO_QUANTITY : IDS_RECLAIM_ITEMS_DIFFER);
    (void)seams::ShowMessageBox(m_hWnd, message.Text(), GetApplicationName(), MB_OK | MB_ICONERROR);
    (void)SelectPage(0, 0);
    // The general page has been brought to the front first, because the user may be on the
    // revaluation page and the quantity could not take the focus there. The whole text is then
    // selected, so typing replaces it.
    if (m_general.m_hWnd) {
        HWND edit = GetDlgItem(m_general.m_hWnd, IDC_RECLAIM_PCS);
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        // Items that do not add up are put right where they are chosen.
        if (!noQuantity) PostMessageW(m_general.m_hWnd, WM_COMMAND, IDC_RECLAIM_ITEMS, 0);
    }
    // The zero tells the caller to stop; the print command, for one, does not go on to the
    // preview.
    return 0;
}

LRESULT CFormReclaimList::CFormDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) <= 1 && LOWORD(wParam) == kCmdPrint && Validate()) {
        (void)ExchangeData(1);
        CPCReclaim printout;
        (void)printout.Preview(this);
        return 1;
    }
    // Commands for the reclamation cursor are offered to the shared detail handler first, and what
    // it does not take goes to the tab frame.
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
    // The page gets the record buttons only when it has a toolbar of its own; the surrounding
    // detail sets up its own bar separately.
    if (HasOwnToolbar()) SetCommandBarButtons(this, kDetailButtons, 0, 0);
    return result;
}

// Loads with direction 0 and saves otherwise, by the same exchange calls. The length limits,
// button states and the client and product texts belong to loading alone, since those texts are
// never read back from the controls.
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
        const bool changes = (m_mode & kModeChange) != 0;
        // The client can be chosen only in a list that is not bound to one client, and only when
        // changes are allowed.
        EnableWindow(GetDlgItem(m_hWnd, IDC_RECLAIM_CHOOSE_CLIENT), m_list->m_idClient.IsEmpty() && changes);
        const CString product = FieldText(Recl::kIdProduct);
        // Items are individual serial numbers or batches, so the button is of use only for a
        // product that has them.
        EnableWindow(GetDlgItem(m_hWnd, IDC_RECLAIM_ITEMS), ProductHasSerialsOrBatches(product.Text()) && changes);
        SetDlgItemTextW(m_hWnd, IDC_RECLAIM_CLIENT, ClientBlock(FieldText(Recl::kIdClient)).Text());
        const CString name = product.IsEmpty() ? ResourceText(IDS_RECLAIM_CHOOSE_PRODUCT) : GetProductName(product.Text());
        SetDlgItemTextW(m_hWnd, IDC_RECLAIM_PRODUCT, name.Text());
        return 1;
    }
    // The condition groups as (no row, or update succeeded) ? 1 : 0. Saving without a current row
    // thus counts as success, and 0 means that the write failed.
    return !g_rsReclaim.IsOnRow() || g_rsReclaim.UpdateIfExchanged(dx) ? 1 : 0;
}

// The page is saved before the chooser opens and loaded again at the end. Without the save, the
// reload would overwrite what had been typed but not yet stored.
void CFormReclaimList::CFormReclaim::ChooseClient() {
    (void)ExchangeData(1);
    ClientChooser chooser(FieldText(Recl::kIdClient));
    // The choice counts only after OK, with a client selected and a reclamation still current to
    // receive it. Otherwise the record keeps its client.
    if (chooser.RunModalOverMainWindow() == 1 && chooser.m_clients.IsOnRow() && g_rsReclaim.IsOnRow()) {
        const CString chosen = chooser.m_clients.GetField(CDbfClient::kIdClient).GetText();
        g_rsReclaim.GetField(Recl::kIdClient).SetText(chosen.Text());
        UpdateOrTell(g_rsReclaim, m_hWnd);
    }
    (void)ExchangeData(0);
}

// The order matters: the items of the old product are dropped while the field still holds its ID.
// Once the new ID is written, the old one can no longer be read from the record.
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
    // The picker is given the present product to locate when it opens.
    picker.m_locateText = FieldText(Recl::kIdProduct);
    if (picker.RunModalOverMainWindowFor(this) == 1 && picker.Products().IsOnRow()) {
        // The text is a temporary that lives until the end of this statement, long enough for
        // SetProduct to copy the ID into the record.
        SetProduct(picker.Products().GetField(CDbfProduct::kIdProduct).GetText().Text());
        (void)ExchangeData(0);
        // After a new product the quantity is the next thing to enter, so it gets the focus with
        // its text selected. This follows the reload, which writes the edit again.
        HWND edit = GetDlgItem(m_hWnd, IDC_RECLAIM_PCS);
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        return;
    }
    (void)ExchangeData(0);
}

void CFormReclaimList::CFormReclaim::ChooseItems() {
    if (!g_rsReclaim.IsOnRow()) return;
    (void)ExchangeData(1);
    // The save just above puts the typed quantity into the record, so the item page works with the
    // number the user sees rather than an older one.
    CFormReclaimItem items(g_rsReclaim.GetField(Recl::kReclaimPcs).GetDouble(), FieldText(Recl::kIdReclaim).Text(),
                           FieldText(Recl::kIdProduct).Text());
    (void)items.RunModal(this);
    (void)ExchangeData(0);
}

LRESULT CFormReclaimList::CFormReclaim::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) <= 1) {
        switch (LOWORD(wParam)) {
            case IDC_RECLAIM_CHOOSE_CLIENT: ChooseClient(); return 1;
            case IDC_RECLAIM_CHOOSE_PRODUCT: ChooseProduct(); return 1;
            case IDC_RECLAIM_ITEMS: ChooseItems(); return 1;
            // Ticking these boxes stores nothing by itself; their state is read at the next save.
            case IDC_RECLAIM_WARRANTY:
            case IDC_RECLAIM_COMPLETE: return 0;
            default: break;
        }
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

// ---- Revaluation page ---------------------------------------------------------------------

CFormReclaimList::CFormDetail::CFormReval::CFormReval() : CFormWnd(IDD_RECLAIM_REVAL, 0, 0) {
    StampClassRecord();
    m_mode |= kModeFollowParent;
    m_contextName = "form_reclaim_detail_reval";
}

INT_PTR CFormReclaimList::CFormDetail::CFormReval::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    // The range bounds what the arrows can reach, 0 to 300. It does not stop a larger number from
    // being typed.
    for (int spin : {IDC_REVAL_PCS_SPIN, IDC_REVAL_PCS_SUPPLY_SPIN, IDC_REVAL_PCS_SUPPLY2_SPIN})
        SendDlgItemMessageW(m_hWnd, spin, UDM_SETRANGE32, 0, 300);
    // The four price edits get the digit filter; the quantity edits are left without it.
    for (int price : {IDC_REVAL_PRICE_ORIGINAL, IDC_REVAL_PRICE_REVALUE, IDC_REVAL_PRICE_SUPPLY, IDC_REVAL_PRICE_SUPPLY2})
        (void)SubclassControl(GetDlgItem(m_hWnd, price), DigitsOnlyEditProc);
    return CFormWnd::OnInitDialog(wParam, creation);
}

// Loading and saving share the exchange calls, and saving ends right after them. The product IDs
// and names are display only: they are rewritten on loading from the record and never read back.
int CFormReclaimList::CFormDetail::CFormReval::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CDX dx(m_hWnd, direction);
    for (const ProductBox& box : kProductBoxes) g_rsReclaim.ExchangeCheckNotEmpty(dx, box.box, box.productColumn);
    const int edits = static_cast<int>(sizeof(kRevalEdits) / sizeof(kRevalEdits[0]));
    g_rsReclaim.ExchangeControls(dx, kRevalEdits, edits, 255);
    if (dx.IsSaving()) return !g_rsReclaim.IsOnRow() || g_rsReclaim.UpdateIfExchanged(dx) ? 1 : 0;
    g_rsReclaim.LimitEditLengths(dx, kRevalEdits, edits);
    for (const ProductBox& box : kProductBoxes) {
        const CString id = FieldText(box.productColumn);
        SetDlgItemTextW(m_hWnd, box.idEdit, id.Text());
        SetDlgItemTextW(m_hWnd, box.nameEdit, id.IsEmpty() ? L"" : GetProductName(id.Text()).Text());
    }
    // Loading writes the edits, and their change notifications start the totals' delay.
    // Calculating here shows the sums at once and cancels that pending run.
    RecalculateTotals();
    return 1;
}

void CFormReclaimList::CFormDetail::CFormReval::RecalculateTotals() {
    // Zero means that no calculation is pending. A timer still running finds it on its next tick
    // and stops itself.
    m_totalsDue = 0;
    // The quantities are decimals like the prices: 2,5 pieces are not 2.
    const double revalued = reclaim::RevaluationTotal(TypedNumber(m_hWnd, IDC_REVAL_PRICE_ORIGINAL),
                                                      TypedNumber(m_hWnd, IDC_REVAL_PRICE_REVALUE),
                                                      TypedNumber(m_hWnd, IDC_REVAL_PCS));
    const double replaced = reclaim::ReplacementTotal(
        TypedNumber(m_hWnd, IDC_REVAL_PRICE_SUPPLY), TypedNumber(m_hWnd, IDC_REVAL_PCS_SUPPLY),
        TypedNumber(m_hWnd, IDC_REVAL_PRICE_SUPPLY2), TypedNumber(m_hWnd, IDC_REVAL_PCS_SUPPLY2));
    SetDlgItemTextW(m_hWnd, IDC_REVAL_TOTAL, TwoDecimals(revalued).c_str());
    SetDlgItemTextW(m_hWnd, IDC_REVAL_SUPPLY_TOTAL, TwoDecimals(replaced).c_str());
}

void CFormReclaimList::CFormDetail::CFormReval::OnTimer(UINT_PTR id) {
    if (id != kTotalsTimer) {
        CFormWnd::OnTimer(id);
        return;
    }
    // The window timer only wakes the page; the clock decides whether the half second is over.
    if (!m_totalsDue) {
        KillTimer(m_hWnd, kTotalsTimer);
        return;
    }
    const ULONGLONG now = ClockMs();
    // A tick that comes early sets the timer again for the rest. With the totals due at 10,500 and
    // the clock at 10,490, it waits another 10 ms. Setting the same timer ID replaces the running
    // timer, so a second one is not added.
    if (now < m_totalsDue) {
        SetTimer(m_hWnd, kTotalsTimer, static_cast<UINT>(m_totalsDue - now), nullptr);
        return;
    }
    // A window timer repeats until it is killed, so it is stopped before the one calculation it
    // was meant for.
    KillTimer(m_hWnd, kTotalsTimer);
    RecalculateTotals();
}

void CFormReclaimList::CFormDetail::CFormReval::SetProduct(int productColumn, int priceColumn, const wchar_t* idProduct) {
    if (!g_rsReclaim.IsOnRow()) return;
    g_rsReclaim.GetField(productColumn).SetText(idProduct);
    double price = 0;
    // The price depends on the product and on the reclamation's client. When none is found, the
    // price already in the record stays, and the product is stored all the same.
    if (reclaim::FetchReclaimPrice(idProduct, FieldText(Recl::kIdClient).Text(), &price))
        g_rsReclaim.GetField(priceColumn).SetDouble(price);
    UpdateOrTell(g_rsReclaim, m_hWnd);
}

void CFormReclaimList::CFormDetail::CFormReval::OnProductBox(int productColumn, int priceColumn) {
    // The record, not the box, tells which way the click went: a product still stored means that
    // the box has just been unticked. An empty field means it was ticked and a product has to be
    // chosen.
    if (!FieldText(productColumn).IsEmpty()) {
        (void)ExchangeData(1);  // the unticked box clears the product; its price and quantity stay
        (void)ExchangeData(0);
        return;
    }
    static const wchar_t kNoClient[] = L"";
    CFormProductSelect picker(kNoClient, 1, L"", 0, 0, 1, 0);
    // After OK, the page is saved before the product is set, so that the reload below brings back
    // the typed values with the new product and price. After Cancel the column is still empty, and
    // the reload unticks the box again.
    if (picker.RunModalOverMainWindowFor(this) == 1 && picker.Products().IsOnRow()) {
        (void)ExchangeData(1);
        SetProduct(productColumn, priceColumn, picker.Products().GetField(CDbfProduct::kIdProduct).GetText().Text());
    }
    (void)ExchangeData(0);
}

LRESULT CFormReclaimList::CFormDetail::CFormReval::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // A change notification restarts the delay only if it comes from an edit in kRevalEdits; it
    // then goes on to the base class like any other.
    if (code == EN_CHANGE) {
        for (const ControlColumn& edit : kRevalEdits) {
            if (edit.controlId != id) continue;
            // Each change moves the due time on, so the sums are calculated once typing pauses,
            // not at every key. With a delay of 500 ms, changes at 0 and 300 ms lead to one
            // calculation at 800 ms.
            m_totalsDue = ClockMs() + kTotalsDelayMs;
            KillTimer(m_hWnd, kTotalsTimer);
            SetTimer(m_hWnd, kTotalsTimer, kTotalsDelayMs, nullptr);
            break;
        }
    } else if (code <= 1) {
        // A click on a check box arrives with code 0, so it falls in this branch. The matching row
        // tells OnProductBox which product and price columns the box stands for.
        for (const ProductBox& box : kProductBoxes)
            if (box.box == id) {
                OnProductBox(box.productColumn, box.priceColumn);
                return 1;
            }
    }
    return CFormWnd::OnCommand(wParam, lParam);
}
