// The pages of the order document form: header (two layouts), client, summary and comment.
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>

#include "app/ShellFonts.h"
#include "clients/ActivityLinks.h"
#include "database/Criteria.h"
#include "foundation/AppName.h"
#include "foundation/DX.h"
#include "foundation/Seams.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "orders/FormOrderDetail.h"
#include "orders/FormOrderList.h"
#include "orders/ModOrder.h"
#include "orders/OrderDocumentSteps.h"
#include "resources/GridIds.h"
#include "resources/OrderFormIds.h"
#include "tables/ClientTables.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/UserTables.h"

// Moves the shared header row g_rsOrder into the controls of the document form's pages and back.
// ExchangeData(0) loads a page and ExchangeData(1) stores it, writing the row when the exchange
// reports a change. The header page first puts the order module on the document, because its
// lists, enabled controls and totals depend on the module's options. A choice or date the user
// changes goes through a handler that writes the row or asks the module, then requeries the row
// and reloads what may have changed. SharedPriceListCursor is filtered only for the length of such
// a step and must be released afterwards.
DEFINE_CLASS_RECORD_NAMED(CFormOrderDetail::CFormDetail, CFormWnd, "CFormOrderDetail::CFormDetail");
// The base named here is CFormDetail, not CFormWnd, in keeping with the real inheritance of the
// class.
DEFINE_CLASS_RECORD_NAMED(CFormOrderDetail::CFormDetailClient, CFormOrderDetail::CFormDetail,
                          "CFormOrderDetail::CFormDetailClient");
DEFINE_CLASS_RECORD_NAMED(CFormOrderDetail::CFormClient, CFormWnd, "CFormOrderDetail::CFormClient");
DEFINE_CLASS_RECORD_NAMED(CFormOrderDetail::CFormSummary, CFormWnd, "CFormOrderDetail::CFormSummary");
DEFINE_CLASS_RECORD_NAMED(CFormOrderDetail::CFormComment, CFormWnd, "CFormOrderDetail::CFormComment");

namespace {

using Ordr = CDbfOrder;

constexpr int kRowStateColumn = 2;
// The key column is what the header row stores for the cost centre; the name column is what the
// combo lists.
constexpr int kCCenterId = 7;
constexpr int kCCenterName = 8;
constexpr int kDateChangeCode = -759;  // the date picker's date-time change

// The order matters: the first kEditFields entries must be the edit controls, since ExchangeData
// hands just that many to LimitEditLengths. A new edit goes in front of the dates and kEditFields
// grows with it.
const ControlColumn kPlainFields[] = {
    {IDC_ORDER_NUMBER, Ordr::kIdOrder},          {IDC_ORDER_REFERENCE, Ordr::kIdReference},
    {IDC_ORDER_ISSUE_DATE, Ordr::kIssueDate},    {IDC_ORDER_VAT_DATE, Ordr::kVatDate},
    {IDC_ORDER_DUE_DATE, Ordr::kDueDate},        {IDC_ORDER_DELIVERY_DATE, Ordr::kDeliveryDate},
    {IDC_ORDER_PRICE_DATE, Ordr::kPriceDate},
};
// The date pickers once more, without the edits. ReloadDates refreshes these alone and OnNotify
// finds the column of a changed picker here; a date that is missing from this table would not be
// written when the user picks it.
const ControlColumn kDateFields[] = {
    {IDC_ORDER_ISSUE_DATE, Ordr::kIssueDate}, {IDC_ORDER_VAT_DATE, Ordr::kVatDate},
    {IDC_ORDER_DUE_DATE, Ordr::kDueDate},     {IDC_ORDER_DELIVERY_DATE, Ordr::kDeliveryDate},
    {IDC_ORDER_PRICE_DATE, Ordr::kPriceDate},
};
constexpr int kEditFields = 2;  // the first two plain fields are edits

// Returned by value: the pointer from Text() on the result lives until the end of the calling
// statement, so it may be passed straight to a call but not kept.
CString ResourceText(UINT id) {
    CString text;
    text.LoadResourceText(g_hInstance, id);
    return text;
}

// Off a row the text is empty, which also makes DocumentOpen false; callers can therefore ask
// without testing for a document first.
CString Header(int column) { return g_rsOrder.IsOnRow() ? g_rsOrder.GetField(column).GetText() : CString(); }
double HeaderValue(int column) { return g_rsOrder.IsOnRow() ? g_rsOrder.GetField(column).GetDouble() : 0; }
bool DocumentOpen() { return Header(kRowStateColumn).Equals(L"N"); }

CString Fixed(int decimals, int width, double value) {
    CString text;
    FormatFixed(decimals, width, value, text);
    return text;
}

std::unique_ptr<CCriteria> Equals(const wchar_t* text) {
    return std::make_unique<CCriteriaString>(text, CCriteria::kEqual);
}

// "Name - number", street, "ZIP city" of a client; the bare number when it is not found.
CString AddressBlock(const CString& idClient) {
    // A document without a transfer client, for example, gets an empty block instead of a lone
    // separator.
    if (idClient.IsEmpty()) return CString();
    // A recordset of its own, so the search does not move a cursor that other forms share.
    CRecordsetMaster clients(&g_dbfClient);
    if (!clients.Find(idClient.Text(), ColumnKey(CDbfClient::kIdClient))) return idClient;
    CString text;
    text.Format(L"%s - %s\r\n%s\r\n%s %s", clients.GetField(CDbfClient::kName).GetText().Text(), idClient.Text(),
                clients.GetField(CDbfClient::kStreet).GetText().Text(),
                clients.GetField(CDbfClient::kZip).GetText().Text(), clients.GetField(CDbfClient::kCity).GetText().Text());
    return text;
}

// The combo's items in a master's row order: the placeholder (when asked) then one item per row
// with its bookmark, from the rows that pass the master's criteria.
void FillFrom(CRecordsetMaster& rows, HWND dialog, int controlId, int nameColumn, bool placeholder) {
    CDX dx(dialog, 0);
    (void)rows.FillCombo(dx, GetDlgItem(dialog, controlId), nameColumn, placeholder ? IDS_EMPTY_CHOICE : 0,
                         CRecordset::kFillEmptyFirst | CRecordset::kFillFilterAlways);
}

void EnableItem(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

// CB_GETCURSEL gives -1 when nothing is chosen. A test for more than 0 therefore rules out both
// that case and the empty choice at index 0.
int ComboSelection(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

// The pages reach their form through the one global instance and not through a parent pointer, so
// a page placed in another form would still drive this one.
CFormOrderDetail& Form() { return g_formOrderDetail; }

// Whether the VAT date of the shown document may be edited (the module answers from the issue date).
bool VatDateEditable() {
    // The row is tested first, so the module is not asked while no document is current.
    return g_rsOrder.IsOnRow() && orderdoc::SetVatDate(0) != 0;
}

// The header row written; false (told) when it could not be.
void UpdateHeader(HWND window) {
    // The result of UpdateOrTell is dropped: the user sees the message about a refused write, and
    // the callers carry on either way.
    if (g_rsOrder.IsOnRow()) UpdateOrTell(g_rsOrder, window);
}

}  // namespace

// ---- Header page ----------------------------------------------------------------------

CFormOrderDetail::CFormDetail::CFormDetail(int templateId)
    : CFormWnd(templateId ? templateId : IDD_ORDER_HEADER, 0, 0), m_payTypes(&g_dbfPaymentType),
      m_priceLists(&g_dbfPriceList), m_deliveryTypes(&g_dbfDeliveryType), m_distrTypes(&g_dbfDistrType),
      m_costCentres(&g_dbfCCenter) {
    // Base constructors run first, so the stamp of the most derived class is the last one made.
    StampClassRecord();
    m_mode |= kModeFollowParent;
    m_contextName = "form_order_detail_detail";
}

// The page only reads this bit. The mode is given from outside, by the form, and a reload is
// needed before the controls follow a change of it.
bool CFormOrderDetail::CFormDetail::Editable() const { return (m_mode & kModeChange) != 0; }

INT_PTR CFormOrderDetail::CFormDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    // The totals are one text laid out by character widths, so they need a fixed font to line up.
    // Without one the dialog's font stays; WriteTotals sends the font again, which covers a font
    // that came into being after the dialog.
    if (g_fixedFont) SendDlgItemMessageW(m_hWnd, IDC_ORDER_TOTALS, WM_SETFONT, reinterpret_cast<WPARAM>(g_fixedFont), FALSE);
    return result;
}

// Handed to the form, so the document menu has the same state whichever page opens it.
void CFormOrderDetail::CFormDetail::OnInitMenuPopup(HMENU menu, UINT index) { Form().UpdateMenu(menu); (void)index; }

// Picks the item whose text is the type's key. No match gives -1 and so index 0, the empty choice;
// a match at index 3 selects 3. A document whose type is no longer in the table thus shows as
// having none.
void CFormOrderDetail::CFormDetail::SelectOrderType(const CString& type) {
    HWND combo = GetDlgItem(m_hWnd, IDC_ORDER_TYPE);
    int found = 0;
    if (!type.IsEmpty()) {
        const LRESULT at = SendMessageW(combo, CB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>(type.Text()));
        found = at > 0 ? static_cast<int>(at) : 0;
    }
    // CB_SETCURSEL sends no notification to the parent, so putting an old type back does not start
    // OnOrderTypeChanged again.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

// Refills every list of the page except payment types and discount lists, which depend on the
// document and are filled while it is loaded.
void CFormOrderDetail::CFormDetail::FillCombos() {
    if (!m_hWnd) return;
    m_priceLists.SetCriteria(-1, nullptr, 0, true);
    FillFrom(m_priceLists, m_hWnd, IDC_ORDER_PRICE_LIST, CDbfPriceList::kName, true);
    HWND types = GetDlgItem(m_hWnd, IDC_ORDER_TYPE);
    // Filled by hand because the text shown is the key itself. SelectOrderType searches by that
    // text and OnOrderTypeChanged reads the key back from it, so these items must not be
    // decorated.
    SendMessageW(types, CB_RESETCONTENT, 0, 0);
    SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ResourceText(IDS_EMPTY_CHOICE).Text()));
    CRecordsetMaster orderTypes(&g_dbfOrderType);
    for (bool on = orderTypes.MoveFirst(); on; on = orderTypes.MoveNext())
        SendMessageW(types, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(orderTypes.GetField(CDbfOrderType::kIdOrderType).GetText().Text()));
    SelectOrderType(Header(Ordr::kIdOrderType));
    // The starting point for a refused change: the type the combo falls back to.
    m_appliedType = Header(Ordr::kIdOrderType);
    m_deliveryTypes.SetCriteria(-1, nullptr, 0, true);
    FillFrom(m_deliveryTypes, m_hWnd, IDC_ORDER_DELIVERY, CDbfDeliveryType::kName, false);
    // The distribution table is read with the column numbers of the delivery types, here and in
    // ExchangeData, which relies on both tables keeping key and name in the same columns.
    FillFrom(m_distrTypes, m_hWnd, IDC_ORDER_DISTRIBUTION, CDbfDeliveryType::kName, true);
    FillFrom(m_costCentres, m_hWnd, IDC_ORDER_COST_CENTRE, kCCenterName, false);
}

int CFormOrderDetail::CFormDetail::Activate(CFormWnd* previous, unsigned flags) {
    // The lists come before the base's activation: ExchangeData selects by key among the items
    // present and would find nothing in an empty combo.
    FillCombos();
    return CFormWnd::Activate(previous, flags);
}

// Leaves its filter on SharedPriceListCursor, because the caller still needs the filtered rows to
// match the combo's choice; each caller lifts it with SetCriteria(-1, ...) afterwards. With refill
// false the items and the user's choice stay as they are, which a store needs since it has yet to
// read that choice.
void CFormOrderDetail::CFormDetail::FillDiscountCombo(bool refill) {
    // The discount lists of the document's price list, and unless option U those without a base.
    CRecordsetMaster& lists = SharedPriceListCursor;
    const CString priceList = Header(Ordr::kIdPriceList);
    std::unique_ptr<CCriteria> noBase;
    if (!OrderModule().HasOption(CModOrder::kOptionU)) noBase = Equals(L"");
    lists.SetCriteria(CDbfPriceList::kIdPriceListBase,
                      std::make_unique<CCriteriaString>(priceList.Text(), CCriteria::kEqual, 0, std::move(noBase)), 0,
                      false);
    if (refill) FillFrom(lists, m_hWnd, IDC_ORDER_DISCOUNT, CDbfPriceList::kName, true);
}

// Offers the payment types up to the stricter of two priority limits, the order type's and the
// client's. A negative value means no limit: 30 and -1 give 30, 30 and 20 give 20, -1 twice leaves
// all types. A document that is not open is not limited, so its stored type can still be found in
// the list.
void CFormOrderDetail::CFormDetail::FillPaymentTypes() {
    CModOrder& module = OrderModule();
    m_payTypes.SetCriteria(-1, nullptr, 0, true);
    if (!module.HasOption(CModOrder::kOptionLowerP)) {
        int limit = -1;
        for (int set : {module.OrderTypePayPriority, module.ClientPayPriority})
            if (set >= 0 && (limit < 0 || set < limit)) limit = set;
        if (limit >= 0 && DocumentOpen())
            m_payTypes.SetCriteria(CDbfPaymentType::kPriority, std::make_unique<CCriteriaInt>(limit, CCriteria::kLessOrEqual),
                                   0, false);
    }
    // Sorting needs the slot to exist; when it cannot be built the combo is filled without this
    // order. The order has consequences, as the first item is the fallback where no stored type
    // can be selected.
    if (m_payTypes.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0)
        m_payTypes.SortSlotByColumn(0, ColumnKey(CDbfPaymentType::kPriority), 0);
    FillFrom(m_payTypes, m_hWnd, IDC_ORDER_PAYMENT, CDbfPaymentType::kName, false);
}

// Requeries first, because the totals are computed by the module and the row in memory may be
// behind. Discount and action amounts are stored positive when they reduce the price and shown
// negated: with base 1000, VAT 210 and rounding 0.40 the total reads 1210.40, and a stored
// discount of 50 reads -50.00.
void CFormOrderDetail::CFormDetail::WriteTotals() {
    g_rsOrder.Requery();
    const double base = HeaderValue(Ordr::kBaseVat1) + HeaderValue(Ordr::kBaseVat2) + HeaderValue(Ordr::kBaseVat3);
    const double vat = HeaderValue(Ordr::kTotalVat1) + HeaderValue(Ordr::kTotalVat2) + HeaderValue(Ordr::kTotalVat3);
    const double rounding = HeaderValue(Ordr::kTotalRounding);
    CString text;
    // The format comes from the resources and takes six strings in this order: base, discount,
    // VAT, action, total, rounding. Text and argument list must be changed together.
    text.Format(ResourceText(IDS_ORDER_TOTALS_TEXT).Text(), Fixed(2, 9, base).Text(),
                Fixed(2, 9, -HeaderValue(Ordr::kTotalDiscount)).Text(), Fixed(2, 9, vat).Text(),
                Fixed(2, 9, -HeaderValue(Ordr::kTotalAction)).Text(), Fixed(2, 9, vat + base + rounding).Text(),
                Fixed(2, 9, rounding).Text());
    if (g_fixedFont) SendDlgItemMessageW(m_hWnd, IDC_ORDER_TOTALS, WM_SETFONT, reinterpret_cast<WPARAM>(g_fixedFont), FALSE);
    SetDlgItemTextW(m_hWnd, IDC_ORDER_TOTALS, text.Text());
}

void CFormOrderDetail::CFormDetail::EnableVatDate() {
    EnableItem(m_hWnd, IDC_ORDER_VAT_DATE, Editable() && VatDateEditable());
}

// Loads the dates alone, so text typed into the other fields but not yet stored survives. The VAT
// date is enabled anew because the module's answer depends on the issue date, which may just have
// changed.
void CFormOrderDetail::CFormDetail::ReloadDates() {
    CDX dx(m_hWnd, 0);
    g_rsOrder.ExchangeControls(dx, kDateFields, static_cast<int>(std::size(kDateFields)), 255);
    EnableVatDate();
}

// Loads or stores the page in a fixed order: module context, type options, plain fields, combos,
// then the enabled state. Gives 0 without a window, off a row or when the row could not be
// written, else 1. The order type takes no part in a store; it is changed through
// OnOrderTypeChanged.
int CFormOrderDetail::CFormDetail::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CDX dx(m_hWnd, direction);
    const bool loading = !dx.IsSaving();
    if (!g_rsOrder.IsOnRow()) {
        if (loading) g_rsOrder.ExchangeControls(dx, kPlainFields, static_cast<int>(std::size(kPlainFields)), 255);
        return 0;
    }
    // The module is shared, so it is set on this document on a store as well as on a load; the
    // options and limits asked for below must belong to this header row.
    CModOrder& module = OrderModule();
    // 1-3: the module on this document, with its type's options.
    module.SetContext(Header(Ordr::kIdVisit).Text(), Header(Ordr::kIdClient).Text(), Header(Ordr::kIdParent).Text(),
                      Header(Ordr::kIdOrder).Text(), Header(Ordr::kIdPriceList).Text(),
                      Header(Ordr::kIdDiscount).Text(), g_rsOrder.GetField(Ordr::kPriceDate).GetDateTime());
    const CString type = Header(Ordr::kIdOrderType);
    CRecordsetMaster types(&g_dbfOrderType);
    const bool typeFound = !type.IsEmpty() && types.Find(type.Text(), ColumnKey(CDbfOrderType::kIdOrderType));
    // On a store neither the type combo nor m_appliedType is touched: OnOrderTypeChanged stores
    // the page before its change is accepted and needs the old type to go back to.
    if (loading) {
        SelectOrderType(type);
        m_appliedType = type;
        if (typeFound) {
            const CString list = types.GetField(CDbfOrderType::kIdPriceList).GetText();
            module.ApplyOrderType(types.GetField(CDbfOrderType::kOptions).GetText().Text(),
                                  types.GetField(CDbfOrderType::kIdStock).GetText().Text(),
                                  types.GetField(CDbfOrderType::kStockType).GetText().Text(),
                                  list.IsEmpty() ? nullptr : list.Text());
        } else {
            module.ApplyOrderType(L"", L"", L"", L"");
        }
    }
    const bool editable = Editable();
    // 4: the plain fields.
    g_rsOrder.ExchangeControls(dx, kPlainFields, static_cast<int>(std::size(kPlainFields)), 255);
    if (loading) g_rsOrder.LimitEditLengths(dx, kPlainFields, kEditFields);
    // 5-6: price list and discount list.
    g_rsOrder.ExchangeComboByKey(dx, GetDlgItem(m_hWnd, IDC_ORDER_PRICE_LIST), Ordr::kIdPriceList, m_priceLists,
                                 CDbfPriceList::kIdPriceList);
    // Refilled on a load only. Refilling during a store would wipe the user's choice before the
    // next statement reads it.
    FillDiscountCombo(loading);
    g_rsOrder.ExchangeComboByKey(dx, GetDlgItem(m_hWnd, IDC_ORDER_DISCOUNT), Ordr::kIdDiscount, SharedPriceListCursor,
                                 CDbfPriceList::kIdPriceList);
    // Other code uses this cursor too, so the filter is taken off as soon as the combo has been
    // matched.
    SharedPriceListCursor.SetCriteria(-1, nullptr, 0, true);
    // SetContext ran before the exchange and gave the module the old discount list. For an open
    // document the module is brought in line with the one just stored.
    if (!loading && DocumentOpen() && !module.IDDiscount.Equals(Header(Ordr::kIdDiscount).Text()))
        module.IDDiscount = Header(Ordr::kIdDiscount);
    // 8: cost centre.
    g_rsOrder.ExchangeComboByKey(dx, GetDlgItem(m_hWnd, IDC_ORDER_COST_CENTRE), Ordr::kIdCCenter, m_costCentres,
                                 kCCenterId);
    // 9: payment (changed only through the module) and the totals.
    if (loading) {
        // Depends on the priorities the module holds for the document, so it must follow
        // SetContext and ApplyOrderType.
        FillPaymentTypes();
        HWND payment = GetDlgItem(m_hWnd, IDC_ORDER_PAYMENT);
        const CString stored = Header(Ordr::kIdPaymentType);
        g_rsOrder.ExchangeComboByKey(dx, payment, Ordr::kIdPaymentType, m_payTypes, CDbfPaymentType::kIdPayType);
        // Nothing is selected when the stored type is empty, was filtered out by the priority
        // limit or is gone from the table. The unfiltered recordset below tells the filtered case
        // from the other two.
        if (SendMessageW(payment, CB_GETCURSEL, 0, 0) < 0) {
            CRecordsetMaster all(&g_dbfPaymentType);
            if (!stored.IsEmpty() && all.Find(stored.Text(), ColumnKey(CDbfPaymentType::kIdPayType))) {
                // A type no longer offered still shows its name (never stored back from here).
                const CString name = all.GetField(CDbfPaymentType::kName).GetText();
                const LRESULT at = SendMessageW(payment, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.Text()));
                if (at >= 0) SendMessageW(payment, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
            } else if (!type.IsEmpty() && SendMessageW(payment, CB_GETCOUNT, 0, 0) > 0) {
                // No usable payment type although the document has an order type: the first
                // offered one is taken and set through the module. A load can therefore change the
                // document at this point.
                SendMessageW(payment, CB_SETCURSEL, 0, 0);
                // The save direction makes the exchange read the combo, which moves m_payTypes to
                // the row of the selected item.
                CDX choice(m_hWnd, CDX::kSave);
                m_payTypes.ExchangeComboBookmark(choice, payment);
                if (m_payTypes.IsOnRow())
                    (void)module.SetPaymentType(m_payTypes.GetField(CDbfPaymentType::kIdPayType).GetText().Text());
            }
        }
        // Comes after the payment type, since setting one may alter the amounts; WriteTotals
        // requeries the row and so shows the new ones.
        WriteTotals();
    }
    // 11: delivery; a stored type not listed shows the first one, stored with the next store.
    HWND delivery = GetDlgItem(m_hWnd, IDC_ORDER_DELIVERY);
    g_rsOrder.ExchangeComboByKey(dx, delivery, Ordr::kIdDeliveryType, m_deliveryTypes, CDbfDeliveryType::kIdType);
    if (loading && SendMessageW(delivery, CB_GETCURSEL, 0, 0) < 0 && SendMessageW(delivery, CB_GETCOUNT, 0, 0) > 0)
        SendMessageW(delivery, CB_SETCURSEL, 0, 0);
    // 12: distribution.
    g_rsOrder.ExchangeComboByKey(dx, GetDlgItem(m_hWnd, IDC_ORDER_DISTRIBUTION), Ordr::kIdDistrType, m_distrTypes,
                                 CDbfDeliveryType::kIdType);
    // Runs after the exchange because it looks at the type's options in the module and at the
    // price list in the header row.
    EnableControls(editable ? 1 : 0);
    // 13: the header row written when anything changed.
    if (!loading && dx.IsChanged()) return g_rsOrder.UpdateIfExchanged(dx) ? 1 : 0;
    return 1;
}

// The base treats the controls as a whole and the lines below then set the exceptions, so the base
// call must stay first. A control is enabled only when the caller asks for it, the page is in
// change mode and its own rule agrees.
void CFormOrderDetail::CFormDetail::EnableControls(int enable) {
    CFormWnd::EnableControls(enable);
    if (!m_hWnd) return;
    CModOrder& module = OrderModule();
    const bool editable = enable && Editable();
    for (int id : {IDC_ORDER_DELIVERY_DATE, IDC_ORDER_PRICE_DATE, IDC_ORDER_REFERENCE, IDC_ORDER_TYPE,
                   IDC_ORDER_COST_CENTRE})
        EnableItem(m_hWnd, id, editable);
    // The dates that may be changed.
    EnableItem(m_hWnd, IDC_ORDER_ISSUE_DATE, module.ChangeIssueDate && editable);
    EnableItem(m_hWnd, IDC_ORDER_DUE_DATE, module.ChangeDueDate && editable);
    EnableItem(m_hWnd, IDC_ORDER_VAT_DATE, editable && VatDateEditable());
    // The options of the type and the price lock.
    EnableItem(m_hWnd, IDC_ORDER_PAYMENT, !module.HasOption(CModOrder::kOptionLowerP) && editable);
    // With prices locked the price list stays open while the document has none, so a first one can
    // still be chosen; after that it is fixed. The discount list has no such exception.
    EnableItem(m_hWnd, IDC_ORDER_PRICE_LIST,
               editable && (!module.DisablePriceChange || Header(Ordr::kIdPriceList).IsEmpty()));
    EnableItem(m_hWnd, IDC_ORDER_DISCOUNT, !module.DisablePriceChange && editable);
    EnableItem(m_hWnd, IDC_ORDER_DELIVERY, !module.HasOption(CModOrder::kOptionLowerD) && editable);
    EnableItem(m_hWnd, IDC_ORDER_DISTRIBUTION, !module.HasOption(CModOrder::kOptionLowerS) && editable);
}

// The payment type is not written by the page: the module decides and may move dates and amounts
// with it. On success only dates and totals are reloaded, which leaves unsaved text in the other
// fields alone.
void CFormOrderDetail::CFormDetail::OnPaymentTypeChanged() {
    HWND payment = GetDlgItem(m_hWnd, IDC_ORDER_PAYMENT);
    CDX dx(m_hWnd, CDX::kSave);
    m_payTypes.ExchangeComboBookmark(dx, payment);
    // Without a row behind the selected item the key stays empty, and the choice is handled like a
    // refused one.
    const CString chosen = m_payTypes.IsOnRow() ? m_payTypes.GetField(CDbfPaymentType::kIdPayType).GetText() : CString();
    if (!chosen.IsEmpty() && OrderModule().SetPaymentType(chosen.Text())) {
        g_rsOrder.Requery();
        ReloadDates();
        WriteTotals();
        return;
    }
    // Refused: the stored type again, or the first offered one when it is not offered.
    g_rsOrder.Requery();
    CDX load(m_hWnd, 0);
    g_rsOrder.ExchangeComboByKey(load, payment, Ordr::kIdPaymentType, m_payTypes, CDbfPaymentType::kIdPayType);
    if (SendMessageW(payment, CB_GETCURSEL, 0, 0) < 0) SendMessageW(payment, CB_SETCURSEL, 0, 0);
}

// Stores the page, lets the module change the type and reloads. Two refusals put the applied type
// back into the combo: the check for another open document, where a nonzero answer means stop, and
// ChangeOrderType itself.
void CFormOrderDetail::CFormDetail::OnOrderTypeChanged() {
    const int at = ComboSelection(m_hWnd, IDC_ORDER_TYPE);
    CString type;
    // Index 0 is the empty choice and -1 is no selection; both leave the type empty.
    if (at > 0) type = GetComboItemText(GetDlgItem(m_hWnd, IDC_ORDER_TYPE), at);
    (void)ExchangeData(1);
    if (DocumentOpen() &&
        CheckOnlyOneOpenDocument(Header(Ordr::kIdOrder).Text(), type.Text(), m_hWnd, 1)) {
        SelectOrderType(m_appliedType);
        return;
    }
    if (!orderdoc::ChangeOrderType(m_hWnd, type.Text())) {
        SelectOrderType(m_appliedType);
        return;
    }
    // From here on this is the type a later refusal returns to. The payment limit and the user
    // fields may differ for the new type, hence the refills before the reload.
    m_appliedType = type;
    FillPaymentTypes();
    Form().UpdateUserFieldPage();
    (void)ExchangeData(0);
}

// Three outcomes: Cancel takes the stored list back into the combo, No stores the new list and
// leaves the lines' prices alone, Yes also reprices the lines.
void CFormOrderDetail::CFormDetail::OnPriceListChanged() {
    const int answer = seams::ShowMessageBox(m_hWnd, ResourceText(IDS_ORDER_ASK_REPRICE).Text(), GetApplicationName(),
                                             MB_YESNOCANCEL | MB_ICONQUESTION);
    HWND combo = GetDlgItem(m_hWnd, IDC_ORDER_PRICE_LIST);
    if (answer != IDYES && answer != IDNO) {
        CDX load(m_hWnd, 0);
        g_rsOrder.ExchangeComboByKey(load, combo, Ordr::kIdPriceList, m_priceLists, CDbfPriceList::kIdPriceList);
        return;
    }
    CDX store(m_hWnd, CDX::kSave);
    g_rsOrder.ExchangeComboByKey(store, combo, Ordr::kIdPriceList, m_priceLists, CDbfPriceList::kIdPriceList);
    // The row must hold the new price list before FillDiscountCombo, which reads it from the
    // header to decide which discount lists belong to it.
    UpdateHeader(m_hWnd);
    FillDiscountCombo(true);
    CDX load(m_hWnd, 0);
    g_rsOrder.ExchangeComboByKey(load, GetDlgItem(m_hWnd, IDC_ORDER_DISCOUNT), Ordr::kIdDiscount, SharedPriceListCursor,
                                 CDbfPriceList::kIdPriceList);
    SharedPriceListCursor.SetCriteria(-1, nullptr, 0, true);
    if (answer != IDYES) return;
    (void)ExchangeData(1);
    // The store just made called SetContext with the new price list, so the module reprices by
    // that one. Totals come after the lines because they are built from them, and the load then
    // shows both.
    CModOrder& module = OrderModule();
    module.RepriceAllLines(m_hWnd, 1);
    module.RecalcTotals();
    (void)ExchangeData(0);
}

// The filter is set without refilling, so the user's choice stays in the combo while the module
// checks it, and is lifted before a message box can let other code run.
void CFormOrderDetail::CFormDetail::OnDiscountChanged() {
    FillDiscountCombo(false);
    const int allowed = OrderModule().CheckDiscountListForClient(m_hWnd, IDC_ORDER_DISCOUNT);
    SharedPriceListCursor.SetCriteria(-1, nullptr, 0, true);
    // Nothing has been stored yet, so a plain load brings the former discount list back.
    if (!allowed) {
        (void)seams::ShowMessageBox(m_hWnd, ResourceText(IDS_ORDER_DISCOUNT_NOT_ALLOWED).Text(), GetApplicationName(),
                                    MB_OK | MB_ICONERROR);
        (void)ExchangeData(0);
        return;
    }
    // Any answer but Yes leaves the chosen list in the combo without writing it here; the next
    // store of the page takes it along. Yes stores first, since the discount applied to the
    // document is then read from the header row.
    if (seams::ShowMessageBox(m_hWnd, ResourceText(IDS_ORDER_ASK_DOCUMENT_DISCOUNT).Text(), GetApplicationName(),
                              MB_YESNO) != IDYES)
        return;
    (void)ExchangeData(1);
    (void)OrderModule().SetDocumentDiscount(m_hWnd, Header(Ordr::kIdDiscount).Text());
    (void)ExchangeData(0);
}

LRESULT CFormOrderDetail::CFormDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Sent for a choice the user makes, not for a selection set by code, so the handlers may reset
    // these combos without being called again.
    if (HIWORD(wParam) == CBN_SELENDOK) {
        switch (LOWORD(wParam)) {
        case IDC_ORDER_PAYMENT: OnPaymentTypeChanged(); return 1;
        case IDC_ORDER_TYPE: OnOrderTypeChanged(); return 1;
        case IDC_ORDER_PRICE_LIST: OnPriceListChanged(); return 1;
        case IDC_ORDER_DISCOUNT: OnDiscountChanged(); return 1;
        case IDC_ORDER_DELIVERY:
        // Delivery and distribution carry amounts of their own in the header, so the choice is
        // stored, the totals are recomputed from it and the page is loaded again.
        case IDC_ORDER_DISTRIBUTION:
            (void)ExchangeData(1);
            OrderModule().RecalcTotals();
            (void)ExchangeData(0);
            return 1;
        default: break;
        }
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

// Writes a picked date at once, runs the follow-up that belongs to it and shows what the dates
// became. Due date and price date have no follow-up.
LRESULT CFormOrderDetail::CFormDetail::OnNotify(WPARAM wParam, NMHDR* header) {
    // The notification code is unsigned in NMHDR, so the negative constant is cast before the
    // comparison.
    if (!header || header->code != static_cast<UINT>(kDateChangeCode) || !g_rsOrder.IsOnRow())
        return CFormWnd::OnNotify(wParam, header);
    const int id = static_cast<int>(header->idFrom);
    int column = -1;
    for (const ControlColumn& date : kDateFields)
        if (date.controlId == id) column = date.column;
    // A picker that is not one of the header's dates is left to the base class.
    if (column < 0) return CFormWnd::OnNotify(wParam, header);
    CDateTime picked;
    // The kind is taken from the stored value before the picker is read, so the new date starts
    // out as the same kind as the old one.
    picked.SetKind(g_rsOrder.GetField(column).GetDateTime().Kind());
    // A picker without a date does not answer GDT_VALID. The row is then left alone, and the
    // reload at the end puts the stored date back into the control.
    if (picked.ReadFromPicker(header->hwndFrom) == GDT_VALID) {
        g_rsOrder.GetField(column).SetDateTime(picked);
        UpdateHeader(m_hWnd);
    }
    switch (id) {
    case IDC_ORDER_DELIVERY_DATE: orderdoc::UpdateDates(1); break;
    case IDC_ORDER_ISSUE_DATE:
        // The issue date decides about the VAT date, so that is set after the other dates have
        // been updated.
        orderdoc::UpdateDates(0);
        (void)orderdoc::SetVatDate(1);
        break;
    case IDC_ORDER_VAT_DATE: orderdoc::ClampVatDate(); break;
    default: break;
    }
    // The steps above may have changed further dates in the table; without the requery the pickers
    // would show the former ones.
    g_rsOrder.Requery();
    ReloadDates();
    return 0;
}

// ---- Header page with the client block ---------------------------------------------------

CFormOrderDetail::CFormDetailClient::CFormDetailClient() : CFormDetail(IDD_ORDER_HEADER_CLIENT) { StampClassRecord(); }

int CFormOrderDetail::CFormDetailClient::ExchangeData(int direction) {
    // The block is display text and is not stored. It is also written off a row, where Header
    // gives an empty number and the block is cleared.
    if (m_hWnd && direction == 0) SetDlgItemTextW(m_hWnd, IDC_ORDER_CLIENT_BLOCK, AddressBlock(Header(Ordr::kIdClient)).Text());
    return CFormDetail::ExchangeData(direction);
}

// ---- Client page -----------------------------------------------------------------------

CFormOrderDetail::CFormClient::CFormClient() : CFormWnd(IDD_ORDER_CLIENT, 0, 0) {
    StampClassRecord();
    m_mode |= kModeFollowParent;
    m_contextName = "form_order_detail_client";
}

INT_PTR CFormOrderDetail::CFormClient::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    return CFormWnd::OnInitDialog(wParam, creation);
}

void CFormOrderDetail::CFormClient::OnInitMenuPopup(HMENU menu, UINT) { Form().UpdateMenu(menu); }

// The three addresses are built on a load only; the one thing a store can change is the transfer
// client, by way of its tick box.
int CFormOrderDetail::CFormClient::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CDX dx(m_hWnd, direction);
    if (!dx.IsSaving()) {
        const CString idClient = Header(Ordr::kIdClient);
        const CString idParent = Header(Ordr::kIdParent);
        SetDlgItemTextW(m_hWnd, IDC_ORDER_DELIVERY_ADDRESS, AddressBlock(idClient).Text());
        // The invoicing address: the client's own billing fields, each empty one from the parent
        // client (when there is one), else from the client's own address.
        CString parts[4];
        CRecordsetMaster clients(&g_dbfClient);
        if (!idClient.IsEmpty() && clients.Find(idClient.Text(), ColumnKey(CDbfClient::kIdClient))) {
            // Both tables list name, street, city, ZIP in the same order, because index i of one
            // stands in for index i of the other. The printed text puts ZIP before city, hence
            // parts[3] ahead of parts[2] below.
            static const int kBilling[4] = {CDbfClient::kParentName, CDbfClient::kParentStreet, CDbfClient::kParentCity,
                                            CDbfClient::kParentZip};
            static const int kOwn[4] = {CDbfClient::kName, CDbfClient::kStreet, CDbfClient::kCity, CDbfClient::kZip};
            CString own[4];
            for (int i = 0; i < 4; ++i) {
                parts[i] = clients.GetField(kBilling[i]).GetText();
                own[i] = clients.GetField(kOwn[i]).GetText();
            }
            // A second recordset, so looking up the parent does not move clients off its row.
            CRecordsetMaster parents(&g_dbfClient);
            const bool parent = !idParent.IsEmpty() && parents.Find(idParent.Text(), ColumnKey(CDbfClient::kIdClient));
            // Decided field by field: with a billing name of its own but no street, the client's
            // block shows its own name and the parent's street. A parent that is found also
            // supplies its empty fields; the client's own address is used only when there is no
            // parent row.
            for (int i = 0; i < 4; ++i)
                if (parts[i].IsEmpty()) parts[i] = parent ? parents.GetField(kOwn[i]).GetText() : own[i];
        }
        CString invoice;
        invoice.Format(L"%s - %s\r\n%s\r\n%s %s", parts[0].Text(), idParent.Text(), parts[1].Text(), parts[3].Text(),
                       parts[2].Text());
        SetDlgItemTextW(m_hWnd, IDC_ORDER_INVOICE_ADDRESS, invoice.Text());
        SetDlgItemTextW(m_hWnd, IDC_ORDER_TRANSFER_CLIENT, AddressBlock(Header(Ordr::kIdClientTransfer)).Text());
    }
    g_rsOrder.ExchangeCheckNotEmpty(dx, IDC_ORDER_TRANSFER, Ordr::kIdClientTransfer);
    EnableWindow(GetDlgItem(m_hWnd, IDC_ORDER_TRANSFER), (m_mode & kModeChange) ? TRUE : FALSE);
    if (dx.IsSaving() && dx.IsChanged() && g_rsOrder.IsOnRow()) return g_rsOrder.UpdateIfExchanged(dx) ? 1 : 0;
    return 1;
}

// The stored value decides what a click means, not the box: a filled transfer client is cleared,
// an empty one is chosen from the client list.
LRESULT CFormOrderDetail::CFormClient::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_ORDER_TRANSFER && HIWORD(wParam) == BN_CLICKED && g_rsOrder.IsOnRow()) {
        if (!Header(Ordr::kIdClientTransfer).IsEmpty()) {
            (void)ExchangeData(1);  // the unticked box clears the transfer client
        } else {
            CString chosen;
            // When the list is left without a choice nothing is written, and the load that follows
            // sets the box back to the stored state.
            if (ChooseClient(false, &chosen) == 1 && !chosen.IsEmpty()) {
                g_rsOrder.GetField(Ordr::kIdClientTransfer).SetText(chosen.Text());
                UpdateHeader(m_hWnd);
            }
        }
        (void)ExchangeData(0);
        return 1;
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

// ---- Summary page ------------------------------------------------------------------------

CFormOrderDetail::CFormSummary::CFormSummary() : CFormWnd(IDD_ORDER_SUMMARY, 0, 0) {
    StampClassRecord();
    m_mode |= kModeFollowParent;
    m_contextName = "form_order_detail_summary";
}

INT_PTR CFormOrderDetail::CFormSummary::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    m_mainControl = GetDlgItem(m_hWnd, IDC_ORDER_SUMMARY);
    return result;
}

void CFormOrderDetail::CFormSummary::OnInitMenuPopup(HMENU menu, UINT) { Form().UpdateMenu(menu); }

// Builds the text from the tables and the module without touching a window, so it can be used
// apart from the page. The row is requeried first to pick up totals the module has written.
CString OrderSummaryText() {
    if (!g_rsOrder.IsOnRow()) return CString();
    g_rsOrder.Requery();
    CModOrder& module = OrderModule();
    // 2: the lines and their quantity (delivered under option D of the document's type).
    const CString idOrder = Header(Ordr::kIdOrder);
    bool delivered = false;
    CRecordsetMaster types(&g_dbfOrderType);
    const CString type = Header(Ordr::kIdOrderType);
    if (!type.IsEmpty() && types.Find(type.Text(), ColumnKey(CDbfOrderType::kIdOrderType))) {
        const CString options = types.GetField(CDbfOrderType::kOptions).GetText();
        // The search starts at the third character, so a D in the first two does not count: "D0A"
        // sums the ordered pieces, "00D" the delivered ones.
        for (int i = 2; i < options.Length(); ++i) delivered = delivered || options[i] == L'D';
    }
    CRecordsetMaster lines(&g_dbfOrderDetail);
    lines.SetCriteria(CDbfOrderDetail::kIdOrder, Equals(idOrder.Text()), 0, false);
    int count = 0;
    double quantity = 0;
    for (bool on = lines.MoveFirst(true); on; on = lines.MoveNext(true)) {
        ++count;
        quantity += lines.GetField(delivered ? CDbfOrderDetail::kDeliveredPcs : CDbfOrderDetail::kOrderPcs).GetDouble();
    }
    // 3: base, VAT, total.
    const double base = HeaderValue(Ordr::kBaseVat1) + HeaderValue(Ordr::kBaseVat2) + HeaderValue(Ordr::kBaseVat3);
    const double vat = HeaderValue(Ordr::kTotalVat1) + HeaderValue(Ordr::kTotalVat2) + HeaderValue(Ordr::kTotalVat3);
    const double rounding = HeaderValue(Ordr::kTotalRounding);
    // 4: the VAT breakdown.
    CString rates[3];
    // The rates are asked for the document's VAT date, so a document keeps the rates of its own
    // time.
    module.GetVatClassRateTexts(rates[0], rates[1], rates[2], g_rsOrder.GetField(Ordr::kVatDate).GetDateTime());
    static const int kBases[3] = {Ordr::kBaseVat1, Ordr::kBaseVat2, Ordr::kBaseVat3};
    static const int kVats[3] = {Ordr::kTotalVat1, Ordr::kTotalVat2, Ordr::kTotalVat3};
    const CString vatLabel = ResourceText(IDS_ORDER_VAT_LABEL);
    std::wstring breakdown;
    for (int k = 0; k < 3; ++k) {
        // A VAT class without a base gets no line, so the breakdown has from none to three lines,
        // each with its own line break in front.
        if (HeaderValue(kBases[k]) == 0) continue;
        CString rate;
        rate.Format(L"%5s", rates[k].Text());
        // The trimmed copy serves the comparison only; the printed rate is padded to five
        // characters, so "21" gives three spaces and "21%".
        CString trimmed = rates[k];
        trimmed.TrimLeft();
        trimmed.TrimRight();
        breakdown += L"\r\n";
        breakdown += vatLabel.Text();
        breakdown += rate.Text();
        breakdown += L"%";
        breakdown += Fixed(2, 10, HeaderValue(kBases[k])).Text();
        // The VAT amount is left out in one case, the first class at rate 0, where the line ends
        // after the base. The other two classes print it even when it is zero.
        if (k > 0 || !trimmed.Equals(L"0")) breakdown += Fixed(2, 12, HeaderValue(kVats[k])).Text();
    }
    CString sum = Fixed(3, 11, quantity);
    sum.TrimNumber();
    CString text;
    // Sixteen strings in the order the resource text expects them, the ready breakdown being the
    // eighth. Numbers are turned into text beforehand, so the placeholders must be string ones.
    text.Format(ResourceText(IDS_ORDER_SUMMARY_TEXT).Text(), Fixed(2, 11, HeaderValue(Ordr::kTotalDetail)).Text(),
                Fixed(2, 11, HeaderValue(Ordr::kTotalVatDetail)).Text(), Fixed(2, 10, HeaderValue(Ordr::kDeliveryBase)).Text(),
                Fixed(2, 11, HeaderValue(Ordr::kDeliveryVat)).Text(), Fixed(2, 9, HeaderValue(Ordr::kDistrBase)).Text(),
                Fixed(2, 11, HeaderValue(Ordr::kDistrVat)).Text(), Fixed(0, 14, HeaderValue(Ordr::kPaymentDiscount)).Text(),
                breakdown.c_str(), Fixed(2, 11, base).Text(), Fixed(2, 11, vat).Text(), Fixed(2, 11, rounding).Text(),
                Fixed(2, 11, base + vat + rounding).Text(), Fixed(2, 9, -HeaderValue(Ordr::kTotalDiscount)).Text(),
                Fixed(2, 11, -HeaderValue(Ordr::kTotalAction)).Text(), Fixed(0, 4, count).Text(), sum.Text());
    return text;
}

int CFormOrderDetail::CFormSummary::ExchangeData(int direction) {
    // There is nothing to store, so a save counts as done, and so does a call before the window
    // exists.
    if (!m_hWnd || direction != 0) return 1;
    if (g_fixedFont) SendDlgItemMessageW(m_hWnd, IDC_ORDER_SUMMARY, WM_SETFONT, reinterpret_cast<WPARAM>(g_fixedFont), FALSE);
    SetDlgItemTextW(m_hWnd, IDC_ORDER_SUMMARY, OrderSummaryText().Text());
    return 1;
}

// ---- Comment page --------------------------------------------------------------------------

CFormOrderDetail::CFormComment::CFormComment() : CFormWnd(IDD_ORDER_COMMENT, 0, 0) {
    StampClassRecord();
    m_mode |= kModeFollowParent;
    m_contextName = "form_order_comment";
}

INT_PTR CFormOrderDetail::CFormComment::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    m_mainControl = GetDlgItem(m_hWnd, IDC_ORDER_COMMENT);
    return result;
}

// Returns 0 without a window or when the write is refused. An unchanged comment, or one without a
// header row, counts as stored.
int CFormOrderDetail::CFormComment::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CDX dx(m_hWnd, direction);
    HWND edit = GetDlgItem(m_hWnd, IDC_ORDER_COMMENT);
    g_rsOrder.ExchangeEditText(dx, edit, Ordr::kComment);
    if (!dx.IsSaving()) {
        static const ControlColumn kComment[] = {{IDC_ORDER_COMMENT, Ordr::kComment}};
        // The limit comes from the column, so the user cannot type more than the table can hold.
        g_rsOrder.LimitEditLengths(dx, kComment, 1);
        // Read-only instead of disabled: a long comment can still be scrolled, selected and copied
        // in a closed document.
        SendMessageW(edit, EM_SETREADONLY, (m_mode & kModeChange) ? FALSE : TRUE, 0);
        return 1;
    }
    if (dx.IsChanged() && g_rsOrder.IsOnRow()) return g_rsOrder.UpdateIfExchanged(dx) ? 1 : 0;
    return 1;
}
