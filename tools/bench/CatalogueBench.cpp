// The HTML catalogue over 10,000 products with groups and a flag user field:
// a full-text search together with a group and the flag filter, as the
// representative narrows the catalogue, and the build and write of one
// "index.htm" page of 20 products. Beside it SQLite runs the same search (LIKE
// over the same columns, the same joins, the same order) on the same rows in
// the same run, through the host's sqlite3. Prints the times and the ratio;
// asserts only that both find the same products.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/ModUserField.h"
#include "exchange/XchgSettings.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "orders/FormCatalogue.h"
#include "resources/CatalogueIds.h"
#include "tables/DbfGroup.h"
#include "tables/ProductTables.h"
#include "tables/UserFieldTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/PrivateUserHive.h"
#include "tests/support/SalesData.h"
#include "tests/support/TestFiles.h"
#include "tools/bench/BenchData.h"
#include "tools/bench/BenchKit.h"
#include "tools/bench/SqliteBeside.h"

namespace {

// Measures the catalogue's search and page building on generated products and runs the same search
// in SQLite. Each product goes into the application's tables and, in the same loop, into a growing
// SQL text, so both sides hold equal rows. The catalogue window is then opened on that data,
// narrowed by group, flag and text, and timed over several rounds. SQLite runs after the window is
// gone, and the hit counts of both are compared at the end. The data, the registry value and the
// templates must exist before the form is opened.
constexpr int kProducts = 10000;
constexpr int kGroups = 20;
// An odd number, so the median is a measured time: the third of five once sorted.
constexpr int kRounds = 5;

using namespace bench;
using benchkit::Median;

// Plain ASCII without accents, because Narrow copies character by character, and because SQLite's
// LIKE ignores case for ASCII letters only.
const wchar_t* const kGoods[] = {L"Mleko", L"Chleb", L"Maslo", L"Syr", L"Jogurt", L"Sunka", L"Kava", L"Caj"};

// Answers the template name and reports every other value as not stored. Writes are accepted and
// dropped, so a run leaves no settings behind.
class CatalogueSettings : public IFormSettings {
public:
    bool ReadText(const wchar_t*, const wchar_t* key, CString& out) override {
        if (lstrcmpW(key, L"HomeTemplate") != 0) return false;
        // Must match the name of the template file written below.
        out = L"prod_20.htm";
        return true;
    }
    bool WriteText(const wchar_t*, const wchar_t*, const wchar_t*) override { return true; }
    bool ReadInt(const wchar_t*, const wchar_t*, int&) override { return false; }
};

}  // namespace

TEST(Bench, CatalogueSearchWithGroupAndFlagAndOnePage) {
    MessageBoxRecorder boxes;
    SalesData data;
    PrivateUserHive hive;
    // The test writes under HKEY_CURRENT_USER further down, so it stops here unless the private
    // hive has taken its place.
    ASSERT_TRUE(hive.Overridden());
    ScratchDir folder;
    // The inserts are wrapped in one transaction. Otherwise SQLite would commit each of the 20,000
    // rows by itself.
    std::string sql = "CREATE TABLE prod(id TEXT PRIMARY KEY, name TEXT, code TEXT, g1 TEXT);\n"
                      "CREATE TABLE udpr(rec TEXT, field TEXT, data TEXT);\nBEGIN;\n";
    const double writeStart = Now();
    {
        CRecordsetMaster groups(&g_dbfGroup1);
        for (int g = 0; g < kGroups; ++g) {
            ASSERT_TRUE(groups.AddNew());
            groups.GetField(7).SetText(Id(L"A%02d", g).c_str());
            // Two digits keep the order by name equal to the order by number, which the choice by
            // position in the tree relies on.
            groups.GetField(8).SetText(Id(L"Skupina %02d", g).c_str());
            ASSERT_TRUE(groups.Update());
        }
        data.Touch(g_dbfGroup1);
        data.Row(g_dbfUserFieldDef, {{"AID", L"*"}, {"TblNickn", L"PROD"}, {"IDField", L"AKCE"}, {"Name", L"V akci"},
                                     {"Flags", L"BF"}});
        CRecordsetMaster products(&g_dbfProduct);
        CRecordsetMaster values(&g_dbfProductUdf);
        for (int i = 0; i < kProducts; ++i) {
            // 7919 shares no factor with 10000, so k takes each value from 0 to 9999 once, in
            // scattered order. Product 1 gets k = 7919: its name is "Caj 7919" (7919 % 8 = 7), its
            // code 8590007919 and its group A19 (2639 % 20 = 19).
            const int k = int((int64_t(i) * 7919) % kProducts);
            const std::wstring id = Id(L"P%05d", i);
            const std::wstring name = std::wstring(kGoods[k % 8]) + L" " + std::to_wstring(k);
            const std::wstring code = Id(L"859%07d", k);
            const std::wstring group = Id(L"A%02d", (k / 3) % kGroups);
            ASSERT_TRUE(products.AddNew());
            products.GetField(CDbfProduct::kIdProduct).SetText(id.c_str());
            products.GetField(CDbfProduct::kName).SetText(name.c_str());
            products.GetField(CDbfProduct::kCode).SetText(code.c_str());
            products.GetField(CDbfProduct::kGroup1).SetText(group.c_str());
            ASSERT_TRUE(products.Update());
            sql += "INSERT INTO prod VALUES('" + Narrow(id) + "','" + Narrow(name) + "','" + Narrow(code) + "','" +
                   Narrow(group) + "');\n";
            // Both "1" and "A" mean a set flag and "0" an unset one, as in the query below. Two of
            // every three products are flagged, 6667 in all.
            const wchar_t* flag = i % 3 == 0 ? L"1" : i % 3 == 1 ? L"A" : L"0";
            ASSERT_TRUE(values.AddNew());
            values.GetField(3).SetText(L"*");
            values.GetField(7).SetText(id.c_str());
            values.GetField(8).SetText(L"AKCE");
            values.GetField(9).SetText(flag);
            ASSERT_TRUE(values.Update());
            sql += "INSERT INTO udpr VALUES('" + Narrow(id) + "','AKCE','" + Narrow(flag) + "');\n";
        }
        // The rows were written through recordsets of their own, so both tables are marked before
        // the commit.
        data.Touch(g_dbfProduct);
        data.Touch(g_dbfProductUdf);
        data.Commit();
    }
    // Built after the inserts, so it is not updated row by row. It lets the EXISTS part of the
    // query look up a product's values directly.
    sql += "COMMIT;\nCREATE INDEX udpr_rec ON udpr(rec);\n";
    std::printf("data written in %.1f s\n", Now() - writeStart);

    // The catalogue folder with a header, a 20-product template and a footer.
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kXchgRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        const std::wstring path = folder.Path();
        // The length of a REG_SZ value is given in bytes and includes the closing zero, hence the
        // added character.
        RegSetValueExW(key, L"CatalogueDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        // The names between dollar signs are filled in for each product. The template also takes
        // in the group's name and the user field AKCE, so a page costs more than reading product
        // rows.
        const std::string header = "<html><body><h1>Katalog</h1>\n", footer = "</body></html>\n",
                          product = "<p><a href=\"app:addProduct?$IDProduct$\">$Name$</a> $Code$ $Group1.Name$ "
                                    "$UnitPrice$ $StockPcs$ [$order.OrderPcs$] $ext.AKCE$</p>\n";
        ASSERT_TRUE(WriteFileBytes(folder.File(L"header.htm"), header.data(), header.size()));
        ASSERT_TRUE(WriteFileBytes(folder.File(L"prod_20.htm"), product.data(), product.size()));
        ASSERT_TRUE(WriteFileBytes(folder.File(L"footer.htm"), footer.data(), footer.size()));
    }

    CatalogueSettings settings;
    // The object is on the stack and is only pointed to, so the pointer is taken back before the
    // test ends.
    SetFormSettings(&settings);
    SetApplicationName(L"Palvor");
    INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
    InitCommonControlsEx(&controls);
    CApp app;
    ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
    CFormWnd frame(0, 0, 0);
    ASSERT_TRUE(frame.CreateMainWindow(L"Palvor – bench"));
    SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
    g_mainFrameForm = &frame;

    std::vector<int> counts;
    std::vector<double> search, page;
    {
        // The inner block ends the form's life before its parent frame is destroyed.
        CFormCatalogue catalogue(IDD_CATALOGUE, nullptr);
        ASSERT_TRUE(catalogue.CreateModeless(&frame));
        SetWindowPos(catalogue.m_hWnd, nullptr, 0, 0, 780, 560, SWP_NOZORDER | SWP_SHOWWINDOW);
        double start = Now();
        (void)catalogue.ExchangeData(0);
        std::printf("catalogue over %d products; opening %8.2f ms\n", catalogue.Pages().ProductCount(),
                    (Now() - start) * 1000);
        // The group A05 from the tree, the flag field, and the search text.
        // The tree lists the groups by name: Skupina 05 is the sixth.
        catalogue.SelectGroup(5);
        // Confirms that the sixth tree entry really is A05, since the SQL names that group
        // directly.
        ASSERT_EQ(std::wstring(L"A05"), std::wstring(catalogue.GroupFilter().Text()));
        HWND flags = GetDlgItem(catalogue.CommandBar().m_hWnd, IDC_CAT_FLAG);
        // CB_SETCURSEL sends no CBN_SELCHANGE when a program uses it, so the notification is
        // handed to the form by the next call.
        SendMessageW(flags, CB_SETCURSEL, 1, 0);
        (void)catalogue.OnCommand(MAKEWPARAM(IDC_CAT_FLAG, CBN_SELCHANGE), reinterpret_cast<LPARAM>(flags));
        ASSERT_EQ(std::wstring(L"AKCE"), std::wstring(catalogue.FlagField().Text()));
        // Lower case on purpose of matching "Mleko": the search has to ignore case, as LIKE does.
        // Names such as "Mleko 136" and "Mleko 1096" contain the text.
        SetWindowTextW(GetDlgItem(catalogue.CommandBar().m_hWnd, IDC_CAT_SEARCH), L"mleko 1");
        for (int round = 0; round < kRounds; ++round) {
            start = Now();
            const int found = catalogue.FilterProducts();
            search.push_back(Now() - start);
            // The filter is the same in every round, so the first count stands for all of them.
            if (round == 0) counts.push_back(found);
            // Back to the first hit, so that each round builds the same page.
            catalogue.Pages().PageStart = 0;
            start = Now();
            ASSERT_EQ(1, catalogue.Pages().BuildPage());
            page.push_back(Now() - start);
        }
        // The page of 20 over the whole catalogue too.
        SetWindowTextW(GetDlgItem(catalogue.CommandBar().m_hWnd, IDC_CAT_SEARCH), L"");
        catalogue.SelectGroup(CFormCatalogue::kAllGroups);
        SendMessageW(flags, CB_SETCURSEL, 0, 0);
        (void)catalogue.OnCommand(MAKEWPARAM(IDC_CAT_FLAG, CBN_SELCHANGE), reinterpret_cast<LPARAM>(flags));
        std::vector<double> wholePage;
        for (int round = 0; round < kRounds; ++round) {
            // Starts at 20, 40 and so on up to 100, so every round builds a page that has not been
            // built before.
            catalogue.Pages().PageStart = 20 * (round + 1);
            start = Now();
            ASSERT_EQ(1, catalogue.Pages().BuildPage());
            wholePage.push_back(Now() - start);
        }
        std::printf("  search \"mleko 1\" in group A05 with the flag: %6d products  median %8.2f ms, worst %8.2f ms\n",
                    counts[0], Median(search) * 1000, benchkit::Worst(search) * 1000);
        std::printf("  page of 20 built and written: median %8.2f ms (filtered), %8.2f ms (whole list; aim: under 100 ms)\n",
                    Median(page) * 1000, Median(wholePage) * 1000);
        // The window goes while its object still exists, and the waiting messages are handled
        // before the object leaves scope.
        DestroyWindow(catalogue.m_hWnd);
        PumpMessages();
    }

    // The same conditions as in the form: the text in id, name or code, the group, and a set flag.
    // In group A05 the names starting "Mleko 1" have k = 16, 136, 1096 and so on in steps of 120
    // up to 1936, ten in all. Three of them are unflagged, which leaves 7.
    const std::string query =
        "SELECT p.id FROM prod p WHERE (p.id LIKE '%mleko 1%' OR p.name LIKE '%mleko 1%' OR p.code LIKE '%mleko 1%') "
        "AND p.g1 LIKE 'A05%' AND EXISTS (SELECT 1 FROM udpr u WHERE u.rec=p.id AND u.field='AKCE' AND u.data IN "
        "('A','1')) ORDER BY p.g1, p.id\n";
    const benchkit::SqliteRun sqlite = benchkit::RunSqlite(data, L"catalogue", sql, query, kRounds);
    ASSERT_TRUE(sqlite.failure.empty()) << sqlite.failure;
    // Checked before the first result is read below.
    ASSERT_EQ(1u, sqlite.queries.size());
    std::printf("  SQLite: %6d products  median %8.3f ms, worst %8.3f ms\n", sqlite.queries[0].rows,
                sqlite.queries[0].median * 1000, sqlite.queries[0].worst * 1000);
    // A median of 0 would divide by zero, so the ratio is then printed as 0.
    std::printf("  ratio search / SQLite: %.2f (aim: within 1.5)\n",
                sqlite.queries[0].median > 0 ? Median(search) / sqlite.queries[0].median : 0.0);
    EXPECT_EQ(sqlite.queries[0].rows, counts[0]);

    // The frame goes last among the windows and before ExitInstance, with its remaining messages
    // handled in between.
    DestroyWindow(frame.m_hWnd);
    PumpMessages();
    app.ExitInstance(0);
    SetFormSettings(nullptr);
    // A box at any point of the run would mean that the form reported a problem, and the times
    // would not be those of a normal search.
    EXPECT_TRUE(boxes.Shown().empty());
}
