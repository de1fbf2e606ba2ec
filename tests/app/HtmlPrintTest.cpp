// The HTML template printout: report files (Windows-1250, as the reports write them) laid out on the text page, compared
// byte for byte; a page of 84 characters with 2 at each side (80 printable)
// on endless paper.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "app/PrintContextHTML.h"
#include "foundation/GarbageCollector.h"
#include "tests/app/PrintFixtures.h"

namespace {

// Nearly every case starts with this head. One case leaves it out and expects an empty printout,
// so text shows only once the head has ended.
const std::string kHead =
    "<html>\r\n<head>\r\n\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">\r\n"
    "\t<title>Report</title>\r\n</head>\r\n<body>\r\n";
const std::string kTable = "<table class=\"tabbody\" bordercolor=\"#cccccc\" cellSpacing=\"0\" cellPadding=\"2\" border=\"1\" width=\"100%\">\r\n";

std::string Spaces(int n) { return std::string(static_cast<size_t>(n), ' '); }

class HtmlPrint : public ::testing::Test {
protected:
    // The report and the printout share one folder. FullSet comes first, since the three calls
    // after it replace single values of the full set. Margins are four little-endian 32-bit twips
    // in the order left, top, right, bottom: be000000 is 190, and 190 / 95 twips a character gives
    // 2.
    void SetUp() override {
        printfixtures::g_printDir = dir.Path();
        g_pfnPrintConfigValue = &printfixtures::ConfigFolders;
        SetFormSettings(&settings);
        settings.FullSet();
        settings.Printing(L"Width", L"84");
        settings.Printing(L"Height", L"-1");
        settings.Printing(L"Margins", L"be00000000000000be00000000000000");
    }
    // The settings are a member of the fixture, so the global pointer to them must be cleared
    // before the fixture is destroyed.
    void TearDown() override {
        SetFormSettings(nullptr);
        g_pfnPrintConfigValue = nullptr;
        g_garbageCollector.Collect(-1);
    }
    // Both file names are fixed, so one test may call this repeatedly and each call reads back its
    // own printout. A failed rendering is noted with EXPECT, because ASSERT cannot leave a
    // function that returns a value.
    std::string Print(const std::string& html) {
        const std::wstring path = dir.File(L"report.html");
        WriteFileBytes(path, html.data(), html.size());
        CPrintContextHTML doc(path.c_str());
        doc.ExchangeSettings(0);
        EXPECT_EQ(S_OK, doc.RenderToFile(nullptr));
        return printfixtures::FileText(dir.File(L"print_html.txt"));
    }
    ScratchDir dir;
    printfixtures::MemorySettings settings;
};

// Printable columns run from 2 to 81. A centred "Title" gets (80 - 5) / 2 = 37 blanks after the
// margin, and a right-aligned "Vpravo" starts at 82 - 6 = 76. The table's bars stand at columns 2,
// 48 and 81, so the columns take 46 and 33 characters. Accented letters come out plain. The
// literal "K\xF3" "d" is split because the d would otherwise be read as part of the hex escape.
TEST_F(HtmlPrint, ReportsLaidOutOnTheTextPage) {
    const std::string rule = "  " + std::string(80, '-') + "\r\n";
    struct Case {
        const char* name;
        std::string html;
        std::string expected;
    } cases[] = {
        {"centred heading", kHead + "<h1 align=\"center\">Title</h1>\r\n</body>\r\n</html>\r\n",
         Spaces(2 + 37) + "Title\r\n"},
        {"right paragraph carries over", kHead + "<p align=\"right\">Vpravo</p>\r\nDal\x9A\xED text\r\n</body>\r\n",
         Spaces(82 - 6) + "Vpravo\r\n" + Spaces(82 - 10) + "Dalsi text\r\n"},
        // Columns measured 7 and 5 characters, a bar each: 8 : 6 of 79.
        {"bordered table on 80 columns",
         kHead + kTable + "\t<tr>\r\n\t\t<td >K\xF3" "d</td>\r\n\t\t<td >N\xE1zev</td>\r\n\t</tr>\r\n" +
             "\t<tr>\r\n\t\t<td >A&#38;B &#60;x&#62;</td>\r\n\t\t<td >&#269;aj</td>\r\n\t</tr>\r\n</table>\r\n</body>\r\n",
         rule + "  |Kod" + Spaces(48 - 6) + "|Nazev" + Spaces(81 - 54) + "|\r\n" + rule + "  |A&B <x>" + Spaces(48 - 10) +
             "|caj" + Spaces(81 - 52) + "|\r\n" + rule},
        {"no end of head prints nothing", "<html><body><h1>Title</h1></body></html>\r\n", ""},
        {"an unknown tag's text stays", kHead + "<p>a <zz>b</p>\r\n</body>\r\n", "  a zz>b\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, Print(c.html)) << c.name;
}

// A row wider than the column table and a table of empty cells without a width both print.
TEST_F(HtmlPrint, WideRowsAndEmptyTablesPrintWithoutFault) {
    std::string wide = kHead + kTable + "<tr>\r\n";
    // Each printed cell has a bar before it and the row one more at its end, so the 65 bars
    // expected below belong to 64 cells out of these 70.
    for (int i = 0; i < 70; ++i) wide += "<td>x</td>\r\n";
    wide += "</tr>\r\n</table>\r\n</body>\r\n";
    const std::string text = Print(wide);
    // The first line is the rule above the table, so the row is cut out between the first and the
    // second line break.
    const std::string row = text.substr(text.find("\r\n") + 2, text.find("\r\n", text.find("\r\n") + 2) - text.find("\r\n") - 2);
    EXPECT_EQ(65, std::count(row.begin(), row.end(), '|')) << row;

    const std::string empty = kHead + "<table border=\"1\">\r\n<tr>\r\n<td></td><td></td>\r\n</tr>\r\n</table>\r\n</body>\r\n";
    const std::string printed = Print(empty);
    // A rule line is 2 + 80 + 2 = 84 bytes with its line break, so the search for a bar begins on
    // the line below it.
    EXPECT_EQ("  " + std::string(80, '-') + "\r\n", printed.substr(0, 84));
    EXPECT_NE(std::string::npos, printed.find("|", 84));
}

}  // namespace
