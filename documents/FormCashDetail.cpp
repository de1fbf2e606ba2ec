/*
 * Edits one cash document and books it. The form works on the current row of the shared
 * g_rsCashDetail, moves g_rsCash to that document's desk when a balance is needed, and uses its
 * own m_clients for the client's text and credit. While the row state is "N" the controls can be
 * edited and ExchangeData carries values between them and the row. Booking in CloseDocument sets
 * the state to "B", writes the new balance to both document and desk, and commits the form's
 * tables together. OK, Cancel and Print each ask about booking first when the document is open.
 */
#include "documents/FormCashDetail.h"

#include <cmath>

#include "clients/FormClientSelect.h"
#include "database/IdGenerator.h"
#include "database/Replication.h"
#include "documents/AmountRounding.h"
#include "documents/PCCash.h"
#include "foundation/AppName.h"
#include "foundation/DX.h"
#include "foundation/Seams.h"
#include "framework/CtlCommandBar.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FrameworkState.h"
#include "framework/Subclass.h"
#include "framework/UpdateOrTell.h"
#include "products/Currency.h"
#include "resources/CashDeskIds.h"
#include "resources/StringIds.h"
#include "tables/ClientTables.h"
#include "tables/DocumentTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormCashDetail, CFormWnd);

namespace {

using Doc = CDbfCashDetail::Column;

constexpr unsigned kDetailStyle = 0x800A001;
constexpr int kMenuId = 79;
constexpr int kDocComment = 14;
constexpr int kClientCredit = 37;
constexpr int kClientCreditActive = 38;
// The rounding group of a document's total.
constexpr int kRoundDocumentTotal = 5;

// The amount takes digits and a point; control keys (Backspace, Ctrl+C...) go through.
LRESULT CALLBACK AmountEditProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR && wParam >= 32 && !(wParam >= L'0' && wParam <= L'9') && wParam != L'.') return 0;
    return CallSubclassedProc(control, message, wParam, lParam);
}

// A missing string gives an empty text, so callers can use the result without a null check.
CString LoadText(UINT id) {
    CString* text = LoadTempString(id);
    return text ? CString(text->Text()) : CString();
}

bool AskYesNo(HWND owner, UINT id) {
    return seams::ShowMessageBox(owner, LoadText(id).Text(), GetApplicationName(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The desk of the current document, the shared desk recordset standing on it; false when there is none.
bool StandOnDesk() {
    if (!g_rsCashDetail.IsOnRow()) return false;
    const CString idCash = g_rsCashDetail.GetField(Doc::kIdCash).GetText();
    // The desk recordset is shared, so other code may have left it on another desk. The search is
    // skipped when it already stands on the right one.
    if (g_rsCash.IsOnRow() && g_rsCash.GetField(CDbfCash::kIdCash).GetText().Equals(idCash.Text())) return true;
    return g_rsCash.Find(idCash.Text(), ColumnKey(CDbfCash::kIdCash));
}

// Rounds to two decimals so that binary remainders do not build up in the balance. 0.3 - 0.1 gives
// 0.19999999999999998; stored as 0.2, a further expense of 0.2 ends at exactly 0 and not at a tiny
// negative number that would be refused as overdrawn. Adding 0.0 turns a negative zero into a
// plain one.
double Cents(double value) { return std::round(value * 100.0) / 100.0 + 0.0; }

// The entry of string 1604 at the index of the type among PL, BI, RF, RE; empty for another type.
CString ReferenceLabel(const CString& type) {
    const wchar_t* const types[] = {L"PL", L"BI", L"RF", L"RE"};
    const CString labels = LoadText(IDS_CASH_REFERENCE_LABELS);
    const wchar_t* at = labels.Text();
    for (int i = 0; i < 4; ++i) {
        // Each label has to end with a semicolon, the last one too, because an entry without one
        // ends the search. With "a;b;c;d;" and type RF, two entries are skipped and "c" is
        // returned.
        const wchar_t* end = wcschr(at, L';');
        if (!end) break;
        if (type.Equals(types[i])) return CString(at, static_cast<int>(end - at));
        at = end + 1;
    }
    return CString();
}

}  // namespace

CFormCashDetail g_formCashDetail;

CFormCashDetail::CFormCashDetail()
    : CFormWnd(IDD_CASH_DETAIL, kDetailStyle, kMenuId),
      m_clients(&g_dbfClient),
      m_recordsets{&g_rsCashDetail, &g_rsCash, &m_clients, nullptr} {
    StampClassRecord();
    m_contextName = "form_cash_detail";
}

// The list ends with a null pointer. CommitDependentChanges is given this form, so a table that
// booking changes has to be in the list to be saved or taken back with the others.
void* const* CFormCashDetail::GetDependentTable(int kind) { return kind == kRecordsets ? m_recordsets : nullptr; }

INT_PTR CFormCashDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    (void)SubclassControl(GetDlgItem(m_hWnd, IDC_CASH_AMOUNT), AmountEditProc);
    SetDlgItemTextW(m_hWnd, IDC_CASH_CURRENCY, g_currency);
    if (HasOwnToolbar()) {
        // The print button's image is found by its distance from the first own command; the 0 ends
        // the list of buttons.
        const WORD buttons[] = {CtlCommandBar::kOwnImage + (kCmdPrint - CtlCommandBar::kFirstOwnCommand), 0};
        m_commandBar.AddButtons(buttons);
    }
    return result;
}

// Read from the row at each call and not remembered, so the answer changes as soon as booking
// changes the state. Without a current row the document counts as not open.
bool CFormCashDetail::IsOpenDocument() {
    return g_rsCashDetail.IsOnRow() && g_rsCashDetail.GetField(replication::kRowState).GetText().Equals(L"N");
}

bool CFormCashDetail::ExpenseSelected() const {
    return m_hWnd && IsDlgButtonChecked(m_hWnd, IDC_CASH_EXPENSE) == BST_CHECKED;
}

// Empty parts take their comma with them: client C1 named Alfa, without a street, in Brno gives
// "C1,Alfa,Brno". On success m_clients is left standing on that client. An unknown client changes
// nothing, so a caller that wants the old text gone must empty it first.
void CFormCashDetail::SetClientText(const wchar_t* idClient) {
    if (!idClient || !*idClient || !m_clients.Find(idClient, ColumnKey(CDbfClient::kIdClient))) return;
    const CString name = m_clients.GetField(CDbfClient::kName).GetText();
    const CString street = m_clients.GetField(CDbfClient::kStreet).GetText();
    CString text(idClient);
    text.AppendChar(L',');
    text.AppendText(name.Text());
    if (!name.IsEmpty()) text.AppendChar(L',');
    text.AppendText(street.Text());
    if (!street.IsEmpty()) text.AppendChar(L',');
    text.AppendText(m_clients.GetField(CDbfClient::kCity).GetText().Text());
    m_clientText = text;
    if (m_hWnd) SetDlgItemTextW(m_hWnd, IDC_CASH_CLIENT_TEXT, m_clientText.Text());
}

void CFormCashDetail::UpdateMaxLabel() {
    if (!m_hWnd) return;
    HWND label = GetDlgItem(m_hWnd, IDC_CASH_MAX);
    // StandOnDesk comes last because it may move the shared desk recordset, which is needed just
    // when the label will be shown. Once it returns true, the credit read below belongs to this
    // document's desk.
    const bool show = ExpenseSelected() && IsOpenDocument() && StandOnDesk();
    if (show) {
        CString credit;
        FormatFixed(2, 0, g_rsCash.GetField(CDbfCash::kCredit).GetDouble(), credit);
        CString text;
        text.Format(L"(max: %s)", credit.Text());
        SetWindowTextW(label, text.Text());
    }
    ShowWindow(label, show ? SW_SHOW : SW_HIDE);
}

int CFormCashDetail::Activate(CFormWnd* previous, unsigned flags) {
    // The form is one global object used for document after document, and SetClientText keeps the
    // old text when it finds no client, so the previous client's text has to go first.
    m_clientText.Empty();
    m_activation = flags;
    const bool open = IsOpenDocument();
    SetModeFlags(open ? static_cast<unsigned>(kModeChange) : 0u, kModeChange);
    const int shown = CFormWnd::Activate(previous, flags);
    if (!m_hWnd || !g_rsCashDetail.IsOnRow()) return shown;
    // A booked document is only shown.
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        // Edits become read-only rather than disabled, so their text can still be selected and
        // copied. Radio buttons and check boxes have the window class Button as well, so the
        // direction and the client box are locked with the push buttons.
        if (lstrcmpiW(name, L"Edit") == 0) SendMessageW(child, EM_SETREADONLY, open ? FALSE : TRUE, 0);
        else if (lstrcmpiW(name, L"Button") == 0) EnableWindow(child, open);
    }
    SetDlgItemTextW(m_hWnd, IDC_CASH_REFERENCE_LABEL,
                    ReferenceLabel(g_rsCashDetail.GetField(Doc::kType).GetText()).Text());
    const CString idClient = g_rsCashDetail.GetField(Doc::kIdClient).GetText();
    if (flags & 1) {
        // A new document: numbered for its direction.
        EnableWindow(GetDlgItem(m_hWnd, IDC_CASH_CLIENT_FREE), TRUE);
        CheckDlgButton(m_hWnd, IDC_CASH_CLIENT_BOX, BST_UNCHECKED);
        const bool expense = g_rsCashDetail.GetField(Doc::kIO).GetText().Equals(L"O");
        CheckRadioButton(m_hWnd, IDC_CASH_EXPENSE, IDC_CASH_INCOME, expense ? IDC_CASH_EXPENSE : IDC_CASH_INCOME);
        // -1 matches neither direction, which makes OnDirection generate a number. The radio
        // button has to be set before the call, because OnDirection reads the direction from it.
        m_numberedExpense = -1;
        OnDirection();
        return shown;
    }
    CheckDlgButton(m_hWnd, IDC_CASH_CLIENT_BOX, idClient.IsEmpty() ? BST_UNCHECKED : BST_CHECKED);
    // Free text and a chosen client exclude each other, so the free text can be edited just while
    // no client is stored.
    if (open) EnableWindow(GetDlgItem(m_hWnd, IDC_CASH_CLIENT_FREE), idClient.IsEmpty());
    SetClientText(idClient.Text());
    // SetClientText writes to the control when it finds the client; this line also clears the
    // control when there is none.
    SetDlgItemTextW(m_hWnd, IDC_CASH_CLIENT_TEXT, m_clientText.Text());
    UpdateMaxLabel();
    return shown;
}

// Direction 0 loads the controls from the row, and any other value saves them to it. A save
// returns 1 when the update succeeds; it also returns 1, with nothing stored, when the document is
// booked.
int CFormCashDetail::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CDX dx(m_hWnd, direction);
    CRecordsetMaster& doc = g_rsCashDetail;
    const ControlColumn edits[] = {{IDC_CASH_REFERENCE, Doc::kReference}, {IDC_CASH_COMMENT, kDocComment},
                                   {IDC_CASH_PURPOSE, Doc::kPurpose}, {IDC_CASH_CLIENT_FREE, Doc::kIdClientText},
                                   {IDC_CASH_AMOUNT, Doc::kAmount}};
    if (!direction) doc.LimitEditLengths(dx, edits, 5);
    if (direction && !IsOpenDocument()) return 1;  // a booked document keeps what it has
    // The first letter belongs to the expense button and the second to the income button.
    doc.ExchangeRadioLetters(dx, IDC_CASH_EXPENSE, Doc::kIO, L"OI");
    // Four of the five entries: the amount stands last in the table and is handled separately
    // below, while the length limits above cover all five.
    for (int i = 0; i < 4; ++i) doc.ExchangeEditText(dx, GetDlgItem(m_hWnd, edits[i].controlId), edits[i].column);
    if (!doc.IsOnRow()) return 1;
    HWND amount = GetDlgItem(m_hWnd, IDC_CASH_AMOUNT);
    const CString stored = doc.GetField(Doc::kAmount).GetText();
    if (direction) {
        wchar_t typed[32] = {};
        GetWindowTextW(amount, typed, 32);
        // Comparing the texts keeps an untouched amount from marking the row as changed.
        // SetChanged is needed because this field bypasses the exchange calls that would report
        // the change.
        if (!stored.Equals(typed)) {
            doc.GetField(Doc::kAmount).SetText(typed);
            dx.SetChanged();
        }
        return doc.UpdateIfExchanged(dx) ? 1 : 0;
    }
    SetWindowTextW(amount, stored.Text());
    const SYSTEMTIME& when = doc.GetField(Doc::kDate).GetDateTime().Time();
    wchar_t date[32];
    // Day, month and year without leading zeros, such as 5.3.2024.
    swprintf(date, 32, L"%i.%i.%i", when.wDay, when.wMonth, when.wYear);
    SetDlgItemTextW(m_hWnd, IDC_CASH_DATE, date);
    CString number;
    // The string resource is itself the format and must take the document number as its one text
    // argument.
    number.Format(LoadText(IDS_CASH_DOCUMENT_NUMBER).Text(), doc.GetField(Doc::kIdDoc).GetText().Text());
    SetDlgItemTextW(m_hWnd, IDC_CASH_DOCUMENT, number.Text());
    SetDlgItemTextW(m_hWnd, IDC_CASH_CLIENT_TEXT, m_clientText.Text());
    UpdateMaxLabel();
    return 1;
}

void CFormCashDetail::OnDirection() {
    if (!m_hWnd || !IsOpenDocument()) return;
    const bool expense = ExpenseSelected();
    // Expense and income are numbered from different templates, so a change of direction needs a
    // new number. On a new income document -1 differs from 0 and a number is made; a click on
    // expense makes another, and a second click on expense keeps it. If no number can be
    // generated, the old one stays in the row.
    if (m_numberedExpense != (expense ? 1 : 0)) {
        CString* idTemplate = LoadTempString(expense ? IDS_IDTEMPLATE_1609 : IDS_IDTEMPLATE_1610);
        CString idDoc;
        if (idTemplate && SUCCEEDED(GenerateId(g_rsCashDetail.Table(), Doc::kIdDoc, idTemplate->Text(), &idDoc))) {
            g_rsCashDetail.GetField(Doc::kIdDoc).SetText(idDoc.Text());
            UpdateOrTell(g_rsCashDetail, m_hWnd);
        }
    }
    (void)ExchangeData(1);
    (void)ExchangeData(0);
    m_numberedExpense = expense ? 1 : 0;
    UpdateMaxLabel();
}

void CFormCashDetail::OnClientBox() {
    if (!m_hWnd || !IsOpenDocument()) return;
    CRecordsetMaster& doc = g_rsCashDetail;
    bool chosen = false;
    // The typed values are stored before the chooser runs, because the reload after a choice
    // refills the controls from the row and would lose them.
    if (IsDlgButtonChecked(m_hWnd, IDC_CASH_CLIENT_BOX) == BST_CHECKED) {
        (void)ExchangeData(1);
        CFormClientSelect chooser(1, 0);
        if (chooser.RunModalOverMainWindow() == 1 && chooser.m_clients.IsOnRow() && doc.IsOnRow()) {
            const CString idClient = chooser.m_clients.GetField(CDbfClient::kIdClient).GetText();
            doc.GetField(Doc::kIdClient).SetText(idClient.Text());
            // The free text gives way to the client. The reload that follows also empties its
            // control; without that, the save at the end of this method would write the old text
            // back.
            doc.GetField(Doc::kIdClientText).SetText(L"");
            UpdateOrTell(doc, m_hWnd);
            (void)ExchangeData(0);
            SetClientText(idClient.Text());
            chosen = true;
        }
    }
    // Reached both when the box is unticked and when the chooser is left without a choice; in
    // either case the document ends up with no client and the box unticked.
    if (!chosen && doc.IsOnRow()) {
        doc.GetField(Doc::kIdClient).SetText(L"");
        UpdateOrTell(doc, m_hWnd);
        m_clientText.Empty();
        CheckDlgButton(m_hWnd, IDC_CASH_CLIENT_BOX, BST_UNCHECKED);
    }
    EnableWindow(GetDlgItem(m_hWnd, IDC_CASH_CLIENT_FREE), !chosen);
    (void)ExchangeData(1);
    (void)ExchangeData(0);
}

// Stores the controls, rounds the amount, works out the new balance, marks the document as booked
// and commits. A refusal reloads the controls, so the form shows what the row holds, including the
// rounded amount. A document booked earlier returns 1 at once, so the desk's balance is not moved
// twice.
int CFormCashDetail::CloseDocument() {
    (void)ExchangeData(1);
    CRecordsetMaster& doc = g_rsCashDetail;
    if (!doc.IsOnRow()) return 0;
    if (!IsOpenDocument()) return 1;
    const double amount = RoundAmount(doc.GetField(Doc::kAmount).GetDouble(), kRoundDocumentTotal, true);
    doc.GetField(Doc::kAmount).SetDouble(amount);
    if (!doc.Update() || !StandOnDesk()) {
        (void)ExchangeData(0);
        return 0;
    }
    const bool income = doc.GetField(Doc::kIO).GetText().Equals(L"I");
    const double credit = g_rsCash.GetField(CDbfCash::kCredit).GetDouble();
    // With a credit of 100, an expense of 120 gives -20 and is refused, while an income of 120
    // gives 220. The test looks at the result and not at the direction, so an income that leaves
    // the desk below zero is refused too.
    const double balance = Cents(income ? credit + amount : credit - amount);
    if (balance < 0) {
        seams::ShowMessageBox(m_hWnd, LoadText(IDS_CASH_OVERDRAWN).Text(), nullptr, MB_OK | MB_ICONWARNING);
        (void)ExchangeData(0);
        return 0;
    }
    doc.GetField(replication::kRowState).SetText(L"B");
    // The document keeps the desk's balance as it stands after this document, and the desk gets
    // the same figure. The date becomes the time of booking and replaces the one set when the row
    // was made.
    doc.GetField(Doc::kBalance).SetDouble(balance);
    doc.GetField(Doc::kDate).SetDateTime(CDateTime::Now());
    g_rsCash.GetField(CDbfCash::kCredit).SetDouble(balance);
    if (!doc.Update() || !g_rsCash.Update()) {
        // Neither change stays pending on its own: the form's tables go back as one.
        (void)CommitDependentChanges(0, this, &g_rsCashDetail);
        (void)ExchangeData(0);
        return 0;
    }
    const CString idClient = doc.GetField(Doc::kIdClient).GetText();
    // The question stands last in the condition, so the user is asked just when the credit can be
    // raised: an income, a client found in the table and an active credit. Answering No still
    // books the document.
    if (income && !idClient.IsEmpty() && m_clients.Find(idClient.Text(), ColumnKey(CDbfClient::kIdClient)) &&
        m_clients.GetField(kClientCreditActive).GetInt() != 0 && AskYesNo(m_hWnd, IDS_CASH_CREDIT_QUESTION)) {
        m_clients.GetField(kClientCredit).SetDouble(Cents(m_clients.GetField(kClientCredit).GetDouble() + amount));
        UpdateOrTell(m_clients, m_hWnd);
    }
    // The document, the desk and the client's credit are saved together.
    const CString idCash = doc.GetField(Doc::kIdCash).GetText();
    const int saved = CommitDependentChanges(1, this, &g_rsCashDetail);
    (void)g_rsCash.Find(idCash.Text(), ColumnKey(CDbfCash::kIdCash));
    (void)ExchangeData(0);
    return saved ? 1 : 0;
}

int CFormCashDetail::ShowRecord(const wchar_t* idDoc) {
    // The shared recordset is moved first because activating the form reads the current row; the
    // other way round, the form would open on the previous document.
    if (!idDoc || !*idDoc || !g_rsCashDetail.Find(idDoc, ColumnKey(Doc::kIdDoc))) return 0;
    if (!g_mainFrameForm) return 0;
    return g_mainFrameForm->Navigate(this, 2, nullptr) ? 1 : 0;
}

bool CFormCashDetail::AskAndBook(bool* refused) {
    *refused = false;
    if (!IsOpenDocument()) return true;
    // No returns false with refused still false, while a failed booking returns false with refused
    // set. The callers need the difference: after No the form may close with the document open,
    // after a refusal it stays.
    if (!AskYesNo(m_hWnd, IDS_CASH_CLOSE_QUESTION)) return false;
    if (CloseDocument()) return true;
    *refused = true;
    return false;
}

LRESULT CFormCashDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == BN_CLICKED && (id == IDC_CASH_EXPENSE || id == IDC_CASH_INCOME)) {
        OnDirection();
        return 1;
    }
    if (code == BN_CLICKED && id == IDC_CASH_CLIENT_BOX) {
        OnClientBox();
        return 1;
    }
    if (code > 1) return CFormWnd::OnCommand(wParam, lParam);
    switch (id) {
    case IDOK:
    case IDCANCEL: {
        (void)ExchangeData(1);
        bool refused = false;
        // Yes gives result 1 from either button. After No, or for a document booked earlier, OK
        // gives 1 and Cancel 2. The controls were saved just before, so what was typed is kept
        // even when the document stays open.
        const bool booked = IsOpenDocument() && AskAndBook(&refused);
        if (refused) return 1;  // the form stays open with the document
        (void)CloseDetailForm(this, booked ? 1 : (id == IDOK ? 1 : 2));
        return 1;
    }
    case kCmdPrint: {
        bool refused = false;
        // A booked document goes straight to the preview. An open one has to be booked first, so
        // both No and a refusal end here without a receipt.
        if (IsOpenDocument() && !AskAndBook(&refused)) return 1;
        CPCCash receipt;
        (void)receipt.Preview(this);
        return 1;
    }
    default: break;
    }
    return CFormWnd::OnCommand(wParam, lParam);
}
