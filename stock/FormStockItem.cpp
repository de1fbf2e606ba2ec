/*
 * Lets the user book or take off an amount on the current line of the stock document module.
 * Activate derives what may be edited from the current document rule, ExchangeData fills the
 * controls from the detail cursor and the product table, and OnCommand sends both action buttons
 * through ApplyAmount. The line itself is changed by the stockdoc functions; this code supplies
 * the typed text, the cursor and the rule flags. The four global instances differ by their kind,
 * which selects wording and sounds, while permissions come from the current document.
 */
#include "stock/FormStockItem.h"

#include <mmsystem.h>

#include <cwchar>
#include <string>

#include "app/Configuration.h"
#include "app/FormSoundSettings.h"
#include "database/Recordset.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FrameworkState.h"
#include "products/ProductServices.h"
#include "resources/StockFormIds.h"
#include "stock/ModStock.h"
#include "stock/StockDocRules.h"
#include "stock/StockDocumentActions.h"
#include "tables/DbfConfig.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CFormStockItem, CFormWnd);

namespace {

using Line = CDbfStockIODetail;
constexpr unsigned kItemStyle = 0x800A001;
constexpr int kMenuId = 79;
constexpr int kProductPackaging = 14;

struct Labels {
    const wchar_t* action;
    const wchar_t* amount;
    const wchar_t* entered;
};

// Moves have no case of their own and take the stock-out wording through the default.
Labels LabelsOf(int kind) {
    switch (kind) {
    case stockdoc::kIn: return {L"Naskladnit", L"Naskladnit:", L"Naskladněno:"};
    case stockdoc::kInventory: return {L"Započítat", L"Započítat:", L"Započteno:"};
    default: return {L"Vyskladnit", L"Vyskladnit:", L"Vyskladněno:"};
    }
}

// Returns the whole text of a control, or an empty string when the dialog has no such control. The
// buffer holds one character more than the reported length because GetWindowTextW counts the
// terminator in its limit.
CString ControlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    const int length = control ? GetWindowTextLengthW(control) : 0;
    std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
    if (control) GetWindowTextW(control, buffer.data(), length + 1);
    return CString(buffer.c_str());
}

CString Number(double value) { return stockdoc::DecimalText(value, 2); }

}  // namespace

CFormStockItem g_formStockInItem(stockdoc::kIn, "stock_in_item");
CFormStockItem g_formStockOutItem(stockdoc::kOut, "stock_out_item");
CFormStockItem g_formStockMoveItem(stockdoc::kMove, "stock_move_item");
CFormStockItem g_formInventoryItem(stockdoc::kInventory, "inventory_item");

// The result is negative because Windows then reads it as character height instead of cell height.
// 8 points at 100 percent give 76800 / 100 = 768, then 768 / 72 = 10, so -10; at 125 percent the
// same 8 points give -13. Multiplying before dividing keeps the truncation small.
int BoldItemFontHeight(int points, unsigned dpiPercent) {
    return -(points * static_cast<int>(dpiPercent) * 96 / 100 / 72);
}

// The caller owns the returned font and has to delete it.
HFONT CreateBoldItemFont() {
    const CString face(GetConfigValue(kConfigFontRecordset, L"Tahoma", 1));
    const CString size(GetConfigValue(kConfigFontRecordset, L"8", 2));
    int points = static_cast<int>(std::wcstol(size.Text(), nullptr, 10));
    // wcstol yields 0 for text without a leading number, so an unreadable or negative size falls
    // back to 8 points.
    if (points <= 0) points = 8;
    LOGFONTW font = {};
    font.lfHeight = BoldItemFontHeight(points, g_dpiPercent ? g_dpiPercent : 100);
    font.lfWeight = FW_BOLD;
    font.lfCharSet = DEFAULT_CHARSET;
    // The structure was zeroed and at most LF_FACESIZE - 1 characters are copied, so a face name
    // that is too long is cut but still terminated.
    wcsncpy(font.lfFaceName, face.Text(), LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

CFormStockItem::CFormStockItem(int kind, const char* contextName)
    : CFormWnd(IDD_STOCK_ITEM, kItemStyle, kMenuId), m_kind(kind) {
    StampClassRecord();
    m_contextName = contextName;
}

INT_PTR CFormStockItem::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    // WM_SETFONT does not pass ownership to the control, so the form keeps the font in m_boldFont
    // for as long as the name control may draw with it.
    m_boldFont.Reset(CreateBoldItemFont());
    if (m_boldFont.Get())
        SendDlgItemMessageW(m_hWnd, IDC_STOCK_ITEM_NAME, WM_SETFONT, reinterpret_cast<WPARAM>(m_boldFont.Get()), TRUE);
    const Labels labels = LabelsOf(m_kind);
    SetDlgItemTextW(m_hWnd, IDC_STOCK_ITEM_APPLY, labels.action);
    SetDlgItemTextW(m_hWnd, IDC_STOCK_ITEM_AMOUNT_LABEL, labels.amount);
    SetDlgItemTextW(m_hWnd, IDC_STOCK_ITEM_ENTERED_LABEL, labels.entered);
    if (m_kind == stockdoc::kInventory)
        for (int id : {IDC_STOCK_ITEM_REQUIRED, IDC_STOCK_ITEM_REQUIRED_LABEL, IDC_STOCK_ITEM_REST_LABEL, IDC_STOCK_ITEM_REST})
            ShowWindow(GetDlgItem(m_hWnd, id), SW_HIDE);
    return result;
}

// Refuses to show the form when no document header is current, since the rule and the line would
// have nothing to refer to.
int CFormStockItem::Activate(CFormWnd* previous, unsigned flags) {
    CModStock& docs = StockDocumentsModule();
    if (!docs.HeaderCursor.IsOnRow()) return 0;
    const unsigned rule = CurrentStockDocRule().detailFlags;
    // The add right counts only when bit 0 of flags is set, while the change right counts on its
    // own. With kAdd alone, flags 1 makes the amount editable and flags 0 leaves it read-only.
    const bool editable = ((flags & 1) && (rule & stockdoc::kAdd)) || (rule & stockdoc::kChange);
    if (m_hWnd) {
        SendMessageW(m_hWnd, DM_SETDEFID, IDC_STOCK_ITEM_APPLY, 0);
        // The buttons also need the form's own change mode; the amount field follows the document
        // rule alone.
        const BOOL buttons = editable && (m_mode & kModeChange);
        EnableWindow(GetDlgItem(m_hWnd, IDC_STOCK_ITEM_APPLY), buttons);
        EnableWindow(GetDlgItem(m_hWnd, IDC_STOCK_ITEM_CANCEL), buttons);
        SendDlgItemMessageW(m_hWnd, IDC_STOCK_ITEM_AMOUNT, EM_SETREADONLY, editable ? FALSE : TRUE, 0);
    }
    if (!CFormWnd::Activate(previous, flags)) return 0;
    if (m_hWnd) {
        // Focus is set after the base activation, and the old amount is selected whole so that
        // typing replaces it.
        HWND amount = GetDlgItem(m_hWnd, IDC_STOCK_ITEM_AMOUNT);
        SetFocus(amount);
        SendMessageW(amount, EM_SETSEL, 0, -1);
    }
    return 1;
}

// Direction 1 reads the amount from the control; other values fill the controls from the line and
// its product.
int CFormStockItem::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CRecordsetMaster& line = StockDocumentsModule().DetailCursor;
    if (direction == 1) {
        const CString typed = ControlText(m_hWnd, IDC_STOCK_ITEM_AMOUNT);
        wchar_t* end = nullptr;
        const long value = std::wcstol(typed.Text(), &end, 10);
        // Text without a leading number keeps the previous amount: "12 ks" gives 12, while "abc"
        // changes nothing.
        if (end != typed.Text()) m_amount = static_cast<int>(value);
        return 1;
    }
    SetDlgItemInt(m_hWnd, IDC_STOCK_ITEM_AMOUNT, static_cast<UINT>(m_amount), TRUE);
    const CString product = line.IsOnRow() ? line.GetField(Line::kIdProduct).GetText() : CString();
    // The lookup sets its criterion on a local cursor over the product table, not on
    // SharedProductCursor, which other code uses too.
    CRecordsetMaster products(SharedProductCursor.Table());
    products.SetCriteria(CDbfProduct::kIdProduct, std::make_unique<CCriteriaString>(product.Text(), CCriteria::kEqual), 0, true);
    if (!product.IsEmpty() && products.MoveFirst(true)) {
        SetDlgItemTextW(m_hWnd, IDC_STOCK_ITEM_NAME, products.GetField(CDbfProduct::kName).GetText().Text());
        SetDlgItemTextW(m_hWnd, IDC_STOCK_ITEM_EAN, products.GetField(CDbfProduct::kCode).GetText().Text());
        SetDlgItemTextW(m_hWnd, IDC_STOCK_ITEM_UNIT, products.GetField(kProductPackaging).GetText().Text());
    } else {
        SetDlgItemTextW(m_hWnd, IDC_STOCK_ITEM_NAME, L"");
        SetDlgItemTextW(m_hWnd, IDC_STOCK_ITEM_EAN, L"");
    }
    // Without a current line both quantities count as zero, so the fields are still filled.
    const double required = line.IsOnRow() ? line.GetField(Line::kReqPcs).GetDouble() : 0;
    const double entered = line.IsOnRow() ? line.GetField(Line::kStockPcs).GetDouble() : 0;
    SetDlgItemTextW(m_hWnd, IDC_STOCK_ITEM_REQUIRED, Number(required).Text());
    SetDlgItemTextW(m_hWnd, IDC_STOCK_ITEM_ENTERED, Number(entered).Text());
    bool extra = false;
    // RemainingText also reports through extra whether more was entered than required, and that
    // picks the label beside the figure.
    const CString rest = stockdoc::RemainingText(required, entered, &extra);
    CString label;
    label.LoadResourceText(g_hInstance, extra ? IDS_STOCK_EXTRA : IDS_STOCK_REMAINING);
    SetDlgItemTextW(m_hWnd, IDC_STOCK_ITEM_REST_LABEL, label.Text());
    SetDlgItemTextW(m_hWnd, IDC_STOCK_ITEM_REST, rest.Text());
    return 1;
}

// Reads the control again, so the result does not depend on an earlier ExchangeData(1). Whether
// the line may take the amount is decided in ApplyItemAmount from the rule flags.
int CFormStockItem::ApplyAmount(int cancel) {
    m_amount = stockdoc::ParseItemAmount(ControlText(m_hWnd, IDC_STOCK_ITEM_AMOUNT).Text());
    return stockdoc::ApplyItemAmount(StockDocumentsModule().DetailCursor, m_amount, cancel != 0,
                                     CurrentStockDocRule().detailFlags);
}

LRESULT CFormStockItem::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // The high word is 0 for a menu item or a button click and 1 for an accelerator; other
    // notifications, such as edits in the amount field, go to the base class.
    if (HIWORD(wParam) <= 1) {
        if (id == IDOK || id == IDCANCEL) {
            (void)CloseDetailForm(this, id);
            return 1;
        }
        if (id == IDC_STOCK_ITEM_APPLY || id == IDC_STOCK_ITEM_CANCEL) {
            const bool cancel = id == IDC_STOCK_ITEM_CANCEL;
            // A refused amount leaves the form open with its text, and no sound is played.
            if (ApplyAmount(cancel ? 1 : 0)) {
                PlayProgramSound(nullptr);
                // Each kind has two consecutive sound resources: with a base of 500, booking would
                // play 500 and taking off 501. Both close the form with IDOK, as both have changed
                // the line.
                const int sound = GetStockDocKindInfo(m_kind).soundBase + (cancel ? 1 : 0);
                PlayProgramSound(MAKEINTRESOURCEW(sound));
                (void)CloseDetailForm(this, IDOK);
            }
            return 1;
        }
    }
    return CFormWnd::OnCommand(wParam, lParam);
}
