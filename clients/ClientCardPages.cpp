/*
 * Shows and edits the client row under ClientListCursor on the pages of the client card. Each page
 * gives the base class tables that tie controls to columns and lock groups; ExchangeData(0) fills
 * the controls from the row and ExchangeData(1) stores what differs and writes the row once.
 * Controls outside the tables are handled in ExchangeOwn and EnableControls overrides. The pages
 * share the cursor, so any action that changes the row directly saves the page first and reloads
 * it afterwards.
 */
#include "clients/ClientCardPages.h"

#include <memory>
#include <string>

#include <commctrl.h>

#include "clients/ClientServices.h"
#include "clients/FormClientDetail.h"
#include "clients/GpsManager.h"
#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "foundation/AppName.h"
#include "foundation/DX.h"
#include "foundation/Seams.h"
#include "foundation/WaitCursor.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "resources/ClientIds.h"
#include "resources/GridIds.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"

namespace {

using clientcard::Control;

// Both columns hold integers; the address page converts them to and from the text it shows.
constexpr int kGpsLat = 54;
constexpr int kGpsLon = 55;

// Gives 0 for an unknown column or a missing definition. EM_LIMITTEXT takes 0 as its largest
// limit, so such a field is not cut short.
int ColumnWidth(int column) {
    const TABLE_DEFINITION* d = g_dbfClient.Definition();
    return d && column < d->fieldCount ? d->layout.descriptors[column].length : 0;
}

// Stores the text in the column when it differs; true when it did.
bool Put(int column, const std::wstring& text) {
    CField& field = ClientListCursor.GetField(column);
    // An equal text is not set again, and the false result lets ExchangeData skip the write when
    // nothing changed.
    if (field.GetText().Equals(text.c_str())) return false;
    field.SetText(text.c_str());
    return true;
}

}  // namespace

CClientCardPage::CClientCardPage(int templateId, std::vector<EditField> edits, std::vector<ComboField> combos,
                                 std::vector<CheckField> checks)
    : CFormWnd(templateId, 0, 0), m_edits(std::move(edits)), m_combos(std::move(combos)), m_checks(std::move(checks)) {
    m_mode |= kModeFollowParent;
    // One code list per combo, at the same index as in m_combos; FillCombo and ExchangeData depend
    // on the two sizes being equal.
    m_comboCodes.resize(m_combos.size());
}

LRESULT CClientCardPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Commands of the card as a whole go to the detail form, even when they arrive at one of its
    // pages.
    if (CFormClientDetail::IsCardCommand(wParam)) return g_formClientDetail.OnCommand(wParam, lParam);
    return CFormWnd::OnCommand(wParam, lParam);
}

void CClientCardPage::FillCombo(const ComboField& combo) {
    // The index comes from the element's address, so combo must be a reference into m_combos. A
    // copy would give a meaningless index.
    const size_t index = static_cast<size_t>(&combo - m_combos.data());
    FillCodeCombo(GetDlgItem(m_hWnd, combo.controlId), combo, m_comboCodes[index]);
}

// Fills the combo and codes in step: item n of the combo has its code in codes[n]. With rows "A"
// and "B", codes is "", "A", "B", and choosing item 2 stores "B". The control must not sort its
// items itself, or the positions would no longer agree.
void FillCodeCombo(HWND control, const CClientCardPage::ComboField& combo, std::vector<CString>& codes) {
    codes.clear();
    if (!control) return;
    SendMessageW(control, CB_RESETCONTENT, 0, 0);
    CString blank;
    blank.LoadResourceText(g_hInstance, combo.firstItemId ? combo.firstItemId : IDS_SEARCH_ANY);
    SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(blank.Text()));
    // The first item stands for no choice and has an empty code, so choosing it clears the column.
    codes.push_back(CString());
    // Without an open table only the blank item is offered. A stored code then finds no match, and
    // saving leaves it as it is.
    if (!combo.codes || !combo.codes->Table() || !combo.codes->Table()->IsOpen()) return;
    // Filter, sort order and moves are made on this local recordset, not on the one named by
    // combo.codes.
    CRecordsetMaster rows(combo.codes->Table());
    // Limits the list to rows whose column 7 holds the given type; the discount combo of the
    // billing page asks for "D" this way.
    if (combo.onlyType) rows.SetCriteria(7, std::make_unique<CCriteriaString>(combo.onlyType), 0, true);
    if (rows.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) < 0) return;
    // A negative sort column keeps the natural order of the table.
    if (combo.sortColumn >= 0) rows.SortSlotByColumn(0, ColumnKey(combo.sortColumn), 0);
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
        const CString name = rows.GetField(combo.nameColumn).GetText();
        SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.Text()));
        codes.push_back(rows.GetField(combo.keyColumn).GetText());
    }
}

// Direction 0 loads the page from the row, any other value saves it. Off a row, loading blanks the
// controls and saving does nothing. The result is 1 in each case, so it does not tell whether the
// write succeeded.
int CClientCardPage::ExchangeData(int direction) {
    if (!m_hWnd) return 1;
    const bool onRow = ClientListCursor.IsOnRow();
    if (!direction) {
        for (const EditField& e : m_edits) {
            // The limit applies to what the user types; a longer stored text set by the next step
            // still appears whole.
            SendDlgItemMessageW(m_hWnd, e.controlId, EM_LIMITTEXT, ColumnWidth(e.column), 0);
            SetDlgItemTextW(m_hWnd, e.controlId, onRow ? ClientListCursor.GetField(e.column).GetText().Text() : L"");
        }
        for (size_t i = 0; i < m_combos.size(); ++i) {
            FillCombo(m_combos[i]);
            const CString code = onRow ? ClientListCursor.GetField(m_combos[i].column).GetText() : CString();
            // Stays -1 when the stored code is not in the list, which leaves the combo without a
            // selection. If a code occurs twice, the last item is chosen.
            int chosen = -1;
            for (size_t k = 0; k < m_comboCodes[i].size(); ++k)
                if (m_comboCodes[i][k].Equals(code.Text())) chosen = static_cast<int>(k);
            SendDlgItemMessageW(m_hWnd, m_combos[i].controlId, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
        }
        for (const CheckField& c : m_checks)
            CheckDlgButton(m_hWnd, c.controlId, onRow && ClientListCursor.GetField(c.column).GetInt() ? BST_CHECKED : BST_UNCHECKED);
        (void)ExchangeOwn(0);
        // Filling the controls does not touch their enabled state, so the locks are applied again
        // for the row now shown.
        EnableControls(1);
        return 1;
    }
    if (!onRow) return 1;
    bool changed = false;
    // The |= operator does not stop early: each Put has to run even after an earlier field has
    // changed.
    for (const EditField& e : m_edits) changed |= Put(e.column, GetDlgItemString(m_hWnd, e.controlId));
    for (size_t i = 0; i < m_combos.size(); ++i) {
        const LRESULT chosen = SendDlgItemMessageW(m_hWnd, m_combos[i].controlId, CB_GETCURSEL, 0, 0);
        if (chosen < 0 || static_cast<size_t>(chosen) >= m_comboCodes[i].size()) continue;  // nothing chosen: kept
        changed |= Put(m_combos[i].column, m_comboCodes[i][static_cast<size_t>(chosen)].Text());
    }
    for (const CheckField& c : m_checks) {
        if (!g_formClientDetail.IsControlEnabled(c.group)) continue;  // shown only: never written from here
        const int ticked = IsDlgButtonChecked(m_hWnd, c.controlId) == BST_CHECKED ? 1 : 0;
        // Compared as numbers, so any stored value other than 0 or 1 counts as different and is
        // replaced by the tick.
        if (ClientListCursor.GetField(c.column).GetInt() != ticked) {
            ClientListCursor.GetField(c.column).SetInt(ticked);
            changed = true;
        }
    }
    // The page's own fields come before the write, so they go out in the same update as the
    // tables' fields.
    changed |= ExchangeOwn(1);
    if (changed) UpdateOrTell(ClientListCursor, m_hWnd);  // the card's pages write at once
    return 1;
}

// The argument is ignored: each control follows its group's lock, which the detail form is asked
// for anew. An override calls this first and then sets the controls the tables do not list.
void CClientCardPage::EnableControls(int) {
    if (!m_hWnd) return;
    for (const EditField& e : m_edits)
        EnableWindow(GetDlgItem(m_hWnd, e.controlId), g_formClientDetail.IsControlEnabled(e.group));
    for (const ComboField& c : m_combos)
        EnableWindow(GetDlgItem(m_hWnd, c.controlId), g_formClientDetail.IsControlEnabled(c.group));
    for (const CheckField& c : m_checks)
        EnableWindow(GetDlgItem(m_hWnd, c.controlId), g_formClientDetail.IsControlEnabled(c.group));
}

// ---- "Kontakt" -----------------------------------------------------------------------------

CFormClientName::CFormClientName()
    : CClientCardPage(IDD_CLIENT_CONTACT,
                      {{IDC_CLIENT_CONTACT_PERSON, 32, Control::Contact}, {IDC_CLIENT_CONTACT_TEL, 25, Control::Contact},
                       {IDC_CLIENT_CONTACT_FAX, 27, Control::Contact}, {IDC_CLIENT_CONTACT_MOBILE, 26, Control::Contact},
                       {IDC_CLIENT_CONTACT_EMAIL, 23, Control::Contact}, {IDC_CLIENT_CONTACT_WWW, 24, Control::Contact}},
                      {{IDC_CLIENT_CONTACT_TYPE, 10, &g_rsClientType, Control::ClientGroups},
                       {IDC_CLIENT_CONTACT_CATEGORY, 11, &g_rsClientCategory, Control::ClientGroups},
                       {IDC_CLIENT_CONTACT_GROUP1, 13, &g_rsClientGroup1, Control::ClientGroups},
                       {IDC_CLIENT_CONTACT_GROUP2, 14, &g_rsClientGroup2, Control::ClientGroups}}) {}

// The address block is only displayed, so saving has nothing to store and reports no change. A
// null block shows as empty text.
bool CFormClientName::ExchangeOwn(int direction) {
    if (!direction) {
        CString* block = FormatClientAddressBlock(ClientListCursor);
        SetDlgItemTextW(m_hWnd, IDC_CLIENT_CONTACT_ADDRESS, block ? block->Text() : L"");
    }
    return false;
}

// ---- "Adresa" -------------------------------------------------------------------------------

CFormClientAddress::CFormClientAddress()
    : CClientCardPage(IDD_CLIENT_ADDRESS,
                      {{IDC_CLIENT_ADDRESS_ID, CDbfClient::kIdClient, Control::ClientId},
                       {IDC_CLIENT_ADDRESS_NAME, 20, Control::Address}, {IDC_CLIENT_ADDRESS_NAME2, 47, Control::Address},
                       {IDC_CLIENT_ADDRESS_STREET, 21, Control::Address}, {IDC_CLIENT_ADDRESS_CITY, 22, Control::Address},
                       {IDC_CLIENT_ADDRESS_ZIP, 28, Control::Address}, {IDC_CLIENT_ADDRESS_COUNTRY, 29, Control::Address},
                       {IDC_CLIENT_ADDRESS_ICO, 30, Control::Address}, {IDC_CLIENT_ADDRESS_DIC, 31, Control::Address},
                       {IDC_CLIENT_ADDRESS_ICDPH, 56, Control::Address}},
                      {{IDC_CLIENT_ADDRESS_REGION, 53, &g_rsRegion, Control::Address}}) {}

void CFormClientAddress::EnableControls(int enable) {
    CClientCardPage::EnableControls(enable);
    if (!m_hWnd) return;
    // One lock covers both coordinates, as they are only useful together.
    const bool coordinates = g_formClientDetail.IsControlEnabled(Control::Coordinates);
    EnableWindow(GetDlgItem(m_hWnd, IDC_CLIENT_ADDRESS_LON), coordinates);
    EnableWindow(GetDlgItem(m_hWnd, IDC_CLIENT_ADDRESS_LAT), coordinates);
    // Off while no GPS source is configured, whatever the locks.
    EnableWindow(GetDlgItem(m_hWnd, IDC_CLIENT_ADDRESS_GPS), g_formClientDetail.IsControlEnabled(Control::GpsButton));
    EnableWindow(GetDlgItem(m_hWnd, IDC_CLIENT_ADDRESS_COPY), g_formClientDetail.IsControlEnabled(Control::Address));
}

bool CFormClientAddress::ExchangeOwn(int direction) {
    const bool onRow = ClientListCursor.IsOnRow();
    // Pairs each text field with its integer column, so loading and saving use the same
    // assignment.
    const struct {
        int controlId;
        int column;
    } coordinates[] = {{IDC_CLIENT_ADDRESS_LON, kGpsLon}, {IDC_CLIENT_ADDRESS_LAT, kGpsLat}};
    if (!direction) {
        for (const auto& c : coordinates) {
            // Off a row the fields are blank; a formatted 0 would look like a real position.
            const CString text = onRow ? clientcard::FormatCoordinate(ClientListCursor.GetField(c.column).GetInt()) : CString();
            SetDlgItemTextW(m_hWnd, c.controlId, text.Text());
        }
        return false;
    }
    bool changed = false;
    for (const auto& c : coordinates) {
        const std::wstring text = GetDlgItemString(m_hWnd, c.controlId);
        int32_t value = 0;
        if (!clientcard::ParseCoordinate(text.c_str(), &value)) {
            // Not a number of degrees: the stored position stays, and the user is told.
            CString format, message;
            format.LoadResourceText(g_hInstance, IDS_CLIENT_COORDINATE_INVALID);
            message.Format(format.Text(), text.c_str());
            seams::ShowMessageBox(m_hWnd, message.Text(), GetApplicationName(), MB_OK | MB_ICONWARNING);
            // Moves on to the other coordinate, so a bad longitude does not keep a valid latitude
            // from being stored.
            continue;
        }
        // Only a value that really differs is written, so an unchanged card sends nothing.
        if (value != ClientListCursor.GetField(c.column).GetInt()) {
            ClientListCursor.GetField(c.column).SetInt(value);
            changed = true;
        }
    }
    return changed;
}

// The page's two buttons are answered here with 1; everything else, including the commands of the
// card, goes to the base class.
LRESULT CFormClientAddress::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_CLIENT_ADDRESS_COPY) {
        CopyOrganisationAddress();
        return 1;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_CLIENT_ADDRESS_GPS) {
        TakeGpsPosition();
        return 1;
    }
    return CClientCardPage::OnCommand(wParam, lParam);
}

// Saves the page first, because the reload at the end would otherwise overwrite what was typed but
// not yet stored. The copied values then replace the client's own in the row, are written, and are
// shown.
void CFormClientAddress::CopyOrganisationAddress() {
    if (!ClientListCursor.IsOnRow()) return;
    (void)ExchangeData(1);
    // Organisation field -> the client's own; an empty one leaves the client's value.
    const struct {
        int from;
        int to;
    } copies[] = {
        {CDbfClient::kParentName, CDbfClient::kName},     {CDbfClient::kName3, CDbfClient::kName2},
        {CDbfClient::kParentStreet, CDbfClient::kStreet}, {CDbfClient::kParentCity, CDbfClient::kCity},
        {CDbfClient::kParentZip, CDbfClient::kZip},
    };
    for (const auto& c : copies) {
        const CString value = ClientListCursor.GetField(c.from).GetText();
        // With an organisation city "Brno" and no postal code, the client's city becomes "Brno"
        // and its own postal code stays.
        if (!value.IsEmpty()) ClientListCursor.GetField(c.to).SetText(value.Text());
    }
    // ExchangeData(1) wrote only what the page had changed; the copied fields need this second
    // write.
    UpdateOrTell(ClientListCursor, m_hWnd);
    (void)ExchangeData(0);
}

// Stores the receiver's position in the client row. When there is no row, no position or no fix,
// it returns before anything is saved or changed.
void CFormClientAddress::TakeGpsPosition() {
    if (!ClientListCursor.IsOnRow()) return;
    int lon = 0, lat = 0;
    {
        // The inner block ends the wait cursor as soon as the position has been asked for, before
        // the page is saved or a message appears.
        CWaitCursor wait;
        if (!g_gpsManager.GetPosition(&lon, &lat)) return;
    }
    // 0/0 is no place a client is at: a receiver that says so has no fix.
    if (lat == 0 && lon == 0) return;
    // What was typed on the page is kept: the page is saved before the reload shows the fix.
    (void)ExchangeData(1);
    // Set after the page was saved, so the fix replaces coordinates typed by hand. In the other
    // order the save would put the page's old text back over it.
    ClientListCursor.GetField(kGpsLat).SetInt(lat);
    ClientListCursor.GetField(kGpsLon).SetInt(lon);
    UpdateOrTell(ClientListCursor, m_hWnd);
    (void)ExchangeData(0);
}

// ---- "Fakturace" ------------------------------------------------------------------------------

CFormClientBilling::CFormClientBilling()
    : CClientCardPage(
          IDD_CLIENT_BILLING,
          {{IDC_CLIENT_BILLING_ACCOUNT, 35, Control::Billing}, {IDC_CLIENT_BILLING_BANK, 34, Control::Billing},
           {IDC_CLIENT_BILLING_DUE_DAYS, 18, Control::Billing}, {IDC_CLIENT_BILLING_DELIVERY_DAYS, 19, Control::Billing},
           {IDC_CLIENT_BILLING_MAX_DISCOUNT, 50, Control::Billing}, {IDC_CLIENT_BILLING_CREDIT, 37, Control::CreditAmount}},
          {{IDC_CLIENT_BILLING_DISCOUNT, 17, &SharedPriceListCursor, Control::Billing, 8, 14, L"D", -1, IDS_EMPTY_CHOICE},
           {IDC_CLIENT_BILLING_PAYMENT, 41, &g_rsPaymentType, Control::Billing, 7, 8, nullptr, 9, IDS_EMPTY_CHOICE},
           {IDC_CLIENT_BILLING_DELIVERY, 49, &g_rsDeliveryType, Control::Billing, 7, 8, nullptr, 8, IDS_EMPTY_CHOICE},
           {IDC_CLIENT_BILLING_DISTRIBUTION, 51, &g_rsDistrType, Control::Billing, 7, 8, nullptr, 8, IDS_EMPTY_CHOICE}},
          {{IDC_CLIENT_BILLING_CREDIT_ACTIVE, 38, Control::CreditActive},
           {IDC_CLIENT_BILLING_NOT_PAYING, 40, Control::NotPaying},
           {IDC_CLIENT_BILLING_BLOCKED, 39, Control::Blocked}}) {}

INT_PTR CFormClientBilling::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CClientCardPage::OnInitDialog(wParam, creation);
    // The base call comes first, as the spin controls are addressed through the page's window.
    // Their arrows then move between 0 and 360.
    for (int spin : {IDC_CLIENT_BILLING_DUE_SPIN, IDC_CLIENT_BILLING_DELIVERY_SPIN})
        SendDlgItemMessageW(m_hWnd, spin, UDM_SETRANGE32, 0, 360);
    return result;
}

LRESULT CFormClientBilling::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_CLIENT_BILLING_CREDIT_ACTIVE && HIWORD(wParam) == BN_CLICKED) {
        // Saved at once, so that the credit amount follows the box.
        (void)ExchangeData(1);
        // Saving does not renew the locks, so they are asked for again once the row holds the new
        // tick.
        EnableControls(1);
        return 1;
    }
    return CClientCardPage::OnCommand(wParam, lParam);
}

void CFormClientBilling::EnableControls(int enable) {
    CClientCardPage::EnableControls(enable);
    // The base method returns without doing anything when there is no window, so the window is
    // tested here again.
    if (m_hWnd)
        EnableWindow(GetDlgItem(m_hWnd, IDC_CLIENT_BILLING_STATE), g_formClientDetail.IsControlEnabled(Control::State));
}

// The state combo works like the code combos, with m_states as its list: item n belongs to
// m_states[n]. Loading rebuilds both together, so a later save reads the index against the list
// that was shown.
bool CFormClientBilling::ExchangeOwn(int direction) {
    HWND combo = GetDlgItem(m_hWnd, IDC_CLIENT_BILLING_STATE);
    if (!direction) {
        CString builtIn;
        builtIn.LoadResourceText(g_hInstance, IDS_CLIENT_STATES);
        // The options are parsed anew at each load from the detail form's text and the built-in
        // resource text, so a changed setting shows at the next load.
        m_states = clientcard::ParseStateOptions(g_formClientDetail.m_states.Text(), builtIn.Text());
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        for (const clientcard::StateOption& option : m_states)
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(option.label.Text()));
        const CString code = ClientListCursor.IsOnRow() ? ClientListCursor.GetField(CDbfClient::kState).GetText() : CString();
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(clientcard::FindStateOption(m_states, code.Text())), 0);
        return false;
    }
    const LRESULT chosen = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // Nothing chosen (a stored code not offered): the code stays as it is.
    if (chosen < 0 || static_cast<size_t>(chosen) >= m_states.size()) return false;
    // The result of Put goes back to ExchangeData, which writes the row if this or any other field
    // changed.
    return Put(CDbfClient::kState, m_states[static_cast<size_t>(chosen)].code.Text());
}
