/*
 * Shows the blocked quantities of the card's client in one stock, which is picked in a combo above
 * the list. LoadStocks reads the stocks into m_stocks, preselects the user's own one and fills the
 * combo. A choice there comes back as item text, from which StockIdOfItem takes the key.
 * ChooseStock keeps that key in m_idStock and applies the filters again, and ResetFilter turns
 * client and stock into criteria on g_rsStockBlocked. The item text is thus both label and carrier
 * of the key, so its format and its reading must change together.
 */
#include "clients/FormClientBlocked.h"

#include <memory>

#include "clients/StockModuleLink.h"
#include "database/Criteria.h"
#include "resources/ClientPersonsIds.h"
#include "resources/ListFormIds.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CFormClientBlocked, CFormRecordsetFilter);

namespace clientblocked {

namespace {

// Stocks: IDStock, Label, Comment.
constexpr int kStockId = 7;
constexpr int kStockLabel = 12;
constexpr int kStockComment = 14;

// A null text counts as empty and gives only blanks. A text longer than the width is not cut, it
// just gets no padding.
void AppendPadded(CString& out, const wchar_t* text, int width) {
    out.AppendText(text ? text : L"");
    for (int n = text ? lstrlenW(text) : 0; n < width; ++n) out.AppendChar(L' ');
}

}  // namespace

CString FormatStockItem(const wchar_t* idStock, const wchar_t* label, const wchar_t* comment) {
    CString text;
    const int idLength = idStock ? lstrlenW(idStock) : 0;
    // A key of 4 characters is padded to 10. One of 10 is padded to 11, which keeps the one blank
    // that StockIdOfItem stops at.
    AppendPadded(text, idStock, idLength < 10 ? 10 : idLength + 1);
    AppendPadded(text, label, 20);
    AppendPadded(text, comment, 10);
    return text;
}

// Reads back what FormatStockItem wrote, so a key must not contain a blank itself. Null or empty
// text gives an empty key.
CString StockIdOfItem(const wchar_t* text) {
    CString id;
    for (const wchar_t* c = text; c && *c && *c != L' '; ++c) id.AppendChar(*c);
    return id;
}

std::vector<StockChoice> LoadStockChoices() {
    std::vector<StockChoice> choices;
    CRecordsetMaster stocks(&g_dbfStock);  // released at once
    // Without a sort slot the list stays empty, and the combo offers nothing.
    if (stocks.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) < 0) return choices;
    stocks.SortSlotByColumn(0, ColumnKey(kStockId), 0);
    for (bool on = stocks.MoveFirst(); on; on = stocks.MoveNext()) {
        StockChoice choice;
        choice.id = stocks.GetField(kStockId).GetText();
        const CString label = stocks.GetField(kStockLabel).GetText();
        const CString comment = stocks.GetField(kStockComment).GetText();
        choice.text = FormatStockItem(choice.id.Text(), label.Text(), comment.Text());
        choices.push_back(choice);
    }
    return choices;
}

// The index also serves as the combo index in FillCombo, which adds the items in the order of the
// vector. The combo must therefore keep that order and not sort by itself.
int FindStockChoice(const std::vector<StockChoice>& choices, const wchar_t* idStock) {
    if (!idStock || !*idStock) return -1;
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].id.Equals(idStock)) return static_cast<int>(i);
    return -1;
}

}  // namespace clientblocked

namespace {

constexpr unsigned kPageStyle = 0x98DA000;  // the list keeps its top below the stock combo
constexpr int kMenuId = 79;

// Blocked stock: IDStock, IDClient, IDProduct, Pcs.
constexpr int kBlockedStock = 7;
constexpr int kBlockedClient = 8;
constexpr int kBlockedProduct = 9;
constexpr int kBlockedPcs = 10;
// The high byte 0xFF marks the column and the low byte holds the product's field: kProduct | 21 is
// 0xFF15. The last argument of GridColumnOf names the column with the product key.
constexpr uint16_t kProduct = 0xFF << 8;  // a field of the product found by IDProduct

GridColumn g_columns[] = {
    GridColumnOf(kBlockedProduct), GridColumnOf(kProduct | 21, GridColumn::kKindText, kBlockedProduct),
    GridColumnOf(kProduct | 24, GridColumn::kKindText, kBlockedProduct),
    GridColumnOf(kProduct | 20, GridColumn::kKindText, kBlockedProduct), GridColumnOf(kBlockedPcs)};
GridDescriptor g_grid = {IDS_CLIENT_BLOCKED_COLUMNS, 5, g_columns, nullptr, kPageStyle, IDD_CLIENT_BLOCKED, kMenuId,
                         IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

}  // namespace

CFormClientBlocked::CFormClientBlocked() : CFormRecordsetFilter(&g_grid, &g_rsStockBlocked) {
    StampClassRecord();
    m_contextName = "form_client_blocked";
    m_mode |= kModeFollowParent;
}

void CFormClientBlocked::LoadStocks() {
    m_stocks = clientblocked::LoadStockChoices();
    const CString own = GetMobileStockId();
    m_idStock = clientblocked::FindStockChoice(m_stocks, own.Text()) >= 0 ? own : CString();
    FillCombo();
}

void CFormClientBlocked::FillCombo() {
    if (!m_hWnd) return;
    HWND combo = GetDlgItem(m_hWnd, IDC_CLIENT_BLOCKED_STOCK);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const clientblocked::StockChoice& choice : m_stocks)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.text.Text()));
    // When no stock is chosen the index is -1, which clears the selection of the combo.
    SendMessageW(combo, CB_SETCURSEL, clientblocked::FindStockChoice(m_stocks, m_idStock.Text()), 0);
}

// The stocks come first, since ResetFilter builds its criterion from m_idStock.
int CFormClientBlocked::Activate(CFormWnd* previous, unsigned flags) {
    LoadStocks();
    return CFormRecordsetFilter::Activate(previous, flags);
}

void CFormClientBlocked::ChooseStock(const wchar_t* idStock) {
    m_idStock = idStock ? idStock : L"";
    ForgetSortedSource();
    ApplyColumnFilters((m_mode & kModeSorted) != 0);
}

LRESULT CFormClientBlocked::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_CLIENT_BLOCKED_STOCK && HIWORD(wParam) == CBN_SELENDOK) {
        HWND combo = reinterpret_cast<HWND>(lParam);
        const int selected = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
        wchar_t text[128] = {};
        // The length excludes the closing null, so at most 127 characters are fetched into the
        // 128. Otherwise the text stays empty and no stock is chosen.
        if (selected >= 0 && SendMessageW(combo, CB_GETLBTEXTLEN, selected, 0) < 128)
            SendMessageW(combo, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(text));
        ChooseStock(clientblocked::StockIdOfItem(text).Text());
        if (m_list.m_hWnd) SetFocus(m_list.m_hWnd);
        return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

void CFormClientBlocked::ResetFilter() {
    g_rsStockBlocked.SetCriteria(-1, nullptr, 0, true);
    const CString client =
        ClientListCursor.IsOnRow() ? ClientListCursor.GetField(CDbfClient::kIdClient).GetText() : CString();
    g_rsStockBlocked.SetCriteria(kBlockedClient, std::make_unique<CCriteriaString>(client.Text()), 0, true);
    // No stock chosen: no rows (not the rows without a stock).
    g_rsStockBlocked.SetCriteria(kBlockedStock,
                                 m_idStock.IsEmpty()
                                     ? std::make_unique<CCriteriaString>(L"*", CCriteria::kNotMatches)
                                     : std::make_unique<CCriteriaString>(m_idStock.Text()),
                                 0, true);
}
