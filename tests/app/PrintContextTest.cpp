// The text printout: the page grid and its drawing rules, the text file it
// writes page by page, the settings it reads, and how rendering and printing
// end when the user cancels or the disk fails.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "app/PrintContextText.h"
#include "foundation/GarbageCollector.h"
#include "foundation/Seams.h"
#include "tests/app/PrintFixtures.h"
#include "tests/support/MessageBoxRecorder.h"

namespace {

using printfixtures::Document;
using printfixtures::FileText;

class PrintContext : public ::testing::Test {
protected:
    // The settings are left unset here, so that tests can also cover options that were never
    // stored. The others call FullSet first.
    void SetUp() override {
        printfixtures::g_printDir = dir.Path() + L"\\print";
        g_pfnPrintConfigValue = &printfixtures::ConfigFolders;
        SetFormSettings(&settings);
    }
    // The globals point to members of the fixture or to a test's own hook, so they are cleared
    // before the next test.
    void TearDown() override {
        SetFormSettings(nullptr);
        g_pfnPrintConfigValue = nullptr;
        g_pfnRunPrintPreview = nullptr;
        g_garbageCollector.Collect(-1);
    }
    std::wstring TextFile(const wchar_t* name) { return printfixtures::g_printDir + L"\\" + name + L".txt"; }

    ScratchDir dir;
    printfixtures::MemorySettings settings;
    MessageBoxRecorder boxes;
};

// The page of an A4 printout: 71 lines of 125 characters, the default
// margins (18 characters at the sides, 6 lines at top and bottom).
TEST_F(PrintContext, TwoPagesOfA4InTheTextFile) {
    settings.FullSet();
    // The callback draws one page per call. It returns 1 to ask for another and 0 to finish, so
    // this one makes two pages.
    Document doc(L"two_pages", [](Document& d) {
        d.PutText(L"Příliš žluťoučký kůň", d.m_line, d.m_leftMargin, -1, L'L');
        // The footer goes on the last line above the bottom margin: 71 - 6 - 1 = 64.
        d.PrintPageFooter(d.m_height - d.m_bottomMargin - 1, L"Objednávka");
        return d.m_page < 2 ? 1 : 0;
    });
    doc.ExchangeSettings(0);
    ASSERT_EQ(S_OK, doc.RenderToFile(nullptr));

    // A page in the file is its 71 lines, six more empty lines for the bottom margin, and then the
    // page end. The first text line is 6, right below the top margin. The body keeps its accents
    // as Windows-1250 bytes, while the footer's text loses them.
    auto page = [](char number) {
        std::string text;
        for (int line = 0; line < 71; ++line) {
            if (line == 6) text += std::string(18, ' ') + "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2";
            // The sides leave 125 - 2 * 18 = 89 characters. The title takes 10 and "Strana 1"
            // takes 8, so 71 blanks push the page number to the right margin.
            if (line == 64) text += std::string(18, ' ') + "Objednavka" + std::string(89 - 10 - 8, ' ') + "Strana " + number;
            text += "\r\n";
        }
        for (int i = 0; i < 6; ++i) text += "\r\n";
        return text + "\r\f";
    };
    EXPECT_EQ(page('1') + page('2'), FileText(TextFile(L"two_pages")));
}

TEST_F(PrintContext, PutTextPlacesInsideTheFieldAndThePrintableArea) {
    // A 40 x 20 page with margins of 2 characters and 1 line.
    struct Case {
        const char* name;
        const wchar_t* text;
        int line, column, width;
        wchar_t alignment;
        int result;
        std::wstring expected;  // the line afterwards
    } cases[] = {
        {"left", L"abc", 1, 5, 10, L'L', 1, L"     abc"},
        {"right", L"abc", 1, 5, 10, L'R', 1, L"            abc"},
        {"centre", L"abc", 1, 5, 10, L'C', 1, L"        abc"},
        {"right keeps the end", L"abcdef", 1, 5, 4, L'R', 1, L"     cdef"},
        {"centre starts left of the column", L"abcdef", 1, 5, 4, L'C', 1, L"    abcde"},
        {"negative width takes the text", L"abcdef", 1, 5, -1, L'R', 1, L"     abcdef"},
        {"left margin drops", L"abc", 1, 0, 10, L'L', 0, L"  c"},
        {"right margin drops", L"abcdef", 1, 34, -1, L'L', 0, std::wstring(34, L' ') + L"abcd"},
        {"top margin drops", L"abc", 0, 5, 10, L'L', 0, L""},
        {"bottom margin drops", L"abc", 19, 5, 10, L'L', 0, L""},
        {"controls become blanks", L"a\tb\rc", 1, 5, -1, L'L', 1, L"     a b c"},
        {"empty text", L"", 1, 5, 10, L'L', 1, L""},
    };
    for (const Case& c : cases) {
        // A new document for each case keeps text drawn by one from showing up in the next. The
        // page size is set directly, without loading settings.
        Document doc(L"put", [](Document&) { return 0; });
        doc.m_width = 40;
        doc.m_height = 20;
        doc.m_leftMargin = doc.m_rightMargin = 2;
        doc.m_topMargin = doc.m_bottomMargin = 1;
        EXPECT_EQ(c.result, doc.PutText(c.text, c.line, c.column, c.width, c.alignment)) << c.name;
        const auto& lines = doc.PageLines();
        // The page holds lines only as far as they were needed, so a missing line counts as an
        // empty one.
        const std::wstring got = static_cast<size_t>(c.line) < lines.size() ? lines[static_cast<size_t>(c.line)] : L"";
        EXPECT_EQ(c.expected, got) << c.name;
    }
}

TEST_F(PrintContext, PageEndsByHeight) {
    auto lines = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += "\r\n";
        return text;
    };
    const std::string x = std::string(18, ' ') + "x\r\n";
    // With height 0 the 270 lines are 6 of top margin, the one with the text and 263 empty ones.
    // The bottom margin and the page end follow.
    struct Case {
        const char* name;
        const wchar_t* storedHeight;
        std::string expected;
    } cases[] = {
        // A stored 0 would draw nothing and never end a page: it reads as the default 270 lines.
        {"height 0", L"0", lines(6) + x + lines(270 - 7) + lines(6) + "\r\f"},
        // Endless paper: up to the last line written, then the bottom margin, no page end.
        {"endless", L"-1", lines(6) + x + lines(6)},
    };
    for (const Case& c : cases) {
        settings.FullSet();
        settings.Printing(L"Height", c.storedHeight);
        Document doc(L"height", [](Document& d) {
            d.PutText(L"x", d.m_line, d.m_leftMargin, -1, L'L');
            return 0;
        });
        doc.ExchangeSettings(0);
        ASSERT_EQ(S_OK, doc.RenderToFile(nullptr));
        EXPECT_EQ(c.expected, FileText(TextFile(L"height"))) << c.name;
        // A negative height marks endless paper, on which no line number makes the page full.
        if (doc.m_height < 0) {
            EXPECT_FALSE(doc.IsPageFull(100000)) << c.name;
        }
    }
}

TEST_F(PrintContext, SettingsLoadWithDefaultsAndWriteBackTheAddress) {
    Document doc(L"settings", [](Document&) { return 0; });
    // Loading works even though no settings are stored yet: every value checked below comes from
    // the defaults.
    EXPECT_FALSE(doc.HasSettings());
    doc.ExchangeSettings(0);
    EXPECT_EQ(210, doc.m_width);
    EXPECT_EQ(270, doc.m_height);
    EXPECT_EQ(18, doc.m_leftMargin);   // 1771 / 95
    EXPECT_EQ(6, doc.m_topMargin);     // 1440 / 237
    EXPECT_STREQ(L"9600", doc.m_baudRate.Text());
    ASSERT_NE(nullptr, settings.Find(L"IPAddress"));
    EXPECT_STREQ(L"9100", settings.Find(L"IPPort"));
    EXPECT_EQ(nullptr, settings.Find(L"Width")) << "loading writes back only the address and port";

    // Margins are stored as the hex of their bytes, lowest first, so 0x01020304 is written as
    // 04030201. The other three keep their defaults: a0050000 is 1440 and eb060000 is 1771 twips,
    // in the order top, right, bottom.
    doc.m_marginsTwips[0] = 0x01020304;
    doc.ExchangeSettings(1);
    EXPECT_STREQ(L"04030201a0050000eb060000a0050000", settings.Find(L"Margins"));
    EXPECT_EQ(nullptr, settings.Find(L"Copies")) << "only the options page writes the copies";
    settings.FullSet();
    EXPECT_TRUE(doc.HasSettings());
}

// Options that were never set are asked for first; a cancel ends there.
TEST_F(PrintContext, CancelledOptionsPrintNothing) {
    int asked = 0;
    // The hook is a plain function pointer, so its lambda cannot capture anything and reaches the
    // counter through this static pointer.
    static int* s_asked = nullptr;
    s_asked = &asked;
    const auto previous = CPrintContextText::s_runOptions;
    CPrintContextText::s_runOptions = [](CPrintContextText*, CFormWnd*) -> INT_PTR {
        ++*s_asked;
        return IDCANCEL;
    };
    Document doc(L"cancelled_options", [](Document&) { return 0; });
    EXPECT_EQ(E_ABORT, doc.Print(nullptr, false));
    EXPECT_EQ(E_ABORT, doc.Preview(nullptr));
    // The hook is shared by all documents, so it is put back before the checks. Two questions are
    // expected, one from Print and one from Preview, and no text file may appear.
    CPrintContextText::s_runOptions = previous;
    EXPECT_EQ(2, asked);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(TextFile(L"cancelled_options").c_str()));
}

// A channel that records what it was sent.
class RecordingChannel : public CPrintChannel {
public:
    bool Open(const wchar_t*, const wchar_t*, const wchar_t*, unsigned short, int, int) override { return opened = true; }
    void Close() override {}
    int Write(const char* bytes, int length) override {
        sent.append(bytes, static_cast<size_t>(length));
        return length;
    }
    const PortList& GetPorts() override { return ports; }
    bool opened = false;
    std::string sent;
    PortList ports;
};

TEST_F(PrintContext, CancelWhileRenderingSendsNothing) {
    settings.FullSet();
    Document doc(L"cancelled", [](Document& d) {
        d.PutText(L"page", d.m_line, d.m_leftMargin, -1, L'L');
        // The user presses Cancel while the first page renders.
        if (d.m_page == 1) {
            // The click is posted and not sent, so it waits in the queue while this page is still
            // being drawn and takes effect afterwards. Without it the callback would go on to
            // three pages.
            HWND window = d.m_progress.m_hWnd;
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(CProgressWnd::kIdCancel, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(window, CProgressWnd::kIdCancel)));
        }
        return d.m_page < 3 ? 1 : 0;
    });
    auto* channel = new RecordingChannel;
    // The document's channel slot takes ownership. The raw pointer is kept for the checks and is
    // valid only as long as the document lives.
    doc.m_channels.m_channels[0].channel.reset(channel);
    EXPECT_EQ(E_ABORT, doc.Print(nullptr, false));
    EXPECT_FALSE(channel->opened);
    EXPECT_TRUE(channel->sent.empty());
    // A second page end would mean that another page was rendered after the cancel.
    EXPECT_EQ(std::string::npos, FileText(TextFile(L"cancelled")).find('\f', FileText(TextFile(L"cancelled")).find('\f') + 1))
        << "rendering stopped after the first page";
}

TEST_F(PrintContext, SendingRepeatsTheInitStringAroundEveryCopy) {
    settings.FullSet();
    // Zero copies are raised to one, so the init string is expected once before and once after the
    // file's text.
    settings.Printing(L"Copies", L"0");
    settings.Printing(L"InitString", L"@");
    Document doc(L"copies", [](Document& d) {
        // Endless paper keeps page ends out of the file.
        d.m_height = -1;
        d.PutText(L"č", d.m_line, d.m_leftMargin, -1, L'L');
        return 0;
    });
    auto* channel = new RecordingChannel;
    doc.m_channels.m_channels[0].channel.reset(channel);
    ASSERT_EQ(S_OK, doc.Print(nullptr, false));
    EXPECT_EQ(1, doc.m_copies) << "copies below 1 print one";
    const std::string file = FileText(TextFile(L"copies"));
    EXPECT_EQ("@" + file + "@", channel->sent);
    // The byte E8 is the letter č in Windows-1250, so the accent reaches the printer unchanged.
    EXPECT_NE(std::string::npos, file.find('\xE8'));

    // Reused: the file on disk is sent as it is, without rendering again.
    WriteFileBytes(TextFile(L"copies"), "kept\r\n", 6);
    channel->sent.clear();
    ASSERT_EQ(S_OK, doc.Print(nullptr, true));
    EXPECT_EQ("@kept\r\n@", channel->sent);
}

TEST_F(PrintContext, NoChannelForThePortIsAFailure) {
    settings.FullSet();
    settings.Printing(L"PrinterPort", L"printer");  // ports compare with case
    Document doc(L"no_port", [](Document&) { return 0; });
    const HRESULT result = doc.Print(nullptr, false);
    // Any failure code will do, as the test does not depend on a particular one.
    EXPECT_TRUE(FAILED(result)) << std::hex << result;
}

TEST_F(PrintContext, NoSuchPrinterIsAFailure) {
    settings.FullSet(L"No such printer");
    Document doc(L"no_printer", [](Document&) { return 0; });
    const HRESULT result = doc.Print(nullptr, false);
    EXPECT_TRUE(FAILED(result)) << std::hex << result;
}

// Stands in for WriteFile on a full disk. It reports no bytes written and sets the last error,
// from which the expected HRESULT is derived.
BOOL FailingWrite(HANDLE, const void*, DWORD, DWORD* written) {
    if (written) *written = 0;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

TEST_F(PrintContext, AFailedTextFileOpensNoPreview) {
    settings.FullSet();
    // The counter is static so that the hook's lambda can use it without a capture, which a
    // function pointer would not allow.
    static int previews = 0;
    g_pfnRunPrintPreview = [](CPrintContextText*, CFormWnd*) -> HRESULT {
        ++previews;
        return 0;
    };
    Document doc(L"disk_full", [](Document& d) {
        d.PutText(L"x", d.m_line, d.m_leftMargin, -1, L'L');
        return 0;
    });
    // The replacement is in force for this one call and is undone before the checks, so that later
    // file writes work again.
    seams::Current().writeFile = &FailingWrite;
    const HRESULT result = doc.Preview(nullptr);
    seams::Current().writeFile = seams::Win32().writeFile;
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_DISK_FULL), result);
    EXPECT_EQ(0, previews);
    // The same document previews normally once writing works. This also shows that the hook was in
    // place, so the zero before came from the failed file.
    EXPECT_EQ(0, doc.Preview(nullptr));
    EXPECT_EQ(1, previews);
}

}  // namespace
