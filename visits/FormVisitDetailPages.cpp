// The visit detail's own pages: the main page, the rating page and the two
// option pages (page keys; journey and activity options).
#include <cwchar>

#include "clients/ClientServices.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/DX.h"
#include "foundation/DateTime.h"
#include "framework/FormSettings.h"
#include "framework/UpdateOrTell.h"
#include "orders/ModOrder.h"
#include "resources/VisitIds.h"
#include "tables/ClientTables.h"
#include "tables/DbfGroup.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "visits/FormVisitDetail.h"
#include "visits/VisitDetailRules.h"
#include "visits/VisitEnd.h"
#include "visits/VisitStart.h"

// Moves values between the controls of the visit detail's pages and the data behind them:
// direction 0 loads the controls, any other value stores them. The main and rating pages work on
// the visit row that the whole detail shares, so each exchange first calls StandOnVisit, and the
// main page also moves the shared client cursor to the visit's client. Their Validate methods
// store the page before they let the detail check the row. The two option pages leave the visit
// alone and exchange the page keys and the journey settings with the stored settings.
DEFINE_CLASS_RECORD(CFormVisitDetail::CFormDetail, CFormWnd);
DEFINE_CLASS_RECORD(CFormVisitDetail::CFormRating, CFormWnd);

namespace {

constexpr unsigned kPageStyle = 0x4F000;
constexpr int kMenuId = 79;
// Client columns the main page shows or edits.
enum : int {
    // These are positions in the client row, used for writing as well as reading. A change in the
    // table's column order would make the page show or overwrite another field.
    kClientType = 10, kClientCategory = 11, kClientGroup1 = 13, kClientGroup2 = 14, kClientTel = 25,
    kClientMobile = 26, kClientFax = 27, kClientContact = 32,
};

// Reads whatever row the shared visit recordset is on, so callers must have had StandOnVisit
// succeed first.
CString VisitText(int column) { return g_rsVisit.GetField(column).GetText(); }

// The name of a code in a code list; empty when the code is not there.
CString CodeName(CDatabaseFile& list, const CString& code) {
    // Column 7 is searched and column 8 returned, so each list passed in must have its code and
    // name at these positions. A code that isn't found gives the same empty text as no code.
    if (code.IsEmpty()) return {};
    CRecordsetMaster rows(&list);
    return rows.Find(code.Text(), ColumnKey(7)) ? rows.GetField(8).GetText() : CString();
}

// Leaves the shared client cursor on the client of the current visit, searching only when it isn't
// there already. False means the visit names no client or the client has no row; callers must then
// not read the cursor.
bool StandOnClient() {
    const CString client = VisitText(CDbfVisit::kIdClient);
    if (client.IsEmpty()) return false;
    if (SharedClientCursor.IsOnRow() && SharedClientCursor.GetField(CDbfClient::kIdClient).GetText().Equals(client.Text()))
        return true;
    return SharedClientCursor.Find(client.Text(), ColumnKey(CDbfClient::kIdClient));
}

// Saves the visit row when a value changed and the row is a stored one.
void SaveVisitRow(HWND owner) {
    if (g_rsVisit.IsOnRow()) (void)UpdateOrTell(g_rsVisit, owner);
}

// Fills the combo and the code vector in step, so that an item's position is also its index in
// codes; the combo must keep insertion order for that. With choices A, B, C and current B, codes
// holds one entry when B is reached, so chosen becomes 1. Without a match chosen stays -1, which
// leaves the combo with no selection.
void FillCombo(HWND combo, const std::vector<visitdetail::Choice>& choices, std::vector<CString>& codes,
               const CString& current) {
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    codes.clear();
    int chosen = -1;
    for (const visitdetail::Choice& choice : choices) {
        if (choice.code.Equals(current.Text())) chosen = static_cast<int>(codes.size());
        (void)ComboAddItem(combo, choice.name.Text(), static_cast<LPARAM>(codes.size()));
        codes.push_back(choice.code);
    }
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

CString ChosenCode(HWND combo, const std::vector<CString>& codes) {
    const LRESULT chosen = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected. The size test covers a
    // combo whose codes haven't been loaded yet.
    if (chosen < 0 || static_cast<size_t>(chosen) >= codes.size()) return {};
    return codes[static_cast<size_t>(chosen)];
}

}  // namespace

// ---- Main page ------------------------------------------------------------------------

CFormVisitDetail::CFormDetail::CFormDetail() : CFormWnd(IDD_VISIT_MAIN, kPageStyle, kMenuId) {
    StampClassRecord();
    m_contextName = "form_visit_frame_detail";
}

CString CFormVisitDetail::CFormDetail::ChosenType() const {
    return m_hWnd ? ChosenCode(GetDlgItem(m_hWnd, IDC_VISIT_TYPE), m_typeCodes) : CString();
}

// Returns 1 even when there is no window or no visit row, so a page that was never shown doesn't
// block a save. The order matters when storing: the contacts go to the client row first, then the
// type to the visit row.
int CFormVisitDetail::CFormDetail::ExchangeData(int direction) {
    if (!m_hWnd || !g_formVisitDetail.StandOnVisit()) return 1;
    CDX dx(m_hWnd, direction);
    HWND combo = GetDlgItem(m_hWnd, IDC_VISIT_TYPE);
    const bool client = StandOnClient();
    if (!direction) {
        // The start is formatted with date and time but the end with its time only, joined by a
        // dash. A visit without a valid end shows just its start.
        CDateTime start = g_rsVisit.GetField(CDbfVisit::kDateStart).GetDateTime();
        CString date;
        if (start.IsValid()) {
            start.SetKind(CDateTime::kDateAndTime);
            if (const CString* text = start.Format()) date = *text;
        }
        CDateTime end = g_rsVisit.GetField(CDbfVisit::kDateEnd).GetDateTime();
        if (end.IsValid()) {
            end.SetKind(CDateTime::kTime);
            if (const CString* text = end.Format()) {
                date.AppendText(L" - ");
                date.AppendString(*text);
            }
        }
        SetDlgItemTextW(m_hWnd, IDC_VISIT_DATE, date.Text());
        const CString* address = client ? FormatClientAddressBlock(SharedClientCursor) : nullptr;
        SetDlgItemTextW(m_hWnd, IDC_VISIT_ADDRESS, address ? address->Text() : L"");
        // Pairs each label with the code list and the client column that fill it. Without a client
        // the labels are set to empty text, so names from a previously shown client don't remain.
        struct Named {
            int control;
            CDatabaseFile* list;
            int column;
        } named[] = {{IDC_VISIT_CLIENT_TYPE, &g_dbfClientType, kClientType},
                     {IDC_VISIT_CLIENT_CATEGORY, &g_dbfClientCategory, kClientCategory},
                     {IDC_VISIT_CLIENT_GROUP1, &g_dbfClientGroup1, kClientGroup1},
                     {IDC_VISIT_CLIENT_GROUP2, &g_dbfClientGroup2, kClientGroup2}};
        for (const Named& n : named) {
            const CString name = client ? CodeName(*n.list, SharedClientCursor.GetField(n.column).GetText()) : CString();
            SetDlgItemTextW(m_hWnd, n.control, name.Text());
        }
        const CString credit = GetClientCreditText(VisitText(CDbfVisit::kIdClient).Text());
        SetDlgItemTextW(m_hWnd, IDC_VISIT_CREDIT, credit.Text());
        const CString type = VisitText(CDbfVisit::kIdVisitType);
        FillCombo(combo, visitdetail::VisitTypes(), m_typeCodes, type);
        // The lock needs a type to be set already: with disableTypeChange on, a visit without a
        // type can still be given one. The store step below reads the combo's enabled state, so a
        // locked type is not written.
        const bool locked = visitstart::LoadStartSettings().disableTypeChange && !type.IsEmpty();
        EnableWindow(combo, locked ? FALSE : TRUE);
    }
    // The client's contacts, written back to the client row that the detail commits.
    // Only edits loaded for this client are written back.
    const CString idClient = VisitText(CDbfVisit::kIdClient);
    // Remembers whose contacts the edits hold; empty when the load found no client.
    if (!direction) m_loadedClient = client ? idClient : CString();
    // While loading this only asks for a client, since the code was set just above. While storing
    // it protects the row: if the edits were loaded for client A and the visit is now at client B,
    // A's phone numbers are not written to B.
    if (client && m_loadedClient.Equals(idClient.Text())) {
        // The two arrays are parallel: the control at an index edits the column at the same index.
        const int controls[] = {IDC_VISIT_CONTACT, IDC_VISIT_TEL, IDC_VISIT_MOBILE, IDC_VISIT_FAX};
        const int columns[] = {kClientContact, kClientTel, kClientMobile, kClientFax};
        bool changed = false;
        for (int i = 0; i < 4; ++i) {
            CString value = SharedClientCursor.GetField(columns[i]).GetText();
            // Loading ends each round here, so changed stays false and a load never updates the
            // client row.
            if (!direction) {
                SetDlgItemTextW(m_hWnd, controls[i], value.Text());
                continue;
            }
            const CString typed = GetWindowTextString(GetDlgItem(m_hWnd, controls[i]));
            if (typed.Equals(value.Text())) continue;
            SharedClientCursor.GetField(columns[i]).SetText(typed.Text());
            changed = true;
        }
        // One update after the loop covers all four fields, and none is made when the edits match
        // the row.
        if (changed) (void)UpdateOrTell(SharedClientCursor, m_hWnd);
    }
    if (direction) {
        const CString chosen = ChosenType();
        if (IsWindowEnabled(combo) && !chosen.Equals(VisitText(CDbfVisit::kIdVisitType).Text())) {
            g_rsVisit.GetField(CDbfVisit::kIdVisitType).SetText(chosen.Text());
            SaveVisitRow(m_hWnd);
        }
    }
    return 1;
}

LRESULT CFormVisitDetail::CFormDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The type is written as soon as it is picked because the page plan depends on it. Picking the
    // same type again skips the rebuild, which would free and recreate pages for nothing. The main
    // page stays through RemovePages, so this handler's own window survives the call.
    if (LOWORD(wParam) == IDC_VISIT_TYPE && HIWORD(wParam) == CBN_SELCHANGE && g_formVisitDetail.StandOnVisit()) {
        const CString chosen = ChosenType();
        if (!chosen.Equals(VisitText(CDbfVisit::kIdVisitType).Text())) {
            g_rsVisit.GetField(CDbfVisit::kIdVisitType).SetText(chosen.Text());
            SaveVisitRow(m_hWnd);
            // The new type's pages at once.
            g_formVisitDetail.RemovePages();
            g_formVisitDetail.BuildPages();
        }
        return 1;
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

// CheckType looks at the visit row, not at the controls, so the page is stored first; otherwise a
// choice just made would be judged by its old value. Visits not started today pass without being
// stored here.
int CFormVisitDetail::CFormDetail::Validate() {
    if (!g_formVisitDetail.IsStartedToday()) return 1;
    (void)ExchangeData(1);
    return g_formVisitDetail.CheckType();
}

// ---- Rating page --------------------------------------------------------------------

CFormVisitDetail::CFormRating::CFormRating() : CFormWnd(IDD_VISIT_RATING, kPageStyle, kMenuId) {
    StampClassRecord();
    m_contextName = "form_visit_frame_rating";
}

// A limit of 0 in EM_SETLIMITTEXT means the control's maximum, not zero characters. Without it the
// edit control's default limit would cut off long typing.
INT_PTR CFormVisitDetail::CFormRating::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    // The comment memo takes what its column takes.
    SendDlgItemMessageW(m_hWnd, IDC_VISIT_COMMENT, EM_SETLIMITTEXT, 0, 0);
    return result;
}

int CFormVisitDetail::CFormRating::ExchangeData(int direction) {
    if (!m_hWnd || !g_formVisitDetail.StandOnVisit()) return 1;
    HWND combo = GetDlgItem(m_hWnd, IDC_VISIT_RATING);
    HWND comment = GetDlgItem(m_hWnd, IDC_VISIT_COMMENT);
    if (!direction) {
        SetWindowTextW(comment, VisitText(CDbfVisit::kComment).Text());
        // The ratings offered depend on the visit's type, so a stored rating may be missing from
        // the list; the combo then shows no selection.
        FillCombo(combo, visitdetail::OfferedRatings(VisitText(CDbfVisit::kIdVisitType).Text()), m_ratingCodes,
                  VisitText(CDbfVisit::kIdRating));
        return 1;
    }
    bool changed = false;
    const CString typed = GetWindowTextString(comment);
    if (!typed.Equals(VisitText(CDbfVisit::kComment).Text())) {
        g_rsVisit.GetField(CDbfVisit::kComment).SetText(typed.Text());
        changed = true;
    }
    const CString chosen = ChosenCode(combo, m_ratingCodes);
    // No selection means no change. A stored rating that the current type doesn't offer is
    // therefore kept, not cleared.
    if (!chosen.IsEmpty() && !chosen.Equals(VisitText(CDbfVisit::kIdRating).Text())) {
        g_rsVisit.GetField(CDbfVisit::kIdRating).SetText(chosen.Text());
        changed = true;
    }
    // Comment and rating share one save of the row.
    if (changed) SaveVisitRow(m_hWnd);
    return 1;
}

// Stores the page first, for the same reason as on the main page: CheckRating works on the row.
int CFormVisitDetail::CFormRating::Validate() {
    if (!g_formVisitDetail.IsStartedToday()) return 1;
    (void)ExchangeData(1);
    return g_formVisitDetail.CheckRating();
}

// ---- Option pages -------------------------------------------------------------------

CFormVisitDetail::CPropDetail::CPropDetail() : CFormWnd(IDD_VISIT_PRIORITIES, 0, 0) {
    m_contextName = "visit_detail_property";
}

int CFormVisitDetail::CPropDetail::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    // A reference to the detail's own keys, not a copy. Loading replaces them with the stored
    // settings, and storing changes them in place before saving, so the next page plan uses the
    // new values without a restart.
    visitpages::Priorities& keys = g_formVisitDetail.Priorities();
    if (!direction) keys = visitdetail::LoadPriorities();
    CDX dx(m_hWnd, direction);
    dx.ExchangeInt(IDC_VISIT_PRIO_PERSONS, keys.visitPerson, keys.visitPerson);
    dx.ExchangeInt(IDC_VISIT_PRIO_USERFIELDS, keys.userFields, keys.userFields);
    dx.ExchangeInt(IDC_VISIT_PRIO_ORDERS, keys.orders, keys.orders);
    dx.ExchangeInt(IDC_VISIT_PRIO_RECEIVABLES, keys.receivables, keys.receivables);
    dx.ExchangeInt(IDC_VISIT_PRIO_RECLAIMS, keys.reclaims, keys.reclaims);
    dx.ExchangeInt(IDC_VISIT_PRIO_ACTIVITY, keys.activity, keys.activity);
    dx.ExchangeInt(IDC_VISIT_PRIO_HISTORY, keys.history, keys.history);
    dx.ExchangeInt(IDC_VISIT_PRIO_COMMENT, keys.comment, keys.comment);
    dx.ExchangeInt(IDC_VISIT_PRIO_USERFIELDS_VISIT, keys.userFieldsVisit, keys.userFieldsVisit);
    dx.ExchangeInt(IDC_VISIT_PRIO_RATING, keys.rating, keys.rating);
    if (direction) visitdetail::SavePriorities(keys);
    return 1;
}

CFormVisitDetail::CPropertyPage::CPropertyPage() : CFormWnd(IDD_VISIT_OPTIONS, 0, 0) {
    m_contextName = "visit_list_property";
}

int CFormVisitDetail::CPropertyPage::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    // Read in both directions, so a store starts from the saved values and the exchange then
    // replaces those that have a control.
    visitend::JourneySettings settings = visitend::LoadJourneySettings();
    CDX dx(m_hWnd, direction);
    dx.ExchangeCheckInt(IDC_VISIT_ADD_JOURNEY, settings.addJourney);
    dx.ExchangeCheckInt(IDC_VISIT_JOURNEY_INFO, settings.addJourneyAdditionalInfo);
    dx.ExchangeCheckInt(IDC_VISIT_SHOW_ACTIVITY, settings.showActivity);
    dx.ExchangeText(GetDlgItem(m_hWnd, IDC_VISIT_PLATE), settings.plate);
    dx.ExchangeText(GetDlgItem(m_hWnd, IDC_VISIT_DRIVER), settings.driver);
    dx.ExchangeText(GetDlgItem(m_hWnd, IDC_VISIT_PURPOSE), settings.purpose);
    dx.ExchangeText(GetDlgItem(m_hWnd, IDC_VISIT_COURSE), settings.course);
    // Loading stops here; the writes below belong to storing only.
    if (!direction) return 1;
    const wchar_t* path = visitstart::kSettingsPath;
    // Settings are kept as text, so numbers are formatted first. The longest int, -2147483648,
    // takes 11 characters plus the terminator, which fits in 16.
    auto writeInt = [path](const wchar_t* key, int value) {
        wchar_t text[16];
        swprintf(text, 16, L"%d", value);
        (void)FormSettings().WriteText(path, key, text);
    };
    writeInt(L"AddJourney", settings.addJourney);
    writeInt(L"AddJourneyAdditionalInfo", settings.addJourneyAdditionalInfo);
    writeInt(L"ShowActivity", settings.showActivity);
    (void)FormSettings().WriteText(path, L"Plate", settings.plate.Text());
    (void)FormSettings().WriteText(path, L"Driver", settings.driver.Text());
    (void)FormSettings().WriteText(path, L"Purpose", settings.purpose.Text());
    (void)FormSettings().WriteText(path, L"Course", settings.course.Text());
    return 1;
}
