// The order printout as the text file the preview shows: golden pages of the
// layouts (full, no prices, no VAT, corrective) at 80 and 49 characters with
// frames and without, a storno, a proposal, a document over several pages
// with serial numbers and a cash sale with a euro rate; then the parts that
// must hold to the character: the stacked boxes of a narrow page, the billing
// block from the client or its parent, the quantity column and the zero
// lines, the payment text, the charge rows, the notices, the second currency,
// the serial and batch lines, the unit count, the signature box and an item
// too wide for any line; and the mail sent from the preview.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "app/CurrentUser.h"
#include "app/PrintPreview.h"
#include "database/LookupTable.h"
#include "foundation/GarbageCollector.h"
#include "orders/FormOrderDetail.h"
#include "orders/ModOrder.h"
#include "orders/PCOrder.h"
#include "platform/Mapi.h"
#include "products/Currency.h"
#include "tables/ListLookups.h"
#include "tables/OrderTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/UserTables.h"
#include "tests/app/PrintFixtures.h"
#include "tests/documents/GoldenFile.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

using printfixtures::Lines;
using printfixtures::Trimmed;

// Each test builds orders with Sale, Header, Line and Item, changes them with Set, and passes the
// order number to Print. Print commits the rows, sets up the shared order module, renders to a
// file and returns its text, leaving the mail subject and recipient in the fixture. The module,
// the settings pointer and the recordsets are global, so TearDown has to undo what SetUp and Print
// leave in them.
class OrderPrint : public ::testing::Test {
protected:
    void SetUp() override {
        // The print folder lies inside the test's data directory. Print later reads the rendered
        // file from the same g_printDir, so the two must stay in step.
        printfixtures::g_printDir = data.Dir().Path() + L"\\print";
        g_pfnPrintConfigValue = &printfixtures::ConfigFolders;
        SetFormSettings(&settings);
        settings.FullSet();
        settings.Printing(L"Margins", L"00000000000000000000000000000000");
        g_currentUser.m_name = L"Novák";
        // The printout drops diacritics, so the tests look for "Kc", "Mleko" or "Dlouha 1" where
        // the data says Kč, Mléko or Dlouhá 1.
        wcscpy(g_currency, L"Kč");
        g_oldCurrency[0] = 0;
        // Tests start without a euro rate; the cash sale sets its own.
        g_euroRate = 0;

        // The IDs match the numbered header columns: BaseVAT2 and TotalVAT2 belong to the 15
        // percent rate of ID 2, BaseVAT1 to 21 percent and BaseVAT3 to 10.
        for (auto [id, rate] : {std::pair{L"1", L"21"}, {L"2", L"15"}, {L"3", L"10"}})
            data.Row(g_dbfVAT, {{"IDVAT", id}, {"PercentVAT", rate}});
        data.Row(g_dbfUser, {{"Name", L"Novák"}, {"Mobile", L"777 123 456"}});
        data.Row(g_dbfClient, {{"IDClient", L"SUP"}, {"Name", L"Dodavatel s.r.o."}, {"Street", L"Hlavní 5"},
                               {"ZIP", L"11000"}, {"City", L"Praha"}, {"ICO", L"11111111"}, {"DIC", L"CZ11111111"},
                               {"Account", L"123456789"}, {"BankID", L"0100"}});
        // K1 has no parent and no billing fields, which the billing test relies on. Its e-mail is
        // the recipient expected in the golden and mail tests.
        data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"Name", L"Zelenina Brno"}, {"Street", L"Dlouhá 1"}, {"ZIP", L"60200"},
                               {"City", L"Brno"}, {"ICO", L"12345678"}, {"DIC", L"CZ12345678"},
                               {"Email", L"zelenina@example.cz"}, {"ContactPerson", L"Jan Malý"}, {"MobileTel", L"602"}});
        data.Row(g_dbfProduct, {{"IDProduct", L"P1"}, {"Name", L"Mléko"}, {"Packaging", L"ks"}, {"Code", L"8590001"},
                                {"IDVAT", L"2"}});
        // Two pieces per unit are set here, yet the unit count expects 1.5 for an ordered 1.5, so
        // this factor must not enter the sum.
        data.Row(g_dbfProduct, {{"IDProduct", L"P2"}, {"Name", L"Sýr eidam"}, {"Packaging", L"kg"}, {"IDVAT", L"2"},
                                {"PcsPerUnit", L"2"}});
        // Flag S gives a product a serial number line; the B among the flags of PB below gives a
        // batch line.
        data.Row(g_dbfProduct, {{"IDProduct", L"PS"}, {"Name", L"Kávovar"}, {"Flags", L"S"}, {"Packaging", L"ks"},
                                {"IDVAT", L"1"}});
        data.Row(g_dbfProduct, {{"IDProduct", L"PB"}, {"Name", L"Víno"}, {"Flags", L"BX"}, {"Packaging", L"lahev"},
                                {"IDVAT", L"1"}});
        // Flag C marks the payment as cash. NIC has a row but an empty name, a different case from
        // a payment type without a row.
        data.Row(g_dbfPaymentType, {{"IDPayType", L"HOT"}, {"Name", L"Hotově"}, {"Flags", L"C"}});
        data.Row(g_dbfPaymentType, {{"IDPayType", L"NIC"}, {"Name", L""}, {"Flags", L""}});
        data.Row(g_dbfDeliveryType, {{"IDDelType", L"POS"}, {"Name", L"Pošta"}});
        RegisterListLookups();
        OrderModule().IDSupplier = L"SUP";
        OrderModule().PrintOptions = L"EFOSTC";
    }
    void TearDown() override {
        // The module is shared by the whole process and still points to the last printed order, so
        // its context, supplier and type options are emptied.
        OrderModule().SetContext(L"", L"", L"", L"", L"", L"", CDateTime::Zero());
        OrderModule().IDSupplier.Empty();
        OrderModule().ApplyOrderType(L"", nullptr, nullptr, nullptr);
        g_rsOrderDetail.SetCriteria(-1, nullptr, 0, true);
        g_rsOrderDetailItem.SetCriteria(-1, nullptr, 0, true);
        g_currentUser.m_name.Empty();
        g_euroRate = 0;
        g_oldCurrency[0] = 0;
        // The registered settings object is a member of the fixture and is destroyed after
        // TearDown, so the global pointer to it has to be cleared first.
        SetFormSettings(nullptr);
        g_pfnPrintConfigValue = nullptr;
        ClearLookupRecordsets();
        g_garbageCollector.Collect(-1);
    }

    // A closed sale of client K1 with two lines (2 pieces of milk, 1.5 kg of cheese) and its totals.
    void Sale(const wchar_t* order, SalesData::Values more = {}) {
        // The totals agree with the two lines: 50 + 90 = 140 for the base and 7.5 + 13.5 = 21 for
        // the VAT. With the rounding of -0.5 the document comes to 160.50.
        Header(order, {{"IDOrderType", L"FA"}, {"IssueDate", L"17.12.2026 10:00:00"}, {"VATDate", L"17.12.2026 10:00:00"},
                       {"DueDate", L"31.12.2026 10:00:00"}, {"BaseVAT2", L"140"}, {"TotalVAT2", L"21"},
                       {"TotalRounding", L"-0.5"}, {"IDPaymentType", L"NIC"}});
        // Applied after the defaults, so a test's value replaces the one given above for the same
        // column.
        if (more.size()) Set(order, more);
        Line(order, L"P1", {{"Line", L"1"}, {"OrderPcs", L"2"}, {"DeliveredPcs", L"2"}, {"Base", L"50"},
                            {"TotalVAT", L"7.5"}, {"IDVAT", L"2"}});
        // Ordered and delivered quantities differ on purpose of the quantity test: 1.5 against 1
        // shows which column was printed.
        Line(order, L"P2", {{"Line", L"2"}, {"OrderPcs", L"1.5"}, {"DeliveredPcs", L"1"}, {"Base", L"90"},
                            {"TotalVAT", L"13.5"}, {"IDVAT", L"2"}, {"Comment", L"zralý"}});
    }
    void Header(const wchar_t* order, SalesData::Values values, const wchar_t* state = L"B") {
        data.Row(g_dbfOrder, {{"IDOrder", order}, {"IDClient", L"K1"}});
        Set(order, values);
        // The state is written last and in its own update, so the parameter wins over a ROWSTAT
        // among the values. A test that needs another state sets it afterwards.
        Set(order, {{"ROWSTAT", state}});
    }
    // Changes an existing order; an unknown number fails instead of adding a row. The ASSERTs
    // leave this helper but not the calling test, which goes on with the order as it was.
    void Set(const wchar_t* order, SalesData::Values values) {
        CRecordsetMaster rows(&g_dbfOrder);
        ASSERT_TRUE(rows.Find(order, ColumnKey(CDbfOrder::kIdOrder)));
        for (const auto& [name, text] : values) {
            const int column = SalesData::ColumnOf(g_dbfOrder, name);
            ASSERT_GE(column, 0) << name;
            rows.GetField(column).SetText(text);
        }
        ASSERT_TRUE(rows.Update());
    }
    void Line(const wchar_t* order, const wchar_t* product, SalesData::Values values) {
        CRecordsetMaster rows(&g_dbfOrderDetail);
        ASSERT_TRUE(rows.AddNew());
        rows.GetField(CDbfOrderDetail::kIdOrder).SetText(order);
        rows.GetField(CDbfOrderDetail::kIdClient).SetText(L"K1");
        rows.GetField(CDbfOrderDetail::kIdProduct).SetText(product);
        for (const auto& [name, text] : values) rows.GetField(SalesData::ColumnOf(g_dbfOrderDetail, name)).SetText(text);
        ASSERT_TRUE(rows.Update());
        // The row was added through a recordset of its own rather than through data.Row, so the
        // table is reported to the fixture data here.
        data.Touch(g_dbfOrderDetail);
    }
    // Items are tied to the order and product, not to a line number. A serial number keeps the
    // default count of 1; a batch passes its count and expiration.
    void Item(const wchar_t* order, const wchar_t* product, const wchar_t* item, const wchar_t* count = L"1",
              const wchar_t* expiration = L"") {
        data.Row(g_dbfOrderDetailItem, {{"IDOrder", order}, {"IDProduct", product}, {"IDItem", item}, {"Count", count},
                                        {"Expiration", expiration}});
    }

    // The document printed with the order type's options at a width (height -1: endless paper).
    std::string Print(const wchar_t* order, const wchar_t* options, int width, int height = 66) {
        // Committing here lets a test alternate Set and Print on one order. Width, height, context
        // and type options are then in place before the printout object is constructed from the
        // module.
        data.Commit();
        settings.Printing(L"Width", std::to_wstring(width).c_str());
        settings.Printing(L"Height", std::to_wstring(height).c_str());
        CModOrder& module = OrderModule();
        EXPECT_TRUE(g_rsOrder.Find(order, ColumnKey(CDbfOrder::kIdOrder)));
        // The client comes from the order's row rather than being fixed to K1, because the billing
        // test moves an order to a branch.
        module.SetContext(L"", g_rsOrder.GetField(CDbfOrder::kIdClient).GetText().Text(), L"", order, nullptr, nullptr,
                          CDateTime::Zero());
        module.ApplyOrderType(options, nullptr, nullptr, nullptr);
        CFormOrderDetail::CPCOrder printout(&g_formOrderDetail, 0, module);
        EXPECT_EQ(S_OK, printout.AttachResult());
        EXPECT_EQ(S_OK, printout.RenderToFile(nullptr));
        // Copied into the fixture because the printout object ends with this function. They hold
        // the values of the latest Print.
        subject = printout.m_emailSubject.Text();
        recipient = printout.m_emailRecipient.Text();
        return printfixtures::FileText(printfixtures::g_printDir + L"\\print_order.txt");
    }

    static bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
    // The line that holds the part; empty when none does.
    static std::string LineWith(const std::string& text, const char* part) {
        // Returns the first match, trimmed at the ends. A check on the blanks before a line end
        // therefore has to search the whole text instead.
        for (const std::string& line : Lines(text))
            if (line.find(part) != std::string::npos) return Trimmed(line);
        return {};
    }
    // Zero-based, or -1 when no line holds the part. The layout tests compare two of these to tell
    // boxes side by side from boxes stacked.
    static int LineIndex(const std::string& text, const char* part) {
        const std::vector<std::string> lines = Lines(text);
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(part) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    static size_t Count(const std::string& text, const char* part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    MessageBoxRecorder boxes;
    SalesData data;
    printfixtures::MemorySettings settings;
    std::wstring subject, recipient;
};

}  // namespace

TEST_F(OrderPrint, TheLayoutsPrintAsTheirGoldenPages) {
    // The delivery charge of 0.11 is just large enough to be printed, so the golden pages include
    // a charge row.
    Sale(L"FA0001", {{"IDReference", L"OBJ-7"}, {"Comment", L"Dodat ráno"}, {"DeliveryBase", L"0.11"},
                     {"DeliveryVAT", L"0.02"}, {"IDDeliveryType", L"POS"}});
    struct Case {
        const wchar_t* options;
        int width;
        const wchar_t* printOptions;
        const char* golden;
    } cases[] = {
        {L"--", 80, L"EFOSTC", "order_full_80.txt"},     {L"--", 49, L"EFOSTC", "order_full_49.txt"},
        {L"--", 80, L"EST", "order_plain_80.txt"},       {L"--X", 80, L"EFOSTC", "order_noprice_80.txt"},
        {L"--V", 80, L"EFOSTC", "order_novat_80.txt"},   {L"--L", 49, L"EST", "order_corrective_49.txt"},
    };
    for (const Case& c : cases) {
        // These options live in the module and not in the order type, so they are set separately
        // before each print.
        OrderModule().PrintOptions = c.printOptions;
        const std::string text = Print(L"FA0001", c.options, c.width);
        ExpectGolden(text, c.golden, "orders");
        // One form feed means that the document fits on one page of 66 lines.
        EXPECT_EQ(1u, Count(text, "\f")) << c.golden;
        EXPECT_TRUE(Has(text, "Reference: OBJ-7")) << c.golden;
    }
    // The subject is that of the last case, the corrective layout, which is why it reads "Opravny
    // danovy doklad".
    EXPECT_EQ(L"FA / Opravny danovy doklad FA0001", subject);
    EXPECT_EQ(L"zelenina@example.cz", recipient);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OrderPrint, AStornoAProposalAndACashSaleWithAEuroRate) {
    Sale(L"FA0002");
    Set(L"FA0002", {{"ROWSTAT", L"S"}});
    const std::string storno = Print(L"FA0002", L"--", 80);
    ExpectGolden(storno, "order_storno_80.txt", "orders");
    // A reverse search limited to position 0 can match just at the start of the line, so the
    // result 0 means the title begins with this text.
    EXPECT_EQ(0u, Lines(storno)[0].rfind("--- STORNO --- FA / Danovy doklad FA0002", 0));

    Sale(L"FA0003");
    Set(L"FA0003", {{"ROWSTAT", L"N"}});
    const std::string proposal = Print(L"FA0003", L"--N", 80);
    ExpectGolden(proposal, "order_proposal_80.txt", "orders");
    EXPECT_EQ(0u, Lines(proposal)[0].rfind("--- NAVRH --- FA FA0003 - NEPLATTE, danovy doklad Vam bude zaslan !", 0));
    // The mail subject carries the full title with its warning, as the first printed line does.
    EXPECT_EQ(L"--- NAVRH --- FA FA0003 - NEPLATTE, danovy doklad Vam bude zaslan !", subject);
    // W leaves out the warning, and the title ends with the order number.
    EXPECT_EQ("--- NAVRH --- FA FA0003", Trimmed(Lines(Print(L"FA0003", L"--NW", 80))[0]));

    // A cash sale out of the stock, 510 in all, at 25.5 to the euro.
    Header(L"PR0001", {{"IDOrderType", L"PRODEJ"}, {"IssueDate", L"17.12.2026 10:00:00"},
                       {"VATDate", L"17.12.2026 10:00:00"}, {"BaseVAT1", L"400"},
                       {"TotalVAT1", L"84"}, {"BaseVAT3", L"25"}, {"TotalVAT3", L"2.5"}, {"TotalRounding", L"-1.5"},
                       {"IDPaymentType", L"HOT"}, {"TotalDiscount", L"-12.5"}, {"PaymentDiscount", L"2"}});
    Line(L"PR0001", L"P1", {{"Line", L"1"}, {"OrderPcs", L"5"}, {"Base", L"425"}, {"TotalVAT", L"86.5"}, {"IDVAT", L"1"}});
    // The rate is held in ten-thousandths: 255000 stands for 25.5, and 510 / 25.5 gives the
    // expected 20 euros.
    g_euroRate = 255000;
    // Receipt of cash with a stock issue: the type's stock and cash kinds.
    const std::string cash = Print(L"PR0001", L"IO", 80);
    ExpectGolden(cash, "order_cash_euro_80.txt", "orders");
    EXPECT_TRUE(Has(LineWith(cash, "PLACENO V HOTOVOSTI:"), "Kc 510.00")) << cash;
    // Searched in the untrimmed text, since the two blanks and the line end show that the amount
    // keeps its place at the right edge.
    EXPECT_TRUE(Has(cash, "Kc 510.00  \r\n"));
    EXPECT_TRUE(Has(cash, "EUR 20.00  \r\n")) << cash;
}

TEST_F(OrderPrint, ANarrowPageStacksTheBoxesWithoutADivider) {
    Sale(L"FA0004");
    const std::string narrow = Print(L"FA0004", L"--", 49);
    const std::string wide = Print(L"FA0004", L"--", 50);
    // The customer's caption: beside the supplier's at 50, nine lines below it at 49.
    EXPECT_EQ(LineIndex(wide, "[Dodavatel]"), LineIndex(wide, "[Odberatel]"));
    EXPECT_EQ(LineIndex(narrow, "[Dodavatel]") + 9, LineIndex(narrow, "[Odberatel]")) << narrow;
    // The payment box: beside the dates at 50, three lines further down at 49.
    EXPECT_EQ(LineIndex(wide, "Datum UZP:"), LineIndex(wide, "Variabilni symbol:")) << wide;
    EXPECT_EQ(LineIndex(narrow, "Datum UZP:") + 3, LineIndex(narrow, "Variabilni symbol:")) << narrow;
    const std::vector<std::string> wideLines = Lines(wide);
    const int supplier = LineIndex(wide, "[Dodavatel]");
    // The line under the captions has its divider at index 25, the middle of a page of 50.
    EXPECT_EQ('|', wideLines[static_cast<size_t>(supplier + 1)][25]) << wide;
    const std::vector<std::string> narrowLines = Lines(narrow);
    // The range runs through the address, date and payment boxes, both ends included. It stops
    // before the signature box, which does use the divider character.
    for (int i = LineIndex(narrow, "[Dodavatel]"); i <= LineIndex(narrow, "Konstatni symbol:"); ++i)
        EXPECT_EQ(std::string::npos, narrowLines[static_cast<size_t>(i)].find('|')) << narrow;
    // The signature box: three columns of four rows at 49, four columns of three rows at 50.
    const int box = LineIndex(narrow, "Razitko podpis");
    ASSERT_GE(box, 0) << narrow;
    EXPECT_TRUE(Has(narrowLines[static_cast<size_t>(box)], "Datum"));
    size_t row = static_cast<size_t>(box);
    for (const char* caption : {"Vystavil", "Predal", "Doklad prevzal"}) {
        // A row of the box takes two printed lines. The four dividers counted below enclose its
        // three columns.
        row += 2;
        EXPECT_TRUE(Has(narrowLines[row], caption)) << narrow;
        EXPECT_TRUE(Has(narrowLines[row], "17.12.2026"));
        EXPECT_EQ(4u, Count(narrowLines[row], "|"));
    }
    // The wide box is turned: the people head the columns, and date and stamp become rows two and
    // five lines further down. Both long captions are searched by their first eleven characters.
    const int wideBox = LineIndex(wide, "Doklad prev");
    ASSERT_GE(wideBox, 0) << wide;
    EXPECT_TRUE(Has(wideLines[static_cast<size_t>(wideBox)], "Vystavil"));
    EXPECT_TRUE(Has(wideLines[static_cast<size_t>(wideBox)], "Predal"));
    EXPECT_TRUE(Has(wideLines[static_cast<size_t>(wideBox + 2)], "Datum"));
    EXPECT_TRUE(Has(wideLines[static_cast<size_t>(wideBox + 5)], "Razitko pod"));
}

TEST_F(OrderPrint, TheBillingBlockComesFromTheClientOrItsParent) {
    Sale(L"FA0005");
    const std::string own = Print(L"FA0005", L"--", 80);
    // Without billing fields and parent: the client's own name and address in both blocks.
    EXPECT_EQ(2u, Count(own, "Zelenina Brno")) << own;
    EXPECT_EQ(2u, Count(own, "Dlouha 1"));

    data.Row(g_dbfClient, {{"IDClient", L"MAT"}, {"Name", L"Matka a.s."}, {"Street", L"Náměstí 2"}, {"ZIP", L"60100"},
                           {"City", L"Brno"}, {"ICO", L"99999999"}, {"DIC", L"CZ99999999"}, {"Email", L"matka@example.cz"},
                           {"Account", L"55"}, {"BankID", L"0800"}});
    // The branch has a billing street of its own but no name, numbers or e-mail for billing, so
    // those have to be filled from the parent field by field.
    data.Row(g_dbfClient, {{"IDClient", L"K3"}, {"IDParent", L"MAT"}, {"Name", L"Pobočka Líšeň"}, {"Street", L"Holzova 9"},
                           {"ZIP", L"62800"}, {"City", L"Brno"}, {"ParentStreet", L"Fakturační 1"}});
    Sale(L"FA0006");
    // Sale creates the order for K1; moving it here makes Print pick up the branch as client.
    Set(L"FA0006", {{"IDClient", L"K3"}});
    const std::string branch = Print(L"FA0006", L"--", 80);
    EXPECT_TRUE(Has(branch, "Matka a.s.")) << branch;
    EXPECT_TRUE(Has(branch, "Fakturacni 1")) << "the client's own value wins";
    EXPECT_FALSE(Has(branch, "Namesti 2"));
    EXPECT_TRUE(Has(branch, "ICO: 99999999 DIC: CZ99999999"));
    EXPECT_TRUE(Has(branch, "55/0800"));
    // The customer number stays that of the branch, although the billing name and tax numbers are
    // the parent's.
    EXPECT_TRUE(Has(branch, "Cislo zakaznika : K3"));
    EXPECT_TRUE(Has(branch, "Pobocka Lisen"));
    EXPECT_EQ(L"matka@example.cz", recipient);
}

TEST_F(OrderPrint, TheQuantityColumnDatesCommentAndPayment) {
    Sale(L"FA0007");
    // Ordered 0 but delivered 4: the same line counts as a zero line or a normal one depending on
    // the quantity column the type selects.
    Line(L"FA0007", L"PS", {{"Line", L"3"}, {"OrderPcs", L"0"}, {"DeliveredPcs", L"4"}});
    // Ordered quantities; the zero line left out unless I.
    const std::string ordered = Print(L"FA0007", L"--", 80);
    EXPECT_FALSE(Has(ordered, "Kavovar")) << ordered;
    // The blanks around the number keep it from matching inside a longer one such as 11.5.
    EXPECT_TRUE(Has(LineWith(ordered, "Syr eidam"), " 1.5 "));
    EXPECT_TRUE(Has(Print(L"FA0007", L"--I", 80), "Kavovar"));
    const std::string delivered = Print(L"FA0007", L"-OD", 80);
    EXPECT_TRUE(Has(LineWith(delivered, "Kavovar"), " 4 ")) << delivered;
    EXPECT_TRUE(Has(LineWith(delivered, "Syr eidam"), " 1 ")) << delivered;

    // A date without a blank prints empty; the due date has one.
    Set(L"FA0007", {{"Comment", std::wstring(200, L'k').c_str()}});
    const std::string text = Print(L"FA0007", L"--", 80);
    EXPECT_TRUE(Has(LineWith(text, "Datum splatnosti:"), "31.12.2026"));
    // "Poznamka: " and 200 characters on a width of 80: three lines.
    EXPECT_TRUE(Has(text, ("Poznamka: " + std::string(70, 'k')).c_str())) << text;
    EXPECT_EQ(80u, LineWith(text, "kkkkkkkkkk").size());
    size_t commentLines = 0;
    // The comparison adds 1 for each line that contains the run, so this counts lines and not
    // matches.
    for (const std::string& line : Lines(text)) commentLines += line.find("kkkkk") != std::string::npos;
    EXPECT_EQ(3u, commentLines);

    // The payment text: the type's name, "Prevodem" for an empty name, "NEPLATTE" without a row or a cash kind.
    struct Case {
        const wchar_t* payment;
        const wchar_t* options;
        const char* expected;
    } cases[] = {{L"HOT", L"I-", "Hotove"}, {L"NIC", L"I-", "Prevodem"}, {L"CHYBI", L"I-", "NEPLATTE"},
                 {L"HOT", L"--", "NEPLATTE"}};
    for (const Case& c : cases) {
        Set(L"FA0007", {{"IDPaymentType", c.payment}});
        EXPECT_TRUE(Has(LineWith(Print(L"FA0007", c.options, 80), "Zpusob platby:"), c.expected)) << c.expected;
    }
    EXPECT_TRUE(Has(LineWith(text, "Variabilni symbol:"), "0007"));
    EXPECT_TRUE(Has(LineWith(text, "Konstatni symbol:"), "0308"));
}

TEST_F(OrderPrint, ChargeRowsNoticesAndTheUnitCount) {
    // A charge of 0.1 is still left out and 0.11 is printed; the two values lie on either side of
    // the limit.
    Sale(L"FA0008", {{"DeliveryBase", L"0.1"}, {"IDDeliveryType", L"POS"}});
    EXPECT_FALSE(Has(Print(L"FA0008", L"--", 80), "Posta"));
    Set(L"FA0008", {{"DeliveryBase", L"0.11"}});
    EXPECT_TRUE(Has(Print(L"FA0008", L"--", 80), "Posta"));
    // A delivery type without a row in its table does not suppress the charge: the row is printed
    // with question marks for the name.
    Set(L"FA0008", {{"IDDeliveryType", L"ZADNY"}});
    EXPECT_TRUE(Has(Print(L"FA0008", L"--", 80), "????"));

    // 2 and 1.5 units, and 2.7 more: exactly, not their whole parts.
    const std::string text = Print(L"FA0008", L"--", 80);
    EXPECT_TRUE(Has(text, "Celkem pocet MJ za doklad : 3.5")) << text;
    EXPECT_TRUE(Has(text, "Celkem pocet polozek za doklad : 2"));
    // 140 + 21 - 0.5 = 160.50. The delivery charge of 0.11 on this order does not raise the total.
    EXPECT_TRUE(Has(LineWith(text, "CELKEM ZA DOKLAD:"), "Kc 160.50")) << "bases, VAT and rounding";
    // With "--" the type has neither a cash nor a stock kind, so neither notice may appear.
    EXPECT_FALSE(Has(text, "uhrazen"));
    EXPECT_FALSE(Has(text, "dodano"));
    Header(L"FA0009", {{"IDOrderType", L"FA"}, {"BaseVAT1", L"10"}, {"TotalVAT1", L"2.1"}, {"TotalRounding", L"0.9"},
                       {"IDPaymentType", L"HOT"}});
    Line(L"FA0009", L"P1", {{"Line", L"1"}, {"OrderPcs", L"1.5"}, {"IDVAT", L"1"}});
    Line(L"FA0009", L"P2", {{"Line", L"2"}, {"OrderPcs", L"2.7"}, {"IDVAT", L"1"}});
    const std::string cash = Print(L"FA0009", L"IO", 80);
    EXPECT_TRUE(Has(cash, "Celkem pocet MJ za doklad : 4.2")) << cash;
    EXPECT_TRUE(Has(cash, "PLACENO V HOTOVOSTI:"));
    EXPECT_TRUE(Has(cash, "*******   Doklad byl soucasne v hotovosti uhrazen   *******"));
    EXPECT_TRUE(Has(cash, "*******   Zbozi bylo soucasne dodano   *******"));
    EXPECT_EQ(1u, Count(cash, "uhrazen"));
    EXPECT_TRUE(Has(cash, "Zbozi prevzal")) << "cash received with goods issued";
    EXPECT_TRUE(Has(cash, "Hotovost prijal"));
    // The paid notice needs both the cash kind and a cash payment type, so it goes away with NIC.
    // The delivered notice rests on the stock kind and stays.
    Set(L"FA0009", {{"IDPaymentType", L"NIC"}});
    const std::string invoice = Print(L"FA0009", L"IO", 80);
    EXPECT_FALSE(Has(invoice, "uhrazen"));
    EXPECT_TRUE(Has(invoice, "dodano"));

    // Without VAT: no recapitulation, no rounding, the bases only.
    const std::string noVat = Print(L"FA0008", L"--V", 80);
    EXPECT_FALSE(Has(noVat, "Zaklad 15."));
    EXPECT_FALSE(Has(noVat, "Zaokrouhleni"));
    // Without VAT the total is the bases alone: 140, with neither the 21 of tax nor the rounding
    // of -0.5.
    EXPECT_TRUE(Has(LineWith(noVat, "CELKEM ZA DOKLAD:"), "Kc 140.00")) << noVat;
    const std::string full = Print(L"FA0008", L"--", 80);
    EXPECT_TRUE(Has(LineWith(full, "Zaklad 15."), "Dan 15.00")) << full;
    EXPECT_TRUE(Has(full, "Zaokrouhleni"));
}

TEST_F(OrderPrint, SerialNumbersBatchesBonusAndAnItemTooWide) {
    Header(L"FA0010", {{"IDOrderType", L"FA"}, {"BaseVAT1", L"100"}});
    Line(L"FA0010", L"PS", {{"Line", L"1"}, {"OrderPcs", L"3"}, {"IDProductBonus", L"P1"}, {"BonusPcs", L"1"}});
    Line(L"FA0010", L"PB", {{"Line", L"2"}, {"OrderPcs", L"6"}});
    // Three serial numbers for three ordered pieces, which are joined on one line by commas. The
    // batch line instead shows the count, the packaging and the expiration.
    for (const wchar_t* serial : {L"A1", L"A2", L"A3"}) Item(L"FA0010", L"PS", serial);
    Item(L"FA0010", L"PB", L"L2026", L"6", L"30.11.2027");
    const std::string text = Print(L"FA0010", L"--", 80);
    EXPECT_EQ("Seriove cislo : A1, A2, A3", LineWith(text, "Seriove cislo")) << text;
    EXPECT_EQ("Sarze : L2026 6 lahev exp.30.11.2027", LineWith(text, "Sarze")) << text;
    // The bonus in the table's columns under the line's serial numbers (its name cut to the column).
    const int bonus = LineIndex(text, " P1 ");
    EXPECT_LT(LineIndex(text, "Seriove cislo"), bonus) << text;
    EXPECT_TRUE(Has(Lines(text)[static_cast<size_t>(bonus)], " Mleko - ")) << text;

    // An item as long as the column holds (32 characters) on a page 40 wide: it does not fit after the
    // caption, so it is printed once on its own line, cut at the margin, and the printout ends.
    Header(L"FA0011", {{"IDOrderType", L"FA"}});
    Line(L"FA0011", L"PS", {{"Line", L"1"}, {"OrderPcs", L"1"}});
    const std::wstring longItem = L"X" + std::wstring(30, L'9') + L"Z";
    Item(L"FA0011", L"PS", longItem.c_str());
    Item(L"FA0011", L"PS", L"B7");
    const std::string narrow = Print(L"FA0011", L"--", 40);
    EXPECT_EQ(1u, Count(narrow, "X9999"));
    // The caption "Seriove cislo : " has 16 characters, which leaves 24 of the 40 for the item:
    // the X and 23 nines.
    EXPECT_EQ("Seriove cislo : X" + std::string(23, '9'), LineWith(narrow, "X9999")) << narrow;
    // The item after the oversized one starts a new line with its own caption, so the long one
    // neither blocks nor swallows it.
    EXPECT_EQ("Seriove cislo : B7", LineWith(narrow, "B7"));
    EXPECT_FALSE(Has(narrow, "9Z"));
}

TEST_F(OrderPrint, ALongDocumentGoesOverPagesWithTheTitleOnEach) {
    // Thirty lines of 10 give the base of 300, and 21 percent of it is 63.
    Header(L"FA0012", {{"IDOrderType", L"FA"}, {"BaseVAT1", L"300"}, {"TotalVAT1", L"63"}});
    for (int i = 1; i <= 30; ++i) {
        const std::wstring number = std::to_wstring(i);
        Line(L"FA0012", L"PS", {{"Line", number.c_str()}, {"OrderPcs", L"1"}, {"Base", L"10"}, {"IDVAT", L"1"}});
    }
    for (int i = 1; i <= 4; ++i) Item(L"FA0012", L"PS", (L"SN" + std::to_wstring(i)).c_str());
    // A height of 40 in place of the usual 66 forces the table over several pages.
    const std::string text = Print(L"FA0012", L"--", 80, 40);
    ExpectGolden(text, "order_pages_80.txt", "orders");
    const size_t pages = Count(text, "\f");
    EXPECT_GE(pages, 3u);
    // Every page ends with the title and the page number; later pages start with the title and an empty line.
    EXPECT_EQ(pages, Count(text, "FA / Danovy doklad FA0012") / 2);
    // Cutting after the first form feed makes the second page start at index 0 of these lines.
    const std::vector<std::string> second = Lines(text.substr(text.find('\f') + 1));
    ASSERT_GE(second.size(), 3u);
    EXPECT_EQ(0u, second[0].rfind("FA / Danovy doklad FA0012", 0)) << text;
    EXPECT_EQ("", Trimmed(second[1]));
    EXPECT_NE(std::string::npos, second[2].find("# ID")) << "the table's header";
    // The counts, the signature box and the total close the document, so they may not be repeated
    // on the pages before.
    EXPECT_EQ(1u, Count(text, "Celkem pocet polozek za doklad : 30"));
    EXPECT_EQ(1u, Count(text, "Razitko podpis"));
    EXPECT_EQ(1u, Count(text, "CELKEM ZA DOKLAD:"));

    // On endless paper the title and footer follow the document once.
    const std::string endless = Print(L"FA0012", L"--", 80, -1);
    EXPECT_EQ(0u, Count(endless, "\f"));
    EXPECT_EQ(2u, Count(endless, "FA / Danovy doklad FA0012"));
    EXPECT_TRUE(Has(endless, "Strana 1"));
}

TEST_F(OrderPrint, TheMailFromThePreviewCarriesTheTitleToTheClient) {
    CreateDirectoryW((data.Dir().Path() + L"\\mail").c_str(), nullptr);
    // Both variables direct the mail store into the test's directory, where a sent message becomes
    // a file that can be read back.
    SetEnvironmentVariableW(mapi::kStoreRootVariable, (data.Dir().Path() + L"\\mail").c_str());
    SetEnvironmentVariableW(mapi::kStoreListVariable, L"Outlook*");
    Sale(L"FA0013");
    (void)Print(L"FA0013", L"--", 80);
    CFormOrderDetail::CPCOrder printout(&g_formOrderDetail, 0, OrderModule());
    HRESULT result = E_FAIL;
    DriveWhile([&] { result = printout.Preview(nullptr); },
               [&] {
                   WindowDriver driver;
                   HWND preview = driver.WaitForWindow(nullptr, L"Náhled tisku");
                   ASSERT_NE(nullptr, preview);
                   // Posted, so that the script can go on to handle the mail dialog that this
                   // command opens.
                   PostMessageW(preview, WM_COMMAND, CPrintContextText::CFormPreview::kCmdEMail, 0);
                   HWND mail = driver.WaitForWindow(nullptr, L"Odeslat E-Mail");
                   ASSERT_NE(nullptr, mail);
                   driver.PostClick(driver.Child(mail, IDOK));
                   ASSERT_TRUE(driver.WaitUntilGone(mail));
                   // The preview is closed after the mail dialog has gone; Preview returns its
                   // result once its window is closed.
                   PostMessageW(preview, WM_COMMAND, IDCANCEL, 0);
                   driver.WaitUntilGone(preview);
               },
               30000);
    EXPECT_EQ(S_OK, result);
    // The variables belong to the whole process. They are removed before the next ASSERT, which
    // could end the test early.
    SetEnvironmentVariableW(mapi::kStoreRootVariable, nullptr);
    SetEnvironmentVariableW(mapi::kStoreListVariable, nullptr);
    WIN32_FIND_DATAW found;
    // The name of the message file is not known beforehand, so the first text file in the outbox
    // is taken.
    HANDLE find = FindFirstFileW((data.Dir().Path() + L"\\mail\\Outlook\\Outbox\\*.txt").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    FindClose(find);
    const std::vector<unsigned char> bytes =
        ReadFileBytes(data.Dir().Path() + L"\\mail\\Outlook\\Outbox\\" + found.cFileName);
    // The file is UTF-16: the two bytes of the byte order mark are skipped, and the rest is halved
    // to get the number of characters.
    const std::wstring message(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_NE(std::wstring::npos, message.find(L"To: zelenina@example.cz")) << message;
    EXPECT_NE(std::wstring::npos, message.find(L"Subject: FA / Danovy doklad FA0013"));
    EXPECT_NE(std::wstring::npos, message.find(L"CELKEM ZA DOKLAD:"));
    EXPECT_TRUE(boxes.Shown().empty());
}
