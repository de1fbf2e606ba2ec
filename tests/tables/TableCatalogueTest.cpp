// The table catalogue against the table layouts transcribed from the tables'
// descriptions (fixtures/table_layouts.txt): codes, files, positions, classes,
// definitions and foreign keys; and a data folder created from it, read by the
// independent table reader.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tables/TableCatalogue.h"
#include "tables/ProductTables.h"
#include "foundation/Seams.h"
#include "foundation/Cp1250.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestFiles.h"

namespace {

struct Field {
    std::string name;
    char type;
    int length;
    int decimals;
    std::string kind;  // empty where the description gives none
};

struct ForeignKey {
    std::string column, table, keyColumn;
};

struct Layout {
    int position;
    std::string code, file, className;
    std::vector<Field> fields;
    std::vector<ForeignKey> keys;
};

std::string Source() {
    const char* src = std::getenv("PALVOR_TEST_SOURCE");
    return src ? src : ".";
}

std::vector<Layout> ReadLayouts() {
    std::string text;
    EXPECT_EQ(0, RunHostCommand("cat '" + Source() + "/tests/tables/fixtures/table_layouts.txt'", &text));
    static const Field kHeader[] = {{"ROWID", 'B', 16, 0, ""}, {"SYNCSTAT", 'C', 1, 0, ""}, {"ROWSTAT", 'C', 1, 0, ""},
                                    {"AID", 'C', 6, 0, ""},    {"UID", 'C', 6, 0, ""},      {"DC", 'B', 7, 0, ""},
                                    {"DM", 'B', 7, 0, ""}};
    std::vector<Layout> layouts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        if (first == "table") {
            Layout t;
            words >> t.position >> t.code >> t.file >> t.className;
            layouts.push_back(t);
        } else if (first == "header") {
            layouts.back().fields.insert(layouts.back().fields.end(), std::begin(kHeader), std::end(kHeader));
        } else if (first == "fk") {
            ForeignKey k;
            words >> k.column >> k.table >> k.keyColumn;
            layouts.back().keys.push_back(k);
        } else {
            Field f{first, 0, 0, 0, ""};
            words >> f.type >> f.length >> f.decimals >> f.kind;
            layouts.back().fields.push_back(f);
        }
    }
    return layouts;
}

int ColumnOf(const Layout& t, const std::string& name) {
    for (size_t i = 0; i < t.fields.size(); ++i)
        if (t.fields[i].name == name) return static_cast<int>(i);
    ADD_FAILURE() << "no column " << name << " in " << t.code;
    return -1;
}

// The internal type a column must carry: the kind where the description names
// one, else the one its stored form implies.
uint16_t ExpectedType(const Field& f) {
    static const std::map<std::string, uint16_t> kKinds = {
        {"text", FT_TEXT}, {"integer", FT_INTEGER}, {"decimal", FT_DECIMAL}, {"money", FT_MONEY},
        {"flag", FT_FLAG}, {"guid", FT_GUID},       {"datetime", FT_DATETIME}, {"memo", FT_MEMO}};
    if (!f.kind.empty()) return kKinds.at(f.kind);
    switch (f.type) {
    case 'C': return FT_TEXT;
    case 'M': return FT_MEMO;
    case 'B': return f.length == 16 ? FT_GUID : f.length == 7 ? FT_DATETIME : f.length == 8 ? FT_INT64 : FT_INT32;
    default:
        if (f.decimals == 0) return f.length == 1 ? FT_FLAG : FT_INTEGER;
        // Amounts are N 12 with 2 or 4 decimals; quantities and rates are plain decimals.
        return f.length == 12 && (f.decimals == 2 || f.decimals == 4) ? FT_MONEY : FT_DECIMAL;
    }
}

std::string Code(const CDatabaseFile* table) {
    const TABLE_DEFINITION* d = table ? table->Definition() : nullptr;
    return d && d->code ? cp1250::Narrow(d->code) : std::string();
}

class TableCatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_layouts = new std::vector<Layout>(ReadLayouts()); }
    static void TearDownTestSuite() { delete s_layouts; }
    void TearDown() override { CloseAllTables(); }

    static const std::vector<Layout>& Layouts() { return *s_layouts; }
    static const Layout* ByCode(const std::string& code) {
        for (const Layout& t : Layouts())
            if (t.code == code) return &t;
        return nullptr;
    }

    // The independent reader's verdict on a data folder: its exit code, its report in out.
    static int CheckFolder(const ScratchDir& dir, std::string* out) {
        return RunHostCommand("python3 '" + Source() + "/tests/tables/check_layouts.py' '" + Source() +
                                  "/tests/tables/fixtures/table_layouts.txt' '" + UnixPathOf(dir.Path()) + "'",
                              out);
    }

    static std::vector<Layout>* s_layouts;
};

std::vector<Layout>* TableCatalogueTest::s_layouts = nullptr;

TEST_F(TableCatalogueTest, EveryCodeFileAndPositionAppearsOnce) {
    ASSERT_EQ(static_cast<size_t>(kCatalogueSize), Layouts().size());
    std::set<int> positions;
    std::set<std::string> codes, files;
    std::set<const CDatabaseFile*> tables;
    for (const Layout& t : Layouts()) {
        EXPECT_TRUE(positions.insert(t.position).second) << t.position;
        EXPECT_TRUE(codes.insert(t.code).second) << t.code;
        std::string lower = t.file;
        for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(files.insert(lower).second) << t.file;  // one folder on a case-blind file system
    }
    EXPECT_EQ(1, *positions.begin());
    EXPECT_EQ(kCatalogueSize, *positions.rbegin());
    for (const CatalogueEntry& entry : g_tableCatalogue) EXPECT_TRUE(tables.insert(entry.table).second);

    for (const Layout& t : Layouts()) {
        SCOPED_TRACE(t.code);
        const CatalogueEntry& entry = g_tableCatalogue[t.position - 1];
        EXPECT_EQ(t.file, entry.fileName);
        EXPECT_EQ(t.code, Code(entry.table));
        EXPECT_STREQ(t.className.c_str(), entry.table->GetClassRecord()->name);
    }
}

TEST_F(TableCatalogueTest, DefinitionsCarryTheDescribedFields) {
    for (const Layout& t : Layouts()) {
        SCOPED_TRACE(t.code);
        const TABLE_DEFINITION* d = g_tableCatalogue[t.position - 1].table->Definition();
        ASSERT_NE(nullptr, d);
        ASSERT_EQ(t.fields.size(), d->fieldCount);
        EXPECT_EQ(OPEN_ALWAYS, d->creationDisposition);
        EXPECT_EQ(FT_ALIGN_RIGHT, d->defaultAlignment);
        EXPECT_EQ(1u, d->option);  // a file of another structure may be recreated
        for (size_t i = 0; i < t.fields.size(); ++i) {
            const Field& f = t.fields[i];
            const FIELD_DESCRIPTOR& desc = d->layout.descriptors[i];
            EXPECT_EQ(f.name, desc.name) << i;
            EXPECT_EQ(f.type, desc.type) << f.name;
            EXPECT_EQ(f.length, desc.length) << f.name;
            EXPECT_EQ(f.decimals, desc.decimals) << f.name;
            EXPECT_EQ(ExpectedType(f), d->types[i]) << f.name;
        }
    }
}

TEST_F(TableCatalogueTest, ForeignKeysAreDeclaredAndRegisteredInTheReferencedTables) {
    // Every key of the descriptions, in each definition's order, and registered
    // with the referenced table; nothing registered that no description declares.
    std::map<const CDatabaseFile*, size_t> registered;
    for (const Layout& t : Layouts()) {
        SCOPED_TRACE(t.code);
        CDatabaseFile* table = g_tableCatalogue[t.position - 1].table;
        const FOREIGN_KEY_DEF* def = table->Definition()->foreignKeys;
        for (const ForeignKey& k : t.keys) {
            const Layout* target = ByCode(k.table);
            ASSERT_NE(nullptr, target) << k.table;
            CDatabaseFile* referenced = g_tableCatalogue[target->position - 1].table;
            ASSERT_TRUE(def && def->table) << "missing key " << k.column;
            EXPECT_EQ(ColumnOf(t, k.column), def->column) << k.column;
            EXPECT_EQ(ColumnOf(*target, k.keyColumn), def->keyColumn) << k.column;
            EXPECT_EQ(referenced, def->table) << k.column;
            bool found = false;
            for (const _FOREIGN_KEY& r : referenced->ForeignKeys())
                found |= r.referencingTable == table && r.referencingColumn == def->column &&
                         r.keyColumn == def->keyColumn;
            EXPECT_TRUE(found) << k.column << " not registered in " << k.table;
            ++registered[referenced];
            ++def;
        }
        EXPECT_TRUE(!def || !def->table) << "undescribed key on column " << def->column;
    }
    for (const CatalogueEntry& entry : g_tableCatalogue)
        EXPECT_EQ(registered[entry.table], entry.table->ForeignKeys().size()) << Code(entry.table);
}

TEST_F(TableCatalogueTest, FindTableByNameFindsEveryCode) {
    for (const Layout& t : Layouts())
        EXPECT_EQ(g_tableCatalogue[t.position - 1].table, FindTableByName(cp1250::Widen(t.code.c_str()).c_str())) << t.code;
    // The twelve code lists share one definition, yet each is found by its own code.
    EXPECT_STREQ("group3.dbf", g_tableCatalogue[15].fileName);
    EXPECT_EQ(g_tableCatalogue[15].table, FindTableByName(L"PRG3"));
    for (const wchar_t* code : {L"obj", L"OBJ ", L"UDF", L"", static_cast<const wchar_t*>(nullptr)})
        EXPECT_EQ(nullptr, FindTableByName(code)) << (code ? cp1250::Narrow(code) : "null");
}

TEST_F(TableCatalogueTest, FreshFolderGetsEveryTableAndMemoFileAndOpensAgain) {
    ScratchDir dir;
    MessageBoxRecorder boxes;
    ASSERT_TRUE(OpenAllTables((dir.Path() + L"\\").c_str()));
    for (const CatalogueEntry& entry : g_tableCatalogue) EXPECT_TRUE(entry.table->IsOpen()) << entry.fileName;
    EXPECT_TRUE(CloseAllTables());
    for (const CatalogueEntry& entry : g_tableCatalogue) EXPECT_FALSE(entry.table->IsOpen()) << entry.fileName;

    std::string report;
    EXPECT_EQ(0, CheckFolder(dir, &report)) << report;

    // The existing folder opens as it is: nothing asks to recreate a table.
    ASSERT_TRUE(OpenAllTables((dir.Path() + L"\\").c_str()));
    EXPECT_TRUE(CloseAllTables());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(0, CheckFolder(dir, &report)) << report;
}

TEST_F(TableCatalogueTest, TableThatCannotBeOpenedIsReportedWithItsPath) {
    ScratchDir dir;
    // vat.dbf (position 13) is a folder: it exists, so nothing creates it, and it cannot be opened.
    ASSERT_TRUE(CreateDirectoryW(dir.File(L"vat.dbf").c_str(), nullptr));
    MessageBoxRecorder boxes;
    EXPECT_FALSE(OpenAllTables((dir.Path() + L"\\").c_str()));
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(dir.File(L"vat.dbf"), boxes.Shown()[0].text);
    EXPECT_EQ(L"Nelze otevřít", boxes.Shown()[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK), boxes.Shown()[0].type);
    for (int i = 0; i < kCatalogueSize; ++i) {
        EXPECT_EQ(i < 12, g_tableCatalogue[i].table->IsOpen()) << g_tableCatalogue[i].fileName;
        if (i > 12) {
            std::wstring path = dir.File(cp1250::Widen(g_tableCatalogue[i].fileName));
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str())) << g_tableCatalogue[i].fileName;
        }
    }
}

namespace shutdown {
std::vector<ShownMessageBox> g_shown;
std::wstring g_blocker;
bool g_retry = false;
// Retry takes the fault away first, as a user freeing the disk would.
int Answer(HWND, const wchar_t* text, const wchar_t* caption, UINT type) {
    g_shown.push_back({text, caption, type});
    if (!g_retry) return IDCANCEL;
    RemoveDirectoryW(g_blocker.c_str());
    return IDRETRY;
}
}  // namespace shutdown

// A table whose save fails at shut-down is shown by its path with Retry and
// Cancel: Retry saves it once the fault is gone, Cancel leaves its file as it was.
TEST_F(TableCatalogueTest, ShutdownAsksWhenASaveFails) {
    for (bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retry" : "cancel");
        ScratchDir dir;
        ASSERT_TRUE(OpenAllTables((dir.Path() + L"\\").c_str()));
        auto before = ReadFileBytes(dir.File(L"vat.dbf"));
        ASSERT_TRUE(g_dbfVAT.AppendRecord());
        // The new file cannot be written where a folder stands in its way.
        shutdown::g_blocker = dir.File(L"vat.dbf.tmp");
        ASSERT_TRUE(CreateDirectoryW(shutdown::g_blocker.c_str(), nullptr));
        shutdown::g_retry = retry;
        shutdown::g_shown.clear();
        auto previous = seams::Current().messageBox;
        seams::Current().messageBox = shutdown::Answer;
        bool saved = CloseAllTables();
        seams::Current().messageBox = previous;
        RemoveDirectoryW(shutdown::g_blocker.c_str());

        EXPECT_EQ(retry, saved);
        ASSERT_EQ(1u, shutdown::g_shown.size());
        EXPECT_EQ(dir.File(L"vat.dbf"), shutdown::g_shown[0].text);
        EXPECT_EQ(L"Chyba", shutdown::g_shown[0].caption);
        EXPECT_EQ(static_cast<UINT>(MB_RETRYCANCEL), shutdown::g_shown[0].type);
        auto after = ReadFileBytes(dir.File(L"vat.dbf"));
        ASSERT_GE(after.size(), 8u);
        EXPECT_EQ(retry ? 1 : 0, after[4]);  // the header's row count
        if (!retry) {
            EXPECT_EQ(before, after);
        }
    }
}

}  // namespace
