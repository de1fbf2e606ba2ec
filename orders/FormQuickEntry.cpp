/*
 * Finds products and adds them to the open order one after another, in a dialog that stays open. A
 * product comes from a typed search, the product picker or a scanned code; ShowProduct then puts
 * it in m_idProduct and makes Add the default button. Add checks it against the document's lines,
 * quantity, price, stock and price list, hands it to the order module and calls Clear, which makes
 * Search the default again. The last search text is remembered so that Clear can offer it once
 * more.
 */
#include "orders/FormQuickEntry.h"

#include <commctrl.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/FormSoundSettings.h"
#include "clients/ClientProductList.h"
#include "database/Criteria.h"
#include "foundation/DX.h"
#include "foundation/Expression.h"
#include "framework/DetailCommand.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "orders/FormQuickEntrySettings.h"
#include "orders/LineEntryChecks.h"
#include "orders/ModOrder.h"
#include "orders/OrderMessages.h"
#include "products/FormProductSelect.h"
#include "products/Gs1Code.h"
#include "products/ModPriceList.h"
#include "products/ProductCriteria.h"
#include "products/ProductIdSettings.h"
#include "products/ProductServices.h"
#include "resources/ClientIds.h"
#include "resources/GridIds.h"
#include "resources/OrderFormIds.h"
#include "resources/OrderLineIds.h"
#include "resources/OrderModuleIds.h"
#include "stock/ModStock.h"
#include "stock/ModalOverMainWindow.h"
#include "tables/DbfGroup.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CFormQuickEntry, CFormLineEntry);

namespace {

using Prod = CDbfProduct;
constexpr int kProdPackaging = 14, kProdNoDiscount = 27, kProdPriceListOnly = 28;
constexpr int kGroupId = 7, kGroupName = 8;
constexpr int kColumnId = Prod::kIdProduct, kColumnEan = Prod::kCode, kColumnName = Prod::kName;
const int kGroupNameFields[] = {IDC_QN_GROUP1, IDC_QN_GROUP1 + 1, IDC_QN_GROUP1 + 2, IDC_QN_GROUP1 + 3};

std::wstring Text(HWND dialog, int id) { return GetDlgItemString(dialog, id); }

}  // namespace

// Holds the product for which the user last agreed to add to an existing line, so that Add does
// not ask about it again. One product is remembered: after agreeing to A and then to B, A is asked
// about again.
CString& LastAddedOrderProduct() {
    static CString product;
    return product;
}

CFormQuickEntry::CFormQuickEntry(CRecordsetMaster* centralStock)
    : CFormLineEntry(IDD_QUICK_ENTRY, 0, 0, centralStock), m_products(&g_dbfProduct), m_searchText(L"*") {
    StampClassRecord();
    m_contextName = "form_order_list_New";
}

void* const* CFormQuickEntry::GetDependentTable(int kind) {
    return kind == kPropertyPages ? QuickEntrySettingsPages(IDS_PAGE_OPTIONS) : nullptr;
}

INT_PTR CFormQuickEntry::DoModalOverMainWindow(CFormWnd* owner) { return ::DoModalOverMainWindow(this, owner); }

INT_PTR CFormQuickEntry::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormLineEntry::OnInitDialog(wParam, creation);
    // The discounts are filled before Clear, which selects the first of them.
    FillDiscounts();
    // Every run of the dialog asks again about the first product already in the document.
    LastAddedOrderProduct().Empty();
    CheckDlgButton(m_hWnd, kCmdHideNotInPriceList, OrderModule().HideNotInPriceList ? BST_CHECKED : BST_UNCHECKED);
    Clear();
    return result;
}

int CFormQuickEntry::NumberOfField(int id) const {
    return id == IDC_QN_ID ? kColumnId : id == IDC_QN_EAN ? kColumnEan : kColumnName;
}

// The first field with text decides, in the order ID, EAN, name. The padded ID is shown back in
// its field and searched as it is; EAN and name get a star, so the name "bol" is searched as
// "bol*". With three empty fields the result is "*" on the name column.
int CFormQuickEntry::GetSearchColumn(CString& text) {
    const CString padded = PadProductId(CString(Text(m_hWnd, IDC_QN_ID).c_str()));
    SetDlgItemTextW(m_hWnd, IDC_QN_ID, padded.Text());
    if (!padded.IsEmpty()) {
        text = padded;
        return kColumnId;
    }
    const std::wstring ean = Text(m_hWnd, IDC_QN_EAN);
    if (!ean.empty()) {
        text = CString((ean + L"*").c_str());
        return kColumnEan;
    }
    text = CString((Text(m_hWnd, IDC_QN_NAME) + L"*").c_str());
    return kColumnName;
}

void CFormQuickEntry::ResetProductCriteria() {
    CModOrder& module = OrderModule();
    // Earlier criteria are dropped first, and the later calls add to the empty set. The price list
    // is not among them: Search adds it itself, and PickProduct leaves it out, so a product picked
    // from outside the price list can still be shown.
    m_products.SetCriteria(-1, nullptr, 0, true);
    if (module.HasOption(CModOrder::kOptionB) || module.HasOption(CModOrder::kOptionO))
        m_products.SetCriteria(kColumnId, std::make_unique<CCriteriaProductCategory>(), 1, false);
    AddClientProductListCriteria(module.IDClient.Text(), &m_products, kColumnId, 1);
}

void CFormQuickEntry::Search() {
    CModOrder& module = OrderModule();
    m_searchColumn = GetSearchColumn(m_searchText);
    ResetProductCriteria();
    if (module.HideNotInPriceList)
        m_products.SetCriteria(kColumnId,
                               std::make_unique<CModPriceList::CCriteriaProductInPriceList>(
                                   module.IDPriceList.Text(), module.IDClient.Text(), true, true),
                               1, false);
    m_products.SetCriteria(m_searchColumn, std::make_unique<CCriteriaString>(m_searchText.Text(), CCriteria::kMatches),
                           1, false);
    // Sorted by the searched column, the cursor starts at the first match, and the record commands
    // go on through the others in that order. If the slot cannot be built, the sort is skipped.
    if (m_products.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0)
        m_products.SortSlotByColumn(0, ColumnKey(m_searchColumn), 0);
    if (!m_products.MoveFirst()) {
        Clear();
        return;
    }
    CFormQuickEntrySettings settings;
    ShowProduct(settings.GetDefaultPcs(m_products.GetField(kColumnId).GetText().Text()));
}

void CFormQuickEntry::ShowProduct(double quantity) {
    if (!m_products.IsOnRow()) return;
    // Add takes the product from m_idProduct, not from the ID field, so text typed there
    // afterwards has no effect until the next search.
    m_idProduct = m_products.GetField(kColumnId).GetText();
    SetDlgItemTextW(m_hWnd, IDC_QN_ID, m_idProduct.Text());
    SetDlgItemTextW(m_hWnd, IDC_QN_EAN, m_products.GetField(kColumnEan).GetText().Text());
    SetDlgItemTextW(m_hWnd, IDC_QN_NAME, m_products.GetField(kColumnName).GetText().Text());
    EnableWindow(GetDlgItem(m_hWnd, IDC_QN_ADD), TRUE);
    EnableWindow(GetDlgItem(m_hWnd, IDC_QN_NEW), TRUE);
    ShowGroupsAndStock(m_products);
    SetFocus(GetDlgItem(m_hWnd, IDC_QN_PCS));
    // Enter now adds the product; Clear gives the key back to the search.
    SendMessageW(m_hWnd, DM_SETDEFID, IDC_QN_ADD, 0);
    SetQuantityText(quantity);
    UpdatePriceAndFields();
}

int CFormQuickEntry::Add(int newLine) {
    CModOrder& module = OrderModule();
    HWND quantityField = GetDlgItem(m_hWnd, IDC_QN_PCS);
    if (m_idProduct.IsEmpty()) {
        SetFocus(GetDlgItem(m_hWnd, IDC_QN_ID));
        return 0;
    }
    const CString product = m_idProduct;
    const CString discount = ChosenDiscount();
    CFormQuickEntrySettings settings;
    (void)module.SelectDocumentRows();
    CRecordsetMaster& lines = module.LineCursor;
    if (!newLine) {
        // The loop answers just whether the product is present. When it stops it has already moved
        // past the match, so the cursor must not be used as the found line.
        bool present = false;
        for (bool on = lines.MoveFirst(); on && !present; on = lines.MoveNext())
            present = lines.GetField(CDbfOrderDetail::kIdProduct).GetText().Equals(product.Text());
        if (present && !LastAddedOrderProduct().Equals(product.Text())) {
            if (!settings.AskByCheckType(m_hWnd, settings.GetItemsExist(), IDS_ORDER_ALREADY_ADDED,
                                         IDS_ORDER_ALREADY_ADDED_ASK, 0, 0))
                return 0;
            LastAddedOrderProduct() = product;
        }
    } else {
        // For a separate line the discount counts too: the same product with another discount is
        // no duplicate. An agreement is not remembered here, so the check applies again next time.
        bool equal = false;
        for (bool on = lines.MoveFirst(); on && !equal; on = lines.MoveNext())
            equal = lines.GetField(CDbfOrderDetail::kIdProduct).GetText().Equals(product.Text()) &&
                    lines.GetField(CDbfOrderDetail::kIdDiscount).GetText().Equals(discount.Text());
        if (equal && !settings.AskByCheckType(m_hWnd, settings.GetItemsDuplicated(), IDS_ORDER_DUPLICATE_LINE,
                                              IDS_ORDER_DUPLICATE_LINE_ASK, 0, 0))
            return 0;
    }
    double quantity = 0;
    if (!EvaluateQuantityExpression(Text(m_hWnd, IDC_QN_PCS), quantity) || quantity == 0) {
        SetFocus(quantityField);
        return 0;
    }
    if (!RoundToAllowedQuantity(m_hWnd, product.Text(), quantity, false)) {
        SetFocus(quantityField);
        return 0;
    }
    const std::wstring priceText = Text(m_hWnd, IDC_QN_PRICE);
    const double price = TypedPrice();
    // The price is compared with a tolerance: 0.0005 counts as zero, 0.001 does not.
    if (module.DisableZeroPrice && std::fabs(price) < 0.001) {
        (void)ShowOrderText(m_hWnd, IDS_ORDER_ZERO_PRICE, MB_OK | MB_ICONERROR);
        SetFocus(GetDlgItem(m_hWnd, IDC_QN_PRICE));
        return 0;
    }
    if (!PassesEntryStockChecks(m_hWnd, product, quantity, quantityField)) return 0;
    if (!ConfirmEntryPriceList(m_hWnd, product, quantity, quantityField)) return 0;
    int added = 0;
    const int mode = newLine ? CModOrder::kLookupProduct | CModOrder::kLookupAddQuantity | CModOrder::kLookupNewLine
                             : CModOrder::kLookupProduct | CModOrder::kLookupAddQuantity;
    // Price and discount are applied afterwards, because they need the row ID of the line that is
    // current in LineCursor after AddProduct. Clear follows whether or not the product was added,
    // while the refusals above return before it and keep the entry for correction.
    if (module.AddProduct(m_hWnd, mode, quantity, nullptr, 1, 1, product.Text())) {
        added = 1;
        const CString rowId = module.LineCursor.IsOnRow() ? module.LineCursor.GetField(0).GetText() : CString();
        ApplyTypedPriceAndDiscount(rowId, priceText, price, discount);
        (void)module.CheckTotalLimits(m_hWnd, 0);
    }
    Clear();
    return added;
}

void CFormQuickEntry::Clear() {
    for (int id : {IDC_QN_ID, IDC_QN_EAN, IDC_QN_NAME, IDC_QN_PRICE}) SetDlgItemTextW(m_hWnd, id, L"");
    for (int id : kGroupNameFields) SetDlgItemTextW(m_hWnd, id, L"");
    m_idProduct.Empty();
    EnableWindow(GetDlgItem(m_hWnd, IDC_QN_ADD), FALSE);
    EnableWindow(GetDlgItem(m_hWnd, IDC_QN_NEW), FALSE);
    // A search with a star comes back for the next try: "bol*" on the name column is shown as
    // "bol", since GetSearchColumn adds the star again, and is selected so that typing replaces
    // it. A star in an ID was typed by the user and stays; an ID without one is not put back.
    if (m_searchText.Find(L"*", 0) >= 0) {
        std::wstring kept = m_searchText.Text();
        const int field = m_searchColumn == kColumnId ? IDC_QN_ID : m_searchColumn == kColumnEan ? IDC_QN_EAN : IDC_QN_NAME;
        if (field != IDC_QN_ID && !kept.empty()) kept.pop_back();
        SetDlgItemTextW(m_hWnd, field, kept.c_str());
        SendDlgItemMessageW(m_hWnd, field, EM_SETSEL, 0, -1);
    }
    SendDlgItemMessageW(m_hWnd, IDC_QN_DISCOUNT, CB_SETCURSEL, 0, 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the remembered selection has to be reset by hand.
    m_discountSelection = 0;
    SetDlgItemTextW(m_hWnd, IDC_QN_STOCK, L"");
    EmptyQuantity();
    SendMessageW(m_hWnd, DM_SETDEFID, IDC_QN_SEARCH, 0);
    ResetProductCriteria();
    (void)m_products.MoveFirst();
    FocusEntryField();
}

void CFormQuickEntry::FocusEntryField() {
    CFormQuickEntrySettings settings;
    const int item = settings.GetItem();
    SetFocus(GetDlgItem(m_hWnd, item == 1 ? IDC_QN_NAME : item == 2 ? IDC_QN_EAN : IDC_QN_ID));
}

void CFormQuickEntry::PickProduct() {
    CModOrder& module = OrderModule();
    CString client = module.IDClient;
    CFormProductSelect picker(client.Text(), 1, nullptr, 1, 0, 1, 1);
    // The picker runs its own modal loop and may change the active form, so the former one is
    // restored. The box is refreshed even after a cancel, as the shared setting may have been
    // switched meanwhile.
    CFormWnd* previous = g_activeForm;
    const INT_PTR result = picker.RunModalOverMainWindowFor(this);
    g_activeForm = previous;
    if (m_hWnd) SetFocus(m_hWnd);
    CheckDlgButton(m_hWnd, kCmdHideNotInPriceList, module.HideNotInPriceList ? BST_CHECKED : BST_UNCHECKED);
    if (result != 1 || !SharedProductCursor.IsOnRow()) return;
    const CString chosen = SharedProductCursor.GetField(kColumnId).GetText();
    SetDlgItemTextW(m_hWnd, IDC_QN_ID, chosen.Text());
    ResetProductCriteria();
    m_products.SetCriteria(kColumnId, std::make_unique<CCriteriaString>(chosen.Text(), CCriteria::kMatches), 1, false);
    if (!m_products.Find(chosen.Text(), ColumnKey(kColumnId))) return;
    CFormQuickEntrySettings settings;
    ShowProduct(settings.GetDefaultPcs(chosen.Text()));
}

void CFormQuickEntry::OnScannedCode(const wchar_t* text) {
    // A scan is ignored while a check message waits for an answer, since Clear would wipe the
    // entry that the question is about.
    if (CFormQuickEntrySettings::CheckMessageShowing() || !text) return;
    CModOrder& module = OrderModule();
    Clear();
    CString product, batch;
    double quantity = 0;
    CDateTime date;
    if (!ParseGs1Code(text, product, quantity, batch, date) || product.IsEmpty()) {
        g_formSoundSettings.PlayNotGetScanCode();
        return;
    }
    CFormQuickEntrySettings settings;
    // A code without a usable quantity takes the default: 12 stays 12, while 0 becomes the
    // product's default pieces.
    const double q = quantity >= 0.001 ? quantity : settings.GetDefaultPcs(product.Text());
    CRecordsetMaster probe(&g_dbfProduct);
    bool refused = !probe.Find(product.Text(), ColumnKey(kColumnId));
    // These checks take the place of the category criterion of a typed search. Option O refuses a
    // product with flag C. Option B replaces a product that has a unit with that unit, and refuses
    // it if the unit is not in the table. Set products pass unchanged.
    if (!refused && (module.HasOption(CModOrder::kOptionB) || module.HasOption(CModOrder::kOptionO)) &&
        !IsSetProduct(product.Text())) {
        const CString flags = probe.GetField(Prod::kFlags).GetText();
        if (module.HasOption(CModOrder::kOptionO) && flags.Find(L"C", 0) >= 0) refused = true;
        if (!refused && module.HasOption(CModOrder::kOptionB)) {
            const CString unit = probe.GetField(Prod::kIdUnit).GetText();
            if (!unit.IsEmpty()) {
                refused = !probe.Find(unit.Text(), ColumnKey(kColumnId));
                if (!refused) product = unit;
            }
        }
    }
    if (!refused) {
        const CString parent = module.IDParent;
        refused = !IsProductAllowedForClient(parent.IsEmpty() ? module.IDClient : parent, product);
    }
    if (!refused) {
        // The options and the client's list were checked above, so the criteria here are the price
        // list, if wanted, and the product itself. Find then fails when the price list leaves the
        // product out.
        m_products.SetCriteria(-1, nullptr, 0, true);
        if (module.HideNotInPriceList)
            m_products.SetCriteria(kColumnId,
                                   std::make_unique<CModPriceList::CCriteriaProductInPriceList>(
                                       module.IDPriceList.Text(), module.IDClient.Text(), true, true),
                                   1, false);
        m_products.SetCriteria(kColumnId, std::make_unique<CCriteriaString>(product.Text(), CCriteria::kMatches), 1,
                               false);
        refused = !m_products.Find(product.Text(), ColumnKey(kColumnId));
    }
    if (refused) {
        g_formSoundSettings.PlayNotGetScanCode();
        return;
    }
    g_formSoundSettings.PlayGetScanCode();
    ShowProduct(q);
}

LRESULT CFormQuickEntry::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (wParam == kCmdScannedText) {
        OnScannedCode(reinterpret_cast<const wchar_t*>(lParam));
        return 1;
    }
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_QN_PCS && code == EN_CHANGE) {
        // Edit controls send EN_CHANGE for text set by the program too; the flag lets such changes
        // pass without working out the price again.
        if (m_quantityReaction) UpdatePriceAndFields();
        return 1;
    }
    if (id == IDC_QN_DISCOUNT && code == CBN_SELCHANGE) {
        OnDiscountChanged();
        return 1;
    }
    if (code > 1) return CFormLineEntry::OnCommand(wParam, lParam);
    switch (id) {
    case IDOK:
    case IDCANCEL: EndDialog(m_hWnd, id); return 1;
    case kCmdFirstRecord:
    case kCmdPreviousRecord:
    case kCmdNextRecord:
    case kCmdLastRecord: {
        // The distance from kCmdFirstRecord picks the letter, so the four command IDs must be
        // consecutive in this order: kCmdNextRecord, the third, gives C.
        static const wchar_t kLetters[] = L"ABCD";
        MoveDetailRecord(this, &m_products, kLetters[id - kCmdFirstRecord]);
        CFormQuickEntrySettings settings;
        if (m_products.IsOnRow()) ShowProduct(settings.GetDefaultPcs(m_products.GetField(kColumnId).GetText().Text()));
        return 1;
    }
    case 75:
        (void)ShowProperties(g_mainFrameForm, this, 0);
        // FocusEntryField reads the settings again, so an entry field just chosen on the property
        // pages gets the focus at once.
        FocusEntryField();
        return 1;
    case kCmdHideNotInPriceList: {
        CModOrder& module = OrderModule();
        // The switch belongs to the order module and is saved at once. The product shown stays as
        // it is; the filter applies from the next search or scan.
        module.HideNotInPriceList = module.HideNotInPriceList ? 0 : 1;
        (void)FormSettings().WriteText(L"Forms\\form_order_detail", L"HideNotInPriceList",
                                       module.HideNotInPriceList ? L"1" : L"0");
        CheckDlgButton(m_hWnd, kCmdHideNotInPriceList, module.HideNotInPriceList ? BST_CHECKED : BST_UNCHECKED);
        return 1;
    }
    case IDC_QN_SEARCH: Search(); return 1;
    case IDC_QN_ADD: (void)Add(0); return 1;
    case IDC_QN_NEW: (void)Add(1); return 1;
    case IDC_QN_CLEAR: Clear(); return 1;
    case IDC_QN_PICK: PickProduct(); return 1;
    default: break;
    }
    return CFormLineEntry::OnCommand(wParam, lParam);
}
