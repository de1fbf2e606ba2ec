/*
 * Shows one client as a card of tabbed pages over the row ClientListCursor stands on. Some pages
 * are members of the card, others are shared forms, and further ones come from other subsystems
 * through RegisterClientCardPage. Activate reads the settings, derives the edit mode from the row
 * and updates the pages that depend on the client; a step to another record repeats this without
 * the settings. ExchangeData hands the client's keys to the pages before they fill themselves. The
 * hours and comment pages write their field straight to the cursor, and the options page edits the
 * card's own m_formLocks and m_idPriceList.
 */
#include "clients/FormClientDetail.h"

#include <string>

#include "app/CommandBarButtons.h"
#include "app/ModUserField.h"
#include "clients/ClientLinks.h"
#include "clients/ClientServices.h"
#include "clients/GpsManager.h"
#include "clients/FormActivityList.h"
#include "clients/FormClientParent.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "foundation/AppName.h"
#include "foundation/DX.h"
#include "foundation/Seams.h"
#include "framework/DefaultPropertyPages.h"
#include "framework/DetailCommand.h"
#include "framework/FormOptions.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "framework/UpdateOrTell.h"
#include "resources/ClientIds.h"
#include "resources/GridIds.h"
#include "resources/StringIds.h"
#include "tables/ClientTables.h"
#include "tables/PriceListTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormClientDetail, CFormSwitchWnd);

namespace {

constexpr unsigned kCardStyle = 0x90FA000;
constexpr int kMenuId = 79;
// Command bar: first, previous, next, last | the client's orders.
constexpr unsigned kButtons = 0x11E0;
constexpr unsigned kSeparators = 0x10;

// Client columns the card reads.
constexpr int kRowStat = 2;
constexpr int kAid = 3;
constexpr int kSyncStat = 1;
constexpr int kOpenHours = 33;
constexpr int kCreditActive = 38;
constexpr int kComment = 52;
constexpr int kClientType = 10;

// The check boxes of "Možnosti" and the FormLocks letters they stand for.
constexpr CDX::FlagEntry kLockBoxes[] = {
    {IDC_CLIENT_LOCK_ID, L'I'},         {IDC_CLIENT_LOCK_GROUPS, L'G'},         {IDC_CLIENT_LOCK_CONTACT, L'C'},
    {IDC_CLIENT_LOCK_ADDRESS, L'A'},    {IDC_CLIENT_LOCK_POSITION, L'S'},       {IDC_CLIENT_LOCK_BILLING, L'F'},
    {IDC_CLIENT_LOCK_PRICE_LIST, L'P'}, {IDC_CLIENT_LOCK_PRICE_LIST_NEW, L'R'}, {IDC_CLIENT_LOCK_HOURS, L'V'},
    {IDC_CLIENT_LOCK_LISTING, L'L'},
};

// Edit d shows days[d] of the opening hours, so this order must match the one DecodeOpeningHours
// and EncodeOpeningHours use. The delivery entry comes last, after five weekdays.
constexpr int kHourEdits[clientcard::kOpeningHoursDays] = {IDC_CLIENT_HOURS_MONDAY, IDC_CLIENT_HOURS_TUESDAY,
                                                          IDC_CLIENT_HOURS_WEDNESDAY, IDC_CLIENT_HOURS_THURSDAY,
                                                          IDC_CLIENT_HOURS_FRIDAY, IDC_CLIENT_HOURS_DELIVERY};

// The tables stand above g_formClientDetail because its constructor writes into them, and objects
// of one source file are initialised from top to bottom.
SwitchPage g_cardPages[CFormClientDetail::kPageCount] = {};
SwitchPageTable g_cardTable = {kCardStyle, IDD_CLIENT_DETAIL, kMenuId, IDC_CLIENT_DETAIL_TABS, IDS_CLIENT_DETAIL_PAGES,
                               0, 0, CFormClientDetail::kPageCount, g_cardPages};
IClientCardPage* g_providers[CFormClientDetail::kPageCount] = {};
// Neither the providers nor the stock pages are owned here: they must outlive the card's use of
// them or be registered again as null.
IClientStockPages* g_stockPages = nullptr;

// The card that owns a page being shown.
CFormClientDetail& Card() { return g_formClientDetail; }

void SetTitle(const wchar_t* text) {
    if (g_mainFrameForm && g_mainFrameForm->m_hWnd && text) SetWindowTextW(g_mainFrameForm->m_hWnd, text);
}

}  // namespace

CFormClientDetail g_formClientDetail;

// A page number out of range is ignored. Null takes a provider out again and leaves the page
// without a form. The call must come before the card's window is made, because DropAbsentPages
// then removes the tab of each page that has no form.
void RegisterClientCardPage(int page, IClientCardPage* provider) {
    if (page < 0 || page >= CFormClientDetail::kPageCount) return;
    g_providers[page] = provider;
    g_cardPages[page].form = provider ? provider->PageForm() : nullptr;
}

void RegisterClientStockPages(IClientStockPages* pages) { g_stockPages = pages; }

// Fills in the pages the card brings itself. A page number not assigned here stays empty until a
// subsystem registers a form for it.
CFormClientDetail::CFormClientDetail() : CFormSwitchWnd(&g_cardTable), m_userFields(&g_udfClient) {
    StampClassRecord();
    m_contextName = "form_client_detail";
    g_cardPages[kPageContact].form = &m_name;
    g_cardPages[kPageAddress].form = &m_address;
    g_cardPages[kPageBilling].form = &m_billing;
    g_cardPages[kPageHours].form = &m_hours;
    g_cardPages[kPageComment].form = &m_comment;
    g_cardPages[kPagePersons].form = &m_persons;
    g_cardPages[kPageBlocked].form = &m_blocked;
    g_cardPages[kPageListed].form = &m_listed;
    g_cardPages[kPageOrganisation].form = &g_formClientParent;
    g_cardPages[kPageActivities].form = &g_formClientActivity;
    g_cardPages[kPagePriceLists].form = &m_priceLists;
}

// Most forms in the table are members of the card and die with it, so the static table must not
// keep pointing at them.
CFormClientDetail::~CFormClientDetail() {
    for (SwitchPage& page : g_cardPages) page.form = nullptr;
}

// ---- Settings -----------------------------------------------------------------------

void CFormClientDetail::PersistSettings(int direction) {
    // A nonzero direction writes the settings, zero reads them. State is only read here, so a
    // change to m_states is not kept by this method.
    const CString path = SettingsStorePath();
    if (direction) {
        (void)CSettingValue(path.Text(), L"FormLocks").SetString(m_formLocks.Text());
        (void)CSettingValue(path.Text(), L"IDPriceList").SetString(m_idPriceList.Text());
        return;
    }
    m_formLocks = CSettingValue(path.Text(), L"FormLocks").GetString();
    m_idPriceList = CSettingValue(path.Text(), L"IDPriceList").GetString();
    m_states = CSettingValue(path.Text(), L"State").GetString();
}

// The arrays and descriptors are static because the caller gets a pointer to them that must stay
// valid after the return. Each list ends with a null, as no count is passed.
void* const* CFormClientDetail::GetDependentTable(int kind) {
    static void* recordsets[] = {&ClientListCursor, nullptr};
    static PageDescriptor detail = {0, IDS_PAGE_DETAIL, &CreatePropertyPageDetail, &g_formClientDetail, 0};
    static PageDescriptor options = {0, IDS_PAGE_OPTIONS, &NewPropertyPage<CPropertyPage>, &g_formClientDetail, 0};
    static void* pages[] = {&detail, &options, nullptr};
    if (kind == kRecordsets) return recordsets;
    return kind == kPropertyPages ? pages : nullptr;
}

// ---- Mode and locks -----------------------------------------------------------------

unsigned CFormClientDetail::ComputeEditMode() {
    CString* options = GetSettingText(L"Options");
    if (!ClientListCursor.IsOnRow()) return clientcard::kModeReadOnly;
    // The mode depends on the row as well as on the options: its status and its AID, set against
    // the AID of the current user, go into EditMode. It must therefore be computed again whenever
    // the cursor moves.
    const CString rowStat = ClientListCursor.GetField(kRowStat).GetText();
    const CString aid = ClientListCursor.GetField(kAid).GetText();
    return clientcard::EditMode(options ? options->Text() : nullptr, rowStat.Text(), aid.Text(),
                                replication::CurrentUserAID().Text());
}

// Gathers all that the rules in clientcard::IsEnabled look at, so that pages ask here and do not
// test locks or modes on their own. Without a client row every control is off.
bool CFormClientDetail::IsControlEnabled(clientcard::Control control) {
    if (!ClientListCursor.IsOnRow()) return false;
    // A named variable, so that the text handed to state lives until IsEnabled has read it.
    const CString syncStat = ClientListCursor.GetField(kSyncStat).GetText();
    clientcard::ControlState state;
    state.formLocks = m_formLocks.Text();
    // Only the four low bits hold the edit mode. The others are flags of the form and would
    // disturb the comparison.
    state.mode = m_mode & 15;
    state.syncStat = syncStat.Text();
    state.creditActive = ClientListCursor.GetField(kCreditActive).GetInt();
    state.gpsConfigured = !g_gpsManager.m_portName.IsEmpty();
    return clientcard::IsEnabled(control, state);
}

// ---- Window and navigation ----------------------------------------------------------

INT_PTR CFormClientDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormSwitchWnd::OnInitDialog(wParam, creation);
    // The tabs exist only after the base class has built the window.
    DropAbsentPages();
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    return result;
}

void CFormClientDetail::DropAbsentPages() {
    // Pages of subsystems that did not register have no tab (no empty placeholder).
    for (int i = GetPageCount() - 1; i >= 0; --i)
        if (!GetPage(i)) RemovePage(i);  // a tab's page is only given when it has a form
}

int CFormClientDetail::Activate(CFormWnd* previous, unsigned flags) {
    // The locks must be loaded before the base class activates, since the pages ask
    // IsControlEnabled, which reads m_formLocks.
    PersistSettings(0);
    SetModeFlags(ComputeEditMode(), 15);
    if (!CFormSwitchWnd::Activate(previous, flags)) return 0;
    // A client opened or made on "Organizace" is shown now, and the one shown before it next time.
    g_formClientParent.OnCardActivated();
    // OnCardActivated may have changed the client shown, and the new row can give another mode
    // than the one set above.
    SetModeFlags(ComputeEditMode(), 15);
    UpdateClientPages();
    return 1;
}

// Called after each change of client, from Activate and from a record step. Without a row nothing
// is touched.
void CFormClientDetail::UpdateClientPages() {
    if (!ClientListCursor.IsOnRow()) return;
    const CString idClient = ClientListCursor.GetField(CDbfClient::kIdClient).GetText();
    // The stock pages are optional: null means that no subsystem has registered them.
    if (g_stockPages) {
        g_stockPages->ShowClientStock(this, idClient.Text());
        g_stockPages->ShowClientTransfer(this, idClient.Text());
    }
    // The user-field binding works on the row the shared client cursor stands on.
    if (!SharedClientCursor.Find(idClient.Text(), ColumnKey(CDbfClient::kIdClient))) return;
    const CString type = ClientListCursor.GetField(kClientType).GetText();
    (void)m_userFields.UpdatePage(this, 0, type.Text(), nullptr);
}

// Direction 0 fills the card, any other value takes its contents back. While the card is shown,
// the main window's title is the client's address line, unless the options contain F. On the way
// back the main form's own title returns.
int CFormClientDetail::ExchangeData(int direction) {
    if (!direction) {
        CString* options = GetSettingText(L"Options");
        if (!options || options->FindChar(L'F') < 0) {
            CString* line = FormatClientAddressLine(ClientListCursor);
            if (line) SetTitle(line->Text());
        }
        const bool onRow = ClientListCursor.IsOnRow();
        const CString idClient = onRow ? ClientListCursor.GetField(CDbfClient::kIdClient).GetText() : CString();
        const CString idParent = onRow ? ClientListCursor.GetField(CDbfClient::kIdParent).GetText() : CString();
        m_persons.m_idClient = idClient;
        // The keys go out before the base class exchanges data, so that a page filling itself
        // already knows its client. Without a row they are empty texts, which tells a provider to
        // drop the former client.
        for (IClientCardPage* provider : g_providers)
            if (provider) provider->SetClient(idClient.Text(), idParent.Text());
    } else if (g_mainFrameForm) {
        CString* title = GetFormTitle(g_mainFrameForm);
        if (title) SetTitle(title->Text());
    }
    return CFormSwitchWnd::ExchangeData(direction);
}

// ValidateClient returns 0 or the id of the message to show. The key and the name are checked
// first, and the checks of the base class run only when both pass.
int CFormClientDetail::Validate() {
    if (m_cancelling) return 1;
    const CString id = ClientListCursor.IsOnRow() ? ClientListCursor.GetField(CDbfClient::kIdClient).GetText() : CString();
    const CString name = ClientListCursor.IsOnRow() ? ClientListCursor.GetField(CDbfClient::kName).GetText() : CString();
    const unsigned missing = clientcard::ValidateClient(id.Text(), name.Text());
    if (!missing) return CFormSwitchWnd::Validate();
    CString text, caption;
    text.LoadResourceText(g_hInstance, missing);
    caption.LoadResourceText(g_hInstance, IDS_ERROR_CAPTION);
    seams::ShowMessageBox(m_hWnd, text.Text(), caption.Text(), MB_OK | MB_ICONERROR);
    return 0;
}

// The card has no key of its own: moving ClientListCursor chooses the client, and Navigate then
// brings up the card. The result is 0 when the key is null or not found, or when there is no main
// form.
int CFormClientDetail::ShowRecord(const wchar_t* key) {
    if (!key || !ClientListCursor.Find(key, ColumnKey(CDbfClient::kIdClient))) return 0;
    if (!g_mainFrameForm) return 0;
    return g_mainFrameForm->Navigate(this, 128, nullptr) ? 1 : 0;
}

// Names the commands OnCommand below handles itself: close, step and the client's orders. A
// command added there belongs here too.
bool CFormClientDetail::IsCardCommand(WPARAM wParam) {
    return DetailCommand::Read(wParam).IsCloseOrStep() || (HIWORD(wParam) <= 1 && LOWORD(wParam) == kCmdClientOrders);
}

LRESULT CFormClientDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    const DetailCommand command = DetailCommand::Read(wParam);
    if (command.IsClose()) {
        // Leaving the card takes back the client that kCmdClientOrders may have set for the order
        // list.
        SetOrderListClient(nullptr, nullptr, nullptr);
        // Cancel must always be able to leave, also a new client that has no name yet: only OK
        // checks the row (Cancel then asks whether to keep the changes).
        m_cancelling = !command.IsOk();
        (void)CloseDetailForm(this, command.how);
        // The flag holds only while the form closes. Left set, it would make Validate accept any
        // client from then on.
        m_cancelling = false;
        return 1;
    }
    if (command.IsStep()) {
        // The order matters: the mode is computed from the new row, EnableControls depends on that
        // mode, and the exchange comes last to show the row in the controls.
        MoveDetailRecord(this, &ClientListCursor, command.step);
        SetModeFlags(ComputeEditMode(), 15);
        // The next client may have its own stock or user fields where this one had none.
        UpdateClientPages();
        EnableControls((m_mode & kModeChange) != 0);
        ExchangeData(0);
        return 1;
    }
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) <= 1) {
        switch (id) {
        case kCmdClientOrders:
            // Without a row there is no client to list orders for, yet the command still counts as
            // handled.
            if (ClientListCursor.IsOnRow()) {
                const CString idClient = ClientListCursor.GetField(CDbfClient::kIdClient).GetText();
                const CString idParent = ClientListCursor.GetField(CDbfClient::kIdParent).GetText();
                SetOrderListClient(L"", idClient.Text(), idParent.Text());
                (void)ShowOrderList();
            }
            return 1;
        default: break;
        }
    }
    return CFormSwitchWnd::OnCommand(wParam, lParam);
}

// ---- "Návštěvy" -----------------------------------------------------------------------

CFormClientDetail::CFormHours::CFormHours() : CFormWnd(IDD_CLIENT_HOURS, 0, 0) { m_mode |= kModeFollowParent; }

// The argument is ignored. IsControlEnabled already answers false without a row, so the 0 and 1
// passed by ExchangeData have the same effect.
void CFormClientDetail::CFormHours::EnableControls(int) {
    if (!m_hWnd) return;
    const bool enable = Card().IsControlEnabled(clientcard::Control::VisitHours);
    for (int id : kHourEdits) EnableWindow(GetDlgItem(m_hWnd, id), enable);
}

int CFormClientDetail::CFormHours::ExchangeData(int direction) {
    if (!m_hWnd) return 1;
    // Without a row the edits are emptied on filling, and on the way back nothing is written.
    if (!ClientListCursor.IsOnRow()) {
        if (!direction)
            for (int id : kHourEdits) SetDlgItemTextW(m_hWnd, id, L"");
        EnableControls(0);
        return 1;
    }
    CString days[clientcard::kOpeningHoursDays];
    if (!direction) {
        clientcard::DecodeOpeningHours(ClientListCursor.GetField(kOpenHours).GetText().Text(), days);
        for (int d = 0; d < clientcard::kOpeningHoursDays; ++d) SetDlgItemTextW(m_hWnd, kHourEdits[d], days[d].Text());
        EnableControls(1);
        return 1;
    }
    // The edits are all read before anything is compared, because the six days are stored together
    // as one text in one field.
    for (int d = 0; d < clientcard::kOpeningHoursDays; ++d) {
        wchar_t text[128] = {};
        GetDlgItemTextW(m_hWnd, kHourEdits[d], text, 128);
        days[d] = text;
    }
    // Nothing typed, nothing written: the days are compared as shown, since a stored text need not
    // read back to the same text (an empty one encodes to ";;;;;;").
    const CString stored = ClientListCursor.GetField(kOpenHours).GetText();
    CString storedDays[clientcard::kOpeningHoursDays];
    clientcard::DecodeOpeningHours(stored.Text(), storedDays);
    bool edited = false;
    for (int d = 0; d < clientcard::kOpeningHoursDays; ++d) edited = edited || !days[d].Equals(storedDays[d].Text());
    if (!edited) return 1;
    const CString value = clientcard::EncodeOpeningHours(days);
    // Days that differ as shown may still encode to the stored text, and then no update is needed.
    if (value.Equals(stored.Text())) return 1;
    if (value.Length() > clientcard::kOpeningHoursWidth) {
        // Cut to the field, the last days or an escape would be lost: nothing is stored.
        CString text;
        text.LoadResourceText(g_hInstance, IDS_CLIENT_HOURS_TOO_LONG);
        seams::ShowMessageBox(m_hWnd, text.Text(), GetApplicationName(), MB_OK | MB_ICONWARNING);
        return 1;
    }
    ClientListCursor.GetField(kOpenHours).SetText(value.Text());
    UpdateOrTell(ClientListCursor, m_hWnd);  // written at once
    return 1;
}

// ---- "Komentář" -------------------------------------------------------------------------

CFormClientDetail::CFormComment::CFormComment() : CFormWnd(IDD_CLIENT_COMMENT, 0, 0) {
    m_mode |= kModeFollowParent;
    m_contextName = "form_client_detail_comment";
}

INT_PTR CFormClientDetail::CFormComment::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    SetFocus(GetDlgItem(m_hWnd, IDC_CLIENT_COMMENT_EDIT));
    return result;
}

// The comment depends on the change mode alone and not on the form locks. Read-only instead of
// disabled lets a long comment still be scrolled and copied.
void CFormClientDetail::CFormComment::EnableControls(int) {
    if (!m_hWnd) return;
    const bool enable = ClientListCursor.IsOnRow() && (Card().Mode() & kModeChange);
    SendDlgItemMessageW(m_hWnd, IDC_CLIENT_COMMENT_EDIT, EM_SETREADONLY, enable ? FALSE : TRUE, 0);
}

int CFormClientDetail::CFormComment::ExchangeData(int direction) {
    if (!m_hWnd) return 1;
    HWND edit = GetDlgItem(m_hWnd, IDC_CLIENT_COMMENT_EDIT);
    if (!ClientListCursor.IsOnRow()) {
        if (!direction) SetWindowTextW(edit, L"");
        EnableControls(0);
        return 1;
    }
    if (!direction) {
        SetWindowTextW(edit, ClientListCursor.GetField(kComment).GetText().Text());
        EnableControls(1);
        return 1;
    }
    // The buffer takes its size from the edit, so a comment of any length is read whole. For 5
    // characters it holds 6, as GetWindowTextW also writes a closing null, and the resize then
    // takes it back to 5.
    const int length = GetWindowTextLengthW(edit);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(edit, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    // An unchanged comment is not written, so just leaving the page does not update the row.
    if (ClientListCursor.GetField(kComment).GetText().Equals(text.c_str())) return 1;
    ClientListCursor.GetField(kComment).SetText(text.c_str());
    UpdateOrTell(ClientListCursor, m_hWnd);
    return 1;
}

// ---- "Možnosti" -------------------------------------------------------------------------

CFormClientDetail::CPropertyPage::CPropertyPage() : CFormWnd(IDD_CLIENT_DETAIL_OPTIONS, kStyleAutoExchange, 0) {
    m_mode |= kModeNoAccessCheck;
    m_style |= kStyleRefit;
    m_contextName = "client_detail_options_property";
}


// The page keeps no settings itself. It passes on to the card, whose members its ExchangeData
// reads and changes.
void CFormClientDetail::CPropertyPage::PersistSettings(int direction) { Card().PersistSettings(direction); }

int CFormClientDetail::CPropertyPage::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CFormClientDetail& card = Card();
    HWND combo = GetDlgItem(m_hWnd, IDC_CLIENT_OPTIONS_PRICE_LIST);
    if (!direction) {
        const CClientCardPage::ComboField lists = {IDC_CLIENT_OPTIONS_PRICE_LIST, CDbfClient::kIdPriceList,
                                                   &SharedPriceListCursor, clientcard::Control::PriceList,
                                                   CDbfPriceList::kIdPriceList, CDbfPriceList::kName, L"P", -1,
                                                   IDS_EMPTY_CHOICE};
        // Fills the combo and m_listCodes together, so that a combo index can be turned back into
        // a price list code below.
        FillCodeCombo(combo, lists, m_listCodes);
        // Stays -1 when the stored code is not among those offered, and the combo then shows no
        // selection.
        int chosen = -1;
        for (size_t k = 0; k < m_listCodes.size(); ++k)
            if (m_listCodes[k].Equals(card.m_idPriceList.Text())) chosen = static_cast<int>(k);
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    } else {
        const LRESULT chosen = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        // A stored list that is no longer offered stays until another one is chosen.
        if (chosen >= 0 && static_cast<size_t>(chosen) < m_listCodes.size())
            card.m_idPriceList = m_listCodes[static_cast<size_t>(chosen)];
    }
    CDX dx(m_hWnd, direction);
    // The boxes work directly on the card's m_formLocks, the text IsControlEnabled reads. The
    // count comes from the array, so a new lock needs only another entry in kLockBoxes.
    dx.ExchangeCheckFlags(kLockBoxes, static_cast<int>(sizeof(kLockBoxes) / sizeof(kLockBoxes[0])), 0, card.m_formLocks);
    return 1;
}
