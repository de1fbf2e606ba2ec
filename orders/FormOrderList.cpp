/*
 * Shows the order headers in a grid, for one client or for all of them, and starts new, copied and
 * scanned documents from it. SetClient stores the visit, client and parent, ResetFilter turns the
 * client into a criterion on the shared g_rsOrder, and the cell methods derive totals, the sent
 * flag and user fields from the header row. New documents pass the only-one rule first, then their
 * context goes to the order module, whose IDOrder names the document that the shared detail form
 * opens. CommitPending empties the list, so a caller that gives up afterwards has to refill it
 * with ApplyColumnFilters.
 */
#include "orders/FormOrderList.h"

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ModUserField.h"
#include "clients/ActivityLinks.h"
#include "clients/ClientLinks.h"
#include "clients/FormClientDetail.h"
#include "database/Criteria.h"
#include "database/LookupTable.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/PropertyString.h"
#include "foundation/Seams.h"
#include "framework/CtlCommandBar.h"
#include "framework/FrameworkState.h"
#include "orders/FormOrderDetail.h"
#include "orders/ModOrder.h"
#include "orders/OrderDocumentSteps.h"
#include "resources/ListFormIds.h"
#include "resources/OrderFormIds.h"
#include "tables/ClientTables.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"

DEFINE_CLASS_RECORD(CFormOrderList, CFormRecordsetFilter);

namespace {

using Ordr = CDbfOrder;

// The code tests this column for two values: "N" rows count for the only-one rule and "S" rows are
// drawn in the cancelled colour.
constexpr int kRowStateColumn = 2;
constexpr int kOwnerColumn = 3;
constexpr int kVisitLookup = 0xF8;
constexpr int kClientLookup = 0xFE;
constexpr int kPriceListLookup = 0xF6;
constexpr int kMenuId = 79;
constexpr unsigned kListStyle = 0x98FA000;
constexpr int kCmdCopy = 22;
// A COLORREF holds blue, green, red from the high byte down, so this value is pure red.
constexpr COLORREF kCancelledColour = 0x0000FF;

GridColumn Own(int field, unsigned kind = GridColumn::kKindText) {
    return GridColumnOf(static_cast<uint16_t>(field), kind);
}
// The selector picks the looked-up table, the field is the one shown from it, and the key is the
// order's own field that holds the id to look up.
GridColumn Looked(int selector, int field, int key, unsigned kind = GridColumn::kKindText) {
    return GridColumnOf(LookupField(selector, field), kind, static_cast<uint16_t>(key));
}
// The cell shows the order's own field and carries the client detail form as its link target. The
// cast goes through CObject first, so the stored integer is the address of that base and has to be
// read back as a CObject pointer.
GridColumn Link(int field) {
    GridColumn c = Own(field);
    c.flags |= GridColumn::kFlagLink;
    c.extra = reinterpret_cast<uintptr_t>(static_cast<CObject*>(&g_formClientDetail));
    return c;
}
// The field only fills the descriptor. Several computed columns name the same field, so
// OrderListCellText tells them apart by their index in g_columns, and moving an entry there
// changes what it shows.
GridColumn Computed(int field) {
    GridColumn c = Own(field, GridColumn::kKindComputed);
    c.flags |= GridColumn::kFlagRight;
    return c;
}

// The 40 columns of the column definition string, in its order.
GridColumn g_columns[CFormOrderList::kColumnCount] = {
    Looked(kVisitLookup, CDbfVisit::kDateStart, Ordr::kIdVisit, GridColumn::kKindDate),
    Own(Ordr::kIdOrder),
    Own(Ordr::kIdOrderTransfer),
    Own(Ordr::kIdOrderType),
    Own(Ordr::kIdReference),
    Link(Ordr::kIdClient),
    Looked(kClientLookup, CDbfClient::kName, Ordr::kIdClient),
    Link(Ordr::kIdClientTransfer),
    Looked(kClientLookup, CDbfClient::kName, Ordr::kIdClientTransfer),
    Own(Ordr::kIdPriceList),
    Looked(kPriceListLookup, CDbfPriceList::kName, Ordr::kIdPriceList),
    Own(Ordr::kIdDiscount),
    Looked(kPriceListLookup, CDbfPriceList::kName, Ordr::kIdDiscount),
    Own(Ordr::kIssueDate, GridColumn::kKindDate),
    Own(Ordr::kVatDate, GridColumn::kKindDate),
    Own(Ordr::kDueDate, GridColumn::kKindDate),
    Own(Ordr::kDeliveryDate, GridColumn::kKindDate),
    Own(Ordr::kBaseVat1),
    Own(Ordr::kBaseVat2),
    Own(Ordr::kBaseVat3),
    Own(Ordr::kTotalVat1),
    Own(Ordr::kTotalVat2),
    Own(Ordr::kTotalVat3),
    Own(Ordr::kTotalDiscount),
    Own(Ordr::kTotalAction),
    Computed(Ordr::kBaseVat1),
    Computed(Ordr::kBaseVat1),
    Own(Ordr::kComment),
    Computed(Ordr::kReplicated),
    Own(Ordr::kPaymentDiscount, static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagTrimZeros),
    Computed(Ordr::kIdOrder), Computed(Ordr::kIdOrder), Computed(Ordr::kIdOrder), Computed(Ordr::kIdOrder),
    Computed(Ordr::kIdOrder), Computed(Ordr::kIdOrder), Computed(Ordr::kIdOrder), Computed(Ordr::kIdOrder),
    Computed(Ordr::kIdOrder), Computed(Ordr::kIdOrder),
};

// The numbers are indexes into g_columns: 1 is the order id, 13 the issue date, 25 the first
// computed column and 27 the comment. The multi-client order adds 5, the client id, in front and
// 3, the order type.
const unsigned char kSingleOrder[] = {1, 13, 25, 27, GridDescriptor::kOrderEnd};
const unsigned char kMultiOrder[] = {5, 1, 3, 13, 25, 27, GridDescriptor::kOrderEnd};

// One descriptor per list object: each keeps its own style and default columns.
GridDescriptor g_grids[3] = {
    {IDS_ORDER_LIST_COLUMNS, CFormOrderList::kColumnCount, g_columns, kMultiOrder, kListStyle, IDD_LIST_FORM, kMenuId,
     IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2},
    {IDS_ORDER_LIST_COLUMNS, CFormOrderList::kColumnCount, g_columns, kMultiOrder, kListStyle, IDD_LIST_FORM, kMenuId,
     IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2},
    {IDS_ORDER_LIST_COLUMNS, CFormOrderList::kColumnCount, g_columns, kSingleOrder, kListStyle, IDD_LIST_FORM, kMenuId,
     IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2},
};
int g_gridsUsed = 0;

// The first two calls take slots 0 and 1, and every later call gets slot 2. Style bits are only
// added, so lists that share slot 2 also share the bits and the default order set by one another.
GridDescriptor* NextGrid(unsigned style, int single) {
    GridDescriptor* grid = &g_grids[g_gridsUsed < 2 ? g_gridsUsed++ : 2];
    if (single) grid->defaultOrder = kSingleOrder;
    grid->style |= style;
    return grid;
}

// The closing nullptr marks the end, as the table carries no count.
void* g_listRecordsets[] = {&g_rsOrder, &g_rsOrderDetail, &g_rsOrderDetailItem, &g_rsVisit, nullptr};

CString ResourceText(UINT id) {
    CString text;
    text.LoadResourceText(g_hInstance, id);
    return text;
}

std::unique_ptr<CCriteria> Equals(const wchar_t* text) {
    return std::make_unique<CCriteriaString>(text, CCriteria::kEqual);
}

CString TwoDecimals(double value) {
    CString text;
    FormatFixed(2, 0, value, text);
    return text;
}

// Whether documents of the order type count for the only-one rule: types whose cash kind is an
// issue ("O") and types missing from ORDT do not.
bool TypeCounts(CRecordsetMaster& types, const CString& type) {
    // An empty or unknown type does not count. The test for empty comes first and spares the
    // search.
    if (type.IsEmpty() || !types.Find(type.Text(), ColumnKey(CDbfOrderType::kIdOrderType))) return false;
    const CString options = types.GetField(CDbfOrderType::kOptions).GetText();
    // A type with empty options does count, and testing that first keeps the read of character 0
    // inside the text. For example "" counts, while a text starting with "O" does not.
    return options.IsEmpty() || options[0] != L'O';
}

// Escapes a caption for the column definition.
std::wstring SpecItem(const CString& text) {
    // A semicolon separates items in the definition, so one inside a caption must be marked:
    // "a;b#c" becomes "a#;b# c".
    std::wstring out;
    for (int i = 0; i < text.Length(); ++i) {
        if (text[i] == L';') out += L"#;";
        else if (text[i] == L'#') out += L"# ";
        else out += text[i];
    }
    return out;
}

// Lets callers reach the list through the IOrderListLink interface. Both calls go to the editable
// g_formOrderList, so SetClient must come before ShowOrderList for the list to open on the wanted
// client.
class COrderListLinkOfForms : public IOrderListLink {
public:
    void SetClient(const wchar_t* idVisit, const wchar_t* idClient, const wchar_t* idParent) override {
        g_formOrderList.SetClient(idVisit, idClient, idParent);
    }
    bool ShowOrderList() override {
        // Without a main frame there is nothing to navigate in, and the answer is false.
        return g_mainFrameForm && g_mainFrameForm->Navigate(&g_formOrderList, 0, nullptr) != 0;
    }
};

}  // namespace

GridColumn* OrderListColumns() { return g_columns; }

IOrderListLink& OrderListLinkOfForms() {
    // The local static is built at the first call, so the link does not depend on the order in
    // which global objects are set up.
    static COrderListLinkOfForms link;
    return link;
}

// Both lists start with the multi-client columns and differ in the edit mode, 1 here and 0 for the
// read-only one. They must stay below g_columns and g_grids, because their constructors take a
// descriptor slot from there.
CFormOrderList g_formOrderList(0x800A000, 0, 1);
CFormOrderList g_formOrderListReadOnly(0x800A000, 0, 0);

// Returns false and leaves the number untouched when the header is on no row or the column is not
// one of the two totals. Cell text and sorting both use it, so they work from the same value.
bool OrderListCellNumber(CRecordset& header, int column, double* number) {
    if (!header.IsOnRow()) return false;
    auto value = [&](int field) { return header.GetField(field).GetDouble(); };
    const double base = value(Ordr::kBaseVat1) + value(Ordr::kBaseVat2) + value(Ordr::kBaseVat3);
    // The three bases are added first and rounded once, not one by one.
    if (column == CFormOrderList::kColumnTotalBase) {
        *number = OrderModule().Round(base, kRoundSumBase, false);
        return true;
    }
    // Starts from the unrounded base and adds the stored rounding of the document. Bases 100 and
    // 50, VAT 21 and 6 and a rounding of -0.5 give 176.5.
    if (column == CFormOrderList::kColumnTotal) {
        *number = base + value(Ordr::kTotalVat1) + value(Ordr::kTotalVat2) + value(Ordr::kTotalVat3) +
                  value(Ordr::kTotalRounding);
        return true;
    }
    return false;
}

CString OrderListCellText(CRecordset& header, int column) {
    if (!header.IsOnRow()) return CString();
    double number = 0;
    // The totals are tried first; only columns without a number reach the switch and the user
    // fields below.
    if (OrderListCellNumber(header, column, &number)) return TwoDecimals(number);
    auto value = [&](int field) { return header.GetField(field).GetDouble(); };
    switch (column) {
    case CFormOrderList::kColumnSent:
        return CString(value(Ordr::kReplicated) != 0 ? L"A" : L"N");
    default:
        break;
    }
    // User fields are numbered from 1, so the first user column asks for field 1.
    if (column >= CFormOrderList::kColumnFirstUserField && column <= CFormOrderList::kColumnLastUserField)
        return g_udfOrder.GetValueTextByOrderFor(&header, column - CFormOrderList::kColumnFirstUserField + 1);
    return CString();
}

// Returns true when the document must not go on, after telling the user. Mode 1 is a change of
// type on the existing document idOrder, which is the current row of g_rsOrder; the other mode
// used here, 0, is for a document still to be created.
bool CheckOnlyOneOpenDocument(const wchar_t* idOrder, const wchar_t* orderType, HWND window, int mode) {
    CModOrder& module = OrderModule();
    if (!module.OnlyOneOpenOrder) return false;
    CRecordsetMaster types(&g_dbfOrderType);
    const CString type(orderType ? orderType : L"");
    const CString own(idOrder ? idOrder : L"");
    if (mode == 1) {
        // A document that already counts is one of the counted ones: it may take any type.
        CString current;
        if (g_rsOrder.IsOnRow()) current = g_rsOrder.GetField(Ordr::kIdOrderType).GetText();
        if (TypeCounts(types, current)) return false;
    }
    // A type outside the rule is free to go on, however many documents are open.
    if (!TypeCounts(types, type)) return false;
    const CString user = replication::CurrentUserAID();
    // A recordset of its own walks the headers, because CopySelected goes on reading the current
    // row of g_rsOrder right after this check.
    CRecordsetMaster headers(&g_dbfOrder);
    int counted = 0;
    for (bool on = headers.MoveFirst(); on; on = headers.MoveNext()) {
        if (!headers.GetField(kRowStateColumn).GetText().Equals(L"N")) continue;
        const CString owner = headers.GetField(kOwnerColumn).GetText();
        // Documents of other users do not count, but those with the owner "*" count for everyone.
        if (!owner.Equals(user.Text()) && !owner.Equals(L"*")) continue;
        // The document being changed must not block itself.
        if (mode == 1 && headers.GetField(Ordr::kIdOrder).GetText().Equals(own.Text())) continue;
        if (TypeCounts(types, headers.GetField(Ordr::kIdOrderType).GetText())) ++counted;
    }
    if (counted == 0) return false;
    (void)seams::ShowMessageBox(window, ResourceText(IDS_ORDER_ONLY_ONE_OPEN).Text(), GetApplicationName(), MB_OK);
    return true;
}

// The descriptor is claimed while the base is being built, so the order in which list objects are
// constructed decides which slot each one gets.
CFormOrderList::CFormOrderList(unsigned style, int single, int editMode)
    : CFormRecordsetFilter(NextGrid(style, single), &g_rsOrder, nullptr, &g_formOrderDetail),
      m_editMode(editMode), m_single(single) {
    StampClassRecord();
    m_contextName = single ? "form_order_listS" : "form_order_listM";
    m_mode |= kModeRowsOpenDetail;
}

void* const* CFormOrderList::GetDependentTable(int kind) { return kind == kRecordsets ? g_listRecordsets : nullptr; }

// Turns a grid position into the index in g_columns, which the kColumn constants refer to. It
// subtracts the start of the descriptor's array from the column's address and gives -1 for no
// column or one outside that array.
int CFormOrderList::SpecColumn(int position) {
    GridColumn* column = m_columns.GetColumn(position);
    if (!column || !m_descriptor) return -1;
    const std::ptrdiff_t index = column - m_descriptor->columns;
    return index >= 0 && index < m_descriptor->columnCount ? static_cast<int>(index) : -1;
}

// Rebuilds the column captions so that the user-field columns show the names defined in
// g_udfOrder. The saved names are dropped first, so an early return leaves no stored setting
// behind.
void CFormOrderList::NameUserFieldColumns() {
    m_columns.DeleteSetting(L"ColNames");
    CPropertyString spec;
    // Each column takes two items, so the 40 columns need at least 80; a shorter text is not used.
    if (!spec.LoadString(g_hInstance, IDS_ORDER_LIST_COLUMNS) || spec.GetCount() < 2 * kColumnCount) return;
    std::wstring names;
    for (int i = 0; i < spec.GetCount(); ++i) {
        CString item = spec[i];
        const int column = i / 2;
        // The odd item of each pair is the caption: item 61 belongs to column 61 / 2 = 30. Even
        // items are copied as they are.
        if ((i & 1) && column >= kColumnFirstUserField && column <= kColumnLastUserField)
            item = g_udfOrder.GetFieldNameByOrder(column - kColumnFirstUserField + 1);
        names += SpecItem(item);
        names += L';';
    }
    SaveColumnNames(names.c_str());
}

INT_PTR CFormOrderList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    // The names are stored before the base sets up the dialog, so that they are already in place
    // when it does.
    NameUserFieldColumns();
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    if (HasOwnToolbar()) {
        const WORD own = CtlCommandBar::kOwnImage;
        const WORD codes[] = {static_cast<WORD>(own + 1),  static_cast<WORD>(own + 2), CtlCommandBar::kSeparator,
                              static_cast<WORD>(own + 3),  static_cast<WORD>(own + 4), CtlCommandBar::kSeparator,
                              static_cast<WORD>(own + 13), CtlCommandBar::kSeparator,
                              static_cast<WORD>(CtlCommandBar::kStandardImage + 1), 0};
        CommandBar().AddButtons(codes);
    }
    return result;
}

void CFormOrderList::SetClient(const wchar_t* idVisit, const wchar_t* idClient, const wchar_t* idParent) {
    m_idVisit = idVisit ? idVisit : L"";
    // Drops a visit that CreateDocument made for the previous client; otherwise the new client's
    // documents would join it.
    m_idVisitNew = m_idVisit;
    m_idClient = idClient ? idClient : L"";
    m_idParent = idParent ? idParent : L"";
    OrderModule().SetContext(m_idVisit.Text(), m_idClient.Text(), m_idParent.Text(), nullptr, nullptr, nullptr,
                             CDateTime::Zero());
}

// The general criteria are reset before the client's is added, since the reset would otherwise
// remove it. An empty client id leaves the list open to all clients.
void CFormOrderList::ResetFilter() {
    g_formOrderDetail.PersistSettings(0);
    replication::ResetRecordsetCriteria(g_rsOrder, false);
    if (!m_idClient.IsEmpty()) g_rsOrder.SetCriteria(Ordr::kIdClient, Equals(m_idClient.Text()), 1, false);
    // Both lists share one detail form, so the list being filtered has to set its own edit mode on
    // it.
    g_formOrderDetail.SetEditable(m_editMode);
}

CString CFormOrderList::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const int column = SpecColumn(position);
    GridColumn* described = m_columns.GetColumn(position);
    if (described && described->Kind() == GridColumn::kKindComputed) {
        if (!recordset) return CString();
        return OrderListCellText(*recordset, column);
    }
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

void CFormOrderList::GetCellStyle(const wchar_t* text, int position, CellStyle* style) {
    // The base sets the style first, so the cancelled colour wins over its text colour.
    CFormRecordsetFilter::GetCellStyle(text, position, style);
    if (!m_cursor.IsOnRow()) return;
    if (m_cursor.GetField(kRowStateColumn).GetText().Equals(L"S")) style->text = kCancelledColour;
}

// Keeps a row in view after filtering. When nothing is selected, the last row is selected and
// focused: with 12 rows that is index 11. An empty result or a missing list window is left alone.
int CFormOrderList::ApplyColumnFilters(bool resort) {
    const int rows = CFormRecordsetFilter::ApplyColumnFilters(resort);
    if (!m_list.m_hWnd || rows <= 0) return rows;
    int selected = static_cast<int>(SendMessageW(m_list.m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (selected < 0) {
        selected = rows - 1;
        SelectOnly(selected);
        ListView_SetItemState(m_list.m_hWnd, selected, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    ListView_EnsureVisible(m_list.m_hWnd, selected, FALSE);
    return rows;
}

void CFormOrderList::SortByColumn(int position, int mode, int sortType) {
    const int column = SpecColumn(position);
    // User-field columns ignore a sort request; their text comes from g_udfOrder and
    // ComputedSortNumber has no number for them.
    if (column >= kColumnFirstUserField && column <= kColumnLastUserField) return;
    CFormRecordsetFilter::SortByColumn(position, mode, sortType);
}

bool CFormOrderList::ComputedSortNumber(CRecordset* row, int position, double* value) {
    return row && OrderListCellNumber(*row, SpecColumn(position), value);
}

// Row -1 stands for the selection and works only when exactly one row is selected. The constructor
// made g_rsOrder the master, so moving the master also sets the row the id is read from.
void CFormOrderList::OpenDetailForm(int row) {
    if (row == -1) {
        const std::vector<int> rows = SelectedRows();
        if (rows.size() != 1) return;
        row = rows[0];
    }
    if (!MoveToRow(m_master, row)) return;
    const CString id = g_rsOrder.GetField(Ordr::kIdOrder).GetText();
    (void)g_formOrderDetail.OpenOrder(id.Text(), m_editMode);
}

bool CFormOrderList::CommitPending() {
    if (!CommitDependentChanges(1, this, &g_rsOrder)) return false;
    // An item count of 0 empties the list control while the documents change. On a failed commit
    // the list keeps its rows, so callers can simply return.
    if (m_list.m_hWnd) SendMessageW(m_list.m_hWnd, LVM_SETITEMCOUNT, 0, 0);
    return true;
}

// Returns false both when no document was created and when the detail form did not open; the
// callers then refill the list.
bool CFormOrderList::CreateDocument(const wchar_t* idClient, const wchar_t* idParent) {
    CModOrder& module = OrderModule();
    CString visit = m_idVisitNew;
    // A visit is created only when none is known and the module's CreateVisit setting asks for it.
    // If adding or updating it fails, the document goes on with an empty visit id.
    if (visit.IsEmpty() && module.CreateVisit) {
        CRecordsetMaster visits(&g_dbfVisit);
        if (visits.AddNew()) {
            visits.GetField(CDbfVisit::kIdClient).SetText(idClient ? idClient : L"");
            visits.GetField(CDbfVisit::kIdParent).SetText(idParent ? idParent : L"");
            visits.GetField(CDbfVisit::kIdVisitType).SetText(module.DefVisitType.Text());
            if (visits.Update()) {
                // The id is read back from the row only after Update has succeeded.
                visit = visits.GetField(0).GetText();
                (void)visits.SaveTable();
                // Further documents of this client's list join the same visit.
                if (!m_idClient.IsEmpty()) m_idVisitNew = visit;
            }
        }
    }
    // The context must be set before orderdoc::NewDocument, which gets only the window and no
    // client or visit.
    module.SetContext(visit.Text(), idClient, idParent, nullptr, nullptr, nullptr, CDateTime::Now());
    if (!orderdoc::NewDocument(m_hWnd)) return false;
    return g_formOrderDetail.OpenOrder(module.IDOrder.Text(), m_editMode) == 1;
}

void CFormOrderList::NewDocument() {
    if (!CommitPending()) return;
    CModOrder& module = OrderModule();
    // Without a default order type there is nothing to test yet, so the check is skipped.
    if (!module.DefOrderType.IsEmpty() && CheckOnlyOneOpenDocument(nullptr, module.DefOrderType.Text(), m_hWnd, 0)) {
        (void)ApplyColumnFilters(false);
        return;
    }
    CString client = m_idClient;
    CString parent = m_idParent;
    // A list over all clients has to ask for one, and the parent is then read from the chosen
    // client's row. Leaving the choice cancels the new document.
    if (client.IsEmpty()) {
        CString chosen;
        if (ChooseClient(false, &chosen) != 1) {
            (void)ApplyColumnFilters(false);
            return;
        }
        client = chosen;
        CRecordsetMaster clients(&g_dbfClient);
        if (clients.Find(chosen.Text(), ColumnKey(CDbfClient::kIdClient)))
            parent = clients.GetField(CDbfClient::kIdParent).GetText();
    }
    if (!CreateDocument(client.Text(), parent.Text())) (void)ApplyColumnFilters(false);
}

void CFormOrderList::CopySelected() {
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    const std::vector<int> rows = SelectedRows();
    // The ids are collected before the first copy, because new documents can shift the row numbers
    // of the selection.
    std::vector<CString> ids;
    for (int row : rows)
        if (MoveToRow(m_master, row)) ids.push_back(g_rsOrder.GetField(Ordr::kIdOrder).GetText());
    CModOrder& module = OrderModule();
    for (const CString& id : ids) {
        if (!g_rsOrder.Find(id.Text(), ColumnKey(Ordr::kIdOrder))) continue;
        // Stops the whole run, not just this document, so the user sees the message once and not
        // for each selected row.
        if (CheckOnlyOneOpenDocument(nullptr, g_rsOrder.GetField(Ordr::kIdOrderType).GetText().Text(), m_hWnd, 0))
            break;
        // The source document's id goes in the fourth place; visit and client are taken over from
        // its header, and the time is the present one.
        module.SetContext(g_rsOrder.GetField(Ordr::kIdVisit).GetText().Text(),
                          g_rsOrder.GetField(Ordr::kIdClient).GetText().Text(), nullptr, id.Text(), nullptr, nullptr,
                          CDateTime::Now());
        if (!orderdoc::CopyDocument(m_hWnd)) break;
    }
    (void)ApplyColumnFilters(false);
    SetCursor(previous);
}

// Takes the scanned text as a client id and starts a document for that client. An unknown or empty
// code plays the rejection sound.
void CFormOrderList::OnScannedCode(const wchar_t* code) {
    if (!CommitPending()) return;
    CModOrder& module = OrderModule();
    if (!module.DefOrderType.IsEmpty() && CheckOnlyOneOpenDocument(nullptr, module.DefOrderType.Text(), m_hWnd, 0)) {
        (void)ApplyColumnFilters(false);
        return;
    }
    CRecordsetMaster clients(&g_dbfClient);
    if (!code || !*code || !clients.Find(code, ColumnKey(CDbfClient::kIdClient))) {
        PlayRejectionSound();
        (void)ApplyColumnFilters(false);
        return;
    }
    // In a list opened for one client, a known code of another client is dropped without a sound.
    if (!m_idClient.IsEmpty() && !m_idClient.Equals(code)) {
        (void)ApplyColumnFilters(false);
        return;
    }
    const CString parent = clients.GetField(CDbfClient::kIdParent).GetText();
    if (!CreateDocument(code, parent.Text())) (void)ApplyColumnFilters(false);
}

LRESULT CFormOrderList::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The whole wParam is compared, before the split into words, and lParam then carries a pointer
    // to the scanned text.
    if (wParam == kCmdScannedText) {
        OnScannedCode(reinterpret_cast<const wchar_t*>(lParam));
        return 1;
    }
    // The high word is 0 for a menu or button click and 1 for an accelerator; other control
    // notifications go straight to the base.
    if (HIWORD(wParam) <= 1) {
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            return CloseListForm(this, LOWORD(wParam));
        case kCmdCopy:
            CopySelected();
            return 1;
        case kCmdAdd:
            NewDocument();
            return 1;
        default:
            break;
        }
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}
