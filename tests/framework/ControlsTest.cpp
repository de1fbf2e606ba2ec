// The shared control wrappers under Xvfb: list-view rows, columns and their
// stored widths, the HTML writer byte for byte, the command bar's image and
// menu buttons, the combo fillers and the bold font.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "foundation/Archive.h"
#include "foundation/String.h"
#include "foundation/Tree.h"
#include "framework/ComboFill.h"
#include "framework/CtlCommandBar.h"
#include "framework/CtlHtml.h"
#include "framework/CtlListView.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "resources/FrameworkIds.h"
#include "tests/framework/FrameworkTestIds.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

// The controls' parent: lets every change happen (the recording window's
// answer to notifications would veto list-view item changes).
class CHostWindow : public CRecordingWindow {
public:
    // The recording window answers notifications with a nonzero value, and a list view takes a
    // nonzero answer to LVN_ITEMCHANGING as a refusal.
    LRESULT OnNotify(WPARAM, NMHDR*) override { return 0; }
};

class Controls : public ::testing::Test {
protected:
    // The common control classes are registered before a control is made, and InitInstance
    // registers the program's window class before CreateMainWindow uses it. The memory settings
    // are installed first, so the widths saved by the tests end up where Find can read them.
    void SetUp() override {
        ResetFrameworkState();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES};
        InitCommonControlsEx(&controls);
        SetFormSettings(&settings);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(window.CreateMainWindow(L"Ovládací prvky"));
        // Large enough for the 500 by 300 lists and visible, since the command bar test takes
        // screenshots of it.
        SetWindowPos(window.m_hWnd, nullptr, 0, 0, 600, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    // Destroying the window also destroys its child controls, so tests may leave lists behind.
    // Messages still queued are handled before the rest is discarded, and the settings are
    // detached before the fixture member goes away.
    void TearDown() override {
        if (window.m_hWnd) DestroyWindow(window.m_hWnd);
        PumpPendingMessages();
        DiscardPendingMessages();
        app.ExitInstance(0);
        SetFormSettings(nullptr);
        ResetFrameworkState();
    }
    // Report view is needed because the header and the columns under test exist there.
    HWND MakeList() {
        return CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 500, 300, window.m_hWnd,
                               nullptr, g_hInstance, nullptr);
    }
    // Appends after the last column: the header's item count is the next free index, so a list
    // without columns gets index 0.
    static void AddColumn(HWND list, const wchar_t* title, int width) {
        LVCOLUMNW c = {};
        c.mask = LVCF_TEXT | LVCF_WIDTH;
        // The structure also serves for reading and therefore has a non-const pointer; inserting a
        // column does not write to the text.
        c.pszText = const_cast<wchar_t*>(title);
        c.cx = width;
        const int count = static_cast<int>(
            SendMessageW(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0));
        SendMessageW(list, LVM_INSERTCOLUMNW, count, reinterpret_cast<LPARAM>(&c));
    }
    // The index is the column's own number, which stays the same when the user drags the column
    // elsewhere.
    static int Width(HWND list, int column) { return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0)); }

    CMemorySettings settings;
    CTestApp app;
    CHostWindow window;
    WindowDriver driver;
};

// ---- List view --------------------------------------------------------------

TEST_F(Controls, ListViewColumnsComeFromTheStringTableInPairs) {
    // The text resource pairs a width with a title. A separator can be escaped, so "A;B" arrives
    // as one title and does not shift the pairs behind it.
    struct Case {
        UINT id;
        std::vector<std::pair<std::wstring, int>> columns;
    } cases[] = {
        {IDS_TEST_COLUMNS, {{L"Kód", 50}, {L"Název zboží", 120}}},
        {IDS_TEST_COLUMNS_ODD, {{L"Kód", 50}}},  // a width without a title adds nothing
        {IDS_TEST_COLUMNS_ESCAPED, {{L"A;B", 40}, {L"C", 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HWND list = MakeList();
        CtlListView view(list);
        ASSERT_TRUE(view.InsertColumnsFromResource(c.id));
        ASSERT_EQ(static_cast<int>(c.columns.size()), view.ColumnCount());
        for (size_t i = 0; i < c.columns.size(); ++i) {
            EXPECT_EQ(c.columns[i].first, ListColumnTitles(list).at(i));
            EXPECT_EQ(c.columns[i].second, Width(list, static_cast<int>(i)));
        }
        DestroyWindow(list);
    }
    CtlListView none(MakeList());
    // An id without a string reports failure and leaves the list without columns.
    EXPECT_FALSE(none.InsertColumnsFromResource(29999));
    EXPECT_EQ(0, none.ColumnCount());
}

TEST_F(Controls, ListViewRowsTheirDataSelectionAndDeletion) {
    HWND list = MakeList();
    CtlListView view(list);
    ASSERT_TRUE(view.InsertColumnsFromResource(IDS_TEST_COLUMNS));
    EXPECT_EQ(0, view.InsertRow(CtlListView::kAppendRow, L"A1", L"Jablka"));
    // The cast gives the null a text pointer type; the cell then stays empty.
    EXPECT_EQ(1, view.InsertRow(CtlListView::kAppendRow, L"B2", static_cast<const wchar_t*>(nullptr)));
    EXPECT_EQ(2, view.InsertRow(CtlListView::kAppendRow, L"C3", L"Hrušky", L"navíc"));  // more texts than columns
    // Inserting at 0 moves the earlier rows down by one, so A1, B2 and C3 are now rows 1, 2 and 3
    // in the checks below.
    EXPECT_EQ(0, view.InsertRow(0, L"Z0", L"První"));
    ASSERT_EQ(4, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(L"Z0", ListCellText(list, 0, 0));
    EXPECT_EQ(L"Jablka", ListCellText(list, 1, 1));
    EXPECT_EQ(L"", ListCellText(list, 2, 1));
    EXPECT_EQ(L"Hrušky", ListCellText(list, 3, 1));

    // Rows hold objects in their lParam; deleting a row deletes its object.
    static int destroyed = 0;
    // A local class cannot use the function's automatic variables, which is why the counter is
    // static.
    struct Counted : CObject {
        ~Counted() override { ++destroyed; }
    };
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = 1;
    // The row owns the object from here on. The list view knows nothing about it; OnItemDeleted is
    // what frees it.
    item.lParam = reinterpret_cast<LPARAM>(new Counted);
    ASSERT_TRUE(SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.lParam, view.GetItemData(1));
    EXPECT_EQ(0, view.GetItemData(0));

    LVITEMW selected = {};
    // The mask names the bits to change and the state gives their new values, so setting both to
    // LVIS_SELECTED selects the row and leaves focus alone.
    selected.stateMask = selected.state = LVIS_SELECTED;
    ASSERT_TRUE(SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&selected)));
    SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&selected));
    ASSERT_EQ(2, SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
    view.ClearSelection();
    EXPECT_EQ(0, SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
    view.RedrawItems(-1);
    view.RedrawItems(1);

    window.onMessage = nullptr;
    // The notification is made by hand because the host window answers the list's own
    // notifications with 0 and does not pass them to the wrapper. Row 1 really stays in the list,
    // so its lParam must not be used after this call; the notifications sent at teardown do not
    // reach the wrapper and cannot delete the object twice.
    NMLISTVIEW deleted = {};
    deleted.hdr.hwndFrom = list;
    deleted.hdr.code = LVN_DELETEITEM;
    deleted.iItem = 1;
    deleted.lParam = view.GetItemData(1);
    view.OnItemDeleted(&deleted.hdr);
    EXPECT_EQ(1, destroyed);
    deleted.lParam = 0;
    view.OnItemDeleted(&deleted.hdr);  // a row without an object
    EXPECT_EQ(1, destroyed);
}

TEST_F(Controls, ColumnWidthsFollowTheColumnsAsShownAfterDraggingAndRestart) {
    // The full form of the path. The settings store is asked below for the part from "Forms" on,
    // so both forms must lead to the same entry.
    const wchar_t* const path = L"Software\\Dravenkol\\Halverdine\\Forms\\form_test_list";
    HWND list = MakeList();
    CtlListView view(list);
    AddColumn(list, L"Kód", 50);
    AddColumn(list, L"Název", 60);
    AddColumn(list, L"Cena", 70);
    // Entry i is the column shown at place i: column 2 first, then 0, then 1.
    int order[] = {2, 0, 1};  // the user dragged "Cena" to the front
    SendMessageW(list, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order));

    view.SaveColumnWidths(path);
    const wchar_t* stored = settings.Find(L"Forms\\form_test_list", L"Cols");
    ASSERT_NE(nullptr, stored);
    // Each width is written low byte first in hex: 70 is 0x46 and gives "4600", 50 gives "3200",
    // 60 gives "3c00".
    EXPECT_STREQ(L"46003200" L"3c00", stored);  // 70, 50, 60 as shown, 16 bits each

    // Leaving and entering the form: every column keeps its width.
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, 10);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, 10);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, 10);
    // The stored list goes by place, so it has to be mapped back through the current order: the
    // first width, 70, belongs to column 2, and columns 0 and 1 get 50 and 60. Applying it by
    // column number would give 70 to column 0.
    view.LoadColumnWidths(path);
    EXPECT_EQ(50, Width(list, 0));
    EXPECT_EQ(60, Width(list, 1));
    EXPECT_EQ(70, Width(list, 2));

    // After a restart the columns are made in the order they were shown.
    HWND again = MakeList();
    CtlListView restarted(again);
    AddColumn(again, L"Cena", 20);
    AddColumn(again, L"Kód", 20);
    AddColumn(again, L"Název", 20);
    // Here the columns were inserted in the displayed order, so place and column number agree and
    // the same stored text fits without any mapping.
    restarted.LoadColumnWidths(L"Forms\\form_test_list");  // a relative path works as well
    EXPECT_EQ(70, Width(again, 0));
    EXPECT_EQ(50, Width(again, 1));
    EXPECT_EQ(60, Width(again, 2));

    // A stored list for another number of columns changes nothing.
    HWND fewer = MakeList();
    CtlListView changed(fewer);
    AddColumn(fewer, L"Kód", 33);
    AddColumn(fewer, L"Název", 44);
    // Three widths are stored and this list has two columns. Nothing is applied, not even the two
    // that would fit.
    changed.LoadColumnWidths(path);
    EXPECT_EQ(33, Width(fewer, 0));
    EXPECT_EQ(44, Width(fewer, 1));
}

TEST_F(Controls, ImageListsAreScaledToTheDisplay) {
    for (unsigned percent : {100u, 150u}) {
        SCOPED_TRACE(percent);
        // Set before the wrapper adds its first icon, because an image list has a fixed image
        // size. At 150 percent small icons are 16 * 150 / 100 = 24 pixels and large ones 48.
        g_dpiPercent = percent;
        HWND list = MakeList();
        CtlListView view(list);
        EXPECT_EQ(0, view.AddIcon(IDI_SORT_UP));
        EXPECT_EQ(1, view.AddIcon(IDI_SORT_DOWN));
        // The failed icon must not leave an entry in the lists either: the count below is still 2,
        // so later indexes stay in step.
        EXPECT_EQ(-1, view.AddIcon(29998));  // no such icon
        int cx = 0, cy = 0;
        ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0)), &cx, &cy);
        EXPECT_EQ(static_cast<int>(16 * percent / 100), cx);
        ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0)), &cx, &cy);
        EXPECT_EQ(static_cast<int>(32 * percent / 100), cx);
        EXPECT_EQ(2, ImageList_GetImageCount(reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0))));

        // The header's own list (a list's small images would be shared with it).
        HWND sortable = MakeList();
        // The wrapper is a temporary that is gone after this statement; the icons must stay with
        // the header window.
        CtlListView(sortable).SetHeaderIcons();
        HWND header = reinterpret_cast<HWND>(SendMessageW(sortable, LVM_GETHEADER, 0, 0));
        auto headerImages = reinterpret_cast<HIMAGELIST>(SendMessageW(header, HDM_GETIMAGELIST, 0, 0));
        ASSERT_TRUE(headerImages);
        EXPECT_EQ(2, ImageList_GetImageCount(headerImages));
        ImageList_GetIconSize(headerImages, &cx, &cy);
        EXPECT_EQ(static_cast<int>(16 * percent / 100), cy);
        DestroyWindow(sortable);
        // A header does not free its image list, so the test does, after the window that used it
        // is gone.
        ImageList_Destroy(headerImages);

        HWND tabs = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 100, window.m_hWnd, nullptr,
                                    g_hInstance, nullptr);
        CtlTab tab(tabs);
        EXPECT_EQ(0, tab.AddIcon(IDI_SORT_UP));
        EXPECT_EQ(1, tab.AddIcon(IDI_SORT_DOWN));
        auto tabImages = reinterpret_cast<HIMAGELIST>(SendMessageW(tabs, TCM_GETIMAGELIST, 0, 0));
        ImageList_GetIconSize(tabImages, &cx, &cy);
        EXPECT_EQ(static_cast<int>(16 * percent / 100), cx);
        DestroyWindow(tabs);
        // A tab control leaves its image list to the program as well. The list view further down
        // frees its own lists when it is destroyed.
        ImageList_Destroy(tabImages);
        DestroyWindow(list);
    }
}

// ---- HTML writer --------------------------------------------------------------

TEST_F(Controls, HtmlWriterWritesTheDocumentByteForByte) {
    ScratchDir dir;
    const std::wstring file = dir.File(L"prehled.html");
    CArchive archive;
    ASSERT_EQ(S_OK, archive.Open(GENERIC_READ | GENERIC_WRITE, file.c_str(), CREATE_ALWAYS));
    // With no viewer window the output goes to the archive.
    CtlHtml html(nullptr, &archive);
    html.WriteHead(L"Přehled tržeb <&>");
    html.WriteTable(true);
    html.WriteAnsi("\t<tr>\r\n");
    html.WriteCell(L"A&B <x>");
    html.WriteCell(L"Žluťoučký kůň");
    // A null text still has to produce a cell, or the later cells of the row would move one column
    // to the left.
    html.WriteCell(nullptr);
    html.WriteAnsi("\t</tr>\r\n");
    html.WriteTable(false);
    EXPECT_EQ(S_OK, archive.Result());
    // Closed before the file is read back, so that the bytes are on disk and the file is free to
    // open.
    archive.Close();

    // Characters up to code 255 are written as one byte and higher ones as decimal references: ý
    // is 253 and stays the byte FD, ř is 345 and becomes &#345;. The markup characters & < >
    // become 38, 60 and 62 in titles and cells alike, while WriteAnsi passes its text through
    // untouched. The space after \xFD also ends the hex escape in the literal.
    const std::string expected =
        "<html>\r\n<head>\r\n\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">\r\n"
        "\t<title>P&#345;ehled tr&#382;eb &#60;&#38;&#62;</title>\r\n</head>\r\n"
        "<table class=\"tabbody\" bordercolor=\"#cccccc\" cellSpacing=\"0\" cellPadding=\"2\" border=\"1\" width=\"100%\">\r\n"
        "\t<tr>\r\n"
        "\t\t<td >A&#38;B &#60;x&#62;</td>\r\n"
        "\t\t<td >&#381;lu&#357;ou&#269;k\xFD k&#367;&#328;</td>\r\n"
        "\t\t<td ></td>\r\n"
        "\t</tr>\r\n"
        "</table>\r\n";
    const std::vector<unsigned char> bytes = ReadFileBytes(file);
    EXPECT_EQ(expected, std::string(bytes.begin(), bytes.end()));
}

// The HTML viewer as the writer sees it: a window that collects what it is sent.
struct ViewerLog {
    // The two kinds of text are collected apart, so their relative order can be seen in the order
    // list alone.
    std::string ansi;
    std::wstring wide;
    int ends = 0;
    std::vector<char> order;  // 'A', 'W', 'E'
};
// A window procedure has no argument for the test's data, so the log is reached through this
// pointer. While it is null, messages get default handling.
ViewerLog* g_viewer = nullptr;

// The text behind lParam is copied into the log during the call, so the log does not depend on how
// long the sender keeps it.
LRESULT CALLBACK ViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_viewer && message == CtlHtml::kMsgAddHtmlA) {
        g_viewer->ansi += reinterpret_cast<const char*>(lParam);
        g_viewer->order.push_back('A');
        return 0;
    }
    if (g_viewer && message == CtlHtml::kMsgAddHtmlW) {
        g_viewer->wide += reinterpret_cast<const wchar_t*>(lParam);
        g_viewer->order.push_back('W');
        return 0;
    }
    if (g_viewer && message == CtlHtml::kMsgEndHtml) {
        ++g_viewer->ends;
        g_viewer->order.push_back('E');
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(Controls, HtmlWriterFeedsTheViewerAndShowsAWrittenFile) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ViewerProc;
    wc.hInstance = g_hInstance;
    wc.lpszClassName = L"PalvorTestHtmlViewer";
    RegisterClassW(&wc);
    HWND viewer = CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD, 0, 0, 10, 10, window.m_hWnd, nullptr, g_hInstance, nullptr);
    ASSERT_TRUE(viewer);
    ViewerLog log;
    // Set after the window exists and cleared before the log leaves scope, so the procedure never
    // writes to a dead log.
    g_viewer = &log;

    // Straight into the viewer: 8-bit pieces as they are, cell texts as UTF-16;
    // code 255 stays a character, 256 becomes a reference.
    CtlHtml direct(viewer);
    direct.WriteCell(L"\u00FF\u0100");
    direct.ShowFile();  // no file: only the end of the document
    // The opening and closing tags arrive as separate 8-bit pieces and the cell text as a wide
    // one, which is why the tags stand next to each other here.
    EXPECT_EQ("\t\t<td ></td>\r\n", log.ansi);
    EXPECT_EQ(L"\u00FF&#256;", log.wide);
    EXPECT_EQ(1, log.ends);

    // Into a file, then the whole file to the viewer and the end.
    log = ViewerLog();
    ScratchDir dir;
    CArchive archive;
    ASSERT_EQ(S_OK, archive.Open(GENERIC_READ | GENERIC_WRITE, dir.File(L"a.html").c_str(), CREATE_ALWAYS));
    // With both a viewer and an archive the archive takes the output, and the viewer hears nothing
    // until ShowFile.
    CtlHtml toFile(viewer, &archive);
    toFile.WriteHead(L"Zboží");
    toFile.WriteCell(L"1 < 2");
    EXPECT_TRUE(log.order.empty());
    toFile.ShowFile();
    // One piece with the whole content and then the end message; splitting the file would add
    // further 'A' entries.
    EXPECT_EQ((std::vector<char>{'A', 'E'}), log.order);
    // In "Zboží" the ž is code 382 and becomes a reference, while í is 237 and stays the byte ED.
    EXPECT_NE(std::string::npos, log.ansi.find("<title>Zbo&#382;\xED</title>"));
    EXPECT_NE(std::string::npos, log.ansi.find("<td >1 &#60; 2</td>\r\n"));
    // The text must end where the file ends; stray characters behind it would show here.
    EXPECT_EQ('\n', log.ansi.back());
    // Writing goes on after the file was shown.
    toFile.WriteAnsi("</html>\r\n");
    archive.Close();
    const std::vector<unsigned char> bytes = ReadFileBytes(dir.File(L"a.html"));
    // The line added later stands right behind the shown content, so ShowFile must leave the
    // archive positioned at its end after reading it.
    EXPECT_EQ(log.ansi + "</html>\r\n", std::string(bytes.begin(), bytes.end()));
    g_viewer = nullptr;
    DestroyWindow(viewer);
}

// ---- Command bar --------------------------------------------------------------

TBBUTTON ButtonAt(HWND toolbar, int index) {
    TBBUTTON b = {};
    SendMessageW(toolbar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&b));
    return b;
}

TEST_F(Controls, ImageButtonsGetTheirCommandIdsAndTheImagesOfTheDisplay) {
    // A code is a flag for the image set plus the number of the image in it, and a 0 ends the
    // list. The eight codes before the 0 become buttons.
    const WORD codes[] = {CtlCommandBar::kOwnImage + 1,  CtlCommandBar::kOwnImage + 2, CtlCommandBar::kSeparator,
                          CtlCommandBar::kOwnImage + 5,  CtlCommandBar::kOwnImage + 8, CtlCommandBar::kStandardImage + 14,
                          CtlCommandBar::kViewImage + 3, 0x300 + 1,                    0,
                          CtlCommandBar::kOwnImage + 9};  // after the end: never read
    // The larger images start exactly at 150 percent; 149 still uses 16 pixels.
    struct Case {
        unsigned percent;
        int ownSize;
        int systemSize;
    } cases[] = {{100, 16, 16}, {149, 16, 16}, {150, 24, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        // Must be set before the bar is made, since the image size is chosen from it.
        g_dpiPercent = c.percent;
        CtlCommandBar bar;
        ASSERT_TRUE(bar.CreateToolbar(window.m_hWnd));
        // The mask limits the check to these style bits, so further styles on the toolbar do not
        // matter.
        EXPECT_EQ(0x54001900u, static_cast<DWORD>(GetWindowLongPtrW(bar.m_hWnd, GWL_STYLE)) & 0x54001900u);
        bar.AddButtons(codes);
        ASSERT_EQ(8, SendMessageW(bar.m_hWnd, TB_BUTTONCOUNT, 0, 0));
        // The command id is a base for the set plus the image number: own images count from 60 (5
        // gives 65), standard ones from 21 (14 gives 35), view ones from 40 (3 gives 43). The code
        // with both flags counts as standard, 21 + 1 = 22. The separator has id 0.
        const int expected[] = {61, 62, 0, 65, 68, 35, 43, 22};
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            const TBBUTTON b = ButtonAt(bar.m_hWnd, i);
            EXPECT_EQ(expected[i], b.idCommand);
            EXPECT_EQ(i == 2 ? BTNS_SEP : BTNS_AUTOSIZE, b.fsStyle);
            if (i != 2) {
                EXPECT_TRUE(SendMessageW(bar.m_hWnd, TB_ISBUTTONENABLED, b.idCommand, 0));
            }
        }
        // Standard set first (15 images), then the view set (12), then the 29 own images.
        EXPECT_EQ(14, ButtonAt(bar.m_hWnd, 5).iBitmap);
        EXPECT_EQ(1, ButtonAt(bar.m_hWnd, 7).iBitmap);  // both bits: the standard set wins
        // The start of a set is found by taking the image number back off a button: button 6 shows
        // view image 3 and button 0 own image 1. This way the test relies on the order of the
        // sets, not on their exact positions.
        const int firstView = ButtonAt(bar.m_hWnd, 6).iBitmap - 3;
        const int firstOwn = ButtonAt(bar.m_hWnd, 0).iBitmap - 1;
        EXPECT_GT(firstView, 0);
        EXPECT_GT(firstOwn, firstView);
        auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(bar.m_hWnd, TB_GETIMAGELIST, 0, 0));
        ASSERT_TRUE(images);
        // The own images come last, so their start plus 29 must be the total count.
        EXPECT_EQ(firstOwn + 29, ImageList_GetImageCount(images));
        int cx = 0, cy = 0;
        ImageList_GetIconSize(images, &cx, &cy);
        EXPECT_EQ(c.ownSize, cx);
        Screenshot shot = driver.SaveScreenshot(window.m_hWnd, L"command_bar_" + std::to_wstring(c.percent) + L".bmp");
        // Each button shows its image over the bar's face.
        for (int i = 0; i < 8; ++i) {
            if (i == 2) continue;
            RECT button = {};
            ASSERT_TRUE(SendMessageW(bar.m_hWnd, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&button)));
            // With no target window the points are converted to screen coordinates. A RECT is
            // passed as two points, its upper left and lower right corner.
            MapWindowPoints(bar.m_hWnd, nullptr, reinterpret_cast<POINT*>(&button), 2);
            // An empty button would show little more than the plain face, so more than two colours
            // means that an image was drawn.
            EXPECT_GT(shot.DistinctColoursIn(button), 2u) << "button " << i << " shows no image";
        }
        bar.DestroyToolbar();
    }
}

// A window whose drop-down notifications open the command bar's submenus.
class CBarOwner : public CRecordingWindow {
public:
    // Must point to the bar before a drop-down can arrive, because OnNotify uses it without a
    // check.
    CtlCommandBar* bar = nullptr;
    LRESULT OnNotify(WPARAM, NMHDR* header) override {
        if (header && header->code == TBN_DROPDOWN)
            return bar->TrackSubMenu(m_hWnd, reinterpret_cast<NMTOOLBARW*>(header));
        return 0;
    }
};

TEST_F(Controls, MenuButtonsAndADropDownWhoseItemReachesTheTarget) {
    // The fixture's own window ignores notifications, so this test needs an owner that opens the
    // submenu.
    CBarOwner owner;
    ASSERT_TRUE(owner.CreateMainWindow(L"Nabídka"));
    SetWindowPos(owner.m_hWnd, nullptr, 0, 0, 400, 200, SWP_NOZORDER | SWP_SHOWWINDOW);
    CtlCommandBar bar;
    owner.bar = &bar;
    ASSERT_TRUE(bar.CreateToolbar(owner.m_hWnd));
    ASSERT_TRUE(bar.InsertMenuBar(IDM_TEST_BAR));
    // A menu that does not exist is refused without adding buttons: the count of 6 below comes
    // from the two successful calls with three buttons each.
    EXPECT_FALSE(bar.InsertMenuBar(29997));
    ASSERT_TRUE(bar.InsertMenuBar(IDM_TEST_BAR));  // again: the menu is replaced, buttons come once more
    ASSERT_EQ(6, SendMessageW(bar.m_hWnd, TB_BUTTONCOUNT, 0, 0));

    // A button with a submenu has no command of its own. Its id is the submenu's position in the
    // menu, which is how the drop-down finds what to open.
    const TBBUTTON dropDown = ButtonAt(bar.m_hWnd, 2);
    EXPECT_EQ(2, dropDown.idCommand);  // the submenu's position
    EXPECT_TRUE(dropDown.fsStyle & BTNS_DROPDOWN);
    EXPECT_TRUE(dropDown.fsStyle & BTNS_SHOWTEXT);
    EXPECT_EQ(61, ButtonAt(bar.m_hWnd, 0).idCommand);
    wchar_t text[64] = {};
    SendMessageW(bar.m_hWnd, TB_GETBUTTONTEXTW, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(L"Další", text);

    // A person clicks the drop-down button and picks "Tisk".
    RECT r;
    // TB_GETRECT takes a command id and not an index; for this button both are 2.
    ASSERT_TRUE(SendMessageW(bar.m_hWnd, TB_GETRECT, 2, reinterpret_cast<LPARAM>(&r)));
    // The centre of the button in the toolbar's client coordinates, as the mouse messages expect
    // them.
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    DriveWhile(
        [&] {
            // Posted rather than sent: the click opens a menu with its own message loop, and a
            // sent message would not return before the menu closes.
            PostMessageW(bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
            PostMessageW(bar.m_hWnd, WM_LBUTTONUP, 0, at);
            WindowDriver().WaitUntil([&] { return !owner.commands.empty(); });
        },
        [&] {
            WindowDriver script;
            // "#32768" is the window class the system uses for popup menus.
            HWND menu = script.WaitForWindow(L"#32768");
            ASSERT_TRUE(menu);
            Screenshot shot = script.SaveScreenshot(menu, L"command_bar_drop_down.bmp");
            EXPECT_GT(shot.DarkPixelsIn(menu), 0u) << "the menu's items are not drawn";
            // The first Down selects the first item and Return picks it, which closes the menu and
            // sends command 74 to the owner.
            PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
            PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
        });
    EXPECT_EQ(std::vector<WORD>{74}, owner.commands);
    // The submenu was opened once and announced with its position 2, the same number as the
    // button's id.
    ASSERT_EQ(1u, owner.menuPopups.size());
    EXPECT_EQ(2u, owner.menuPopups[0]);
    EXPECT_FALSE(owner.commands.empty() || owner.commands[0] == 2);  // never the button's own command
    // Destroyed here, while the bar that the owner points to still exists.
    DestroyWindow(owner.m_hWnd);
}

// ---- Combo boxes and the bold font --------------------------------------------

std::wstring ComboText(HWND combo, int index) {
    wchar_t text[128] = {};
    // CB_GETLBTEXT copies without knowing the size of the buffer, so an item must stay shorter
    // than 128 characters.
    SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

TEST_F(Controls, CombosAreFilledFromListsTreesAndHalfHours) {
    // The box has no CBS_SORT style, so items stay in the order in which the fillers add them.
    HWND combo = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 200, 200,
                                 window.m_hWnd, nullptr, g_hInstance, nullptr);
    ASSERT_TRUE(combo);
    FillComboWithHalfHours(combo);
    FillComboWithHalfHours(combo);  // empties first
    // Both 0:00 and 24:00 are included: 24 * 2 + 1 = 49. Adding without emptying first would give
    // 98.
    ASSERT_EQ(49, SendMessageW(combo, CB_GETCOUNT, 0, 0));
    // Item i stands for i half hours and carries i as its data: 19 is 9:30, 20 is 10:00.
    const struct {
        int index;
        const wchar_t* text;
    } hours[] = {{0, L"0:00"}, {1, L"0:30"}, {19, L"9:30"}, {20, L"10:00"}, {48, L"24:00"}};
    for (const auto& h : hours) {
        EXPECT_EQ(h.text, ComboText(combo, h.index));
        EXPECT_EQ(h.index, SendMessageW(combo, CB_GETITEMDATA, h.index, 0));
    }

    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    // "#;" is an escaped separator, so "Převodem; faktura" is one item and the list has three. The
    // separator at the end adds no empty item.
    EXPECT_EQ(3, FillComboFromList(combo, L"Hotově;Převodem#; faktura;Dobírka;"));
    EXPECT_EQ(L"Převodem; faktura", ComboText(combo, 1));
    // An item's data is its position in the list.
    EXPECT_EQ(2, SendMessageW(combo, CB_GETITEMDATA, 2, 0));
    EXPECT_EQ(0, FillComboFromList(combo, L""));

    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    using Tree = CTree<CString, int>;
    // A null pointer is the empty tree; the first Insert makes the root.
    Tree* tree = nullptr;
    int* value = nullptr;
    const struct {
        const wchar_t* key;
        int value;
    } nodes[] = {{L"Olomouc", 3}, {L"Brno", 1}, {L"Zlín", 5}, {L"Praha", 4}, {L"Jihlava", 2}};
    for (const auto& n : nodes) {
        // The result 1 means a new key. Insert hands out the place of the node's value, which the
        // next statement fills.
        ASSERT_EQ(1, Tree::Insert(tree, CString(n.key), &value));
        *value = n.value;
    }
    // The nodes were inserted out of order and the box does not sort, so the sorted result must
    // come from the tree's key order. The values were chosen to rise with the names, hence i + 1
    // below.
    FillComboFromTree(combo, tree);
    ASSERT_EQ(5, SendMessageW(combo, CB_GETCOUNT, 0, 0));
    const wchar_t* sorted[] = {L"Brno", L"Jihlava", L"Olomouc", L"Praha", L"Zlín"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sorted[i], ComboText(combo, i));
        EXPECT_EQ(i + 1, SendMessageW(combo, CB_GETITEMDATA, i, 0));
    }
    delete tree;
}

TEST_F(Controls, BoldFontIsMadeOnceFromTheControlsFont) {
    HWND label = CreateWindowExW(0, L"STATIC", L"Celkem", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, window.m_hWnd, nullptr,
                                 g_hInstance, nullptr);
    BoldFontHolder holder;
    // A control that was never given a font answers WM_GETFONT with null, so there is nothing to
    // derive a bold one from.
    EXPECT_EQ(0, ApplyBoldFont(&holder, label));  // no font of its own yet: nothing set
    EXPECT_EQ(nullptr, holder.font);

    LOGFONTW logical = {};
    logical.lfHeight = -13;
    wcscpy(logical.lfFaceName, L"Tahoma");
    // WM_SETFONT does not hand over ownership, so the test keeps the font and frees it after the
    // label has been destroyed.
    ScopedGdiObject font(CreateFontIndirectW(&logical));
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), 0);
    ApplyBoldFont(&holder, label);
    ASSERT_TRUE(holder.font);
    const HFONT first = holder.font;
    LOGFONTW bold = {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)), sizeof(bold), &bold);
    // The weight becomes 700 while height and face are taken over from the control's font.
    EXPECT_EQ(700, bold.lfWeight);
    EXPECT_EQ(-13, bold.lfHeight);
    EXPECT_STREQ(L"Tahoma", bold.lfFaceName);
    // The control now answers with the bold font itself, so the second call must notice the one in
    // the holder; making another would lose the handle of the first.
    ApplyBoldFont(&holder, label);
    EXPECT_EQ(first, holder.font);  // kept, not made again
    // The label goes first because it still uses the bold font that FreeBoldFont deletes.
    DestroyWindow(label);
    FreeBoldFont(&holder);
    EXPECT_EQ(nullptr, holder.font);
}

}  // namespace
