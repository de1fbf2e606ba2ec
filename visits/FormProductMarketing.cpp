/*
 * Lists, edits and picks marketing products, and lists the manufacturers they refer to. The
 * product list and its detail page share the current row of g_rsProductMarketing: the list
 * positions it, the detail reads and writes it. The chooser runs over a recordset of its own on
 * the same table and keeps its ticks in memory, so nothing is stored by ticking. It has to be
 * loaded before it is shown, and its marks are read once it has closed with OK.
 */
#include "visits/FormProductMarketing.h"
#include "visits/ResearchLookups.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <set>

#include "app/CommandBarButtons.h"
#include "database/Criteria.h"
#include "database/IdGenerator.h"
#include "database/LookupTable.h"
#include "database/Replication.h"
#include "foundation/DX.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "resources/GridIds.h"
#include "resources/ListFormIds.h"
#include "resources/MarketingIds.h"
#include "resources/ProductIds.h"
#include "resources/StringIds.h"
#include "stock/TopRowLayout.h"
#include "tables/DbfGroup.h"
#include "tables/MarketingTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormProductMarketingList, CFormRecordsetFilter);
DEFINE_CLASS_RECORD(CFormProductMarketingList::CFormDetail, CFormWnd);
DEFINE_CLASS_RECORD(CFormProductMarketingSelect, CFormRecordsetFilter);
DEFINE_CLASS_RECORD(CFormManufacturerList, CFormRecordsetFilter);

using namespace research;

namespace {

constexpr unsigned kListStyle = 0x98FA000;
constexpr unsigned kChooserStyle = 0x18FA000;
constexpr unsigned kDetailStyle = 0x800A001;
constexpr int kMenuId = IDM_BACK_OK_BAR;
// Command bar: new, delete | filter, clear filter | export.
constexpr unsigned kButtons = 0x201E;
constexpr unsigned kSeparators = 0x14;
// Chooser: filter, clear filter | mark all, unmark all.
constexpr unsigned kChooserButtons = 0x18;
constexpr int kManufacturerLookup = 0xF9;
// Columns of the manufacturer table: its code and its name. The combos, the manufacturer grid and
// the key of a new manufacturer all go by these two.
constexpr int kGroupId = 7;
constexpr int kGroupName = 8;

GridColumn Own(int field, unsigned kind = GridColumn::kKindText) {
    return GridColumnOf(static_cast<uint16_t>(field), kind);
}

// The third column shows the manufacturer's name, looked up through the code in kPrmkManufacturer;
// the chooser's grid shows the code itself. The length 7 is repeated by hand in the descriptor
// below.
GridColumn g_productColumns[] = {
    Own(kPrmkId), Own(kPrmkName),
    GridColumnOf(LookupField(kManufacturerLookup, kGroupName), GridColumn::kKindText, kPrmkManufacturer),
    Own(kPrmkGroup1), Own(kPrmkGroup2),
    GridColumnOf(kPrmkMarketShare, static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagTrimZeros),
    GridColumnOf(kPrmkFaceSize, static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagTrimZeros)};
GridDescriptor g_productGrid = {IDS_PRODUCT_MARKETING_COLUMNS, 7, g_productColumns, nullptr, kListStyle, IDD_LIST_FORM,
                                kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

// The chooser's first column is its tick; the others are the product's.
GridColumn g_chooserColumns[] = {
    GridColumnOf(kPrmkId, GridColumn::kKindCheck), Own(kPrmkId), Own(kPrmkName), Own(kPrmkGroup1),
    Own(kPrmkGroup2), Own(kPrmkManufacturer), Own(kPrmkEan)};
GridDescriptor g_chooserGrid = {IDS_PRODUCT_MARKETING_SELECT_COLUMNS, 7, g_chooserColumns, nullptr, kChooserStyle,
                                IDD_PRODUCT_MARKETING_SELECT, kMenuId, IDC_PRODUCT_MARKETING_SELECT_LIST,
                                IDC_LIST_CELL_EDIT, 0, 0};

// Both columns are of the editable kind, since this list is built without a detail form to edit a
// manufacturer in.
GridColumn g_manufacturerColumns[] = {Own(kGroupId, GridColumn::kKindEditText), Own(kGroupName, GridColumn::kKindEditText)};
GridDescriptor g_manufacturerGrid = {IDS_MANUFACTURER_COLUMNS, 2, g_manufacturerColumns, nullptr, kListStyle,
                                     IDD_LIST_FORM, kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

// The null entry closes the list that the detail returns for kRecordsets.
void* g_productRecordsets[] = {&g_rsProductMarketing, nullptr};

// The sets and maps below compare these strings exactly, so ids that differ only in case count as
// different products.
std::wstring Key(const CString& text) { return std::wstring(text.Text(), static_cast<size_t>(text.Length())); }

CString ComboText(HWND combo) {
    const int length = GetWindowTextLengthW(combo);
    // One character more than the text, for the terminating null that GetWindowTextW writes; the
    // resize below cuts it off again. An empty combo gives length 0 and an empty string.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(combo, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return CString(text.c_str());
}

// The manufacturers' names into a combo, their codes into codes (a first item when given).
void FillManufacturerCombo(HWND combo, std::vector<CString>& codes, const wchar_t* first) {
    // Combo and codes are emptied together and then grow in step, so item i belongs to codes[i].
    // The callers turn a selection into a code by that index, which a combo that sorts its items
    // would break.
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    codes.clear();
    if (first) {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(first));
        // The extra first item gets an empty code, which moves the manufacturers to index 1 and
        // up.
        codes.push_back(CString());
    }
    // With the table closed the combo keeps only the extra item, if there is one, and codes still
    // matches it.
    if (!g_dbfManufacturer.IsOpen()) return;
    CRecordsetMaster rows(&g_dbfManufacturer);
    replication::ResetRecordsetCriteria(rows, false);
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true)) {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rows.GetField(kGroupName).GetText().Text()));
        codes.push_back(rows.GetField(kGroupId).GetText());
    }
}

}  // namespace

CFormProductMarketingList g_formProductMarketingList;
CFormManufacturerList g_formManufacturerList;

// ---- Marketing products --------------------------------------------------------------------

namespace {
// A static inside the function is built at the first call, so the detail exists by the time the
// list's constructor takes its address during start-up.
CFormProductMarketingList::CFormDetail& ProductDetail() {
    static CFormProductMarketingList::CFormDetail detail;
    return detail;
}
}  // namespace

CFormProductMarketingList::CFormProductMarketingList()
    : CFormRecordsetFilter(&g_productGrid, &g_rsProductMarketing, nullptr, &ProductDetail()) {
    StampClassRecord();
    m_contextName = "form_product_marketing_list";
    m_mode |= kModeRowsOpenDetail | kModeFollowParent;
}

INT_PTR CFormProductMarketingList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    return result;
}

void CFormProductMarketingList::ResetFilter() { replication::ResetRecordsetCriteria(g_rsProductMarketing, false); }

void CFormProductMarketingList::InitNewRecord() {
    // The new row is already in the recordset and waits for its key; with no current row there is
    // nothing to number.
    if (!g_rsProductMarketing.IsOnRow()) return;
    CString id;
    if (FAILED(GenerateIdForFormByResource(this, &g_dbfProductMarketing, kPrmkId, IDS_IDTEMPLATE_706, &id))) {
        // Every number of the template is taken: no product without a key.
        (void)g_rsProductMarketing.Delete();
        MessageBeep(MB_ICONHAND);
        return;
    }
    g_rsProductMarketing.GetField(kPrmkId).SetText(id.Text());
    UpdateOrTell(g_rsProductMarketing, m_hWnd);
}

int CFormProductMarketingList::ShowRecord(const wchar_t* idProduct) {
    if (!idProduct || !*idProduct) return 0;
    // The criteria are reset first, so that a filter left on the list does not keep the product
    // from being found. The result is 0 for an empty id or an unknown product, otherwise 1.
    ResetFilter();
    if (!g_rsProductMarketing.Find(idProduct, ColumnKey(kPrmkId))) return 0;
    if (g_mainFrameForm) g_mainFrameForm->Navigate(&ProductDetail(), 0, nullptr);
    return 1;
}

int CFormProductMarketingList::SelectScanned(const wchar_t* ean) {
    if (!ean || !*ean) return -1;
    CRecordset finder(&g_rsProductMarketing);
    return SelectRowHolding(finder, kPrmkEan, ean);
}

LRESULT CFormProductMarketingList::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The scan command is compared with the whole wParam before it is split, and its lParam is a
    // pointer to the text, not a window handle.
    if (wParam == kCmdScannedText) {
        (void)SelectScanned(reinterpret_cast<const wchar_t*>(lParam));
        return 1;
    }
    const int id = LOWORD(wParam);
    if ((id == IDOK || id == IDCANCEL) && HIWORD(wParam) <= 1) {
        (void)CloseListForm(this, id);
        return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

CFormProductMarketingList::CFormDetail::CFormDetail()
    : CFormWnd(IDD_PRODUCT_MARKETING_DETAIL, kDetailStyle, kMenuId) {
    StampClassRecord();
    m_contextName = "form_product_marketing_detail";
    m_mode |= kModeFollowParent;
}

void* const* CFormProductMarketingList::CFormDetail::GetDependentTable(int kind) {
    return kind == kRecordsets ? g_productRecordsets : nullptr;
}

// Direction 0 fills the controls from the current row; any other direction writes them back. The
// result is 0 when there is no window or the update failed, and 1 otherwise, also when nothing had
// changed.
int CFormProductMarketingList::CFormDetail::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CRecordsetMaster& row = g_rsProductMarketing;
    CDX dx(m_hWnd, direction);
    const struct {
        int id, column;
    } edits[] = {{IDC_PRODUCT_MARKETING_ID, kPrmkId}, {IDC_PRODUCT_MARKETING_NAME, kPrmkName},
                 {IDC_PRODUCT_MARKETING_EAN, kPrmkEan}};
    const struct {
        int id, column;
    } groups[] = {{IDC_PRODUCT_MARKETING_GROUP1, kPrmkGroup1}, {IDC_PRODUCT_MARKETING_GROUP2, kPrmkGroup2}};
    HWND manufacturer = GetDlgItem(m_hWnd, IDC_PRODUCT_MARKETING_MANUFACTURER);
    if (direction == 0) {
        // The groups any product has (a typed new one is offered from then on), no empty item.
        for (const auto& g : groups) {
            HWND combo = GetDlgItem(m_hWnd, g.id);
            SendMessageW(combo, CB_RESETCONTENT, 0, 0);
            SendMessageW(combo, CB_LIMITTEXT, static_cast<WPARAM>(FieldWidth(g_dbfProductMarketing, g.column)), 0);
            // Each value is offered once and empty ones are skipped: rows holding Tea, nothing,
            // Tea and Mint give the two items Tea and Mint. The scan uses its own recordset, so
            // the row being shown stays current.
            std::set<std::wstring> seen;
            CRecordsetMaster all(&g_dbfProductMarketing);
            for (bool on = all.MoveFirst(); on; on = all.MoveNext()) {
                const std::wstring value = Key(all.GetField(g.column).GetText());
                if (value.empty() || !seen.insert(value).second) continue;
                SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(value.c_str()));
            }
        }
        FillManufacturerCombo(manufacturer, m_manufacturers, nullptr);
        for (const auto& e : edits)
            SendDlgItemMessageW(m_hWnd, e.id, EM_SETLIMITTEXT,
                                static_cast<WPARAM>(FieldWidth(g_dbfProductMarketing, e.column)), 0);
    }
    // The edit boxes go through one call for both directions; the combos need separate code for
    // loading and saving.
    for (const auto& e : edits) row.ExchangeEditText(dx, GetDlgItem(m_hWnd, e.id), e.column);
    const bool onRow = row.IsOnRow();
    if (direction == 0) {
        // The texts are set only after the lists were filled, because CB_RESETCONTENT also clears
        // the edit part of a combo.
        for (const auto& g : groups)
            SetDlgItemTextW(m_hWnd, g.id, onRow ? row.GetField(g.column).GetText().Text() : L"");
        // -1 leaves the combo without a selection, which is what a product with no manufacturer,
        // or with a code not in the list, shows.
        int chosen = -1;
        const CString current = onRow ? row.GetField(kPrmkManufacturer).GetText() : CString();
        for (size_t i = 0; i < m_manufacturers.size(); ++i)
            if (!current.IsEmpty() && m_manufacturers[i].Equals(current.Text())) chosen = static_cast<int>(i);
        SendMessageW(manufacturer, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
        return 1;
    }
    // With no current row there is nothing to save, and that counts as success.
    if (!onRow) return 1;
    for (const auto& g : groups) {
        const CString typed = ComboText(GetDlgItem(m_hWnd, g.id));
        // An unchanged text is skipped, so merely leaving the page does not mark the record as
        // changed.
        if (row.GetField(g.column).GetText().Equals(typed.Text())) continue;
        row.GetField(g.column).SetText(typed.Text());
        dx.SetChanged();
    }
    const LRESULT chosen = SendMessageW(manufacturer, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives -1 when nothing is selected. The stored code is then left alone, so a
    // code the combo could not show survives a save.
    if (chosen >= 0 && static_cast<size_t>(chosen) < m_manufacturers.size()) {
        const CString& code = m_manufacturers[static_cast<size_t>(chosen)];
        if (!row.GetField(kPrmkManufacturer).GetText().Equals(code.Text())) {
            row.GetField(kPrmkManufacturer).SetText(code.Text());
            dx.SetChanged();
        }
    }
    // All changes go out in one update, and only if there were any. A failed one returns 0, so the
    // caller can tell it from a save.
    if (dx.IsChanged() && !UpdateOrTell(row, m_hWnd)) return 0;
    return 1;
}

LRESULT CFormProductMarketingList::CFormDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (wParam == kCmdScannedText) {
        // In the detail a scan only fills the EAN.
        SetDlgItemTextW(m_hWnd, IDC_PRODUCT_MARKETING_EAN, reinterpret_cast<const wchar_t*>(lParam));
        return 1;
    }
    const int command = LOWORD(wParam);
    if ((command == IDOK || command == IDCANCEL) && HIWORD(wParam) <= 1) {
        (void)CloseDetailForm(this, command);
        return 1;
    }
    if (command >= kCmdFirstRecord && command <= kCmdLastRecord && HIWORD(wParam) <= 1) {
        static const wchar_t kLetters[] = L"ABCD";
        // The command's distance from kCmdFirstRecord picks the letter: the first gives A, the
        // third C. The range must not grow beyond four commands without more letters here.
        MoveDetailRecord(this, &g_rsProductMarketing, kLetters[command - kCmdFirstRecord]);
        return 1;
    }
    // A pick only moves the shared manufacturer recordset to that code; the product itself gets
    // the code when ExchangeData saves.
    if (command == IDC_PRODUCT_MARKETING_MANUFACTURER && HIWORD(wParam) == CBN_SELCHANGE) {
        const LRESULT chosen = SendDlgItemMessageW(m_hWnd, command, CB_GETCURSEL, 0, 0);
        if (chosen >= 0 && static_cast<size_t>(chosen) < m_manufacturers.size())
            (void)g_rsManufacturer.Find(m_manufacturers[static_cast<size_t>(chosen)].Text(), ColumnKey(kGroupId));
        return 1;
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

// ---- The chooser ---------------------------------------------------------------------------

CFormProductMarketingSelect::CFormProductMarketingSelect()
    : CFormRecordsetFilter(&g_chooserGrid, nullptr), m_products(&g_dbfProductMarketing) {
    StampClassRecord();
    m_contextName = "form_product_marketing_selectM";
    // The base class is constructed before m_products exists, so it was given no recordset; master
    // and cursor are connected here instead.
    m_master = &m_products;
    m_cursor.Attach(m_master, m_master->Table());
    m_mode |= kModeChange;
    m_mode &= ~(kModeAdd | kModeDelete);
}

CFormProductMarketingSelect::~CFormProductMarketingSelect() {
    // m_products is destroyed before the base class part, so the cursor and the master pointer
    // must let go of it first.
    m_cursor.Attach(nullptr, nullptr);
    m_master = nullptr;
}

INT_PTR CFormProductMarketingSelect::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kChooserButtons, 0, 0);
    FillManufacturers();
    // Set again after the base class has initialised the dialog, so the chooser ends up able to
    // change ticks but not to add or delete rows, whatever that call did to the mode.
    m_mode |= kModeChange;
    m_mode &= ~(kModeAdd | kModeDelete);
    // A modal chooser fills its list itself: it is not activated as a page is.
    (void)ApplyColumnFilters(false);
    return result;
}

void CFormProductMarketingSelect::Layout(int x, int y, int width, int height) {
    CFormRecordsetFilter::Layout(x, y, width, height);
    static const int kTopRow[] = {IDC_PRODUCT_MARKETING_SELECT_LABEL, IDC_PRODUCT_MARKETING_SELECT_MANUFACTURER};
    PlaceTopRow(m_hWnd, m_list.m_hWnd, kTopRow, 2);
}

void CFormProductMarketingSelect::FillManufacturers() {
    HWND combo = GetDlgItem(m_hWnd, IDC_PRODUCT_MARKETING_SELECT_MANUFACTURER);
    if (!combo) return;
    CString all;
    all.LoadResourceText(g_hInstance, IDS_ALL_GROUPS);
    FillManufacturerCombo(combo, m_manufacturers, all.Text());
    int chosen = 0;
    // Item 0 is the one for all manufacturers and has an empty code, so the search starts at 1 and
    // 0 remains the choice when nothing matches.
    for (size_t i = 1; i < m_manufacturers.size(); ++i)
        if (!m_idManufacturer.IsEmpty() && m_manufacturers[i].Equals(m_idManufacturer.Text())) chosen = static_cast<int>(i);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

// Ticks the products that already have a result in the page's visit. With products P1, P2 and P3
// and one result for P2, the marks become false, true, false. Earlier ticks are dropped, and a
// result whose product is not in the product table gets no entry.
void CFormProductMarketingSelect::Load(const CResearchResults& page) {
    m_marks.clear();
    m_order.clear();
    std::set<std::wstring> listed;
    {
        CRecordsetMaster results(&g_dbfResearch);
        results.SetCriteria(kResIdVisit, std::make_unique<CCriteriaString>(page.idVisit.Text()), 0, true);
        // Without a research on the page, results of the visit count whatever research they belong
        // to.
        if (!page.idResearch.IsEmpty())
            results.SetCriteria(kResIdResearch, std::make_unique<CCriteriaString>(page.idResearch.Text()), 0, false);
        for (bool on = results.MoveFirst(true); on; on = results.MoveNext(true))
            listed.insert(Key(results.GetField(kResProduct).GetText()));
    }
    CRecordsetMaster products(&g_dbfProductMarketing);
    for (bool on = products.MoveFirst(); on; on = products.MoveNext()) {
        const std::wstring id = Key(products.GetField(kPrmkId).GetText());
        // An id met a second time is skipped, so m_order holds each product once, in the order the
        // table was read.
        if (m_marks.count(id)) continue;
        m_order.push_back(id);
        m_marks[id] = listed.count(id) != 0;
    }
}

void CFormProductMarketingSelect::SetManufacturer(const wchar_t* idManufacturer) {
    // Null and an empty code both stand for all manufacturers. Before the window exists only the
    // code is kept for the combo, and OnInitDialog selects it later.
    m_idManufacturer = idManufacturer ? idManufacturer : L"";
    if (m_hWnd) FillManufacturers();
    ResetFilter();
    ForgetSortedSource();
    (void)ApplyColumnFilters(true);
}

void CFormProductMarketingSelect::ResetFilter() {
    // The old criteria go first; otherwise the previous manufacturer would still limit the list
    // after a change to all.
    m_products.SetCriteria(-1, nullptr, 0, true);
    if (!m_idManufacturer.IsEmpty())
        m_products.SetCriteria(kPrmkManufacturer, std::make_unique<CCriteriaString>(m_idManufacturer.Text()), 0, true);
}

bool CFormProductMarketingSelect::IsMarked(const wchar_t* product) const {
    // Looked up with find, which adds no entry for an unknown product; such a product counts as
    // not ticked.
    auto at = m_marks.find(product ? product : L"");
    return at != m_marks.end() && at->second;
}

CString CFormProductMarketingSelect::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    GridColumn* column = m_columns.GetColumn(position);
    // The tick column is recognised by its address, not its position, so it still works if the
    // columns stand in another order. Its text comes from m_marks, although the column is declared
    // on the product's id.
    if (column == &g_chooserColumns[0]) {
        if (!recordset || !recordset->IsOnRow()) return CString();
        return CString(IsMarked(recordset->GetField(kPrmkId).GetText().Text()) ? L"1" : L"0");
    }
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

void CFormProductMarketingSelect::ToggleCheckCell(int row, int position) {
    GridColumn* column = m_columns.GetColumn(position);
    if (column != &g_chooserColumns[0] || !MoveToRow(m_master, row)) return;
    const std::wstring id = Key(m_master->GetField(kPrmkId).GetText());
    // Only the map changes. The repaint below makes the list ask FormatCellText again, which reads
    // the new mark.
    m_marks[id] = !m_marks[id];
    if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
}

// Reaches only the rows the filter shows. With 10 products of which 3 are listed, unmarking all
// clears those 3 and leaves the other 7 as they were.
void CFormProductMarketingSelect::MarkAll(bool mark) {
    for (int row = 0; row < GetRowCount(); ++row)
        if (MoveToRow(m_master, row)) m_marks[Key(m_master->GetField(kPrmkId).GetText())] = mark;
    if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
}

std::vector<std::pair<CString, bool>> CFormProductMarketingSelect::Marks() {
    std::vector<std::pair<CString, bool>> marks;
    // Goes by m_order and not by the visible rows, so products hidden by the filter are included,
    // and unticked ones are returned with false.
    for (const std::wstring& id : m_order) marks.emplace_back(CString(id.c_str()), m_marks[id]);
    return marks;
}

void CFormProductMarketingSelect::EndChoice(INT_PTR result) {
    // The columns are synchronised while the list view still exists; after EndDialog it goes away
    // with the dialog.
    m_columns.SyncWithListView(this, 1);
    if (m_hWnd) EndDialog(m_hWnd, result);
}

LRESULT CFormProductMarketingSelect::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_PRODUCT_MARKETING_SELECT_MANUFACTURER) {
        if (code == CBN_SELCHANGE) {
            const LRESULT chosen = SendDlgItemMessageW(m_hWnd, id, CB_GETCURSEL, 0, 0);
            // Both the item for all manufacturers, index 0, and no selection, -1, give an empty
            // code.
            m_idManufacturer = chosen > 0 && static_cast<size_t>(chosen) < m_manufacturers.size()
                                   ? m_manufacturers[static_cast<size_t>(chosen)]
                                   : CString();
            ForgetSortedSource();
            KillTimer(m_hWnd, kTimerPickedFilter);
            // The new filter is left to a short timer, so the list is not rebuilt inside the
            // combo's own notification. Stopping a pending timer first lets the last pick count.
            SetTimer(m_hWnd, kTimerPickedFilter, 1, nullptr);
        }
        return 1;
    }
    if (code > 1) return CFormRecordsetFilter::OnCommand(wParam, lParam);
    switch (id) {
        // EndChoice passes 1 for OK and 2 for cancel; ChooseMarketingProducts takes over the marks
        // only on 1.
        case IDOK: EndChoice(1); return 1;
        case IDCANCEL: EndChoice(2); return 1;
        case kCmdClearFilter:
            // The manufacturer is emptied before the base class clears the filter, since
            // ResetFilter would otherwise set it again. CB_SETCURSEL sends no CBN_SELCHANGE, so
            // the timer is not started here.
            m_idManufacturer.Empty();
            if (m_hWnd) SendDlgItemMessageW(m_hWnd, IDC_PRODUCT_MARKETING_SELECT_MANUFACTURER, CB_SETCURSEL, 0, 0);
            return CFormRecordsetFilter::OnCommand(wParam, lParam);
        case kCmdMarkAll:
        case kCmdUnmarkAll: MarkAll(id == kCmdMarkAll); return 1;
        default: return CFormRecordsetFilter::OnCommand(wParam, lParam);
    }
}

bool ChooseMarketingProducts(CFormWnd* over, const CResearchResults& page, std::vector<std::pair<CString, bool>>& marks) {
    (void)over;
    CFormProductMarketingSelect chooser;
    chooser.Load(page);
    // On anything but OK the caller's marks stay untouched.
    if (chooser.RunModalOverMainWindow() != 1) return false;
    marks = chooser.Marks();
    return true;
}

// ---- Manufacturers -------------------------------------------------------------------------

CFormManufacturerList::CFormManufacturerList()
    : CFormRecordsetFilter(&g_manufacturerGrid, &g_rsManufacturer) {
    StampClassRecord();
    m_contextName = "form_manufacturer_list";
    m_mode |= kModeFollowParent;
}

INT_PTR CFormManufacturerList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    return result;
}

void CFormManufacturerList::ResetFilter() { replication::ResetRecordsetCriteria(g_rsManufacturer, false); }

// Follows the same scheme as a new product: the key comes from the template, and a row that cannot
// get one is deleted with a beep. The name is left for the user to type into the grid.
void CFormManufacturerList::InitNewRecord() {
    if (!g_rsManufacturer.IsOnRow()) return;
    CString id;
    if (FAILED(GenerateIdForFormByResource(this, &g_dbfManufacturer, kGroupId, IDS_IDTEMPLATE_704, &id))) {
        (void)g_rsManufacturer.Delete();
        MessageBeep(MB_ICONHAND);
        return;
    }
    g_rsManufacturer.GetField(kGroupId).SetText(id.Text());
    UpdateOrTell(g_rsManufacturer, m_hWnd);
}

LRESULT CFormManufacturerList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if ((id == IDOK || id == IDCANCEL) && HIWORD(wParam) <= 1) {
        (void)CloseListForm(this, id);
        return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}
