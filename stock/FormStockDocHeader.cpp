/*
 * Edits whichever document the HeaderCursor of StockDocumentsModule stands on, so a document has
 * to be selected there before the form is of use. Activate keeps the flags that mark a new
 * document, and OnCommand reads them to send OK either to ConfirmNew or to a plain close.
 * ConfirmNew runs Validate and ExchangeData first, so the record holds the values on screen before
 * the lines are filled and the detail form takes over.
 */
#include "stock/FormStockDocHeader.h"

#include <commctrl.h>

#include "database/Recordset.h"
#include "foundation/AppName.h"
#include "foundation/DX.h"
#include "foundation/Seams.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FrameworkState.h"
#include "resources/StockFormIds.h"
#include "stock/FormStockDocDetail.h"
#include "stock/FormStockDocList.h"
#include "stock/ModStock.h"
#include "stock/StockDocRules.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CFormStockDocHeader, CFormWnd);

namespace {

using Header = CDbfStockIO;
constexpr unsigned kHeaderStyle = 0x800A001;
constexpr int kMenuId = 79;

}  // namespace

// Each form takes the address of a detail form defined in another source file. The constructor
// only stores the pointer, so it does not matter which of the two objects is constructed first.
CFormStockDocHeader g_formStockInHeader(stockdoc::kIn, "form_stock_in_header", &g_formStockInDetail);
CFormStockDocHeader g_formStockOutHeader(stockdoc::kOut, "form_stock_out_header", &g_formStockOutDetail);
CFormStockDocHeader g_formStockMoveHeader(stockdoc::kMove, "form_stock_move_header", &g_formStockMoveDetail);
CFormStockDocHeader g_formInventoryHeader(stockdoc::kInventory, "form_inventory_header", &g_formInventoryDetail);

CFormStockDocHeader::CFormStockDocHeader(int kind, const char* contextName, CFormWnd* detail)
    : CFormWnd(kind == stockdoc::kMove ? IDD_STOCK_MOVE_HEADER : IDD_STOCK_DOC_HEADER, kHeaderStyle, kMenuId),
      m_kind(kind),
      m_detail(detail) {
    StampClassRecord();
    m_contextName = contextName;
    m_mode |= kModeFollowParent;
}

void* const* CFormStockDocHeader::GetDependentTable(int kind) {
    return kind == kRecordsets ? StockDocumentCursors() : nullptr;
}

int CFormStockDocHeader::Activate(CFormWnd* previous, unsigned flags) {
    m_activation = flags;
    // Refilled at each activation, so the choices follow the present stock table; the other kinds
    // have no such combo.
    if (m_kind == stockdoc::kMove && m_hWnd) FillStockCombo(m_hWnd, IDC_STOCK_MOVE_TARGET);
    return CFormWnd::Activate(previous, flags);
}

int CFormStockDocHeader::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CRecordsetMaster& header = StockDocumentsModule().HeaderCursor;
    CDX dx(m_hWnd, direction);
    const bool loading = !dx.IsSaving();
    const StockDocStateRule rule = CurrentStockDocRule();
    header.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_STOCK_DOC_ID), Header::kIdDoc);
    header.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_STOCK_DOC_COMMENT), Header::kComment);
    header.ExchangeDateTimePicker(dx, GetDlgItem(m_hWnd, IDC_STOCK_DOC_DATE), Header::kDate, -1);
    if (m_kind == stockdoc::kMove) {
        HWND combo = GetDlgItem(m_hWnd, IDC_STOCK_MOVE_TARGET);
        // For a move the label field holds the code of the target stock. An empty one is shown as
        // the mobile stock, but the record gets that default only when a save finds the combo's
        // code different from the field.
        CString target = header.IsOnRow() ? header.GetField(Header::kLabel).GetText() : CString();
        if (loading && target.IsEmpty()) target = StockModule().GetMobileStockId();
        const CString before = target;
        dx.ExchangeComboCode(combo, target, 10, L' ');
        if (!loading && header.IsOnRow() && !target.Equals(header.GetField(Header::kLabel).GetText().Text())) {
            header.GetField(Header::kLabel).SetText(target.Text());
            dx.SetChanged();
        }
        // Both the state's rule and the form's own mode must allow changes.
        EnableWindow(combo, (rule.listFlags & stockdoc::kChange) && (m_mode & kModeChange));
    } else {
        header.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_STOCK_DOC_LABEL), Header::kLabel);
        if (loading)
            SendDlgItemMessageW(m_hWnd, IDC_STOCK_DOC_LABEL, EM_SETREADONLY, (rule.listFlags & stockdoc::kAdd) ? FALSE : TRUE, 0);
    }
    // Saving without a current row counts as success, so callers can go on.
    if (loading || !header.IsOnRow()) return 1;
    return header.UpdateIfExchanged(dx) ? 1 : 0;
}

int CFormStockDocHeader::Validate() {
    if (m_kind != stockdoc::kMove || !m_hWnd) return 1;
    // Saves first, so the comparison sees the present choice in the combo and not the last stored
    // one. With source A and target A the form warns and returns 0, which stops ConfirmNew; with
    // target B it returns 1.
    ExchangeData(1);
    CRecordsetMaster& header = StockDocumentsModule().HeaderCursor;
    if (!header.IsOnRow()) return 1;
    const CString target = header.GetField(Header::kLabel).GetText();
    const CString source = header.GetField(Header::kIdStock).GetText();
    if (!target.Equals(source.Text())) return 1;
    CString text;
    text.LoadResourceText(g_hInstance, IDS_MOVE_SAME_STOCK);
    seams::ShowMessageBox(m_hWnd, text.Text(), GetApplicationName(), MB_OK | MB_ICONWARNING);
    return 0;
}

int CFormStockDocHeader::ConfirmNew() {
    CModStock& docs = StockDocumentsModule();
    if (!Validate()) return 0;
    ExchangeData(1);
    // The number is copied now because the document is selected again by it after the fill and the
    // close, wherever the cursor then stands.
    const CString id = docs.HeaderCursor.IsOnRow() ? docs.HeaderCursor.GetField(Header::kIdDoc).GetText() : CString();
    if (CurrentStockDocRule().listFlags & stockdoc::kListFillNew) {
        HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        CModStock::CModStockOnStock filling(docs, docs.CurrentStock.Text());
        if (filling.SelectDocument(id.Text())) (void)filling.FillDocumentFromStock(0);
        SetCursor(previous);
    }
    const int closed = CloseDetailForm(this, 1);
    // A refused close, no detail form or an empty number ends here without opening the lines.
    if (!closed || !m_detail || id.IsEmpty()) return closed;
    (void)docs.SelectDocument(id.Text());
    if (m_detail->Mode() & kModeFollowParent) m_detail->SetModeFlags(m_mode, 15);
    if (g_mainFrameForm) (void)g_mainFrameForm->Navigate(m_detail, 1, nullptr);
    return closed;
}

LRESULT CFormStockDocHeader::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // Menu items and button clicks come with code 0, accelerators with 1; higher notification
    // codes go to the base class.
    if (HIWORD(wParam) <= 1) {
        if (id == IDOK && (m_activation & 1)) {
            // Cleared only on success, so after a refused target the next OK runs the whole check
            // again.
            if (ConfirmNew()) m_activation = 0;
            return 1;
        }
        if (id == IDOK || id == IDCANCEL) {
            (void)CloseDetailForm(this, id);
            return 1;
        }
    }
    return CFormWnd::OnCommand(wParam, lParam);
}
