/*
 * Lists the cash documents in a grid, with the desk's identifier and balance above it. The rows
 * come from the shared g_rsCashDetail, which the detail form edits too, and the two texts above
 * come from the row g_rsCash stands on. Activate builds a CCash first, then lets the base class
 * show the list, and ShowDesk draws the desk last. A new row is filled by InitNewRecord from the
 * desk's credit and is numbered later, in the detail form. Cells that hold no plain column text
 * are made in FormatCellText, and a click on a reference is sent to the form that fits the
 * document's type.
 */
#include "documents/FormCash.h"

#include <algorithm>

#include "app/CommandBarButtons.h"
#include "app/UserFieldLinks.h"
#include "clients/FormClientDetail.h"
#include "database/Replication.h"
#include "documents/Cash.h"
#include "documents/FormCashDetail.h"
#include "documents/FormReclaimList.h"
#include "framework/UpdateOrTell.h"
#include "products/Currency.h"
#include "resources/CashDeskIds.h"
#include "tables/DocumentTables.h"
#include "tables/OrderTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormCash, CFormRecordsetFilter);

namespace {

using Doc = CDbfCashDetail::Column;

// The desk's line stays above the list, both below the command bar.
constexpr unsigned kListStyle = 0x98D8001;
constexpr int kMenuId = 79;
// Command bar: new, delete | filter, clear filter | export.
constexpr unsigned kButtons = 0x201E;
constexpr unsigned kSeparators = 0x14;
constexpr int kPaymentTypeKey = 7;
constexpr int kPaymentTypeName = 8;
constexpr int kDocComment = 14;

constexpr unsigned kText = GridColumn::kKindText;
constexpr unsigned kNumber = static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagRight;
constexpr unsigned kComputed = GridColumn::kKindComputed;
constexpr unsigned kComputedNumber = static_cast<unsigned>(GridColumn::kKindComputed) | GridColumn::kFlagRight;
constexpr unsigned kLink = static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagLink;

// Indices into g_columns, in the same order. The assertion below compares the counts and not the
// order, so an entry moved in one place has to be moved in the other as well.
enum Cell : int {
    kCellId, kCellDate, kCellExpense, kCellIncome, kCellBalance, kCellIO, kCellType, kCellPayment, kCellReference,
    kCellClient, kCellClientText, kCellPurpose, kCellComment, kCellCount
};

// The amount column stands here twice, once for expense and once for income; FormatCellText fills
// one of the two and leaves the other empty.
GridColumn g_columns[] = {
    GridColumnOf(Doc::kIdDoc, kText),
    GridColumnOf(Doc::kDate, GridColumn::kKindDate),
    GridColumnOf(Doc::kAmount, kComputedNumber),
    GridColumnOf(Doc::kAmount, kComputedNumber),
    GridColumnOf(Doc::kBalance, kNumber),
    GridColumnOf(Doc::kIO, kText),
    GridColumnOf(Doc::kType, kText),
    GridColumnOf(Doc::kIdPaymentType, kComputed),
    GridColumnOf(Doc::kReference, kLink),
    GridColumnOf(Doc::kIdClient, kLink, 0, reinterpret_cast<uintptr_t>(&g_formClientDetail)),
    GridColumnOf(Doc::kIdClientText, kText),
    GridColumnOf(Doc::kPurpose, kText),
    GridColumnOf(kDocComment, kText),
};
static_assert(sizeof(g_columns) / sizeof(g_columns[0]) == kCellCount);

GridDescriptor g_grid = {IDS_CASH_COLUMNS, kCellCount, g_columns, nullptr, kListStyle, IDD_CASH_LIST, kMenuId,
                         1053, 0, 1, 2};

CString Money(double value) {
    CString text;
    FormatFixed(2, 0, value, text);
    return text;
}

}  // namespace

CFormCash g_formCash;

CFormCash::CFormCash()
    : CFormRecordsetFilter(&g_grid, &g_rsCashDetail, nullptr, &g_formCashDetail),
      m_paymentTypes(&g_dbfPaymentType, kPaymentTypeKey) {
    StampClassRecord();
    m_contextName = "form_cash";
    m_mode |= kModeRowsOpenDetail | kModeNewRowOpensDetail;
}

INT_PTR CFormCash::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    // The bold font is a copy of the dialog's own font with another weight, so face and size match
    // the other texts. A control does not own the font it is given, which is why m_boldFont keeps
    // it. If a step fails, the balance stays in the normal font.
    if (HFONT font = reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0))) {
        LOGFONTW bold = {};
        if (GetObjectW(font, sizeof(bold), &bold)) {
            bold.lfWeight = FW_BOLD;
            m_boldFont.Reset(CreateFontIndirectW(&bold));
            if (m_boldFont)
                SendDlgItemMessageW(m_hWnd, IDC_CASH_BALANCE, WM_SETFONT, reinterpret_cast<WPARAM>(m_boldFont.Get()), TRUE);
        }
    }
    SetDlgItemTextW(m_hWnd, IDC_CASH_LIST_CURRENCY, g_currency);
    return result;
}

// Runs on activation and on each load, so it has to cope with a missing window. Without a current
// desk both texts are emptied rather than left showing the previous one.
void CFormCash::ShowDesk() {
    if (!m_hWnd) return;
    const bool on = g_rsCash.IsOnRow();
    SetDlgItemTextW(m_hWnd, IDC_CASH_DESK, on ? g_rsCash.GetField(CDbfCash::kIdCash).GetText().Text() : L"");
    SetDlgItemTextW(m_hWnd, IDC_CASH_BALANCE, on ? Money(g_rsCash.GetField(CDbfCash::kCredit).GetDouble()).Text() : L"");
}

int CFormCash::Activate(CFormWnd* previous, unsigned flags) {
    // The desk is made the first time the list is shown.
    CCash cash(1);
    const int shown = CFormRecordsetFilter::Activate(previous, flags);
    // The second argument is the mask and the first the value, so all three flags are switched on
    // whatever the base class left there.
    SetModeFlags(kModeAdd | kModeDelete | kModeChange, kModeAdd | kModeDelete | kModeChange);
    ShowDesk();
    return shown;
}

int CFormCash::ExchangeData(int direction) {
    if (!direction) {
        // Direction 0 is a load: the payment type lookup is reset and the desk redrawn before the
        // base class does its part.
        m_paymentTypes.Reset();
        ShowDesk();
    }
    return CFormRecordsetFilter::ExchangeData(direction);
}

// The object is built just for what its constructor does; Activate passes 1 where this passes 0.
void CFormCash::ResetFilter() { CCash cash(0); }

// Fills the row just added. With a credit of 250 the document starts as an expense ("O") with
// balance 0; with a credit of 0, or without a desk, it starts as an income ("I"). The balance set
// here is provisional, as booking overwrites it with the desk's new balance.
void CFormCash::InitNewRecord() {
    if (!g_rsCashDetail.IsOnRow()) return;
    const bool desk = g_rsCash.IsOnRow();
    const double credit = desk ? g_rsCash.GetField(CDbfCash::kCredit).GetDouble() : 0.0;
    CRecordsetMaster& doc = g_rsCashDetail;
    doc.GetField(Doc::kIdCash).SetText(desk ? g_rsCash.GetField(CDbfCash::kIdCash).GetText().Text() : L"");
    doc.GetField(Doc::kDate).SetDateTime(CDateTime::Now());
    doc.GetField(Doc::kType).SetText(L"PL");
    doc.GetField(Doc::kAmount).SetDouble(0.0);
    // An empty desk can only take money in.
    doc.GetField(Doc::kIO).SetText(credit <= 0 ? L"I" : L"O");
    doc.GetField(Doc::kBalance).SetDouble(credit <= 0 ? credit : 0.0);
    // The document number is emptied along with the texts: the detail form generates it when it
    // opens a new document, because the number depends on the direction.
    for (int column : {static_cast<int>(Doc::kReference), kDocComment, static_cast<int>(Doc::kIdDoc),
                       static_cast<int>(Doc::kIdClient), static_cast<int>(Doc::kIdClientText),
                       static_cast<int>(Doc::kPurpose)})
        doc.GetField(column).SetText(L"");
    UpdateOrTell(doc, m_hWnd);
}

LRESULT CFormCash::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // Menu commands and button clicks carry 0 here and accelerators 1; higher codes are other
    // control notifications and go straight to the base class.
    if (HIWORD(wParam) <= 1) {
        if (id == IDOK || id == IDCANCEL) {
            (void)CloseListForm(this, id == IDOK ? 1 : 2);
            return 1;
        }
        if (id == kCmdDelete) {
            // A booked document stays: the list lets the open ones go and beeps for the others.
            const std::vector<int> rows = SelectedRows();
            // The search stops at the first row whose state is not "N", so a mixed selection beeps
            // once. A row the cursor cannot reach does not count as booked. The cursor is moved
            // instead of the shared recordset, so the current document stays as it was.
            const bool booked = std::any_of(rows.begin(), rows.end(), [&](int row) {
                return MoveToRow(&m_cursor, row) && !m_cursor.GetField(replication::kRowState).GetText().Equals(L"N");
            });
            if (booked) MessageBeep(MB_ICONHAND);
        }
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

CString CFormCash::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const int cell = m_columns.PositionToColumn(position);
    if (recordset && recordset->IsOnRow()) {
        switch (cell) {
        case kCellExpense:
        case kCellIncome: {
            // An "O" document of 120 gives its amount in the expense cell and an empty text in the
            // income cell; any other letter does the reverse.
            const bool expense = recordset->GetField(Doc::kIO).GetText().Equals(L"O");
            if (expense != (cell == kCellExpense)) return CString();
            return Money(recordset->GetField(Doc::kAmount).GetDouble());
        }
        case kCellPayment:
            return m_paymentTypes.Text(recordset->GetField(Doc::kIdPaymentType).GetText().Text(), kPaymentTypeName);
        default: break;
        }
    }
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

void CFormCash::OpenColumnLink(int row, int position) {
    // The grid reports a position on screen, which has to be mapped to a column index before it
    // can be compared with Cell. Other links, such as the client's, are opened by the base class.
    if (m_columns.PositionToColumn(position) != kCellReference) {
        CFormRecordsetFilter::OpenColumnLink(row, position);
        return;
    }
    // Here the shared recordset itself is moved, so the clicked row also becomes the current
    // document.
    if (!MoveToRow(m_master, row)) return;
    const CString reference = m_master->GetField(Doc::kReference).GetText();
    if (reference.IsEmpty()) return;
    const CString type = m_master->GetField(Doc::kType).GetText();
    if (type.Equals(L"BI") || type.Equals(L"RF")) {
        // The order module answers once it has registered; until then nothing opens.
        if (IUserFieldLinks* links = UserFieldLinks()) (void)links->OpenOrder(reference.Text());
        return;
    }
    if (type.Equals(L"RE")) {
        (void)g_formReclaimList.ShowRecord(reference.Text());
        return;
    }
    // "PL" and any other type: a payment has nothing to open.
}
