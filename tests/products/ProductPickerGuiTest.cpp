// The single product picker on the screen: a click chooses a product, OK
// without a selected row is a cancel, and the locate text selects, focuses and
// scrolls to the first matching ID.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "framework/FormSettings.h"
#include "products/FormProductSelect.h"
#include "tables/ProductTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// The timer callbacks are lambdas without captures, as SetTimer needs a plain function, so they
// reach the picker through this pointer. It has to be set before the timer starts.
CFormProductSelect* g_picker = nullptr;

// The IDs are P000, P001 and so on. Three digits make text order equal number order, so the row
// index equals the number in the ID.
void Catalogue(SalesData& data, int count) {
    for (int i = 0; i < count; ++i) {
        wchar_t id[16];
        swprintf(id, 16, L"P%03d", i);
        data.Product(id);
    }
    data.Commit();
}

// The search starts before the first row, and the result is -1 when nothing is selected.
int SelectedRow(HWND list) {
    return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

TEST(ProductPickerGuiTest, ClickChoosesAndOkWithoutRowCancels) {
    MessageBoxRecorder boxes;
    SalesData data;
    Catalogue(data, 5);
    {
        CFormProductSelect picker(nullptr, 1, nullptr, 0, 0, 1, 0);
        g_picker = &picker;
        // The modal call below does not return until the picker closes, so the click comes from a
        // timer that its message loop serves.
        SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
            // A timer repeats until it is killed; a second run would post to a picker that is
            // already closing.
            KillTimer(nullptr, id);
            // The first parameter is the row: row 2 is P002. The click alone closes the picker
            // with IDOK.
            PostMessageW(g_picker->m_hWnd, CFormRecordsetFilter::kMsgCellClick, 2, 1);
        });
        LoopWatchdog watchdog;
        EXPECT_EQ(IDOK, picker.RunModalOverMainWindowFor(nullptr));
        // The recordset stays on the chosen row after the window closes, and the caller reads the
        // product from there.
        ASSERT_TRUE(picker.Products().IsOnRow());
        EXPECT_STREQ(L"P002", picker.Products().GetField(CDbfProduct::kIdProduct).GetText().Text());
    }
    {
        CFormProductSelect picker(nullptr, 1, nullptr, 0, 0, 1, 0);
        g_picker = &picker;
        SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            PostMessageW(g_picker->m_hWnd, WM_COMMAND, IDOK, 0);
        });
        LoopWatchdog watchdog;
        // OK was pressed but no row was chosen, so the caller gets IDCANCEL and need not check for
        // a missing product.
        EXPECT_EQ(IDCANCEL, picker.RunModalOverMainWindowFor(nullptr));
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ProductPickerGuiTest, LocateTextSelectsFocusesAndScrollsToTheFirstMatch) {
    MessageBoxRecorder boxes;
    SalesData data;
    Catalogue(data, 200);
    CFormProductSelect picker(nullptr, 1, nullptr, 0, 0, 1, 0);
    picker.m_locateText = L"P15";
    g_picker = &picker;
    // Static because the lambda cannot capture locals. They are reset below, since statics would
    // keep their values if the test ran again in the same process.
    static int selected, top, perPage;
    static bool focused;
    selected = top = perPage = -1;
    focused = false;
    SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        HWND list = g_picker->m_list.m_hWnd;
        // The list is read while the picker is open; after the modal call returns its window can
        // no longer be asked.
        selected = SelectedRow(list);
        top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
        perPage = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
        focused = GetFocus() == list;
        PostMessageW(g_picker->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    LoopWatchdog watchdog;
    EXPECT_EQ(IDCANCEL, picker.RunModalOverMainWindowFor(nullptr));
    // P015 does not match, as it lacks "P15" in one piece.
    EXPECT_EQ(150, picker.m_locatedRow);  // P150, the first ID holding "P15"
    EXPECT_EQ(150, selected);
    EXPECT_TRUE(focused);
    ASSERT_GT(perPage, 0);
    EXPECT_LE(top, 150);
    // With 20 rows to a page this needs top + 20 >= 160, so top is at least 140 and row 150 sits
    // no lower than the middle.
    EXPECT_GE(top + perPage, 150 + perPage / 2);  // half a page below it shows too
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
