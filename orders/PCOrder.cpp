/*
 * Prints one order as lines of text. The constructor narrows the shared order-line cursor to the
 * document and attaches it to one of three column layouts; RenderPage then draws the header, the
 * rows that fit and, once no row is left, the end block, with title and footer below. Each step
 * writes at m_line and moves it on, so the order of the calls decides where things land.
 * GetCellText works out the computed cells, while BeginRowDetails and PrintRowDetails print what
 * hangs on a row. The columns and the end-block flag are file-wide, so two printouts cannot be
 * rendered side by side.
 */
#include "orders/PCOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/Configuration.h"
#include "app/CurrentUser.h"
#include "app/PrintRsContext.h"
#include "database/Criteria.h"
#include "database/Replication.h"
#include "foundation/DX.h"
#include "foundation/DateTime.h"
#include "foundation/PropertyString.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "orders/ModOrder.h"
#include "products/Currency.h"
#include "products/ProductServices.h"
#include "resources/OrderPrintIds.h"
#include "tables/ClientTables.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/UserTables.h"

DEFINE_CLASS_RECORD_NAMED(CFormOrderDetail::CPCOrder, CPrintContextText, "CFormOrderDetail::CPCOrder");

namespace {

using Ordr = CDbfOrder;
using Line = CDbfOrderDetail;
using Item = CDbfOrderDetailItem;
using Prod = CDbfProduct;
using PCOrder = CFormOrderDetail::CPCOrder;

constexpr wchar_t kOrderSettings[] = L"Forms\\form_order_detail";
// BuildTitle reads this column: "N" puts the proposal prefix before the title, "S" the
// cancellation prefix.
constexpr int kRowState = 2;
constexpr int kProductLookup = 0xFF;
// Columns the table classes name no constant for.
constexpr int kCliEmail = 23, kCliTel = 25, kCliMobileTel = 26, kCliIco = 30, kCliDic = 31, kCliContactPerson = 32,
              kCliBankId = 34, kCliAccount = 35, kCliIcdph = 56;
constexpr int kUserPhone = 20, kUserMobile = 21;
constexpr int kCostCentreId = 7, kCostCentreName = 8;

// Items of the label list.
enum : size_t {
    // Positions in the "Fields" text after it is split at construction, so a changed text must
    // keep its items in this order. Position 7 has no name here, but it still has to be present.
    // Label gives empty text for a position past the end.
    kLabelSupplier = 0, kLabelCustomer = 1, kLabelRecipient = 2, kLabelIco = 3, kLabelDic = 4, kLabelIcdph = 5,
    kLabelBank = 6, kLabelBase12 = 8, kLabelBase3 = 9, kLabelVat12 = 10, kLabelVat3 = 11, kLabelDiscount = 12,
    kLabelTotal = 13, kLabelPaidInCash = 14, kLabelStamp = 15, kLabelClientNumber = 16, kLabelRounding = 17,
    kLabelPaymentDiscount = 18,
};

// The end block's money part printed on some page of the running printout: it gets one
// continuation page at most.
bool g_endBlockDone = false;

GridColumn Field(int field) { return GridColumnOf(static_cast<uint16_t>(field)); }
GridColumn Number(int field) {
    return GridColumnOf(static_cast<uint16_t>(field), static_cast<unsigned>(GridColumn::kKindText) |
                                                          GridColumn::kFlagRight | GridColumn::kFlagTrimZeros);
}
// The value comes from the product row found through the line's product ID, not from the order
// line itself.
GridColumn Product(int field, unsigned flags = 0) {
    return GridColumnOf(LookupField(kProductLookup, field), static_cast<unsigned>(GridColumn::kKindText) | flags,
                        Line::kIdProduct);
}
// The text comes from GetCellText, which goes by the column's index; the field given here plays no
// part in it.
GridColumn Computed() {
    return GridColumnOf(Line::kIdProduct, static_cast<unsigned>(GridColumn::kKindComputed) | GridColumn::kFlagRight);
}

// One column set for the three layouts (they agree by index); the quantity column is set per printout.
GridColumn g_columns[PCOrder::kColumnCount];

// The three descriptors hold the address of g_columns, so filling the array in place changes all
// the layouts at once. It has to run before a layout is attached.
void BuildColumns(int quantityField) {
    // The position in this list is the column's index, counted from 0: the quantity is 5, the base
    // 13 and the VAT amount 16. The order lists below and the switch in GetCellText go by these
    // indexes, so a column put in the middle shifts them all.
    const GridColumn columns[PCOrder::kColumnCount] = {
        Number(Line::kLine), Field(Line::kIdProduct), Product(Prod::kName), Product(Prod::kComment),
        Product(Prod::kNickname), Number(quantityField), Product(Prod::kPackaging), Field(Line::kComment),
        Computed(), Product(Prod::kCode), Product(Prod::kEuPrice, GridColumn::kFlagRight | GridColumn::kFlagTrimZeros),
        Computed(), Computed(), Number(Line::kBase), Computed(), Computed(), Number(Line::kTotalVat), Computed(),
        Computed(), Computed(), Computed(),
    };
    std::copy(std::begin(columns), std::end(columns), g_columns);
}

// Indexes into g_columns in the order of printing, closed by kOrderEnd. This one shows line
// number, product ID, name, quantity and packaging; the other two put their amounts after these
// and the line's comment last.
const unsigned char kOrderNoPrice[] = {0, 1, 2, 5, 6, GridDescriptor::kOrderEnd};
const unsigned char kOrderNoVat[] = {0, 1, 2, 5, 6, 11, 13, 7, GridDescriptor::kOrderEnd};
const unsigned char kOrderFull[] = {0, 1, 2, 5, 6, 15, 18, 16, 19, 7, GridDescriptor::kOrderEnd};

// The second value is how many of the shared columns a layout has. 10 stops before the product's
// EU price at index 10, and 15 stops before the VAT amount at 16, so the columns with prices or
// VAT must stay behind those limits.
GridDescriptor g_noPrice = {IDS_ORDER_PRINT_LAYOUT_NO_PRICE, 10, g_columns, kOrderNoPrice, 0, 0, 0, 0, 0, 0, 0};
GridDescriptor g_noVat = {IDS_ORDER_PRINT_LAYOUT_NO_VAT, 15, g_columns, kOrderNoVat, 0, 0, 0, 0, 0, 0, 0};
GridDescriptor g_full = {IDS_ORDER_PRINT_LAYOUT, PCOrder::kColumnCount, g_columns, kOrderFull, 0, 0, 0, 0, 0, 0, 0};

CString Printing(UINT id, const wchar_t* key) { return CPrintContextText::GetPrintingText(id, key); }

std::vector<CString> SplitList(const CString& list) {
    CPropertyString items;
    items.Parse(list.Text());
    std::vector<CString> out;
    for (int i = 0; i < items.GetCount(); ++i) out.push_back(items[i]);
    return out;
}

CString Joined(std::initializer_list<CString> parts) {
    CString out;
    for (const CString& part : parts) out.AppendString(part);
    return out;
}

// The format with its first "%s" (or "%d") filled with the text, whatever its length.
CString FillIn(const CString& format, const CString& value) {
    const wchar_t* text = format.Text();
    const wchar_t* at = wcsstr(text, L"%s");
    const wchar_t* number = wcsstr(text, L"%d");
    // The earlier of the two placeholders is the one filled. When there is no "%s", the pointer
    // takes the "%d", or null when that is missing too.
    if (!at || (number && number < at)) at = number;
    // A format without a placeholder comes back untouched, its "%%" included.
    if (!at) return format;
    CString out(text, static_cast<int>(at - text));
    out.AppendString(value);
    // Skips the two characters of the placeholder.
    out.AppendText(at + 2);
    // A "%%" left in the format is one percent sign on the page.
    std::wstring result(out.Text());
    // The search goes on one place after the sign that was kept, so that it is not paired again:
    // "%%%%" ends as "%%".
    for (size_t p = result.find(L"%%"); p != std::wstring::npos; p = result.find(L"%%", p + 1)) result.erase(p, 1);
    return CString(result.c_str());
}

CString Fixed(double value, int decimals) {
    CString text;
    FormatFixed(decimals, 0, value, text);
    return text;
}
CString FixedTrimmed(double value, int decimals) {
    CString text = Fixed(value, decimals);
    text.TrimNumber();
    return text;
}
// Two to four decimals, the zeros after the second dropped.
CString Quantity(double value, int decimals) {
    CString text;
    FormatQuantity(decimals, 0, value, text);
    // Blanks at the end would count as part of the text and push the digits away from the edge of
    // a right-aligned cell.
    std::wstring trimmed(text.Text());
    while (!trimmed.empty() && trimmed.back() == L' ') trimmed.pop_back();
    return CString(trimmed.c_str());
}

CString DayText(const CDateTime& date) {
    if (!date.IsValid()) return CString();
    const SYSTEMTIME& t = date.Time();
    wchar_t text[32];
    // Day and month carry no leading zero: the fifth of March 2024 is "5.3.2024".
    swprintf(text, 32, L"%u.%u.%u", t.wDay, t.wMonth, t.wYear);
    return CString(text);
}

// A date field's text as far as its first blank (the date part); nothing without a blank.
CString DatePart(const CString& text) {
    const int blank = text.FindChar(L' ');
    return blank < 0 ? CString() : CString(text.Text(), blank);
}

CString Trim(const CString& text) {
    std::wstring s(text.Text());
    const size_t first = s.find_first_not_of(L' ');
    if (first == std::wstring::npos) return CString();
    const size_t last = s.find_last_not_of(L' ');
    return CString(s.substr(first, last - first + 1).c_str());
}

// A cursor that stands on no row gives empty text, so callers can print a field without asking
// first whether the lookup worked.
CString FieldText(CRecordset& rs, int column) { return rs.IsOnRow() ? rs.GetField(column).GetText() : CString(); }

// "Account/BankID", or empty when both are.
CString BankText(const CString& account, const CString& bank) {
    CString text = Joined({account, CString(L"/"), bank});
    // A lone part keeps the slash: account "123" without a bank gives "123/".
    return text.Equals(L"/") ? CString() : text;
}

// The configuration's values of the names "<base>1", "<base>2", … up to the first missing one,
// each followed by ";".
CString NumberedConfigValues(const char* base, int limit) {
    CString list;
    for (int n = 1; n <= limit; ++n) {
        char name[32];
        snprintf(name, sizeof(name), "%s%d", base, n);
        const wchar_t* value = GetConfigValueByName(name, nullptr, 1);
        // A gap ends the list: with numbers 1 and 3 present, the value of 3 is not reached. A
        // value that is there but empty does not end it and adds a bare ";".
        if (!value) break;
        list.AppendText(value);
        list.AppendText(L";");
    }
    return list;
}

bool HasText(const std::vector<CString>& items) {
    for (const CString& item : items)
        if (!item.IsEmpty()) return true;
    return false;
}

}  // namespace

CString OrderPrintText() {
    CString text;
    // The text stored under this key is the one the property page at the end writes, and it takes
    // precedence over the configuration.
    if (FormSettings().ReadText(kOrderSettings, L"OrderText", text)) return text;
    const wchar_t* first = GetConfigValueByName("OrderText1", L"", 1);
    CString list(first ? first : L"");
    // Both configuration items get their ";" even when empty, so "A" with no second text gives
    // "A;;". RenderHeader asks HasText before printing, which keeps a list of empty items off the
    // page.
    list.AppendText(L";");
    const wchar_t* second = GetConfigValueByName("OrderText2", L"", 1);
    list.AppendText(second ? second : L"");
    list.AppendText(L";");
    return list;
}

CString OrderPrintFooter() {
    CString text;
    // Stored text first, as for the order text; otherwise the numbered configuration values, 99 at
    // most.
    if (FormSettings().ReadText(kOrderSettings, L"Footer", text)) return text;
    return NumberedConfigValues("Footer", 99);
}

// ---- Construction -------------------------------------------------------------------------------

PCOrder::CPCOrder(CFormOrderDetail* form, int proposal, CModOrder& module)
    : CPrintContextText(L"print_order"), m_form(form), m_module(module), m_proposal(proposal), m_products(&g_dbfProduct) {
    StampClassRecord();
    // Split once here, so that Label is a plain index into the vector for the rest of the
    // printout.
    m_labels = SplitList(Printing(IDS_ORDER_PRINT_FIELDS, L"Fields"));
    // Two sets of letters steer the printout. Option looks in this copy of the print options,
    // which switch frames, supplier, signature and the like, while m_module.HasOption asks the
    // module for letters that choose quantity, prices and heading.
    m_options = module.PrintOptions;

    // Option D prints delivered instead of ordered pieces. The same field feeds the quantity
    // column, the filter below and, through LineQuantity, the prices per unit and the total of
    // pieces.
    const int quantity = module.HasOption(CModOrder::kOptionD) ? Line::kDeliveredPcs : Line::kOrderPcs;
    BuildColumns(quantity);
    // The printout shows the lines of its own document, and, unless the type prints them, none
    // with nothing ordered (or delivered).
    CRecordsetMaster& lines = g_rsOrderDetail;
    lines.SetCriteria(Line::kIdOrder, std::make_unique<CCriteriaString>(module.IDOrder.Text(), CCriteria::kEqual), 0,
                      false);
    // A criterion an earlier printout left on either quantity goes (the grid's next filter reset
    // would clear it too); this printout's own stays on the cursor after it.
    lines.SetCriteria(Line::kOrderPcs, nullptr, 0, false);
    lines.SetCriteria(Line::kDeliveredPcs, nullptr, 0, false);
    // This has to follow the two resets above, which would otherwise remove the criterion again.
    // The comparison is strict, so lines with a negative quantity are left out along with the zero
    // ones.
    if (!module.HasOption(CModOrder::kOptionI))
        lines.SetCriteria(quantity, std::make_unique<CCriteriaDouble>(0.0, CCriteria::kGreater), 0, false);

    const char* layout = form && form->m_contextName ? form->m_contextName : "form_order_detail";
    GridDescriptor* columns = &g_full;
    // X is tested before V, so with both set the printout has no prices at all. The layout name
    // changes together with the column set.
    if (module.HasOption(CModOrder::kOptionX)) {
        layout = "print_order_noprice";
        columns = &g_noPrice;
    } else if (module.HasOption(CModOrder::kOptionV)) {
        layout = "print_order_noVAT";
        columns = &g_noVat;
    }
    m_attached = m_table->Attach(layout, &lines, columns);
}

PCOrder::~CPCOrder() = default;

bool PCOrder::Option(wchar_t letter) const { return m_options.FindChar(letter) >= 0; }

CString PCOrder::Label(size_t index) const { return index < m_labels.size() ? m_labels[index] : CString(); }

void PCOrder::Put(const CString& text, int line, int column, int width, wchar_t alignment) {
    CString plain(text);
    // Done before the width is compared, so the length measured is that of the text that gets
    // printed.
    plain.RemoveDiacritics();
    // Centred text wider than its cell is cut here to the cell's width. A negative width skips the
    // cut, and left- or right-aligned text goes on at full length.
    if (alignment == L'C' && width >= 0 && plain.Length() > width) plain = CString(plain.Text(), width);
    (void)PutText(plain.Text(), line, column, width, alignment);
}

// Without a current order the value is 0, which makes the charges, the discount and the VAT rows
// of the end block drop out.
double PCOrder::HeaderValue(int column) { return g_rsOrder.IsOnRow() ? g_rsOrder.GetField(column).GetDouble() : 0; }

CString PCOrder::HeaderText(int column) { return FieldText(g_rsOrder, column); }

double PCOrder::LineQuantity(CRecordset& line, bool forDivision) {
    const int field = m_module.HasOption(CModOrder::kOptionD) ? Line::kDeliveredPcs : Line::kOrderPcs;
    const double q = line.GetField(field).GetDouble();
    // For a division, a quantity smaller than 0.001 in size counts as 1, so a line with base 12
    // and quantity 0 shows a unit price of 12 instead of dividing by zero. PrintCounts passes
    // false and gets the real quantity.
    return forDivision && std::fabs(q) < 0.001 ? 1.0 : q;
}

int PCOrder::GetSortFlags() { return m_table->m_columns.m_sortColumn == kColId ? 3 : 0; }

void* const* PCOrder::GetDependentTable(int kind) {
    if (kind != kPropertyPages) return nullptr;
    // The page and the list are static because their addresses are returned. The object is set
    // anew on each call, so the list refers to the printout that asked last and must not be used
    // after that printout is gone.
    static PageDescriptor page = {0, IDS_ORDER_PRINT_TEXT_PAGE, &NewPropertyPage<CPropertyPage>, nullptr, 0};
    page.object = this;
    static void* pages[] = {&page, nullptr};
    return pages;
}

// ---- Title and header -------------------------------------------------------------------------

CString PCOrder::BuildTitle() {
    const CString state = HeaderText(kRowState);
    CString prefix;
    if (state.Equals(L"N")) prefix = Joined({Printing(IDS_ORDER_PRINT_PROPOSAL, L"PrintProposal"), CString(L" ")});
    else if (state.Equals(L"S")) prefix = Joined({Printing(IDS_ORDER_PRINT_CANCEL, L"PrintCancel"), CString(L" ")});
    CString format;
    // Option L decides first. Otherwise the ordinary heading is used unless N is set, and W
    // matters only together with N.
    if (m_module.HasOption(CModOrder::kOptionL)) format = Printing(IDS_ORDER_PRINT_HEADER_REPAIR, L"PrintHeaderRepairTax");
    else if (!m_module.HasOption(CModOrder::kOptionN)) format = Printing(IDS_ORDER_PRINT_HEADER, L"PrintHeader");
    else if (m_module.HasOption(CModOrder::kOptionW))
        format = Printing(IDS_ORDER_PRINT_HEADER_SHORT, L"PrintHeaderNoPaymentNoText");
    else format = Printing(IDS_ORDER_PRINT_HEADER_NO_PAYMENT, L"PrintHeaderNoPayment");
    // The inner call fills the first placeholder with the order type, the outer one the next with
    // the number: "Order %s/%s" with "OB" and "123" gives "Order OB/123". A translated format must
    // keep that order.
    CString title = FillIn(FillIn(format, HeaderText(Ordr::kIdOrderType)), m_module.IDOrder);
    title.RemoveDiacritics();
    return Joined({prefix, title});
}

// Draws the title and, on the first page, the whole head of the document. The blocks are laid out
// by offsets from S, which then jumps past the block, so a missing supplier or customer leaves its
// room blank and does not move what follows.
void PCOrder::RenderHeader(int continuation) {
    const int left = Left();
    const int W = Width();
    const int H = Half();
    const int right = m_width - m_rightMargin;
    const bool frames = Option(L'F');
    // A reference, so each step forward moves the line where the grid and the end block go on.
    int& S = m_line;

    const CString title = BuildTitle();
    // The subject for e-mail is set while the header is drawn, as the recipient is further down,
    // so neither is there before the first page has been rendered.
    m_emailSubject = title;
    (void)PutText(title.Text(), m_topMargin, left, W, L'L');
    S += 1;
    // Later pages get the title and a free line. Leaving here also skips the resets at the end of
    // the method, so what the end block noted as done on one page still holds on the next.
    if (continuation) {
        S += 1;
        return;
    }

    const CString reference = HeaderText(Ordr::kIdReference);
    if (!reference.IsEmpty()) Put(FillIn(Printing(IDS_ORDER_PRINT_REFERENCE, L"Reference"), reference), S, left, W / 2, L'L');
    // The line is used up even when the order has no reference.
    S += 1;

    if (frames) {
        // The rule between the halves exists only on wide paper. It reaches S + 15 because the
        // block of 12 lines is followed by three lines of dates.
        if (!Narrow()) (void)DrawVLine(left + H, S + 1, S + 15);
        (void)DrawHLine(S, left, left + H);
        Put(Label(kLabelSupplier), S, left + 1, H, L'L');
        (void)DrawHLine(S + 6, left + 1, left + H);
    }
    CRecordsetMaster clients(&g_dbfClient);
    const ColumnKey byId(CDbfClient::kIdClient);
    // The third number is printed with its label only when it is filled in; the first two keep
    // their labels even when empty.
    auto ids = [&](const CString& ico, const CString& dic, const CString& icdph) {
        CString text = Joined({Label(kLabelIco), ico, Label(kLabelDic), dic});
        if (!icdph.IsEmpty()) text = Joined({text, Label(kLabelIcdph), icdph});
        return text;
    };
    // One cursor on the client table serves the supplier here and the customer below. The second
    // Find moves it, so the supplier's fields must be printed before that.
    if (Option(L'S') && !m_module.IDSupplier.IsEmpty() && clients.Find(m_module.IDSupplier.Text(), byId)) {
        const int c = left + 1;
        Put(FieldText(clients, CDbfClient::kName), S + 1, c, H - 1, L'L');
        Put(FieldText(clients, CDbfClient::kStreet), S + 2, c, H - 1, L'L');
        Put(Joined({FieldText(clients, CDbfClient::kZip), CString(L" "), FieldText(clients, CDbfClient::kCity)}), S + 3, c,
            H - 1, L'L');
        Put(ids(FieldText(clients, kCliIco), FieldText(clients, kCliDic), FieldText(clients, kCliIcdph)), S + 4, c, H - 1,
            L'L');
        Put(Label(kLabelBank), S + 5, c, H - 1, L'L');
        // Shares the line with the bank label: the label stands at the left, the account is set to
        // the right. With H = 40 the cell starts at left + 19, is 21 wide and ends at the middle
        // of the page.
        Put(BankText(FieldText(clients, kCliAccount), FieldText(clients, kCliBankId)), S + 5, left + H / 2 - 1,
            H - H / 2 + 1, L'R');
    }

    // The issuer with the telephone number the users table has for them.
    CString issuer = g_currentUser.m_name;
    CRecordsetMaster users(&g_dbfUser);
    // The users are searched by name, since that is what the current user supplies. When the name
    // is not found, the issuer is printed without a number.
    if (!issuer.IsEmpty() && users.Find(issuer.Text(), ColumnKey(CDbfUser::kName))) {
        CString phone = FieldText(users, kUserMobile);
        // The mobile number is preferred and the other one stands in when it is empty.
        if (phone.IsEmpty()) phone = FieldText(users, kUserPhone);
        issuer = Joined({issuer, CString(L" "), phone});
    }
    // Takes off the blank that was added in front of a number that turned out empty.
    issuer = Trim(issuer);
    Put(Joined({Printing(IDS_ORDER_PRINT_MADE_BY, L"MadeBy"), CString(L": "), issuer}), S + 7, left + 1, H - 1, L'L');

    // The next free line under the issuer. Cost centre, price list and payment discount are each
    // optional and take a line only when printed, so no hole appears between them.
    int k = S + 8;
    if (Option(L'C')) {
        const CString centre = HeaderText(Ordr::kIdCCenter);
        CRecordsetMaster centres(&g_dbfCCenter);
        if (!centre.IsEmpty() && centres.Find(centre.Text(), ColumnKey(kCostCentreId))) {
            Put(FillIn(Printing(IDS_ORDER_PRINT_COST_CENTRE, L"CostCenter"), FieldText(centres, kCostCentreName)), k,
                left + 1, H - 1, L'L');
            ++k;
        }
    }
    const CString discount = HeaderText(Ordr::kIdDiscount);
    CRecordsetMaster lists(&g_dbfPriceList);
    if (!discount.IsEmpty() && lists.Find(discount.Text(), ColumnKey(CDbfPriceList::kIdPriceList))) {
        Put(FillIn(Printing(IDS_ORDER_PRINT_DOC_DISCOUNT, L"DocDiscount"), FieldText(lists, CDbfPriceList::kName)), k,
            left + 1, H - 1, L'L');
        ++k;
    }
    const double paymentDiscount = HeaderValue(Ordr::kPaymentDiscount);
    if (paymentDiscount != 0)
        Put(Joined({Label(kLabelPaymentDiscount), CString(L" : "), Fixed(paymentDiscount, 0), CString(L" %")}), k,
            left + 1, H - 1, L'L');

    // The customer: billing block and recipient, beside the supplier's or below it.
    int R = H;
    // On narrow paper the customer goes below the supplier instead of beside it. R = -1 lets the
    // same formulas serve both: left + R + 2 becomes left + 1 and W - R - 2 becomes W - 1, while
    // with W = 80 and H = 40 the wide page gives left + 42 and 38.
    if (Narrow()) {
        S += 9;
        R = -1;
    }
    if (frames) {
        (void)DrawHLine(S, left + R, left + W);
        Put(Label(kLabelCustomer), S, left + R + 2, W - R - 1, L'L');
        (void)DrawHLine(S + 6, left + R, left + W);
        Put(Label(kLabelRecipient), S + 6, left + R + 2, W - R - 1, L'L');
    }
    if (!m_module.IDClient.IsEmpty() && clients.Find(m_module.IDClient.Text(), byId)) {
        enum { kBName, kBStreet, kBCity, kBZip, kBIco, kBDic, kBIcdph, kBAccount, kBBank, kBEmail, kBCount };
        // This array and the next run parallel to the enumeration above. The first names where the
        // client's row holds its billing data, the second where to look when a value is empty.
        const int own[kBCount] = {CDbfClient::kParentName, CDbfClient::kParentStreet, CDbfClient::kParentCity,
                                  CDbfClient::kParentZip, kCliIco, kCliDic, kCliIcdph, kCliAccount, kCliBankId, kCliEmail};
        const int parentField[kBCount] = {CDbfClient::kName, CDbfClient::kStreet, CDbfClient::kCity, CDbfClient::kZip,
                                          kCliIco, kCliDic, kCliIcdph, kCliAccount, kCliBankId, kCliEmail};
        CString billing[kBCount];
        for (int i = 0; i < kBCount; ++i) billing[i] = FieldText(clients, own[i]);
        const CString parent = FieldText(clients, CDbfClient::kIdParent);
        CRecordsetMaster parents(&g_dbfClient);
        // Empty billing values are filled one by one from the parent client's row, so a client
        // with just its own billing street prints that street with the parent's name and city.
        if (!parent.IsEmpty() && parents.Find(parent.Text(), byId)) {
            for (int i = 0; i < kBCount; ++i)
                if (billing[i].IsEmpty()) billing[i] = FieldText(parents, parentField[i]);
        } else {
            // No parent was found, so the client's own name and address fill the gaps. The loop
            // stops at the postcode because the remaining entries name the same columns in both
            // arrays and reading them again would change nothing.
            for (int i = kBName; i <= kBZip; ++i)
                if (billing[i].IsEmpty()) billing[i] = FieldText(clients, parentField[i]);
        }
        // Taken after the gaps are filled, so a client without an e-mail address passes on its
        // parent's.
        m_emailRecipient = billing[kBEmail];
        const int c = left + R + 2;
        const int w = W - R - 2;
        Put(billing[kBName], S + 1, c, w, L'L');
        Put(billing[kBStreet], S + 2, c, w, L'L');
        Put(Joined({billing[kBZip], CString(L" "), billing[kBCity]}), S + 3, c, w, L'L');
        Put(ids(billing[kBIco], billing[kBDic], billing[kBIcdph]), S + 4, c, w, L'L');
        Put(Label(kLabelBank), S + 5, c, w, L'L');
        Put(BankText(billing[kBAccount], billing[kBBank]), S + 5, c, W - R - 3, L'R');
        Put(Joined({Label(kLabelClientNumber), FieldText(clients, CDbfClient::kIdClient)}), S + 7, c, w, L'L');
        // The recipient is the client's own name and address, whoever is billed above.
        Put(FieldText(clients, CDbfClient::kName), S + 8, c, w, L'L');
        Put(FieldText(clients, CDbfClient::kStreet), S + 9, c, w, L'L');
        Put(Joined({FieldText(clients, CDbfClient::kZip), CString(L" "), FieldText(clients, CDbfClient::kCity)}), S + 10,
            c, w, L'L');
        Put(Joined({FieldText(clients, kCliContactPerson), CString(L" "), FieldText(clients, kCliMobileTel), CString(L" "),
                    FieldText(clients, kCliTel)}),
            S + 11, c, w, L'L');
    }
    // Steps over the whole block, whether or not a customer was found.
    S += 12;
    if (frames) (void)DrawHLine(S, left, left + W);

    // Dates.
    const struct {
        UINT id;
        const wchar_t* key;
        int column;
    } dates[] = {{IDS_ORDER_PRINT_DOC_DATE, L"DocDate", Ordr::kIssueDate},
                 {IDS_ORDER_PRINT_VAT_DATE, L"VatDate", Ordr::kVatDate},
                 {IDS_ORDER_PRINT_DUE_DATE, L"DueDate", Ordr::kDueDate}};
    for (int i = 0; i < 3; ++i) {
        Put(Printing(dates[i].id, dates[i].key), S + 1 + i, left + 1, W - 1, L'L');
        // The date is set to the right within the left half, because on wide paper the payment
        // details take the right half of the same three lines.
        Put(DatePart(HeaderText(dates[i].column)), S + 1 + i, left + H / 2, H - H / 2 - 1, L'R');
    }

    // Payment.
    int P = H;
    // On wide paper the payment stands beside the dates. On narrow paper S first passes the three
    // date lines, and P = -1 works like R in the customer block.
    if (Narrow()) {
        S += 3;
        P = -1;
    }
    const std::vector<CString> methods = SplitList(Printing(IDS_ORDER_PRINT_PAY_METHODS, L"PayMethods"));
    auto method = [&](size_t i) { return i < methods.size() ? methods[i] : CString(); };
    // The third item of the list is used when the order has no cash kind and also when its payment
    // type cannot be found. The second is used for a type that is found but has no name.
    CString payment = method(2);
    if (m_module.CashKind() != CModOrder::kCashNone) {
        CRecordsetMaster payTypes(&g_dbfPaymentType);
        const CString type = HeaderText(Ordr::kIdPaymentType);
        if (!type.IsEmpty() && payTypes.Find(type.Text(), ColumnKey(CDbfPaymentType::kIdPayType))) {
            payment = FieldText(payTypes, CDbfPaymentType::kName);
            if (payment.IsEmpty()) payment = method(1);
        }
    }
    CString variable;
    // The payment's variable symbol is the order number with its letters dropped: "OB2024015"
    // gives "2024015". Characters that are not letters, such as a dash, stay.
    for (const wchar_t* p = m_module.IDOrder.Text(); *p; ++p)
        if (!IsCharAlphaW(*p)) variable.AppendChar(*p);
    CString constant;
    // Stored setting first, then the configuration, then the fixed value. A setting that exists
    // but is empty counts as missing.
    if (!FormSettings().ReadText(kOrderSettings, L"ConSym", constant) || constant.IsEmpty()) {
        const wchar_t* value = GetConfigValueByName("ConSym", L"0308", 1);
        constant = value ? value : L"0308";
    }
    const int c = left + P + 2;
    Put(Printing(IDS_ORDER_PRINT_PAY_METHOD, L"PayMethod"), S + 1, c, W - 1, L'L');
    Put(payment, S + 1, c, W - P - 3, L'R');
    Put(Printing(IDS_ORDER_PRINT_VAR_SYM, L"VarSym"), S + 2, c, W - 1, L'L');
    Put(variable, S + 2, c, W - P - 3, L'R');
    Put(Printing(IDS_ORDER_PRINT_CON_SYM, L"ConSym"), S + 3, c, W - P - 1, L'L');
    Put(constant, S + 3, c, W - P - 3, L'R');
    S += 4;

    if (Option(L'O')) {
        const std::vector<CString> texts = SplitList(OrderPrintText());
        // Without this test a list of empty items would still draw a rule and take up lines. Once
        // one item has text, the empty ones keep their lines as spacing.
        if (HasText(texts)) {
            if (frames) (void)DrawHLine(S, left, left + W);
            S += 1;
            for (const CString& text : texts) {
                Put(text, S, left, right, L'L');
                S += 1;
            }
        }
    }
    if (frames) (void)DrawHLine(S, left, right);
    S += 1;

    const CString comment = HeaderText(Ordr::kComment);
    // The loop below moves on by W, so a width of zero would keep it from ending.
    if (!comment.IsEmpty() && W > 0) {
        CString note = FillIn(Printing(IDS_ORDER_PRINT_COMMENT, L"Comment"), comment);
        note.RemoveDiacritics();
        // Cut into pieces of the page width without regard to words: 170 characters at W = 80
        // print as 80, 80 and 10.
        for (int at = 0; at < note.Length(); at += W) {
            Put(CString(note.Text() + at, std::min(W, note.Length() - at)), S, left, W, L'L');
            S += 1;
        }
        if (frames) (void)DrawHLine(S, left, right);
        S += 1;
    }
    // A new document starts with nothing of its end block printed. These flags are what
    // RenderEndBlock goes by when it is called again on a further page.
    m_endBlock = false;
    m_chargesDone = false;
    m_countsDone = false;
    // The widths are worked out once, on the first page, and later pages keep them.
    m_table->CalcColumnWidths(W);
}

// ---- Pages ------------------------------------------------------------------------------------

int PCOrder::RenderPage() {
    // The flag is file-wide and may still be set from an earlier printout, so the first page
    // clears it.
    if (m_page == 1) g_endBlockDone = false;
    // Page by page: header, then rows, then the end block once PrintRows reports that nothing is
    // left. The result is 1 as long as another page is needed.
    RenderHeader(m_page > 1 ? 1 : 0);
    const int rows = m_table->PrintRows();
    int more = 0;
    if (!rows) {
        // If the end block does not fit on page 3, it returns 1 and the flag is set; page 4 runs
        // it again, and whatever it returns then, no fifth page follows. The second run carries on
        // where the first stopped, by the flags in the members.
        more = RenderEndBlock();
        if (g_endBlockDone) more = 0;
        g_endBlockDone = true;
    }
    const CString footer = Printing(IDS_ORDER_PRINT_FOOTER, L"FooterDravenkol");
    const CString title = BuildTitle();
    const int W = Width();
    if (m_height > 0) {
        (void)PutText(title.Text(), m_height - m_bottomMargin - 2, Left(), W, L'L');
        PrintPageFooter(m_height - m_bottomMargin - 1, footer.Text());
    } else if (!rows && !more) {
        // Endless paper: once, after the document.
        (void)PutText(title.Text(), m_line + 1, Left(), W, L'L');
        PrintPageFooter(m_line + 2, footer.Text());
    }
    return rows || more ? 1 : 0;
}

// ---- Cells and the lines' details ---------------------------------------------------------------

CString* PCOrder::GetCellText(CRecordset* row, CColumnManager* columns, int position) {
    // A negative position names the column directly, so -18 asks for column 18. Without a column
    // manager a positive position gives a negative index, finds no definition and goes to the base
    // class.
    const int column = position >= 0 && columns ? columns->PositionToColumn(position) : -position;
    const GridColumn* def = column >= 0 && column < kColumnCount ? &g_columns[column] : nullptr;
    if (!def || def->Kind() != GridColumn::kKindComputed) return CPrintContextText::GetCellText(row, columns, position);
    if (!row) return NewTempStringCopy(L"N/A");
    if (!row->IsOnRow()) return NewTempStringCopy(L"");
    CRecordset& line = *row;
    auto value = [&](int field) { return line.GetField(field).GetDouble(); };
    // At least 0.001 in size or else 1, so the cases below can divide by it.
    const double q = LineQuantity(line, true);
    const CString idProduct = line.GetField(Line::kIdProduct).GetText();
    // Moves the member cursor to the line's product. Only when this is true may a case read
    // m_products, because otherwise it does not stand on this line's product.
    const bool product = !idProduct.IsEmpty() && m_products.Find(idProduct.Text(), ColumnKey(Prod::kIdProduct));
    CString text;
    switch (column) {
    case kColPackage: {
        const double perUnit = product ? m_products.GetField(Prod::kPcsPerUnit).GetDouble() : 0;
        if (!product || perUnit == 0) break;
        text = FixedTrimmed(perUnit, 3);
        const CString unit = m_products.GetField(Prod::kIdUnit).GetText();
        // The unit is itself a product whose packaging text follows the count. A product that
        // names itself as its unit shows the bare count.
        if (!unit.IsEmpty() && !unit.Equals(idProduct.Text())) {
            CRecordsetMaster units(&g_dbfProduct);
            if (units.Find(unit.Text(), ColumnKey(Prod::kIdProduct)))
                text = Joined({text, CString(L" "), units.GetField(Prod::kPackaging).GetText()});
        }
        break;
    }
    // The base is after discounts: base 20 for 5 pieces gives 4 before the module's rounding.
    case kColUnitPrice: text = Quantity(m_module.Round(value(Line::kBase) / q, 0, false), 4); break;
    case kColUnitPriceGross:
        // Adds both reductions back to get the price before them: base 20, discount 4 and action 1
        // over 5 pieces give 5, against the net price of 4.
        text = Quantity(m_module.Round((value(Line::kTotalDiscount) + value(Line::kBase) + value(Line::kTotalAction)) / q,
                                       0, false),
                        4);
        break;
    case kColPiecePrice: {
        if (!product) break;
        double perUnit = m_products.GetField(Prod::kPcsPerUnit).GetDouble();
        if (std::fabs(perUnit) < 0.001) perUnit = 1;
        // Price of a single piece inside the package: base 24 for 2 packages of 6 gives 2. A
        // missing or tiny count per package is taken as 1.
        double units = q * perUnit;
        if (std::fabs(units) < 0.001) units = 1;
        // Dividing by the size of the count leaves the sign of the base on the result.
        text = Quantity(m_module.Round(value(Line::kBase) / std::fabs(units), 0, false), 4);
        break;
    }
    case kColVatPercent: {
        const CString idVat = line.GetField(Line::kIdVat).GetText();
        CRecordsetMaster rates(&g_dbfVAT);
        if (!idVat.IsEmpty() && rates.Find(idVat.Text(), ColumnKey(CDbfVAT::kIdVat))) {
            // The rate is read from the VAT table by the line's VAT ID; when that is not found,
            // the cell stays empty.
            text = rates.GetField(CDbfVAT::kPercentVat).GetText();
            text.TrimNumber();
            text = Trim(text);
        }
        break;
    }
    case kColDiscounts: text = Quantity(value(Line::kTotalAction) + value(Line::kTotalDiscount), 4); break;
    case kColTotal: text = Quantity(value(Line::kBase), 4); break;
    case kColTotalVat: text = Quantity(value(Line::kTotalVat) + value(Line::kBase), 4); break;
    case kColUnitPriceVat:
        text = Quantity(m_module.Round((value(Line::kBase) + value(Line::kTotalVat)) / q, 0, false), 4);
        break;
    default: break;
    }
    return NewTempStringCopy(text.Text());
}

// Prepares what belongs under one row: the shared item cursor is narrowed to the line's order and
// product, and all else PrintRowDetails needs is kept in members, since its output can run over
// several pages.
void PCOrder::BeginRowDetails(CRecordset* row) {
    CRecordsetMaster& items = g_rsOrderDetailItem;
    replication::ResetRecordsetCriteria(items, true);
    // Cleared before the early return, so a bonus noted for the previous row cannot be printed
    // under this one.
    m_bonusPending = false;
    if (!row || !row->IsOnRow()) {
        // With the cursor past the end, PrintRowDetails finds no items.
        items.SetAfterLast();
        return;
    }
    const CString product = row->GetField(Line::kIdProduct).GetText();
    items.SetCriteria(Item::kIdOrder,
                      std::make_unique<CCriteriaString>(row->GetField(Line::kIdOrder).GetText().Text(), CCriteria::kEqual),
                      0, false);
    items.SetCriteria(Item::kIdProduct, std::make_unique<CCriteriaString>(product.Text(), CCriteria::kEqual), 0, false);
    (void)items.MoveFirst(true);
    // Products with serial numbers and products with batches share the item table; the caption
    // tells the reader which of the two is listed.
    m_itemCaption = ProductHasSerialNumbers(product.Text()) ? Printing(IDS_ORDER_PRINT_SERIAL, L"Serial")
                                                              : Printing(IDS_ORDER_PRINT_BATCH, L"Batch");
    m_itemCaption.AppendText(L" : ");
    m_itemBatches = ProductHasBatches(product.Text());
    m_itemExpiry = ProductHasExpiration(product.Text());
    m_itemUnit = m_products.Find(product.Text(), ColumnKey(Prod::kIdProduct)) ? m_products.GetField(Prod::kPackaging).GetText()
                                                                               : CString();
    m_bonusProduct = row->GetField(Line::kIdProductBonus).GetText();
    m_bonusPcs = row->GetField(Line::kBonusPcs).GetDouble();
    m_bonusPending = !m_bonusProduct.IsEmpty();
}

// Prints into a grid column and gives the number of lines this takes, counted from the given line:
// a column on the second line of a wrapped row has offset 1 and gives 2. A column absent from the
// layout gives 0, so callers can offer all cells and take the largest result.
int PCOrder::PutInColumn(int column, const CString& text, int line, int shorten) {
    int x = 0, offset = 0, width = 0;
    wchar_t alignment = L'L';
    if (!m_table->LocateColumn(column, &x, &offset, &width, &alignment)) return 0;
    Put(text, line + offset, x, width - shorten, alignment);
    return offset + 1;
}

// Prints the row's items, several to a line, and then its bonus. A result of 1 means the page is
// full and the method has to be called again; the item cursor and m_bonusPending remember how far
// it got.
int PCOrder::PrintRowDetails() {
    CRecordsetMaster& items = g_rsOrderDetailItem;
    const int left = Left();
    const int W = Width();
    while (items.IsOnRow()) {
        CString text(m_itemCaption);
        bool first = true;
        while (items.IsOnRow()) {
            CString item = items.GetField(Item::kIdItem).GetText();
            if (m_itemBatches) {
                item = Joined({item, CString(L" "), FixedTrimmed(items.GetField(Item::kCount).GetDouble(), 3),
                               CString(L" "), m_itemUnit});
                if (m_itemExpiry) item = Joined({item, CString(L" exp."), DayText(items.GetField(Item::kExpiration).GetDateTime())});
            }
            item.AppendText(L", ");
            // The 2 is the separator at the end, which is cut before printing: 30 characters plus
            // an item of 10 and its ", " make 42, which still fits a width of 40.
            const bool fits = text.Length() + item.Length() - 2 <= W;
            if (!fits && !first) break;  // it begins the next line
            // An item too wide even for a line of its own is printed alone, cut at the right margin.
            text.AppendString(item);
            first = false;
            // The cursor moves before the loop is left, so an item too wide for a line is not
            // taken up again. An item put off to the next line leaves the loop earlier, with the
            // cursor still on it.
            const bool more = items.MoveNext(true);
            if (!fits || !more) break;
        }
        CString printed(text.Text(), text.Length() - 2);
        if (printed.Length() > W && W > 0) printed = CString(printed.Text(), W);
        Put(printed, m_line, left, printed.Length(), L'L');
        m_line += 1;
        // Asked after each printed line. If that was the last item, the next call finds none left
        // and goes straight to the bonus.
        if (IsPageFull(0)) return 1;
    }
    if (m_bonusPending) {
        // Cleared first, so the bonus is printed once even if the method is called again for the
        // same row.
        m_bonusPending = false;
        CRecordsetMaster bonus(&g_dbfProduct);
        const bool found = bonus.Find(m_bonusProduct.Text(), ColumnKey(Prod::kIdProduct));
        auto field = [&](int column) { return found ? bonus.GetField(column).GetText() : CString(); };
        CString percent;
        if (found) {
            CRecordsetMaster rates(&g_dbfVAT);
            const CString idVat = field(Prod::kIdVat);
            if (!idVat.IsEmpty() && rates.Find(idVat.Text(), ColumnKey(CDbfVAT::kIdVat)))
                percent = FixedTrimmed(rates.GetField(CDbfVAT::kPercentVat).GetDouble(), 2);
        }
        const CString zero(L"0.00");
        // The bonus is laid out as a row of its own under the normal columns. Its amounts are
        // zero, while quantity, packaging, EU price and VAT rate are the bonus product's. A
        // product not found still prints with ID and quantity, other cells blank.
        const std::pair<int, CString> cells[] = {
            {kColId, m_bonusProduct},
            {kColName, Joined({GetProductName(m_bonusProduct.Text()), CString(L" - bonus")})},
            {kColNickname, field(Prod::kNickname)},
            {kColComment, field(Prod::kComment)},
            {kColQuantity, FixedTrimmed(m_bonusPcs, 3)},
            {kColUnit, field(Prod::kPackaging)},
            {kColEuPrice, found ? Quantity(bonus.GetField(Prod::kEuPrice).GetDouble(), 2) : CString()},
            {kColUnitPrice, zero}, {kColUnitPriceGross, zero}, {kColBase, zero}, {kColVat, zero},
            {kColDiscounts, zero}, {kColTotal, zero}, {kColTotalVat, zero},
            {kColVatPercent, percent},
        };
        int lines = 1;
        for (const auto& [column, text] : cells) lines = std::max(lines, PutInColumn(column, text, m_line, 0));
        // A row wrapped over several lines takes them all, so that the next row does not cover it.
        m_line += lines;
    }
    return 0;
}

// ---- End block --------------------------------------------------------------------------------

void PCOrder::PrintChargeRow(double base, double vat, CDatabaseFile& types, int typeColumn) {
    // Stays on the page when the order's charge type is empty or not in the table, so the amount
    // is printed all the same.
    CString name(L"????");
    const CString type = HeaderText(typeColumn);
    CRecordsetMaster rows(&types);
    // Both charge tables are read through the delivery type's column numbers, so a table passed
    // here must have its ID and name in those columns.
    if (!type.IsEmpty() && rows.Find(type.Text(), ColumnKey(CDbfDeliveryType::kIdType)))
        name = rows.GetField(CDbfDeliveryType::kName).GetText();
    int lines = 1;
    // The charge goes under the grid's own columns, so its amounts line up with those of the
    // lines. The amounts leave out the last two places of the cell, and the row grows when the
    // layout wraps.
    lines = std::max(lines, PutInColumn(kColName, name, m_line, 0));
    lines = std::max(lines, PutInColumn(kColTotal, Quantity(base, 2), m_line, 2));
    lines = std::max(lines, PutInColumn(kColBase, Quantity(base, 2), m_line, 2));
    lines = std::max(lines, PutInColumn(kColVat, Quantity(vat, 2), m_line, 2));
    lines = std::max(lines, PutInColumn(kColTotalVat, Quantity(base + vat, 2), m_line, 2));
    m_line += lines;
}

// Prints charges, totals, counts, signatures and footer lines. A result of 1 means the next part
// needs a new page; each part finished before that has its flag set, so the second call skips it.
// Without prices, just the signature box and the footer lines remain.
int PCOrder::RenderEndBlock() {
    const int left = Left();
    const int W = Width();
    const int H = Half();
    const int right = m_width - m_rightMargin;
    const bool frames = Option(L'F');
    const bool noPrices = m_module.HasOption(CModOrder::kOptionX);
    int& S = m_line;

    if (!m_chargesDone && !m_endBlock && !noPrices) {
        // Charges of 0.1 or less are not listed.
        if (HeaderValue(Ordr::kDeliveryBase) > 0.1)
            PrintChargeRow(HeaderValue(Ordr::kDeliveryBase), HeaderValue(Ordr::kDeliveryVat), g_dbfDeliveryType,
                           Ordr::kIdDeliveryType);
        if (HeaderValue(Ordr::kDistrBase) > 0.1)
            PrintChargeRow(HeaderValue(Ordr::kDistrBase), HeaderValue(Ordr::kDistrVat), g_dbfDistrType,
                           Ordr::kIdDistrType);
    }
    m_chargesDone = true;

    if (!noPrices && !m_endBlock) {
        // The test comes before m_endBlock is set, so that the totals are still due on the next
        // page. With height 66 and bottom margin 2 the limit is 61, and the totals start here as
        // long as S is at most 56.
        if (m_height > 0 && S + 4 >= m_height - m_bottomMargin - 3) return 1;
        m_endBlock = true;
        const bool cash = m_module.IsCashPayment();
        if (frames) (void)DrawHLine(S, left, right);
        S += 1;
        // Two running lines from the same start: L goes down the left half with discount and VAT,
        // S down the right half with the totals.
        int L = S;
        const double discount = HeaderValue(Ordr::kTotalDiscount);
        if (std::fabs(discount) >= 0.01) {
            Put(Label(kLabelDiscount), L, left + 1, H / 4 + 1, L'L');
            Put(Fixed(discount, 2), L, left + H / 4 + 1, H / 4, L'R');
            L += 1;
        }
        const bool noVat = m_module.HasOption(CModOrder::kOptionV);
        const int bases[3] = {Ordr::kBaseVat1, Ordr::kBaseVat2, Ordr::kBaseVat3};
        const int vats[3] = {Ordr::kTotalVat1, Ordr::kTotalVat2, Ordr::kTotalVat3};
        if (!noVat) {
            CString rates[3];
            // The order's VAT date picks the rates; today's date serves when there is no current
            // order.
            CDateTime vatDate = g_rsOrder.IsOnRow() ? g_rsOrder.GetField(Ordr::kVatDate).GetDateTime() : CDateTime::Now();
            m_module.GetVatClassRateTexts(rates[0], rates[1], rates[2], vatDate);
            for (int k = 0; k < 3; ++k) {
                const double base = HeaderValue(bases[k]);
                // A VAT class with next to nothing in it takes no line. The first two classes
                // share one label and the third has its own, each filled with the rate of its
                // class.
                if (std::fabs(base) < 0.01) continue;
                CString amount;
                Put(FillIn(Label(k < 2 ? kLabelBase12 : kLabelBase3), rates[k]), L, left + 1, H / 4 + 1, L'L');
                FormatFixed(2, 11, base, amount);
                Put(amount, L, left + H / 4 + 1, H / 4, L'R');
                Put(FillIn(Label(k < 2 ? kLabelVat12 : kLabelVat3), rates[k]), L, left + H / 2 + 2, H / 4, L'L');
                FormatFixed(2, 11, HeaderValue(vats[k]), amount);
                Put(amount, L, left + 3 * H / 4 + 1, H / 4 - 1, L'R');
                L += 1;
            }
        }
        int R = H;
        if (Narrow()) {
            // On narrow paper the totals start below the VAT rows instead of beside them.
            S = L;
            R = -1;
        }
        const int labelColumn = left + R + 2;
        const int labelWidth = (W - R) / 2;
        // With W = 80 and H = 40 the values start at left + 61 and are 18 wide. On narrow paper -3
        // / 2 is cut to -1, so they start at left with width W - 1 and the right-aligned amount
        // shares its line with the label.
        const int valueColumn = left + 3 * R / 2 + 1;
        const int valueWidth = W - 3 * R / 2 - 2;
        const double paymentDiscount = HeaderValue(Ordr::kPaymentDiscount);
        if (paymentDiscount != 0) {
            // Shown for information: the total below is summed without it.
            Put(Label(kLabelPaymentDiscount), S, labelColumn, labelWidth, L'L');
            Put(Joined({Fixed(paymentDiscount, 0), CString(L" %")}), S, valueColumn, valueWidth, L'R');
            S += 1;
        }
        double total = HeaderValue(bases[0]) + HeaderValue(bases[1]) + HeaderValue(bases[2]);
        if (!noVat) {
            // Bases 100 and 50, VAT 20 and 5 and a rounding of -0.02 give 174.98. Without VAT the
            // total is the 150 of the bases, and the rounding is neither added nor shown.
            total += HeaderValue(vats[0]) + HeaderValue(vats[1]) + HeaderValue(vats[2]) + HeaderValue(Ordr::kTotalRounding);
            Put(Label(kLabelRounding), S, labelColumn, labelWidth, L'L');
            Put(Trim(HeaderText(Ordr::kTotalRounding)), S, valueColumn, W - 3 * R / 2 - 4, L'R');
            S += 1;
        }
        Put(Label(cash ? kLabelPaidInCash : kLabelTotal), S, labelColumn, labelWidth, L'L');
        Put(Joined({CString(g_currency), CString(L" "), Quantity(total, 2), CString(L"  ")}), S, valueColumn, valueWidth,
            L'R');
        if (g_euroRate != 0) {
            S += 1;
            // The rate is held in ten-thousandths. At 250000 a total of 10 shows as 250 in the old
            // currency; when no old currency is named, the total is turned into euros the other
            // way, 250 giving 10.
            const double rate = static_cast<double>(static_cast<unsigned>(g_euroRate));
            CString second;
            if (g_oldCurrency[0])
                second = Joined({CString(g_oldCurrency), CString(L" "), Quantity(rate * total / 10000, 2), CString(L"  ")});
            else second = Joined({CString(L"EUR "), Quantity(total * 10000 / rate, 2), CString(L"  ")});
            Put(second, S, valueColumn, valueWidth, L'R');
        }
        (void)FillBox(S + 1, S + 1, labelColumn, right);
        // What follows goes below the longer of the two halves.
        S = std::max(S, L);
        S += 2;
    }

    if (!noPrices && !m_countsDone) {
        // Set so that a second call, made because the signatures did not fit, does not count and
        // print again.
        m_countsDone = true;
        PrintCounts();
    }
    if (Option(L'T')) {
        // The box needs more room than the totals: with height 66 and bottom margin 2 it moves to
        // the next page once S reaches 49. By then the totals and counts carry their flags, so
        // that page starts with the box.
        if (m_height > 0 && S + 12 >= m_height - m_bottomMargin - 3) return 1;
        PrintSignatureBox();
    }
    S += 1;
    if (Option(L'E')) PrintFooterLines();
    return 0;
}

void PCOrder::PrintCounts() {
    const int left = Left();
    const int W = Width();
    const int H = Half();
    int& S = m_line;
    // The lines as printed: the printout's criteria hold for the count too.
    CRecordset lines(&g_rsOrderDetail);
    int count = 0;
    double units = 0;
    for (bool on = lines.MoveFirst(true); on; on = lines.MoveNext(true)) {
        ++count;
        // Summed exactly: each sum rounded to the gram, not each quantity cut to a whole.
        units = std::round((units + LineQuantity(lines, false)) * 1000.0) / 1000.0;
    }
    S += 1;
    Put(FillIn(Printing(IDS_ORDER_PRINT_TOTAL_LINES, L"TotalLines"), CString(std::to_wstring(count).c_str())), S,
        left + 1, H, L'L');
    int R = H;
    if (Narrow()) {
        S += 1;
        R = -1;
    }
    Put(FillIn(Printing(IDS_ORDER_PRINT_TOTAL_PCS, L"TotalPcs"), FixedTrimmed(units, 3)), S, left + R + 2, R, L'L');
    S += 1;
    if (m_module.IsCashPayment()) {
        const CString paid = Printing(IDS_ORDER_PRINT_DOC_PAID, L"DocPaid");
        // An empty text for this note, or for the delivery note below, switches it off without
        // leaving a gap.
        if (!paid.IsEmpty()) {
            S += 1;
            Put(paid, S, left + 1, W - 1, L'C');
        }
    }
    if (m_module.StockKind() != CModOrder::kStockNone) {
        const CString delivered = Printing(IDS_ORDER_PRINT_DOC_DELIVERED, L"DocDelivered");
        if (!delivered.IsEmpty()) {
            S += 1;
            Put(delivered, S, left + 1, W - 1, L'C');
        }
    }
}

void PCOrder::PrintSignatureBox() {
    const int left = Left();
    const int W = Width();
    const int H = Half();
    const int last = m_width - m_rightMargin - 1;
    int& S = m_line;
    const bool cash = m_module.IsCashPayment();
    // Payment and stock kind choose the second and third captions; the first is the same for all.
    // Without a stock movement just the third changes. With cash, the two stock kinds tested
    // together put the cash caption third, and the remaining ones put it second.
    const int kind = m_module.StockKind();
    UINT second = IDS_ORDER_PRINT_TRANSFERED, third = IDS_ORDER_PRINT_TOKEN_BY;
    const wchar_t* secondKey = L"Transfered";
    const wchar_t* thirdKey = L"TokenBy";
    if (kind == CModOrder::kStockNone) {
        third = IDS_ORDER_PRINT_TOKEN_BY_DOC;
        thirdKey = L"TokenByDoc";
    } else if (cash && (kind == CModOrder::kStockIn || kind == CModOrder::kStockFromStock)) {
        second = IDS_ORDER_PRINT_TOKEN_BY;
        secondKey = L"TokenBy";
        third = IDS_ORDER_PRINT_TRANSFERED_CASH;
        thirdKey = L"TransferedCash";
    } else if (cash) {
        second = IDS_ORDER_PRINT_TRANSFERED_CASH;
        secondKey = L"TransferedCash";
    }
    const CString captions[3] = {Printing(IDS_ORDER_PRINT_MADE_BY, L"MadeBy"), Printing(second, secondKey),
                                 Printing(third, thirdKey)};
    const CString dateLabel = Printing(IDS_ORDER_PRINT_DATE, L"Date");
    CDateTime when = CDateTime::Now();
    if (g_rsOrder.IsOnRow()) {
        const CDateTime issued = g_rsOrder.GetField(Ordr::kIssueDate).GetDateTime();
        // The box carries today's date unless the order is issued later: printed on 10.5. with an
        // issue date of 12.5., it says 12.5. An order from last month shows today.
        if (issued.IsValid() && issued.Compare(when) > 0) when = issued;
    }
    const CString date = DayText(when);
    const int T1 = S + 1;
    if (!Narrow()) {
        // Wide paper: four columns of half a half each, so H = 40 puts the uprights at 0, 20, 40,
        // 60 and 80 from the left. The first column holds the date label and the stamp, the others
        // a caption with the date below and four lines for signing.
        const int Q = H / 2;
        for (int c : {left, left + Q, left + H, left + 3 * H / 2, left + 2 * H}) (void)DrawVLine(c, T1, T1 + 8);
        for (int line : {T1, T1 + 2, T1 + 4, T1 + 8}) (void)DrawHLine(line, left, last);
        const int columns[3] = {left + Q + 1, left + H + 1, left + 3 * H / 2 + 1};
        for (int i = 0; i < 3; ++i) {
            Put(captions[i], T1 + 1, columns[i], Q, L'C');
            Put(date, T1 + 3, columns[i], Q, L'C');
        }
        Put(dateLabel, T1 + 3, left + 1, Q, L'C');
        Put(Label(kLabelStamp), T1 + 6, left + 1, Q, L'C');
        S = T1 + 8;
        return;
    }
    // Narrow paper turns the box round: each signature is a row with caption and date, under a
    // heading row, and the last third is for stamp and signing. Rules at every second line from T1
    // to T1 + 8 make four rows.
    const int T = W / 3;
    for (int c : {left, left + T, left + 2 * W / 3, left + W - 1}) (void)DrawVLine(c, T1, T1 + 8);
    for (int line = T1; line <= T1 + 8; line += 2) (void)DrawHLine(line, left, last);
    Put(dateLabel, T1 + 1, left + T + 1, T, L'C');
    Put(Label(kLabelStamp), T1 + 1, left + 2 * W / 3, T, L'C');
    for (int i = 0; i < 3; ++i) {
        Put(captions[i], T1 + 3 + 2 * i, left + 1, T, L'C');
        Put(date, T1 + 3 + 2 * i, left + T + 1, T, L'C');
    }
    S = T1 + 10;
}

void PCOrder::PrintFooterLines() {
    int& S = m_line;
    S += 1;
    // The list is read anew at printing, so it shows what the property page stored last.
    for (const CString& text : SplitList(OrderPrintFooter())) {
        Put(text, S, Left(), m_width - m_rightMargin, L'L');
        S += 1;
    }
}

// ---- The order text page ----------------------------------------------------------------------

PCOrder::CPropertyPage::CPropertyPage() : CFormWnd(IDD_ORDER_PRINT_TEXT, 0x4000000, 0) {
    // The page opens without an access check of its own.
    m_mode |= kModeNoAccessCheck;
    m_contextName = "order_detail_print_property";
}

int PCOrder::CPropertyPage::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    // The letters are the ones Option tests while rendering, so a letter changed here must be
    // changed there as well.
    static const CDX::FlagEntry kFlags[] = {{IDC_OPT_FRAMES, L'F'},       {IDC_OPT_SUPPLIER, L'S'},
                                            {IDC_OPT_SIGNATURE, L'T'},    {IDC_OPT_FOOTER_LINES, L'E'},
                                            {IDC_OPT_TEXT_LINES, L'O'},   {IDC_OPT_COST_CENTRE, L'C'}};
    CModOrder& module = OrderModule();
    CDX dx(m_hWnd, direction);
    // Works on the module's print options directly; a printout takes its copy of them when it is
    // constructed.
    dx.ExchangeCheckFlags(kFlags, 6, 0, module.PrintOptions);
    // Direction 0 fills the controls, any other value stores what they hold. The two texts are
    // kept as lists and edited one item to a line, so they are converted each way.
    if (direction == 0) {
        SetDlgItemTextW(m_hWnd, IDC_OPT_ORDER_TEXT, DecodeListAsLines(OrderPrintText().Text()).Text());
        SetDlgItemTextW(m_hWnd, IDC_OPT_FOOTER, DecodeListAsLines(OrderPrintFooter().Text()).Text());
        return 1;
    }
    for (const auto& [control, key] : {std::pair{IDC_OPT_ORDER_TEXT, L"OrderText"}, std::pair{IDC_OPT_FOOTER, L"Footer"}}) {
        const int length = GetWindowTextLengthW(GetDlgItem(m_hWnd, control));
        // One character more than the text, because GetDlgItemTextW also writes the closing zero;
        // the resize after the call takes it off again.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        GetDlgItemTextW(m_hWnd, control, text.data(), length + 1);
        text.resize(static_cast<size_t>(length));
        // A box that was emptied is stored as empty text, not skipped, so the former text does not
        // remain.
        const CString list = text.empty() ? CString() : EncodeLinesAsList(text.c_str());
        (void)FormSettings().WriteText(kOrderSettings, key, list.Text());
    }
    return 1;
}
