#include "clients/ClientCardPages.h"

#include <string>

#include "clients/ClientServices.h"
#include "clients/FormClientDetail.h"
#include "database/RecordsetMaster.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "framework/FrameworkState.h"
#include "resources/ClientIds.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"

namespace {

using clientcard::Control;

constexpr int kGpsLat = 54;
constexpr int kGpsLon = 55;

std::wstring ControlText(HWND page, int id) {
    HWND control = GetDlgItem(page, id);
    const int length = control ? GetWindowTextLengthW(control) : 0;
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    if (control) GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

int ColumnWidth(int column) {
    const TABLE_DEFINITION* d = g_dbfClient.Definition();
    return d && column < d->fieldCount ? d->layout.descriptors[column].length : 0;
}

// Stores the text in the column when it differs; true when it did.
bool Put(int column, const std::wstring& text) {
    CField& field = ClientListCursor.GetField(column);
    if (field.GetText().Equals(text.c_str())) return false;
    field.SetText(text.c_str());
    return true;
}

}  // namespace

CClientCardPage::CClientCardPage(int templateId, std::vector<EditField> edits, std::vector<ComboField> combos)
    : CFormWnd(templateId, 0, 0), m_edits(std::move(edits)), m_combos(std::move(combos)) {
    m_mode |= kModeFollowParent;
    m_comboCodes.resize(m_combos.size());
}

LRESULT CClientCardPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Closing, stepping through the clients and the orders are the card's.
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) <= 1 && (id == IDOK || id == IDCANCEL || (id >= 65 && id <= 68) ||
                                id == CFormClientDetail::kCmdClientOrders))
        return g_formClientDetail.OnCommand(wParam, lParam);
    return CFormWnd::OnCommand(wParam, lParam);
}

void CClientCardPage::FillCombo(const ComboField& combo) {
    const size_t index = static_cast<size_t>(&combo - m_combos.data());
    HWND control = GetDlgItem(m_hWnd, combo.controlId);
    auto& codes = m_comboCodes[index];
    codes.clear();
    if (!control) return;
    SendMessageW(control, CB_RESETCONTENT, 0, 0);
    CString blank;
    blank.LoadResourceText(g_hInstance, IDS_SEARCH_ANY);
    SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(blank.Text()));
    codes.push_back(CString());
    if (!combo.codes || !combo.codes->Table() || !combo.codes->Table()->IsOpen()) return;
    CRecordsetMaster rows(combo.codes->Table());
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
        const CString name = rows.GetField(8).GetText();
        SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.Text()));
        codes.push_back(rows.GetField(7).GetText());
    }
}

int CClientCardPage::ExchangeData(int direction) {
    if (!m_hWnd) return 1;
    const bool onRow = ClientListCursor.IsOnRow();
    if (!direction) {
        for (const EditField& e : m_edits) {
            SendDlgItemMessageW(m_hWnd, e.controlId, EM_LIMITTEXT, ColumnWidth(e.column), 0);
            SetDlgItemTextW(m_hWnd, e.controlId, onRow ? ClientListCursor.GetField(e.column).GetText().Text() : L"");
        }
        for (size_t i = 0; i < m_combos.size(); ++i) {
            FillCombo(m_combos[i]);
            const CString code = onRow ? ClientListCursor.GetField(m_combos[i].column).GetText() : CString();
            int chosen = -1;
            for (size_t k = 0; k < m_comboCodes[i].size(); ++k)
                if (m_comboCodes[i][k].Equals(code.Text())) chosen = static_cast<int>(k);
            SendDlgItemMessageW(m_hWnd, m_combos[i].controlId, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
        }
        (void)ExchangeOwn(0);
        EnableControls(1);
        return 1;
    }
    if (!onRow) return 1;
    bool changed = false;
    for (const EditField& e : m_edits) changed |= Put(e.column, ControlText(m_hWnd, e.controlId));
    for (size_t i = 0; i < m_combos.size(); ++i) {
        const LRESULT chosen = SendDlgItemMessageW(m_hWnd, m_combos[i].controlId, CB_GETCURSEL, 0, 0);
        if (chosen < 0 || static_cast<size_t>(chosen) >= m_comboCodes[i].size()) continue;  // nothing chosen: kept
        changed |= Put(m_combos[i].column, m_comboCodes[i][static_cast<size_t>(chosen)].Text());
    }
    changed |= ExchangeOwn(1);
    if (changed) (void)ClientListCursor.Update();  // the card's pages write at once
    return 1;
}

void CClientCardPage::EnableControls(int) {
    if (!m_hWnd) return;
    for (const EditField& e : m_edits)
        EnableWindow(GetDlgItem(m_hWnd, e.controlId), g_formClientDetail.IsControlEnabled(e.group));
    for (const ComboField& c : m_combos)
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
    const bool coordinates = g_formClientDetail.IsControlEnabled(Control::Coordinates);
    EnableWindow(GetDlgItem(m_hWnd, IDC_CLIENT_ADDRESS_LON), coordinates);
    EnableWindow(GetDlgItem(m_hWnd, IDC_CLIENT_ADDRESS_LAT), coordinates);
    // No GPS source is built into this program yet, so the button stays off whatever the locks.
    EnableWindow(GetDlgItem(m_hWnd, IDC_CLIENT_ADDRESS_GPS), g_formClientDetail.IsControlEnabled(Control::GpsButton));
    EnableWindow(GetDlgItem(m_hWnd, IDC_CLIENT_ADDRESS_COPY), g_formClientDetail.IsControlEnabled(Control::Address));
}

bool CFormClientAddress::ExchangeOwn(int direction) {
    const bool onRow = ClientListCursor.IsOnRow();
    const struct {
        int controlId;
        int column;
    } coordinates[] = {{IDC_CLIENT_ADDRESS_LON, kGpsLon}, {IDC_CLIENT_ADDRESS_LAT, kGpsLat}};
    if (!direction) {
        for (const auto& c : coordinates) {
            const CString text = onRow ? clientcard::FormatCoordinate(ClientListCursor.GetField(c.column).GetInt()) : CString();
            SetDlgItemTextW(m_hWnd, c.controlId, text.Text());
        }
        return false;
    }
    bool changed = false;
    for (const auto& c : coordinates) {
        const std::wstring text = ControlText(m_hWnd, c.controlId);
        int32_t value = 0;
        if (!clientcard::ParseCoordinate(text.c_str(), &value)) {
            // Not a number of degrees: the stored position stays, and the user is told.
            CString format, message;
            format.LoadResourceText(g_hInstance, IDS_CLIENT_COORDINATE_INVALID);
            message.Format(format.Text(), text.c_str());
            seams::ShowMessageBox(m_hWnd, message.Text(), GetApplicationName(), MB_OK | MB_ICONWARNING);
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

LRESULT CFormClientAddress::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_CLIENT_ADDRESS_COPY) {
        CopyOrganisationAddress();
        return 1;
    }
    return CClientCardPage::OnCommand(wParam, lParam);
}

void CFormClientAddress::CopyOrganisationAddress() {
    if (!ClientListCursor.IsOnRow()) return;
    (void)ExchangeData(1);
    // Organisation field -> the client's own; an empty one leaves the client's value.
    const struct {
        int from;
        int to;
    } copies[] = {{43, 20}, {48, 47}, {44, 21}, {45, 22}, {46, 28}};
    for (const auto& c : copies) {
        const CString value = ClientListCursor.GetField(c.from).GetText();
        if (!value.IsEmpty()) ClientListCursor.GetField(c.to).SetText(value.Text());
    }
    (void)ClientListCursor.Update();
    (void)ExchangeData(0);
}
