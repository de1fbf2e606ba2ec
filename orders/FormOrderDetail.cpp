// The order document form: pages, opening, activation, the document commands and the menu.
#include "orders/FormOrderDetail.h"

#include <commctrl.h>
#include <commdlg.h>

#include <string>
#include <vector>

#include "app/ModUserField.h"
#include "database/Criteria.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "foundation/AppName.h"
#include "foundation/DateTime.h"
#include "foundation/Seams.h"
#include "framework/CtlCommandBar.h"
#include "framework/DetailCommand.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "framework/UpdateOrTell.h"
#include "orders/FormOrderList.h"
#include "orders/ModOrder.h"
#include "orders/OrderDocumentSteps.h"
#include "orders/OrderFormLinks.h"
#include "resources/ClientIds.h"
#include "resources/OrderFormIds.h"
#include "stock/FormStockDocList.h"
#include "tables/ClientTables.h"
#include "tables/OrderTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"

DEFINE_CLASS_RECORD(CFormOrderDetail, CFormSwitchWnd);

namespace {

using Ordr = CDbfOrder;

constexpr unsigned kFormStyle = 0x90FA000;
constexpr int kRowStateColumn = 2;
constexpr int kCmdImport = IDC_ORDER_IMPORT;

// The entries stand in the order of the forms array in the constructor, which fills the form
// pointers by index. A page inserted in one must be inserted at the same place in the other, and
// kPageCount must match.
SwitchPage g_pages[CFormOrderDetail::kPageCount] = {
    {0, 0, nullptr, nullptr, nullptr, 10}, {0, 0, nullptr, nullptr, nullptr, 20}, {0, 0, nullptr, nullptr, nullptr, 30},
    {0, 0, nullptr, nullptr, nullptr, 40}, {0, 0, nullptr, nullptr, nullptr, 50}, {0, 0, nullptr, nullptr, nullptr, 60},
    {0, 0, nullptr, nullptr, nullptr, -1}, {0, 0, nullptr, nullptr, nullptr, 70}, {0, 0, nullptr, nullptr, nullptr, 80},
    {0, 0, nullptr, nullptr, nullptr, -1},
};
SwitchPageTable g_table = {kFormStyle, IDD_CLIENT_DETAIL, IDM_ORDER_DETAIL, IDC_CLIENT_DETAIL_TABS,
                           IDS_ORDER_DETAIL_PAGES, 0, 0, CFormOrderDetail::kPageCount, g_pages};

CString ResourceText(UINT id) {
    CString text;
    text.LoadResourceText(g_hInstance, id);
    return text;
}

int Ask(HWND window, UINT id, UINT type) {
    return seams::ShowMessageBox(window, ResourceText(id).Text(), GetApplicationName(), type);
}

// Reads from the shared order cursor. Off a row it gives an empty text, so comparisons with a
// state letter simply fail when there is no document.
CString HeaderText(int column) {
    return g_rsOrder.IsOnRow() ? g_rsOrder.GetField(column).GetText() : CString();
}

// Today's visit of the document context gets its end when it has none.
void EndTodaysVisit(const CString& idVisit) {
    if (idVisit.IsEmpty()) return;
    CRecordsetMaster visits(&g_dbfVisit);
    if (!visits.Find(idVisit.Text(), ColumnKey(0))) return;
    const CDateTime end = visits.GetField(CDbfVisit::kDateEnd).GetDateTime();
    // A stored end whose year is zero counts as no end and is overwritten.
    if (end.IsValid() && end.Time().wYear != 0) return;
    const CDateTime start = visits.GetField(CDbfVisit::kDateStart).GetDateTime();
    const CDateTime now = CDateTime::Now();
    const SYSTEMTIME& s = start.Time();
    const SYSTEMTIME& n = now.Time();
    // The calendar day decides, not the elapsed time: a visit begun at 23:50 gets no end from a
    // document closed at 0:10.
    if (!start.IsValid() || s.wYear != n.wYear || s.wMonth != n.wMonth || s.wDay != n.wDay) return;
    visits.GetField(CDbfVisit::kDateEnd).SetDateTime(now);
    UpdateOrTell(visits, nullptr);
}

}  // namespace

CFormOrderDetail g_formOrderDetail;

// The state letter steers the whole form: "N" is open for editing, "B" is closed but may still be
// cancelled, and for "S" CloseCommand refuses any further step.
CString OrderRowState() { return HeaderText(kRowStateColumn); }

CFormOrderDetail::CFormPending::CFormPending() : CFormWnd(IDD_ORDER_PENDING, 0, 0) { m_mode |= kModeFollowParent; }

CFormOrderDetail::CFormOrderDetail()
    : CFormSwitchWnd(&g_table), m_detail(IDD_ORDER_HEADER), m_proposals(this, 1), m_deliveries(1, 0x800E000), m_userFields(&g_udfOrder) {
    StampClassRecord();
    m_contextName = "form_order_detail";
    CFormWnd* forms[kPageCount] = {&m_detail,   &m_client,     &m_summary,   &m_lines,      &m_comment,
                                   &m_clientComment, &m_categories, &m_proposals, &m_deliveries, &m_detailClient};
    // The page table is one static array, so it serves a single form object; a second one would
    // replace the first one's pages.
    for (int i = 0; i < kPageCount; ++i) g_pages[i].form = forms[i];
    m_mode = 31;
}

CFormOrderDetail::~CFormOrderDetail() {
    // The static table holds addresses of this object's members, which must not remain there once
    // the members are destroyed.
    for (SwitchPage& page : g_pages) page.form = nullptr;
}

void* const* CFormOrderDetail::GetDependentTable(int kind) {
    if (kind == kRecordsets) {
        // The caller gets a pointer into this vector, so it is static and is not changed after the
        // first request has filled it. The closing null marks the end of the list.
        static std::vector<void*> recordsets;
        if (recordsets.empty()) {
            recordsets = {&g_rsOrder, &g_rsOrderDetail, &g_rsOrderDetailItem};
            for (void* const* stock = StockDocumentCursors(); *stock; ++stock) recordsets.push_back(*stock);
            for (void* other : {static_cast<void*>(&g_rsCashDetail), static_cast<void*>(&g_rsCash),
                                static_cast<void*>(&g_udfOrder.Values()), static_cast<void*>(&ClientListCursor),
                                static_cast<void*>(&g_rsVisit)})
                recordsets.push_back(other);
            recordsets.push_back(nullptr);
        }
        return recordsets.data();
    }
    if (kind == kPropertyPages) {
        // Users without the administrator's right get the first two pages only.
        m_enumExtra = 2;
        return OrderOptionPages();
    }
    return nullptr;
}

// Two pages can carry the header fields. The one with a window is returned, m_detail before
// m_detailClient, and null when neither has been created.
CFormOrderDetail::CFormDetail* CFormOrderDetail::HeaderPage() {
    if (m_detail.m_hWnd) return &m_detail;
    if (m_detailClient.m_hWnd) return &m_detailClient;
    return nullptr;
}

int CFormOrderDetail::ExchangeData(int direction) {
    int result = 0;
    CFormWnd* pages[] = {&m_detail, &m_detailClient, &m_client, &m_summary, &m_comment, &m_clientComment};
    // These pages exchange whenever their window exists, even when another page is in front, so
    // what was typed on a page left earlier is not lost.
    for (CFormWnd* page : pages)
        if (page->m_hWnd) result |= page->ExchangeData(direction);
    SwitchPage* current = GetPage(-1);
    if (current && current->form && current->form->m_hWnd) {
        // A current page outside the list, such as the lines, is exchanged as well. The check
        // keeps a page that is in the list from being exchanged twice.
        bool done = false;
        for (CFormWnd* page : pages) done = done || page == current->form;
        if (!done) result |= current->form->ExchangeData(direction);
    }
    return result;
}

// ---- Opening and activation ---------------------------------------------------------

int CFormOrderDetail::OpenOrder(const wchar_t* idOrder, int editable) {
    // This is only what the caller asks for; ApplyModeFlags also requires the document's state to
    // be "N".
    m_editable = editable;
    if (!idOrder || !*idOrder) return 0;
    if (!g_rsOrder.Find(idOrder, ColumnKey(Ordr::kIdOrder))) {
        // The list's view may not hold the document (a new one, another client's): the cursor
        // looks for it among all rows, and the list builds its view again when it is next shown.
        CRecordsetMaster all(&g_dbfOrder);
        // The document is looked up among all rows before the list's criteria are reset, so an
        // unknown ID returns 0 and leaves the list's view as it was.
        if (!all.Find(idOrder, ColumnKey(Ordr::kIdOrder))) return 0;
        replication::ResetRecordsetCriteria(g_rsOrder, true);
        if (!g_rsOrder.Find(idOrder, ColumnKey(Ordr::kIdOrder))) return 0;
    }
    // The module learns the document before the form is shown, because pages such as the category
    // count take the order and client from the module and not from the cursor.
    OrderModule().SetContext(HeaderText(Ordr::kIdVisit).Text(), HeaderText(Ordr::kIdClient).Text(),
                             HeaderText(Ordr::kIdParent).Text(), idOrder, HeaderText(Ordr::kIdPriceList).Text(),
                             HeaderText(Ordr::kIdDiscount).Text(), g_rsOrder.GetField(Ordr::kPriceDate).GetDateTime());
    if (g_mainFrameForm) (void)g_mainFrameForm->Navigate(this, kNavFirstPage, nullptr);
    return 1;
}

// Opening through a record link is read-only: with editable 0, even a document in state "N" gets
// the restricted mode.
int CFormOrderDetail::ShowRecord(const wchar_t* key) { return OpenOrder(key, 0); }

void CFormOrderDetail::ApplyModeFlags() {
    const bool open = OrderRowState().Equals(L"N");
    // The mask 15 confines the change to the four lowest mode bits. All four are set for an open,
    // editable document; otherwise only the bit with value 8 remains.
    SetModeFlags(open && m_editable ? 15 : 8, 15);
}

void CFormOrderDetail::FollowDocument() {
    const CString client = HeaderText(Ordr::kIdClient);
    // A document without a client leaves the client cursor where it stands, while the deliveries
    // and proposals pages below still receive the empty ID.
    if (!client.IsEmpty()) (void)ClientListCursor.Find(client.Text(), ColumnKey(CDbfClient::kIdClient));
    m_deliveries.SetClientAndOrder(client.Text(), HeaderText(Ordr::kIdOrder).Text());
    m_proposals.SetClient(client.Text());
}

// The user field page depends on the document's type, so Move and Copy call this again after
// changing the document, just as activation does. Without a window there is no page to update.
void CFormOrderDetail::UpdateUserFieldPage() {
    int order = 0;
    const CString path = SettingsStorePath();
    (void)CSettingValue(path.Text(), L"PageAccess99").ReadInt(order, 0);
    if (m_hWnd) (void)m_userFields.UpdatePage(this, order, HeaderText(Ordr::kIdOrderType).Text(), nullptr);
}

int CFormOrderDetail::Activate(CFormWnd* previous, unsigned flags) {
    // Mode, client and page filters are brought to the current document before the base class
    // activates the form, so the pages do not come up with the previous document's settings.
    ApplyModeFlags();
    FollowDocument();
    UpdateUserFieldPage();
    return CFormSwitchWnd::Activate(previous, flags);
}

LRESULT CFormOrderDetail::OnNotify(WPARAM wParam, NMHDR* header) {
    // The "Doklad" menu of the form's own bar opens over the form whichever page is shown.
    if (header && header->code == TBN_DROPDOWN && header->hwndFrom == m_commandBar.m_hWnd)
        return m_commandBar.TrackSubMenu(m_hWnd, reinterpret_cast<const NMTOOLBARW*>(header));
    return CFormSwitchWnd::OnNotify(wParam, header);
}

INT_PTR CFormOrderDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormSwitchWnd::OnInitDialog(wParam, creation);
    if (HasOwnToolbar()) {
        const WORD own = CtlCommandBar::kOwnImage;
        // The button list ends with a zero, which has to stay last when buttons are added.
        const WORD codes[] = {static_cast<WORD>(own + 5), static_cast<WORD>(own + 6), static_cast<WORD>(own + 7),
                              static_cast<WORD>(own + 8), CtlCommandBar::kSeparator, static_cast<WORD>(own + 14), 0};
        CommandBar().AddButtons(codes);
    }
    UpdateUserFieldPage();
    return result;
}

// ---- Menu ---------------------------------------------------------------------------

void CFormOrderDetail::UpdateMenu(HMENU menu) {
    if (!menu) return;
    const CString state = OrderRowState();
    CModOrder& module = OrderModule();
    bool closeItemOn = true;
    UINT text = IDS_ORDER_MENU_CLOSE;
    if (state.Equals(L"B")) {
        text = IDS_ORDER_MENU_CANCEL;
        // A document already replicated can be cancelled only with CancelReplicated on: with
        // kReplicated at 1 and that option at 0, the item is greyed even if DisableCancel is off.
        const bool sent = g_rsOrder.GetField(Ordr::kReplicated).GetDouble() == 1;
        closeItemOn = m_editable && !module.DisableCancel && !(sent && !module.CancelReplicated);
    } else if (state.Equals(L"S")) {
        text = IDS_ORDER_MENU_CANCEL;
        closeItemOn = false;
    } else {
        CFormDetail* header = HeaderPage();
        // The first entry of the type list stands for no type, and such a document cannot be
        // closed. If no header page has a window, the type is not checked here.
        const bool noType = header && SendDlgItemMessageW(header->m_hWnd, IDC_ORDER_TYPE, CB_GETCURSEL, 0, 0) == 0;
        closeItemOn = m_editable && !noType;
    }
    const CString caption = ResourceText(text);
    // GetMenuState returns -1 when the popup does not hold the item, which keeps the close command
    // from being added to other menus. Deleting and appending puts the item at the end of its
    // menu.
    if (GetMenuState(menu, IDC_ORDER_CLOSE, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
        (void)DeleteMenu(menu, IDC_ORDER_CLOSE, MF_BYCOMMAND);
        (void)AppendMenuW(menu, MF_STRING, IDC_ORDER_CLOSE, caption.Text());
        (void)EnableMenuItem(menu, IDC_ORDER_CLOSE, MF_BYCOMMAND | (closeItemOn ? MF_ENABLED : MF_GRAYED));
    }
    const UINT open = state.Equals(L"N") ? MF_ENABLED : MF_GRAYED;
    (void)EnableMenuItem(menu, IDC_ORDER_IMPORT, MF_BYCOMMAND | open);
    (void)EnableMenuItem(menu, IDC_ORDER_REPRICE, MF_BYCOMMAND | open);
}

void CFormOrderDetail::OnInitMenuPopup(HMENU menu, UINT index) {
    CFormSwitchWnd::OnInitMenuPopup(menu, index);
    // The items are worked out each time a popup opens, so commands that change the state need not
    // refresh the menu themselves.
    UpdateMenu(menu);
}

// ---- Commands -----------------------------------------------------------------------

int CFormOrderDetail::Back() {
    // The form closes before the context is emptied, so whatever runs during closing still finds
    // the document in the module.
    const int closed = CloseDetailForm(this, 1);
    OrderModule().SetContext(L"", L"", L"", L"", L"", L"", CDateTime::Zero());
    return closed;
}

void CFormOrderDetail::Ok() {
    // The state is taken once, before closing can change it. Failed checks and a failed closing
    // keep the form open; answering No, or having no order type, leaves the document open and only
    // goes back.
    const bool open = OrderRowState().Equals(L"N");
    if (open && !orderdoc::CheckDeliveredQuantities(m_hWnd)) return;
    if (open && !HeaderText(Ordr::kIdOrderType).IsEmpty() && Ask(m_hWnd, IDS_ORDER_ASK_CLOSE, MB_YESNO) == IDYES) {
        if (!CloseCommand()) return;
        // This must come before Back(), which empties the module's context and with it IDVisit. A
        // visit still held by the visit detail is left alone.
        if (!VisitDetailHoldsVisit()) EndTodaysVisit(OrderModule().IDVisit);
    }
    (void)Back();
}

void CFormOrderDetail::Move(int command) {
    static const wchar_t kLetters[] = L"ABCD";
    // The letter is chosen by the command's distance from kCmdFirstRecord, so the four record
    // commands need consecutive numbers: a distance of 2 gives "C". Any other command would read
    // outside the intended letters.
    MoveDetailRecord(this, &g_rsOrder, kLetters[command - kCmdFirstRecord]);
    // The new row may have another state, client and type, so everything derived from the document
    // is set again, and the pages are reloaded last.
    ApplyModeFlags();
    EnableControls((m_mode & kModeChange) ? 1 : 0);
    FollowDocument();
    UpdateUserFieldPage();
    ReloadPages();
}

void CFormOrderDetail::Print() {
    // An open document is either printed as a draft, with proposal 1, or closed first. With
    // PrintDraft off, or after the answer No, a closing that fails also stops the print; other
    // states print directly.
    int proposal = 0;
    if (OrderRowState().Equals(L"N")) {
        if (OrderModule().PrintDraft && Ask(m_hWnd, IDS_ORDER_ASK_PRINT_DRAFT, MB_YESNO) == IDYES) proposal = 1;
        else if (!CloseCommand()) return;
    }
    // The draft path has not been through CloseCommand, so edits still in the fields are stored
    // here before printing.
    StorePages();
    orderdoc::Print(m_hWnd, proposal);
}

void CFormOrderDetail::Copy() {
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    StorePages();
    // The place is remembered because a refused or failed copy can leave the cursor on no row.
    const CBookmark mark = g_rsOrder.GetBookmark();
    // The order of the conditions matters: the copy is made only when the check returns 0, and
    // only then does the module's IDOrder name the new document to be found.
    if (!CheckOnlyOneOpenDocument(L"", HeaderText(Ordr::kIdOrderType).Text(), m_hWnd, 0) &&
        orderdoc::CopyDocument(m_hWnd) && g_rsOrder.Find(OrderModule().IDOrder.Text(), ColumnKey(Ordr::kIdOrder))) {
        // The cursor is now on the copy, whose state decides anew whether it may be edited.
        ApplyModeFlags();
        EnableControls((m_mode & kModeChange) ? 1 : 0);
        UpdateUserFieldPage();
    } else if (!g_rsOrder.IsOnRow()) {
        (void)g_rsOrder.SetBookmark(mark);
    }
    ReloadPages();
    SetCursor(previous);
}

// Serves both closing and cancelling: a document in state "B" skips the delivered quantity check
// and goes straight to CloseDocument. The result is 1 only when that step succeeded, and Ok and
// Print go no further on 0.
int CFormOrderDetail::CloseCommand() {
    // Typed values are stored first, so the checks and the closing work with what the user sees.
    StorePages();
    const CString state = OrderRowState();
    if (state.Equals(L"S")) return 0;
    if (!state.Equals(L"B") && !orderdoc::CheckDeliveredQuantities(m_hWnd)) return 0;
    if (!orderdoc::CloseDocument(m_hWnd)) {
        // The attempt may have touched the rows before it failed, so the pages are read again.
        ReloadPages();
        return 0;
    }
    // The restricted mode is set directly, without looking at the new state, and EnableControls
    // then applies it to the controls.
    SetModeFlags(8, 15);
    EnableControls(0);
    ReloadPages();
    return 1;
}

void CFormOrderDetail::Reprice() {
    CModOrder& module = OrderModule();
    module.RepriceAllLines(m_hWnd, 1);
    // The totals depend on the line prices, so they are computed after the lines have been
    // repriced.
    module.RecalcTotals();
    ReloadPages();
}

void CFormOrderDetail::Import() {
    StorePages();
    // The filter's parts are separated by "|" in the resource; the dialog wants them separated by NUL.
    std::wstring filter = ResourceText(IDS_ORDER_IMPORT_FILTER).Text();
    for (wchar_t& c : filter)
        if (c == L'|') c = L'\0';
    // The dialog expects the list to end with two NULs. The string brings one of its own and this
    // adds the other: "Text|*.txt" becomes Text, NUL, *.txt, NUL, NUL.
    filter.push_back(L'\0');
    // The dialog reads this buffer as the initial file name, so it has to start empty.
    wchar_t path[MAX_PATH] = {};
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = m_hWnd;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    // Cancelling leaves the document alone, but the pages have already been stored at the top.
    if (!seams::OpenFileDialog(&dialog)) return;
    (void)orderdoc::ImportText(m_hWnd, path);
    ReloadPages();
}

void CFormOrderDetail::ShowOptions() {
    (void)ShowProperties(g_mainFrameForm, this, 0);
    // The options can change how the pages present the document, so they are read again once the
    // property window returns.
    ReloadPages();
}

LRESULT CFormOrderDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The whole wParam is compared, ahead of the test of its high word below.
    if (wParam == kCmdScannedText) {
        // The lines take scanned codes; the page is shown first.
        for (int i = 0; i < GetPageCount(); ++i) {
            // The lines page is found by its form and not by a fixed index, so it is still found
            // if the pages are arranged differently.
            SwitchPage* page = GetPage(i);
            if (page && page->form == &m_lines) (void)SelectPage(i, 0);
        }
        return 1;
    }
    // Codes above 1 are control notifications. Passing them on keeps a change in a field from
    // being taken for the command with the same number.
    if (HIWORD(wParam) > 1) return CFormSwitchWnd::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
    case IDOK: Ok(); return 1;
    case IDCANCEL: (void)Back(); return 1;
    case kCmdFirstRecord:
    case kCmdPreviousRecord:
    case kCmdNextRecord:
    case kCmdLastRecord: Move(LOWORD(wParam)); return 1;
    case IDC_ORDER_PRINT_BUTTON:
    case IDC_ORDER_PRINT: Print(); return 1;
    case IDC_ORDER_OPTIONS: ShowOptions(); return 1;
    case IDC_ORDER_COPY: Copy(); return 1;
    case IDC_ORDER_CLOSE: (void)CloseCommand(); return 1;
    case IDC_ORDER_REPRICE: Reprice(); return 1;
    case kCmdImport: Import(); return 1;
    default: break;
    }
    return CFormSwitchWnd::OnCommand(wParam, lParam);
}

// ---- Settings -------------------------------------------------------------------------

void CFormOrderDetail::PersistSettings(int direction) {
    CModOrder& module = OrderModule();
    IFormSettings& store = FormSettings();
    const wchar_t* const path = kOrderDetailSettingsPath;
    // Zero loads the settings into the module; any other direction writes them.
    if (direction == 0) {
        module.LoadSettings();
        // If the setting cannot be read, the switch goes back to 0 and does not keep a value from
        // earlier.
        if (!store.ReadInt(path, L"HideNotInPriceList", module.HideNotInPriceList)) module.HideNotInPriceList = 0;
        return;
    }
    auto write = [&](const wchar_t* where, const wchar_t* key, const wchar_t* value) {
        // Only a changed value is written: an unchanged one keeps its row as it is.
        CString old;
        // A key that is not stored yet is written even when its value is empty, because the read
        // fails and the comparison is skipped.
        if (store.ReadText(where, key, old) && old.Equals(value)) return;
        (void)store.WriteText(where, key, value);
    };
    auto text = [&](const wchar_t* key, const CString& value) { write(path, key, value.Text()); };
    auto number = [&](const wchar_t* key, int value) { write(path, key, std::to_wstring(value).c_str()); };
    text(L"IDClientOwn", module.IDClientOwn);
    text(L"IDSupplier", module.IDSupplier);
    number(L"DisplSumWithVat", module.DisplSumWithVat);
    number(L"PrintDraft", module.PrintDraft);
    number(L"SimpleEntry", module.SimpleEntry);
    text(L"PrintOptions", module.PrintOptions);
    number(L"OnlyOneOpenOrder", module.OnlyOneOpenOrder);
    number(L"DisableCancel", module.DisableCancel);
    number(L"CancelReplicated", module.CancelReplicated);
    number(L"DisablePriceChange", module.DisablePriceChange);
    number(L"DisableZeroPrice", module.DisableZeroPrice);
    number(L"ChangeIssueDate", module.ChangeIssueDate);
    number(L"ChangeDueDate", module.ChangeDueDate);
    number(L"DateAutomation", module.DateAutomation);
    number(L"ClientDataCheck", module.ClientDataCheck);
    number(L"AskCreateCopy", module.AskCreateCopy);
    // The two hiding switches are written only when they changed: the product picking rebuilds its
    // list when they do.
    int stored = 0;
    // Numbers are compared here, and a key that cannot be read counts as changed. The variable is
    // reused for the second switch, which is safe to do because a failed read already decides the
    // condition.
    if (!store.ReadInt(path, L"HideUnavailable", stored) || stored != module.HideUnavailable)
        number(L"HideUnavailable", module.HideUnavailable);
    if (!store.ReadInt(path, L"HideNotInPriceList", stored) || stored != module.HideNotInPriceList)
        number(L"HideNotInPriceList", module.HideNotInPriceList);
    text(L"DefOrderType", module.DefOrderType);
    number(L"CreateVisit", module.CreateVisit);
    text(L"DefVisitType", module.DefVisitType);
    RoundingSettings& rounding = module.Rounding;
    // The adjusted text also replaces the module's own, so the running program and the store hold
    // the same letters.
    rounding.params = RoundingSettings::SixLetters(rounding.params.Text());
    write(kRoundingSettingsPath, L"RoundingParams", rounding.params.Text());
    write(kRoundingSettingsPath, L"RoundingOptions", rounding.options.Text());
    // The keys follow the index of rounding.steps: group 0 is stored as ItemUnitValue and group 5
    // as SumTotalValue. Changing their order would assign stored steps to the wrong amounts.
    static const wchar_t* const kStepKeys[kRoundingGroups] = {L"ItemUnitValue", L"ItemBaseValue", L"ItemVATValue",
                                                              L"SumBaseValue",  L"SumVATValue",  L"SumTotalValue"};
    for (int group = 0; group < kRoundingGroups; ++group)
        write(kRoundingSettingsPath, kStepKeys[group], std::to_wstring(rounding.steps[group]).c_str());
}
