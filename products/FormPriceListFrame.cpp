/*
 * Builds the module form that shows price lists, discount lists and actions as three tabs over one
 * shared cursor, SharedPriceListFormCursor. What separates the tabs is the kind letter each page
 * is constructed with: ResetFilter makes it the criterion on IDType and InitNewRecord writes it to
 * a new row, so a row added on a tab passes that tab's filter. Static grid descriptors and a
 * static page table describe the windows, and the frame's constructor puts its own member pages
 * into that table. OK and Cancel on a page go to the frame, which closes the list and, when that
 * succeeds, reloads the shared cursors and drops the pages' sorted views.
 */
#include "products/FormPriceListFrame.h"

#include <iterator>
#include <memory>

#include "app/CommandBarButtons.h"
#include "database/Criteria.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "foundation/DX.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "framework/UpdateOrTell.h"
#include "products/FormPriceListDetail.h"
#include "products/ModPriceList.h"
#include "products/PriceListEditing.h"
#include "resources/ListFormIds.h"
#include "resources/PriceListIds.h"
#include "tables/PriceListTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormPriceListFrame, CFormSwitchWnd);
DEFINE_CLASS_RECORD_NAMED(CFormPriceListFrame::CListPage, CFormRecordsetFilter, "CFormPriceListFrame::CListPage");

namespace {

using List = CDbfPriceList;

constexpr unsigned kFrameStyle = 0x90FA000;
constexpr unsigned kListStyle = 0x98FA000;
constexpr int kMenuId = 79;
// Command bar of the list pages: new, delete | filter, clear filter | export.
constexpr unsigned kListButtons = 0x8001E;
// Bits 2 and 4 are set, the second and fourth of the five buttons in kListButtons (bits 1 to 4 and
// 19), which matches the two group breaks named above.
constexpr unsigned kListSeparators = 0x14;
constexpr int kPriceListLookup = 0xF6;

constexpr wchar_t kEngineSettings[] = L"Forms\\mod_price_list";

const GridColumn kId = GridColumnOf(List::kIdPriceList);
const GridColumn kName = GridColumnOf(List::kName);
const GridColumn kBaseId = GridColumnOf(List::kIdPriceListBase);
// The base list's name is not a column of the row: it is looked up among the price lists by the
// row's IDPriceListBase.
const GridColumn kBaseName =
    GridColumnOf(LookupField(kPriceListLookup, List::kName), GridColumn::kKindText, List::kIdPriceListBase);
const GridColumn kComment = GridColumnOf(List::kComment);

// The descriptors below repeat the length of these arrays (5, 5 and 7), so a column added here
// needs its count raised there too.
GridColumn g_priceColumns[] = {kId, kName, kBaseId, kBaseName, kComment};
GridColumn g_discountColumns[] = {kId, kName, GridColumnOf(List::kCoefficient), GridColumnOf(List::kOffset), kComment};
GridColumn g_actionColumns[] = {kId,     kName, kBaseId, kBaseName, GridColumnOf(List::kDateStart, GridColumn::kKindDate),
                                GridColumnOf(List::kDateEnd, GridColumn::kKindDate), kComment};

GridDescriptor g_priceGrid = {IDS_PRICE_LIST_COLUMNS, 5, g_priceColumns, nullptr, kListStyle, IDD_LIST_FORM, kMenuId,
                              IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};
GridDescriptor g_discountGrid = {IDS_DISCOUNT_LIST_COLUMNS, 5, g_discountColumns, nullptr, kListStyle, IDD_LIST_FORM,
                                 kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};
GridDescriptor g_actionGrid = {IDS_ACTION_LIST_COLUMNS, 7, g_actionColumns, nullptr, kListStyle, IDD_LIST_FORM, kMenuId,
                               IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

SwitchPage g_framePages[3] = {};
SwitchPageTable g_frameTable = {kFrameStyle, IDD_PRICE_LIST_SWITCH, kMenuId, IDC_PRICE_LIST_TABS,
                                IDS_PRICE_LIST_FRAME_PAGES, 0, 0, 3, g_framePages};

constexpr CDX::FlagEntry kActionListFlags[] = {{1070, L'F'}, {1072, L'A'}, {1073, L'C'}, {1066, L'D'}, {1074, L'P'}};
// Kept apart from the list flags because this letter goes into m_engineOptions, the price engine's
// string, and not into the options of the list.
constexpr CDX::FlagEntry kGlobalActions[] = {{IDC_ACTION_PAGE_GLOBAL, L'G'}};

}  // namespace

CFormPriceListFrame g_formPriceListFrame;

// ---- List pages ------------------------------------------------------------------------------

CFormPriceListFrame::CListPage::CListPage(GridDescriptor* descriptor, CFormWnd* detail, wchar_t kind,
                                          const char* contextName)
    : CFormRecordsetFilter(descriptor, &SharedPriceListFormCursor, nullptr, detail), m_kind(kind) {
    StampClassRecord();
    m_contextName = contextName;
    m_mode |= kModeRowsOpenDetail | kModeNewRowOpensDetail;
}

// These arguments are what sets the three pages apart. Grid, detail form and letter must belong to
// the same kind, since the letter decides both the rows shown and the IDType of new ones.
CFormPriceListFrame::CPriceList::CPriceList()
    : CListPage(&g_priceGrid, &g_formPriceListDetail, pricelists::kPriceList, "form_price_list") {}
CFormPriceListFrame::CDiscountList::CDiscountList()
    : CListPage(&g_discountGrid, &g_formDiscountDetail, pricelists::kDiscountList, "form_discount_list") {}
CFormPriceListFrame::CActionList::CActionList()
    : CListPage(&g_actionGrid, &g_formActionDetail, pricelists::kAction, "form_action_list") {}

INT_PTR CFormPriceListFrame::CListPage::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kListButtons, kListSeparators, 0);
    return result;
}

// A high word of 0 is a menu item or a button click and 1 an accelerator, so the test lets those
// through and leaves other control notifications to the base class.
LRESULT CFormPriceListFrame::CListPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    // OK and Cancel close the frame, which reloads the shared cursors.
    if (HIWORD(wParam) <= 1 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        return g_formPriceListFrame.OnCommand(wParam, lParam);
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

// The criteria are reset before the kind is set, or the reset would take the kind away with the
// rest. The cursor is shared by the three pages, so each has to put its own letter back here.
void CFormPriceListFrame::CListPage::ResetFilter() {
    replication::ResetRecordsetCriteria(SharedPriceListFormCursor, false);
    const wchar_t kind[] = {m_kind, L'\0'};
    SharedPriceListFormCursor.SetCriteria(List::kIdType, std::make_unique<CCriteriaString>(kind), 0, false);
}

// Without its letter the new row would fall outside this page's criterion on IDType. With no
// current row there is nothing to mark.
void CFormPriceListFrame::CListPage::InitNewRecord() {
    if (!m_master || !m_master->IsOnRow()) return;
    const wchar_t kind[] = {m_kind, L'\0'};
    m_master->GetField(List::kIdType).SetText(kind);
    UpdateOrTell(*m_master, m_hWnd);
}

// The array is static because the caller keeps using it after the return; the null entry marks its
// end.
void* const* CFormPriceListFrame::CListPage::GetDependentTable(int kind) {
    static void* recordsets[] = {&SharedPriceListFormCursor, nullptr};
    return kind == kRecordsets ? recordsets : nullptr;
}

// ---- The action list's options --------------------------------------------------------------

CFormPriceListFrame::CActionList::CPropertyPageList::CPropertyPageList()
    : CPropertyPageBase(IDD_ACTION_LIST_PAGE, "default_list_property",
                        {1071, 1070, kActionListFlags, static_cast<int>(std::size(kActionListFlags))}) {}

// The base page exchanges the list's own options first; when it reports failure, m_engineOptions
// stays as it was and the failure is passed on.
int CFormPriceListFrame::CActionList::CPropertyPageList::ExchangeData(int direction) {
    if (!CPropertyPageBase::ExchangeData(direction)) return 0;
    CDX dx(m_hWnd, direction);
    dx.ExchangeCheckFlags(kGlobalActions, 1, 0, m_engineOptions);
    return 1;
}

// Direction 1 stores the engine options, any other value loads them into m_engineOptions, where
// ExchangeData finds them.
void CFormPriceListFrame::CActionList::CPropertyPageList::PersistSettings(int direction) {
    CPropertyPageBase::PersistSettings(direction);
    CSettingValue options(kEngineSettings, L"Options");
    if (direction != 1) {
        m_engineOptions = options.GetString();
        return;
    }
    (void)options.SetString(m_engineOptions.Text());
    // The engine chose its actions with the old letter: the next price query chooses again.
    ModPriceList().ContextDate = CDateTime();
}

// ---- Frame -------------------------------------------------------------------------------------

CFormPriceListFrame::CFormPriceListFrame() : CFormSwitchWnd(&g_frameTable) {
    StampClassRecord();
    // The index is the tab position. The table is static while the pages are members of this
    // object, so they are linked here and unlinked in the destructor.
    g_framePages[0].form = &m_priceLists;
    g_framePages[1].form = &m_discountLists;
    g_framePages[2].form = &m_actions;
}

CFormPriceListFrame::~CFormPriceListFrame() {
    // The member pages are destroyed before the base class destructor runs, and the table outlives
    // both; cleared pointers keep either from leading to a page that is gone.
    for (SwitchPage& page : g_framePages) page.form = nullptr;
}

// The cursors are prepared first, and then each page drops the sorted view it built over the
// earlier rows. The casts give the braced list the single element type that the loop needs.
int CFormPriceListFrame::Reload() {
    pricelists::PrepareSharedPriceListCursors();
    for (CListPage* page : {static_cast<CListPage*>(&m_priceLists), static_cast<CListPage*>(&m_discountLists),
                            static_cast<CListPage*>(&m_actions)})
        page->ForgetView();
    return 1;
}

// Actions get an options page of their own, which adds the global-actions box; the other two lists
// use the common one. The descriptors are built once, on the first call, so they name the global
// frame rather than this.
void* const* CFormPriceListFrame::GetDependentTable(int kind) {
    if (kind != kPropertyPages) return nullptr;
    static PageDescriptor prices = {0, IDS_OPTIONS_PRICE_LISTS, &CreatePropertyPageList, &g_formPriceListFrame.m_priceLists, 0};
    static PageDescriptor discounts = {0, IDS_OPTIONS_DISCOUNT_LISTS, &CreatePropertyPageList,
                                       &g_formPriceListFrame.m_discountLists, 0};
    static PageDescriptor actions = {0, IDS_OPTIONS_ACTIONS, &NewPropertyPage<CActionList::CPropertyPageList>,
                                     &g_formPriceListFrame.m_actions, 0};
    static void* pages[] = {&prices, &discounts, &actions, nullptr};
    return pages;
}

LRESULT CFormPriceListFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) <= 1 && (id == IDOK || id == IDCANCEL)) {
        // GetPage(-1) gives the page being shown; if there is none, the price lists stand in so
        // that the close has a list to work on. The unchecked cast holds because the constructor
        // puts only list pages into the table.
        SwitchPage* page = GetPage(-1);
        auto* list = page && page->form ? static_cast<CFormRecordsetFilter*>(page->form) : &m_priceLists;
        if (CloseListForm(list, id == IDOK ? 1 : 2)) (void)Reload();
        return 1;
    }
    return CFormSwitchWnd::OnCommand(wParam, lParam);
}
