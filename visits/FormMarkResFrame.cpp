/*
 * Edits one research definition in a frame of four pages: its detail, its addressees, its products
 * and its questions. The pages follow the shared research cursor: its row is what the detail page
 * loads and saves, and through CurrentResearch it decides which rows the lists filter to. Products
 * and questions are one class over the same detail recordset, told apart by type P or Q, so a list
 * has to set its own criteria before it counts or numbers rows. The lists hand OK, Cancel and the
 * record commands up to the frame, which closes the form or moves the research. After a chooser or
 * the numbering has changed rows, a list drops its sorted source and applies its column filters
 * again.
 */
#include "visits/FormMarkResFrame.h"

#include <commctrl.h>

#include <memory>

#include "app/CommandBarButtons.h"
#include "clients/FormClientDetail.h"
#include "database/Criteria.h"
#include "database/LookupTable.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/DX.h"
#include "foundation/PropertyString.h"
#include "foundation/Seams.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "resources/GridIds.h"
#include "resources/ListFormIds.h"
#include "resources/MarketingIds.h"
#include "tables/ClientTables.h"
#include "tables/DbfGroup.h"
#include "tables/MarketingTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "visits/FormResearchChoosers.h"
#include "visits/ResearchResults.h"
#include "visits/ResearchLookups.h"

DEFINE_CLASS_RECORD(CFormMarkResFrame, CFormSwitchWnd);
DEFINE_CLASS_RECORD(CFormMarkResFrame::CFormDetail, CFormWnd);
DEFINE_CLASS_RECORD(CFormMarkResFrame::CFormClientList, CFormRecordsetFilter);
DEFINE_CLASS_RECORD(CFormMarkResFrame::CFormItemList, CFormRecordsetFilter);

using namespace research;

namespace {

using Research = CDbfMarketingResearch;
using Detail = CDbfMarketingDetail;
using Addressee = CDbfMarketingClient;

constexpr unsigned kFrameStyle = 0x90FA000;
constexpr unsigned kPageStyle = 0x4F000;
constexpr unsigned kListPageStyle = 0x98FA000;
// Command bar of the frame: first, previous, next, last.
constexpr unsigned kFrameButtons = 0x1E0;
// Lists: new, delete | filter, clear filter.
constexpr unsigned kListButtons = 0x1E;
constexpr unsigned kListSeparators = 0x4;
// Lookup ids: combined with a field by LookupField, they make a grid column show a field of
// another table for the code held in the row.
constexpr int kClientLookup = 0xFE;
constexpr int kProductLookup = 0xFA;
constexpr int kQuestionLookup = 0xF7;
constexpr int kQuestionName = 8;
constexpr int kVisitTypeId = 7, kVisitTypeName = 8;

// The table below points at this array, so it is filled later, by the frame's constructor. The
// array is shared by the whole file: a second frame would overwrite the first one's pages.
SwitchPage g_pages[4] = {};
SwitchPageTable g_table = {kFrameStyle, IDD_MARKRES_FRAME, IDM_BACK_OK_BAR, IDC_MARKRES_TABS, IDS_MARKRES_TABS,
                           0, 0, 4, g_pages};

// The client code is a link to the client's detail form, whose address travels in extra as an
// integer. It is cast to CObject* first, so whoever reads it has to turn it back into exactly that
// pointer type.
GridColumn ClientLink() {
    GridColumn c = GridColumnOf(Addressee::kIdClient);
    c.flags |= GridColumn::kFlagLink;
    c.extra = reinterpret_cast<uintptr_t>(static_cast<CObject*>(&g_formClientDetail));
    return c;
}
// Shows a field of the client table, found by the addressee row's IDClient; the addressee row
// itself supplies just the code.
GridColumn OfClient(int field) {
    return GridColumnOf(LookupField(kClientLookup, field), GridColumn::kKindText, Addressee::kIdClient);
}
// FormatCellText recognises the code and the name columns by their addresses in this array, so
// these two have to stay the first and second entries.
GridColumn g_clientColumns[] = {ClientLink(), OfClient(CDbfClient::kName), OfClient(CDbfClient::kStreet),
                                OfClient(CDbfClient::kCity)};
// The 4 is the number of entries in g_clientColumns and has to change with it; the same goes for
// the 3 in the two grids below.
GridDescriptor g_clientGrid = {IDS_MARKRES_CLIENT_COLUMNS, 4, g_clientColumns, nullptr, kListPageStyle, IDD_LIST_FORM,
                               IDM_BACK_OK_BAR, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

// The number has to stay the first column here and in the question grid, because
// ShowNumberingColumn turns columns[0] into check boxes and back.
GridColumn g_productColumns[] = {
    GridColumnOf(kMrdtNumber, static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagRight),
    GridColumnOf(Detail::kIdProductOrQuestion),
    GridColumnOf(LookupField(kProductLookup, kPrmkName), GridColumn::kKindText, Detail::kIdProductOrQuestion)};
GridDescriptor g_productGrid = {IDS_MARKRES_PRODUCT_COLUMNS, 3, g_productColumns, nullptr, kListPageStyle,
                                IDD_LIST_FORM, IDM_BACK_OK_BAR, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};
// Unlike the product code, the question code is an edit column: questions are entered in the list
// itself, while products come from a chooser.
GridColumn g_questionColumns[] = {
    GridColumnOf(kMrdtNumber, static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagRight),
    GridColumnOf(Detail::kIdProductOrQuestion, GridColumn::kKindEditText),
    GridColumnOf(LookupField(kQuestionLookup, kQuestionName), GridColumn::kKindText, Detail::kIdProductOrQuestion)};
GridDescriptor g_questionGrid = {IDS_MARKRES_QUESTION_COLUMNS, 3, g_questionColumns, nullptr, kListPageStyle,
                                 IDD_LIST_FORM, IDM_BACK_OK_BAR, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

// Builds an exact-match criterion and passes its ownership to the caller, who moves it into
// SetCriteria.
std::unique_ptr<CCriteria> Equal(const CString& text) {
    return std::make_unique<CCriteriaString>(text.Text(), CCriteria::kEqual);
}

}  // namespace

CFormMarkResFrame g_formMarkResFrame;

// The row is tested before the field is read. The list commands take the empty result as the sign
// that there is nothing to add to or to number.
CString CFormMarkResFrame::CurrentResearch() {
    return g_rsMarketingResearch.IsOnRow() ? g_rsMarketingResearch.GetField(Research::kIdResearch).GetText() : CString();
}

// ---- The frame -------------------------------------------------------------------------------

CFormMarkResFrame::CFormMarkResFrame() : CFormSwitchWnd(&g_table) {
    StampClassRecord();
    m_contextName = "form_marketing_research_frame";
    m_mode |= kModeFollowParent;
    CFormWnd* pages[4] = {&m_detail, &m_clients, &m_products, &m_questions};
    // Enters each page in the table and makes the frame its owner. The lists later cast that owner
    // back to CFormWnd to pass commands up, so without it the record buttons would not reach the
    // frame from a list.
    for (int i = 0; i < 4; ++i) {
        g_pages[i].form = pages[i];
        pages[i]->m_pOwner = this;
    }
}

CFormMarkResFrame::~CFormMarkResFrame() {
    // The pages are members and are destroyed with the frame, while the table lives until the
    // program ends; clearing the pointers keeps it from referring to dead forms.
    for (SwitchPage& page : g_pages) page.form = nullptr;
}

INT_PTR CFormMarkResFrame::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormSwitchWnd::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kFrameButtons, 0, 0);
    return result;
}

// The list ends with a null pointer and is static because the caller gets its address. It names
// the research and both tables of rows that belong to it; other kinds get null.
void* const* CFormMarkResFrame::GetDependentTable(int kind) {
    static void* recordsets[] = {&g_rsMarketingResearch, &g_rsMarketingClient, &g_rsMarketingDetail, nullptr};
    return kind == kRecordsets ? recordsets : nullptr;
}

LRESULT CFormMarkResFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int command = LOWORD(wParam);
    // A high word of 0 is a menu item or button click and 1 an accelerator; larger values are
    // notifications from controls and go on to the base class.
    if ((command == IDOK || command == IDCANCEL) && HIWORD(wParam) <= 1) {
        (void)CloseDetailForm(this, command);
        return 1;
    }
    if (command >= kCmdFirstRecord && command <= kCmdLastRecord && HIWORD(wParam) <= 1) {
        // One letter per record command, in command order: kCmdFirstRecord + 2 picks "C". The
        // command range and the letters have to stay equally long.
        static const wchar_t kLetters[] = L"ABCD";
        MoveDetailRecord(this, &g_rsMarketingResearch, kLetters[command - kCmdFirstRecord]);
        return 1;
    }
    return CFormSwitchWnd::OnCommand(wParam, lParam);
}

// ---- Detail ----------------------------------------------------------------------------------

CFormMarkResFrame::CFormDetail::CFormDetail() : CFormWnd(IDD_MARKRES_DETAIL, kPageStyle, IDM_BACK_OK_BAR) {
    StampClassRecord();
    m_contextName = "form_marketing_research_detail";
    m_mode |= kModeFollowParent;
}

// Direction 0 loads the controls from the research row, another direction stores them. The result
// is 0 without a window or when the update fails; otherwise it is 1, even off a row, where there
// is nothing to store.
int CFormMarkResFrame::CFormDetail::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CRecordsetMaster& row = g_rsMarketingResearch;
    CDX dx(m_hWnd, direction);
    HWND status = GetDlgItem(m_hWnd, IDC_MARKRES_STATUS);
    HWND type = GetDlgItem(m_hWnd, IDC_MARKRES_VISIT_TYPE);
    const struct {
        int id, column;
    } edits[] = {{IDC_MARKRES_ID, Research::kIdResearch}, {IDC_MARKRES_NAME, Research::kName},
                 {IDC_MARKRES_DESCRIPTION, kMrrsDescription}};
    if (direction == 0) {
        // Limits typing to the width of the column, so that the text entered fits the field it is
        // stored in.
        for (const auto& e : edits)
            SendDlgItemMessageW(m_hWnd, e.id, EM_SETLIMITTEXT,
                                static_cast<WPARAM>(FieldWidth(g_dbfMarketingResearch, e.column)), 0);
        // Both combo boxes are emptied and refilled on each load; without the reset a second load
        // would double their items.
        SendMessageW(status, CB_RESETCONTENT, 0, 0);
        CPropertyString statuses;
        if (statuses.LoadString(g_hInstance, IDS_MARKRES_STATUSES))
            for (int i = 0; i < statuses.GetCount(); ++i)
                SendMessageW(status, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(statuses[i].Text()));
        SendMessageW(type, CB_RESETCONTENT, 0, 0);
        // m_visitTypes runs parallel to the combo box: each added item is matched by one code at
        // the same index, with the empty choice and an empty code at 0. This holds only while the
        // combo box does not sort its items.
        m_visitTypes.clear();
        CString none;
        none.LoadResourceText(g_hInstance, IDS_EMPTY_CHOICE);
        SendMessageW(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none.Text()));
        m_visitTypes.push_back(CString());
        if (g_dbfVisitType.IsOpen()) {
            // A recordset of its own walks the visit types, so that filling the box moves no
            // shared cursor.
            CRecordsetMaster types(&g_dbfVisitType);
            for (bool on = types.MoveFirst(); on; on = types.MoveNext()) {
                SendMessageW(type, CB_ADDSTRING, 0,
                             reinterpret_cast<LPARAM>(types.GetField(kVisitTypeName).GetText().Text()));
                m_visitTypes.push_back(types.GetField(kVisitTypeId).GetText());
            }
        }
    }
    // These calls work in both directions through dx, which also gathers whether a value changed.
    // The two combo boxes are exchanged by hand further down and therefore have to call SetChanged
    // themselves.
    for (const auto& e : edits) row.ExchangeEditText(dx, GetDlgItem(m_hWnd, e.id), e.column);
    row.ExchangeDateTimePicker(dx, GetDlgItem(m_hWnd, IDC_MARKRES_START), Research::kDateStart, -1);
    row.ExchangeDateTimePicker(dx, GetDlgItem(m_hWnd, IDC_MARKRES_END), Research::kDateEnd, -1);
    row.ExchangeIntControl(dx, IDC_MARKRES_PRIORITY, Research::kPriority);
    const bool onRow = row.IsOnRow();
    if (direction == 0) {
        const CString current = onRow ? row.GetField(Research::kStatus).GetText() : CString();
        // CB_SELECTSTRING picks the first item that begins with the stored status. The box was
        // just refilled, so without a match nothing is selected.
        SendMessageW(status, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(current.Text()));
        const CString visitType = onRow ? row.GetField(Research::kIdVisitType).GetText() : CString();
        int chosen = 0;
        for (size_t i = 1; i < m_visitTypes.size(); ++i)
            if (m_visitTypes[i].Equals(visitType.Text())) chosen = static_cast<int>(i);
        SendMessageW(type, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
        return 1;
    }
    if (!onRow) return 1;
    // Room for seven characters and the closing null; the status texts in the resource have to
    // stay within that length.
    wchar_t text[8] = {};
    GetWindowTextW(status, text, 8);
    // The field is written only when the text differs, so that leaving an untouched form does not
    // cause an update.
    if (!row.GetField(Research::kStatus).GetText().Equals(text)) {
        row.GetField(Research::kStatus).SetText(text);
        dx.SetChanged();
    }
    // CB_GETCURSEL gives -1 when nothing is selected; the range check then leaves the row's visit
    // type as it is.
    const LRESULT chosen = SendMessageW(type, CB_GETCURSEL, 0, 0);
    if (chosen >= 0 && static_cast<size_t>(chosen) < m_visitTypes.size()) {
        const CString& code = m_visitTypes[static_cast<size_t>(chosen)];
        if (!row.GetField(Research::kIdVisitType).GetText().Equals(code.Text())) {
            row.GetField(Research::kIdVisitType).SetText(code.Text());
            dx.SetChanged();
        }
    }
    // One update stores the edits, dates, priority and both choices together. A refused update
    // returns 0, the one failure reported while the window exists.
    if (dx.IsChanged() && !UpdateOrTell(row, m_hWnd)) return 0;
    return 1;
}

// ---- Addressees ------------------------------------------------------------------------------

CFormMarkResFrame::CFormClientList::CFormClientList() : CFormRecordsetFilter(&g_clientGrid, &g_rsMarketingClient) {
    StampClassRecord();
    m_contextName = "form_marketing_client_list";
    m_mode |= kModeFollowParent;
}

INT_PTR CFormMarkResFrame::CFormClientList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kListButtons, kListSeparators, 0);
    return result;
}

// The first call removes the criteria left from before; otherwise those of the previously shown
// research would stay in force.
void CFormMarkResFrame::CFormClientList::ResetFilter() {
    g_rsMarketingClient.SetCriteria(-1, nullptr, 0, true);
    g_rsMarketingClient.SetCriteria(Addressee::kIdResearch, Equal(CurrentResearch()), 0, true);
}

CString CFormMarkResFrame::CFormClientList::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    if (!recordset || !recordset->IsOnRow()) return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    // An empty type or "P" marks a single client, which the columns can look up. For other types
    // IDClient holds a group's code, which must not be looked up among the clients: type "1" takes
    // its name from the first group table, the rest from the second.
    const CString type = recordset->GetField(Addressee::kIdType).GetText();
    if (type.IsEmpty() || type.Equals(L"P")) return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    // A client group: its code and name, no address.
    GridColumn* column = m_columns.GetColumn(position);
    if (column == &g_clientColumns[0]) return recordset->GetField(Addressee::kIdClient).GetText();
    if (column == &g_clientColumns[1])
        return CodeName(type.Equals(L"1") ? g_dbfClientGroup1 : g_dbfClientGroup2,
                         recordset->GetField(Addressee::kIdClient).GetText());
    return CString();
}

void CFormMarkResFrame::CFormClientList::ChooseClients() {
    const CString research = CurrentResearch();
    // Adding addressees needs a chosen research and the right to add; otherwise the command only
    // beeps.
    if (research.IsEmpty() || !(m_mode & kModeAdd)) {
        MessageBeep(MB_ICONHAND);
        return;
    }
    CFormMarketingClientSelect chooser;
    // The code read at the start serves both Load and Apply, so the choice is stored for the same
    // research it was loaded from. Any result but 1 (OK) leaves the addressees unchanged.
    chooser.Load(research.Text());
    if (chooser.RunModalOverMainWindow() != 1) return;
    chooser.Apply(research.Text());
    // Apply changes rows without going through the list, so the sorted source is dropped before
    // the filters build the view again.
    ForgetSortedSource();
    (void)ApplyColumnFilters(true);
}

LRESULT CFormMarkResFrame::CFormClientList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) <= 1) {
        // Taken from the base class: addressees are added by the chooser, not as a blank row.
        if (id == kCmdAdd) {
            ChooseClients();
            return 1;
        }
        // These commands concern the whole research, so the frame handles them. Should the owner
        // not be a CFormWnd, they fall through to the base list.
        if (id == IDOK || id == IDCANCEL || (id >= kCmdFirstRecord && id <= kCmdLastRecord))
            if (auto* owner = dynamic_cast<CFormWnd*>(m_pOwner)) return owner->OnCommand(wParam, lParam);
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

// ---- Products and questions ----------------------------------------------------------------

CFormMarkResFrame::CFormItemList::CFormItemList(bool products)
    : CFormRecordsetFilter(products ? &g_productGrid : &g_questionGrid, &g_rsMarketingDetail), m_products(products) {
    StampClassRecord();
    m_contextName = products ? "form_marketing_detail_product_list" : "form_marketing_detail_question_list";
    m_mode |= kModeFollowParent;
}

INT_PTR CFormMarkResFrame::CFormItemList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kListButtons, kListSeparators, 0);
    if (HasOwnToolbar() && CommandBar().m_hWnd) {
        // The check button "Pořadí" switches the numbering mode.
        static CString caption;
        caption.LoadResourceText(g_hInstance, IDS_MARKRES_NUMBERING);
        TBBUTTON button = {};
        button.iBitmap = I_IMAGENONE;
        button.idCommand = IDC_MARKRES_NUMBERING;
        button.fsState = TBSTATE_ENABLED;
        // A check button flips its own pressed state when clicked, before the command is handled.
        // A refused switch therefore has to set the state back, which ShowNumberingColumn does.
        button.fsStyle = BTNS_CHECK | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
        button.iString = reinterpret_cast<INT_PTR>(caption.Text());
        SendMessageW(CommandBar().m_hWnd, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
    }
    return result;
}

// Ending it this way keeps the numbers given so far, since the former order is put back only after
// a yes to the question.
int CFormMarkResFrame::CFormItemList::Activate(CFormWnd* previous, unsigned flags) {
    // Coming back ends the numbering without asking.
    if (m_numbering.IsOn()) StopNumbering(false);
    return CFormRecordsetFilter::Activate(previous, flags);
}

// Both item pages filter the same recordset, so the criteria of the other page are removed first.
// The last argument is true for the first criterion set and false for one that joins it; the type
// therefore passes true exactly when no research criterion came before it.
void CFormMarkResFrame::CFormItemList::ResetFilter() {
    g_rsMarketingDetail.SetCriteria(-1, nullptr, 0, true);
    const CString research = CurrentResearch();
    if (!research.IsEmpty()) g_rsMarketingDetail.SetCriteria(Detail::kIdResearch, Equal(research), 0, true);
    g_rsMarketingDetail.SetCriteria(Detail::kIdType, std::make_unique<CCriteriaString>(m_products ? L"P" : L"Q"), 0,
                                    research.IsEmpty());
}

// A new row gets the research and the type that ResetFilter filters by; without them it would not
// belong to this list. It is saved at once.
void CFormMarkResFrame::CFormItemList::InitNewRecord() {
    if (!g_rsMarketingDetail.IsOnRow()) return;
    g_rsMarketingDetail.GetField(Detail::kIdResearch).SetText(CurrentResearch().Text());
    g_rsMarketingDetail.GetField(Detail::kIdType).SetText(m_products ? L"P" : L"Q");
    UpdateOrTell(g_rsMarketingDetail, m_hWnd);
}

CString CFormMarkResFrame::CFormItemList::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    GridColumn* column = m_columns.GetColumn(position);
    // While numbering is on, the number column shows a check: a row with number 3 gives "1", a row
    // without a number "0". The lookup test keeps out columns that show a field at the same
    // position in another table.
    if (m_numbering.IsOn() && column && LookupShownField(column->field) == kMrdtNumber &&
        !IsLookupFieldWord(column->field) && recordset && recordset->IsOnRow())
        return CString(recordset->GetField(kMrdtNumber).GetText().IsEmpty() ? L"0" : L"1");
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

void CFormMarkResFrame::CFormItemList::ToggleCheckCell(int row, int position) {
    GridColumn* column = m_columns.GetColumn(position);
    if (!m_numbering.IsOn() || !column || LookupShownField(column->field) != kMrdtNumber) {
        CFormRecordsetFilter::ToggleCheckCell(row, position);
        return;
    }
    // The tick acts on the row the recordset stands on, so the move comes first. A failed move or
    // a refused tick beeps.
    if (!MoveToRow(m_master, row) || !m_numbering.Tick(*m_master)) MessageBeep(MB_ICONHAND);
    // The cursor is read again and the whole list repainted, so that the other rows' checks are up
    // to date too, not just the clicked one.
    m_cursor.Requery();
    if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
}

void CFormMarkResFrame::CFormItemList::ShowNumberingColumn(bool checks) {
    // This changes the file-level descriptor, which outlives the window, so the check kind has to
    // be taken back when numbering ends. Only the kind bits are replaced; right alignment and
    // other flags stay.
    GridColumn& number = m_descriptor->columns[0];
    number.flags = static_cast<uint16_t>((number.flags & ~GridColumn::kKindMask) |
                                         (checks ? GridColumn::kKindTextCheck : GridColumn::kKindText));
    if (m_hWnd && HasOwnToolbar() && CommandBar().m_hWnd)
        SendMessageW(CommandBar().m_hWnd, TB_CHECKBUTTON, IDC_MARKRES_NUMBERING, checks);
    if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
}

// Without the question, or after a no, the new order stays. The numbering is stopped before the
// column is switched back, so that the repaint shows numbers instead of "0" and "1".
void CFormMarkResFrame::CFormItemList::StopNumbering(bool ask) {
    bool restore = false;
    if (ask) {
        CString question;
        question.LoadResourceText(g_hInstance, IDS_MARKRES_RESTORE_ORDER);
        restore = seams::ShowMessageBox(m_hWnd, question.Text(), GetApplicationName(), MB_YESNO | MB_ICONQUESTION) ==
                  IDYES;
    }
    m_numbering.Stop(restore);
    ShowNumberingColumn(false);
    ForgetSortedSource();
    if (m_hWnd) (void)ApplyColumnFilters(true);
}

void CFormMarkResFrame::CFormItemList::ToggleNumbering() {
    if (m_numbering.IsOn()) {
        StopNumbering(true);
        return;
    }
    // Numbering changes rows, so it needs the right to change and a chosen research.
    if (!(m_mode & kModeChange) || CurrentResearch().IsEmpty()) {
        MessageBeep(MB_ICONHAND);
        // The click has already pressed the button; this releases it again.
        ShowNumberingColumn(false);
        return;
    }
    // Column filters go first and the list's own criteria are set anew, so that Start gets all the
    // items of this research and type, not a filtered part or the other page's rows.
    ClearColumnFilters(false);
    ResetFilter();
    m_numbering.Start(g_rsMarketingDetail);
    ShowNumberingColumn(true);
    ForgetSortedSource();
    if (m_hWnd) (void)ApplyColumnFilters(true);
}

void CFormMarkResFrame::CFormItemList::ChooseProducts() {
    const CString research = CurrentResearch();
    if (research.IsEmpty() || !(m_mode & kModeAdd)) {
        MessageBeep(MB_ICONHAND);
        return;
    }
    // The count below needs all products of the research, so the filter is reset before the rows
    // are walked.
    ResetFilter();
    // Becomes the number of products plus one: with three products the chooser's additions start
    // at 4, with none at 1.
    int next = 1;
    for (bool on = g_rsMarketingDetail.MoveFirst(true); on; on = g_rsMarketingDetail.MoveNext(true)) ++next;
    CFormMarketingDetailProductSelect chooser;
    chooser.Load(research.Text());
    if (chooser.RunModalOverMainWindow() != 1) return;
    chooser.Apply(research.Text(), next);
    ForgetSortedSource();
    (void)ApplyColumnFilters(true);
}

LRESULT CFormMarkResFrame::CFormItemList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) <= 1) {
        if (id == IDC_MARKRES_NUMBERING) {
            ToggleNumbering();
            return 1;
        }
        // Only the product list replaces the add command by a chooser; for questions it goes on to
        // the base list.
        if (id == kCmdAdd && m_products) {
            ChooseProducts();
            return 1;
        }
        if (id == IDOK || id == IDCANCEL || (id >= kCmdFirstRecord && id <= kCmdLastRecord))
            if (auto* owner = dynamic_cast<CFormWnd*>(m_pOwner)) return owner->OnCommand(wParam, lParam);
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}
