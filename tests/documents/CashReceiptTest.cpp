// The printed cash document against golden pages: an income voucher with the
// representative's organisation and its receipt copy four lines below, and
// an expense of a reclamation to a person without a client row and without
// the organisation block. No page carries a letter with a diacritic.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database/SettingValue.h"
#include "documents/PCCash.h"
#include "foundation/GarbageCollector.h"
#include "products/Currency.h"
#include "tables/DocumentTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/app/PrintFixtures.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

// The lines of a golden page, or of the printout, without the blanks at their ends and without the
// empty lines after the last written one.
std::vector<std::string> Trimmed(std::vector<std::string> lines) {
    // For a line of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, so
    // erase(0) empties the whole line. The loop below can then drop it if it stands at the end of
    // the page.
    for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

std::vector<std::string> Golden(const char* name) {
    const char* src = std::getenv("PALVOR_TEST_SOURCE");
    // The environment variable names the source tree; without it the path is relative to the
    // current directory, so the test then has to start at the root of the sources.
    std::ifstream file(std::string(src ? src : ".") + "/tests/documents/fixtures/" + name);
    EXPECT_TRUE(file.good()) << name;
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        // A carriage return that getline leaves behind would make each line differ from the
        // printout, which has none.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return Trimmed(lines);
}

class CashReceipt : public ::testing::Test {
protected:
    // Settings and print folders are hooked in through globals, and both tests start from the same
    // two documents. TearDown has to unhook them while the fixture's members still live.
    void SetUp() override {
        printfixtures::g_printDir = data.Dir().Path() + L"\\print";
        g_pfnPrintConfigValue = &printfixtures::ConfigFolders;
        SetFormSettings(&settings);
        settings.FullSet();
        // The currency has a diacritic of its own, so the ASCII check in Print covers it wherever
        // it is printed, as well as the names and texts of the rows below.
        wcscpy(g_currency, L"Kč");
        data.Row(g_dbfClient, {{"IDClient", L"DOD"}, {"Name", L"Dodavatel s.r.o."}, {"Street", L"Hlavní 1"},
                               {"ZIP", L"11000"}, {"City", L"Praha"}, {"ICO", L"12345678"}, {"DIC", L"CZ12345678"},
                               {"Account", L"1234567"}, {"BankID", L"0800"}});
        data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"Name", L"Čeněk Novák"}, {"Street", L""}, {"ZIP", L"60200"},
                               {"City", L"Brno"}});
        data.Row(g_dbfCashDetail, {{"IDDoc", L"CDIM00012601"}, {"Date", L"17.12.2026 10:00:00"}, {"IO", L"I"},
                                   {"Type", L"PL"}, {"Amount", L"100"}, {"IDClient", L"K1"}, {"Purpose", L"Záloha"},
                                   {"Comment", L"Děkujeme"}, {"ROWSTAT", L"B"}});
        data.Row(g_dbfCashDetail, {{"IDDoc", L"CDOM00022601"}, {"Date", L"3.1.2027 10:00:00"}, {"IO", L"O"},
                                   {"Type", L"RE"}, {"Reference", L"RE0007"}, {"Amount", L"59.9"},
                                   {"IDClientT", L"Jiří Šťastný"}, {"ROWSTAT", L"B"}});
        data.Commit();
        // The supplier setting holds the key of the DOD row added above, which ties the
        // organisation's details to a client row. Without that row the key would lead nowhere.
        ASSERT_TRUE(CSettingValue(L"Forms\\form_order_detail", L"IDSupplier").SetString(L"DOD"));
    }
    void TearDown() override {
        SetFormSettings(nullptr);
        g_pfnPrintConfigValue = nullptr;
        g_rsCashDetail.SetCriteria(-1, nullptr, 0, true);
        g_garbageCollector.Collect(-1);
    }
    // The id is used only to place the shared recordset on the document; the receipt is
    // constructed without it. Find therefore has to come before rendering.
    std::vector<std::string> Print(const wchar_t* idDoc) {
        EXPECT_TRUE(g_rsCashDetail.Find(idDoc, ColumnKey(CDbfCashDetail::kIdDoc)));
        CPCCash receipt;
        receipt.ExchangeSettings(0);
        EXPECT_EQ(S_OK, receipt.RenderToFile(nullptr));
        std::vector<std::string> lines;
        for (const std::wstring& line : receipt.PageLines()) {
            std::string narrow;
            for (wchar_t c : line) {
                // Below 128 the cast to char loses nothing. A larger value would be cut to another
                // character, so it is reported here, before the comparison of pages.
                EXPECT_LT(static_cast<unsigned>(c), 128u) << "a letter with a diacritic";
                narrow += static_cast<char>(c);
            }
            lines.push_back(narrow);
        }
        return Trimmed(lines);
    }

    MessageBoxRecorder boxes;
    SalesData data;
    printfixtures::MemorySettings settings;
};

TEST_F(CashReceipt, AnIncomeWithTheOrganisationAndItsReceiptCopy) {
    EXPECT_EQ(Golden("cash_income.txt"), Print(L"CDIM00012601"));
}

TEST_F(CashReceipt, AnExpenseOfAReclamationWithoutTheOrganisationBlock) {
    // Apart from the document itself, this option is all that differs from the income test's
    // setup. It has to be stored before Print, which reads the settings and renders in one go.
    ASSERT_TRUE(CSettingValue(L"Forms\\form_order_detail", L"PrintOptions").SetString(L"EFOTC"));
    EXPECT_EQ(Golden("cash_expense.txt"), Print(L"CDOM00022601"));
}

}  // namespace
