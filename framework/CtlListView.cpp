/*
 * Works the list view through window messages alone, so the control holds the rows, columns and
 * images and no copy of them is kept here. The column count is read from the header each time and
 * limits both the cells written and the widths stored, so columns must exist before rows are
 * inserted or widths loaded. Widths are saved as hexadecimal text and come back only when its
 * length fits the present columns. A row's lParam is treated as an owned object, deleted with the
 * row.
 */
#include "framework/CtlListView.h"

#include <cwchar>
#include <vector>

#include "database/SettingValue.h"
#include "foundation/Context.h"
#include "foundation/Section.h"
#include "foundation/String.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"

DEFINE_CLASS_RECORD(CtlListView, CtlControl);

namespace {

// The list is created on first use and handed to the control, which returns it on later calls, so
// further icons join the same list. The size therefore counts only for the first call.
HIMAGELIST EnsureListImages(HWND list, int which, int size) {
    auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, which, 0));
    if (images) return images;
    images = ImageList_Create(size, size, ILC_COLOR32, 1, 10);
    if (images) SendMessageW(list, LVM_SETIMAGELIST, which, reinterpret_cast<LPARAM>(images));
    return images;
}

int AddIconAt(HIMAGELIST images, int iconId, int size) {
    if (!images) return -1;
    HICON icon = LoadProgramIcon(iconId, size);
    if (!icon) return -1;
    // The image list takes a copy of the picture, so the icon is destroyed right after, whether or
    // not the add succeeded.
    const int index = ImageList_AddIcon(images, icon);
    DestroyIcon(icon);
    return index;
}

}  // namespace

// A missing window, a missing header and the header's own -1 for failure all give 0, so callers
// can use the result as a size or a bound without checking its sign.
int CtlListView::ColumnCount() const {
    HWND header = m_hWnd ? reinterpret_cast<HWND>(SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0)) : nullptr;
    if (!header) return 0;
    const LRESULT count = SendMessageW(header, HDM_GETITEMCOUNT, 0, 0);
    return count > 0 ? static_cast<int>(count) : 0;
}

int CtlListView::InsertRowTexts(int row, const wchar_t* const* texts, int count) {
    if (!m_hWnd) return -1;
    const int columns = ColumnCount();
    // With 3 columns and 5 texts the last two are never read. With no columns the count is 0 and
    // the row is still inserted, with an empty text.
    if (count > columns) count = columns;
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    // The row count is the index just past the end: with rows 0 to 3 the new one goes to 4.
    item.iItem = row == kAppendRow ? static_cast<int>(SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0)) : row;
    item.pszText = const_cast<wchar_t*>(count > 0 && texts[0] ? texts[0] : L"");
    const int index = static_cast<int>(SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (index < 0) return -1;
    // The cells go to the index the control returned, which can differ from the one asked for, as
    // in a sorted list. When a cell is refused, the row stays with the cells set so far.
    for (int c = 1; c < count; ++c) {
        if (!texts[c]) continue;
        LVITEMW cell = {};
        cell.iSubItem = c;
        cell.pszText = const_cast<wchar_t*>(texts[c]);
        if (!SendMessageW(m_hWnd, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&cell))) return -1;
    }
    return index;
}

// Zero also comes back for a row whose lParam was never set, so it does not prove that the row is
// missing.
LPARAM CtlListView::GetItemData(int row) const {
    if (!m_hWnd) return 0;
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return 0;
    return item.lParam;
}

void CtlListView::SaveColumnWidths(const wchar_t* settingsPath) const {
    const int columns = ColumnCount();
    // Without columns nothing is written, and widths stored earlier stay.
    if (columns <= 0) return;
    std::vector<int> order(static_cast<size_t>(columns));
    if (!SendMessageW(m_hWnd, LVM_GETCOLUMNORDERARRAY, columns, reinterpret_cast<LPARAM>(order.data())))
        for (int i = 0; i < columns; ++i) order[static_cast<size_t>(i)] = i;
    std::vector<unsigned char> bytes;
    for (int column : order) {
        // Two bytes per column, the low one first: a width of 300 (0x012C) becomes 2C, then 01.
        const auto width = static_cast<unsigned>(SendMessageW(m_hWnd, LVM_GETCOLUMNWIDTH, column, 0));
        bytes.push_back(static_cast<unsigned char>(width & 0xFF));
        bytes.push_back(static_cast<unsigned char>((width >> 8) & 0xFF));
    }
    (void)FormSettings().WriteText(CStringFromRegistryPath(settingsPath).Text(), kColsSetting,
                                   BytesToHexText(bytes.data(), static_cast<int>(bytes.size())).Text());
}

void CtlListView::LoadColumnWidths(const wchar_t* settingsPath) const {
    const int columns = ColumnCount();
    if (columns <= 0) return;
    CString text;
    if (!FormSettings().ReadText(CStringFromRegistryPath(settingsPath).Text(), kColsSetting, text)) return;
    // Two digits make a byte and two bytes a width: for 3 columns, 12 digits give 6 bytes and
    // pass, while 16 digits saved from 4 columns give 8 and leave the widths as they are.
    if (text.Length() / 2 != columns * 2) return;
    std::vector<unsigned char> bytes(static_cast<size_t>(columns) * 2);
    (void)HexTextToBytes(text.Text(), bytes.data(), columns * 2);
    // Widths were saved in display order: the k-th belongs to the column
    // shown k-th, whichever index it has after the user dragged headers.
    std::vector<int> order(static_cast<size_t>(columns));
    // The same fallback as in SaveColumnWidths, so that position k means the same column on both
    // sides.
    if (!SendMessageW(m_hWnd, LVM_GETCOLUMNORDERARRAY, columns, reinterpret_cast<LPARAM>(order.data())))
        for (int i = 0; i < columns; ++i) order[static_cast<size_t>(i)] = i;
    for (int k = 0; k < columns; ++k) {
        const int width = bytes[2 * static_cast<size_t>(k)] | (bytes[2 * static_cast<size_t>(k) + 1] << 8);
        // With stored widths 50 and 80 and the headers shown as column 1, then column 0, column 1
        // gets 50 and column 0 gets 80. The order itself is not stored.
        SendMessageW(m_hWnd, LVM_SETCOLUMNWIDTH, order[static_cast<size_t>(k)], MAKELPARAM(width, 0));
    }
}

bool CtlListView::InsertColumnsFromResource(UINT stringId) const {
    if (!m_hWnd) return false;
    wchar_t text[1024] = {};
    const int length = LoadStringW(g_hInstance, stringId, text, 1024);
    if (length <= 0) return false;
    CSection<wchar_t> section(text, text + length);
    std::vector<CString> fields;
    // A field is at most the whole entry, so this length plus the ending zero holds each of them.
    std::vector<wchar_t> field(static_cast<size_t>(length) + 1);
    const wchar_t* pos = text;
    do {
        section.CopyField(field.data(), pos);
        fields.emplace_back(field.data());
    } while (section.NextField(pos));
    // An unpaired last field makes no column: five fields give two columns.
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = static_cast<int>(wcstol(fields[i].Text(), nullptr, 10));
        column.pszText = const_cast<wchar_t*>(fields[i + 1].Text());
        // Counting again for each pair puts the new column after the one just added.
        SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, ColumnCount(), reinterpret_cast<LPARAM>(&column));
    }
    return true;
}

void CtlListView::SetHeaderIcons() const {
    HWND header = m_hWnd ? reinterpret_cast<HWND>(SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0)) : nullptr;
    if (!header) return;
    const int size = ScaleByDpi(16);
    auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(header, HDM_GETIMAGELIST, 0, 0));
    if (!images) {
        images = ImageList_Create(size, size, ILC_MASK | ILC_COLOR32, 2, 2);
        if (!images) return;
        SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    }
    // In a newly made list the up icon gets index 0 and the down icon 1, provided both can be
    // loaded, so this order matters to code that picks them by index.
    AddIconAt(images, kSortUpIcon, size);
    AddIconAt(images, kSortDownIcon, size);
}

int CtlListView::AddIcon(int iconId) const {
    if (!m_hWnd) return -1;
    const int small = ScaleByDpi(16);
    const int large = ScaleByDpi(32);
    const int index = AddIconAt(EnsureListImages(m_hWnd, LVSIL_SMALL, small), iconId, small);
    // An item has one image index for both views, so the icon must enter both lists in the same
    // order. A failure here does not show in the result.
    AddIconAt(EnsureListImages(m_hWnd, LVSIL_NORMAL, large), iconId, large);
    return index;
}

void CtlListView::ClearSelection() const {
    if (!m_hWnd) return;
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED;
    state.state = 0;
    int row = -1;
    // The search starts after the given row, and -1 starts it at the top. It moves forward even if
    // a row stays selected, so the loop ends.
    while ((row = static_cast<int>(SendMessageW(m_hWnd, LVM_GETNEXTITEM, row, LVNI_SELECTED))) >= 0)
        SendMessageW(m_hWnd, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
}

// Each row must hold null or a heap object of its own: an object shared by two rows would be
// deleted twice.
void CtlListView::OnItemDeleted(NMHDR* notification) {
    if (!notification) return;
    auto* object = reinterpret_cast<CObject*>(reinterpret_cast<NMLISTVIEW*>(notification)->lParam);
    delete object;
}

void CtlListView::RedrawItems(int row) const {
    if (!m_hWnd) return;
    int first = row;
    int last = row;
    if (row < 0) {
        first = static_cast<int>(SendMessageW(m_hWnd, LVM_GETTOPINDEX, 0, 0));
        // The page count covers only fully visible rows, so the sum also takes in a partly visible
        // one: top row 10 and 20 full rows redraw 10 to 30.
        last = first + static_cast<int>(SendMessageW(m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0));
    }
    SendMessageW(m_hWnd, LVM_REDRAWITEMS, first, last);
}
