/*
 * Shows one line of the order on a page and stores what is edited there. Both directions go
 * through ExchangeData, which works on the row where the shared cursor g_rsOrderDetail stands: a
 * load fills the controls and decides which take input, a save stores the row and then has the
 * order module apply the discount list. OnCommand tests a newly picked list against the client and
 * passes stepping and closing to the framework's detail helpers, so the page keeps no copy of the
 * line.
 */
#include "orders/FormOrderLineDetail.h"

#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/DX.h"
#include "foundation/Seams.h"
#include "framework/CtlCommandBar.h"
#include "framework/DetailCommand.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FrameworkState.h"
#include "orders/ModOrder.h"
#include "products/ProductServices.h"
#include "resources/GridIds.h"
#include "resources/OrderFormIds.h"
#include "resources/OrderPrintIds.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD_NAMED(CFormOrderLines::CFormDetail, CFormWnd, "CFormOrderLines::CFormDetail");

namespace {

using Line = CDbfOrderDetail;

void* g_recordsets[] = {&g_rsOrderDetail, nullptr};

// ExchangeData walks this table for the length limits as well as for the transfer of text, so an
// edit control added here gets both.
const ControlColumn kEdits[] = {
    {IDC_LD_ORDER_PCS, Line::kOrderPcs}, {IDC_LD_CARGO_PCS, Line::kCargoPcs},
    {IDC_LD_DELIVERED_PCS, Line::kDeliveredPcs}, {IDC_LD_COMMENT, Line::kComment},
};
// The order module's lookup of the line named by its ROWID.
constexpr int kLineByRowId = 0x31;
constexpr int kEditCount = static_cast<int>(sizeof(kEdits) / sizeof(kEdits[0]));

void ShowText(HWND page, int control, const CString& text) { SetDlgItemTextW(page, control, text.Text()); }

}  // namespace

CFormOrderLines::CFormDetail& OrderLineDetailForm() {
    static CFormOrderLines::CFormDetail form;
    return form;
}

CFormOrderLines::CFormDetail::CFormDetail() : CFormWnd(IDD_ORDER_LINE_DETAIL, kStyle, IDM_BACK_OK_BAR) {
    StampClassRecord();
    m_contextName = "form_order_list_detail";
    m_mode |= kModeFollowParent;  // the lines grid decides what may change
}

void* const* CFormOrderLines::CFormDetail::GetDependentTable(int kind) {
    // Kinds other than kRecordsets have no table here and give null.
    return kind == kRecordsets ? g_recordsets : nullptr;
}

INT_PTR CFormOrderLines::CFormDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    if (HasOwnToolbar()) {
        // First, previous, next, last.
        static const WORD kButtons[] = {CtlCommandBar::kOwnImage + 5, CtlCommandBar::kOwnImage + 6,
                                        CtlCommandBar::kOwnImage + 7, CtlCommandBar::kOwnImage + 8, 0};
        m_commandBar.AddButtons(kButtons);
    }
    return result;
}

// Returns 0 without a window or when storing the row fails. With the cursor on no row it still
// returns 1: a load then blanks the texts and disables the inputs, a save writes nothing.
int CFormOrderLines::CFormDetail::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CRecordsetMaster& line = g_rsOrderDetail;
    CModOrder& module = OrderModule();
    CDX dx(m_hWnd, direction);
    const bool editable = (m_mode & kModeChange) != 0;
    HWND discount = GetDlgItem(m_hWnd, IDC_LD_DISCOUNT);
    CRecordsetMaster& lists = SharedPriceListCursor;
    // The list has to be filled before ExchangeComboByKey can select the line's discount by its
    // key. The criteria are cleared first because the lines grid narrows the same shared cursor.
    if (!dx.IsSaving()) {
        lists.SetCriteria(-1, nullptr, 0, true);
        (void)lists.FillCombo(dx, discount, CDbfPriceList::kName, IDS_EMPTY_CHOICE,
                              CRecordset::kFillEmptyFirst | CRecordset::kFillFilterAlways);
    }
    const bool onRow = line.IsOnRow();
    if (onRow) {
        line.LimitEditLengths(dx, kEdits, kEditCount);
        for (const ControlColumn& edit : kEdits) line.ExchangeEditText(dx, GetDlgItem(m_hWnd, edit.controlId), edit.column);
        line.ExchangeComboByKey(dx, discount, Line::kIdDiscount, lists, CDbfPriceList::kIdPriceList);
    }
    // Three conditions must hold together: a current row, no kNoDiscount mark on it, and change
    // mode.
    EnableWindow(discount, onRow && line.GetField(Line::kNoDiscount).GetInt() == 0 && editable);
    int result = 1;
    if (dx.IsSaving() && onRow) {
        if (!line.UpdateIfExchanged(dx)) result = 0;
        // The line is priced with its discount list on every store, changed or not.
        const CString idDiscount = line.GetField(Line::kIdDiscount).GetText();
        const CString rowId = line.GetField(replication::kRowId).GetText();
        module.SetLineDiscount(m_hWnd, kLineByRowId, idDiscount.Text(), 1, rowId.Text());
    }
    if (!dx.IsSaving()) {
        const CString product = onRow ? line.GetField(Line::kIdProduct).GetText() : CString();
        const CString bonus = onRow ? line.GetField(Line::kIdProductBonus).GetText() : CString();
        ShowText(m_hWnd, IDC_LD_PRODUCT, product);
        ShowText(m_hWnd, IDC_LD_NAME, product.IsEmpty() ? CString() : GetProductName(product.Text()));
        ShowText(m_hWnd, IDC_LD_TRANSFER_PCS, onRow ? line.GetField(Line::kTransferPcs).GetText() : CString());
        ShowText(m_hWnd, IDC_LD_ACTION, onRow ? line.GetField(Line::kIdAction).GetText() : CString());
        ShowText(m_hWnd, IDC_LD_BONUS_PCS, onRow ? line.GetField(Line::kBonusPcs).GetText() : CString());
        ShowText(m_hWnd, IDC_LD_BONUS, bonus.IsEmpty() ? CString() : GetProductName(bonus.Text()));
    }
    EnableWindow(GetDlgItem(m_hWnd, IDC_LD_ORDER_PCS), onRow && editable);
    // Option E closes the delivered quantity here just as it turns the grid's delivered column
    // into plain text.
    EnableWindow(GetDlgItem(m_hWnd, IDC_LD_DELIVERED_PCS),
                 onRow && editable && !module.HasOption(CModOrder::kOptionE));
    return result;
}

LRESULT CFormOrderLines::CFormDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_LD_DISCOUNT) {
        // CBN_SELENDOK arrives when the user settles on an entry. After a refusal, the reload from
        // the row puts the combo back on the stored list.
        if (HIWORD(wParam) == CBN_SELENDOK && !OrderModule().CheckDiscountListForClient(m_hWnd, IDC_LD_DISCOUNT)) {
            CString text;
            text.LoadResourceText(g_hInstance, IDS_ORDER_DISCOUNT_NOT_ALLOWED);
            (void)seams::ShowMessageBox(m_hWnd, text.Text(), GetApplicationName(), MB_OK);
            (void)ExchangeData(0);
        }
        return 1;
    }
    // Menu commands carry 0 and accelerators 1 in the high word; anything above is a control's
    // notification and goes to the base class.
    if (HIWORD(wParam) > 1) return CFormWnd::OnCommand(wParam, lParam);
    const DetailCommand command = DetailCommand::Read(wParam);
    if (command.IsStep()) {
        MoveDetailRecord(this, &g_rsOrderDetail, command.step);
        return 1;
    }
    if (command.IsClose()) {
        (void)CloseDetailForm(this, command.how);
        return 1;
    }
    return CFormWnd::OnCommand(wParam, lParam);
}
