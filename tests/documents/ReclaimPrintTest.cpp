// The reclamation protocol as the text file the preview shows: whole golden
// pages for the wide layout with and without frames and supplier and for the
// narrow one, and the parts that must hold whatever the layout: the buyer
// and the recipient, the quantity with its decimals, the item lines that
// wrap without losing or repeating an item, the note cut into page-wide
// pieces, and an item too wide for any line.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/CurrentUser.h"
#include "documents/CashPaymentQuery.h"
#include "documents/PCReclaim.h"
#include "foundation/GarbageCollector.h"
#include "orders/ModOrder.h"
#include "products/OrderTypeOptions.h"
#include "tables/DocumentTables.h"
#include "tables/OrderTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/app/PrintFixtures.h"
#include "tests/documents/GoldenFile.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

using printfixtures::Lines;
using printfixtures::Trimmed;

// A test adds its rows with Reclamation and Item and then calls Print, which commits them, stores
// the print settings and returns the rendered text. The clients and products from SetUp are common
// to the tests, so golden pages depend on them: a changed name or address there changes the
// expected files too.
class ReclaimPrint : public ::testing::Test {
protected:
    void SetUp() override {
        // Print reads print_reclaim.txt back from this folder, which lies inside the test's own
        // data folder.
        printfixtures::g_printDir = data.Dir().Path() + L"\\print";
        g_pfnPrintConfigValue = &printfixtures::ConfigFolders;
        SetFormSettings(&settings);
        settings.FullSet();
        settings.Printing(L"Margins", L"00000000000000000000000000000000");
        settings.Printing(L"Height", L"66");
        // The accent is deliberate input: the wide page is searched for "Novak", so this name also
        // shows that letters lose their accents in the text file.
        g_currentUser.m_name = L"Novák";

        // The flag decides how a product's items appear: PB prints them after "Sarze" with
        // quantities, PS after "Seriove cislo" without them. PU has no flag and serves the tests
        // that need a plain quantity line.
        data.Row(g_dbfProduct, {{"IDProduct", L"PB"}, {"Name", L"Víno bílé"}, {"Flags", L"B"}, {"Packaging", L"lahev"}});
        data.Row(g_dbfProduct, {{"IDProduct", L"PS"}, {"Name", L"Kávovar"}, {"Flags", L"S"}, {"Packaging", L"ks"}});
        data.Row(g_dbfProduct, {{"IDProduct", L"PU"}, {"Name", L"Mýdlo"}, {"Packaging", L"ks"}});
        // No client refers to SUP; it gets onto a page only through the IDSupplier setting that
        // Print stores.
        data.Row(g_dbfClient, {{"IDClient", L"SUP"}, {"Name", L"Dodavatel s.r.o."}, {"Street", L"Dlouhá 1"},
                               {"ZIP", L"11000"}, {"City", L"Praha"}, {"ICO", L"12345678"}, {"DIC", L"CZ12345678"},
                               {"Account", L"1234567"}, {"BankID", L"0800"}});
        data.Row(g_dbfClient, {{"IDClient", L"PAR"}, {"Name", L"Řetězec a.s."}, {"Street", L"Hlavní 5"}, {"ZIP", L"60200"},
                               {"City", L"Brno"}, {"ICO", L"87654321"}, {"DIC", L"CZ87654321"}});
        // CLI has the parent PAR, so buyer and recipient are two different clients. ONE below has
        // no parent and covers the case where they are the same.
        data.Row(g_dbfClient, {{"IDClient", L"CLI"}, {"IDParent", L"PAR"}, {"Name", L"Prodejna Žižkov"},
                               {"Street", L"Husitská 9"}, {"ZIP", L"13000"}, {"City", L"Praha 3"},
                               {"ContactPerson", L"Jana Malá"}, {"MobileTel", L"777111222"}, {"Tel", L"222333444"}});
        data.Row(g_dbfClient, {{"IDClient", L"ONE"}, {"Name", L"Samostatný obchod"}, {"Street", L"Krátká 2"},
                               {"ZIP", L"37001"}, {"City", L"Budějovice"}});
        data.Commit();
    }
    // The globals must be cleared here because TearDown runs before the fixture's members are
    // destroyed; otherwise the form settings would keep the address of a dead object.
    void TearDown() override {
        g_currentUser.m_name.Empty();
        SetFormSettings(nullptr);
        g_pfnPrintConfigValue = nullptr;
        g_garbageCollector.Collect(-1);
    }

    // The quantity is passed as text, so a test controls its exact spelling. The date is fixed,
    // which lets the wide test look for 2.12.2026.
    void Reclamation(const wchar_t* id, const wchar_t* client, const wchar_t* product, const wchar_t* pcs,
                     const wchar_t* comment = L"") {
        data.Row(g_dbfReclaim, {{"IDReclaim", id}, {"IDClient", client}, {"IDProduct", product}, {"ReclaimPcs", pcs},
                                {"Warranty", L"1"}, {"Complete", L"0"}, {"DateReclaim", L"2.12.2026 09:30:00"},
                                {"Comment", comment}});
    }
    // The count is text too: "2.500" goes in and the page is expected to show 2.5.
    void Item(const wchar_t* id, const wchar_t* product, const wchar_t* item, const wchar_t* count) {
        data.Row(g_dbfReclaimItem, {{"IDReclaim", id}, {"IDProduct", product}, {"IDItem", item}, {"Count", count}});
    }

    // The protocol of a reclamation printed at a width with the order module's print options.
    std::string Print(const wchar_t* id, int width, const wchar_t* options) {
        // Committing here lets a test add rows between two calls of Print, as the loop over
        // quantities does.
        data.Commit();
        // The options are stored anew on each call, so one reclamation can be printed under
        // several sets of them.
        settings.values[L"Forms\\form_order_detail\\PrintOptions"] = options;
        settings.values[L"Forms\\form_order_detail\\IDSupplier"] = L"SUP";
        settings.Printing(L"Width", std::to_wstring(width).c_str());
        // The id is used nowhere else in the rendering: the position of this shared recordset
        // selects the reclamation. EXPECT is used since ASSERT needs a function returning void.
        EXPECT_TRUE(g_rsReclaim.Find(id, ColumnKey(CDbfReclaim::kIdReclaim)));
        CPCReclaim protocol;
        protocol.ExchangeSettings(0);
        EXPECT_EQ(S_OK, protocol.RenderToFile(nullptr));
        // The file name is the same for every reclamation, so the text is returned by value before
        // a later call prints under that name again.
        return printfixtures::FileText(printfixtures::g_printDir + L"\\print_reclaim.txt");
    }

    // Declared first, so it is built before the database and destroyed after it, and also covers
    // boxes shown while the data is set up or closed.
    MessageBoxRecorder boxes;
    SalesData data;
    printfixtures::MemorySettings settings;
};

}  // namespace

TEST_F(ReclaimPrint, WideProtocolWithAndWithoutFramesAndSupplier) {
    Reclamation(L"RE0001", L"CLI", L"PB", L"5.5", L"Prasklé lahve");
    Item(L"RE0001", L"PB", L"B-2026-01", L"2.500");
    Item(L"RE0001", L"PB", L"B-2026-02", L"3");
    const std::string full = Print(L"RE0001", 80, L"EFOSTC");
    // The golden files fix the whole page; the searches below name the parts that matter, so a
    // deliberate change of layout still has to keep them.
    ExpectGolden(full, "reclaim_wide_framed.txt");
    const std::string plain = Print(L"RE0001", 80, L"E");
    ExpectGolden(plain, "reclaim_wide_plain.txt");

    // Framed with the supplier, plain without: the rest is printed in both.
    EXPECT_NE(std::string::npos, full.find("Dodavatel s.r.o."));
    EXPECT_NE(std::string::npos, full.find("|"));
    EXPECT_EQ(std::string::npos, plain.find("Dodavatel s.r.o."));
    EXPECT_EQ(std::string::npos, plain.find("[Odberatel]"));
    for (const std::string& text : {full, plain}) {
        // The reclamation names only CLI, so "Retezec a.s." proves that the buyer was taken from
        // the parent. The two batches, 2.5 and 3, add up to the 5.5 of the product line.
        for (const char* part : {"Retezec a.s.", "Cislo zakaznika : CLI", "Prodejna Zizkov", "Novak", "2.12.2026",
                                 "Sarze : B-2026-01 2.5 lahev, B-2026-02 3 lahev", "PB Vino bile       5.5 lahev"})
            EXPECT_NE(std::string::npos, text.find(part)) << part;
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ReclaimPrint, AClientWithoutParentIsBothBuyerAndRecipient) {
    Reclamation(L"RE0002", L"ONE", L"PU", L"1");
    const std::vector<std::string> lines = Lines(Print(L"RE0002", 80, L"E"));
    int named = 0;
    // Each comparison adds 0 or 1, so this counts lines, not occurrences: one line for the buyer
    // and one for the recipient.
    for (const std::string& line : lines) named += line.find("Samostatny obchod") != std::string::npos;
    EXPECT_EQ(2, named);
}

TEST_F(ReclaimPrint, QuantitiesPrintWithTheirDecimalsAndSerialsAlone) {
    const struct {
        const wchar_t* id;
        const wchar_t* pcs;
        const char* line;
    } cases[] = {{L"RE0031", L"3", "PU Mydlo       3 ks"},
                 {L"RE0032", L"2.75", "PU Mydlo       2.75 ks"},
                 {L"RE0033", L"0.5", "PU Mydlo       0.5 ks"}};
    // The rows of earlier cases stay in the database, so each case needs an id of its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Reclamation(c.id, L"ONE", L"PU", c.pcs);
        const std::vector<std::string> lines = Lines(Print(c.id, 80, L"E"));
        // The whole line is compared, so "3.000 ks" or anything after the unit would fail, where a
        // search for a part would let it pass.
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), c.line));
    }
    Reclamation(L"RE0004", L"ONE", L"PS", L"1");
    Item(L"RE0004", L"PS", L"SN-77", L"1");
    const std::vector<std::string> lines = Lines(Print(L"RE0004", 80, L"E"));
    // The line ends with the serial although its count is 1; a batch would be followed by quantity
    // and unit.
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Seriove cislo : SN-77"));
}

TEST_F(ReclaimPrint, SerialsWrapWithTheLabelOnEveryLineAndNoneLostOrRepeated) {
    Reclamation(L"RE0005", L"ONE", L"PS", L"10");
    std::vector<std::string> serials;
    for (int i = 0; i < 10; ++i) {
        char serial[32];
        // "SN" and 18 padded digits, from SN000000000000001000 to SN000000000000001009: equal in
        // length, so each line has room for the same number, and all different, so a lost or
        // repeated one shows.
        snprintf(serial, sizeof serial, "SN%018d", 1000 + i);  // 20 characters
        serials.push_back(serial);
        Item(L"RE0005", L"PS", std::wstring(serials.back().begin(), serials.back().end()).c_str(), L"1");
    }
    std::vector<std::string> printed;
    int itemLines = 0;
    for (std::string line : Lines(Print(L"RE0005", 80, L"E"))) {
        line = Trimmed(line);
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a test for the prefix.
        if (line.rfind("Seriove cislo : ", 0) != 0) continue;
        ++itemLines;
        EXPECT_LE(line.size(), 80u);
        // The prefix test above guarantees at least 16 characters, so the subtraction cannot wrap
        // around.
        EXPECT_NE(", ", line.substr(line.size() - 2));
        // 16 is the length of "Seriove cislo : "; the two must change together.
        std::string rest = line.substr(16);
        // Splits the rest at ", ". The last serial has no separator after it, which is where the
        // loop ends.
        for (size_t at = 0; at <= rest.size();) {
            const size_t comma = rest.find(", ", at);
            printed.push_back(rest.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
            if (comma == std::string::npos) break;
            at = comma + 2;
        }
    }
    // Comparing whole vectors covers a lost serial, a repeated one and a changed order at once.
    EXPECT_EQ(serials, printed);
    // Two serials make 16 + 20 + 2 + 20 = 58 characters. A third would bring the line to exactly
    // 80, and the count of five says that it goes to the next line instead.
    EXPECT_EQ(5, itemLines);  // two of them fit beside the label
}

TEST_F(ReclaimPrint, ANoteIsCutIntoPiecesOfThePageWidth) {
    const std::wstring note(150 - 10, L'x');  // "Poznamka: " makes it 150
    // With no product and no items, the note is the only long text of this reclamation.
    Reclamation(L"RE0006", L"ONE", L"", L"0", note.c_str());
    const std::vector<std::string> lines = Lines(Print(L"RE0006", 70, L"E"));
    auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Poznamka: ", 0) == 0; });
    ASSERT_NE(lines.end(), first);
    // Two more lines must follow, since first[1] and first[2] are read below.
    ASSERT_LT(first + 2, lines.end());
    // The 150 characters are cut as 70 + 70 + 10: the first piece is the label with 60 of the x's,
    // then come 70 and the last 10.
    EXPECT_EQ(70u, Trimmed(first[0]).size());
    EXPECT_EQ(std::string(70, 'x'), Trimmed(first[1]));
    EXPECT_EQ(std::string(10, 'x'), Trimmed(first[2]));
}

TEST_F(ReclaimPrint, NarrowPageStacksTheBlocksAndSignsAsTheCurrentDocumentAsks) {
    Reclamation(L"RE0007", L"CLI", L"PB", L"2");
    Item(L"RE0007", L"PB", L"B1", L"2");
    const std::string narrow = Print(L"RE0007", 40, L"EFOSTC");
    ExpectGolden(narrow, "reclaim_narrow.txt");
    for (const std::string& line : Lines(narrow)) EXPECT_LE(Trimmed(line).size(), 41u) << line;
    // Both texts must be present: npos is the largest size_t, so a missing second text would
    // otherwise count as coming later.
    auto before = [](const std::string& text, const char* a, const char* b) {
        const size_t first = text.find(a), second = text.find(b);
        return first != std::string::npos && second != std::string::npos && first < second;
    };
    // No order module is registered yet, so this is the signature block used without a current
    // document.
    EXPECT_TRUE(before(narrow, "Predal", "Doklad prevzal"));
    EXPECT_EQ(std::string::npos, narrow.find("Hotovost"));

    // The order module as the program registers it, on a stock-out document paid in cash.
    data.Row(g_dbfPaymentType, {{"IDPayType", L"HOT"}, {"Flags", L"C"}});
    // The order leads to payment type HOT, whose flag C is what makes the cash signature appear
    // below.
    data.Row(g_dbfOrder, {{"IDOrder", L"O1"}, {"IDClient", L"CLI"}, {"IDPaymentType", L"HOT"}});
    data.Commit();
    CModOrder orders;
    orders.SetContext(nullptr, L"CLI", nullptr, L"O1", nullptr, nullptr, CDateTime::Zero());
    orders.ApplyOrderType(L"NO", nullptr, nullptr, nullptr);
    // Checked before the module is registered: a failed ASSERT leaves the test at once and would
    // otherwise leave pointers to a destroyed local behind.
    ASSERT_EQ(CModOrder::kStockOut, orders.StockKind());
    RegisterOrderTypeOptions(&orders);
    RegisterCashPaymentQuery(&orders);
    // Same reclamation, width and options as the first print, so the different signatures come
    // from the registered order.
    const std::string paid = Print(L"RE0007", 40, L"EFOSTC");
    // Unregistered before the checks, while the module still exists; they need only the returned
    // text.
    RegisterOrderTypeOptions(nullptr);
    RegisterCashPaymentQuery(nullptr);
    EXPECT_TRUE(before(paid, "Hotovost prijal", "Zbozi prevzal"));
    EXPECT_EQ(std::string::npos, paid.find("Predal"));
}

TEST_F(ReclaimPrint, AnItemWiderThanAnyLinePrintsOnceAndThePrintoutEnds) {
    // The serial label and the item make 16 + 32 = 48 characters, more than the 40 of the page, so
    // the item does not fit even on a line of its own. Wrapping that waited for enough room would
    // never finish.
    const std::wstring item(32, L'Q');  // the widest IDItem the column holds
    Reclamation(L"RE0008", L"ONE", L"PS", L"1");
    Item(L"RE0008", L"PS", item.c_str(), L"1");
    Reclamation(L"RE0009", L"ONE", L"PB", L"1");
    Item(L"RE0009", L"PB", item.c_str(), L"1");
    // One serial and one batch, because a batch line also carries a quantity and a unit.
    for (const wchar_t* id : {L"RE0008", L"RE0009"}) {
        int shown = 0;
        const std::vector<std::string> lines = Lines(Print(id, 40, L"E"));
        // A short piece is searched for, so the item is found even if it was cut, and an item
        // spread over two lines would count twice.
        for (const std::string& line : lines) shown += line.find("QQQQ") != std::string::npos;
        EXPECT_EQ(1, shown);  // and Print saw the rendering come to its end
    }
}
