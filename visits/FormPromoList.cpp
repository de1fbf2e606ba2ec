/*
 * Shows promotions without letting the user edit them. The list runs on the shared g_rsPromo, and
 * the detail's four pages read whatever row that recordset stands on, so it has to be positioned
 * before the detail opens. The detail's product and addressee pages filter their own recordsets by
 * the IDPromo of that row. The visit's page filters g_rsPromoDetail as well, by the promotions
 * that apply to its client now, and its link column leads into the list's detail. Names, dates and
 * addresses that the shown row doesn't hold are looked up cell by cell.
 */
#include "visits/FormPromoList.h"

#include <memory>

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "foundation/DX.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FrameworkState.h"
#include "resources/ListFormIds.h"
#include "resources/VisitIds.h"
#include "tables/ClientTables.h"
#include "tables/DbfGroup.h"
#include "tables/MarketingTables.h"
#include "tables/SharedRecordsets.h"
#include "visits/Promotions.h"

DEFINE_CLASS_RECORD(CFormPromoList, CFormRecordsetFilter);
DEFINE_CLASS_RECORD(CFormPromoList::CFormDetail, CFormSwitchWnd);
DEFINE_CLASS_RECORD(CFormPromoProductList, CFormRecordsetFilter);

namespace {

constexpr unsigned kListStyle = 0x98FA000;
constexpr unsigned kPageStyle = 0x4F000;
constexpr unsigned kDetailStyle = 0x90FA000;
constexpr int kMenuId = 79;
constexpr int kTabs = 1052;
constexpr int kDetailTemplate = 61;

// Field numbers for GetField and ColumnKey, not grid columns: the price is field 9 (kItemPrice)
// but stands at index 2 of g_itemColumns.
enum : int { kPromoId = 7, kPromoName = 8, kPromoStart = 9, kPromoEnd = 10, kPromoPurchase = 11, kPromoComment = 12 };
enum : int { kItemPromo = 7, kItemProduct = 8, kItemPrice = 9 };
enum : int { kAddresseePromo = 7, kAddresseeClient = 8, kAddresseeType = 9 };
constexpr int kMarketingName = 11;

// A promotion's column by its IDPromo; empty when there is no such promotion.
CString PromoText(const CString& idPromo, int column) {
    // The search uses a recordset of its own, so it doesn't move g_rsPromo, whose current row the
    // open detail is reading.
    CRecordsetMaster promos(&g_dbfPromo);
    if (idPromo.IsEmpty() || !promos.Find(idPromo.Text(), ColumnKey(kPromoId))) return {};
    // Date fields go through CDateTime, so the cell gets the kDate form; the kind is set before
    // Format because it decides the form. A date that is not valid leaves the cell empty.
    if (column == kPromoStart || column == kPromoEnd || column == kPromoPurchase) {
        CDateTime date = promos.GetField(column).GetDateTime();
        if (!date.IsValid()) return {};
        date.SetKind(CDateTime::kDate);
        const CString* text = date.Format();
        return text ? *text : CString();
    }
    return promos.GetField(column).GetText();
}

// Finds a marketing product by the id in its field 7. An empty or unknown id gives an empty text,
// so such a row still shows, with a blank name.
CString ProductName(const CString& idProduct) {
    CRecordsetMaster products(&g_dbfProductMarketing);
    if (idProduct.IsEmpty() || !products.Find(idProduct.Text(), ColumnKey(7))) return {};
    return products.GetField(kMarketingName).GetText();
}

// The key on which the detail's product and addressee filters hang. It is read anew at each
// ResetFilter and is empty while g_rsPromo stands on no row.
CString CurrentPromo() { return g_rsPromo.IsOnRow() ? g_rsPromo.GetField(kPromoId).GetText() : CString(); }

// The list columns.
GridColumn g_listColumns[] = {GridColumnOf(kPromoId), GridColumnOf(kPromoName), GridColumnOf(kPromoStart),
                              GridColumnOf(kPromoEnd), GridColumnOf(kPromoPurchase)};
// Column 0, the IDPromo, is left out of the order, so position 0 on the screen is column 1, the
// name.
const unsigned char kListOrder[] = {1, 2, 3, 4, GridDescriptor::kOrderEnd};
GridDescriptor g_listGrid = {IDS_PROMO_COLUMNS, 5, g_listColumns, kListOrder, kListStyle, IDD_LIST_FORM, kMenuId,
                             IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

GridColumn g_itemColumns[] = {GridColumnOf(kItemProduct), GridColumnOf(kItemProduct, GridColumn::kKindComputed),
                              GridColumnOf(kItemPrice)};
GridDescriptor g_itemGrid = {IDS_PROMO_PRODUCT_COLUMNS, 3, g_itemColumns, nullptr, kListStyle, IDD_LIST_FORM, kMenuId,
                             IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

// The three computed columns name the same field as the first: it holds just the code, and
// FormatCellText turns that into name, street and city.
GridColumn g_clientColumns[] = {GridColumnOf(kAddresseeClient), GridColumnOf(kAddresseeClient, GridColumn::kKindComputed),
                                GridColumnOf(kAddresseeClient, GridColumn::kKindComputed),
                                GridColumnOf(kAddresseeClient, GridColumn::kKindComputed)};
GridDescriptor g_clientGrid = {IDS_PROMO_CLIENT_COLUMNS, 4, g_clientColumns, nullptr, kListStyle, IDD_LIST_FORM,
                               kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

GridColumn g_pageColumns[] = {GridColumnOf(kItemProduct),
                              GridColumnOf(kItemProduct, GridColumn::kKindComputed),
                              GridColumnOf(kItemPrice),
                              GridColumnOf(kItemPromo),
                              GridColumnOf(kItemPromo, static_cast<unsigned>(GridColumn::kKindComputed) | GridColumn::kFlagLink),
                              GridColumnOf(kItemPromo, GridColumn::kKindComputed),
                              GridColumnOf(kItemPromo, GridColumn::kKindComputed),
                              GridColumnOf(kItemPromo, GridColumn::kKindComputed)};
// Columns 0 and 3, the bare product and promotion codes, are left out. Positions and columns
// therefore differ: position 2 is column 4, the promotion's name. Code that is given a position
// must pass it through PositionToColumn before comparing.
const unsigned char kPageOrder[] = {1, 2, 4, 5, 6, 7, GridDescriptor::kOrderEnd};
GridDescriptor g_pageGrid = {IDS_PROMO_PRODUCT_PAGE_COLUMNS, 8, g_pageColumns, kPageOrder, kListStyle, IDD_LIST_FORM,
                             kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

// The page pointers stay null until the detail's constructor fills them in. The array belongs to
// the file and not to a detail object, so two details alive at once would overwrite each other's
// pages.
SwitchPage g_detailPages[4] = {};
SwitchPageTable g_detailTable = {kDetailStyle, kDetailTemplate, kMenuId, kTabs, IDS_PROMO_DETAIL_TABS, 0, 0, 4,
                                 g_detailPages};

// No rights but moving: the client never edits a promotion.
constexpr unsigned kReadOnlyMode = CFormWnd::kModeMove;

}  // namespace

// Must stay below the grids and the page table: objects of one file are initialized from top to
// bottom, and this constructor uses both.
CFormPromoList g_formPromoList;

// ---- The list and its detail ----------------------------------------------------------

CFormPromoList::CFormPromoList() : CFormRecordsetFilter(&g_listGrid, &g_rsPromo, nullptr, &m_detail) {
    StampClassRecord();
    m_contextName = "form_promo_list";
    m_mode = (m_mode & ~static_cast<unsigned>(kModeDelete | kModeChange)) | kModeRowsOpenDetail;
}

CFormPromoList::CFormDetail::CFormDetail() : CFormSwitchWnd(&g_detailTable) {
    StampClassRecord();
    m_contextName = "form_promo_detail";
    // The order here is the order of the tabs, so it has to agree with the names in
    // IDS_PROMO_DETAIL_TABS, and the number of pages with the 4 in g_detailTable.
    CFormWnd* pages[4] = {&m_general, &m_products, &m_clients, &m_comment};
    for (int i = 0; i < 4; ++i) {
        g_detailPages[i].form = pages[i];
        pages[i]->m_pOwner = this;
    }
}

CFormPromoList::CFormDetail::~CFormDetail() {
    // The pages are members and die right after this body, while the file's table lives on;
    // without this it would keep pointers to destroyed forms.
    for (SwitchPage& page : g_detailPages) page.form = nullptr;
}

void* const* CFormPromoList::CFormDetail::GetDependentTable(int kind) {
    // A list closed by a null pointer. It is static because the caller gets a pointer to it that
    // must outlive the call.
    static void* recordsets[] = {&g_rsPromo, nullptr};
    return kind == kRecordsets ? recordsets : nullptr;
}

int CFormPromoList::CFormDetail::ShowRecord(const wchar_t* idPromo) {
    // The find moves the shared g_rsPromo itself, and it must come before Navigate, since the
    // pages fill themselves from the current row. A null, empty or unknown IDPromo returns 0 and
    // opens nothing.
    if (!idPromo || !*idPromo || !g_rsPromo.Find(idPromo, ColumnKey(kPromoId))) return 0;
    if (g_mainFrameForm) g_mainFrameForm->Navigate(this, kNavFirstPage, nullptr);
    return 1;
}

LRESULT CFormPromoList::CFormDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int command = LOWORD(wParam);
    if (command == IDOK || command == IDCANCEL) {
        (void)CloseDetailForm(this, command);
        return 1;
    }
    if (command >= kCmdFirstRecord && command <= kCmdLastRecord) {
        // The command's distance from kCmdFirstRecord picks the letter: 0 gives A, 3 gives D. The
        // command range may hold at most four ids; a fifth would pick the closing zero of the
        // string.
        static const wchar_t kLetters[] = L"ABCD";
        MoveDetailRecord(this, &g_rsPromo, kLetters[command - kCmdFirstRecord]);
        return 1;
    }
    return CFormSwitchWnd::OnCommand(wParam, lParam);
}

CFormPromoList::CFormDetail::CFormGeneral::CFormGeneral() : CFormWnd(IDD_PROMO_GENERAL, kPageStyle, kMenuId) {
    m_contextName = "form_promo_detail";
}

int CFormPromoList::CFormDetail::CFormGeneral::ExchangeData(int direction) {
    // A nonzero direction returns success without doing anything, so no control is ever written
    // back to the promotion.
    if (!m_hWnd || direction || !g_rsPromo.IsOnRow()) return 1;
    SetDlgItemTextW(m_hWnd, IDC_PROMO_ID, g_rsPromo.GetField(kPromoId).GetText().Text());
    SetDlgItemTextW(m_hWnd, IDC_PROMO_NAME, g_rsPromo.GetField(kPromoName).GetText().Text());
    CDX dx(m_hWnd, 0);
    // The two arrays run in parallel: the picker at index i shows the field at index i, so a new
    // date needs an entry in both and a higher loop bound.
    const int pickers[] = {IDC_PROMO_START, IDC_PROMO_END, IDC_PROMO_PURCHASE};
    const int columns[] = {kPromoStart, kPromoEnd, kPromoPurchase};
    for (int i = 0; i < 3; ++i) {
        CDateTime value = g_rsPromo.GetField(columns[i]).GetDateTime();
        dx.ExchangeDateTime(GetDlgItem(m_hWnd, pickers[i]), value);
    }
    // Read-only on the client.
    for (int id : {IDC_PROMO_ID, IDC_PROMO_NAME, IDC_PROMO_START, IDC_PROMO_END, IDC_PROMO_PURCHASE})
        EnableWindow(GetDlgItem(m_hWnd, id), FALSE);
    return 1;
}

CFormPromoList::CFormDetail::CFormProductList::CFormProductList() : CFormRecordsetFilter(&g_itemGrid, &g_rsPromoDetail) {
    m_contextName = "form_promo_product_list";
    // With kModeFollowParent the page goes along with the detail that owns it; the rights to add,
    // delete and change are taken away.
    m_mode = (m_mode & ~static_cast<unsigned>(kModeAdd | kModeDelete | kModeChange)) | kModeFollowParent;
}

void CFormPromoList::CFormDetail::CFormProductList::ResetFilter() {
    // The visit's page sets its criteria on this same g_rsPromoDetail, so each of the two pages
    // starts by clearing what is there and then sets its own promotion filter.
    g_rsPromoDetail.SetCriteria(-1, nullptr, 0, true);
    g_rsPromoDetail.SetCriteria(kItemPromo, std::make_unique<CCriteriaString>(CurrentPromo().Text()), 0, true);
}

CString CFormPromoList::CFormDetail::CFormProductList::FormatCellText(CRecordset* recordset, CRecordset* value,
                                                                     int position) {
    // Column 1 is computed from the product code; column 0, the code, and column 2, the price, are
    // plain fields that the base formats.
    if (recordset && recordset->IsOnRow() && m_columns.PositionToColumn(position) == 1)
        return ProductName(recordset->GetField(kItemProduct).GetText());
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

CFormPromoList::CFormDetail::CFormClientList::CFormClientList() : CFormRecordsetFilter(&g_clientGrid, &g_rsPromoClient) {
    m_contextName = "form_marketing_client_list";
    m_mode = (m_mode & ~static_cast<unsigned>(kModeAdd | kModeDelete | kModeChange)) | kModeFollowParent;
}

void CFormPromoList::CFormDetail::CFormClientList::ResetFilter() {
    g_rsPromoClient.SetCriteria(-1, nullptr, 0, true);
    g_rsPromoClient.SetCriteria(kAddresseePromo, std::make_unique<CCriteriaString>(CurrentPromo().Text()), 0, true);
}

CString CFormPromoList::CFormDetail::CFormClientList::FormatCellText(CRecordset* recordset, CRecordset* value,
                                                                    int position) {
    const int column = m_columns.PositionToColumn(position);
    // Column 0 is the code as stored and goes to the base. Past this line the column is 1 or more,
    // which the lookups below rely on.
    if (!recordset || !recordset->IsOnRow() || column < 1) return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    const CString code = recordset->GetField(kAddresseeClient).GetText();
    const CString type = recordset->GetField(kAddresseeType).GetText();
    if (!type.IsEmpty()) {
        // A client group: its name, nothing else.
        if (column != 1) return {};
        // Type "2" looks the code up in the second group table and any other type that is not
        // empty in the first. Type "2" in column 1 thus gives a name from g_dbfClientGroup2.
        CRecordsetMaster groups(type.Equals(L"2") ? static_cast<CDatabaseFile*>(&g_dbfClientGroup2)
                                                  : static_cast<CDatabaseFile*>(&g_dbfClientGroup1));
        return groups.Find(code.Text(), ColumnKey(7)) ? groups.GetField(8).GetText() : CString();
    }
    CRecordsetMaster clients(&g_dbfClient);
    if (!clients.Find(code.Text(), ColumnKey(CDbfClient::kIdClient))) return {};
    // Indexed by grid column: 1 is the name, 2 the street, 3 the city. The 0 in front is a filler
    // that is never read, as column 0 has already gone to the base.
    const int columns[] = {0, CDbfClient::kName, CDbfClient::kStreet, CDbfClient::kCity};
    return clients.GetField(columns[column]).GetText();
}

CFormPromoList::CFormDetail::CFormComment::CFormComment() : CFormWnd(IDD_PROMO_COMMENT, kPageStyle, kMenuId) {
    m_contextName = "form_promo_comment";
}

int CFormPromoList::CFormDetail::CFormComment::ExchangeData(int direction) {
    if (!m_hWnd || direction) return 1;
    // Without a current promotion the box is emptied, so the comment of an earlier one doesn't
    // stay on show.
    SetDlgItemTextW(m_hWnd, IDC_PROMO_COMMENT,
                    g_rsPromo.IsOnRow() ? g_rsPromo.GetField(kPromoComment).GetText().Text() : L"");
    return 1;
}

// ---- The visit's page ---------------------------------------------------------------

CFormPromoProductList::CFormPromoProductList() : CFormRecordsetFilter(&g_pageGrid, &g_rsPromoDetail) {
    StampClassRecord();
    m_contextName = "form_promoproduct_list";
    m_mode = (m_mode & ~static_cast<unsigned>(kModeDelete | kModeChange)) | kModeFollowParent;
}

void CFormPromoProductList::ResetFilter() {
    g_rsPromoDetail.SetCriteria(-1, nullptr, 0, true);
    // The promotions are worked out for the client and the moment of this call. m_idClient must be
    // set before, and a change of client shows only after another ResetFilter.
    const std::vector<CString> applying = promotions::ApplyingPromotions(m_idClient.Text(), CDateTime::Now());
    // No applying promotion: a code no promotion has, so the page is empty.
    std::unique_ptr<CCriteria> criterion;
    if (applying.empty()) criterion = std::make_unique<CCriteriaString>(L"\x01");
    // Each new criterion takes ownership of the chain built so far, so going backwards leaves the
    // first promotion at the head: for A, B, C it makes C, then B with C behind it, then A with
    // both.
    for (auto promo = applying.rbegin(); promo != applying.rend(); ++promo)
        criterion = std::make_unique<CCriteriaString>(promo->Text(), CCriteria::kEqual, 0, std::move(criterion));
    g_rsPromoDetail.SetCriteria(kItemPromo, std::move(criterion), 0, true);
}

// Asks by m_idClient alone, so it can be called before the page has been filtered or shown.
bool CFormPromoProductList::HasPromoProducts() { return promotions::HasPromoProducts(m_idClient.Text()); }

CString CFormPromoProductList::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const int column = m_columns.PositionToColumn(position);
    if (!recordset || !recordset->IsOnRow()) return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    const CString promo = recordset->GetField(kItemPromo).GetText();
    // Columns 4 to 7 all start from the row's promotion code, each with a lookup of its own;
    // columns 0, 2 and 3 are plain fields for the base.
    switch (column) {
        case 1: return ProductName(recordset->GetField(kItemProduct).GetText());
        case 4: return PromoText(promo, kPromoName);
        case 5: return PromoText(promo, kPromoStart);
        case 6: return PromoText(promo, kPromoEnd);
        case 7: return PromoText(promo, kPromoPurchase);
        default: return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    }
}

void CFormPromoProductList::OpenColumnLink(int row, int position) {
    // Only the promotion's name is a link. The recordset has to be moved to the clicked row first,
    // or the code would be read from whatever row was current.
    if (m_columns.PositionToColumn(position) != 4 || !MoveToRow(m_master, row) || !m_master->IsOnRow()) return;
    const CString promo = m_master->GetField(kItemPromo).GetText();
    (void)g_formPromoList.m_detail.ShowRecord(promo.Text());
}
