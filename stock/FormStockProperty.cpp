/*
 * Shows and edits the stock record that the stock module's HeaderCursor stands on. ShowRecord
 * places the cursor and opens the form, and ExchangeData carries the fields between record and
 * controls in both directions. The owner is handled in the controls first: ticking the box, typing
 * an id or choosing a client changes the owner edit and refreshes the address, and the record gets
 * the id when ExchangeData saves.
 */
#include "stock/FormStockProperty.h"

#include "clients/FormClientSelect.h"
#include "database/Recordset.h"
#include "foundation/DX.h"
#include "foundation/PropertyString.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FrameworkState.h"
#include "resources/GridIds.h"
#include "resources/StockForms2Ids.h"
#include "stock/FormStockDocList.h"
#include "stock/ModStock.h"
#include "tables/ClientTables.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CFormStockProperty, CFormWnd);

namespace {

using Stock = CDbfStock;
constexpr unsigned kFormStyle = 0x800A001;

CRecordsetMaster& Stocks() { return StockModule().HeaderCursor; }

bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The extra character is room for the terminating null; a missing or empty control gives an empty
// string.
CString ControlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    const int length = control ? GetWindowTextLengthW(control) : 0;
    if (length <= 0) return CString();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(control, text.data(), length + 1);
    return CString(text.c_str());
}

}  // namespace

CFormStockProperty g_formStockProperty;

CFormStockProperty::CFormStockProperty() : CFormWnd(IDD_STOCK_PROPERTY, kFormStyle, IDM_BACK_OK_BAR) {
    StampClassRecord();
    m_contextName = "form_stock_property";
}

void* const* CFormStockProperty::GetDependentTable(int kind) {
    return kind == kRecordsets ? StockDocumentCursors() : nullptr;
}

// Searches only when the cursor is not already on the key. A key that is not found returns 0 and
// opens nothing.
int CFormStockProperty::ShowRecord(const wchar_t* key) {
    CRecordsetMaster& stocks = Stocks();
    const bool there = stocks.IsOnRow() && stocks.GetField(Stock::kIdStock).GetText().Equals(key ? key : L"");
    if (!there && !stocks.Find(key ? key : L"", ColumnKey(Stock::kIdStock))) return 0;
    return g_mainFrameForm ? g_mainFrameForm->Navigate(this, 0, nullptr) : 0;
}

int CFormStockProperty::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CRecordsetMaster& stocks = Stocks();
    CDX dx(m_hWnd, direction);
    const bool loading = !dx.IsSaving();
    stocks.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_STOCK_PROP_ID), Stock::kIdStock);
    stocks.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_STOCK_PROP_LABEL), Stock::kLabel);
    stocks.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_STOCK_PROP_COMMENT), Stock::kComment);
    // The owner client's id lives in the stock's IdDoc column.
    stocks.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_STOCK_PROP_OWNER), Stock::kIdDoc);
    if (stocks.IsOnRow()) {
        CPropertyString kinds;
        (void)kinds.LoadString(g_hInstance, IDS_STOCK_TYPES);
        CString type = stocks.GetField(Stock::kType).GetText();
        const CString before = type;
        dx.ExchangeComboFlag(GetDlgItem(m_hWnd, IDC_STOCK_PROP_TYPE), kinds, 0, type);
        // The type goes to the record by hand, cut to its first character, so SetChanged has to
        // tell dx about it; otherwise a change of the type alone would not reach UpdateIfExchanged
        // as a change.
        if (!loading && !type.Equals(before.Text())) {
            stocks.GetField(Stock::kType).SetText(CString(type.Text(), type.Length() > 0 ? 1 : 0).Text());
            dx.SetChanged();
        }
    }
    if (loading) {
        // The tick is not stored: it follows from whether the record has an owner id.
        CheckDlgButton(m_hWnd, IDC_STOCK_PROP_OWNED,
                       stocks.IsOnRow() && !stocks.GetField(Stock::kIdDoc).GetText().IsEmpty() ? BST_CHECKED : BST_UNCHECKED);
        ShowOwnerAddress();
        return 1;
    }
    // With no current row there is nothing to save, and that counts as success.
    if (!stocks.IsOnRow()) return 1;
    return stocks.UpdateIfExchanged(dx) ? 1 : 0;
}

// Takes the id from the control and not from the record, so an owner not yet saved shows too. A
// cursor of its own leaves other client cursors where they are; an empty or unknown id clears the
// address.
void CFormStockProperty::ShowOwnerAddress() {
    if (!m_hWnd) return;
    const CString idClient = ControlText(m_hWnd, IDC_STOCK_PROP_OWNER);
    CString address;
    CRecordsetMaster clients(&g_dbfClient);
    if (!idClient.IsEmpty() && clients.Find(idClient.Text(), ColumnKey(CDbfClient::kIdClient))) {
        address.Format(L"%s\r\n%s\r\n%s %s", clients.GetField(CDbfClient::kName).GetText().Text(),
                       clients.GetField(CDbfClient::kStreet).GetText().Text(),
                       clients.GetField(CDbfClient::kZip).GetText().Text(),
                       clients.GetField(CDbfClient::kCity).GetText().Text());
    }
    SetDlgItemTextW(m_hWnd, IDC_STOCK_PROP_ADDRESS, address.Text());
}

void CFormStockProperty::OnOwnerToggled() {
    if (IsChecked(m_hWnd, IDC_STOCK_PROP_OWNED)) {
        CFormClientSelect chooser(1, 0);
        CString chosen;
        if (chooser.RunModalOverMainWindow() == 1 && chooser.m_clients.IsOnRow())
            chosen = chooser.m_clients.GetField(CDbfClient::kIdClient).GetText();
        // Cancelling the chooser, or leaving it without a client, takes the tick back and leaves
        // the owner edit as it was.
        if (chosen.IsEmpty()) {
            CheckDlgButton(m_hWnd, IDC_STOCK_PROP_OWNED, BST_UNCHECKED);
        } else {
            SetDlgItemTextW(m_hWnd, IDC_STOCK_PROP_OWNER, chosen.Text());
            CheckDlgButton(m_hWnd, IDC_STOCK_PROP_OWNED, BST_CHECKED);
        }
    } else {
        SetDlgItemTextW(m_hWnd, IDC_STOCK_PROP_OWNER, L"");
    }
    ShowOwnerAddress();
}

LRESULT CFormStockProperty::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_STOCK_PROP_OWNER && code == EN_KILLFOCUS) {
        ShowOwnerAddress();
        return 1;
    }
    if (code <= 1) {
        switch (id) {
        case IDC_STOCK_PROP_OWNED:
            OnOwnerToggled();
            return 1;
        case IDOK:
        case IDCANCEL:
            (void)CloseDetailForm(this, id);
            return 1;
        case kCmdFirstRecord:
        case kCmdPreviousRecord:
        case kCmdNextRecord:
        case kCmdLastRecord:
            // Turns the command into a letter by its distance from kCmdFirstRecord: that one gives
            // A, an id one higher gives B.
            MoveDetailRecord(this, &Stocks(), static_cast<wchar_t>(L'A' + (id - kCmdFirstRecord)));
            return 1;
        default:
            break;
        }
    }
    return CFormWnd::OnCommand(wParam, lParam);
}
