/*
 * Fills a selection table with the entries a chooser offers, lets the user tick rows of it in a
 * list, and turns the ticks into changes of a research. In both choosers Load writes one row per
 * entry before the dialog runs, and Apply reads the rows back afterwards and hands them to the
 * research functions. Both calls need the same research id. The rows live in the global tables
 * g_dbfSelectClient and g_dbfSelectMarketingProduct, not in the forms, so two choosers of one kind
 * would share them. The product chooser also leaves the letters of its ticked obligation boxes in
 * m_ticked for its caller.
 */
#include "visits/FormResearchChoosers.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/CommandBarButtons.h"
#include "app/Configuration.h"
#include "database/LookupTable.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "resources/GridIds.h"
#include "resources/ListFormIds.h"
#include "resources/MarketingIds.h"
#include "tables/ClientTables.h"
#include "tables/DbfGroup.h"
#include "tables/MarketingTables.h"
#include "tables/WorkTableObjects.h"
#include "visits/ResearchDefinitions.h"
#include "visits/ResearchResults.h"
#include "visits/ResearchTexts.h"
#include "visits/ResearchLookups.h"

DEFINE_CLASS_RECORD(CFormMarketingClientSelect, CFormClientSelect);
DEFINE_CLASS_RECORD(CFormMarketingDetailProductSelect, CFormRecordsetFilter);

using namespace research;

namespace {

// Selection file columns.
constexpr int kSelId = 1, kSelPosition = 2, kSelMark = 3, kSelType = 10;
constexpr int kProductLookup = 0xFA;
constexpr unsigned kChooserStyle = 0x18FA000;
// Chooser command bar: filter, clear filter.
constexpr unsigned kChooserButtons = 0x18;

// The obligation boxes in the order of their letters.
const int kBoxes[CFormMarketingDetailProductSelect::kBoxCount] = {
    IDC_MARKRES_OBLIGE_PRICE, IDC_MARKRES_OBLIGE_SHELF,  IDC_MARKRES_OBLIGE_FACES,      IDC_MARKRES_OBLIGE_STOCK,
    IDC_MARKRES_OBLIGE_ELSEWHERE, IDC_MARKRES_OBLIGE_EXPIRY, IDC_MARKRES_OBLIGE_EXPIRY_DATE};

// The selection row holds only the product id; the shown field is looked up in the product table
// by that id.
GridColumn Product(int field) {
    return GridColumnOf(LookupField(kProductLookup, field), GridColumn::kKindText, kSelId);
}
// The column count in g_productGrid below is written by hand, so a column added here needs the 7
// there raised too.
GridColumn g_productColumns[] = {GridColumnOf(kSelMark, GridColumn::kKindCheck), GridColumnOf(kSelId),
                                 Product(kPrmkName),     Product(kPrmkGroup1),
                                 Product(kPrmkGroup2),   Product(kPrmkManufacturer),
                                 Product(kPrmkEan)};
// Its children go below the command bar: the obligation boxes stand above the list.
GridDescriptor g_productGrid = {IDS_PRODUCT_MARKETING_SELECT_COLUMNS, 7, g_productColumns, nullptr,
                                kChooserStyle | CFormWnd::kStyleShiftChildren,
                                IDD_MARKRES_PRODUCT_SELECT, IDM_BACK_OK_BAR, IDC_MARKRES_PRODUCT_SELECT_LIST,
                                IDC_LIST_CELL_EDIT, 0, 0};

}  // namespace

// ---- Addressees ------------------------------------------------------------------------------

CFormMarketingClientSelect::CFormMarketingClientSelect() : CFormClientSelect(0, 0) {
    StampClassRecord();
}

void CFormMarketingClientSelect::ResetFilter() {
    // The group entries have no client: every entry passes; the typed filters still apply.
    m_selection.SetCriteria(-1, nullptr, 0, true);
}

// A row with an empty type is a client and goes to the base. A group row holds a group code where
// a client has its id, so looking up client columns by it would give nothing meaningful. Such a
// row shows its id, mark and name, and leaves the other columns blank.
CString CFormMarketingClientSelect::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    if (!recordset || !recordset->IsOnRow()) return CFormClientSelect::FormatCellText(recordset, value, position);
    const CString type = recordset->GetField(kSelType).GetText();
    if (type.IsEmpty()) return CFormClientSelect::FormatCellText(recordset, value, position);
    GridColumn* column = m_columns.GetColumn(position);
    if (!column) return CString();
    const int field = LookupShownField(column->field);
    // A column that is not a lookup names a field of the selection row itself.
    if (!IsLookupFieldWord(column->field)) {
        if (field == kSelId || field == kSelMark) return recordset->GetField(field).GetText();
        return CString();
    }
    // Type 1 takes the name from client group 1, any other type that is not empty from client
    // group 2. A row of type 1 with id A shows the name that group 1 has for A.
    if (field == CDbfClient::kName)
        return CodeName(type.Equals(L"1") ? g_dbfClientGroup1 : g_dbfClientGroup2, recordset->GetField(kSelId).GetText());
    return CString();
}

// Keeps the order LoadAddressees gives and stores each entry's position and type, because Apply
// has to hand back complete entries. The first row that cannot be added ends the filling.
void CFormMarketingClientSelect::Load(const wchar_t* idResearch) {
    m_selection.SetCriteria(-1, nullptr, 0, true);
    m_selection.FreeSortSlot(-1);
    (void)g_dbfSelectClient.DiscardChanges();
    for (const AddresseeEntry& entry : LoadAddressees(idResearch)) {
        if (!m_selection.AddNew()) break;
        m_selection.GetField(kSelId).SetText(entry.id.Text());
        m_selection.GetField(kSelPosition).SetInt(entry.position);
        m_selection.GetField(kSelMark).SetInt(entry.marked ? 1 : 0);
        m_selection.GetField(kSelType).SetText(entry.type.Text());
        (void)m_selection.Update();
    }
}

// Unticked entries are passed on as well: a cleared tick is what makes the research lose its row
// for that addressee.
void CFormMarketingClientSelect::Apply(const wchar_t* idResearch) {
    // Filters typed in the dialog may still hide rows, and a hidden row would be missing from the
    // entries, so they are dropped before the walk.
    m_selection.SetCriteria(-1, nullptr, 0, true);
    m_selection.FreeSortSlot(-1);
    std::vector<AddresseeEntry> entries;
    for (bool on = m_selection.MoveFirst(); on; on = m_selection.MoveNext()) {
        AddresseeEntry entry;
        entry.id = m_selection.GetField(kSelId).GetText();
        entry.type = m_selection.GetField(kSelType).GetText();
        entry.position = m_selection.GetField(kSelPosition).GetInt();
        entry.marked = m_selection.GetField(kSelMark).GetInt() != 0;
        entries.push_back(entry);
    }
    ApplyAddressees(idResearch, entries);
}

// ---- Products of a research ------------------------------------------------------------------

CFormMarketingDetailProductSelect::CFormMarketingDetailProductSelect()
    : CFormRecordsetFilter(&g_productGrid, nullptr), m_selection(&g_dbfSelectMarketingProduct) {
    StampClassRecord();
    m_contextName = "form_marketing_detail_product_select";
    // The base is constructed before the member m_selection, so it was given null and learns its
    // master and cursor only here.
    m_master = &m_selection;
    m_cursor.Attach(m_master, m_master->Table());
    m_selection.m_recordChange = false;
    // Ticking a row changes it, so change stays on; the offered rows themselves can be neither
    // added nor deleted.
    m_mode |= kModeChange;
    m_mode &= ~(kModeAdd | kModeDelete);
}

// Cursor and selection let go of the table before its rows are discarded. The master is cleared
// last, as m_selection is destroyed before the base destructor runs and the base must not be left
// pointing at it.
CFormMarketingDetailProductSelect::~CFormMarketingDetailProductSelect() {
    m_cursor.Attach(nullptr, nullptr);
    m_selection.Attach(nullptr);
    (void)g_dbfSelectMarketingProduct.DiscardChanges();
    m_master = nullptr;
}

INT_PTR CFormMarketingDetailProductSelect::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    // Read before ShowObligations, which picks the ticked letters out of these.
    m_letters = ObligationLetters(GetConfigValueByName("MandatoryTemplate", L"", 1));
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kChooserButtons, 0, 0);
    // Set once more after the base has initialised, so the list starts with change on and add and
    // delete off whatever the base left.
    m_mode |= kModeChange;
    m_mode &= ~(kModeAdd | kModeDelete);
    ShowObligations();
    // A modal chooser fills its list itself: it is not activated as a page is.
    (void)ApplyColumnFilters(false);
    return result;
}

// The base places the list first; then its top moves below the obligation boxes while its bottom
// stays. With a list from 30 to 300 and a box ending at 60, the new top is 62 and the height 300 -
// 60 - 2 = 238.
void CFormMarketingDetailProductSelect::Layout(int x, int y, int width, int height) {
    CFormRecordsetFilter::Layout(x, y, width, height);
    HWND box = GetDlgItem(m_hWnd, IDC_MARKRES_OBLIGE_EXPIRY_DATE);
    if (!box || !m_list.m_hWnd) return;
    RECT group = {}, list = {};
    GetWindowRect(box, &group);
    GetWindowRect(m_list.m_hWnd, &list);
    // GetWindowRect answers in screen coordinates but SetWindowPos wants those of the parent; a
    // RECT is converted as two points.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&group), 2);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&list), 2);
    if (list.top > group.bottom) return;
    SetWindowPos(m_list.m_hWnd, nullptr, list.left, group.bottom + 2, list.right - list.left,
                 list.bottom - group.bottom - 2, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Reads the boxes anew each time, so m_ticked depends on nothing but their present state. Box i of
// kBoxes belongs to letter i of m_letters, so the two orders must stay in step.
void CFormMarketingDetailProductSelect::ShowObligations() {
    if (!m_hWnd) return;
    bool ticked[kBoxCount] = {};
    for (int i = 0; i < kBoxCount; ++i) ticked[i] = IsDlgButtonChecked(m_hWnd, kBoxes[i]) == BST_CHECKED;
    m_ticked = TickedLetters(m_letters, ticked);
    CString format, caption;
    format.LoadResourceText(g_hInstance, IDS_MARKRES_OBLIGATIONS);
    caption.Format(format.Text(), m_ticked.Text());
    SetDlgItemTextW(m_hWnd, IDC_MARKRES_OBLIGATIONS, caption.Text());
}

// Only a nonzero direction, which reads the controls, refreshes the letters.
int CFormMarketingDetailProductSelect::ExchangeData(int direction) {
    if (m_hWnd && direction) ShowObligations();
    return CFormRecordsetFilter::ExchangeData(direction);
}

void CFormMarketingDetailProductSelect::ResetFilter() { m_selection.SetCriteria(-1, nullptr, 0, true); }

// Numbers the products from 0 in the offered order; Apply sorts by this number.
void CFormMarketingDetailProductSelect::Load(const wchar_t* idResearch) {
    m_selection.SetCriteria(-1, nullptr, 0, true);
    m_selection.FreeSortSlot(-1);
    (void)g_dbfSelectMarketingProduct.DiscardChanges();
    int position = 0;
    for (const CString& product : OfferedProducts(idResearch)) {
        if (!m_selection.AddNew()) break;
        m_selection.GetField(kSelId).SetText(product.Text());
        m_selection.GetField(kSelPosition).SetInt(position++);
        m_selection.GetField(kSelMark).SetInt(0);
        (void)m_selection.Update();
    }
}

// Nothing is removed here, unticked products are simply skipped. The counter next goes by
// reference to AddResearchProducts, which numbers the new rows with it.
void CFormMarketingDetailProductSelect::Apply(const wchar_t* idResearch, int& next) {
    m_selection.SetCriteria(-1, nullptr, 0, true);
    m_selection.FreeSortSlot(-1);
    // In the order the products were offered, whatever order the list or the marks left the rows in.
    std::vector<std::pair<int, CString>> ticked;
    for (bool on = m_selection.MoveFirst(); on; on = m_selection.MoveNext())
        if (m_selection.GetField(kSelMark).GetInt() != 0)
            ticked.emplace_back(m_selection.GetField(kSelPosition).GetInt(), m_selection.GetField(kSelId).GetText());
    // Rows met with positions 4, 0 and 2 are added as 0, 2, 4.
    std::sort(ticked.begin(), ticked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CString> products;
    for (const auto& entry : ticked) products.push_back(entry.second);
    AddResearchProducts(idResearch, products, next);
}

// The columns are synchronised while the list view still exists, hence before EndDialog. The
// result is 1 for OK and 2 for Cancel.
void CFormMarketingDetailProductSelect::EndChoice(INT_PTR result) {
    m_columns.SyncWithListView(this, 1);
    if (m_hWnd) EndDialog(m_hWnd, result);
}

LRESULT CFormMarketingDetailProductSelect::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    for (int box : kBoxes)
        if (id == box) {
            if (code == BN_CLICKED) ShowObligations();
            return 1;
        }
    // Codes 0 and 1 are menu and accelerator commands; anything higher is a control's
    // notification, whose id must not be taken for one of the commands below.
    if (code > 1) return CFormRecordsetFilter::OnCommand(wParam, lParam);
    switch (id) {
        // The boxes are read a last time while the window is there, because m_ticked is used after
        // it has gone.
        case IDOK: ShowObligations(); EndChoice(1); return 1;
        case IDCANCEL: EndChoice(2); return 1;
        case kCmdMarkAll:
        case kCmdUnmarkAll:
            // The marks are written to the table past the list, so the list has to be redrawn.
            MarkAllRows(m_selection, id);
            if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
            return 1;
        default: return CFormRecordsetFilter::OnCommand(wParam, lParam);
    }
}
