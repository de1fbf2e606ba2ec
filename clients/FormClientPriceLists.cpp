/*
 * Shows a grid of products priced for the client that ClientListCursor stands on, and lets the
 * user change that client's price list. ExchangeData moves the list code between the combo and the
 * client record. ResetFilter reads the client, the list found for it and the three boxes, and
 * turns them into criteria on m_products. FormatCellText then gets the computed cells through
 * PriceOf, which relies on the m_priceList that ResetFilter left and keeps its last answer in
 * m_price. So ResetFilter has to run after the client, its list or a box changes and before the
 * cells are drawn.
 */
#include "clients/FormClientPriceLists.h"

#include <cwchar>
#include <memory>

#include "clients/ClientCardPages.h"
#include "clients/ClientLinks.h"
#include "clients/ClientProductList.h"
#include "clients/ClientServices.h"
#include "clients/FormClientDetail.h"
#include "database/Replication.h"
#include "database/TableDefinition.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "resources/ClientIds.h"
#include "resources/GridIds.h"
#include "tables/ClientTables.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormClientPriceLists, CFormRecordsetFilter);

namespace {

// A hosted list page; the list keeps its place below the price-list combo and the boxes.
constexpr unsigned kPageStyle = 0x18D4000;
constexpr int kNicknameColumn = 20;
// How far up the organisation chain a price list is looked for (the client and its ancestors).
constexpr int kPriceListLevels = 4;

GridColumn Column(uint16_t field, unsigned kind, unsigned flags = 0) { return GridColumnOf(field, kind | flags); }

// The entries must stay in the order of the Column enum, because DescriptorColumn returns an index
// into this array and its callers compare that with kColId, kColUnitPrice and the like. The first
// two and the last are computed: FormatCellText makes their text, not field 0.
GridColumn g_priceColumns[CFormClientPriceLists::kColCount] = {
    Column(0, GridColumn::kKindComputed, GridColumn::kFlagLeft),
    Column(0, GridColumn::kKindComputed, GridColumn::kFlagLeft),
    Column(CDbfProduct::kIdProduct, GridColumn::kKindText),
    Column(CDbfProduct::kName, GridColumn::kKindText),
    Column(kNicknameColumn, GridColumn::kKindText),
    Column(0, GridColumn::kKindComputed, GridColumn::kFlagRight),
};
const unsigned char kPriceOrder[] = {0, 1, 2, 3, 4, 5, GridDescriptor::kOrderEnd};
GridDescriptor g_priceGrid = {IDS_CLIENT_PRICE_COLUMNS, CFormClientPriceLists::kColCount, g_priceColumns, kPriceOrder,
                              kPageStyle, IDD_CLIENT_PRICE_LISTS, 0, IDC_CLIENT_PRICES_LIST, 0, 1, 2};

// The product list's switch that makes product IDs sort by their numeric value.
bool ProductIdsNumeric() {
    int numeric = 0;
    // A setting that cannot be read counts as off, since the read result and the number must both
    // be true.
    return FormSettings().ReadInt(L"Forms\\form_product_list", L"IDProductNumeric", numeric) && numeric != 0;
}

// A null page gives false, so a ResetFilter that runs without a window treats the three boxes as
// unticked.
bool Ticked(HWND page, int id) { return page && IsDlgButtonChecked(page, id) == BST_CHECKED; }

}  // namespace

// The base gets a null recordset because m_products is a member and is not constructed yet while
// the base constructor runs. The body points m_master and m_cursor at it instead.
CFormClientPriceLists::CFormClientPriceLists()
    : CFormRecordsetFilter(&g_priceGrid, nullptr), m_products(&g_dbfProduct), m_lists(&g_dbfPriceList) {
    StampClassRecord();
    m_contextName = "form_client_price_list_ex";
    m_master = &m_products;
    m_cursor.Attach(&m_products, &g_dbfProduct);
    m_mode |= kModeFollowParent;
}

CFormClientPriceLists::~CFormClientPriceLists() {
    // The cursor is attached to m_products, so it lets go first. m_master is cleared because
    // members are destroyed before the base destructor runs, which would otherwise hold a pointer
    // to a dead m_products.
    m_cursor.Attach(nullptr, nullptr);
    m_products.Attach(nullptr);
    m_lists.Attach(nullptr);
    m_master = nullptr;
}

INT_PTR CFormClientPriceLists::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    // The grid lets go of its descriptor when its window goes.
    m_descriptor = &g_priceGrid;
    // Attached again with each window: the tables may have been closed and opened since.
    m_products.Attach(&g_dbfProduct);
    m_cursor.Attach(&m_products, &g_dbfProduct);
    m_lists.Attach(&g_dbfPriceList);
    // The base call comes after the attaching, so anything it does with m_cursor or m_master
    // already works on the current tables.
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    // The first list shows exactly the products the list prices: through base lists and unit products too.
    CheckDlgButton(m_hWnd, IDC_CLIENT_PRICES_BASE_LISTS, BST_CHECKED);
    // CheckDlgButton sends no BN_CLICKED, so ticking the boxes here does not pass through
    // OnCommand.
    CheckDlgButton(m_hWnd, IDC_CLIENT_PRICES_UNITS, BST_CHECKED);
    return result;
}

void CFormClientPriceLists::SetModeFlags(unsigned value, unsigned mask) {
    // The products are only shown here: never added, deleted or edited from the page.
    constexpr unsigned kNoEdit = kModeAdd | kModeDelete | kModeChange;
    CFormRecordsetFilter::SetModeFlags(value & ~kNoEdit, mask);
    // Masking the value alone would leave edit bits that were already in m_mode, so they are
    // cleared there too after the base has run.
    m_mode &= ~kNoEdit;
}

LRESULT CFormClientPriceLists::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (CFormClientDetail::IsCardCommand(wParam)) return g_formClientDetail.OnCommand(wParam, lParam);
    // The choice is saved first and loaded back second. In the other order the load would reselect
    // the stored list and the user's choice would be lost.
    if (id == IDC_CLIENT_PRICES_LIST_COMBO && code == CBN_SELCHANGE) {
        (void)ExchangeData(1);
        (void)ExchangeData(0);
        return 1;
    }
    // The boxes have no field in the client record, so a click runs just the load direction.
    if ((id == IDC_CLIENT_PRICES_BASE_LISTS || id == IDC_CLIENT_PRICES_UNITS || id == IDC_CLIENT_PRICES_LISTED_ONLY) &&
        code == BN_CLICKED) {
        (void)ExchangeData(0);
        return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

void CFormClientPriceLists::FillPriceListCombo() {
    CClientCardPage::ComboField lists = {IDC_CLIENT_PRICES_LIST_COMBO, CDbfClient::kIdPriceList, &SharedPriceListCursor,
                                         clientcard::Control::PriceList, CDbfPriceList::kIdPriceList,
                                         CDbfPriceList::kName, L"P", -1, IDS_EMPTY_CHOICE};
    // The combo and m_listCodes are filled together: ExchangeData takes item n of the combo to
    // mean m_listCodes[n], so neither may be changed alone.
    FillCodeCombo(GetDlgItem(m_hWnd, IDC_CLIENT_PRICES_LIST_COMBO), lists, m_listCodes);
}

int CFormClientPriceLists::ExchangeData(int direction) {
    if (!m_hWnd) return 1;
    HWND combo = GetDlgItem(m_hWnd, IDC_CLIENT_PRICES_LIST_COMBO);
    const bool onRow = ClientListCursor.IsOnRow();
    if (!direction) {
        FillPriceListCombo();
        const CString stored = onRow ? ClientListCursor.GetField(CDbfClient::kIdPriceList).GetText() : CString();
        // If the client's code is not among those offered, -1 remains and CB_SETCURSEL clears the
        // selection; a later save then finds no index and leaves the record alone. Should a code
        // occur twice, its last item is selected.
        int chosen = -1;
        for (size_t k = 0; k < m_listCodes.size(); ++k)
            if (m_listCodes[k].Equals(stored.Text())) chosen = static_cast<int>(k);
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
        EnableControls(1);
    } else if (onRow && g_formClientDetail.IsControlEnabled(clientcard::Control::PriceList)) {
        const LRESULT chosen = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        // Nothing chosen (a stored list no longer offered): the stored one stays.
        if (chosen >= 0 && static_cast<size_t>(chosen) < m_listCodes.size()) {
            CField& field = ClientListCursor.GetField(CDbfClient::kIdPriceList);
            const CString& code = m_listCodes[static_cast<size_t>(chosen)];
            // Choosing the stored list again causes no write.
            if (!field.GetText().Equals(code.Text())) {
                field.SetText(code.Text());
                UpdateOrTell(ClientListCursor, m_hWnd);  // the card's pages write at once
            }
        }
    }
    return CFormRecordsetFilter::ExchangeData(direction);
}

void CFormClientPriceLists::EnableControls(int enable) {
    CFormRecordsetFilter::EnableControls(enable);
    if (!m_hWnd) return;
    EnableWindow(GetDlgItem(m_hWnd, IDC_CLIENT_PRICES_LIST_COMBO),
                 g_formClientDetail.IsControlEnabled(clientcard::Control::PriceList));
    // These boxes change the view and not the client, so they stay usable whatever enable says.
    // This has to follow the base call, which gets the same flag.
    for (int box : {IDC_CLIENT_PRICES_BASE_LISTS, IDC_CLIENT_PRICES_UNITS, IDC_CLIENT_PRICES_LISTED_ONLY})
        EnableWindow(GetDlgItem(m_hWnd, box), TRUE);
}

void CFormClientPriceLists::ResetFilter() {
    const bool useBase = Ticked(m_hWnd, IDC_CLIENT_PRICES_BASE_LISTS);
    const bool useUnit = Ticked(m_hWnd, IDC_CLIENT_PRICES_UNITS);
    const bool listedOnly = Ticked(m_hWnd, IDC_CLIENT_PRICES_LISTED_ONLY);
    replication::ResetRecordsetCriteria(m_products, false);
    const bool onRow = ClientListCursor.IsOnRow();
    m_idClient = onRow ? ClientListCursor.GetField(CDbfClient::kIdClient).GetText() : CString();
    // Without a client row the listed-only box has no effect, as there is no client whose listing
    // could be applied.
    if (listedOnly && onRow) AddClientProductListCriteria(m_idClient.Text(), &m_products, CDbfProduct::kIdProduct, 1);
    m_priceList = onRow ? GetClientFieldInherited(CDbfClient::kIdClient, CDbfClient::kIdParent, CDbfClient::kIdPriceList,
                                                  kPriceListLevels, m_idClient.Text())
                        : CString();
    // PriceOf compares just the product and the list code, so without this reset a rebuild for the
    // same list could still show a price fetched before it.
    m_price = {};
    IClientPriceQueries* queries = ClientPriceQueries();
    // With no list found, no registered queries or a null criterion, the products are not narrowed
    // by price.
    if (!m_priceList.IsEmpty() && queries) {
        std::unique_ptr<CCriteria> inList =
            queries->NewProductInPriceListCriterion(m_priceList.Text(), m_idClient.Text(), useBase, useUnit);
        if (inList) m_products.SetCriteria(CDbfProduct::kIdProduct, std::move(inList), 1, false);
    }
}

int CFormClientPriceLists::DescriptorColumn(int position) const {
    GridColumn* column = m_columns.GetColumn(position);
    if (!column) return -1;
    // The column's address gives its place in g_priceColumns, whatever its place on screen: a
    // pointer to g_priceColumns + 5 gives 5, kColUnitPrice, even if that column is shown first.
    // Anything outside the array gives -1.
    const ptrdiff_t index = column - g_priceColumns;
    return index >= 0 && index < kColCount ? static_cast<int>(index) : -1;
}

void CFormClientPriceLists::PriceOf(const CString& idProduct) {
    // One answer is kept, so the three computed cells of a row cost one query. Going from product
    // A to B and back to A asks three times.
    if (m_price.product.Equals(idProduct.Text()) && m_price.list.Equals(m_priceList.Text())) return;
    m_price = {};
    // The key is stored before the query, so a product without a price is remembered as well and
    // is not asked for again by the row's next cell.
    m_price.product = idProduct;
    m_price.list = m_priceList;
    IClientPriceQueries* queries = ClientPriceQueries();
    if (queries && !m_priceList.IsEmpty())
        m_price.found = queries->GetProductNetPrice(idProduct.Text(), m_priceList.Text(), &m_price.price, &m_price.foundIn);
}

CString CFormClientPriceLists::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const int column = DescriptorColumn(position);
    if (column != kColFoundList && column != kColFoundListName && column != kColUnitPrice)
        return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    if (!recordset || !recordset->IsOnRow() || !ClientListCursor.IsOnRow()) return CString();
    PriceOf(recordset->GetField(CDbfProduct::kIdProduct).GetText());
    if (!m_price.found) return CString();
    if (column == kColFoundList) return m_price.foundIn;
    if (column == kColFoundListName) {
        if (!m_lists.Table() || !m_lists.Table()->IsOpen()) return CString();
        // The name is looked up through m_lists, so the search does not move the products or the
        // cursor that fills the combo.
        if (!m_lists.Find(m_price.foundIn.Text(), ColumnKey(CDbfPriceList::kIdPriceList))) return CString();
        return m_lists.GetField(CDbfPriceList::kName).GetText();
    }
    wchar_t text[64] = {};
    // Four decimals are shown, so 12.5 becomes 12.5000.
    swprintf(text, 64, L"%.4f", m_price.price);
    return CString(text);
}

void CFormClientPriceLists::SortByColumn(int position, int mode, int sortType) {
    const int column = DescriptorColumn(position);
    // The numeric type replaces just the unset value -1; a type given by the caller stands. As
    // text, 10 sorts before 9; as a decimal, after it.
    if (column == kColId && sortType == -1 && ProductIdsNumeric()) sortType = FT_DECIMAL;
    CFormRecordsetFilter::SortByColumn(position, mode, sortType);
}

CString CFormClientPriceLists::RowProductId(int row) {
    // A local recordset is moved to the row, so that asking for an ID does not move m_cursor.
    CRecordset finder(&m_products);
    if (!MoveToRow(&finder, row)) return CString();
    return finder.GetField(CDbfProduct::kIdProduct).GetText();
}
