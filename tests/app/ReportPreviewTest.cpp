// The report preview: a list written as the report file (compared byte for
// byte), shown in the HTML view under Xvfb (photographed), not written again
// by a hang probe, and a report file that cannot be written neither hides
// the report nor lets an older file be printed as this one.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/FormHtmlPreview.h"
#include "foundation/GarbageCollector.h"
#include "foundation/Seams.h"
#include "platform/HtmlControl.h"
#include "tests/app/PrintFixtures.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/WindowDriver.h"

namespace {

// A small client list with fixed rows is turned into an HTML report file, and the tests compare
// that file and the text the view shows with what the rows should give. ClientList supplies
// captions and cells, ClientReport writes them between opening and closing its output, and the
// fixture's Run opens the preview, waits for the last row and hands the windows to a script.
// Settings, print folder and save dialog are process-wide hooks, so each test must leave them as
// it found them. The later tests use the HTML control alone, with pages and pictures written to a
// scratch directory.
GridColumn g_columns[3] = {};
GridDescriptor g_descriptor = {0, 3, g_columns, nullptr, 0, 0, 0, 0, 0, 0, 0};

// A list of clients as its list form shows it.
class ClientList : public CFormGrid {
public:
    // Builds a real list view without a parent and never shows it. Only the column captions go
    // into the control; the cells are answered by GetCellText. The column descriptors above are
    // all zero, so the captions in the report can only come from these inserted columns.
    ClientList() : CFormGrid(&g_descriptor) {
        m_contextName = "report_clients";
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
        // The list view class must be registered before the window below can be created.
        InitCommonControlsEx(&icc);
        m_list.m_hWnd = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_POPUP | LVS_REPORT, 0, 0, 300, 200, nullptr, nullptr,
                                        nullptr, nullptr);
        const wchar_t* captions[3] = {L"Kód", L"Název", L"Město"};
        for (int c = 0; c < 3; ++c) {
            LVCOLUMNW column = {};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.pszText = const_cast<wchar_t*>(captions[c]);
            column.cx = 80;
            SendMessageW(m_list.m_hWnd, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
        }
        // The columns were inserted by messages straight to the control, so the form's own count
        // is set here to match.
        m_columns.m_count = 3;
    }
    ~ClientList() override { DestroyWindow(m_list.m_hWnd); }
    int GetRowCount() override { return static_cast<int>(rows.size()); }
    // Neither index is checked: row must be below GetRowCount and position below the three cells
    // of each row.
    CString* GetCellText(int row, int position, int) override {
        return NewTempStringCopy(rows[static_cast<size_t>(row)][static_cast<size_t>(position)].c_str());
    }
    // The second row carries an ampersand and angle brackets, which must reach the file as
    // entities and the view as plain characters.
    std::vector<std::vector<std::wstring>> rows = {
        {L"C1", L"Novák", L"Brno"}, {L"C2", L"Dvořák & syn <s.r.o.>", L"Praha"}, {L"C3", L"Černý", L"Olomouc"}};
};

class ClientReport : public CFormHtmlPreview {
public:
    using CFormHtmlPreview::CFormHtmlPreview;
    // Everything is written between OpenOutput and CloseOutput, in file order. Markup goes through
    // WriteAnsi and the heading's wide text through WriteText. The counter lets a test prove that
    // the report was written once.
    void RenderReport() override {
        ++renders;
        OpenOutput();
        m_target.WriteHead(L"Zákazníci");
        m_target.WriteAnsi("<body>\r\n<h1 align=\"center\">");
        m_target.WriteText(L"Zákazníci");
        m_target.WriteAnsi("</h1>\r\n");
        WriteTable(m_reportForm);
        m_target.WriteAnsi("</body>\r\n</html>\r\n");
        CloseOutput();
    }
    int renders = 0;
};

// Holds up to 4095 characters and the final zero. The buffer starts zeroed, so a view that
// delivers nothing reads as an empty string.
std::wstring ViewText(HWND view) {
    wchar_t text[4096] = {};
    HtmlViewPlainText(view, text, 4096);
    return text;
}

class ReportPreview : public ::testing::Test {
protected:
    void SetUp() override {
        // The HTML control must be initialized before a preview creates its view. If this fails,
        // the test body is skipped but TearDown still runs.
        ASSERT_TRUE(mcHtml_Initialize());
        printfixtures::g_printDir = dir.Path() + L"\\reports";  // without a final backslash
        g_pfnPrintConfigValue = &printfixtures::ConfigFolders;
        SetFormSettings(&settings);
        settings.FullSet();
    }
    void TearDown() override {
        SetFormSettings(nullptr);
        g_pfnPrintConfigValue = nullptr;
        g_garbageCollector.Collect(-1);
    }
    // Runs the preview; script gets its window and its view once the report shows.
    void Run(ClientReport& report, const std::function<void(WindowDriver&, HWND, HWND)>& script) {
        // DoModalForm returns only when the window closes, so the script has to run beside it and
        // close the window at the end.
        DriveWhile([&] { report.DoModalForm(nullptr, nullptr); },
                   [&] {
                       WindowDriver driver;
                       HWND window = driver.WaitForWindow(nullptr, L"Náhled sestavy");
                       ASSERT_NE(nullptr, window);
                       HWND view = driver.Child(window, CFormHtmlPreview::kIdView);
                       ASSERT_NE(nullptr, view);
                       // Olomouc stands in the last row, so once it is visible the earlier rows
                       // have been loaded too.
                       ASSERT_TRUE(driver.WaitUntil([&] { return ViewText(view).find(L"Olomouc") != std::wstring::npos; }));
                       script(driver, window, view);
                       PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
                       driver.WaitUntilGone(window);
                   },
                   30000);
    }

    ScratchDir dir;
    printfixtures::MemorySettings settings;
    MessageBoxRecorder boxes;
};

TEST_F(ReportPreview, TheListIsWrittenAndShown) {
    ClientList list;
    ClientReport report(&list);
    const std::wstring path = dir.Path() + L"\\reports\\report_clients.html";
    // The path is already known after construction, before anything is rendered, and has the
    // backslash that the configured folder lacks.
    EXPECT_STREQ(path.c_str(), report.m_outputPath.Text());
    Run(report, [&](WindowDriver& driver, HWND window, HWND view) {
        EXPECT_EQ(L"Zákazníci\nKód | Název | Město\nC1 | Novák | Brno\nC2 | Dvořák & syn <s.r.o.> | Praha\nC3 | Černý | Olomouc\n",
                  ViewText(view));
        const Screenshot shot = driver.SaveScreenshot(window, L"report_preview.bmp");
        // The text comparison above shows only what the view holds; dark pixels in the photograph
        // show that it was also painted.
        EXPECT_GT(shot.DarkPixelsIn(view), 0u) << "the report's text is not drawn";
        // A hang probe must not write the report again.
        SendMessageW(window, WM_NULL, 0, 0);
        // The condition is never true, so this waits the driver's full time and gives a second
        // rendering the chance to show up in the counter.
        driver.WaitUntil([] { return false; });
    });
    EXPECT_EQ(1, report.renders);
    // Letters such as á stay single bytes, while ě, U+011B, becomes the entity 283. Literals are
    // split after some escapes because a hex escape takes every hex digit that follows: without
    // the break, the c of "ci" would become part of the escape before it.
    const std::string expected =
        "<html>\r\n<head>\r\n\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">\r\n"
        "\t<title>Z\xE1kazn\xED" "ci</title>\r\n</head>\r\n<body>\r\n<h1 align=\"center\">Z\xE1kazn\xED" "ci</h1>\r\n"
        "<table class=\"tabbody\" bordercolor=\"#cccccc\" cellSpacing=\"0\" cellPadding=\"2\" border=\"1\" width=\"100%\">\r\n"
        "\t<tr>\r\n\t\t<td >K\xF3" "d</td>\r\n\t\t<td >N\xE1zev</td>\r\n\t\t<td >M&#283;sto</td>\r\n\t</tr>\r\n"
        "\t<tr>\r\n\t\t<td >C1</td>\r\n\t\t<td >Nov\xE1k</td>\r\n\t\t<td >Brno</td>\r\n\t</tr>\r\n"
        "\t<tr>\r\n\t\t<td >C2</td>\r\n\t\t<td >Dvo&#345;\xE1k &#38; syn &#60;s.r.o.&#62;</td>\r\n\t\t<td >Praha</td>\r\n\t</tr>\r\n"
        "\t<tr>\r\n\t\t<td >C3</td>\r\n\t\t<td >&#268;ern\xFD</td>\r\n\t\t<td >Olomouc</td>\r\n\t</tr>\r\n"
        "</table>\r\n</body>\r\n</html>\r\n";
    EXPECT_EQ(expected, printfixtures::FileText(path));
}

std::wstring g_savePath;
// Answers the save dialog as if the user had chosen g_savePath and confirmed. The hook is a plain
// function pointer and cannot capture, hence the global. The copy is limited to the caller's
// buffer, final zero included.
BOOL ScriptedSave(OPENFILENAMEW* ofn) {
    lstrcpynW(ofn->lpstrFile, g_savePath.c_str(), static_cast<int>(ofn->nMaxFile));
    return TRUE;
}

TEST_F(ReportPreview, SavingReplacesAnExistingFile) {
    g_savePath = dir.File(L"kopie.html");
    // The target has to exist beforehand, since the test is about replacing it.
    ASSERT_TRUE(WriteFileBytes(g_savePath, "old", 3));
    seams::Current().saveFileDialog = &ScriptedSave;
    ClientList list;
    ClientReport report(&list);
    // Sent, not posted, so the command has been handled before Run closes the window.
    Run(report, [&](WindowDriver&, HWND window, HWND) { SendMessageW(window, WM_COMMAND, CFormHtmlPreview::kCmdSave, 0); });
    // The hook outlives this test, so the Win32 dialog is put back before the checks.
    seams::Current().saveFileDialog = seams::Win32().saveFileDialog;
    EXPECT_EQ(printfixtures::FileText(report.m_outputPath.Text()), printfixtures::FileText(g_savePath));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ReportPreview, AReportFileThatCannotBeWrittenIsNotPrinted) {
    // The folder is made by hand here because the old report must already lie in it before the
    // preview opens.
    CreateDirectoryW((dir.Path() + L"\\reports").c_str(), nullptr);
    const std::wstring path = dir.Path() + L"\\reports\\report_clients.html";
    ASSERT_TRUE(WriteFileBytes(path, "<html><head></head><body>old</body></html>", 42));
    // Share mode 0 refuses every other open while this handle lives. The report's own open then
    // fails with a sharing violation, error 32 or hex 20, which is the 80070020 in the expected
    // message.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    ClientList list;
    ClientReport report(&list);
    // Run still waits for the last row in the view, so this also proves that the report is shown
    // although its file could not be written.
    Run(report, [&](WindowDriver& driver, HWND window, HWND) {
        SendMessageW(window, WM_COMMAND, CFormHtmlPreview::kCmdPrint, 0);
        driver.WaitUntil([&] { return !boxes.Shown().empty(); });
    });
    CloseHandle(held);
    ASSERT_EQ(1u, boxes.Shown().size());
    // A position of 0 means the message begins with this text.
    EXPECT_EQ(0u, boxes.Shown()[0].text.find(L"Error(80070020)open file '" + path + L"'")) << boxes.Shown()[0].text;
    // The print text file must not exist at all; otherwise the old report would have been laid out
    // for printing.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.File(L"reports\\print_html.txt").c_str())) << "nothing printed";
}

}  // namespace

namespace {

std::wstring g_clickedUrl;

// Stands in for the catalogue's window. The URL is copied into a string during the notification,
// so the test does not depend on how long the control keeps its own text.
LRESULT CALLBACK LinkParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == MC_HN_APPLINK)
        g_clickedUrl = reinterpret_cast<MC_NMHTMLURLW*>(lParam)->pszUrl;
    return DefWindowProcW(window, message, wParam, lParam);
}

// The catalogue's page: shown from its file, pictures beside it, and a click
// on an application link reported to the parent with the link's URL.
TEST(HtmlControl, APageFromAFileReportsItsApplicationLinks) {
    ASSERT_TRUE(mcHtml_Initialize());
    ScratchDir dir;
    // The page names no character set, yet the bytes F8 and 8A must come out as ř and Š. The
    // picture file does not exist, so the view's text gives its name in brackets.
    const std::string page =
        "<html><head><title>x</title></head><body>"
        "<p><a href=\"app:add=P-100\">P\xF8idat</a> <b>\x8Aroub</b> <i>M6</i></p><p><img src=\"none.bmp\" width=\"20\"></p>"
        "<a href=\"http://example.cz\">jinam</a></body></html>";
    ASSERT_TRUE(WriteFileBytes(dir.File(L"index.htm"), page.data(), page.size()));
    WNDCLASSW wc = {};
    wc.lpfnWndProc = LinkParentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LinkParent";
    RegisterClassW(&wc);
    HWND parent = CreateWindowExW(0, L"LinkParent", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    HWND view = CreateWindowExW(0, MC_WC_HTMLW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 380, 260, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, view);
    ASSERT_TRUE(SendMessageW(view, MC_HM_GOTOURLW, 0, reinterpret_cast<LPARAM>(dir.File(L"index.htm").c_str())));
    EXPECT_EQ(L"Přidat Šroub M6\n[none.bmp]\njinam\n", ViewText(view));
    // The link is the first word of the first line, at the view's margin.
    SendMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(12, 14));
    // Only the release of the button was sent, and that is enough to count as a click on the link.
    EXPECT_EQ(L"app:add=P-100", g_clickedUrl);
    // Destroying the parent destroys the view with it, as its child window.
    DestroyWindow(parent);
}

// A 12 x 12 picture of one colour, as a 24-bit BMP file.
void WriteBitmap(const std::wstring& path, BYTE red, BYTE green, BYTE blue) {
    // BMP rows are padded to a multiple of four bytes. Twelve pixels of three bytes give 36, which
    // needs no padding; the whole file is 54 + 36 * 12 = 486 bytes.
    const int side = 12, stride = 36;
    std::vector<BYTE> bytes(14 + 40 + stride * side, 0);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfSize = static_cast<DWORD>(bytes.size());
    // The pixels follow the two headers, 14 + 40 bytes.
    file.bfOffBits = 54;
    BITMAPINFOHEADER info = {};
    info.biSize = 40;
    info.biWidth = side;
    info.biHeight = side;
    info.biPlanes = 1;
    info.biBitCount = 24;
    memcpy(bytes.data(), &file, 14);
    memcpy(bytes.data() + 14, &info, 40);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            BYTE* p = bytes.data() + 54 + y * stride + x * 3;
            // BMP stores each pixel as blue, green, red. Rows run from the bottom up, which makes
            // no difference in a picture of one colour.
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    ASSERT_TRUE(WriteFileBytes(path, bytes.data(), bytes.size()));
}

// Pictures of one paragraph load one after another while the line holds the
// earlier ones: each of the three is painted.
TEST(HtmlControl, ThreePicturesInOneParagraphAreAllPainted) {
    ASSERT_TRUE(mcHtml_Initialize());
    ScratchDir dir;
    // Three pure colours, so each picture can be told apart by a single pixel.
    WriteBitmap(dir.File(L"a.bmp"), 0xFF, 0, 0);
    WriteBitmap(dir.File(L"b.bmp"), 0, 0xFF, 0);
    WriteBitmap(dir.File(L"c.bmp"), 0, 0, 0xFF);
    const std::string page = "<html><body><p><img src=\"a.bmp\"><img src=\"b.bmp\"><img src=\"c.bmp\"></p></body></html>";
    ASSERT_TRUE(WriteFileBytes(dir.File(L"index.htm"), page.data(), page.size()));
    HWND view = CreateWindowExW(0, MC_WC_HTMLW, L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 80, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(nullptr, view);
    ASSERT_TRUE(SendMessageW(view, MC_HM_GOTOURLW, 0, reinterpret_cast<LPARAM>(dir.File(L"index.htm").c_str())));
    // The view paints into a bitmap of our own, as it paints on the screen.
    HDC screen = GetDC(view);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 80);
    HGDIOBJ old = SelectObject(memory, bitmap);
    InvalidateRect(view, nullptr, TRUE);
    // Makes the view paint now, since no message loop runs here to deliver the paint message
    // later.
    UpdateWindow(view);
    BitBlt(memory, 0, 0, 200, 80, screen, 0, 0, SRCCOPY);
    bool seen[3] = {};
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x) {
            const COLORREF c = GetPixel(memory, x, y);
            // One exact pixel anywhere is enough, so the test does not depend on where the line
            // places its pictures.
            if (c == RGB(0xFF, 0, 0)) seen[0] = true;
            if (c == RGB(0, 0xFF, 0)) seen[1] = true;
            if (c == RGB(0, 0, 0xFF)) seen[2] = true;
        }
    // A bitmap cannot be deleted while it is selected into a device context, so the earlier one is
    // selected back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(view, screen);
    DestroyWindow(view);
    // Three separate checks, so a failure names the picture that was not painted.
    EXPECT_TRUE(seen[0]);
    EXPECT_TRUE(seen[1]);
    EXPECT_TRUE(seen[2]);
}

}  // namespace
