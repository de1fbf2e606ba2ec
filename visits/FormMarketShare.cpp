/*
 * Lists the top-level product groups that carry a market share and opens a group as a shelf page
 * for one visit and client. The page's rows are computed from the visit and the group and put into
 * a work table; a row that is a subgroup opens a further page of the same class. The pages share
 * that one table, so a page refills it in ResetFilter and empties it when it stores its data. The
 * shelf length is kept in a user field of the client, and the recommended lengths follow from it
 * and the shares while it is being typed. Open has to come before Navigate, because it hands over
 * what the page is filled from.
 */
#include "visits/FormMarketShare.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/CommandBarButtons.h"
#include "app/ModUserField.h"
#include "database/Criteria.h"
#include "database/IdGenerator.h"
#include "database/Replication.h"
#include "foundation/String.h"
#include "framework/FrameworkState.h"
#include "resources/GridIds.h"
#include "resources/ListFormIds.h"
#include "resources/MarketingIds.h"
#include "resources/ProductFormIds.h"
#include "tables/ClientTables.h"
#include "tables/DbfGroup.h"
#include "tables/SharedRecordsets.h"
#include "tables/WorkTableObjects.h"

DEFINE_CLASS_RECORD(CFormMarketShareList, CFormRecordsetFilter);
DEFINE_CLASS_RECORD(CFormMarketShareList::CFormDetail, CFormRecordsetFilter);

using namespace research;

namespace {

constexpr unsigned kListStyle = 0x98FA000;
constexpr int kGroupId = 7, kGroupName = 8, kGroupValue = 9, kGroupParent = 10;
// Work table columns.
constexpr int kRowId = 1, kRowOpens = 3, kRowFaces = 4, kRowFaceSize = 6, kRowLength = 7, kRowShare = 8,
              kRowName = 10;
constexpr int kRecommendedColumn = 5;  // descriptor position of "Faces dop. cm"

GridColumn g_groupColumns[] = {GridColumnOf(kGroupId), GridColumnOf(kGroupName), GridColumnOf(kGroupValue)};
GridDescriptor g_groupGrid = {IDS_PRODUCT_GROUP_COLUMNS, 3, g_groupColumns, nullptr, kListStyle, IDD_LIST_FORM,
                              IDM_BACK_OK_BAR, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

GridColumn Right(int column) {
    return GridColumnOf(static_cast<uint16_t>(column), static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagRight);
}
GridColumn Whole(int column) {
    GridColumn c = Right(column);
    c.flags |= GridColumn::kFlagTrimZeros;
    return c;
}
// The entry at index 5 is the computed recommended length, found by its place in this array, so
// kRecommendedColumn has to follow any insertion before it. It reads the same work-table column as
// the share after it.
GridColumn g_shelfColumns[] = {GridColumnOf(kRowId),   GridColumnOf(kRowName), Right(kRowFaceSize), Whole(kRowFaces),
                               Right(kRowLength),      GridColumnOf(kRowShare, static_cast<unsigned>(GridColumn::kKindComputed) | GridColumn::kFlagRight),
                               Right(kRowShare)};
// Its children go below the command bar: the shelf's lengths stand above the list.
GridDescriptor g_shelfGrid = {IDS_MARKET_SHARE_DETAIL_COLUMNS, 7, g_shelfColumns, nullptr,
                              kListStyle | CFormWnd::kStyleShiftChildren,
                              IDD_MARKET_SHARE_DETAIL, IDM_BACK_OK_BAR, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 0, 0};

CString Fixed(double value, int decimals) {
    CString text;
    FormatFixed(decimals, 0, value, text);
    return text;
}

// Stands the client's user-field binding on the client; false when there is none.
bool BindClient(const CString& idClient) {
    if (idClient.IsEmpty() || !g_udfClient.Entity()) return false;
    // The entity is moved to the client before the binding is made. When the client is not found,
    // ShelfField returns an empty name and no shelf length is read or stored.
    if (!g_udfClient.Entity()->Find(idClient.Text(), ColumnKey(CDbfClient::kIdClient))) return false;
    (void)g_udfClient.Bind(nullptr);
    return true;
}

}  // namespace

CFormMarketShareList g_formMarketShareList;

// ---- The groups -----------------------------------------------------------------------------

CFormMarketShareList::CFormMarketShareList()
    : CFormRecordsetFilter(&g_groupGrid, nullptr), m_groups(&g_dbfGroup2) {
    StampClassRecord();
    m_contextName = "form_MarketShare_list";
    // The base class is constructed before the member m_groups, so it is given null and the
    // recordset is attached here, once it exists.
    m_master = &m_groups;
    m_cursor.Attach(m_master, m_master->Table());
    m_mode |= kModeRowsOpenDetail | kModeFollowParent;
}

void* const* CFormMarketShareList::GetDependentTable(int kind) {
    static void* recordsets[] = {nullptr, nullptr};
    // The pointer is cast to CRecordsetMaster* before it becomes void*, since a void pointer can
    // only be turned back into the type it was made from.
    recordsets[0] = static_cast<CRecordsetMaster*>(&ModIDGenerator());
    return kind == kRecordsets ? recordsets : nullptr;
}

INT_PTR CFormMarketShareList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, 0x18, 0, 0);
    return result;
}

void CFormMarketShareList::ResetFilter() {
    // The top-level groups that carry a market share.
    m_groups.SetCriteria(-1, nullptr, 0, true);
    // A group needs a non-empty value and an empty parent: subgroups with a share are left out
    // here and are reached through their parent's shelf.
    m_groups.SetCriteria(kGroupValue, std::make_unique<CCriteriaString>(L"", CCriteria::kNotEqual), 0, true);
    m_groups.SetCriteria(kGroupParent, std::make_unique<CCriteriaString>(L""), 0, false);
}

void CFormMarketShareList::OpenDetailForm(int row) {
    // Row -1 stands for the selection, which has to be exactly one row; with none or several
    // nothing opens.
    if (row == -1) {
        const std::vector<int> rows = SelectedRows();
        if (rows.size() != 1) return;
        row = rows[0];
    }
    if (!MoveToRow(&m_groups, row)) return;
    // The page gets the group's share as a number, converted from the text of the value column.
    m_detail.Open(m_idVisit, m_idClient, m_groups.GetField(kGroupId).GetText(), m_groups.GetField(kGroupParent).GetText(),
                  m_groups.GetField(kGroupName).GetText(), ShareValue(m_groups.GetField(kGroupValue).GetText().Text()));
    if (g_mainFrameForm) g_mainFrameForm->Navigate(&m_detail, 2, nullptr);
}

LRESULT CFormMarketShareList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if ((id == IDOK || id == IDCANCEL) && HIWORD(wParam) <= 1) {
        // Inside an owner form, OK and Cancel are the owner's business; standing alone, the list
        // closes itself.
        if (auto* owner = dynamic_cast<CFormWnd*>(m_pOwner)) return owner->OnCommand(wParam, lParam);
        (void)CloseListForm(this, id);
        return 1;
    }
    // If that commit fails, the command ends here and no row is added.
    if (id == kCmdAdd && HIWORD(wParam) <= 1) {
        // The numbers the generator handed out are kept before the list takes its new row.
        if (!CommitDependentChanges(1, this, &ModIDGenerator())) return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

// ---- The shelf of a group ---------------------------------------------------------------------

CFormMarketShareList::CFormDetail::CFormDetail()
    : CFormRecordsetFilter(&g_shelfGrid, nullptr), m_rows(&g_dbfSelectMarketShare) {
    StampClassRecord();
    m_contextName = "form_marketshare_detail";
    m_master = &m_rows;
    m_cursor.Attach(m_master, m_master->Table());
    m_rows.m_recordChange = false;
    m_mode |= kModeRowsOpenDetail;
    // The rows are computed from the visit, so adding and deleting them by hand is switched off.
    m_mode &= ~(kModeAdd | kModeDelete);
}

// Members are destroyed before the base class. The cursor lets go of the recordset first, then the
// recordset of the table, and m_master is cleared, so that the base destructor does not meet a
// dead recordset.
CFormMarketShareList::CFormDetail::~CFormDetail() {
    m_cursor.Attach(nullptr, nullptr);
    m_rows.Attach(nullptr);
    m_master = nullptr;
}

// Only keeps the values; they take effect when the page is next filled, through ResetFilter and
// ExchangeData.
void CFormMarketShareList::CFormDetail::Open(const CString& idVisit, const CString& idClient, const CString& idGroup,
                                              const CString& idParent, const CString& name, double share) {
    m_idVisit = idVisit;
    m_idClient = idClient;
    m_idGroup = idGroup;
    m_idParent = idParent;
    m_name = name;
    m_share = share;
}

INT_PTR CFormMarketShareList::CFormDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, 0x18, 0, 0);
    return result;
}

// The base class places the list first, then its top is pushed below the share field if it would
// cover it. With the field ending at 60 the top becomes 62: a list from 30 to 300 moves there and
// gets 238 high, its lower edge unchanged. In a very low window the height stops at 0.
void CFormMarketShareList::CFormDetail::Layout(int x, int y, int width, int height) {
    CFormRecordsetFilter::Layout(x, y, width, height);
    HWND below = GetDlgItem(m_hWnd, IDC_MARKET_SHARE_SHARE);
    if (!below || !m_list.m_hWnd) return;
    RECT edit = {}, list = {};
    GetWindowRect(below, &edit);
    GetWindowRect(m_list.m_hWnd, &list);
    // GetWindowRect gives screen coordinates, while SetWindowPos expects a child's position
    // relative to its parent.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&edit), 2);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&list), 2);
    const int top = edit.bottom + 2;
    if (list.top >= top) return;
    SetWindowPos(m_list.m_hWnd, nullptr, list.left, top, list.right - list.left, std::max<LONG>(0, list.bottom - top),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Besides finding the field's name, this binds g_udfClient to the page's client. The callers rely
// on that, so it has to run before they read or save a value.
CString CFormMarketShareList::CFormDetail::ShelfField() {
    if (!BindClient(m_idClient)) return CString();
    return ShelfLengthField(g_udfClient, m_idGroup.Text(), m_idParent.Text());
}

void CFormMarketShareList::CFormDetail::ResetFilter() {
    // Criteria, sort order and old rows are removed before the fill; rows of another group's page
    // would otherwise mix with the new ones.
    m_rows.SetCriteria(-1, nullptr, 0, true);
    m_rows.FreeSortSlot(-1);
    (void)g_dbfSelectMarketShare.DiscardChanges();
    const Shelf shelf = FillShelf(m_idVisit.Text(), m_idGroup.Text());
    // Kept for ExchangeData, which shows the sum above the list.
    m_facingSum = shelf.facingSum;
    for (const ShelfRow& row : shelf.rows) {
        // If a row cannot be added, the fill ends with the rows added so far.
        if (!m_rows.AddNew()) break;
        m_rows.GetField(kRowId).SetText(row.id.Text());
        m_rows.GetField(kRowName).SetText(row.name.Text());
        m_rows.GetField(kRowFaceSize).SetText(row.faceSize.Text());
        m_rows.GetField(kRowFaces).SetDouble(row.faces);
        m_rows.GetField(kRowLength).SetText(Fixed(row.length, 0).Text());
        m_rows.GetField(kRowShare).SetText(row.share.Text());
        // The 1 marks a subgroup: such a row can be opened and shows a recommended length, a
        // product's row does neither.
        m_rows.GetField(kRowOpens).SetInt(row.subgroup ? 1 : 0);
        (void)m_rows.Update();
    }
}

CString CFormMarketShareList::CFormDetail::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    GridColumn* column = m_columns.GetColumn(position);
    if (column && column - g_shelfColumns == kRecommendedColumn) {
        if (!recordset || !recordset->IsOnRow() || recordset->GetField(kRowOpens).GetInt() == 0) return CString();
        // Computed at drawing time from the current shelf length and not stored, so a new length
        // needs only a repaint.
        return Fixed(RecommendedLength(ShareValue(recordset->GetField(kRowShare).GetText().Text()), m_shelfLength), 0);
    }
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

void CFormMarketShareList::CFormDetail::ShowRecommended() {
    if (!m_hWnd) return;
    SetDlgItemTextW(m_hWnd, IDC_MARKET_SHARE_RECOMMENDED, Fixed(RecommendedLength(m_share, m_shelfLength), 2).Text());
}

int CFormMarketShareList::CFormDetail::ExchangeData(int direction) {
    if (!m_hWnd) return CFormRecordsetFilter::ExchangeData(direction);
    if (direction == 0) {
        // Setting the shelf field's text sends EN_CHANGE just as typing does. The flag makes
        // OnCommand ignore it until the load is finished.
        m_loading = true;
        SetWindowTextW(m_hWnd, m_name.Text());
        SetDlgItemTextW(m_hWnd, IDC_MARKET_SHARE_SHARE, Fixed(m_share, 2).Text());
        SetDlgItemTextW(m_hWnd, IDC_MARKET_SHARE_FACINGS, Fixed(m_facingSum, 2).Text());
        const CString field = ShelfField();
        if (!field.IsEmpty()) {
            const CString stored = g_udfClient.GetValueText(field.Text());
            // An empty or unreadable stored text gives 0.
            m_shelfLength = _wtoi(stored.Text());
            SetDlgItemInt(m_hWnd, IDC_MARKET_SHARE_SHELF, static_cast<UINT>(m_shelfLength), FALSE);
        } else {
            // Without a user field for this group, the length already in the box stays in use; a
            // box without a number counts as 0.
            m_shelfLength = static_cast<int>(GetDlgItemInt(m_hWnd, IDC_MARKET_SHARE_SHELF, nullptr, FALSE));
        }
        // Has to follow the reading of the shelf length, from which it computes.
        ShowRecommended();
        m_loading = false;
        return CFormRecordsetFilter::ExchangeData(0);
    }
    // The base class stores its part while the rows are still there; the work table is emptied
    // only at the end.
    const int result = CFormRecordsetFilter::ExchangeData(direction);
    m_shelfLength = static_cast<int>(GetDlgItemInt(m_hWnd, IDC_MARKET_SHARE_SHELF, nullptr, FALSE));
    const CString field = ShelfField();
    if (!field.IsEmpty()) {
        if (UserFieldValue* value = g_udfClient.GetValueField(field.Text())) {
            CString text;
            text.Format(L"%d", m_shelfLength);
            // The value is set only when the text differs, so an unchanged length is not entered
            // as a new value.
            if (!value->text.Equals(text.Text())) value->Set(text.Text());
        }
        g_udfClient.SaveValues();
    }
    // The work table is shared by all shelf pages, so this page leaves it empty; the next one
    // shown fills it for its own group.
    m_rows.SetCriteria(-1, nullptr, 0, true);
    m_rows.FreeSortSlot(-1);
    (void)g_dbfSelectMarketShare.DiscardChanges();
    return result;
}

void CFormMarketShareList::CFormDetail::OpenDetailForm(int row) {
    if (row == -1) {
        const std::vector<int> rows = SelectedRows();
        if (rows.size() != 1) return;
        row = rows[0];
    }
    if (!MoveToRow(&m_rows, row) || m_rows.GetField(kRowOpens).GetInt() == 0) return;
    // The lower page is made on first use and then reused. Creating it in the constructor would
    // not end, since each page would create another one.
    if (!m_lower) m_lower = std::make_unique<CFormDetail>();
    // The opened row becomes the group and the present group its parent. The texts are copied into
    // the lower page now, because its fill discards the row they come from.
    m_lower->Open(m_idVisit, m_idClient, m_rows.GetField(kRowId).GetText(), m_idGroup, m_rows.GetField(kRowName).GetText(),
                  ShareValue(m_rows.GetField(kRowShare).GetText().Text()));
    if (g_mainFrameForm) g_mainFrameForm->Navigate(m_lower.get(), 2, nullptr);
}

LRESULT CFormMarketShareList::CFormDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (id == IDC_MARKET_SHARE_SHELF && HIWORD(wParam) == EN_CHANGE) {
        // Typing updates the recommended length at once and repaints the list, whose computed
        // column depends on it; the client's field is written later, by ExchangeData.
        if (!m_loading) {
            m_shelfLength = static_cast<int>(GetDlgItemInt(m_hWnd, IDC_MARKET_SHARE_SHELF, nullptr, FALSE));
            ShowRecommended();
            if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
        }
        return 1;
    }
    // A shelf page closes itself and does not pass OK or Cancel to an owner, unlike the group
    // list.
    if ((id == IDOK || id == IDCANCEL) && HIWORD(wParam) <= 1) {
        (void)CloseListForm(this, id);
        return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}
