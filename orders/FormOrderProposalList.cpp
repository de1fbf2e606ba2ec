/*
 * Maintains one client's order proposal in an editable grid and turns its rows into lines of the
 * current order document. Rows arrive from the product picker or from scanned codes. Take-over
 * walks them and hands quantity, price and discount to the order module. The client is held in
 * IDClient: SetClient passes it to the detail form and refilters the shared proposal cursor, and
 * the document's page fetches it from the order module when activated. The detail form edits the
 * row that the same shared cursor stands on. A settings page stores the flag that makes take-over
 * empty the proposal afterwards.
 */
#include "orders/FormOrderProposalList.h"

#include <commctrl.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/CommandBarButtons.h"
#include "app/FormSoundSettings.h"
#include "database/Criteria.h"
#include "database/Replication.h"
#include "foundation/DX.h"
#include "foundation/Seams.h"
#include "framework/DetailCommand.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "framework/UpdateOrTell.h"
#include "orders/FormOrderDetail.h"
#include "orders/FormQuickEntrySettings.h"
#include "orders/ModOrder.h"
#include "orders/ModOrderProposal.h"
#include "orders/OrderMessages.h"
#include "products/FormProductSelect.h"
#include "products/Gs1Code.h"
#include "products/ProductIdSettings.h"
#include "products/ProductServices.h"
#include "resources/GridIds.h"
#include "resources/ListFormIds.h"
#include "resources/OrderCloseIds.h"
#include "resources/OrderFormIds.h"
#include "resources/OrderLineIds.h"
#include "resources/OrderModuleIds.h"
#include "stock/ModStock.h"
#include "tables/ClientTables.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormOrderProposalList, CFormRecordsetFilter);

namespace {

using Prop = CModOrderProposal;
using Prod = CDbfProduct;
using PriceList = CDbfPriceList;

constexpr unsigned kListStyle = 0x98FA000;
constexpr int kProductLookup = 0xFF;
constexpr int kComment = 12;  // ORDP's Comment
// Command bar: add products, delete.
constexpr unsigned kButtons = 0x6;
// Travels to the column as an address cast to an integer, so it has to be storage that lives as
// long as the grids do.
const wchar_t kNumberChars[] = L"0123456789,.-";

GridColumn Number(int field) {
    return GridColumnOf(static_cast<uint16_t>(field),
                        static_cast<unsigned>(GridColumn::kKindEditNumber) | GridColumn::kFlagRight |
                            GridColumn::kFlagTrimZeros,
                        0, reinterpret_cast<uintptr_t>(kNumberChars));
}
// A column of the product, found through the row's product ID. The kinds used with it here are
// plain text and date, not the edit kinds.
GridColumn Product(int field, unsigned kind = GridColumn::kKindText) {
    return GridColumnOf(LookupField(kProductLookup, field), kind, static_cast<uint16_t>(Prop::kIdProduct));
}

// One descriptor per list: the document's page has the take-over button, the card's page none.
struct ProposalGrid {
    explicit ProposalGrid(int menuId) {
        // The order is a contract. Other methods subtract the start of this table from a column
        // pointer and compare the result with the kCol constants: the discount descriptor is the
        // fifth, so its index is 4. Inserting or moving an entry means changing those constants,
        // kColumnCount and the caption string together.
        const GridColumn all[CFormOrderProposalList::kColumnCount] = {
            GridColumnOf(Prop::kIdProduct),                                          // ID
            Product(Prod::kName),                                                    // Produkt
            Product(Prod::kNickname),                                                  // Zkratka
            Number(Prop::kOrderPcs),                                                 // Množství
            GridColumnOf(Prop::kIdDiscount, GridColumn::kKindEditText),              // Sleva (a combo)
            Number(Prop::kUnitPrice),                                                // Cena/j.
            GridColumnOf(Prop::kInclVat, GridColumn::kKindCheck),                    // Včetně DPH
            Product(Prod::kEuPrice),                                                   // Koncová cena
            GridColumnOf(kComment, GridColumn::kKindEditText),                       // Komentář
            Product(Prod::kDateStart, GridColumn::kKindDate),                          // Platnost od
            Product(Prod::kDateEnd, GridColumn::kKindDate),                            // Platnost do
        };
        // The local table ends with the constructor, while the descriptor keeps a pointer to the
        // columns, so they are copied into the member. For the same reason a ProposalGrid must not
        // be copied: the copy's descriptor would point into the old object.
        for (int i = 0; i < CFormOrderProposalList::kColumnCount; ++i) columns[i] = all[i];
        descriptor = {IDS_PROPOSAL_COLUMNS, CFormOrderProposalList::kColumnCount, columns, nullptr, kListStyle,
                      IDD_LIST_FORM, static_cast<short>(menuId), IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};
    }
    GridColumn columns[CFormOrderProposalList::kColumnCount];
    GridDescriptor descriptor;
};

GridDescriptor* GridFor(int takeOver) {
    // Built on the first call, because list constructors call this and a list can itself be a
    // member of a global form. Lists with the same takeOver share one descriptor, and its address
    // stays valid for the rest of the run.
    static ProposalGrid document(IDM_PROPOSAL_BAR), card(0);
    return takeOver ? &document.descriptor : &card.descriptor;
}

std::unique_ptr<CCriteria> Equals(const wchar_t* text) {
    return std::make_unique<CCriteriaString>(text ? text : L"", CCriteria::kEqual);
}

// The proposal rows of one client in a cursor of their own.
void SelectClientRows(CRecordsetMaster& rows, const CString& idClient) {
    // The reset has to come before the client criterion, which would otherwise be lost with the
    // old ones. Column filters set on the cursor go too, so callers see the client's whole
    // proposal.
    replication::ResetRecordsetCriteria(rows, true);
    rows.SetCriteria(Prop::kIdClient, Equals(idClient.Text()), 0, false);
}

bool FindDiscountList(CRecordsetMaster& lists, const CString& id) {
    // An empty ID counts as not found without a search.
    return !id.IsEmpty() && lists.Find(id.Text(), ColumnKey(PriceList::kIdPriceList));
}

// The discount lists (type D) by name in the combo, each with its row of the shared price-list cursor.
void FillDiscountLists(HWND owner, HWND combo) {
    if (!combo) return;
    // The shared cursor stays narrowed to these lists after the return. The callers go on to match
    // the combo against it by key, so its criteria must fit what the combo was filled with.
    CRecordsetMaster& lists = SharedPriceListCursor;
    lists.SetCriteria(-1, nullptr, 0, true);
    lists.SetCriteria(PriceList::kIdType, Equals(L"D"), 0, false);
    CDX dx(owner, 0);
    (void)lists.FillCombo(dx, combo, PriceList::kName, IDS_EMPTY_CHOICE,
                          CRecordset::kFillEmptyFirst | CRecordset::kFillFilterAlways);
}

// Whether the order module lets the list's client have the discount list chosen in the combo. The
// module judges its own document's client: the client card's list stands in for the time of the check.
int CheckDiscountChoice(HWND window, int comboId, const CString& idClient) {
    CModOrder& module = OrderModule();
    // Copies, not references: the module's own values are overwritten below and must be put back
    // from here.
    const CString client = module.IDClient, parent = module.IDParent;
    // An empty client, or the document's own, is judged with the module as it stands.
    const bool other = !idClient.IsEmpty() && !idClient.Equals(client.Text());
    if (other) {
        module.IDClient = idClient;
        // Emptied before the search, so that a client who isn't found is not judged with the
        // parent of the document's client.
        module.IDParent.Empty();
        CRecordsetMaster clients(&g_dbfClient);
        if (clients.Find(idClient.Text(), ColumnKey(CDbfClient::kIdClient)))
            module.IDParent = clients.GetField(CDbfClient::kIdParent).GetText();
    }
    // Between the swap above and the restore below there must be no early return, or the open
    // document would be left with another client.
    const int allowed = module.CheckDiscountListForClient(window, comboId);
    if (other) {
        module.IDClient = client;
        module.IDParent = parent;
    }
    return allowed;
}

CString PriceText(double price) {
    CString text;
    FormatFixed(4, 0, price, text);
    text.TrimNumber();
    return text;
}

}  // namespace

CFormOrderProposalList& OrderProposalPage() { return g_formOrderDetail.m_proposals; }

// The base is constructed before m_detail, so it receives just the address of a form that doesn't
// exist yet; its constructor must not use it.
CFormOrderProposalList::CFormOrderProposalList(CFormWnd* owner, int takeOver)
    : CFormRecordsetFilter(GridFor(takeOver), &g_rsOrderProposal, nullptr, &m_detail), m_takeOver(takeOver) {
    StampClassRecord();
    (void)owner;  // the page is placed by the form that switches to it
    m_contextName = "form_order_proposal";
    // The base's edit bits are cleared before single-click editing is set, so that two edit modes
    // can't mix. The other mode bits stay as the base left them.
    m_mode = (m_mode & ~kModeEditMask) | kModeEditSingleClick | kModeAdd | kModeDelete | kModeFollowParent |
             kModeRowsOpenDetail;
}

void* const* CFormOrderProposalList::GetDependentTable(int kind) {
    if (kind == kRecordsets) {
        // Static because the caller gets a pointer to the array; the null entry ends it.
        static void* recordsets[] = {&g_rsOrderProposal, nullptr};
        return recordsets;
    }
    if (kind == kPropertyPages) {
        static PageDescriptor page = {0, IDS_PROPOSAL_CAPTION, &NewPropertyPage<CPropertyPage>, nullptr, 0};
        static void* pages[] = {&page, nullptr};
        return pages;
    }
    return nullptr;
}

INT_PTR CFormOrderProposalList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, 0, 0);
    return result;
}

bool CFormOrderProposalList::ClearsAfterTakeOver() {
    CString flags;
    // A setting that was never stored means no clearing. The value is a string of flag letters,
    // written by the settings page under the same key.
    return FormSettings().ReadText(kSettingsPath, L"ClrProposal", flags) && flags.FindChar(L'R') >= 0;
}

bool CFormOrderProposalList::PricesEditable() { return !OrderModule().DisablePriceChange; }

void CFormOrderProposalList::SetClient(const wchar_t* idClient) {
    // Null becomes the empty string. The client has to be stored before ResetFilter, which reads
    // it.
    IDClient = idClient ? idClient : L"";
    m_detail.IDClient = IDClient;
    ResetFilter();
}

int CFormOrderProposalList::Activate(CFormWnd* previous, unsigned flags) {
    // The card's page skips this block and keeps the client given by SetClient. The document's
    // page needs an order document with a valid type, and is refused with 0 before the base
    // activates anything.
    if (m_takeOver) {
        CModOrder& module = OrderModule();
        if (!module.IsOrderTypeValid()) {
            // On the first activation the page may have no window yet, so the message falls back
            // to the main frame, or to no owner at all.
            HWND owner = m_hWnd ? m_hWnd : (g_mainFrameForm ? g_mainFrameForm->m_hWnd : nullptr);
            (void)ShowOrderText(owner, IDS_ORDER_NO_TYPE_CHOSEN, MB_OK);
            return 0;
        }
        // Done before the base activates the page, so that it comes up with the rows of the
        // document's client.
        if (!module.IDClient.Equals(IDClient.Text())) SetClient(module.IDClient.Text());
    }
    return CFormRecordsetFilter::Activate(previous, flags);
}

void CFormOrderProposalList::ResetFilter() { SelectClientRows(g_rsOrderProposal, IDClient); }

void CFormOrderProposalList::InitNewRecord() {
    if (!g_rsOrderProposal.IsOnRow()) return;
    // Without the client the new row would fall outside the list's own filter and vanish at the
    // next requery.
    g_rsOrderProposal.GetField(Prop::kIdClient).SetText(IDClient.Text());
    UpdateOrTell(g_rsOrderProposal, m_hWnd);
}

CString CFormOrderProposalList::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    GridColumn* column = m_columns.GetColumn(position);
    if (column && recordset && recordset->IsOnRow() && column - GridFor(m_takeOver)->columns == kColDiscount) {
        // The discount list's name; a list gone shows its ID.
        const CString id = recordset->GetField(Prop::kIdDiscount).GetText();
        // A separate cursor over the table: the shared one may be serving an open combo, and
        // moving it would change the choice. It carries no type criterion either, so the ID alone
        // decides what is found.
        CRecordsetMaster lists(&g_dbfPriceList);
        return FindDiscountList(lists, id) ? lists.GetField(PriceList::kName).GetText() : id;
    }
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

int CFormOrderProposalList::BeginCellEdit(int row, int position, HWND editor) {
    // Zero tells the caller that no edit began. The row is made current first, because the
    // discount case below reads its field.
    if (!(m_mode & kModeChange) || !MoveToRow(m_master, row)) return 0;
    GridColumn* column = m_columns.GetColumn(position);
    const int index = column ? static_cast<int>(column - GridFor(m_takeOver)->columns) : -1;
    switch (index) {
    case kColDiscount: {
        if (!PricesEditable()) return 0;
        HWND combo = GetDlgItem(m_hWnd, IDC_LIST_CELL_PICK);
        if (!combo) return 0;
        FillDiscountLists(m_hWnd, combo);
        // The base gets the combo in place of the editor passed in, so the discount is picked from
        // the list and not typed.
        if (!CFormRecordsetFilter::BeginCellEdit(row, position, combo)) return 0;
        (void)MoveToRow(m_master, row);
        // Direction 0 loads: the combo is set to the row's present discount list. The row is made
        // current again just before, so that the field read belongs to the cell being edited.
        CDX dx(m_hWnd, 0);
        m_master->ExchangeComboByKey(dx, combo, Prop::kIdDiscount, SharedPriceListCursor, PriceList::kIdPriceList);
        return 1;
    }
    // The VAT flag is locked along with the price, since it decides how the price is read.
    case kColUnitPrice:
    case kColInclVat:
        if (!PricesEditable()) return 0;
        break;
    default: break;
    }
    return CFormRecordsetFilter::BeginCellEdit(row, position, editor);
}

void CFormOrderProposalList::SetCellText(int row, int position, const wchar_t* text) {
    GridColumn* column = m_columns.GetColumn(position);
    const int index = column ? static_cast<int>(column - GridFor(m_takeOver)->columns) : -1;
    // For the discount the text is ignored: it is a list's name, while the row stores the ID. The
    // ID comes from the shared price-list cursor further down.
    if (index != kColDiscount) {
        CFormRecordsetFilter::SetCellText(row, position, text);
        return;
    }
    // The conditions of BeginCellEdit are tested again, because this method can be called without
    // it.
    if (!(m_mode & kModeChange) || !PricesEditable() || !MoveToRow(m_master, row)) return;
    if (!CheckDiscountChoice(m_hWnd, IDC_LIST_CELL_PICK, IDClient)) {
        (void)ShowOrderText(m_hWnd, IDS_ORDER_DISCOUNT_NOT_ALLOWED, MB_OK);
        return;
    }
    (void)MoveToRow(m_master, row);
    // A cursor that stands on no row means the empty choice, and the empty ID then removes the
    // discount from the row.
    const CString chosen =
        SharedPriceListCursor.IsOnRow() ? SharedPriceListCursor.GetField(PriceList::kIdPriceList).GetText() : CString();
    m_master->GetField(Prop::kIdDiscount).SetText(chosen.Text());
    UpdateOrTell(*m_master, m_hWnd);
    // The saved row may now belong elsewhere in a sorted view, so the old order is dropped before
    // the grid's cursor is read again.
    ForgetSortedSource();
    m_cursor.Requery();
}

void CFormOrderProposalList::ToggleCheckCell(int row, int position) {
    GridColumn* column = m_columns.GetColumn(position);
    if (column && column - GridFor(m_takeOver)->columns == kColInclVat && !PricesEditable()) return;
    CFormRecordsetFilter::ToggleCheckCell(row, position);
}

void CFormOrderProposalList::SortByColumn(int position, int mode, int sortType) {
    GridColumn* column = m_columns.GetColumn(position);
    // Type 3 replaces just a negative sort type; a caller who passes zero or more gets what was
    // asked for. It depends on the numeric option of the product IDs.
    if (column && column - GridFor(m_takeOver)->columns == kColProduct && sortType < 0 && ProductIdOptions().numeric)
        sortType = 3;
    CFormRecordsetFilter::SortByColumn(position, mode, sortType);
}

void CFormOrderProposalList::OpenDetailForm(int row) {
    m_detail.IDClient = IDClient;
    CFormRecordsetFilter::OpenDetailForm(row);
}

void CFormOrderProposalList::RefreshRows() {
    // The client filter is rebuilt first, the column filters are laid over it, and the redraw
    // comes last. The window test lets this run before the list control exists.
    ResetFilter();
    ForgetSortedSource();
    (void)ApplyColumnFilters(false);
    if (m_list.m_hWnd) m_list.RedrawItems(-1);
}

LRESULT CFormOrderProposalList::OnCommand(WPARAM wParam, LPARAM lParam) {
    // lParam carries the text pointer. The command counts as handled even when the code is
    // refused, as OnScannedCode has already given its sound.
    if (wParam == kCmdScannedText) {
        (void)OnScannedCode(reinterpret_cast<const wchar_t*>(lParam));
        return 1;
    }
    // The high word is 0 for a menu or button and 1 for an accelerator; higher values are control
    // notifications and go to the base.
    if (HIWORD(wParam) <= 1) {
        switch (LOWORD(wParam)) {
        case kCmdAdd:
            // A read-only list swallows the command as well, so that the base's own way of adding
            // a row doesn't run instead.
            if (m_mode & kModeChange) AddProducts();
            return 1;
        case kCmdTakeOver:
            if (m_takeOver) (void)TakeOver();
            return 1;
        default: break;
        }
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

// ---- Commands ---------------------------------------------------------------------------

void CFormOrderProposalList::AddProducts() {
    CFormProductSelect picker(nullptr, 0, nullptr, 1, 0, 1, 0);
    // The picker is preloaded with the client's whole proposal, including rows that a column
    // filter hides, so they come up as already selected with their quantities.
    SelectClientRows(g_rsOrderProposal, IDClient);
    picker.LoadSelection(&g_rsOrderProposal, Prop::kIdProduct, Prop::kOrderPcs, 0);
    if (picker.RunModalOverMainWindowFor(this) == IDOK) {
        // Selected again because the cursor is shared and the picker ran a modal loop in between;
        // the result must be applied to this client's rows.
        SelectClientRows(g_rsOrderProposal, IDClient);
        picker.ApplySelection(
            this,
            [](CFormWnd* caller, CRecordset* target, CRecordset* product, CRecordset* selection) {
                // The lambda captures nothing, so the list comes in as the caller argument. The
                // cast holds because ApplySelection is given this.
                auto* list = static_cast<CFormOrderProposalList*>(caller);
                target->GetField(Prop::kIdProduct).SetText(product->GetField(Prod::kIdProduct).GetText().Text());
                target->GetField(Prop::kIdClient).SetText(list->IDClient.Text());
                // Set, not added: the picker started from the existing quantity, so a row of 5
                // changed to 7 must end as 7.
                target->GetField(Prop::kOrderPcs)
                    .SetDouble(selection->GetField(CFormProductSelect::kSelQuantity).GetDouble());
            },
            &g_rsOrderProposal, Prop::kIdProduct);
    }
    // Needed after a cancel too, since the selection above took the column filters off the shared
    // cursor.
    RefreshRows();
}

// Returns 0 when the list is read-only or the question is declined, otherwise 1, even if some rows
// were skipped on the way.
int CFormOrderProposalList::TakeOver() {
    if (!(m_mode & kModeChange)) return 0;
    if (seams::ShowMessageBox(m_hWnd, OrderText(IDS_PROPOSAL_ASK_TAKE_OVER).Text(),
                              OrderText(IDS_PROPOSAL_CAPTION).Text(), MB_YESNO) != IDYES)
        return 0;
    CModOrder& module = OrderModule();
    // A cursor of its own, so that the grid's position isn't disturbed while the rows are walked.
    CRecordsetMaster rows(&g_dbfOrderProposal);
    SelectClientRows(rows, IDClient);
    // The rows are fixed as bookmarks before any work starts, because message boxes and module
    // calls run between them. A bookmark that no longer leads to a row is passed over.
    std::vector<CBookmark> all;
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) all.push_back(rows.GetBookmark());
    for (const CBookmark& at : all) {
        if (!rows.SetBookmark(at)) continue;
        const double q = rows.GetField(Prop::kOrderPcs).GetDouble();
        // The size is tested, not the sign: 0.0005 is skipped, while -2 goes on to the document.
        if (std::fabs(q) < 0.001) continue;
        const CString product = rows.GetField(Prop::kIdProduct).GetText();
        const double price = rows.GetField(Prop::kUnitPrice).GetDouble();
        const int inclVat = rows.GetField(Prop::kInclVat).GetInt();
        const CString discount = rows.GetField(Prop::kIdDiscount).GetText();
        // Asked just where the module forbids overdrawing and the product is no service. With 3
        // available and 5 proposed the question appears, and No skips the row alone. Yes merely
        // goes on to AddProduct, which can still refuse.
        if (module.ForbidsStockOverdraw() && !IsServiceProduct(product.Text()) &&
            StockModule().GetAvailablePcs(product.Text(), module.IDClient.Text()) < q) {
            CString message;
            message.Format(OrderText(IDS_PROPOSAL_NOT_AVAILABLE_ASK).Text(), GetProductName(product.Text()).Text());
            if (ShowOrderMessage(m_hWnd, message, MB_YESNO | MB_ICONERROR) != IDYES) continue;
        }
        const int byProduct = CModOrder::kLookupProduct;
        // When the product isn't added there may be no line to carry the price and discount, so
        // the rest of the row is skipped.
        if (!module.AddProduct(m_hWnd, byProduct | CModOrder::kLookupAddQuantity, q, nullptr, 1, 1, product.Text()))
            continue;
        // A price of zero means that the proposal has none of its own, and the line keeps the one
        // it got from AddProduct.
        if (std::fabs(price) >= 0.0001) {
            // The proposal's own price enters the line even where prices are locked; the lock stays.
            const int locked = module.DisablePriceChange;
            module.DisablePriceChange = 0;
            (void)module.SetLinePrice(m_hWnd, byProduct, PriceText(price).Text(), inclVat, 1, product.Text());
            // Must be reached whatever SetLinePrice returns, or prices would stay unlocked for the
            // whole document.
            module.DisablePriceChange = locked;
        }
        // An empty discount leaves the line's discount alone instead of clearing it.
        if (!discount.IsEmpty()) module.SetLineDiscount(m_hWnd, byProduct, discount.Text(), 1, product.Text());
    }
    if (ClearsAfterTakeOver()) {
        // Every row of the client's proposal, those declined above too.
        SelectClientRows(rows, IDClient);
        // Bookmarks are gathered before the first delete, so the walk never steps through a set
        // that is shrinking under it.
        std::vector<CBookmark> gone;
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) gone.push_back(rows.GetBookmark());
        for (const CBookmark& at : gone)
            if (rows.SetBookmark(at)) (void)rows.Delete();
    }
    // The deletes went through the other cursor, so the shared one has to be read again before the
    // grid is rebuilt. The total limits are checked once, after all the lines are in.
    g_rsOrderProposal.Requery();
    RefreshRows();
    (void)module.CheckTotalLimits(m_hWnd, 0);
    return 1;
}

int CFormOrderProposalList::OnScannedCode(const wchar_t* text) {
    if (!(m_mode & kModeChange) || !text) return 0;
    CFormSoundSettings& sounds = g_formSoundSettings;
    CString product, item;
    double scanned = 0;
    CDateTime date;
    // The parser fills item and date as well, but only the product and the quantity are used here.
    date.SetValid(false);
    if (!ParseGs1Code(text, product, scanned, item, date) || product.IsEmpty()) {
        sounds.PlayNotGetScanCode();
        return 0;
    }
    sounds.PlayGetScanCode();
    CRecordsetMaster& rows = g_rsOrderProposal;
    // The search must cover the client's whole proposal: a product hidden by a column filter would
    // otherwise be taken for missing and get a second row.
    SelectClientRows(rows, IDClient);
    bool found = false;
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true))
        if (rows.GetField(Prop::kIdProduct).GetText().Equals(product.Text())) {
            found = true;
            break;
        }
    if (!found) {
        // The new row gets its client and product here, and its quantity from the shared step
        // below.
        if (!rows.AddNew()) return 0;
        rows.GetField(Prop::kIdClient).SetText(IDClient.Text());
        rows.GetField(Prop::kIdProduct).SetText(product.Text());
    }
    double q = scanned;
    // A code without a usable quantity counts as the product's default from the quick entry
    // settings.
    if (q < 0.001) {
        CFormQuickEntrySettings settings;
        q = settings.GetDefaultPcs(product.Text());
    }
    // Repeated scans add up: a row with 4 pieces and a code without a quantity, at a default of 1,
    // gives 5.
    rows.GetField(Prop::kOrderPcs).SetDouble(rows.GetField(Prop::kOrderPcs).GetDouble() + q);
    UpdateOrTell(rows, m_hWnd);
    RefreshRows();
    return 1;
}

// ---- Detail form ------------------------------------------------------------------------

DEFINE_CLASS_RECORD_NAMED(CFormOrderProposalList::CFormDetail, CFormWnd, "CFormOrderProposalList::CFormDetail");

namespace {

const ControlColumn kDetailEdits[] = {
    {IDC_PD_PCS, Prop::kOrderPcs}, {IDC_PD_PRICE, Prop::kUnitPrice}, {IDC_PD_COMMENT, kComment},
};
constexpr int kDetailEditCount = static_cast<int>(sizeof(kDetailEdits) / sizeof(kDetailEdits[0]));
constexpr unsigned kDetailStyle = 0x800A001;
// Binds the up-down control; nothing in this form applies it to a quantity typed by hand.
constexpr int kSpinMax = 300;

}  // namespace

CFormOrderProposalList::CFormDetail::CFormDetail() : CFormWnd(IDD_PROPOSAL_DETAIL, kDetailStyle, IDM_BACK_OK_BAR) {
    StampClassRecord();
    m_contextName = "form_order_proposal_detail";
    m_mode |= kModeFollowParent;
}

void* const* CFormOrderProposalList::CFormDetail::GetDependentTable(int kind) {
    static void* recordsets[] = {&g_rsOrderProposal, nullptr};
    return kind == kRecordsets ? recordsets : nullptr;
}

INT_PTR CFormOrderProposalList::CFormDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    SendDlgItemMessageW(m_hWnd, IDC_PD_SPIN, UDM_SETRANGE32, 0, kSpinMax);
    return result;
}

void CFormOrderProposalList::CFormDetail::FillDiscountCombo() {
    FillDiscountLists(m_hWnd, GetDlgItem(m_hWnd, IDC_PD_DISCOUNT));
}

void CFormOrderProposalList::CFormDetail::EnableControls(int enable) {
    // The base runs first, so that the states set below have the last word over its general
    // enabling.
    CFormWnd::EnableControls(enable);
    if (!m_hWnd) return;
    // Quantity and comment need an editable form and a current row. Price, VAT flag and discount
    // also need the price lock to be off.
    const bool editable = (m_mode & kModeChange) != 0 && g_rsOrderProposal.IsOnRow();
    const bool prices = editable && PricesEditable();
    for (int id : {IDC_PD_PRICE, IDC_PD_INCL_VAT, IDC_PD_DISCOUNT}) EnableWindow(GetDlgItem(m_hWnd, id), prices);
    for (int id : {IDC_PD_PCS, IDC_PD_SPIN, IDC_PD_COMMENT}) EnableWindow(GetDlgItem(m_hWnd, id), editable);
    SendDlgItemMessageW(m_hWnd, IDC_PD_ID, EM_SETREADONLY, TRUE, 0);
    SendDlgItemMessageW(m_hWnd, IDC_PD_NAME, EM_SETREADONLY, TRUE, 0);
}

int CFormOrderProposalList::CFormDetail::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CRecordsetMaster& row = g_rsOrderProposal;
    CDX dx(m_hWnd, direction);
    HWND combo = GetDlgItem(m_hWnd, IDC_PD_DISCOUNT);
    // On loading, the combo must be filled before ExchangeComboByKey can select the row's list in
    // it. With no current row the ID and the name are shown empty.
    if (!dx.IsSaving()) {
        const CString product = row.IsOnRow() ? row.GetField(Prop::kIdProduct).GetText() : CString();
        SetDlgItemTextW(m_hWnd, IDC_PD_ID, product.Text());
        SetDlgItemTextW(m_hWnd, IDC_PD_NAME, product.IsEmpty() ? L"" : GetProductName(product.Text()).Text());
        FillDiscountCombo();
    }
    row.LimitEditLengths(dx, kDetailEdits, kDetailEditCount);
    row.ExchangeControls(dx, kDetailEdits, kDetailEditCount, 255);
    row.ExchangeCheckInt(dx, IDC_PD_INCL_VAT, Prop::kInclVat);
    row.ExchangeComboByKey(dx, combo, Prop::kIdDiscount, SharedPriceListCursor, PriceList::kIdPriceList);
    if (!dx.IsSaving()) {
        // Remembered as the choice to return to when OnDiscountChosen refuses a new one.
        m_shownDiscount = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
        EnableControls(1);
    }
    // Zero is returned just when a save on a current row fails; loading, or saving with no row,
    // counts as success.
    return !dx.IsSaving() || !row.IsOnRow() || row.UpdateIfExchanged(dx) ? 1 : 0;
}

void CFormOrderProposalList::CFormDetail::OnDiscountChosen() {
    if (!m_hWnd) return;
    HWND combo = GetDlgItem(m_hWnd, IDC_PD_DISCOUNT);
    if (!CheckDiscountChoice(m_hWnd, IDC_PD_DISCOUNT, IDClient)) {
        (void)ShowOrderText(m_hWnd, IDS_ORDER_DISCOUNT_NOT_ALLOWED, MB_OK);
        // CB_SETCURSEL sends no CBN_SELCHANGE, so putting the old choice back doesn't lead in here
        // again.
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(m_shownDiscount), 0);
        return;
    }
    m_shownDiscount = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
}

LRESULT CFormOrderProposalList::CFormDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    // CBN_SELCHANGE is 1, the same high word as an accelerator, so it must be caught before the
    // test below, which would let it through as a command.
    if (LOWORD(wParam) == IDC_PD_DISCOUNT && HIWORD(wParam) == CBN_SELCHANGE) {
        OnDiscountChosen();
        return 1;
    }
    if (HIWORD(wParam) > 1) return CFormWnd::OnCommand(wParam, lParam);
    const DetailCommand command = DetailCommand::Read(wParam);
    // A step moves the shared cursor, so the controls are written to the row while it is still the
    // current one.
    if (command.IsStep()) (void)ExchangeData(1);
    if (HandleDetailCommand(this, &g_rsOrderProposal, command)) return 1;
    return CFormWnd::OnCommand(wParam, lParam);
}

// ---- Settings page ------------------------------------------------------------------------

namespace {
// The letter has to match the one that ClearsAfterTakeOver looks for.
constexpr CDX::FlagEntry kClearBox[] = {{IDC_PS_CLEAR, L'R'}};
}

CFormOrderProposalList::CPropertyPage::CPropertyPage() : CFormWnd(IDD_PROPOSAL_SETTINGS, kStyleAutoExchange, 0) {
    m_mode |= kModeNoAccessCheck;
    m_style |= kStyleRefit;
    m_contextName = "order_proposal_property";
}

void CFormOrderProposalList::CPropertyPage::PersistSettings(int direction) {
    // A nonzero direction stores the flags, zero reads them. A missing setting empties the member,
    // so the box starts unchecked and no flags of an earlier read remain.
    if (direction) (void)FormSettings().WriteText(kSettingsPath, L"ClrProposal", m_clrProposal.Text());
    else if (!FormSettings().ReadText(kSettingsPath, L"ClrProposal", m_clrProposal)) m_clrProposal.Empty();
}

int CFormOrderProposalList::CPropertyPage::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CDX dx(m_hWnd, direction);
    // Moves the flag between the box and m_clrProposal and no further; PersistSettings carries it
    // to and from the stored settings.
    dx.ExchangeCheckFlags(kClearBox, 1, 0, m_clrProposal);
    return 1;
}
