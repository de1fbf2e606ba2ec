// The stock printouts as the text files the preview shows: whole golden pages
// of a move between two clients' stocks, of a stock-in whose batches wrap, of
// a stock with its totals and of a document on endless paper, and the parts
// that must hold: the supplier standing in for a stock's owner, the signature
// on a page of its own, and an item too wide for any line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CurrentUser.h"
#include "database/LookupTable.h"
#include "foundation/GarbageCollector.h"
#include "products/FormProductDetail.h"
#include "stock/FormStockDetail.h"
#include "stock/FormStockDocDetail.h"
#include "stock/ModStock.h"
#include "stock/PCStock.h"
#include "stock/PCStockIO.h"
#include "tables/ListLookups.h"
#include "tables/StockTables.h"
#include "tests/app/PrintFixtures.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

// Each test writes rows into the sales tables, prints one document or stock to a text file through
// the report classes and gets that file back as a string. PrintDocument and PrintStock take the
// same path: commit the rows, put the page size in the settings, select the record in its module,
// attach the grid and render. The text is then compared whole with a golden file, found under
// PALVOR_TEST_SOURCE or the working directory, or searched for parts. Both helpers read the same
// output file, so a text is kept as a string before the next print.
std::string GoldenPath(const char* name) {
    const char* src = std::getenv("PALVOR_TEST_SOURCE");
    return std::string(src ? src : ".") + "/tests/stock/golden/" + name;
}

using printfixtures::Lines;
using printfixtures::Trimmed;

class StockPrint : public ::testing::Test {
protected:
    void SetUp() override {
        printfixtures::g_printDir = data.Dir().Path() + L"\\print";
        g_pfnPrintConfigValue = &printfixtures::ConfigFolders;
        SetFormSettings(&settings);
        settings.FullSet();
        settings.Printing(L"Margins", L"00000000000000000000000000000000");
        settings.Printing(L"Height", L"66");
        // The text file carries no accents: Děkujeme is printed as Dekujeme and Novák as Novak, so
        // the tests search for the plain letters.
        settings.values[L"Printing\\print_stockIO\\FooterText"] = L"Děkujeme";
        g_currentUser.m_name = L"Novák";

        data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"Name", L"Zelenina Brno"}, {"Street", L"Dlouhá 1"}, {"ZIP", L"60200"},
                               {"City", L"Brno"}, {"ICO", L"12345678"}, {"DIC", L"CZ12345678"}});
        data.Row(g_dbfClient, {{"IDClient", L"K2"}, {"Name", L"Řeznictví"}, {"Street", L""}, {"ZIP", L""},
                               {"City", L"Olomouc"}, {"ICO", L"87654321"}, {"DIC", L""}});
        data.Row(g_dbfClient, {{"IDClient", L"SUP"}, {"Name", L"Dodavatel s.r.o."}, {"Street", L"Hlavní 5"},
                               {"ZIP", L"11000"}, {"City", L"Praha"}, {"ICO", L"11111111"}, {"DIC", L"CZ11111111"}});
        // A has no IDDoc, so no client owns it; G1 and G2 name their owners K1 and K2 there.
        data.Row(g_dbfStock, {{"IDStock", L"A"}, {"Type", L"L"}, {"Label", L"Dodávka"}});
        data.Row(g_dbfStock, {{"IDStock", L"G1"}, {"Type", L"G"}, {"Label", L"Komise Brno"}, {"IDDoc", L"K1"}});
        data.Row(g_dbfStock, {{"IDStock", L"G2"}, {"Type", L"G"}, {"Label", L"Komise Olomouc"}, {"IDDoc", L"K2"}});
        data.Row(g_dbfProduct, {{"IDProduct", L"P1"}, {"Name", L"Mléko"}, {"Packaging", L"ks"}});
        data.Row(g_dbfProduct, {{"IDProduct", L"P2"}, {"Name", L"Chléb"}, {"Packaging", L"ks"}});
        data.Row(g_dbfProduct, {{"IDProduct", L"P3"}, {"Name", L"Sýr"}, {"Packaging", L"kg"}});
        // The items of PB come out as Sarze with an expiry date, those of PS as Seriove cislo.
        data.Row(g_dbfProduct, {{"IDProduct", L"PB"}, {"Name", L"Víno"}, {"Flags", L"BX"}, {"Packaging", L"lahev"}});
        data.Row(g_dbfProduct, {{"IDProduct", L"PS"}, {"Name", L"Kávovar"}, {"Flags", L"S"}, {"Packaging", L"ks"}});
        RegisterListLookups();
    }
    void TearDown() override {
        g_currentUser.m_name.Empty();
        StockValuationPriceList().Empty();
        // The settings are a member and are destroyed after TearDown, so the global pointer to
        // them has to go first.
        SetFormSettings(nullptr);
        g_pfnPrintConfigValue = nullptr;
        ClearLookupRecordsets();
        g_garbageCollector.Collect(-1);
    }

    // The label means different things by type: for a move (M) it is the ID of the target stock,
    // for a stock-in (I) free text such as a delivery note number. The fixed date keeps whatever
    // is printed from it the same in each run.
    void Document(const wchar_t* stock, const wchar_t* id, const wchar_t* type, const wchar_t* label,
                  const wchar_t* state = L"C") {
        data.Row(g_dbfStockIO, {{"IDStock", stock}, {"IDDoc", id}, {"Type", type}, {"State", state}, {"Label", label},
                                {"Date", L"16.12.2026 08:30:00"}});
    }
    void Line(const wchar_t* stock, const wchar_t* id, const wchar_t* product, const wchar_t* pcs) {
        data.Row(g_dbfStockIODetail, {{"IDStock", stock}, {"IDDoc", id}, {"IDProduct", product}, {"StockPcs", pcs}});
    }
    void Item(const wchar_t* stock, const wchar_t* id, const wchar_t* product, const wchar_t* item, const wchar_t* pcs,
              const wchar_t* expiration = L"") {
        data.Row(g_dbfStockIOItem, {{"IDStock", stock}, {"IDDoc", id}, {"IDProduct", product}, {"IDItem", item},
                                    {"StockPcs", pcs}, {"Expiration", expiration}});
    }

    // The document printed at a width (height -1: endless paper), as the detail grid prints it.
    std::string PrintDocument(const wchar_t* stock, const wchar_t* id, int kind, int width, int height = 66) {
        // Rows added since the last print are committed here, so a test may print, add rows and
        // print again.
        data.Commit();
        settings.Printing(L"Width", std::to_wstring(width).c_str());
        settings.Printing(L"Height", std::to_wstring(height).c_str());
        CModStock& docs = StockDocumentsModule();
        // EXPECT and not ASSERT, since gtest's fatal checks need a function returning void; a
        // failed selection is recorded and the print still runs.
        EXPECT_TRUE(docs.SelectStock(stock, 1));
        EXPECT_TRUE(docs.SelectDocument(id));
        CPCStockIO report(docs);
        report.ExchangeSettings(0);
        // The kind picks the grid that is printed and has to suit the document's type: the tests
        // pass 1 for I, 2 for O and 4 for M.
        EXPECT_EQ(S_OK, report.AttachTable("form_stock_detail_print", &docs.DetailCursor, StockDocDetailGrid(kind)));
        EXPECT_EQ(S_OK, report.RenderToFile(nullptr));
        return printfixtures::FileText(printfixtures::g_printDir + L"\\print_stockIO.txt");
    }
    // The stock printed as the stock grid prints it.
    std::string PrintStock(const wchar_t* stock, int width, int height = 66) {
        data.Commit();
        settings.Printing(L"Width", std::to_wstring(width).c_str());
        settings.Printing(L"Height", std::to_wstring(height).c_str());
        CModStock& stocks = StockModule();
        EXPECT_TRUE(stocks.SelectStock(stock, 1));
        CPCStock report(stocks);
        report.ExchangeSettings(0);
        EXPECT_EQ(S_OK, report.AttachTable("form_stock_detail", &stocks.DetailCursor, StockGridDescriptor()));
        EXPECT_EQ(S_OK, report.RenderToFile(nullptr));
        return printfixtures::FileText(printfixtures::g_printDir + L"\\print_stockIO.txt");
    }

    // The file equals its golden file; PALVOR_UPDATE_GOLDEN writes it instead.
    void ExpectGolden(const std::string& text, const char* name) {
        const std::string path = GoldenPath(name);
        // With the variable set this check passes whatever the page holds, so such a run proves
        // nothing about the golden pages.
        if (std::getenv("PALVOR_UPDATE_GOLDEN")) {
            // Binary here and in the read below, so form feeds and line ends are compared byte for
            // byte as printed.
            std::ofstream(path, std::ios::binary) << text;
            return;
        }
        std::ifstream in(path, std::ios::binary);
        // A fatal check leaves only this helper; the test that called it runs on.
        ASSERT_TRUE(in.good()) << path;
        const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(golden, text) << name;
    }
    static bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

    // Members go in reverse order: settings, then data, then boxes, so a message box raised while
    // the tables close would still meet the recorder.
    MessageBoxRecorder boxes;
    SalesData data;
    printfixtures::MemorySettings settings;
};

}  // namespace

TEST_F(StockPrint, AMoveBetweenTwoClientsStocksPrintsBothParties) {
    Document(L"G1", L"SM0001", L"M", L"G2");
    Line(L"G1", L"SM0001", L"P1", L"2");
    Line(L"G1", L"SM0001", L"P2", L"1.5");
    // Both stocks have a client, so the supplier named here must stay off the page; the Dodavatel
    // check below holds that.
    settings.values[L"Forms\\form_order_detail\\IDSupplier"] = L"SUP";
    const std::string wide = PrintDocument(L"G1", L"SM0001", 4, 80);
    ExpectGolden(wide, "move_two_clients_80.txt");
    ExpectGolden(PrintDocument(L"G1", L"SM0001", 4, 40), "move_two_clients_40.txt");
    for (const char* part : {"Prevod Doklad : SM0001 Na sklad : G2 Komise Olomouc Ze skladu : G1 Komise Brno",
                             "Ze skladu : G1 Ktery prislusi : Zelenina Brno,Dlouha 1,60200 Brno",
                             "Na sklad :  G2 Ktery prislusi : Reznictvi,Olomouc", "ICO : 12345678 DIC : CZ12345678",
                             "Prevzal", "Dekujeme"})
        EXPECT_TRUE(Has(wide, part)) << part;
    EXPECT_FALSE(Has(wide, "Dodavatel"));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(StockPrint, AnUnownedSourceShowsTheSupplierOrNothing) {
    Document(L"A", L"SM0002", L"M", L"G1");
    Line(L"A", L"SM0002", L"P1", L"3");
    settings.values[L"Forms\\form_order_detail\\IDSupplier"] = L"SUP";
    const std::string withSupplier = PrintDocument(L"A", L"SM0002", 4, 80);
    EXPECT_TRUE(Has(withSupplier, "Ze skladu : A Ktery prislusi : Dodavatel s.r.o.,Hlavni 5,11000 Praha")) << withSupplier;
    EXPECT_TRUE(Has(withSupplier, "Na sklad :  G1 Ktery prislusi : Zelenina Brno"));
    settings.values[L"Forms\\form_order_detail\\IDSupplier"] = L"";
    const std::string without = PrintDocument(L"A", L"SM0002", 4, 80);
    EXPECT_FALSE(Has(without, "Ze skladu : A Ktery"));
    EXPECT_TRUE(Has(without, "Na sklad :  G1 Ktery prislusi : Zelenina Brno"));

    // Neither stock belongs to a client: the two header lines only, whatever the supplier.
    Document(L"A", L"SM0003", L"M", L"A2");
    // A2 may be added after the document that names it, since both are committed in PrintDocument.
    // It has no IDDoc, so no owner.
    data.Row(g_dbfStock, {{"IDStock", L"A2"}, {"Type", L"S"}, {"Label", L"Centrála"}});
    Line(L"A", L"SM0003", L"P1", L"1");
    settings.values[L"Forms\\form_order_detail\\IDSupplier"] = L"SUP";
    EXPECT_FALSE(Has(PrintDocument(L"A", L"SM0003", 4, 80), "Ktery prislusi"));
}

TEST_F(StockPrint, BatchesWithExpiryWrapUnderTheirLineEachLineWithTheLabel) {
    Document(L"A", L"SI0001", L"I", L"Dodací list 7");
    Line(L"A", L"SI0001", L"PB", L"10");
    Line(L"A", L"SI0001", L"P3", L"2.5");
    // The three batches make up the line's quantity: 6 + 2.5 + 1.5 = 10.
    Item(L"A", L"SI0001", L"PB", L"L2026-11", L"6", L"30.11.2026");
    Item(L"A", L"SI0001", L"PB", L"L2027-02", L"2.5", L"28.2.2027");
    Item(L"A", L"SI0001", L"PB", L"L2027-05", L"1.5", L"31.5.2027");
    // At 40 columns each batch needs a line of its own: the first takes 35 characters with its
    // label, and the second would add at least 28 more.
    const std::string narrow = PrintDocument(L"A", L"SI0001", 1, 40);
    ExpectGolden(narrow, "stock_in_batches_40.txt");
    ExpectGolden(PrintDocument(L"A", L"SI0001", 1, 80), "stock_in_batches_80.txt");
    std::vector<std::string> batchLines;
    for (const std::string& line : Lines(narrow))
        if (Trimmed(line).rfind("Sarze : ", 0) == 0) batchLines.push_back(Trimmed(line));
    ASSERT_EQ(3u, batchLines.size()) << narrow;
    EXPECT_EQ("Sarze : L2026-11 6 lahev 30.11.2026", batchLines[0]);
    for (const std::string& line : batchLines) {
        EXPECT_LE(line.size(), 40u);
        // A break between batches may not leave the separating comma at the end of the line.
        EXPECT_NE(',', line.back());
    }
    EXPECT_TRUE(Has(narrow, "Naskladneni"));
}

TEST_F(StockPrint, TheStockPageCountsItsLinesAndSumsTheQuantities) {
    // P3 is left off the price list, yet its line is still counted and its quantity summed.
    data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"PL1"}, {"Name", L"Základní"}});
    data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"PL1"}, {"IDProduct", L"P1"}, {"PriceUnit", L"10"}});
    data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"PL1"}, {"IDProduct", L"P2"}, {"PriceUnit", L"2.5"}});
    StockValuationPriceList() = L"PL1";
    for (auto [product, pcs] : {std::pair{L"P1", L"2"}, {L"P2", L"5"}, {L"P3", L"1"}})
        data.Row(g_dbfStockDetail, {{"IDStock", L"G1"}, {"IDProduct", product}, {"StockPcs", pcs}});
    const std::string page = PrintStock(L"G1", 80);
    ExpectGolden(page, "stock_page_80.txt");
    const std::vector<std::string> lines = Lines(page);
    int totals = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("Celkem            polozek 3", 0) == 0) totals = static_cast<int>(i);
    ASSERT_GE(totals, 0) << page;
    // The sum stands under the quantity column, right-aligned with its cells.
    size_t quantityEnd = std::string::npos;
    // The search gives the blank before P2's quantity, so one further is the column of the 5
    // itself, the last digit of the cell.
    for (const std::string& line : lines)
        if (line.rfind("P2 ", 0) == 0) quantityEnd = line.find(" 5 ") + 1;
    ASSERT_NE(std::string::npos, quantityEnd);
    // 2 + 5 + 1 = 8. With one digit each, the sum and the 5 of P2 share a column if both are
    // right-aligned to the same edge.
    EXPECT_EQ('8', lines[static_cast<size_t>(totals)][quantityEnd]) << page;
    EXPECT_TRUE(Has(page, "Zakaznik : Zelenina Brno,Dlouha 1,60200 Brno ICO : 12345678 DIC : CZ12345678"));
    EXPECT_TRUE(Has(page, "Datum : 17.12.2026 Vytiskl : Novak"));
    EXPECT_TRUE(Has(page, "32.50"));  // 2 x 10 + 5 x 2.5 + 1 x nothing
}

TEST_F(StockPrint, OnEndlessPaperTheFooterFollowsTheSignature) {
    Document(L"A", L"SO0001", L"O", L"");
    Line(L"A", L"SO0001", L"P1", L"4");
    const std::string text = PrintDocument(L"A", L"SO0001", 2, 80, -1);
    ExpectGolden(text, "stock_out_endless_80.txt");
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 2u);
    // 0 stands for not found, so the check after the loop fails both when Prevzal is missing and
    // when it is the first line.
    size_t signature = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("Prevzal", 0) == 0) signature = i;
    ASSERT_GT(signature, 0u);
    ASSERT_LT(signature + 1, lines.size());
    EXPECT_EQ(0u, lines[signature + 1].rfind("Dekujeme", 0)) << text;
    EXPECT_EQ(std::string::npos, text.find('\f'));
}

TEST_F(StockPrint, ASignatureWithoutRoomGoesOnAPageOfItsOwn) {
    Document(L"A", L"SO0002", L"O", L"");
    for (int i = 0; i < 12; ++i) {
        const std::wstring product = L"Q" + std::to_wstring(i);
        data.Row(g_dbfProduct, {{"IDProduct", product.c_str()}, {"Name", L"Zboží"}});
        Line(L"A", L"SO0002", product.c_str(), L"1");
    }
    const std::string text = PrintDocument(L"A", L"SO0002", 2, 80, 24);
    size_t pages = 0;
    for (char c : text) pages += c == '\f';
    EXPECT_GE(pages, 2u);
    size_t signatures = 0;
    // Counted over the whole text: a signature moved to a new page must not be left on the old one
    // as well.
    for (size_t at = text.find("Prevzal"); at != std::string::npos; at = text.find("Prevzal", at + 1)) ++signatures;
    EXPECT_EQ(1u, signatures);
    // The blank after the number keeps Q1 from being found in Q10 or Q11; no line may be lost at
    // the page break.
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(Has(text, ("Q" + std::to_string(i) + " ").c_str())) << i;
}

TEST_F(StockPrint, AnItemTooWideForAnyLinePrintsOnceCutAndThePrintoutEnds) {
    Document(L"A", L"SI0002", L"I", L"");
    Line(L"A", L"SI0002", L"PS", L"2");
    // The label with its colon and blanks takes 16 characters, so at 40 columns 24 of the 60
    // letters are left after the cut.
    const std::string wide(60, 'W');
    Item(L"A", L"SI0002", L"PS", std::wstring(wide.begin(), wide.end()).c_str(), L"1");
    Item(L"A", L"SI0002", L"PS", L"SN-2", L"1");
    const std::string text = PrintDocument(L"A", L"SI0002", 1, 40);
    std::vector<std::string> itemLines;
    for (const std::string& line : Lines(text))
        if (line.rfind("Seriove cislo : ", 0) == 0) itemLines.push_back(Trimmed(line));
    // Two and not more: the item that never fits must be printed once and the next one follow it,
    // not tried again on line after line.
    ASSERT_EQ(2u, itemLines.size()) << text;
    EXPECT_EQ(("Seriove cislo : " + wide).substr(0, 40), itemLines[0]);
    EXPECT_EQ("Seriove cislo : SN-2", itemLines[1]);
    EXPECT_TRUE(Has(text, "Prevzal"));
}
