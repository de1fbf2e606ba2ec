// The column model over the settings store: what it makes of stored layouts
// in settings.dbf (counts out of range, columns the descriptor no longer has,
// column names that do not fit), what it stores back (and removes: the
// identity order leaves no row), and the order edits that must never touch
// the descriptor.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "database/SystemTables.h"
#include "foundation/Context.h"
#include "foundation/GarbageCollector.h"
#include "framework/ColumnManager.h"
#include "framework/FormSettings.h"
#include "framework/GridSettings.h"
#include "tests/database/TestTables.h"
#include "tests/framework/GridTestIds.h"
#include "tests/support/TestUser.h"

namespace {

// Key of the grid's settings as the test reads them directly. It has to name the same place as the
// context below (form path "Forms" plus the name "grid_model") and the literal prefix in Seed and
// FileHasKey, or the manager and the checks would look at different rows.
const wchar_t kPath[] = L"Forms\\grid_model";

class CTestContext : public IContext {
public:
    CTestContext() : IContext("grid_model") {}
    CString* GetSettingsPath() override { return BuildRegistryPath("Forms"); }
};

GridColumn g_columns[4] = {};
// Three of the four columns are shown and column 3 is left out, so a fallback to this order gives
// {2, 0, 1} and cannot be mistaken for the identity {0, 1, 2, 3}.
const unsigned char kDefaultOrder[] = {2, 0, 1, GridDescriptor::kOrderEnd};

// A null order stands for the identity: the four columns in their natural sequence.
GridDescriptor Descriptor(const unsigned char* order) {
    return GridDescriptor{IDS_GRID_TEST_COLUMNS, 4, g_columns, order, 0, 0, 0, 0, 0, 0, 0};
}

// Goes through PositionToColumn so that the result is the order in force, whether it came from the
// descriptor, the store or an edit.
std::vector<int> Shown(const CColumnManager& m) {
    std::vector<int> columns;
    for (int p = 0; p < m.m_count; ++p) columns.push_back(m.PositionToColumn(p));
    return columns;
}

// The user's rows of the grid's keys, as the server or an earlier run left them.
struct Row {
    const char* name;
    const char* value;
    // The defaults match the logged-in TestUser, so a row that gives just name and value belongs
    // to that user. The server's layout case overrides them with an empty user and, for the count,
    // "*".
    const char* aid = "AB0012";
    const char* userUid = "US07";
};

class ColumnModel : public ::testing::Test {
protected:
    // No table is opened here. A test that needs stored rows calls Seed, and the order edits run
    // without one.
    void SetUp() override {
        replication::InstallRecordStamping();
        login.emplace(&user);
        SetFormSettings(&store);
        path = dir.File(L"settings.dbf");
    }
    void TearDown() override {
        Close();
        SetFormSettings(nullptr);
        login.reset();
        g_garbageCollector.Collect(-1);
    }
    // The recordset is reached through a shared accessor, so its sort slot and criteria are
    // dropped before the table closes; otherwise the next Seed could meet the state left by the
    // previous case.
    void Close() {
        CRecordsetMaster& rs = SettingsRecordset();
        rs.FreeSortSlot(-1);
        rs.SetCriteria(-1, nullptr, 0, false);
        g_dbfSettings.Close();
    }
    // A settings.dbf written by the independent writer with these rows, opened as the settings table.
    void Seed(const std::vector<Row>& rows) {
        // The old table is closed first because the same path is about to be written again.
        Close();
        std::vector<testtables::SettingsRow> table;
        for (const Row& r : rows) table.push_back({r.aid, r.userUid, std::string("Forms\\grid_model\\") + r.name, r.value});
        const std::string json = testtables::SettingsTableJson(table);
        // ASSERT leaves just this helper, so the calling test goes on after a failure here.
        ASSERT_TRUE(testtables::WriteBySpec(dir, path, json));
        ASSERT_EQ(S_OK, g_dbfSettings.Open(path.c_str(), -1));
    }
    // Whether the saved file (read by the independent reader) holds a row of the key.
    bool FileHasKey(const char* name) {
        const std::string dump = testtables::Dump(path);
        // The closing bracket is part of the search, so a longer key that merely starts with the
        // name does not match.
        return dump.find(std::string("Forms\\grid_model\\") + name + "]") != std::string::npos;
    }

    testtables::FixedClock clock;
    TestUser user{L"AB0012", L"US07"};
    // Optional, so that the login can start in SetUp after the stamping is installed and end in
    // TearDown while the user object still exists.
    std::optional<CurrentUserGuard> login;
    CStoreFormSettings store;
    ScratchDir dir;
    std::wstring path;
};

TEST_F(ColumnModel, LoadTakesOnlyValidStoredOrders) {
    // ColOrder holds two hex digits per column and ColCount the number of columns to take.
    // "0009020c" with count 4 reads as 0, 9, 2, 12; 9 and 12 do not exist among four columns,
    // which leaves {0, 2}. In "0A01" the first byte is 10 and is dropped the same way, leaving
    // {1}.
    struct Case {
        const char* name;
        std::vector<Row> stored;
        const unsigned char* defaultOrder;
        std::vector<int> expected;
    } cases[] = {
        {"stored order", {{"ColOrder", "0301"}, {"ColCount", "2"}}, kDefaultOrder, {3, 1}},
        {"columns beyond the descriptor dropped", {{"ColOrder", "0009020c"}, {"ColCount", "4"}}, kDefaultOrder, {0, 2}},
        {"only the counted bytes", {{"ColOrder", "010203"}, {"ColCount", "2"}}, kDefaultOrder, {1, 2}},
        {"fewer bytes than counted", {{"ColOrder", "0102"}, {"ColCount", "5"}}, kDefaultOrder, {1, 2}},
        {"count 0 ignored", {{"ColOrder", "0102"}, {"ColCount", "0"}}, kDefaultOrder, {2, 0, 1}},
        {"count 256 ignored", {{"ColOrder", "0102"}, {"ColCount", "256"}}, kDefaultOrder, {2, 0, 1}},
        {"negative count ignored", {{"ColOrder", "0102"}, {"ColCount", "-3"}}, kDefaultOrder, {2, 0, 1}},
        {"count without order", {{"ColCount", "2"}}, kDefaultOrder, {2, 0, 1}},
        {"order without count", {{"ColOrder", "0102"}}, nullptr, {0, 1, 2, 3}},
        {"upper-case digits", {{"ColOrder", "0A01"}, {"ColCount", "2"}}, nullptr, {1}},
        {"the server's layout", {{"ColOrder", "01", "AB0012", ""}, {"ColCount", "1", "*", ""}}, nullptr, {1}},
    };
    for (const Case& c : cases) {
        Seed(c.stored);
        GridDescriptor d = Descriptor(c.defaultOrder);
        CTestContext context;
        CColumnManager m(&d, &context);
        // Argument 0 loads the stored layout into the manager; the storing test passes 1.
        m.PersistSettings(0);
        EXPECT_EQ(c.expected, Shown(m)) << c.name;
        EXPECT_EQ(kDefaultOrder[0], 2) << "the descriptor's order is never written";
    }
}

TEST_F(ColumnModel, StoreWritesOrdersButNotTheIdentity) {
    // The default {2, 0, 1} is stored although the user changed nothing, because it differs from
    // the identity: "020001" with count 3. A sort column of -1 means unsorted and leaves no
    // SortColumn value.
    struct Case {
        const char* name;
        const unsigned char* defaultOrder;
        std::vector<unsigned char> order;  // empty: keep the default
        int sortColumn;
        const wchar_t* colOrder;  // expected; null: absent
        int colCount;
        bool sortStored;
    } cases[] = {
        {"identity stores nothing", nullptr, {}, -1, nullptr, 0, false},
        {"default order is stored", kDefaultOrder, {}, -1, L"020001", 3, false},
        {"private order", nullptr, {3, 0}, 2, L"0300", 2, true},
    };
    for (const Case& c : cases) {
        // A layout stored before must go when the identity is stored.
        Seed({{"ColOrder", "0102"}, {"ColCount", "2"}});
        GridDescriptor d = Descriptor(c.defaultOrder);
        CTestContext context;
        CColumnManager m(&d, &context);
        if (!c.order.empty()) m.SetOrder(c.order);
        m.m_sortColumn = c.sortColumn;
        m.m_useNButtons = 1;
        m.PersistSettings(1);
        CString text;
        EXPECT_EQ(c.colOrder != nullptr, GridSettings::ReadText(kPath, L"ColOrder", text)) << c.name;
        if (c.colOrder) {
            EXPECT_STREQ(c.colOrder, text.Text()) << c.name;
        }
        // Starts at a value no case expects, so a read that leaves the variable alone cannot pass
        // for a stored count.
        int count = -1;
        EXPECT_EQ(c.colOrder != nullptr, GridSettings::ReadInt(kPath, L"ColCount", count)) << c.name;
        if (c.colOrder) {
            EXPECT_EQ(c.colCount, count) << c.name;
        }
        int sort = -5;
        EXPECT_EQ(c.sortStored, GridSettings::ReadInt(kPath, L"SortColumn", sort)) << c.name;
        if (c.sortStored) {
            EXPECT_EQ(c.sortColumn, sort);
        }
        // The button setting is stored in the identity case as well; leaving out the order does
        // not skip the rest.
        int buttons = 0;
        EXPECT_TRUE(GridSettings::ReadInt(kPath, L"UseNButtons", buttons));
        EXPECT_EQ(1, buttons);
        if (!c.colOrder) {
            // Removed from the file itself, not only hidden from this run.
            EXPECT_FALSE(FileHasKey("ColOrder")) << c.name;
            EXPECT_FALSE(FileHasKey("ColCount")) << c.name;
        }

        // What was stored loads back as it was.
        CColumnManager again(&d, &context);
        // For the identity nothing is found, and the fresh manager must arrive at the same four
        // columns and sort column -1 by itself.
        again.PersistSettings(0);
        EXPECT_EQ(Shown(m), Shown(again)) << c.name;
        EXPECT_EQ(c.sortColumn, again.m_sortColumn) << c.name;
    }
}

TEST_F(ColumnModel, ColumnNamesAreUsedOnlyWhenEveryColumnHasAPair) {
    // ColNames is a list of width and caption pairs. Four columns need exactly four pairs; with
    // three or five the whole list is ignored and column 1 keeps the caption "Popis".
    struct Case {
        const wchar_t* colNames;
        const wchar_t* caption1;
    } cases[] = {
        {nullptr, L"Popis"},
        {L"10;A;20;B;30;C;40;D;", L"B"},
        {L"10;A;20;B;30;C;", L"Popis"},
        {L"10;A;20;B;30;C;40;D;50;E;", L"Popis"},
    };
    for (const Case& c : cases) {
        Seed({});
        // Written after Seed, since the value goes into the table that Seed has just opened.
        if (c.colNames) GridSettings::WriteText(kPath, L"ColNames", c.colNames);
        GridDescriptor d = Descriptor(nullptr);
        CTestContext context;
        CColumnManager m(&d, &context);
        CPropertyString* spec = m.GetColumnSpec();
        ASSERT_NE(nullptr, spec);
        EXPECT_STREQ(c.caption1, CColumnManager::SpecCaption(spec, 1)) << (c.colNames ? c.colNames : L"(none)");
    }
}

TEST_F(ColumnModel, OrderEditsWorkOnAPrivateCopy) {
    GridDescriptor d = Descriptor(kDefaultOrder);
    // Without a context this test works on the order in memory alone.
    CColumnManager m(&d, nullptr);
    EXPECT_FALSE(m.HasPrivateOrder());
    EXPECT_EQ(2, m.FindPosition(1));
    EXPECT_EQ(-1, m.FindPosition(3));
    // A negative argument is not looked up in the order: -3 gives 3 although column 3 is not
    // shown.
    EXPECT_EQ(3, m.PositionToColumn(-3));
    // Position first, then column: column 3 goes in at position 1, between 2 and 0, and the order
    // becomes private.
    m.InsertColumnAt(1, 3);
    EXPECT_TRUE(m.HasPrivateOrder());
    EXPECT_EQ((std::vector<int>{2, 3, 0, 1}), Shown(m));
    m.RemovePosition(0);
    EXPECT_EQ((std::vector<int>{3, 0, 1}), Shown(m));
    EXPECT_EQ((std::vector<unsigned char>{2, 0, 1, 0xFF}),
              std::vector<unsigned char>(kDefaultOrder, kDefaultOrder + 4));
    // Out-of-range positions give column 0.
    EXPECT_EQ(&g_columns[0], m.GetColumn(7));
    // Dropping the copy brings back the descriptor's three columns, not the edited ones.
    m.DropPrivateOrder();
    EXPECT_EQ((std::vector<int>{2, 0, 1}), Shown(m));
    m.SetDescriptor(nullptr);
    EXPECT_EQ(0, m.m_count);
}

}  // namespace
