// The table printer over order lines: column widths from the data, a header
// that wraps with a full-width rule, the MaxLines shrinking, rows continuing
// page after page with none lost or doubled, and the unit arithmetic of the
// print options page.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "app/PrintOptionsPage.h"
#include "app/PrintRsContext.h"
#include "database/DatabaseFileFixed.h"
#include "database/RecordsetMaster.h"
#include "foundation/GarbageCollector.h"
#include "tests/app/PrintFixtures.h"

namespace {

using printfixtures::Document;

// Order lines: product, comment, quantity, unit.
enum Column { kProduct, kComment, kQty, kUnit, kColumns };
const uint16_t kWidths[kColumns] = {80, 80, 10, 3};
const uint16_t kTypes[kColumns] = {FT_TEXT, FT_TEXT, FT_DECIMAL, FT_TEXT};

class OrderLines {
public:
    OrderLines() : m_definition(Define()), m_table(&m_definition), m_master(&m_table) { m_master.m_recordChange = false; }
    void Add(const wchar_t* product, const wchar_t* comment, const wchar_t* qty, const wchar_t* unit) {
        ASSERT_TRUE(m_master.AddNew());
        m_master.GetField(kProduct).SetText(product);
        m_master.GetField(kComment).SetText(comment);
        m_master.GetField(kQty).SetText(qty);
        m_master.GetField(kUnit).SetText(unit);
        ASSERT_TRUE(m_master.Update());
    }
    CRecordsetMaster& Master() { return m_master; }

private:
    static TABLE_DEFINITION Define() {
        TABLE_DEFINITION d = {kColumns, 0, -1, nullptr, kTypes, 0, FT_ALIGN_LEFT, nullptr, {}, 0};
        d.layout.widths = kWidths;
        return d;
    }
    TABLE_DEFINITION m_definition;
    CDatabaseFileFixed m_table;
    CRecordsetMaster m_master;
};

GridColumn g_columns[kColumns] = {
    {kProduct, 0, 0, 0, {}}, {kComment, 0, 0, 0, {}}, {kQty, 0, GridColumn::kFlagRight | GridColumn::kFlagTrimZeros, 0, {}},
    {kUnit, 0, 0, 0, {}}};
GridDescriptor g_descriptor = {0, kColumns, g_columns, nullptr, 0, 0, 0, 0, 0, 0, 0};

class TablePrinter : public ::testing::Test {
protected:
    void SetUp() override {
        printfixtures::g_printDir = dir.Path() + L"\\print";
        g_pfnPrintConfigValue = &printfixtures::ConfigFolders;
        SetFormSettings(&settings);
        // The layout: alignment letter and caption per column (the last alignment left to the column's kind).
        settings.values[printfixtures::MemorySettings::Key(L"Printing", L"order_lines")] = L"L;Zboží;L;Komentář;;Množ.;L;MJ;";
    }
    void TearDown() override {
        SetFormSettings(nullptr);
        g_pfnPrintConfigValue = nullptr;
        g_garbageCollector.Collect(-1);
    }
    // A page of width x height with margins of 2 characters and 1 line.
    void Page(int width, int height, int maxLines = 0) {
        settings.FullSet();
        settings.Printing(L"Width", std::to_wstring(width).c_str());
        settings.Printing(L"Height", std::to_wstring(height).c_str());
        settings.Printing(L"MaxLines", std::to_wstring(maxLines).c_str());
        settings.Printing(L"Margins", L"be000000ed000000be000000ed000000");  // 190 and 237 twips
    }
    // Renders the document and returns its pages, each as its lines without trailing blanks.
    std::vector<std::vector<std::string>> Render(Document& doc) {
        EXPECT_EQ(S_OK, doc.RenderToFile(nullptr));
        std::vector<std::vector<std::string>> pages(1);
        const std::string text = printfixtures::FileText(printfixtures::g_printDir + L"\\table.txt");
        size_t at = 0;
        while (at < text.size()) {
            if (text.compare(at, 2, "\r\f") == 0) {
                pages.emplace_back();
                at += 2;
                continue;
            }
            const size_t end = text.find("\r\n", at);
            std::string line = text.substr(at, end - at);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            pages.back().push_back(line);
            at = end + 2;
        }
        pages.pop_back();
        return pages;
    }

    ScratchDir dir;
    printfixtures::MemorySettings settings;
    OrderLines lines;
};

// A document that is the table alone, starting `skip` lines below the top margin on page 1.
Document::PageFn TableOnly(int skip) {
    return [skip](Document& d) {
        if (d.m_page == 1) d.m_line += skip;
        return d.m_table->PrintRows();
    };
}

TEST_F(TablePrinter, WidthsComeFromTheDataAndTheHeaderWrapsWithAFullRule) {
    // New rows come first in the table's natural order.
    lines.Add(L"Matice", L"", L"3", L"ks");
    lines.Add(L"Šroub M6", L"pozinkovaný, balení po stu kusech", L"12.500", L"ks");
    Page(44, 30);
    Document doc(L"table", TableOnly(0));
    ASSERT_EQ(S_OK, doc.m_table->Attach("order_lines", &lines.Master(), &g_descriptor));
    // Caption or longest text, plus one blank; the quantity without trailing zeros.
    EXPECT_EQ((std::vector<int16_t>{9, 34, 6, 3}), doc.m_table->m_widths);
    EXPECT_EQ(L'R', doc.m_table->Alignment(kQty)) << "a numeric column without a letter aligns right";

    const auto pages = Render(doc);
    ASSERT_EQ(1u, pages.size());
    // Columns of 9, 34, 6 and 3 on 40 printable characters: three lines a row.
    const std::vector<std::string> expected = {
        "",
        "  Zbozi",
        "  Komentar                          Mnoz.",
        "  MJ",
        "  ----------------------------------------",  // the printable width
        "  Sroub M6",
        "  pozinkovany, baleni po stu kusech  12.5",
        "  ks",
        "  Matice",
        "                                        3",
        "  ks",
    };
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], pages[0][i]) << "line " << i;
}

TEST_F(TablePrinter, MaxLinesShrinksWideColumnsOneCharacterPerPass) {
    std::wstring product(59, L'p'), comment(69, L'c');
    lines.Add(product.c_str(), comment.c_str(), L"1", L"ks");
    struct Case {
        int pageWidth, maxLines;
        std::vector<int16_t> widths;
    } cases[] = {
        {64, 0, {60, 70, 6, 3}},  // no limit
        {64, 2, {50, 61, 6, 3}},  // 139 down to 2 lines of 60: 120
        {64, 1, {20, 31, 6, 3}},
        {24, 1, {15, 15, 6, 3}},  // no column above 15 is left to take from
    };
    for (const Case& c : cases) {
        Page(c.pageWidth, 30, c.maxLines);
        Document doc(L"table", TableOnly(0));
        ASSERT_EQ(S_OK, doc.m_table->Attach("order_lines", &lines.Master(), &g_descriptor));
        EXPECT_EQ(c.widths, doc.m_table->m_widths) << "MaxLines " << c.maxLines;
    }
}

// Rows go on page after page under a header each time, none lost or doubled,
// also when the table starts just above the page-full mark.
TEST_F(TablePrinter, RowsContinueOnTheNextPagesEachOnce) {
    for (int i = 1; i <= 30; ++i) lines.Add((L"Zboží " + std::to_wstring(i)).c_str(), L"", L"1", L"ks");
    Page(60, 20);  // the page-full mark: line 20 - 1 - 3 = 16
    Document doc(L"table", TableOnly(14));
    ASSERT_EQ(S_OK, doc.m_table->Attach("order_lines", &lines.Master(), &g_descriptor));
    const auto pages = Render(doc);
    std::map<std::string, int> seen;
    for (size_t p = 0; p < pages.size(); ++p) {
        bool underHeader = false;
        for (const std::string& line : pages[p]) {
            if (line.rfind("  Zbozi ", 0) == 0) underHeader = true;
            if (line.rfind("  Zbozi", 0) == 0 && line != pages[p][1]) {
                ++seen[line.substr(0, line.find("  ", 2))];
                EXPECT_TRUE(underHeader) << "page " << p + 1;
            }
        }
    }
    EXPECT_EQ(30u, seen.size());
    for (const auto& [row, count] : seen) EXPECT_EQ(1, count) << row;
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(std::string::npos, pages[0][15].find("Zbozi")) << "no header without rows under it on page 1";
    EXPECT_EQ(4u, pages.size()) << "13 rows per page from page 2 on";
}

TEST_F(TablePrinter, AWrappedRowWaitsForTheNextPageRatherThanSplit) {
    for (int i = 5; i >= 1; --i) lines.Add((L"Zboží " + std::to_wstring(i)).c_str(), std::wstring(25, L'k').c_str(), L"1", L"ks");
    Page(34, 20);  // 30 printable characters: every row takes three lines
    Document doc(L"table", TableOnly(0));
    ASSERT_EQ(S_OK, doc.m_table->Attach("order_lines", &lines.Master(), &g_descriptor));
    EXPECT_EQ(3, doc.m_table->RowLineCount());
    const auto pages = Render(doc);
    ASSERT_EQ(2u, pages.size());
    // Page 1: header (3 lines) and rule from line 1, rows at 5, 8 and 11; a fourth would end at 16, the mark.
    EXPECT_EQ("  Zbozi 3", pages[0][11]);
    EXPECT_EQ("", pages[0][14]);
    EXPECT_EQ("  Zbozi 4", pages[1][5]);
    EXPECT_EQ("  Zbozi 5", pages[1][8]);
}

TEST_F(TablePrinter, SortsByTheChosenColumnAndFitsLinesExactly) {
    lines.Add(L"Čep", L"", L"2", L"ks");
    lines.Add(L"Matice", L"", L"3", L"ks");
    lines.Add(L"Šroub M6", L"pozinkovaný, balení po stu kusech", L"12.500", L"ks");
    lines.Add(L"Hřebík", L"", L"10", L"kg");
    Page(44, 30);
    Document doc(L"table", TableOnly(0));
    ASSERT_EQ(S_OK, doc.m_table->Attach("order_lines", &lines.Master(), &g_descriptor));
    doc.m_table->m_columns.m_sortColumn = kProduct;
    const auto pages = Render(doc);
    std::vector<std::string> products;
    for (const std::string& line : pages[0])
        if (line.size() > 2 && line[2] != ' ' && line[2] != '-' && line.find("Zbozi") == std::string::npos &&
            line.find("Komentar") == std::string::npos && line != "  MJ" && line != "  ks" && line != "  kg" &&
            line.find("pozinkovany") == std::string::npos)
            products.push_back(line.substr(2));
    EXPECT_EQ((std::vector<std::string>{"Cep", "Hrebik", "Matice", "Sroub M6"}), products) << "Czech order: Č after C, Š after S";

    // Fitted to 40: each line of columns fills it exactly; a column alone on its line takes it all.
    doc.m_table->CalcColumnWidths(40);
    EXPECT_EQ((std::vector<int16_t>{40, 34, 6, 40}), doc.m_table->m_widths);
}

TEST(PrintUnits, OptionsPageArithmetic) {
    struct Margin {
        int twips;
        bool metric;
        const wchar_t* text;
    } margins[] = {
        {1771, true, L"31.24"}, {1440, true, L"25.40"}, {1771, false, L"1.23"}, {1440, false, L"1.00"}, {0, true, L"0.00"},
    };
    for (const Margin& m : margins) {
        EXPECT_STREQ(m.text, printunits::TwipsToText(m.twips, m.metric).Text()) << m.twips;
        if (m.metric) {
            EXPECT_EQ(m.twips, printunits::TextToTwips(m.text, true)) << m.text;
        }
    }
    EXPECT_EQ(1771, printunits::TextToTwips(L"31,24", true)) << "a decimal comma";
    EXPECT_EQ(1771, printunits::TextToTwips(L"1.23", false));  // 1771.2 truncated

    struct Paper {
        int widthMm, heightMm, tw2c, tw2r, width, height;
    } papers[] = {
        {210, 297, 95, 237, 125, 71},    // A4 on a fine printer
        {210, 297, 148, 255, 80, 66},    // A4 on a 96-dpi printer
        {80, 0xFFFF, 95, 237, 47, -1},   // a roll: endless paper
    };
    for (const Paper& p : papers) {
        EXPECT_EQ(p.width, printunits::PaperWidthChars(p.widthMm, p.tw2c));
        EXPECT_EQ(p.height, printunits::PaperHeightLines(p.heightMm, p.tw2r));
    }
    struct Resolution {
        int dpi, tw2r, tw2c;
    } resolutions[] = {{96, 255, 148}, {97, 237, 95}, {300, 237, 95}, {72, 255, 148}};
    for (const Resolution& r : resolutions) {
        int tw2r = 0, tw2c = 0;
        printunits::TwipsForResolution(r.dpi, &tw2r, &tw2c);
        EXPECT_EQ(r.tw2r, tw2r) << r.dpi;
        EXPECT_EQ(r.tw2c, tw2c) << r.dpi;
    }
}

}  // namespace
