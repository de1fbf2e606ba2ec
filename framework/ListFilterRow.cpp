/*
 * Keeps one combo box per list position over the list's header and routes its keys to the form.
 * Create fills empty slots with hidden combos and subclasses their edit fields, Place fits them to
 * the header and records which columns are in sight, and Show uses that record. A slot's index is
 * both the column position and the offset of the combo's command id, so slots are set to null but
 * not removed. Place has to run again whenever the header moves or its columns change width.
 */
#include "framework/ListFilterRow.h"

#include <commctrl.h>

#include <algorithm>

#include "framework/FormRecordsetFilter.h"
#include "framework/FrameworkState.h"
#include "framework/Subclass.h"

namespace {

// child, clip siblings, border, v-scroll, drop-down, auto-scroll, sorted; a tab stop, so the keyboard reaches it
constexpr DWORD kComboStyle = 0x44A00142 | WS_TABSTOP;

HWND HeaderOf(HWND list) { return list ? reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)) : nullptr; }

// The edit field of a filter combo: Enter filters at once and Esc empties the combo, both
// here rather than in the dialog manager, which would take them for OK and Cancel of the form.
LRESULT CALLBACK ComboEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND combo = GetParent(edit);
    const bool dropped = combo && SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0);
    // With the drop-down open, Enter and Esc are left to the combo box, which uses them to close
    // its list.
    const bool ours = !dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE);
    switch (message) {
    case WM_GETDLGCODE: {
        // The dialog manager passes the message it is about to handle, or null when it asks in
        // general. All keys are claimed only for Enter and Esc, so Tab still moves between the
        // combos.
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        LRESULT code = CallSubclassedProc(edit, message, wParam, lParam);
        if (key && key->message == WM_KEYDOWN && !dropped && (key->wParam == VK_RETURN || key->wParam == VK_ESCAPE))
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_KEYDOWN:
        if (ours) {
            CFormGrid* grid = GridOfWindow(combo);
            // The kind is checked before the cast, since another sort of grid has no
            // OnFilterComboKey. The key is swallowed either way.
            if (grid && grid->IsKindOf("CFormRecordsetFilter")) {
                auto* form = static_cast<CFormRecordsetFilter*>(grid);
                form->OnFilterComboKey(GetDlgCtrlID(combo) - CListFilterRow::kFirstId, static_cast<UINT>(wParam));
            }
            return 0;
        }
        break;
    case WM_CHAR:
        // The message loop makes a WM_CHAR from the same key press, and the edit field would beep
        // at it; 27 is Esc.
        if (!dropped && (wParam == L'\r' || wParam == 27)) return 0;  // no beep
        break;
    default: break;
    }
    return CallSubclassedProc(edit, message, wParam, lParam);
}

}  // namespace

HWND CListFilterRow::Combo(int position) const {
    if (position < 0 || position >= static_cast<int>(m_combos.size())) return nullptr;
    return m_combos[static_cast<size_t>(position)];
}

int CListFilterRow::PositionOf(int commandId, HWND control) const {
    if (!control || commandId < kFirstId || commandId >= kFirstId + kMaxCombos) return -1;
    // The window must match as well as the id, since another control or a menu may use the same
    // number. Id 34 gives position 2 only when it comes from that position's combo.
    return control == Combo(commandId - kFirstId) ? commandId - kFirstId : -1;
}

bool CListFilterRow::Create(HWND form, int count, const std::vector<const wchar_t*>& storedTexts) {
    // The vector only grows, and it does so before the loop takes references into it. Live combos
    // are kept, so a second call fills just the gaps, including a slot whose window could not be
    // created earlier.
    if (static_cast<int>(m_combos.size()) < count) m_combos.resize(static_cast<size_t>(count), nullptr);
    bool storedText = false;
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(form, WM_GETFONT, 0, 0));
    for (int i = 0; i < count; ++i) {
        HWND& combo = m_combos[static_cast<size_t>(i)];
        if (combo && IsWindow(combo)) continue;
        combo = CreateWindowExW(0, L"combobox", L"", kComboStyle & ~WS_VISIBLE, 0, 0, 10, 100, form,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstId + i)), g_hInstance, nullptr);
        if (!combo) continue;
        SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // GetComboBoxInfo fails unless cbSize is set. It yields the inner edit field, which is the
        // window that receives the typed keys.
        COMBOBOXINFO parts = {};
        parts.cbSize = sizeof parts;
        if (GetComboBoxInfo(combo, &parts) && parts.hwndItem) (void)SubclassControl(parts.hwndItem, &ComboEditProc);
        const wchar_t* text = static_cast<size_t>(i) < storedTexts.size() ? storedTexts[static_cast<size_t>(i)] : nullptr;
        if (text && text[0]) {
            SetWindowTextW(combo, text);
            storedText = true;
        }
    }
    return storedText;
}

void CListFilterRow::Place(HWND form, HWND list, bool shown) {
    HWND header = HeaderOf(list);
    if (!header) return;
    RECT headerRect;
    GetWindowRect(header, &headerRect);
    // Two points are one RECT, so both corners go from screen to form coordinates in one call.
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&headerRect), 2);
    RECT listRect;
    GetClientRect(list, &listRect);
    // The rows' area in the form: a combo stops where the list's scroll bar begins.
    RECT rows = listRect;
    MapWindowPoints(list, form, reinterpret_cast<POINT*>(&rows), 2);
    const int headerHeight = headerRect.bottom - headerRect.top;
    // Above the list (it clips its siblings), in the order of the columns, so Tab walks them left to right.
    HWND after = HWND_TOP;
    for (int i = 0; i < static_cast<int>(m_combos.size()); ++i) {
        HWND combo = m_combos[static_cast<size_t>(i)];
        if (!combo) continue;
        RECT item = {};
        SendMessageW(header, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item));
        // With the list at x = 10 and scrolled by 100, the header starts at -90. A column from 0
        // to 80 then gets left 10 and right -9, a width of -19, so it is out of sight and its
        // width is set to 0 below.
        const int left = std::max<int>(headerRect.left + item.left, rows.left);
        const int right = std::min<int>(headerRect.left + item.right + 1, rows.right);
        // A column scrolled wholly out of sight has its combo hidden, so Tab passes it by.
        const bool inSight = right - left > GetSystemMetrics(SM_CXVSCROLL);
        if (m_inSight.size() < m_combos.size()) m_inSight.resize(m_combos.size(), true);
        m_inSight[static_cast<size_t>(i)] = inSight;
        // The height given to a drop-down combo includes its opened list, hence the full height of
        // the list's client area.
        SetWindowPos(combo, after, left, headerRect.top - 1, std::max(right - left, 0), listRect.bottom, SWP_NOACTIVATE);
        // When shown is false the visibility stays untouched; m_inSight still holds the result for
        // a later Show.
        if (shown && IsWindowVisible(list)) ShowWindow(combo, inSight ? SW_SHOWNA : SW_HIDE);
        after = combo;
        // Sizes the edit part to cover the header: a height of 24 with edges of 2 gives 24 - 4 + 1
        // = 21. The index -1 addresses that part and not the items of the drop-down.
        const int field = headerHeight - 2 * GetSystemMetrics(SM_CYEDGE) + 1;
        if (field > 0) SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
}

void CListFilterRow::Show(bool show) {
    for (size_t i = 0; i < m_combos.size(); ++i) {
        if (!m_combos[i]) continue;
        // A position that Place has not measured yet counts as in sight.
        const bool inSight = i >= m_inSight.size() || m_inSight[i];
        ShowWindow(m_combos[i], show && inSight ? SW_SHOWNA : SW_HIDE);
    }
}

void CListFilterRow::Hide() {
    for (HWND combo : m_combos)
        if (combo) ShowWindow(combo, SW_HIDE);
}

void CListFilterRow::Clear() {
    for (HWND combo : m_combos) {
        if (!combo) continue;
        // The selection is dropped along with the text, so no old item index stays behind an empty
        // field.
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetWindowTextW(combo, L"");
    }
}

void CListFilterRow::Destroy() {
    for (HWND& combo : m_combos) {
        // A combo may already have gone with its parent window, so the handle is tested first. The
        // slot stays as null for Create to fill again.
        if (combo && IsWindow(combo)) DestroyWindow(combo);
        combo = nullptr;
    }
}

void CListFilterRow::Forget() {
    // No DestroyWindow here: the windows died with the form, and Windows may give their handles to
    // others.
    for (HWND& combo : m_combos) combo = nullptr;
}
