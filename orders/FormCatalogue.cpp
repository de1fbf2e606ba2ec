/*
 * Filter changes from the search box, group tree, flag box and hide switches meet in ApplyFilter,
 * which sets criteria on m_products, sorts it and has m_pages write the first page. The paging
 * commands and the slider only move m_pages over the list already built. m_pages calls back into
 * the form to show a page, to report its position and to open the add dialog. The open document
 * and the hide switches are shared with the order module, so they are read afresh at each
 * filtering instead of being kept here.
 */
#include "orders/FormCatalogue.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/CommandBarButtons.h"
#include "app/ModUserField.h"
#include "clients/ClientProductList.h"
#include "database/Criteria.h"
#include "database/Replication.h"
#include "database/StPreserve.h"
#include "exchange/XchgSettings.h"
#include "foundation/FileUtil.h"
#include "foundation/WaitCursor.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "orders/FormCatalogueAdd.h"
#include "orders/ModOrder.h"
#include "orders/OrderMessages.h"
#include "platform/HtmlControl.h"
#include "platform/ScopedWin.h"
#include "products/ModPriceList.h"
#include "products/OrderDocumentLink.h"
#include "products/ProductCriteria.h"
#include "resources/CatalogueIds.h"
#include "resources/GridIds.h"
#include "stock/ModStock.h"
#include "stock/ModalOverMainWindow.h"
#include "tables/DbfConfig.h"
#include "tables/DbfGroup.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"
#include "tables/UserFieldTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormCatalogue, CFormWnd);

CFormCatalogue g_formCatalogue(0, nullptr);

namespace {

using Prod = CDbfProduct;
constexpr unsigned kFormFlags = 0x0800A001 | CFormWnd::kStyleAnchors | CFormWnd::kStyleNoTabControl;
constexpr int kGroupId = 7, kGroupName = 8, kGroupParent = 10;
// Bit n stands for command 60 + n: 0x1E0 has bits 5 to 8 set, giving 65 to 68, and bits 16 and 17
// give 76 and 77.
constexpr unsigned kPageButtons = 0x1E0 | (1u << 16) | (1u << 17);  // 65-68, and the switches 76 and 77
constexpr unsigned kStandardButtons = 0x40010000;
constexpr unsigned kRecalculateButton = 0x400;
constexpr int kMaxSearch = 255;

// Pixels at 100 percent turned into pixels at the current scale, cut to a whole number: 175 at 125
// percent gives 218. A percentage of zero or less counts as 100.
int Scaled(int value) { return value * (g_dpiPercent > 0 ? g_dpiPercent : 100) / 100; }

bool DocumentOpen() { return !OrderModule().IDOrder.IsEmpty(); }

CString CatalogueFolderSetting() {
    ScopedRegKey opened;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kXchgRegistryKey, 0, KEY_READ, opened.Receive()) != ERROR_SUCCESS)
        opened.Release();
    return RegQueryStringOrConfig(opened.Get(), L"CatalogueDir", kConfigCatalogueDir);
}

// A flag field: a product user field whose flags are two characters or more, the last an F.
bool IsFlagField(const CString& flags) {
    // The length test comes first, so n - 1 is a valid index. "F" alone fails; "XF" and "xf" pass.
    const int n = flags.Length();
    return n >= 2 && (flags.Text()[n - 1] == L'F' || flags.Text()[n - 1] == L'f');
}

}  // namespace

// m_products is declared before m_pages in the class, so it exists when m_pages is built on it and
// is destroyed after it. That order must stay.
CFormCatalogue::CFormCatalogue(int dialogId, CRecordsetMaster* centralStock)
    : CFormWnd(dialogId ? dialogId : IDD_CATALOGUE, kFormFlags, IDM_BACK_OK_BAR), m_products(&g_dbfProduct),
      m_values(nullptr), m_pages(OrderModule(), m_products), m_central(centralStock) {
    StampClassRecord();
    m_contextName = "form_catalogue";
    m_mode |= kModeNoAccessCheck;
    m_pages.CentralStock = centralStock;
    m_pages.View = this;
}

CFormCatalogue::~CFormCatalogue() = default;

// The array is static because the caller gets a pointer to it; a null entry ends it. Kinds other
// than kRecordsets get null.
void* const* CFormCatalogue::GetDependentTable(int kind) {
    static void* recordsets[] = {&g_rsOrder, &g_rsOrderDetail, nullptr};
    return kind == kRecordsets ? recordsets : nullptr;
}

INT_PTR CFormCatalogue::RunModalOverMainWindow(CFormWnd* owner) { return DoModalOverMainWindow(this, owner); }

// ---- Opening, loading, settings ----------------------------------------------------

INT_PTR CFormCatalogue::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    CModStock& stock = StockModule();
    // Only without an open document is the current stock changed, to the one GetGlobalStockId
    // names; an open document keeps the stock it works with. The comparison saves selecting a
    // stock that is already current.
    if (!DocumentOpen()) {
        const CString central = stock.GetGlobalStockId();
        if (!stock.CurrentStock.Equals(central.Text())) (void)stock.SelectStock(central.Text(), 1);
    }
    ShowWindow(Tree(), SW_HIDE);
    HWND slider = GetDlgItem(m_hWnd, IDC_CAT_SLIDER);
    ShowWindow(slider, SW_HIDE);
    SendMessageW(slider, TBM_SETTHUMBLENGTH, static_cast<WPARAM>(Scaled(15)), 0);
    (void)mcHtml_Initialize();
    // The window class of the HTML view is registered by mcHtml_Initialize, so the view cannot be
    // created before that call. It starts with no size. Should creation fail, m_mainControl stays
    // null and ShowPage does nothing.
    m_mainControl = CreateWindowExW(0, MC_WC_HTMLW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0, m_hWnd,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_CAT_VIEW)), g_hInstance, nullptr);
    g_udfProduct.LoadDefinitions(nullptr);
    m_pages.Owner = m_hWnd;

    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    (void)m_pages.SetTemplate(m_homeTemplate);
    // The buttons go in before CreateBarControls runs, because that method measures the last
    // button to find where its own controls may start. The recalculate button appears only when
    // there is a document to recalculate.
    SetCommandBarButtons(this, kPageButtons, 0, kStandardButtons | (DocumentOpen() ? kRecalculateButton : 0));
    SetupOrderHideButtons(HasOwnToolbar() ? m_commandBar.m_hWnd : nullptr);
    CreateBarControls();
    ShowToggles();
    PlaceSlider();
    if (m_modal) (void)ExchangeData(0);
    return result;
}

void CFormCatalogue::CreateBarControls() {
    HWND bar = HasOwnToolbar() ? m_commandBar.m_hWnd : m_hWnd;
    // The controls follow the bar's buttons: where the buttons end, when that is further right.
    int shift = 0;
    if (HasOwnToolbar()) {
        // Keeps the controls clear of the buttons. At 100 percent, a last button ending at 200
        // gives a shift of 200 + 4 - 175 = 29, so the page indicator designed for 175 starts at
        // 204. A button ending at 150 would give -21, which becomes 0.
        const int count = static_cast<int>(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
        RECT last = {};
        if (count > 0 && SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&last)))
            shift = std::max(0, static_cast<int>(last.right) + 4 - Scaled(175));
        // Needed only when the controls are children of the toolbar. Without an own toolbar they
        // are children of the form, which then gets their notifications directly.
        SetWindowSubclass(bar, BarProc, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    auto make = [&](const wchar_t* cls, DWORD style, int id, int x, int width, int height) {
        HWND control = CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | style, Scaled(x) + shift,
                                       Scaled(1), Scaled(width), Scaled(height), bar,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), g_hInstance, nullptr);
        if (control && font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return control;
    };
    m_pageIndicator = make(L"button", BS_PUSHBUTTON, IDC_CAT_PAGE, 175, 55, 16);
    m_search = make(L"edit", ES_AUTOHSCROLL, IDC_CAT_SEARCH, 235, 140, 16);
    // FilterProducts cuts the text at the same length when it builds the pattern.
    SendMessageW(m_search, EM_LIMITTEXT, kMaxSearch, 0);
    // Ticks each second while the form is open; OnTimer decides from the edit's modify flag
    // whether a tick means anything.
    SetTimer(m_hWnd, kSearchTimer, 1000, nullptr);
    // For a drop-down box the height of 200 includes the opened list. ToggleGroupTree asks for
    // that rectangle to size the tree, so this number also governs the tree's height.
    m_groupBox = make(L"combobox", CBS_DROPDOWNLIST | WS_VSCROLL, IDC_CAT_GROUP, 380, 165, 200);
    if (m_groupBox) SetWindowSubclass(m_groupBox, GroupBoxProc, 1, reinterpret_cast<DWORD_PTR>(this));
    m_flagBox = make(L"combobox", CBS_DROPDOWNLIST | WS_VSCROLL, IDC_CAT_FLAG, 550, 100, 200);
}

LRESULT CALLBACK CFormCatalogue::BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR data) {
    // The boxes in the bar tell their parent, the bar: the form handles them.
    auto* form = reinterpret_cast<CFormCatalogue*>(data);
    // Notifications from a control carry its window in lParam, while menu and accelerator commands
    // carry 0. wParam is passed on unchanged, so OnCommand finds the control's ID and notification
    // code as if the form were the parent. Commands of other windows stay with the toolbar.
    if (message == WM_COMMAND && lParam && form->m_hWnd &&
        (reinterpret_cast<HWND>(lParam) == form->m_pageIndicator || reinterpret_cast<HWND>(lParam) == form->m_search ||
         reinterpret_cast<HWND>(lParam) == form->m_groupBox || reinterpret_cast<HWND>(lParam) == form->m_flagBox))
        return SendMessageW(form->m_hWnd, WM_COMMAND, wParam, lParam);
    return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK CFormCatalogue::GroupBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                              DWORD_PTR data) {
    // The group box shows the chosen group; a click opens the tree in place of its own list.
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        reinterpret_cast<CFormCatalogue*>(data)->ToggleGroupTree();
        return 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void CFormCatalogue::PlaceSlider() {
    HWND slider = GetDlgItem(m_hWnd, IDC_CAT_SLIDER);
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    // Leaves 25 pixels free on the left and right. A client area narrower than 50 gives a width of
    // 0 instead of a negative one.
    MoveWindow(slider, 25, CommandBarHeight(), std::max(0, static_cast<int>(client.right) - 50), Scaled(30), TRUE);
}

void CFormCatalogue::ShowToggles() { ExchangeOrderHideButtons(HasOwnToolbar() ? m_commandBar.m_hWnd : nullptr, 0); }

// Direction 0 reads and any other value stores. The home template takes part in reading only, and
// a missing value leaves it empty. The order module holds its own copy of the two switches, so
// this method has to run after they change, as ToggleHideSwitch does.
void CFormCatalogue::PersistSettings(int direction) {
    if (direction == 0) {
        CString home;
        m_homeTemplate = FormSettings().ReadText(L"Forms\\form_catalogue", L"HomeTemplate", home) ? home : CString();
    }
    (void)PersistOrderHideFlags(direction);
    // The order module reads the switches as its own.
    OrderModule().HideUnavailable = OrderHideSwitches().hideUnavailable;
    OrderModule().HideNotInPriceList = OrderHideSwitches().hideNotInPriceList;
}

int CFormCatalogue::ExchangeData(int direction) {
    // Any direction but 0 stores, and without an open document there is nothing to store.
    if (direction != 0) {
        if (DocumentOpen()) {
            CModOrder& module = OrderModule();
            module.RecalcTotals();
            // The guards remember the current rows of three recordsets and return to them when the
            // block ends, after the commit. They must be named variables: temporaries would
            // restore the rows before the commit had run.
            StPreserveROWID lines(&g_rsOrderDetail), header(&module.HeaderCursor), own(&module.LineCursor);
            (void)CommitDependentChanges(1, this, nullptr);
        }
        return 0;
    }
    PlaceSlider();
    ShowWindow(GetDlgItem(m_hWnd, IDC_CAT_SLIDER), SW_HIDE);
    m_pages.Folder = CatalogueFolderSetting();
    // A folder that cannot be made available counts as no folder. ApplyFilter then returns at
    // once, so neither a product list nor a page is built.
    if (!m_pages.Folder.IsEmpty() && !EnsureFolderExists(m_pages.Folder.Text(), m_hWnd, 0)) m_pages.Folder.Empty();
    // A home template outside the catalogue folder counts as none.
    if (!m_pages.Template.IsEmpty() && !m_pages.IsTemplateNameSafe(m_pages.Template)) (void)m_pages.SetTemplate(CString());
    FillGroupTree(nullptr, TVI_ROOT);
    // FillGroupTree has just put the group box back on its first entry, so the group filter is
    // emptied to agree with it. The flag field is kept: the filter still uses it, and FillFlagBox
    // selects it again.
    m_groupFilter.Empty();
    ApplyFilter();
    FillFlagBox();
    ShowToggles();
    return 0;
}

void CFormCatalogue::FillFlagBox() {
    m_flagFields.clear();
    if (!m_flagBox) return;
    SendMessageW(m_flagBox, CB_RESETCONTENT, 0, 0);
    SendMessageW(m_flagBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(OrderText(IDS_CATALOGUE_ALL_GROUPS).Text()));
    std::vector<std::pair<std::wstring, CString>> fields;  // name, IDField
    CRecordsetMaster definitions(&g_dbfUserFieldDef);
    replication::ResetRecordsetCriteria(definitions, false);
    for (bool on = definitions.MoveFirst(); on; on = definitions.MoveNext())
        if (definitions.GetField(CModUserField::kDefTable).GetText().Equals(L"PROD") &&
            IsFlagField(definitions.GetField(CModUserField::kDefFlags).GetText()))
            fields.emplace_back(definitions.GetField(CModUserField::kDefName).GetText().Text(),
                                definitions.GetField(CModUserField::kDefId).GetText());
    // Names and IDs are sorted as pairs and added in one loop, so item k of the box belongs to
    // m_flagFields[k - 1], item 0 being the entry for all. The box has no CBS_SORT style; with it
    // the items would no longer match the vector. Fields of equal name keep their table order.
    std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, id] : fields) {
        SendMessageW(m_flagBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        m_flagFields.push_back(id);
    }
    int selected = 0;
    // A field that is no longer defined is not found and leaves item 0 selected. With no flag
    // fields at all the box is hidden.
    for (size_t i = 0; i < m_flagFields.size(); ++i)
        if (m_flagFields[i].Equals(m_flagField.Text())) selected = static_cast<int>(i) + 1;
    SendMessageW(m_flagBox, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    ShowWindow(m_flagBox, fields.empty() ? SW_HIDE : SW_SHOW);
}

// ---- The group chooser ----------------------------------------------------------------

void CFormCatalogue::FillGroupTree(const CString* parent, HTREEITEM parentItem) {
    HWND tree = Tree();
    // Only the outermost call has no parent. It clears the tree, the group box and the index
    // vector; the recursive calls add to what is there.
    if (!parent) {
        m_treeGroups.clear();
        if (m_groupBox) {
            SendMessageW(m_groupBox, CB_RESETCONTENT, 0, 0);
            SendMessageW(m_groupBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(OrderText(IDS_CATALOGUE_ALL_GROUPS).Text()));
            // The box gets a flat list of the groups, whatever their level, because SelectGroup
            // later finds the chosen group in it by name. Its own drop-down list is not what the
            // user chooses from.
            for (bool on = g_rsGroup1.Table() && g_rsGroup1.MoveFirst(); on; on = g_rsGroup1.MoveNext())
                SendMessageW(m_groupBox, CB_ADDSTRING, 0,
                             reinterpret_cast<LPARAM>(g_rsGroup1.GetField(kGroupName).GetText().Text()));
            SendMessageW(m_groupBox, CB_SETCURSEL, 0, 0);
        }
        // The selection is dropped first, so that the tree does not move it from item to item
        // while they are deleted.
        TreeView_SelectItem(tree, nullptr);
        TreeView_DeleteAllItems(tree);
        const CString all = OrderText(IDS_CATALOGUE_ALL_GROUPS);
        TVINSERTSTRUCTW insert = {};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = const_cast<wchar_t*>(all.Text());
        // The value is negative, so it cannot be mistaken for an index into m_treeGroups.
        insert.item.lParam = kAllGroups;
        SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
    }
    // Each level uses a recordset of its own, and its rows are copied to a vector before the
    // recursion starts, so a deeper call cannot disturb the loop of the level above. If the sort
    // slot cannot be built, the branch stays empty.
    CRecordsetMaster children(&g_dbfGroup1);
    children.SetCriteria(kGroupParent,
                         std::make_unique<CCriteriaString>(parent ? parent->Text() : L"", CCriteria::kEqual), 0, true);
    if (children.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) < 0) return;
    children.SortSlotByColumn(0, ColumnKey(kGroupName), 0);
    struct Child {
        CString id, name;
    };
    std::vector<Child> rows;
    for (bool on = children.MoveFirst(); on; on = children.MoveNext())
        rows.push_back({children.GetField(kGroupId).GetText(), children.GetField(kGroupName).GetText()});
    for (const Child& row : rows) {
        // The ID goes in before the item, so the item's value is the index just filled. Numbering
        // follows the recursion: the first group gets 0, its first child 1, and the next group on
        // the top level comes after all descendants of the first.
        m_treeGroups.push_back(row.id);
        TVINSERTSTRUCTW insert = {};
        insert.hParent = parentItem;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = const_cast<wchar_t*>(row.name.Text());
        insert.item.lParam = static_cast<LPARAM>(m_treeGroups.size() - 1);
        const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        // Asks whether some group names this one as its parent, so a group without children costs
        // one lookup and no sorted recordset. A group with an empty ID is not descended into.
        CRecordsetMaster probe(&g_dbfGroup1);
        if (!row.id.IsEmpty() && probe.Find(row.id.Text(), ColumnKey(kGroupParent))) FillGroupTree(&row.id, item);
    }
}

void CFormCatalogue::SelectGroup(LPARAM value) {
    const CString previous = m_groupFilter;
    int selected = 0;
    // The value kAllGroups, and a value outside m_treeGroups, both mean no group filter.
    if (value == kAllGroups || value < 0 || static_cast<size_t>(value) >= m_treeGroups.size()) {
        m_groupFilter.Empty();
    } else {
        m_groupFilter = m_treeGroups[static_cast<size_t>(value)];
        if (g_rsGroup1.Find(m_groupFilter.Text(), ColumnKey(kGroupId))) {
            const CString name = g_rsGroup1.GetField(kGroupName).GetText();
            // The name serves only to show the choice. If two groups share a name, the box shows
            // the first of them while the filter still holds the right ID; a name not found shows
            // item 0.
            const LRESULT found = SendMessageW(m_groupBox, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(name.Text()));
            selected = found == CB_ERR ? 0 : static_cast<int>(found);
        }
    }
    if (m_groupBox) SendMessageW(m_groupBox, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    // Choosing the same group again ends here, so nothing is filtered and the tree stays open.
    if (m_groupFilter.Equals(previous.Text())) return;
    ApplyFilter();
    // The choice was made in the open tree, so toggling closes it. Called with the tree hidden,
    // this would open it.
    ToggleGroupTree();
}

void CFormCatalogue::ToggleGroupTree() {
    HWND tree = Tree();
    if (IsWindowVisible(tree)) {
        // ShowWindow follows the animation because AnimateWindow can fail, and the next toggle
        // depends on whether the tree is really visible.
        AnimateWindow(tree, 100, AW_HIDE | AW_VER_NEGATIVE | AW_SLIDE);
        ShowWindow(tree, SW_HIDE);
        return;
    }
    RECT box = {}, dropped = {};
    GetWindowRect(m_groupBox, &box);
    SendMessageW(m_groupBox, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    // The tree opens one pixel below the box. The box's rectangle is in screen coordinates, while
    // the tree, a child of the form, is placed in the form's client coordinates.
    POINT corner = {box.left, box.bottom + 1};
    ScreenToClient(m_hWnd, &corner);
    // The tree takes the height the box's own list would have had, but at least 120 scaled pixels.
    const int height = std::max(Scaled(120), static_cast<int>(dropped.bottom - box.bottom));
    SetWindowPos(tree, HWND_TOP, corner.x, corner.y, dropped.right - dropped.left, height, SWP_NOACTIVATE);
    AnimateWindow(tree, 200, AW_VER_POSITIVE | AW_SLIDE);
    ShowWindow(tree, SW_SHOW);
}

// ---- The filter -----------------------------------------------------------------------

void CFormCatalogue::ApplyFilter() {
    if (m_pages.Folder.IsEmpty()) return;
    CWaitCursor wait;
    (void)FilterProducts();
    // The old start could lie beyond the end of a shorter new list, so it is reset before the page
    // is built.
    m_pages.PageStart = 0;
    (void)m_pages.BuildPage();
}

int CFormCatalogue::FilterProducts() {
    CModOrder& module = OrderModule();
    m_products.SetCriteria(-1, nullptr, 0, true);
    // The edit may be a child of the toolbar, so its text is asked from its actual parent and not
    // from the form.
    const std::wstring search = m_search ? GetDlgItemString(GetParent(m_search), IDC_CAT_SEARCH) : std::wstring();
    // The group's prefix on one stored column is tested first when there is one: it leaves a
    // twentieth of the products or so to the full-text test over three columns.
    if (!search.empty()) {
        // A search for "bolt" becomes "*bolt*" and so matches inside a text as well as at its
        // start.
        const std::wstring pattern = L"*" + search.substr(0, kMaxSearch) + L"*";
        m_products.SetCriteria(Prod::kIdProduct, std::make_unique<CCriteriaProductFulltext>(pattern.c_str()), 1,
                               m_groupFilter.IsEmpty());
    }
    if (!m_groupFilter.IsEmpty()) {
        // A trailing star takes in subgroups whose IDs begin with the group's: "12" becomes "12*",
        // which matches 12 and 1203.
        const std::wstring pattern = std::wstring(m_groupFilter.Text()) + L"*";
        m_products.SetCriteria(Prod::kGroup1, std::make_unique<CCriteriaString>(pattern.c_str(), CCriteria::kMatches), 1,
                               true);
    }
    // Works as a join. m_values is limited to rows of the chosen field whose data is "A" or "1",
    // put in order of their row key, and a product passes when its ID occurs among those keys.
    // m_values was constructed without a table, so Attach has to come before its criteria.
    if (!m_flagField.IsEmpty() && g_udfProduct.ValueTable()) {
        m_values.Attach(g_udfProduct.ValueTable());
        m_values.SetCriteria(CModUserField::kValField,
                             std::make_unique<CCriteriaString>(m_flagField.Text(), CCriteria::kEqual), 0, true);
        auto data = std::make_unique<CCriteriaString>(L"A", CCriteria::kEqual);
        data->m_or = std::make_unique<CCriteriaString>(L"1", CCriteria::kEqual);
        m_values.SetCriteria(CModUserField::kValData, std::move(data), 0, false);
        if (m_values.BuildSortSlot(3, CRecordsetMaster::kNaturalOrder) >= 0)
            m_values.SortSlotByColumn(3, ColumnKey(CModUserField::kValRowKey), 0);
        m_products.SetCriteria(Prod::kIdProduct,
                               std::make_unique<CCriteriaRecordset>(&m_values, ColumnKey(CModUserField::kValRowKey)), 1,
                               false);
    }
    // These limits need the document's order type, client or price list, so without an open
    // document they are left out, even if the price list switch is on.
    if (DocumentOpen()) {
        AddOrderTypeCategoryCriteria(&m_products, Prod::kIdProduct, false);
        AddClientProductListCriteria(module.IDClient.Text(), &m_products, Prod::kIdProduct, 1);
        if (OrderHideSwitches().hideNotInPriceList)
            m_products.SetCriteria(Prod::kIdProduct,
                                   std::make_unique<CModPriceList::CCriteriaProductInPriceList>(
                                       module.IDPriceList.Text(), module.IDClient.Text(), true, true),
                                   1, false);
    }
    if (OrderHideSwitches().hideUnavailable) {
        m_stockClient = DocumentOpen() ? module.IDClient : CString();
        m_products.SetCriteria(Prod::kIdProduct, std::make_unique<CModStock::CCriteriaProductOnStock>(m_stockClient.Text()),
                               1, false);
    }
    if (m_products.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0) {
        // Products are ordered by group and, within a group, by product ID; -1 ends the column
        // list.
        static const int16_t kPageOrder[] = {Prod::kGroup1, Prod::kIdProduct, -1};
        m_products.SortSlotByColumn(0, ColumnKey::List(kPageOrder), 0);
    }
    // The criteria on the value rows may go only after the product list is built, because the flag
    // criterion above reads m_values while products are being tested.
    if (!m_flagField.IsEmpty()) {
        m_values.SetCriteria(CModUserField::kValField, nullptr, 0, false);
        m_values.SetCriteria(CModUserField::kValData, nullptr, 0, false);
    }
    return m_pages.ProductCount();
}

// ---- The page view ----------------------------------------------------------------------

void CFormCatalogue::ShowPage(const CString& path) {
    if (m_mainControl) SendMessageW(m_mainControl, MC_HM_GOTOURLW, 0, reinterpret_cast<LPARAM>(path.Text()));
}

// Slider positions are page numbers counted from 1, and the range is set before the position,
// which would otherwise be held to the old range. The page count is kept for the text shown while
// the thumb is dragged. The tick interval is also the distance of one page step on the slider.
void CFormCatalogue::ShowPagePosition(int page, int pages, int tick) {
    m_pageCount = pages;
    wchar_t text[32];
    swprintf(text, 32, L"%d/%d", page, pages);
    if (m_pageIndicator) SetWindowTextW(m_pageIndicator, text);
    HWND slider = GetDlgItem(m_hWnd, IDC_CAT_SLIDER);
    SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(1, pages));
    SendMessageW(slider, TBM_SETPOS, TRUE, page);
    SendMessageW(slider, TBM_SETTICFREQ, static_cast<WPARAM>(tick), 0);
    SendMessageW(slider, TBM_SETPAGESIZE, 0, tick);
}

void CFormCatalogue::AddProduct(const CString& idProduct) {
    CFormCatalogueAdd add(m_central, idProduct.Text());
    (void)add.DoModalForm(this, nullptr);
}

void CFormCatalogue::Recalculate() {
    CWaitCursor wait;
    (void)ExchangeData(1);
}

// ---- Commands and messages -------------------------------------------------------------

void CFormCatalogue::ToggleHideSwitch(int command) {
    OrderHideFlags& flags = OrderHideSwitches();
    // A reference into the shared switches, so flipping it changes them at once.
    // PersistSettings(1) then stores them and copies them to the order module before the new page
    // is written.
    int& value = command == kCmdHideUnavailable ? flags.hideUnavailable : flags.hideNotInPriceList;
    value = value ? 0 : 1;
    ShowToggles();
    PersistSettings(1);
    ApplyFilter();
}

LRESULT CFormCatalogue::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Handled before the test on the code below, since CBN_SELCHANGE is 1 and would pass as an
    // accelerator. Item 2 means m_flagFields[1]; item 0, or CB_ERR for no selection, gives an
    // empty field and so no flag filter.
    if (id == IDC_CAT_FLAG && code == CBN_SELCHANGE) {
        const LRESULT chosen = SendMessageW(m_flagBox, CB_GETCURSEL, 0, 0);
        m_flagField = chosen >= 1 && static_cast<size_t>(chosen) <= m_flagFields.size()
                          ? m_flagFields[static_cast<size_t>(chosen) - 1]
                          : CString();
        ApplyFilter();
        return 1;
    }
    // Codes 0 and 1 are clicks, menu choices and accelerators. Higher ones are other
    // notifications, such as EN_CHANGE from the search box, which OnTimer notices through the
    // modify flag instead.
    if (code > 1 && code != BN_CLICKED) return CFormWnd::OnCommand(wParam, lParam);
    // A command closes an open group tree, apart from clearing the search, recalculating and the
    // page indicator.
    if (id != kCmdClearSearch && id != kCmdRecalculate && id != IDC_CAT_PAGE && IsWindowVisible(Tree())) ToggleGroupTree();
    switch (id) {
    case IDOK:
    case IDCANCEL:
        if (m_modal) EndDialog(m_hWnd, id);
        else (void)CloseDetailForm(this, id);
        return 1;
    case kCmdClearSearch:
        if (m_search && GetWindowTextLengthW(m_search) > 0) {
            SetWindowTextW(m_search, L"");
            // Clearing the flag and the pending mark keeps OnTimer from filtering a second time
            // for the same change.
            SendMessageW(m_search, EM_SETMODIFY, FALSE, 0);
            m_searchPending = 0;
            ApplyFilter();
        }
        return 1;
    // Positions count products, not pages. With a start of 20 and 12 products to a page, next asks
    // for 32 and previous for 8; from 0, previous asks for -12, which is why the arithmetic is
    // signed and 64 bits wide. The last page is asked for by a position past the end. GotoPosition
    // has to cope with both.
    case kCmdFirstRecord: (void)m_pages.GotoPosition(0); return 1;
    case kCmdPreviousRecord: (void)m_pages.GotoPosition(static_cast<int64_t>(m_pages.PageStart) - m_pages.PageSize); return 1;
    case kCmdNextRecord: (void)m_pages.GotoPosition(static_cast<int64_t>(m_pages.PageStart) + m_pages.PageSize); return 1;
    case kCmdLastRecord: (void)m_pages.GotoPosition(static_cast<int64_t>(m_pages.ProductCount()) + 1); return 1;
    case kCmdRecalculate: Recalculate(); return 1;
    case kCmdHideUnavailable:
    case kCmdHideNotInPriceList: ToggleHideSwitch(id); return 1;
    case IDC_CAT_PAGE: {
        HWND slider = GetDlgItem(m_hWnd, IDC_CAT_SLIDER);
        if (IsWindowVisible(slider)) {
            ShowWindow(slider, SW_HIDE);
        } else {
            // Raised to the top because it overlaps the page view, and given the focus so that the
            // arrow keys move it.
            SetWindowPos(slider, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
            SetFocus(slider);
        }
        return 1;
    }
    default: break;
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

LRESULT CFormCatalogue::OnNotify(WPARAM wParam, NMHDR* header) {
    if (header && header->code == MC_HN_APPLINK) {
        // Links with the app: scheme are reported here instead of being opened. The page engine
        // reads the address and may call back into AddProduct.
        m_pages.OnAppLink(reinterpret_cast<MC_NMHTMLURLW*>(header)->pszUrl);
        return 0;
    }
    if (header && header->code == TVN_SELCHANGEDW) {
        const auto* change = reinterpret_cast<NMTREEVIEWW*>(header);
        // Only a choice of the user's: the program's own selections are not choices.
        if (change->action != TVC_UNKNOWN) SelectGroup(change->itemNew.lParam);
        return 0;
    }
    return CFormWnd::OnNotify(wParam, header);
}

LRESULT CFormCatalogue::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Size messages can arrive before the window handle is stored, when there is no slider to
    // place.
    if (message == WM_SIZE && m_hWnd) PlaceSlider();
    if (message == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == GetDlgItem(m_hWnd, IDC_CAT_SLIDER)) {
        HWND slider = reinterpret_cast<HWND>(lParam);
        const int action = LOWORD(wParam);
        // Dragging changes only the indicator text, so no page is written for each step. Releasing
        // the thumb goes to the page and hides the slider: page 3 with 12 products to a page
        // starts at (3 - 1) * 12 = 24.
        if (action == TB_THUMBTRACK) {
            wchar_t text[32];
            swprintf(text, 32, L"%d/%d", static_cast<int>(HIWORD(wParam)), m_pageCount);
            if (m_pageIndicator) SetWindowTextW(m_pageIndicator, text);
        } else if (action == TB_THUMBPOSITION) {
            (void)m_pages.GotoPosition((static_cast<int64_t>(HIWORD(wParam)) - 1) * m_pages.PageSize);
            ShowWindow(slider, SW_HIDE);
        } else if (action != TB_ENDTRACK) {
            // For keys and clicks beside the thumb the message carries no position, so the slider
            // is asked. TB_ENDTRACK is left out because it follows an action already handled.
            const int64_t position = SendMessageW(slider, TBM_GETPOS, 0, 0);
            (void)m_pages.GotoPosition((position - 1) * m_pages.PageSize);
        }
        return 0;
    }
    return CFormWnd::WindowProc(message, wParam, lParam);
}

void CFormCatalogue::OnTimer(UINT_PTR id) {
    if (id != kSearchTimer) {
        CFormWnd::OnTimer(id);
        return;
    }
    // The search waits until a second passed without typing.
    if (m_search && SendMessageW(m_search, EM_GETMODIFY, 0, 0)) {
        SendMessageW(m_search, EM_SETMODIFY, FALSE, 0);
        m_searchPending = 1;
    } else if (m_searchPending) {
        m_searchPending = 0;
        ApplyFilter();
    }
}
