/*
 * Runs the product detail form, a tabbed window whose pages edit the current row of
 * g_rsProductList. The detail, unit, group and comment pages share one cycle: ExchangeData(0)
 * fills the controls from the row, and ExchangeData(1) writes back the fields that differ and
 * updates the row once if something changed. Storing needs a current row and CanChange; otherwise
 * it does nothing and still reports success. The detail, unit and group pages pass closing,
 * stepping and scanned codes up to the form, which then adds or removes the tabs that depend on
 * the product: its user fields and its set.
 */
#include "products/FormProductDetail.h"

#include <commctrl.h>

#include <string>

#include "app/CommandBarButtons.h"
#include "app/ModUserField.h"
#include "database/SettingValue.h"
#include "foundation/AppName.h"
#include "foundation/DX.h"
#include "foundation/Seams.h"
#include "framework/DetailCommand.h"
#include "framework/FormOptions.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "products/FormProductGroupFrame.h"
#include "products/FormProductSelect.h"
#include "products/FormProductSet.h"
#include "products/ProductDetailRules.h"
#include "products/ProductIdSettings.h"
#include "resources/ProductFormIds.h"
#include "resources/StringIds.h"
#include "tables/DbfGroup.h"
#include "tables/ProductTables.h"
#include "tables/SharedLookups.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormProductDetail, CFormSwitchWnd);

using namespace productdetail;

namespace {

constexpr unsigned kDetailStyle = 0x90FA000;
constexpr int kMenuId = 79;
// Command bar: first, previous, next, last.
constexpr unsigned kButtons = 0x1E0;
constexpr unsigned kSeparators = 0x10;

// Product columns the pages bind.
enum : int {
    // These are positions in the product table, passed to GetField beside CDbfProduct's own
    // constants, so they have to follow that table's column order.
    kPackaging = 14, kWeightPerUnit = 19, kNickname = 20, kEuPrice = 22, kPicture = 23, kComment = 24,
    kDateStart = 25, kDateEnd = 26, kNoDiscount = 27, kPriceListOnly = 28, kAddOrderPcs = 30,
};
constexpr int kPackagingLimit = 8;

// Ties each flag check box to its bit. Reading, showing and enabling the boxes all loop over this
// table, and a box missing here would be left out of the mask that goes into the stored flags.
const struct {
    int controlId;
    unsigned box;
} kFlagBoxes[] = {
    {IDC_PRODUCT_FLAG_B, kBoxB}, {IDC_PRODUCT_FLAG_S, kBoxS}, {IDC_PRODUCT_FLAG_V, kBoxV},
    {IDC_PRODUCT_FLAG_T, kBoxT}, {IDC_PRODUCT_FLAG_M, kBoxM}, {IDC_PRODUCT_FLAG_R, kBoxR},
    {IDC_PRODUCT_FLAG_I, kBoxI}, {IDC_PRODUCT_FLAG_X, kBoxX}, {IDC_PRODUCT_FLAG_C, kBoxC},
};

// An edit added here is handled everywhere at once: its length limit, its read-only state, its
// loading and its storing.
const struct {
    int controlId;
    int column;
} kDetailEdits[] = {
    {IDC_PRODUCT_ID, CDbfProduct::kIdProduct}, {IDC_PRODUCT_NAME, CDbfProduct::kName}, {IDC_PRODUCT_NICKNAME, kNickname},
};

// The last number of each entry is the page's order; the set and user-field pages are inserted
// later with order values of their own. The form pointers are filled in by the constructor.
SwitchPage g_detailPages[CFormProductDetail::kPageCount] = {
    {0, 0, nullptr, nullptr, nullptr, 10}, {0, 0, nullptr, nullptr, nullptr, 20}, {0, 0, nullptr, nullptr, nullptr, 30},
    {0, 0, nullptr, nullptr, nullptr, 40}, {0, 0, nullptr, nullptr, nullptr, 50}, {0, 0, nullptr, nullptr, nullptr, 60},
    {0, 0, nullptr, nullptr, nullptr, 70}, {0, 0, nullptr, nullptr, nullptr, 80},
};
SwitchPageTable g_detailTable = {kDetailStyle, IDD_PRODUCT_GROUP_FRAME, kMenuId, IDC_PRODUCT_GROUP_FRAME_TABS,
                                 IDS_PRODUCT_DETAIL_PAGES, 0, 0, CFormProductDetail::kPageCount, g_detailPages};

// The form has no recordset of its own, so stepping or finding a product here moves
// g_rsProductList for its other users as well.
CRecordsetMaster& Product() { return g_rsProductList; }
CFormProductDetail& Detail() { return g_formProductDetail; }

// An unknown column gives 0, which does not block typing: EM_LIMITTEXT takes 0 as the largest
// length the control allows.
int ColumnWidth(int column) {
    const TABLE_DEFINITION* d = g_dbfProduct.Definition();
    return d && column < d->fieldCount ? d->layout.descriptors[column].length : 0;
}

// Stores the text in the product's column when it differs; true when it did.
bool PutText(int column, const std::wstring& text) {
    // Callers gather the results with |=, which, unlike ||, still runs each Put after one has
    // returned true; a false from all of them spares the row an update.
    CField& field = Product().GetField(column);
    if (field.GetText().Equals(text.c_str())) return false;
    field.SetText(text.c_str());
    return true;
}

// A number typed into an edit ("," as the decimal point too); an empty edit is 0.
bool PutNumber(int column, const std::wstring& typed) {
    // A copy is needed because ParseDouble gets a writable buffer while the typed text is const.
    std::wstring text = typed;
    const double value = text.empty() ? 0.0 : ParseDouble(text.data());
    CField& field = Product().GetField(column);
    // The values are compared, not their spelling: "1,5" typed over a stored 1.5 is no change and
    // leaves the row alone.
    if (field.GetDouble() == value) return false;
    field.SetDouble(value);
    return true;
}

// The column is brought to 1 or 0. A stored 2, for example, shows as ticked and becomes 1 when the
// page is next stored.
bool PutCheck(int column, HWND page, int controlId) {
    const int ticked = IsDlgButtonChecked(page, controlId) == BST_CHECKED ? 1 : 0;
    CField& field = Product().GetField(column);
    if (field.GetInt() == ticked) return false;
    field.SetInt(ticked);
    return true;
}

// A missing or invalid date has to be shown as none; otherwise the picker would keep the previous
// product's date and PutDate would store it on this one.
void ShowDate(HWND page, int controlId, int column) {
    HWND picker = GetDlgItem(page, controlId);
    if (!picker) return;
    const CDateTime& value = Product().GetField(column).GetDateTime();
    if (value.IsValid() && IsValidSystemTime(value.Time())) {
        SYSTEMTIME t = value.Time();
        DateTime_SetSystemtime(picker, GDT_VALID, &t);
    } else {
        DateTime_SetSystemtime(picker, GDT_NONE, nullptr);
    }
}

bool PutDate(HWND page, int controlId, int column) {
    HWND picker = GetDlgItem(page, controlId);
    if (!picker) return false;
    CDateTime chosen;
    const bool valid = chosen.ReadFromPicker(picker) == GDT_VALID;
    CField& field = Product().GetField(column);
    const CDateTime& stored = field.GetDateTime();
    // A picker without a date clears the column; if the column holds no valid date already,
    // nothing has changed.
    if (!valid) {
        if (!stored.IsValid()) return false;
        field.SetText(L"");
        return true;
    }
    // Only the day is compared, so a stored date with a time of day, such as 14:30, keeps that
    // time as long as the picker shows the same day.
    if (stored.IsValid() && stored.Time().wYear == chosen.Time().wYear && stored.Time().wMonth == chosen.Time().wMonth &&
        stored.Time().wDay == chosen.Time().wDay)
        return false;
    // The picker hands over a time of day along with the date; it is cut to midnight so that the
    // column gets a plain day.
    SYSTEMTIME day = chosen.Time();
    day.wHour = day.wMinute = day.wSecond = day.wMilliseconds = 0;
    field.SetDateTime(CDateTime::FromSystemTime(day));
    return true;
}

// Fills a drop-down list with a code list's names (an empty first item) and keeps the codes.
void FillCodeCombo(HWND combo, CDatabaseFile* table, int keyColumn, int nameColumn, std::vector<CString>& codes) {
    // Item k of the combo belongs to codes[k], and the other two combo helpers rely on it. The
    // combo must therefore not sort its items itself, since the rows are added in key order and
    // not by name.
    codes.clear();
    if (!combo) return;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L""));
    codes.push_back(CString());
    if (!table || !table->IsOpen()) return;
    // A recordset of its own walks the table, so the current rows of the shared recordsets stay
    // where they are.
    CRecordsetMaster rows(table);
    if (rows.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) < 0) return;
    rows.SortSlotByColumn(0, ColumnKey(keyColumn), 0);
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rows.GetField(nameColumn).GetText().Text()));
        codes.push_back(rows.GetField(keyColumn).GetText());
    }
}

// The position found in codes is also the combo index, because FillCodeCombo adds to both in step;
// an empty code selects the empty first item.
void SelectCode(HWND combo, const std::vector<CString>& codes, const CString& code) {
    int chosen = 0;
    for (size_t k = 0; k < codes.size(); ++k)
        if (codes[k].Equals(code.Text())) chosen = static_cast<int>(k);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

// The code of the combo's choice; false when nothing is chosen.
bool ChosenCode(HWND combo, const std::vector<CString>& codes, CString& code) {
    // CB_GETCURSEL gives -1 when nothing is chosen. For a missing combo SendMessageW returns 0,
    // but FillCodeCombo has left codes empty then, so the size check still answers false. False
    // tells the caller to leave the column alone, while true with an empty code clears it.
    const LRESULT chosen = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (chosen < 0 || static_cast<size_t>(chosen) >= codes.size()) return false;
    code = codes[static_cast<size_t>(chosen)];
    return true;
}

// Closing, stepping and scanned codes are the detail form's, whichever page has them.
bool IsDetailCommand(WPARAM wParam) { return DetailCommand::Read(wParam).IsCloseOrStep(); }

void SetTitle(const wchar_t* text) {
    if (g_mainFrameForm && g_mainFrameForm->m_hWnd && text) SetWindowTextW(g_mainFrameForm->m_hWnd, text);
}

}  // namespace

CFormProductDetail g_formProductDetail;

// Returns a reference, so callers can set the price list's ID through it as well as read it. It
// starts out empty and, being a function's static, is built on first use whatever the start-up
// order.
CString& StockValuationPriceList() {
    static CString idPriceList;
    return idPriceList;
}

CFormProductDetail::CFormProductDetail() : CFormSwitchWnd(&g_detailTable), m_userFields(&g_udfProduct) {
    StampClassRecord();
    m_contextName = "form_product_detail";
    // This order has to match g_detailPages, which gives each position its order value, and the
    // tab names in IDS_PRODUCT_DETAIL_PAGES.
    CFormWnd* pages[kPageCount] = {&m_detail, &m_unit, &m_group, &m_barCode, &m_picture, &m_comment, &m_stock, &m_priceList};
    for (int i = 0; i < kPageCount; ++i) g_detailPages[i].form = pages[i];
}

CFormProductDetail::~CFormProductDetail() {
    // The pages are members and are destroyed before the base class destructor runs, so the static
    // table must not point at them any longer.
    for (SwitchPage& page : g_detailPages) page.form = nullptr;
}

void* const* CFormProductDetail::GetDependentTable(int kind) {
    // The array is filled once, on the first call, with the address of that object's bar-code
    // recordset; this fits a program with a single detail form.
    static void* recordsets[] = {&g_rsProductList, &g_udfProduct.Values(), &m_barCode.m_codes, nullptr};
    return kind == kRecordsets ? recordsets : nullptr;
}

INT_PTR CFormProductDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormSwitchWnd::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    return result;
}

// Tab positions shift as the set and user-field pages come and go, so a page is found by its form
// and not by a fixed number; -1 means it has no tab now.
int CFormProductDetail::FindPageTab(const CFormWnd* form) {
    const int count = GetPageCount();
    for (int i = 0; i < count; ++i) {
        SwitchPage* page = GetPage(i);
        if (page && page->form == form) return i;
    }
    return -1;
}

// The tab is removed even when it is to be shown, so calling this twice with true still leaves a
// single set page. Without a window nothing is done.
void CFormProductDetail::UpdateSetPage(bool show) {
    if (!m_hWnd) return;
    const int tab = FindPageTab(&g_formProductSet);
    if (tab >= 0) RemovePage(tab);
    if (!show) return;
    CString caption;
    caption.LoadResourceText(g_hInstance, IDS_PRODUCT_SET_PAGE);
    (void)InsertPage(0, caption.Text(), &g_formProductSet, nullptr, 0, nullptr, kSetPageOrder);
}

// The product's own tabs are brought up to date before the base class activates the form.
// FindSharedProduct also puts SharedProductCursor on this product, as the unit page may have moved
// it to another one.
int CFormProductDetail::Activate(CFormWnd* previous, unsigned flags) {
    if (m_hWnd) {
        // The pages that come and go with the product: its user fields and its components.
        if (Product().IsOnRow()) (void)FindSharedProduct(Product().GetField(CDbfProduct::kIdProduct).GetText().Text());
        (void)m_userFields.UpdatePage(this, kUserFieldPageOrder, nullptr, nullptr);
        // Without a current row the condition is false and the set page is taken away.
        UpdateSetPage(Product().IsOnRow() && ShowsSetPage(Product().GetField(CDbfProduct::kFlags).GetText().Text()));
    }
    return CFormSwitchWnd::Activate(previous, flags);
}

int CFormProductDetail::ExchangeData(int direction) {
    // Loading puts the product's name into the main window's title, unless the form's Options
    // contain the letter F; storing gives the main frame its own title back. Validate and
    // ShowRecord store through the base class instead, which leaves the title alone.
    if (!direction) {
        CString* options = GetSettingText(L"Options");
        if ((!options || options->FindChar(L'F') < 0) && Product().IsOnRow())
            SetTitle(Product().GetField(CDbfProduct::kName).GetText().Text());
    } else if (g_mainFrameForm) {
        if (CString* title = GetFormTitle(g_mainFrameForm)) SetTitle(title->Text());
    }
    return CFormSwitchWnd::ExchangeData(direction);
}

int CFormProductDetail::Validate() {
    // What was typed on the page counts: the row is checked as it will be stored.
    if (m_hWnd) (void)CFormSwitchWnd::ExchangeData(1);
    const bool onRow = Product().IsOnRow();
    const CString id = onRow ? Product().GetField(CDbfProduct::kIdProduct).GetText() : CString();
    const CString name = onRow ? Product().GetField(CDbfProduct::kName).GetText() : CString();
    // The result is the resource ID of the message to show as well as the verdict: 0 means that
    // nothing is missing. With no current row there is nothing to check, and the base class
    // decides.
    const unsigned missing = onRow ? MissingField(id.Text(), name.Text()) : 0;
    if (!missing) return CFormSwitchWnd::Validate();
    CString text, caption;
    text.LoadResourceText(g_hInstance, missing);
    caption.LoadResourceText(g_hInstance, IDS_ERROR_CAPTION);
    seams::ShowMessageBox(m_hWnd, text.Text(), caption.Text(), MB_OK | MB_ICONERROR);
    return 0;
}

// Returns 1 only when the product was found and the main frame accepted the navigation. The key is
// an IDProduct value.
int CFormProductDetail::ShowRecord(const wchar_t* key) {
    if (!key || !Product().Table() || !g_mainFrameForm) return 0;
    // While the form shows a product, its pages hold that product's edits: they are stored on it
    // before the recordset moves, and the pages show the new product before anything can save
    // them again (the old texts would otherwise land on the new row).
    const bool shown = m_hWnd && IsWindowVisible(m_hWnd);
    // A search that fails may leave the recordset on another row, so the bookmark brings back the
    // product the pages are showing.
    const CBookmark before = Product().GetBookmark();
    if (shown && Product().IsOnRow()) (void)CFormSwitchWnd::ExchangeData(1);
    if (!Product().Find(key, ColumnKey(CDbfProduct::kIdProduct), CRecordset::kFindInSlot | (1u << 16))) {
        (void)Product().SetBookmark(before);
        return 0;
    }
    if (shown) {
        (void)m_userFields.UpdatePage(this, kUserFieldPageOrder, nullptr, nullptr);
        // The tabs are settled before ExchangeData(0) runs, so the refill meets the pages of the
        // new product. That call is this class's own version and renews the window title too.
        UpdateSetPage(ShowsSetPage(Product().GetField(CDbfProduct::kFlags).GetText().Text()));
        (void)ExchangeData(0);
    }
    return g_mainFrameForm->Navigate(this, 128, nullptr) ? 1 : 0;
}

LRESULT CFormProductDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (wParam == kCmdScannedText) {
        // A scanned code belongs to the bar-code page while it is shown.
        if (GetPage(-1) && GetPage(-1)->form == &m_barCode)
            (void)m_barCode.TakeScannedCode(reinterpret_cast<const wchar_t*>(lParam));
        // The scan counts as handled on the other pages as well, so it does not go on to the base
        // class.
        return 1;
    }
    const DetailCommand command = DetailCommand::Read(wParam);
    if (!HandleDetailCommand(this, &Product(), command)) return CFormSwitchWnd::OnCommand(wParam, lParam);
    // HandleDetailCommand has already moved the recordset here, so the tabs are chosen by the new
    // row. A close needs no such refresh.
    if (command.IsStep() && m_hWnd) {
        // The next product may have user fields or a set where this one had none.
        (void)m_userFields.UpdatePage(this, kUserFieldPageOrder, nullptr, nullptr);
        UpdateSetPage(Product().IsOnRow() && ShowsSetPage(Product().GetField(CDbfProduct::kFlags).GetText().Text()));
    }
    return 1;
}

// ---- "Detail" -----------------------------------------------------------------------------

CFormProductDetail::CFormDetail::CFormDetail() : CFormWnd(IDD_PRODUCT_DETAIL, 0, 0) {
    m_mode |= kModeFollowParent;
    m_contextName = "form_product_detail_detail";
}

INT_PTR CFormProductDetail::CFormDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    for (const auto& e : kDetailEdits) SendDlgItemMessageW(m_hWnd, e.controlId, EM_LIMITTEXT, ColumnWidth(e.column), 0);
    SendDlgItemMessageW(m_hWnd, IDC_PRODUCT_PACKAGING, CB_LIMITTEXT, kPackagingLimit, 0);
    return result;
}

// Reads the ticks from the controls and not from the stored flags, so clicks that are not saved
// yet count. Enabling, kind clicks and storing all start from this mask.
unsigned CFormProductDetail::CFormDetail::CheckedBoxes() const {
    unsigned checked = 0;
    for (const auto& f : kFlagBoxes)
        if (IsDlgButtonChecked(m_hWnd, f.controlId) == BST_CHECKED) checked |= f.box;
    return checked;
}

void CFormProductDetail::CFormDetail::ShowBoxes(unsigned checked, bool enableI, bool enableX) {
    for (const auto& f : kFlagBoxes) CheckDlgButton(m_hWnd, f.controlId, (checked & f.box) ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(m_hWnd, IDC_PRODUCT_FLAG_I), enableI);
    EnableWindow(GetDlgItem(m_hWnd, IDC_PRODUCT_FLAG_X), enableX);
}

// The controls open for editing only if the caller asks for it, the form allows changes and there
// is a row. Edits become read-only rather than disabled, so their text can still be selected and
// copied; combos, pickers and boxes are disabled.
void CFormProductDetail::CFormDetail::EnableControls(int enable) {
    if (!m_hWnd) return;
    const bool change = enable && Detail().CanChange() && Product().IsOnRow();
    for (const auto& e : kDetailEdits) SendDlgItemMessageW(m_hWnd, e.controlId, EM_SETREADONLY, change ? FALSE : TRUE, 0);
    for (int id : {IDC_PRODUCT_PACKAGING, IDC_PRODUCT_VAT, IDC_PRODUCT_DATE_START, IDC_PRODUCT_DATE_END})
        EnableWindow(GetDlgItem(m_hWnd, id), change);
    for (const auto& f : kFlagBoxes)
        if (f.box != kBoxI && f.box != kBoxX) EnableWindow(GetDlgItem(m_hWnd, f.controlId), change);
    const BoxState state = Loaded(CheckedBoxes(), change);
    EnableWindow(GetDlgItem(m_hWnd, IDC_PRODUCT_FLAG_I), state.enableI);
    EnableWindow(GetDlgItem(m_hWnd, IDC_PRODUCT_FLAG_X), state.enableX);
}

LRESULT CFormProductDetail::CFormDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (IsDetailCommand(wParam) || wParam == kCmdScannedText) return Detail().OnCommand(wParam, lParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        for (const auto& f : kFlagBoxes) {
            // Only the kind boxes affect other boxes; a click on one of the rest goes on to the
            // base class, and its tick is picked up when the page is stored.
            if (f.controlId != LOWORD(wParam) || !(f.box & kKindBoxes)) continue;
            const BoxState state = AfterKindClick(CheckedBoxes(), f.box, Detail().CanChange());
            ShowBoxes(state.checked, state.enableI, state.enableX);
            // The set tab follows the click at once, although the flags themselves reach the
            // product only at the next ExchangeData(1).
            Detail().UpdateSetPage(state.setPage);
            return 1;
        }
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

int CFormProductDetail::CFormDetail::ExchangeData(int direction) {
    if (!m_hWnd) return 1;
    const bool onRow = Product().IsOnRow();
    HWND packaging = GetDlgItem(m_hWnd, IDC_PRODUCT_PACKAGING);
    HWND vat = GetDlgItem(m_hWnd, IDC_PRODUCT_VAT);
    if (!direction) {
        // Each packaging some product already has, once.
        SendMessageW(packaging, CB_RESETCONTENT, 0, 0);
        SendMessageW(packaging, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L""));
        {
            CRecordsetMaster all(&g_dbfProduct);
            if (all.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0) {
                // Sorting puts equal packagings next to each other, so comparing with the last one
                // added is enough: "box", "box", "crate" gives two items. Empty values are
                // skipped, as the empty item is already there.
                all.SortSlotByColumn(0, ColumnKey(kPackaging), 0);
                CString last;
                for (bool on = all.MoveFirst(); on; on = all.MoveNext()) {
                    const CString value = all.GetField(kPackaging).GetText();
                    if (value.IsEmpty() || value.Equals(last.Text())) continue;
                    SendMessageW(packaging, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(value.Text()));
                    last = value;
                }
            }
        }
        // The VAT rates, each shown by its percentage.
        FillCodeCombo(vat, &g_dbfVAT, CDbfVAT::kIdVat, CDbfVAT::kPercentVat, m_vatCodes);
        for (const auto& e : kDetailEdits)
            SetDlgItemTextW(m_hWnd, e.controlId, onRow ? Product().GetField(e.column).GetText().Text() : L"");
        // Set after the list is filled, because CB_RESETCONTENT empties the combo's edit field
        // along with its items.
        SetWindowTextW(packaging, onRow ? Product().GetField(kPackaging).GetText().Text() : L"");
        SelectCode(vat, m_vatCodes, onRow ? Product().GetField(CDbfProduct::kIdVat).GetText() : CString());
        if (onRow) {
            ShowDate(m_hWnd, IDC_PRODUCT_DATE_START, kDateStart);
            ShowDate(m_hWnd, IDC_PRODUCT_DATE_END, kDateEnd);
        }
        const unsigned checked = onRow ? BoxesOfFlags(Product().GetField(CDbfProduct::kFlags).GetText().Text()) : 0;
        for (const auto& f : kFlagBoxes)
            CheckDlgButton(m_hWnd, f.controlId, (checked & f.box) ? BST_CHECKED : BST_UNCHECKED);
        EnableControls(1);
        return 1;
    }
    if (!onRow || !Detail().CanChange()) return 1;
    // The ID is stored padded as the product ID settings say, and shown so.
    // An empty ID stays empty, so that the check before closing asks for one.
    const std::wstring typedId = GetDlgItemString(m_hWnd, IDC_PRODUCT_ID);
    const CString padded = typedId.empty() ? CString() : PadProductId(CString(typedId.c_str()));
    // The padded ID goes into the control before the loop below reads it back, so the product gets
    // the padded form and the user sees the same text.
    SetDlgItemTextW(m_hWnd, IDC_PRODUCT_ID, padded.Text());
    bool changed = false;
    for (const auto& e : kDetailEdits) changed |= PutText(e.column, GetDlgItemString(m_hWnd, e.controlId));
    std::wstring pack = GetDlgItemString(m_hWnd, IDC_PRODUCT_PACKAGING);
    // CB_LIMITTEXT holds back typing only, and a text picked from the list is not covered, so the
    // length is cut again here: "ABCDEFGHIJ" becomes "ABCDEFGH".
    if (pack.size() > static_cast<size_t>(kPackagingLimit)) pack.resize(kPackagingLimit);
    changed |= PutText(kPackaging, pack);
    CString code;
    if (ChosenCode(vat, m_vatCodes, code)) changed |= PutText(CDbfProduct::kIdVat, code.Text());
    changed |= PutDate(m_hWnd, IDC_PRODUCT_DATE_START, kDateStart);
    changed |= PutDate(m_hWnd, IDC_PRODUCT_DATE_END, kDateEnd);
    const CString flags = Product().GetField(CDbfProduct::kFlags).GetText();
    changed |= PutText(CDbfProduct::kFlags, FlagsWithBoxes(flags, CheckedBoxes()).Text());
    // One update covers all the fields of the page, and an unchanged page causes none.
    if (changed) UpdateOrTell(Product(), m_hWnd);
    return 1;
}

// ---- "Jednotka" -----------------------------------------------------------------------------

CFormProductDetail::CFormUnit::CFormUnit() : CFormWnd(IDD_PRODUCT_UNIT, 0, 0) {
    m_mode |= kModeFollowParent;
    m_contextName = "form_product_detail_unit";
}

INT_PTR CFormProductDetail::CFormUnit::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    SendDlgItemMessageW(m_hWnd, IDC_PRODUCT_UNIT_ID, EM_LIMITTEXT, ColumnWidth(CDbfProduct::kIdUnit), 0);
    SendDlgItemMessageW(m_hWnd, IDC_PRODUCT_PCS_PER_ORDER, EM_LIMITTEXT, ColumnWidth(CDbfProduct::kPcsPerOrder), 0);
    return result;
}

void CFormProductDetail::CFormUnit::TakeUnit(const wchar_t* idUnit) {
    if (!Product().IsOnRow() || !idUnit) return;
    // A product may be its own unit: it is stored so, and the product services treat it as having none.
    Product().GetField(CDbfProduct::kIdUnit).SetText(idUnit);
    UpdateOrTell(Product(), m_hWnd);
    // Reloads the page from the row, which also looks up the name of the new unit.
    ExchangeData(0);
}

LRESULT CFormProductDetail::CFormUnit::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (IsDetailCommand(wParam) || wParam == kCmdScannedText) return Detail().OnCommand(wParam, lParam);
    if (LOWORD(wParam) == IDC_PRODUCT_UNIT_PICK && HIWORD(wParam) == BN_CLICKED) {
        if (!Detail().CanChange() || !Product().IsOnRow()) return 1;
        // Stored before the picker opens, because TakeUnit reloads the whole page afterwards and
        // would overwrite typed values that had not reached the row.
        ExchangeData(1);
        CFormWnd* const active = g_activeForm;
        CString chosen;
        {
            // The picker lives only inside this block, so the chosen ID is copied out while its
            // recordset still exists.
            CFormProductSelect picker(nullptr, 1, nullptr, 0, 0, 1, 0);
            g_activeForm = this;
            if (picker.RunModalOverMainWindowFor(this) == IDOK && picker.Products().IsOnRow())
                chosen = picker.Products().GetField(CDbfProduct::kIdProduct).GetText();
        }
        // Restored after the picker has been destroyed, so that the form active before the choice
        // is active again, whatever happened in between.
        g_activeForm = active;
        if (g_mainFrameForm && g_mainFrameForm->m_hWnd) SetActiveWindow(g_mainFrameForm->m_hWnd);
        SetFocus(GetDlgItem(m_hWnd, IDC_PRODUCT_UNIT_ID));
        // Empty after a cancel or when the picker had no current row; the product then keeps its
        // unit.
        if (!chosen.IsEmpty()) TakeUnit(chosen.Text());
        return 1;
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

int CFormProductDetail::CFormUnit::ExchangeData(int direction) {
    if (!m_hWnd) return 1;
    const bool onRow = Product().IsOnRow();
    const struct {
        int controlId;
        int column;
    } numbers[] = {{IDC_PRODUCT_PCS_PER_UNIT, CDbfProduct::kPcsPerUnit},
                   {IDC_PRODUCT_ADD_ORDER_PCS, kAddOrderPcs},
                   {IDC_PRODUCT_WEIGHT, kWeightPerUnit}};
    if (!direction) {
        const CString unit = onRow ? Product().GetField(CDbfProduct::kIdUnit).GetText() : CString();
        SetDlgItemTextW(m_hWnd, IDC_PRODUCT_UNIT_ID, unit.Text());
        CString unitName;
        // This moves SharedProductCursor from the product to its unit, so code that needs the
        // cursor on the product has to find it again. A unit that is not found gets an empty name.
        if (!unit.IsEmpty() && FindSharedProduct(unit.Text()))
            unitName = SharedProductCursor.GetField(CDbfProduct::kName).GetText();
        SetDlgItemTextW(m_hWnd, IDC_PRODUCT_UNIT_NAME, unitName.Text());
        for (const auto& n : numbers)
            SetDlgItemTextW(m_hWnd, n.controlId, onRow ? Product().GetField(n.column).GetText().Text() : L"");
        SetDlgItemTextW(m_hWnd, IDC_PRODUCT_PCS_PER_ORDER,
                        onRow ? Product().GetField(CDbfProduct::kPcsPerOrder).GetText().Text() : L"");
        CheckDlgButton(m_hWnd, IDC_PRODUCT_NO_DISCOUNT, onRow && Product().GetField(kNoDiscount).GetInt() ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(m_hWnd, IDC_PRODUCT_PRICE_LIST_ONLY,
                       onRow && Product().GetField(kPriceListOnly).GetInt() ? BST_CHECKED : BST_UNCHECKED);
        return 1;
    }
    if (!onRow || !Detail().CanChange()) return 1;
    bool changed = PutText(CDbfProduct::kIdUnit, GetDlgItemString(m_hWnd, IDC_PRODUCT_UNIT_ID));
    for (const auto& n : numbers) {
        const std::wstring typed = GetDlgItemString(m_hWnd, n.controlId);
        // A number whose text was not touched is not parsed at all. Where the field shows fewer
        // digits than it holds, say 0.123 for 0.12345, storing the page would otherwise round the
        // value.
        if (typed == Product().GetField(n.column).GetText().Text()) continue;
        changed |= PutNumber(n.column, typed);
    }
    // Stored as the text typed, unlike the numbers above, which pass through ParseDouble.
    changed |= PutText(CDbfProduct::kPcsPerOrder, GetDlgItemString(m_hWnd, IDC_PRODUCT_PCS_PER_ORDER));
    changed |= PutCheck(kNoDiscount, m_hWnd, IDC_PRODUCT_NO_DISCOUNT);
    changed |= PutCheck(kPriceListOnly, m_hWnd, IDC_PRODUCT_PRICE_LIST_ONLY);
    if (changed) UpdateOrTell(Product(), m_hWnd);
    return 1;
}

// ---- "Skupiny" ------------------------------------------------------------------------------

namespace {
// Entry k here, table k below, m_codes[k] and column kGroup1 + k describe the same group level, so
// their order must agree and the four product columns must be adjacent.
const int kGroupCombos[4] = {IDC_PRODUCT_DETAIL_GROUP1, IDC_PRODUCT_DETAIL_GROUP2, IDC_PRODUCT_DETAIL_GROUP3,
                             IDC_PRODUCT_DETAIL_GROUP4};
CDbfGroup* const kGroupTables[4] = {&g_dbfGroup1, &g_dbfGroup2, &g_dbfGroup3, &g_dbfGroup4};
// The ID and name columns are read at the same positions in all four group tables.
constexpr int kGroupIdColumn = 7;
constexpr int kGroupNameColumn = 8;
}  // namespace

CFormProductDetail::CFormGroup::CFormGroup() : CFormWnd(IDD_PRODUCT_GROUPS, 0, 0) {
    m_mode |= kModeFollowParent;
    m_contextName = "form_product_detail_group";
}

INT_PTR CFormProductDetail::CFormGroup::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    return CFormWnd::OnInitDialog(wParam, creation);
}

LRESULT CFormProductDetail::CFormGroup::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (IsDetailCommand(wParam) || wParam == kCmdScannedText) return Detail().OnCommand(wParam, lParam);
    if (LOWORD(wParam) == IDC_PRODUCT_GROUP_FRAME_OPEN && HIWORD(wParam) == BN_CLICKED) {
        // The choices go to the product before the group form is opened in the main frame.
        ExchangeData(1);
        if (g_mainFrameForm) (void)g_mainFrameForm->Navigate(&g_formProductGroupFrame, 0, nullptr);
        return 1;
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

int CFormProductDetail::CFormGroup::ExchangeData(int direction) {
    if (!m_hWnd) return 1;
    const bool onRow = Product().IsOnRow();
    if (!direction) {
        // The lists are read anew at each load, so groups added or renamed in the meantime appear
        // the next time the page is filled.
        for (int level = 0; level < 4; ++level) {
            HWND combo = GetDlgItem(m_hWnd, kGroupCombos[level]);
            FillCodeCombo(combo, kGroupTables[level], kGroupIdColumn, kGroupNameColumn, m_codes[level]);
            SelectCode(combo, m_codes[level], onRow ? Product().GetField(CDbfProduct::kGroup1 + level).GetText() : CString());
        }
        return 1;
    }
    if (!onRow || !Detail().CanChange()) return 1;
    bool changed = false;
    for (int level = 0; level < 4; ++level) {
        CString code;
        // Picking the empty first item clears the group, while a combo without any choice leaves
        // the column as it is.
        if (ChosenCode(GetDlgItem(m_hWnd, kGroupCombos[level]), m_codes[level], code))
            changed |= PutText(CDbfProduct::kGroup1 + level, code.Text());
    }
    if (changed) UpdateOrTell(Product(), m_hWnd);
    return 1;
}

// ---- "Komentář" -----------------------------------------------------------------------------

CFormProductDetail::CFormComment::CFormComment() : CFormWnd(IDD_PRODUCT_COMMENT, 0, 0) {
    m_mode |= kModeFollowParent;
    m_contextName = "form_product_detail_comment";
}

int CFormProductDetail::CFormComment::ExchangeData(int direction) {
    if (!m_hWnd) return 1;
    const bool onRow = Product().IsOnRow();
    if (!direction) {
        SetDlgItemTextW(m_hWnd, IDC_PRODUCT_COMMENT, onRow ? Product().GetField(kComment).GetText().Text() : L"");
        // Set at every load, since the next product or the lack of a row can change whether
        // editing is allowed. A read-only edit still lets a long comment be scrolled and copied.
        SendDlgItemMessageW(m_hWnd, IDC_PRODUCT_COMMENT, EM_SETREADONLY, onRow && Detail().CanChange() ? FALSE : TRUE, 0);
        return 1;
    }
    if (!onRow || !Detail().CanChange()) return 1;
    if (PutText(kComment, GetDlgItemString(m_hWnd, IDC_PRODUCT_COMMENT))) UpdateOrTell(Product(), m_hWnd);
    return 1;
}
