/*
 * Runs the modal product picker in three layouts: choosing one product row, ticking products, or
 * ticking them with quantities. The ticking layouts work on a selection table shared between
 * pickers: LoadSelection fills it before the dialog opens, the user changes ticks and quantities,
 * and ApplySelection carries the result into the caller's table before the picker is destroyed.
 * What the list shows comes from ResetFilter, which turns the client, stock, group combos and hide
 * switches into criteria. To keep repeated filtering cheap, the single picker also keeps the
 * sorted rows it had before any group was chosen and tests those against the groups.
 */
#include "products/FormProductSelect.h"

#include <commctrl.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/CommandBarButtons.h"
#include "app/ModUserField.h"
#include "clients/ClientProductList.h"
#include "database/Criteria.h"
#include "database/LookupTable.h"
#include "database/Replication.h"
#include "database/StPreserve.h"
#include "database/TableDefinition.h"
#include "foundation/Resource.h"
#include "foundation/WaitCursor.h"
#include "framework/FrameworkState.h"
#include "framework/ListFilter.h"
#include "framework/UpdateOrTell.h"
#include "products/ModPriceList.h"
#include "products/OrderDocumentLink.h"
#include "products/ProductIdSettings.h"
#include "products/ProductRowStyle.h"
#include "products/StockModuleLink.h"
#include "resources/ListFormIds.h"
#include "resources/ProductIds.h"
#include "tables/DbfGroup.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedLookups.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"
#include "tables/WorkTableObjects.h"

DEFINE_CLASS_RECORD(CFormProductSelect, CFormRecordsetFilter);

namespace {

// Modal, with its own command bar; the group combos sit above the list, which grows
// with the window to its left, right and bottom edges.
constexpr unsigned kPickerStyle = 0x8DB001;
// These three numbers are used for all four group tables, and for the first table again when it
// stands in for levels 2 and 3.
constexpr int kGroupIdColumn = 7;
constexpr int kGroupNameColumn = 8;
constexpr int kGroupParentColumn = 10;
constexpr int kStockIdColumn = 7;
constexpr int kStockProductColumn = 9;
constexpr int kUserFieldCount = 10;
constexpr int kVatPercentColumn = 8;
constexpr int kPriceListDetailListColumn = 7;
constexpr int kPriceListDetailProductColumn = 8;
constexpr int kPriceListIdColumn = 8;  // PRLI.IDPriceList (7 is the kind letter)

// Lookup numbers tie a grid column to the table its text is fetched from. The group lookups run
// downwards, level 1 being 0xF3 and level 4 0xF0, so they are reached through the array with level
// - 1.
constexpr int kProductLookup = 0xFF;
constexpr int kVatLookup = 0xFB;
constexpr int kGroupLookup[4] = {0xF3, 0xF2, 0xF1, 0xF0};

// The minus sign is among them, so a negative quantity can be typed; ApplySelection compares the
// absolute value for that reason.
const wchar_t kQuantityChars[] = L"0123456789,.-";

// A column whose text the form makes.
const GridColumn kComputed = GridColumnOf(0, GridColumn::kKindComputed);

// The single picker: the product rows themselves.
GridColumn g_singleColumns[] = {
    GridColumnOf(CDbfProduct::kIdProduct), GridColumnOf(CDbfProduct::kName), GridColumnOf(24), GridColumnOf(20),
    GridColumnOf(14),
    GridColumnOf(LookupField(kVatLookup, kVatPercentColumn), GridColumn::kKindText, CDbfProduct::kIdVat),
    GridColumnOf(CDbfProduct::kPcsPerUnit), GridColumnOf(CDbfProduct::kPcsPerOrder), GridColumnOf(19), GridColumnOf(22),
    GridColumnOf(CDbfProduct::kCode),
    GridColumnOf(LookupField(kGroupLookup[0], kGroupNameColumn), GridColumn::kKindText, CDbfProduct::kGroup1),
    GridColumnOf(LookupField(kGroupLookup[1], kGroupNameColumn), GridColumn::kKindText, CDbfProduct::kGroup2),
    GridColumnOf(LookupField(kGroupLookup[2], kGroupNameColumn), GridColumn::kKindText, CDbfProduct::kGroup3),
    GridColumnOf(LookupField(kGroupLookup[3], kGroupNameColumn), GridColumn::kKindText, CDbfProduct::kGroup4),
    GridColumnOf(25), GridColumnOf(26),
    GridColumnOf(0, GridColumn::kKindComputed, 0, FT_DECIMAL),
    GridColumnOf(0, GridColumn::kKindComputed, 0, FT_DECIMAL),
    kComputed, kComputed, kComputed, kComputed, kComputed, kComputed, kComputed, kComputed, kComputed, kComputed,
};
// A column's index in this array is its number in the rest of the code: 0 is the product ID, 17
// and 18 the two stocks, 19 to 28 the ten user fields. Inserting a column means changing
// FormatCellText, CaptionColumns, the order list and the descriptor's count as well.
static_assert(sizeof(g_singleColumns) / sizeof(g_singleColumns[0]) == 29);

// The multiple pickers: the selection rows, the product's values looked up by its IDProduct.
#define PALVOR_SELECTION_COLUMNS                                                                                         \
    GridColumnOf(CFormProductSelect::kSelTicked, GridColumn::kKindCheck), GridColumnOf(CFormProductSelect::kSelProduct), \
        GridColumnOf(LookupField(kProductLookup, CDbfProduct::kName), 0, CFormProductSelect::kSelProduct),               \
        GridColumnOf(LookupField(kProductLookup, 24), 0, CFormProductSelect::kSelProduct),                               \
        GridColumnOf(LookupField(kProductLookup, 20), 0, CFormProductSelect::kSelProduct),                               \
        GridColumnOf(LookupField(kProductLookup, 14), 0, CFormProductSelect::kSelProduct),                               \
        GridColumnOf(LookupField(kVatLookup, kVatPercentColumn), 0, CFormProductSelect::kSelVat),                        \
        GridColumnOf(LookupField(kProductLookup, CDbfProduct::kPcsPerUnit), 0, CFormProductSelect::kSelProduct),         \
        GridColumnOf(LookupField(kProductLookup, CDbfProduct::kPcsPerOrder), 0, CFormProductSelect::kSelProduct),        \
        GridColumnOf(LookupField(kProductLookup, 19), 0, CFormProductSelect::kSelProduct),                               \
        GridColumnOf(LookupField(kProductLookup, 22), 0, CFormProductSelect::kSelProduct),                               \
        GridColumnOf(LookupField(kProductLookup, CDbfProduct::kCode), 0, CFormProductSelect::kSelProduct),               \
        GridColumnOf(LookupField(kGroupLookup[0], kGroupNameColumn), 0, CFormProductSelect::kSelGroup1),                 \
        GridColumnOf(LookupField(kGroupLookup[1], kGroupNameColumn), 0, CFormProductSelect::kSelGroup1 + 1),             \
        GridColumnOf(LookupField(kGroupLookup[2], kGroupNameColumn), 0, CFormProductSelect::kSelGroup1 + 2),             \
        GridColumnOf(LookupField(kGroupLookup[3], kGroupNameColumn), 0, CFormProductSelect::kSelGroup1 + 3),             \
        GridColumnOf(LookupField(kProductLookup, 25), 0, CFormProductSelect::kSelProduct),                               \
        GridColumnOf(LookupField(kProductLookup, 26), 0, CFormProductSelect::kSelProduct),                               \
        GridColumnOf(0, GridColumn::kKindComputed, 0, FT_DECIMAL),                                                       \
        GridColumnOf(0, GridColumn::kKindComputed, 0, FT_DECIMAL)

// The tick takes index 0, so the columns up to the stocks stand one higher than in the single
// picker: the ID is 1, the groups 12 to 15, the stocks 18 and 19.
GridColumn g_multipleColumns[] = {PALVOR_SELECTION_COLUMNS};
// The quantity comes last, at index 20, which leaves the shared columns with the same numbers in
// both ticking layouts. SetCellText recognises the quantity by that 20.
GridColumn g_quantityColumns[] = {
    PALVOR_SELECTION_COLUMNS,
    GridColumnOf(CFormProductSelect::kSelQuantity, GridColumn::kKindEditNumber, 0,
                 reinterpret_cast<uintptr_t>(kQuantityChars)),
};
#undef PALVOR_SELECTION_COLUMNS
// The same count is written out in the grid descriptor below; the two have to change together.
static_assert(sizeof(g_multipleColumns) / sizeof(g_multipleColumns[0]) == 20);
static_assert(sizeof(g_quantityColumns) / sizeof(g_quantityColumns[0]) == 21);

// Shown at first: ID, Název, Skupina 1-4, Koncová cena (with the tick and the quantity).
const unsigned char kSingleOrder[] = {0, 1, 11, 12, 13, 14, 9, GridDescriptor::kOrderEnd};
// These lists hold column indexes, not field numbers, and end with kOrderEnd.
const unsigned char kMultipleOrder[] = {0, 1, 2, 12, 13, 14, 15, 10, GridDescriptor::kOrderEnd};
// Index 20, the quantity, is last in the column array but is shown fourth, right after the name.
const unsigned char kQuantityOrder[] = {0, 1, 2, 20, 12, 13, 14, 15, 10, GridDescriptor::kOrderEnd};

// The three descriptors share one dialog, menu and list control and differ in caption resource,
// columns and first order. DescriptorColumn relies on the form's column pointers lying inside the
// array named here.
GridDescriptor g_singleGrid = {IDS_PRODUCT_SELECT_COLUMNS, 29, g_singleColumns, kSingleOrder, kPickerStyle,
                               IDD_PRODUCT_SELECT, CFormProductSelect::kMenuId, IDC_PRODUCT_SELECT_LIST,
                               IDC_LIST_CELL_EDIT, 0, 0};
GridDescriptor g_multipleGrid = {IDS_PRODUCT_SELECTM_COLUMNS, 20, g_multipleColumns, kMultipleOrder, kPickerStyle,
                                 IDD_PRODUCT_SELECT, CFormProductSelect::kMenuId, IDC_PRODUCT_SELECT_LIST,
                                 IDC_LIST_CELL_EDIT, 0, 0};
GridDescriptor g_quantityGrid = {IDS_PRODUCT_SELECTMP_COLUMNS, 21, g_quantityColumns, kQuantityOrder, kPickerStyle,
                                 IDD_PRODUCT_SELECT, CFormProductSelect::kMenuId, IDC_PRODUCT_SELECT_LIST,
                                 IDC_LIST_CELL_EDIT, 0, 0};

// The single picker wins over withQuantity, as it has no quantity column.
GridDescriptor* DescriptorFor(int single, int withQuantity) {
    if (single) return &g_singleGrid;
    return withQuantity ? &g_quantityGrid : &g_multipleGrid;
}

const char* FormNameFor(int single, int withQuantity) {
    if (single) return "form_product_selectS";
    return withQuantity ? "form_product_selectMP" : "form_product_selectM";
}

// Levels count from 1 and the array from 0; level must be 1 to 4, as it is not checked here.
CDatabaseFile* GroupTable(int level) {
    CDatabaseFile* tables[] = {&g_dbfGroup1, &g_dbfGroup2, &g_dbfGroup3, &g_dbfGroup4};
    return tables[level - 1];
}

// A criterion no row passes: nothing orders before the empty text.
std::unique_ptr<CCriteria> NoRow() { return std::make_unique<CCriteriaString>(L"", CCriteria::kLess); }

// The ID covers itself and whatever starts with it: "A1" becomes "A1*" and matches "A1" and "A12".
// An empty ID would give "*" and match everything, so callers leave out empty groups before they
// get here.
CString BeginsWith(const CString& id) {
    CString pattern(id);
    pattern.AppendChar(L'*');
    return pattern;
}

// A typed quantity: decimal comma or point, kept to three decimals.
double ParseQuantity(const wchar_t* text) {
    CString copy(text ? text : L"");
    const double value = ParseDouble(copy.Buffer() ? copy.Buffer() : const_cast<wchar_t*>(L""));
    return std::round(value * 1000.0) / 1000.0;
}

}  // namespace

// The layout is fixed here for the life of the form. A single picker drops withQuantity both for
// the descriptor and for the member, so later tests of m_withQuantity need not ask for m_single
// too.
CFormProductSelect::CFormProductSelect(const wchar_t* idClient, int single, const wchar_t* idStock, int toggles,
                                       int withQuantity, int includeServices, int category)
    : CFormRecordsetFilter(DescriptorFor(single, single ? 0 : withQuantity), nullptr),
      m_idClient(idClient),
      m_single(single),
      m_idStock(idStock ? idStock : L""),
      m_toggles(toggles),
      m_withQuantity(single ? 0 : withQuantity),
      m_includeServices(includeServices),
      m_category(category),
      m_serialQuantity(1),
      m_products(&g_dbfProduct),
      m_productRow(&m_products),
      m_selection(&g_dbfSelectProduct),
      m_mainStock(&g_dbfStockDetail),
      m_mobileStock(&g_dbfStockDetail) {
    StampClassRecord();
    m_contextName = FormNameFor(m_single, m_withQuantity);
    m_columns.SetDescriptor(m_descriptor);
    // The inherited list code works through m_master and m_cursor. Pointing them at the products
    // or at the selection table is what lets one form serve both kinds of list, so m_master must
    // be set before the cursor is attached.
    m_master = m_single ? &m_products : &m_selection;
    m_cursor.Attach(m_master, m_master->Table());
    for (int level = 1; level <= kGroupLevels; ++level) m_groups[level - 1].Attach(GroupTable(level));
    // Rows can be changed, which ticks and quantities need, but not added or deleted from the
    // list.
    m_mode |= kModeNoAccessCheck | kModeChange;
    m_mode &= ~(kModeAdd | kModeDelete);
    if (m_withQuantity) m_mode |= kModeEditSingleClick;
    m_style |= kStyleMainFrameRect;
}

CFormProductSelect::~CFormProductSelect() {
    // The selection file is shared by every picker: the next one starts empty.
    m_cursor.Attach(nullptr, nullptr);
    // The cursor and the recordset let go of the table before its rows are discarded, so neither
    // is left on a row that is gone. The ticks are lost here, which is why ApplySelection has to
    // run while the picker still exists.
    m_selection.Attach(nullptr);
    (void)g_dbfSelectProduct.DiscardChanges();
}

// ---- Groups ------------------------------------------------------------------

int CFormProductSelect::LevelColumn(int level) const {
    // Levels that walk the tree all filter the first group column, because a product then holds
    // its place in the tree in that one field. A flat level has its own column: level 4 is kGroup1
    // + 3.
    if (IsHierarchical(level)) return CDbfProduct::kGroup1;
    return CDbfProduct::kGroup1 + level - 1;
}

// Decides between four flat group tables and a tree in the first one, and starts again from the
// preselected groups. OnInitDialog forces a run on each opening; SelectGroup and ResetFilter run
// it when nobody has yet.
void CFormProductSelect::SetupGroupLevels() {
    for (int level = 1; level <= kGroupLevels; ++level) {
        // Attaching again undoes an earlier tree setup, in which recordsets 2 and 3 were pointed
        // at the first table.
        m_groups[level - 1].Attach(GroupTable(level));
        m_selectedGroup[level - 1] = m_preselectedGroup[level - 1];
    }
    m_hierarchical[0] = m_hierarchical[1] = false;
    // An empty second group table: the first one holds a tree, levels 1 and 2 (and 3 when
    // the third table is empty too) walk down it and all of them filter Group1.
    if (!m_groups[1].MoveFirst(true)) {
        // Level 1 shows the roots, that is the groups with an empty parent. Level 2 reads the same
        // table but lists nothing until a root is chosen.
        m_hierarchical[0] = true;
        m_groups[0].SetCriteria(kGroupParentColumn, std::make_unique<CCriteriaString>(L"", CCriteria::kEqual), 0, false);
        m_groups[1].Attach(&g_dbfGroup1);
        m_groups[1].SetCriteria(kGroupIdColumn, NoRow(), 0, false);
        // The third table is looked at only when the second is empty, so a three-level tree needs
        // both to be empty. With rows in the third table, level 3 stays a flat choice beside a
        // two-level tree.
        if (!m_groups[2].MoveFirst(true)) {
            m_hierarchical[1] = true;
            m_groups[2].Attach(&g_dbfGroup1);
            m_groups[2].SetCriteria(kGroupIdColumn, NoRow(), 0, false);
        }
    }
    // Must be set before the SelectGroup calls below: SelectGroup runs this method when the flag
    // is false, and the two would call each other without end.
    m_groupsReady = true;
    // A preselected group of a hierarchical level opens the next level as a choice would.
    if (m_hierarchical[0] && !m_selectedGroup[0].IsEmpty()) {
        // Copies are needed because choosing level 1 empties the choices below it.
        const CString second = m_selectedGroup[1], third = m_selectedGroup[2];
        SelectGroup(1, m_selectedGroup[0].Text());
        if (!second.IsEmpty()) SelectGroup(2, second.Text());
        // Level 3 has no level under it to narrow, so the value is stored directly. FillGroupCombo
        // drops it later if the group is not in the list.
        if (!third.IsEmpty()) m_selectedGroup[2] = third;
    }
}

// Stores the choice and narrows the combos below it, but does not filter the list; the caller
// starts that. A null or empty ID means all groups, and a level outside 1 to kGroupLevels is
// ignored.
void CFormProductSelect::SelectGroup(int level, const wchar_t* idGroup) {
    if (level < 1 || level > kGroupLevels) return;
    if (!m_groupsReady) SetupGroupLevels();
    const CString id(idGroup ? idGroup : L"");
    m_selectedGroup[level - 1] = id;
    // The groups are part of the list's fixed criteria: the kept sorted whole no longer holds, but
    // its rows before the groups do.
    CFormRecordsetFilter::ForgetSortedSource();
    if (level == 1 && m_hierarchical[0]) {
        CRecordsetMaster& second = m_groups[1];
        // Column -1 clears the criteria of the whole recordset, so the condition of the former
        // parent cannot stay beside the new one.
        second.SetCriteria(-1, nullptr, 0, false);
        // A three-level tree lists the direct children here and leaves the rest to level 3. A
        // two-level tree has no further combo, so it lists everything below: with "A" chosen, a
        // group whose parent is "A1" appears in level 2 only in the two-level case.
        if (id.IsEmpty())
            second.SetCriteria(kGroupIdColumn, NoRow(), 0, false);
        else if (m_hierarchical[1])
            second.SetCriteria(kGroupParentColumn, std::make_unique<CCriteriaString>(id.Text(), CCriteria::kEqual), 0, false);
        else
            second.SetCriteria(kGroupParentColumn, std::make_unique<CCriteriaString>(BeginsWith(id).Text(), CCriteria::kMatches), 0,
                               false);
        // The old choice belonged to the former parent. It is emptied before the combo is filled,
        // so the combo comes up on its first entry.
        m_selectedGroup[1].Empty();
        FillGroupCombo(2);
        // Level 3 hangs on level 2, which has just been emptied, so it lists nothing until a new
        // choice is made there.
        if (m_hierarchical[1]) {
            m_groups[2].SetCriteria(-1, nullptr, 0, false);
            m_groups[2].SetCriteria(kGroupIdColumn, NoRow(), 0, false);
            m_selectedGroup[2].Empty();
            FillGroupCombo(3);
        }
    } else if (level == 2 && m_hierarchical[1]) {
        // This is the deepest combo of the tree, so it takes all groups whose parent starts with
        // the chosen ID, whatever their depth.
        CRecordsetMaster& third = m_groups[2];
        third.SetCriteria(-1, nullptr, 0, false);
        if (id.IsEmpty())
            third.SetCriteria(kGroupIdColumn, NoRow(), 0, false);
        else
            third.SetCriteria(kGroupParentColumn, std::make_unique<CCriteriaString>(BeginsWith(id).Text(), CCriteria::kMatches), 0,
                              false);
        m_selectedGroup[2].Empty();
        FillGroupCombo(3);
    }
}

// Reads the groups that pass the level's criteria, which must be set beforehand. Without a window
// it still fills the ID list and checks the selected group, so groups can be chosen before the
// dialog exists.
void CFormProductSelect::FillGroupCombo(int level) {
    std::vector<CString>& ids = m_comboIds[level - 1];
    // Combo entry 0 is the text for all groups, so entry n belongs to ids[n - 1]. This holds only
    // while the combo keeps the order of insertion; a sorting combo would pair names with the
    // wrong IDs.
    ids.clear();
    CRecordsetMaster& groups = m_groups[level - 1];
    HWND combo = m_hWnd ? GetDlgItem(m_hWnd, kGroupComboFirst + level - 1) : nullptr;
    if (combo) {
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadTempString(IDS_ALL_GROUPS)->Text()));
    }
    int selected = 0;
    for (bool on = groups.MoveFirst(true); on; on = groups.MoveNext(true)) {
        // The ID is pushed first, so the size of the list is already the combo entry: the third
        // group makes the size 3 and is entry 3.
        ids.push_back(groups.GetField(kGroupIdColumn).GetText());
        if (ids.back().Equals(m_selectedGroup[level - 1].Text()) && !ids.back().IsEmpty())
            selected = static_cast<int>(ids.size());
        if (combo)
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(groups.GetField(kGroupNameColumn).GetText().Text()));
    }
    // A preselected group no longer listed selects nothing.
    if (selected == 0) m_selectedGroup[level - 1].Empty();
    if (combo) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void CFormProductSelect::OnGroupComboChange(int level) {
    HWND combo = GetDlgItem(m_hWnd, kGroupComboFirst + level - 1);
    const int index = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    const std::vector<CString>& ids = m_comboIds[level - 1];
    // Entry 2 gives ids[1]. Entry 0 and the -1 of a combo without a selection both give an empty
    // ID, which means all groups.
    const CString id = index > 0 && index <= static_cast<int>(ids.size()) ? ids[static_cast<size_t>(index - 1)] : CString();
    SelectGroup(level, id.Text());
    // The list is not filtered inside the combo's own notification but when the timer fires.
    RestartFilterTimer();
}

// Setting a timer that is already running restarts it instead of adding another, so changes in
// quick succession do not pile up. Without a window there is nothing to refresh.
void CFormProductSelect::RestartFilterTimer() {
    if (m_hWnd) SetTimer(m_hWnd, kTimerPickedFilter, 1, nullptr);
}

// ---- Filters -------------------------------------------------------------------

void CFormProductSelect::AddToggleCriteria(CRecordsetMaster& master, int column) {
    // Serves both kinds of list: column is the field of master that holds the product ID. A picker
    // built without toggles ignores the shared switches, even when they are on.
    if (!m_toggles) return;
    const OrderHideFlags& flags = OrderHideSwitches();
    // Each goes before the column's criteria, so it is tested first.
    if (flags.hideUnavailable) master.SetCriteria(column, NewProductOnStockCriterion(m_idClient), 1, false);
    if (flags.hideNotInPriceList) {
        // The document's price list is asked for on each run, so the criterion follows the list
        // that applies at the time of filtering.
        const CString priceList = DocumentPriceList();
        master.SetCriteria(column,
                           std::make_unique<CModPriceList::CCriteriaProductInPriceList>(priceList.Text(),
                                                                                        m_idClient, true, true),
                           1, false);
    }
}

// Rebuilds the criteria from nothing on each call, so a changed group, switch or stock needs no
// clean-up of the old one. The single picker tests product fields directly; the others test the
// product ID held in the selection row.
void CFormProductSelect::ResetFilter() {
    if (!m_groupsReady) SetupGroupLevels();
    // Set for the length of one ApplyColumnFilters run. The rows then come from a source that has
    // passed the picker's own conditions, so these are cleared and not added again.
    if (m_sourcePassedFixed) {
        m_master->SetCriteria(-1, nullptr, 0, false);
        return;
    }
    if (m_single) {
        CRecordsetMaster& products = m_products;
        products.SetCriteria(-1, nullptr, 0, false);
        AddClientProductListCriteria(m_idClient, &products, CDbfProduct::kIdProduct, 1);
        AddToggleCriteria(products, CDbfProduct::kIdProduct);
        // Follows whether a criterion has been given true as its last argument; the first of
        // search text, groups and category takes it. With a search text and a group, the text gets
        // true and the group false. With neither, the category gets it.
        bool primarySet = false;
        // An empty text and a lone "*" restrict nothing, so they add no criterion and leave the
        // primary place to the groups. A column number outside the table is passed over as well.
        if (m_searchColumn >= 0 && m_searchColumn < products.FieldCount() && !m_searchText.IsEmpty() &&
            !m_searchText.Equals(L"*")) {
            products.SetCriteria(m_searchColumn,
                                 std::make_unique<CCriteriaString>(m_searchText.Text(), CCriteria::kMatches), 1, true);
            primarySet = true;
        }
        // BuildSortedWhole sets this flag while it collects the rows as they are before any group.
        if (!m_leaveOutGroups) {
            AddGroupCriteria(primarySet);
            // AddGroupCriteria takes primarySet by value, so its change does not come back. It
            // gives the mark to a group whenever one is chosen, which is what the test here works
            // out again.
            primarySet = primarySet || AnyGroupChosen();
        }
        if (m_category) AddOrderTypeCategoryCriteria(&products, CDbfProduct::kIdProduct, !primarySet);
        return;
    }

    CRecordsetMaster& selection = m_selection;
    selection.SetCriteria(-1, nullptr, 0, false);
    if (!m_idStock.IsEmpty()) {
        // The criterion carries its own view of the stock rows, narrowed to the one stock and
        // compared by product ID, so the selection rows need no stock field.
        auto onStock = std::make_unique<CCriteriaRecordset>(&g_dbfStockDetail, ColumnKey(kStockProductColumn));
        onStock->m_ownMaster->SetCriteria(kStockIdColumn,
                                          std::make_unique<CCriteriaString>(m_idStock.Text(), CCriteria::kEqual), 0,
                                          false);
        (void)onStock->m_ownMaster->BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
        // The view is narrowed and sorted by product before it is handed over; after the move
        // onStock is empty and can no longer be used.
        onStock->m_ownMaster->SortSlotByColumn(0, ColumnKey(kStockProductColumn), 0);
        selection.SetCriteria(kSelProduct, std::move(onStock), 1, false);
    }
    // Groups are tested on the product table and not on the selection's own group fields, because
    // those hold a shortened ID. The view is created at the first chosen level, so without a
    // choice no criterion is added.
    std::unique_ptr<CCriteriaRecordset> inGroups;
    for (int level = kGroupLevels; level >= 1; --level) {
        const CString& id = m_selectedGroup[level - 1];
        if (id.IsEmpty()) continue;
        if (!inGroups) inGroups = std::make_unique<CCriteriaRecordset>(&g_dbfProduct, ColumnKey(CDbfProduct::kIdProduct));
        // In a tree several levels meet in one column: with "A" on level 1 and "A1" on level 2,
        // both "A1*" and "A*" go on the first group column.
        inGroups->m_ownMaster->SetCriteria(LevelColumn(level),
                                           std::make_unique<CCriteriaString>(BeginsWith(id).Text(), CCriteria::kMatches), 1, false);
    }
    if (inGroups) {
        (void)inGroups->m_ownMaster->BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
        inGroups->m_ownMaster->SortSlotByColumn(0, ColumnKey(CDbfProduct::kIdProduct), 0);
        selection.SetCriteria(kSelProduct, std::move(inGroups), 1, false);
    }
    AddToggleCriteria(selection, kSelProduct);
    if (m_category) AddOrderTypeCategoryCriteria(&selection, kSelProduct, false);
    AddClientProductListCriteria(m_idClient, &selection, kSelProduct, 0);
    // The looked-up product columns search the shared cursor's IDProduct slot.
    (void)FindSharedProduct(L"");
}

void CFormProductSelect::AddGroupCriteria(bool primarySet) {
    // The loop starts at the deepest level, so when nothing is primary yet the deepest chosen
    // group takes that place and the levels above it do not.
    for (int level = kGroupLevels; level >= 1; --level) {
        const CString& id = m_selectedGroup[level - 1];
        if (id.IsEmpty()) continue;
        m_products.SetCriteria(LevelColumn(level),
                               std::make_unique<CCriteriaString>(BeginsWith(id).Text(), CCriteria::kMatches), 1,
                               !primarySet);
        primarySet = true;
    }
}

bool CFormProductSelect::AnyGroupChosen() const {
    for (const CString& id : m_selectedGroup)
        if (!id.IsEmpty()) return true;
    return false;
}

// Drops both kept sets of rows. It is for changes that affect the rows before the groups too, such
// as a hide switch. A changed group calls the base version directly and so keeps the ungrouped
// rows.
void CFormProductSelect::ForgetSortedSource() {
    m_ungrouped.valid = false;
    CFormRecordsetFilter::ForgetSortedSource();
}

// The single picker works in two steps: it gets the sorted rows without any group, then tests
// those against the groups alone. If 5000 products pass the client's listing, choosing group "A"
// tests the kept 5000 against "A*" and leaves the listing and price list untouched.
int CFormProductSelect::BuildSortedWhole(int slot, int position, bool descending) {
    if (!m_single) return CFormRecordsetFilter::BuildSortedWhole(slot, position, descending);
    Ungrouped& u = m_ungrouped;
    // Kept rows serve only the column and direction they were sorted by; another sort needs a new
    // set.
    if (!u.valid || u.position != position || u.descending != descending) {
        // Sorting every row before the groups costs more than it would save; the plain build sorts
        // only the group's rows.
        if (AnyGroupChosen()) return CFormRecordsetFilter::BuildSortedWhole(slot, position, descending);
        // The criteria that no group choice changes (the client's listing, the price list) are the
        // costly ones: their sorted rows are kept.
        m_leaveOutGroups = true;
        // ResetFilter reads the flag during this build. It is lowered at once, since a later
        // filter run would otherwise ignore the chosen groups.
        const int count = CFormRecordsetFilter::BuildSortedWhole(slot, position, descending);
        m_leaveOutGroups = false;
        // A negative count is a failed build; it goes back to the caller and the kept rows are not
        // replaced.
        if (count < 0) return count;
        // The rows have to be copied before the last step, which builds into the same slot.
        KeepUngrouped(m_master->Slot(slot).positions, count, position, descending);
    }
    // The costly criteria are taken off because the kept rows have already passed them. With no
    // group chosen nothing is added, and the rows all stay.
    m_master->SetCriteria(-1, nullptr, 0, false);
    AddGroupCriteria(false);
    return m_master->BuildSortSlotFromRows(slot, u.rows.data(), static_cast<int>(u.rows.size()));
}

int CFormProductSelect::ApplyColumnFilters(bool resort) {
    // Rows taken from the kept sorted whole have passed the picker's own criteria (listing,
    // stock, price list, groups) already: a keystroke then tests only the typed filters.
    m_sourcePassedFixed = resort && m_sortPosition >= 0 && SortedSourceSlot() >= 0;
    const int count = CFormRecordsetFilter::ApplyColumnFilters(resort);
    m_sourcePassedFixed = false;
    // Nothing has been sorted yet, so the list starts in ascending order of product ID. That is
    // column 0 in the single picker and 1 in the others, where 0 is the tick. If the column has no
    // position, the list stays unsorted.
    if (m_sortPosition < 0) {
        const int idPosition = m_columns.FindPosition(m_single ? 0 : 1);
        if (idPosition >= 0) SortByColumn(idPosition, kSortAscending, -1);
    }
    // Comes after the sort, because the located row is a row number and would point elsewhere once
    // the order changed.
    if (m_single && !m_locateText.IsEmpty()) Locate();
    return count;
}

// A sortType of -1 leaves the kind of comparison open. For the product ID it is then replaced by
// the configured one, unless that is 0; a type named by the caller is kept.
void CFormProductSelect::SortByColumn(int position, int mode, int sortType) {
    const int idColumn = m_single ? 0 : 1;
    if (sortType == -1 && DescriptorColumn(position) == idColumn && ProductIdSortType() != 0)
        sortType = static_cast<int>(ProductIdSortType());
    CFormRecordsetFilter::SortByColumn(position, mode, sortType);
    // Sorting the list before any group is chosen keeps its rows as the sorted whole: they are the
    // rows before the groups too.
    const SortedSource& s = m_sortedSource;
    if (!m_single || AnyGroupChosen() || !s.valid || s.position != position) return;
    const SortSlot& slot = m_master->Slot(s.slot);
    // The slot must still hold the very array and count that the sorted source was recorded with.
    // If it has been rebuilt since, its rows belong to something else and are not kept.
    if (slot.positions != s.positions || slot.count != s.count || slot.count < 0) return;
    KeepUngrouped(slot.positions, slot.count, s.position, s.descending);
}

// Makes a copy, because the slot's array changes when the slot is built again. The count must not
// be negative, which both callers check first.
void CFormProductSelect::KeepUngrouped(const int32_t* rows, int count, int position, bool descending) {
    m_ungrouped.rows.assign(rows, rows + count);
    m_ungrouped.valid = true;
    m_ungrouped.position = position;
    m_ungrouped.descending = descending;
}

// Finds the first row, in the order shown, whose product ID matches the locate text under the
// configured filter type. It reads the ID as a product field, so it fits the single picker only,
// and ApplyColumnFilters calls it just for that one.
void CFormProductSelect::Locate() {
    m_locatedRow = -1;
    if (m_list.m_hWnd) m_list.ClearSelection();
    const int filterType = FilterTypeFromSetting(GetSettingInt(L"FilterType"));
    const ColumnFilterSpec spec = MakeColumnFilter(m_locateText.Text(), false, filterType);
    const int count = GetRowCount();
    // A cursor of its own does the search, so m_cursor is not moved by it.
    CRecordset finder(m_master);
    for (int row = 0; row < count; ++row) {
        if (!MoveToRow(&finder, row)) continue;
        if (MatchWildcard(finder.GetField(CDbfProduct::kIdProduct).GetText().Text(), spec.text.Text())) {
            m_locatedRow = row;
            break;
        }
    }
    // The row number is kept even without a list window; just the selecting and scrolling are left
    // out.
    if (m_locatedRow < 0 || !m_list.m_hWnd) return;
    SelectOnly(m_locatedRow);
    ListView_SetItemState(m_list.m_hWnd, m_locatedRow, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    const int perPage = static_cast<int>(SendMessageW(m_list.m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0));
    // A row half a page further down is scrolled into view first, so the located row does not end
    // up at the bottom edge. With 20 rows per page and row 100 found from the top, row 110 is
    // shown first, giving rows 91 to 110 with 100 near the middle. Near the end the last row is
    // used.
    int below = m_locatedRow + perPage / 2;
    if (below > count - 1) below = count - 1;
    SendMessageW(m_list.m_hWnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(below), FALSE);
    SendMessageW(m_list.m_hWnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(m_locatedRow), FALSE);
    SetFocus(m_list.m_hWnd);
}

// ---- Cells -------------------------------------------------------------------------

int CFormProductSelect::DescriptorColumn(int position) const {
    // Turns a place on the screen into the fixed index in the descriptor's array, which is what
    // the column numbers in this form refer to. The column pointer points into that array, so the
    // distance from its start is the index; no column, or one from elsewhere, gives -1.
    GridColumn* column = m_columns.GetColumn(position);
    if (!column || !m_descriptor) return -1;
    const ptrdiff_t index = column - m_descriptor->columns;
    return index >= 0 && index < m_descriptor->columnCount ? static_cast<int>(index) : -1;
}

// Both recordsets read the same stock table, one for the global stock and one for the mobile one.
// The work is done once per opening: OnInitDialog lowers the flag so that the stock IDs are read
// again.
void CFormProductSelect::RestrictStocks() {
    if (m_stocksReady) return;
    const CString global = GetGlobalStockId();
    const CString mobile = GetMobileStockId();
    m_mainStock.SetCriteria(kStockIdColumn, std::make_unique<CCriteriaString>(global.Text(), CCriteria::kEqual), 0, false);
    m_mobileStock.SetCriteria(kStockIdColumn, std::make_unique<CCriteriaString>(mobile.Text(), CCriteria::kEqual), 0, false);
    // Rows sorted before the criteria were set would still include other stocks, so the slots are
    // dropped.
    m_mainStock.FreeSortSlot(-1);
    m_mobileStock.FreeSortSlot(-1);
    m_stocksReady = true;
}

// Makes the texts of the computed columns, the two stocks and the user fields, and leaves the rest
// to the base class. The columns are told apart by descriptor index, so moving them on the screen
// changes nothing here.
CString CFormProductSelect::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const int column = DescriptorColumn(position);
    const int firstStock = m_single ? 17 : 18;
    if (column == firstStock || column == firstStock + 1) {
        if (!recordset || !recordset->IsOnRow()) return CString();
        // Costs nothing after the first call, and lets a cell be formatted before the dialog's own
        // setup has reached this step.
        RestrictStocks();
        const CString id = recordset->GetField(m_single ? static_cast<int>(CDbfProduct::kIdProduct) : static_cast<int>(kSelProduct)).GetText();
        return StockCellText(column == firstStock ? m_mainStock : m_mobileStock, id);
    }
    if (m_single && column >= 19 && column < 19 + kUserFieldCount) {
        if (!recordset || !recordset->IsOnRow()) return CString();
        // User fields count from 1: column 19 is field 1 and column 28 is field 10.
        return g_udfProduct.GetValueTextByOrderFor(recordset, column - 18);
    }
    // A group ID cut in the selection file finds no group: the cell shows no name.
    if (!m_single && !value && column >= 12 && column <= 15) return CString();
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

void CFormProductSelect::GetCellStyle(const wchar_t* text, int position, CellStyle* style) {
    CFormRecordsetFilter::GetCellStyle(text, position, style);
    // The colours are those of the row m_cursor stands on, so the caller must have moved it to the
    // row being drawn.
    if (!m_cursor.IsOnRow()) return;
    CRecordset* product = &m_cursor;
    // A selection row lacks the fields the colours depend on, so the product is looked up by its
    // ID. This moves the shared product cursor. A product that is not found keeps the base style.
    if (!m_single) {
        const CString id = m_cursor.GetField(kSelProduct).GetText();
        if (!FindSharedProduct(id.Text())) return;
        product = &SharedProductCursor;
    }
    const ProductColours colours = GetProductColours(*product, g_rsGroup1, g_rsGroup2, false);
    // Text and background are replaced separately, so a product with just one of them keeps the
    // base style for the other.
    if (colours.hasText) style->text = colours.text;
    if (colours.hasBackground) style->background = colours.background;
}

int CFormProductSelect::BeginCellEdit(int row, int position, HWND editor) {
    // Serial-number and batch products take their quantities from their items.
    if (m_withQuantity && !m_serialQuantity && MoveToRow(&m_cursor, row)) {
        const CString id = m_cursor.GetField(kSelProduct).GetText();
        if (FindSharedProduct(id.Text())) {
            // Either letter among the flags refuses the edit by returning 0. This applies only
            // when LoadSelection was given a serialQuantity of 0; the constructor starts with 1,
            // which leaves the cells open.
            const CString flags = SharedProductCursor.GetField(CDbfProduct::kFlags).GetText();
            if (flags.FindChar(L'B') >= 0 || flags.FindChar(L'S') >= 0) return 0;
        }
    }
    return CFormRecordsetFilter::BeginCellEdit(row, position, editor);
}

// Ties the tick to the quantity: "2,5" stores 2.5 and ticks the row, and empty text clears both. A
// typed 0 still ticks the row, so ApplySelection adds the product if the caller lacks it and
// leaves an existing row alone.
void CFormProductSelect::SetCellText(int row, int position, const wchar_t* text) {
    if (!m_withQuantity || DescriptorColumn(position) != 20) {
        CFormRecordsetFilter::SetCellText(row, position, text);
        return;
    }
    if (!MoveToRow(&m_selection, row)) return;
    const bool empty = !text || !*text;
    if (empty) {
        m_selection.GetField(kSelQuantity).SetText(L"");
        m_selection.GetField(kSelTicked).SetInt(0);
    } else {
        m_selection.GetField(kSelQuantity).SetDouble(ParseQuantity(text));
        m_selection.GetField(kSelTicked).SetInt(1);
    }
    if (!m_selection.Update()) ReportRefusedCell(text);
    // The change went through m_selection, so m_cursor has to read the row again before the list
    // is redrawn.
    m_cursor.Requery();
    if (m_list.m_hWnd) m_list.RedrawItems(row);
}

void CFormProductSelect::ActivateCell(int row, int position, int doubleClick) {
    // In the single picker an activation that is not a double click chooses the row and closes the
    // dialog; the others go on to the base class.
    if (m_single && !doubleClick) {
        ChooseRow(row);
        return;
    }
    CFormRecordsetFilter::ActivateCell(row, position, doubleClick);
}

void CFormProductSelect::ChooseRow(int row) {
    if (row < 0 || !MoveToRow(&m_products, row)) return;
    // m_products is left standing on the chosen row, and the row number is kept beside it.
    m_chosenRow = row;
    // The column layout is read from the list window, so this has to happen before the dialog is
    // closed.
    m_columns.SyncWithListView(this, 1);
    if (m_hWnd && m_modal) EndDialog(m_hWnd, IDOK);
}

// ---- Selection file ---------------------------------------------------------------

void CFormProductSelect::LoadSelection(CRecordset* callerRows, int keyColumn, int quantityColumn, int serialQuantity) {
    // Gives each product its own selection row, ticked when the caller's table already holds it.
    // Rows are appended, so the selection table is expected to be empty at this point.
    CWaitCursor wait;
    // What the caller's table holds, by product, read once.
    std::unordered_map<std::wstring, double> held;
    // Without caller rows, or with a key column outside their table, no product is ticked.
    if (callerRows && callerRows->Master() && keyColumn >= 0 && keyColumn < callerRows->FieldCount()) {
        StPreserveBookmark keep(callerRows);
        for (bool on = callerRows->MoveFirst(true); on; on = callerRows->MoveNext(true)) {
            const std::wstring key = callerRows->GetField(keyColumn).GetText().Text();
            // The first row of a product counts: if the caller has it twice, with 2 and 3, the
            // picker shows 2 and not 5.
            if (held.count(key)) continue;
            const double quantity = quantityColumn >= 0 && quantityColumn < callerRows->FieldCount()
                                        ? callerRows->GetField(quantityColumn).GetDouble()
                                        : 0.0;
            held.emplace(key, quantity);
        }
    }
    replication::ResetRecordsetCriteria(m_products, false);
    // A product left out here gets no selection row at all. ApplySelection walks the selection
    // rows, so it neither changes nor deletes a row the caller has for such a product.
    if (!m_includeServices)
        m_products.SetCriteria(CDbfProduct::kFlags, std::make_unique<CCriteriaString>(L"*V*", CCriteria::kNotMatches), 1, false);
    int position = 0;
    for (bool on = m_products.MoveFirst(true); on; on = m_products.MoveNext(true), ++position) {
        if (!m_selection.AddNew()) break;
        const CString id = m_products.GetField(CDbfProduct::kIdProduct).GetText();
        m_selection.GetField(kSelProduct).SetText(id.Text());
        m_selection.GetField(kSelRow).SetInt(position);
        m_selection.GetField(kSelVat).SetText(m_products.GetField(CDbfProduct::kIdVat).GetText().Text());
        for (int g = 0; g < kGroupLevels; ++g) {
            // The selection file keeps ten characters of a group ID.
            CString group = m_products.GetField(CDbfProduct::kGroup1 + g).GetText();
            if (group.Length() > kSelectionGroupWidth) group.Truncate(kSelectionGroupWidth);
            m_selection.GetField(kSelGroup1 + g).SetText(group.Text());
        }
        m_selection.GetField(kSelUnit).SetText(m_products.GetField(CDbfProduct::kIdUnit).GetText().Text());
        const auto found = held.find(std::wstring(id.Text()));
        m_selection.GetField(kSelTicked).SetInt(found != held.end() ? 1 : 0);
        // A quantityColumn of -1 means the caller has no quantities; the product is then ticked
        // and its quantity left unset.
        if (found != held.end() && quantityColumn != -1) m_selection.GetField(kSelQuantity).SetDouble(found->second);
        UpdateOrTell(m_selection, m_hWnd);
    }
    // The list is built from the file's order, not from the rows as they were appended.
    m_selection.FreeSortSlot(-1);
    m_serialQuantity = serialQuantity;
}

// Moves m_productRow, the cursor that the fill callback receives as the product. It returns false
// for a product that is not found, and ApplySelection then skips that row.
bool CFormProductSelect::PositionProduct(const CString& idProduct) {
    return m_productRow.Find(idProduct.Text(), ColumnKey(CDbfProduct::kIdProduct), CRecordset::kFindInSlot | (3u << 16));
}

// Brings the caller's table in line with the ticks. Unticked and present: its rows are deleted.
// Ticked and absent: a row is added and filled. Ticked and present: the row is refilled if a
// quantity was given. Unticked and absent: nothing happens. An invalid target or key column ends
// the call before anything is touched.
void CFormProductSelect::ApplySelection(CFormWnd* caller, FillCallback fill, CRecordsetMaster* target, int keyColumn) {
    if (!target || keyColumn < 0 || keyColumn >= target->FieldCount()) return;
    CWaitCursor wait;
    // Every selection row, not only the visible ones.
    m_selection.SetCriteria(-1, nullptr, 0, false);
    m_selection.FreeSortSlot(-1);
    // The caller's rows by product, read once; a product may have several (one per package).
    std::unordered_map<std::wstring, std::vector<CBookmark>> rows;
    // Bookmarks are collected before the first change, so the rows added and deleted further on
    // cannot disturb this walk.
    for (bool on = target->MoveFirst(true); on; on = target->MoveNext(true))
        rows[target->GetField(keyColumn).GetText().Text()].push_back(target->GetBookmark());
    // Products are found by IDProduct in a view of all products: the filters of the run do not matter here.
    m_products.SetCriteria(-1, nullptr, 0, false);
    m_products.FreeSortSlot(-1);
    for (bool on = m_selection.MoveFirst(); on; on = m_selection.MoveNext()) {
        const CString id = m_selection.GetField(kSelProduct).GetText();
        const bool ticked = m_selection.GetField(kSelTicked).GetInt() != 0;
        const auto found = rows.find(std::wstring(id.Text()));
        if (found != rows.end()) {
            if (!ticked) {
                // An unticked product leaves the caller's table with every row it had there.
                for (const CBookmark& row : found->second)
                    if (target->SetBookmark(row)) (void)target->Delete();
                continue;
            }
            // When a product has several rows, the callback gets the first one and the others stay
            // as they are.
            if (!target->SetBookmark(found->second.front())) continue;
            // The limit is the smallest step a typed quantity keeps. A zero or missing quantity
            // therefore leaves the caller's row alone, and a negative one passes through its
            // absolute value.
            if (m_withQuantity && std::fabs(m_selection.GetField(kSelQuantity).GetDouble()) >= 0.001) {
                if (!PositionProduct(id)) continue;
                if (fill) fill(caller, target, &m_productRow, &m_selection);
                UpdateOrTell(*target, m_hWnd);
            }
        } else if (ticked) {
            // The product is found before the new row is begun, so a missing product leaves no
            // half-made row in the caller's table.
            if (!PositionProduct(id)) continue;
            if (!target->AddNew()) continue;
            if (fill) fill(caller, target, &m_productRow, &m_selection);
            UpdateOrTell(*target, m_hWnd);
        }
    }
}

void CFormProductSelect::ApplySelectionToPriceList(CFormWnd* caller) {
    // Rows of the current price list only; kept rows stay as they are.
    const int withQuantity = m_withQuantity;
    // With the flag at 0, ApplySelection does nothing to products that are ticked and already in
    // the list, so their rows keep what they hold. The form's own value is put back afterwards.
    m_withQuantity = 0;
    ApplySelection(
        caller,
        [](CFormWnd*, CRecordset* target, CRecordset* product, CRecordset*) {
            target->GetField(kPriceListDetailProductColumn)
                .SetText(product->GetField(CDbfProduct::kIdProduct).GetText().Text());
            // A new row is tied to the price list the shared form cursor stands on; without such a
            // row the list ID is empty.
            const CString list = SharedPriceListFormCursor.IsOnRow()
                                     ? SharedPriceListFormCursor.GetField(kPriceListIdColumn).GetText()
                                     : CString();
            target->GetField(kPriceListDetailListColumn).SetText(list.Text());
        },
        &SharedPriceListRowCursor, kPriceListDetailProductColumn);
    m_withQuantity = withQuantity;
}

void CFormProductSelect::MarkAll(bool tick) {
    if (m_single) return;
    // The ticks are set through a separate cursor, so m_cursor keeps its place and then has to
    // read its row again.
    CRecordset rows(&m_selection);
    MarkAllRows(rows, tick ? kCommandMarkAll : kCmdUnmarkAll);
    m_cursor.Requery();
    if (m_list.m_hWnd) m_list.RedrawItems(-1);
}

// ---- Window --------------------------------------------------------------------------

INT_PTR CFormProductSelect::RunModalOverMainWindowFor(CFormWnd* parent) {
    // The main window owns the dialog when there is one, otherwise the given parent does. Its
    // rectangle is passed on only if the window exists and could be measured; otherwise the
    // position is left to DoModalForm.
    CFormWnd* owner = g_mainFrameForm ? g_mainFrameForm : parent;
    RECT rect = {};
    RECT* where = nullptr;
    if (owner && owner->m_hWnd && GetWindowRect(owner->m_hWnd, &rect)) where = &rect;
    return DoModalForm(owner, where);
}

// Writes the captions of all columns as one setting made of width and caption pairs: width 80 and
// caption "Name" give "80;Name;". The user fields take their names from their definitions, column
// 19 from field 1. OnInitDialog calls this before the base class sets up the list.
void CFormProductSelect::CaptionColumns() {
    // The user-field columns are captioned with the fields' names.
    m_columns.DeleteSetting(L"ColNames");
    CPropertyString* spec = m_columns.GetColumnSpec();
    if (!spec) return;
    CString names;
    for (int c = 0; c < m_descriptor->columnCount; ++c) {
        CString caption(CColumnManager::SpecCaption(spec, c));
        if (m_single && c >= 19 && c < 19 + kUserFieldCount) caption = g_udfProduct.GetFieldNameByOrder(c - 18);
        CString pair;
        pair.Format(L"%d;%s;", CColumnManager::SpecWidth(spec, c), caption.Text());
        names.AppendString(pair);
    }
    m_columns.SaveColumnNames(names.Text());
}

void CFormProductSelect::SetupToggleButtons() {
    if (!m_toggles || !HasOwnToolbar()) return;
    // The button codes end with 0. The buttons must be on the bar before SetupOrderHideButtons is
    // given the bar to work on.
    const WORD codes[] = {CtlCommandBar::kSeparator, CtlCommandBar::kOwnImage + 16, CtlCommandBar::kOwnImage + 17, 0};
    m_commandBar.AddButtons(codes);
    SetupOrderHideButtons(m_commandBar.m_hWnd);
}

INT_PTR CFormProductSelect::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    // Forces the groups to be set up again, so each opening starts from the preselected groups and
    // not from those chosen last time.
    m_groupsReady = false;
    SetupGroupLevels();
    // Filling a combo also drops a selected group that is not in its list. This is done before the
    // list is built, so no filter is left on a group the user cannot see.
    for (int level = kGroupLevels; level >= 1; --level) FillGroupCombo(level);
    if (m_single) CaptionColumns();
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    if (m_single) SetCommandBarButtons(this, (1u << 3) | (1u << 4), 0, 0);
    else SetCommandBarButtons(this, (1u << 3) | (1u << 4) | (1u << 9) | (1u << 10), 1u << 2, 0);
    // The buttons have to exist before ExchangeData below passes the switches to them.
    SetupToggleButtons();
    m_stocksReady = false;
    RestrictStocks();
    // Loads the hide switches and builds the list.
    ExchangeData(0);
    return result;
}

// With direction 0 the switches are loaded first, then passed to the buttons, and the base class
// comes last: the list it builds reads the switches through AddToggleCriteria.
int CFormProductSelect::ExchangeData(int direction) {
    if (m_toggles) {
        if (direction == 0) (void)PersistOrderHideFlags(0);
        ExchangeOrderHideButtons(HasOwnToolbar() ? m_commandBar.m_hWnd : nullptr, direction);
    }
    return CFormRecordsetFilter::ExchangeData(direction);
}

// The hide switches are stored apart from the form's own settings, so they are loaded or saved
// here in the same direction.
void CFormProductSelect::PersistSettings(int direction) {
    CFormRecordsetFilter::PersistSettings(direction);
    if (m_toggles) (void)PersistOrderHideFlags(direction);
}

LRESULT CFormProductSelect::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Notifications from the group combos end here, and only a changed selection does anything.
    // They are taken before the test of the code below, because CBN_SELCHANGE has the value 1, the
    // same as an accelerator.
    if (id >= kGroupComboFirst && id < kGroupComboFirst + kGroupLevels) {
        if (code == CBN_SELCHANGE) OnGroupComboChange(id - kGroupComboFirst + 1);
        return 1;
    }
    // Menus and buttons send code 0 and accelerators 1; other codes are control notifications and
    // go to the base class.
    if (code != 0 && code != 1) return CFormRecordsetFilter::OnCommand(wParam, lParam);
    switch (id) {
    // In the single picker OK without a usable row ends as a cancel, so IDOK tells the caller that
    // m_chosenRow is set. In the ticking layouts nothing is written here: the ticks wait in the
    // selection table for ApplySelection.
    case IDOK: {
        INT_PTR result = IDOK;
        if (m_single) {
            const std::vector<int> rows = SelectedRows();
            if (rows.empty() || !MoveToRow(&m_products, rows.front())) result = IDCANCEL;
            else m_chosenRow = rows.front();
        }
        m_columns.SyncWithListView(this, 1);
        if (m_hWnd && m_modal) EndDialog(m_hWnd, result);
        return 1;
    }
    case IDCANCEL:
        // The column layout is kept on cancel as well.
        m_columns.SyncWithListView(this, 1);
        if (m_hWnd && m_modal) EndDialog(m_hWnd, IDCANCEL);
        return 1;
    case kCmdClearFilter: {
        for (int level = 1; level <= kGroupLevels; ++level) m_selectedGroup[level - 1].Empty();
        // The groups were part of the kept sorted whole.
        CFormRecordsetFilter::ForgetSortedSource();
        // Only a tree needs this: emptying level 1 also empties the lists of the levels that hang
        // on it. Flat group tables do not depend on each other.
        if (m_hierarchical[0]) SelectGroup(1, L"");
        // Entry 0 is the one for all groups, which matches the emptied selections above.
        for (int level = 1; level <= kGroupLevels; ++level)
            if (HWND combo = GetDlgItem(m_hWnd, kGroupComboFirst + level - 1)) SendMessageW(combo, CB_SETCURSEL, 0, 0);
        return CFormRecordsetFilter::OnCommand(wParam, lParam);
    }
    case kCmdMarkAll:
    case kCmdUnmarkAll:
        MarkAll(id == kCmdMarkAll);
        return 1;
    case kCmdHideUnavailable:
    case kCmdHideNotInPriceList: {
        if (!m_toggles) return 1;
        // The switches are shared, not members of this form, so the change is made through a
        // reference and saved at once.
        OrderHideFlags& flags = OrderHideSwitches();
        int& flag = id == kCmdHideUnavailable ? flags.hideUnavailable : flags.hideNotInPriceList;
        // The button has already changed its state when it sends the command.
        if (HasOwnToolbar()) flag = SendMessageW(m_commandBar.m_hWnd, TB_ISBUTTONCHECKED, static_cast<WPARAM>(id), 0) ? 1 : 0;
        else flag = !flag;
        (void)PersistOrderHideFlags(1);
        // Unlike a changed group, a switch also alters the rows before the groups, so this form's
        // own version is called to drop both kept sets. Otherwise the old rows would come back
        // without being tested against the switch.
        ForgetSortedSource();
        ApplyColumnFilters(true);
        return 1;
    }
    default:
        return CFormRecordsetFilter::OnCommand(wParam, lParam);
    }
}
