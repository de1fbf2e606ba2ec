// User-defined fields over a fresh data folder (named "productdata", so that
// nothing may tell the entities apart by their files' paths): binding,
// defaults, display texts, seasons, the mandatory check and the guard of
// read-only values.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "app/ModUserField.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "tables/ClientTables.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/TableCatalogue.h"
#include "tables/UserFieldTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUser.h"

namespace {

using Values = std::initializer_list<std::pair<int, const wchar_t*>>;

class ModUserFieldTest : public ::testing::Test {
protected:
    // The user and the record stamping are in place before a row is written, and the bindings are
    // installed once the tables are open. A failed ASSERT here skips the test body, but TearDown
    // still runs.
    void SetUp() override {
        replication::InstallRecordStamping();
        replication::SetCurrentUser(&user);
        SetApplicationName(L"Palvor");
        folder = dir.Path() + L"\\productdata\\";
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(OpenAllTables(folder.c_str()));
        InstallUserFieldBindings();
    }
    // Unsaved rows are dropped from every table in the catalogue before the tables close. The
    // current user is a member of the fixture, so the global pointer to it is cleared last, while
    // the object still exists.
    void TearDown() override {
        for (const CatalogueEntry& entry : g_tableCatalogue) (void)entry.table->DiscardChanges();
        EXPECT_TRUE(CloseAllTables());
        replication::SetCurrentUser(nullptr);
    }
    // Writes one row through the recordset, addressing columns by number. A failed ASSERT leaves
    // just this helper and not the test that called it, so later checks may fail as a consequence.
    static void Add(CRecordsetMaster& rs, Values values) {
        ASSERT_TRUE(rs.AddNew());
        for (auto [column, text] : values) rs.GetField(column).SetText(text);
        ASSERT_TRUE(rs.Update());
    }
    // A definition for the entity: {IDField, Name, Flags, Order, Default, IDKey}.
    static void Define(const wchar_t* entity, const wchar_t* id, const wchar_t* flags, const wchar_t* order,
                       const wchar_t* value, const wchar_t* key = L"", const wchar_t* name = nullptr) {
        // Without a name of its own, the field is called by its ID. Column 14 holds the key that
        // restricts the field to forms passing that key to Bind, and empty means no restriction.
        Add(g_rsUserFieldDef, {{3, L"*"}, {7, entity}, {8, id}, {9, name ? name : id}, {10, flags}, {11, order},
                               {12, value}, {14, key}});
    }
    // Column 7 is the ID the tests look clients up by. Columns 20 to 22 are the parts that a field
    // pointing to a client shows, joined by commas.
    static void Client(const wchar_t* id, const wchar_t* name = L"", const wchar_t* street = L"", const wchar_t* city = L"") {
        Add(SharedClientCursor, {{7, id}, {20, name}, {21, street}, {22, city}});
    }
    static int Rows(CDatabaseFile& table) { return table.LiveRowCount(); }

    TestUser user{L"AB0012"};
    MessageBoxRecorder boxes;
    ScratchDir dir;
    std::wstring folder;
};

TEST_F(ModUserFieldTest, BindingCreatesDefaultValuesWithoutChangingTheTable) {
    Define(L"CLI", L"TXT", L"S", L"1", L"abc");
    Define(L"CLI", L"YES", L"B", L"2", L"1");
    Define(L"CLI", L"RO", L"SR", L"3", L"x");     // read-only: no row of its own
    Define(L"CLI", L"GRPONLY", L"S", L"4", L"g", L"GRP");
    Define(L"PROD", L"OTHER", L"S", L"1", L"p");  // another entity's
    Client(L"C1");
    Client(L"C2");
    // Saving first gives a clean state, so the later check shows that the rows made by binding do
    // not mark the table as changed.
    ASSERT_EQ(S_OK, g_dbfClientUdf.Save());
    ASSERT_FALSE(g_dbfClientUdf.IsChanged());

    ASSERT_TRUE(SharedClientCursor.Find(L"C1", 7));
    g_udfClient.Bind(L"");
    // TXT, YES and RO count. GRPONLY needs a key that was not passed and OTHER belongs to
    // products. RO gets no row, which leaves two, and its default "x" is not shown either.
    EXPECT_EQ(3, g_udfClient.GetFieldCount());
    EXPECT_EQ(2, Rows(g_dbfClientUdf));
    EXPECT_FALSE(g_dbfClientUdf.IsChanged());
    EXPECT_STREQ(L"abc", g_udfClient.GetValueField(L"TXT")->text.Text());
    EXPECT_STREQ(L"", g_udfClient.GetValueField(L"RO")->text.Text());
    // A detail form's keys bring the fields restricted to them.
    g_udfClient.Bind(L"XY;GRP;");
    // The GRP key in the list brings in GRPONLY, and its default value adds a third row for C1.
    EXPECT_EQ(4, g_udfClient.GetFieldCount());
    EXPECT_EQ(3, Rows(g_dbfClientUdf));

    // A changed value is written when the entity row is written.
    g_udfClient.GetValueField(L"TXT")->Set(L"changed");
    SharedClientCursor.GetField(20).SetText(L"Name");
    ASSERT_TRUE(SharedClientCursor.Update());
    EXPECT_STREQ(L"changed", g_udfClient.GetValueText(L"TXT").Text());
    // The next client has its own values.
    ASSERT_TRUE(SharedClientCursor.Find(L"C2", 7));
    // No new Bind is needed, as moving the cursor to C2 is enough. The keys passed last still
    // apply, so C2 gets three default rows beside the three of C1, six in all.
    EXPECT_STREQ(L"abc", g_udfClient.GetValueField(L"TXT")->text.Text());
    EXPECT_EQ(6, Rows(g_dbfClientUdf));
    // Empty values go on save.
    g_udfClient.GetValueField(L"YES")->Set(L"");
    g_udfClient.SaveValues();
    g_udfClient.PurgeEmptyValues();
    EXPECT_EQ(5, Rows(g_dbfClientUdf));
    ASSERT_TRUE(SharedClientCursor.Find(L"C1", 7));
    EXPECT_STREQ(L"changed", g_udfClient.GetValueText(L"TXT").Text());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ModUserFieldTest, ValueTextsByType) {
    // A choice belongs to an entity (column 7) and a field (column 8). Column 9 is the stored
    // value and column 10 the text shown for it.
    Add(g_rsUserFieldSel, {{3, L"*"}, {7, L"CLI"}, {8, L"CH"}, {9, L"I1"}, {10, L"První"}});
    Add(g_rsUserFieldSel, {{3, L"*"}, {7, L"CLI"}, {8, L"OTHER"}, {9, L"Z9"}, {10, L"Jiné pole"}});
    Add(SharedProductCursor, {{7, L"P1"}, {21, L"Mýdlo"}});
    Client(L"C2", L"Novák", L"Dlouhá 5", L"Brno");
    // The case of a type flag matters: D shows date and time, d just the date, t just the time. A
    // first flag of 0 looks up a client and 2 a product. An unknown client shows its bare ID,
    // whereas a choice unknown to the field shows a fixed text.
    struct Case {
        const wchar_t* id;
        const wchar_t* flags;
        const wchar_t* data;
        const wchar_t* text;
    } cases[] = {
        {L"B0", L"B", L"", L"0"},
        {L"B1", L"B", L"1", L"1"},
        {L"CH", L"C", L"I1", L"První"},
        {L"CX", L"C", L"Z9", L"<žádný>"},  // another field's choice does not count
        {L"F1", L"F", L"1.500000", L"1.5"},
        {L"F2", L"F", L"2.000000", L"2"},
        {L"DT", L"D", L"2025-03-20 10:11:12", L"20.3.2025 10:11:12"},
        {L"DD", L"d", L"2025-03-20 10:11:12", L"20.3.2025"},
        {L"TT", L"t", L"2025-03-20 10:11:12", L"10:11:12"},
        {L"CL", L"0", L"C2", L"Novák,Dlouhá 5,Brno"},
        {L"CM", L"0", L"C404", L"C404"},
        {L"PR", L"2", L"P1", L"Mýdlo"},
        {L"TX", L"", L"plain", L"plain"},
        {L"IN", L"I", L"42", L"42"},
    };
    int order = 1;
    // The data goes in as each field's default, so binding C1 creates all the values to be
    // displayed. The order numbers follow the table: 1 is B0, 3 is CH and 14 is IN.
    for (const Case& c : cases) Define(L"CLI", c.id, c.flags, std::to_wstring(order++).c_str(), c.data);
    Client(L"C1");
    ASSERT_TRUE(SharedClientCursor.Find(L"C1", 7));
    g_udfClient.Bind(L"");
    for (const Case& c : cases) EXPECT_STREQ(c.text, g_udfClient.GetValueText(c.id).Text()) << c.id;
    EXPECT_STREQ(L"0", g_udfClient.GetValueTextByOrder(1).Text());
    EXPECT_STREQ(L"První", g_udfClient.GetValueTextByOrder(3).Text());
    // An order number that no field has gives "N/A", while an unknown field ID gives an empty
    // text.
    EXPECT_STREQ(L"N/A", g_udfClient.GetValueTextByOrder(99).Text());
    EXPECT_STREQ(L"IN", g_udfClient.GetFieldIdByOrder(14).Text());
    // TX was defined without flags, and both it and an unknown field count as type S.
    EXPECT_EQ(L'S', g_udfClient.GetFieldType(L"TX"));
    EXPECT_EQ(L'S', g_udfClient.GetFieldType(L"NOSUCH"));
    EXPECT_STREQ(L"", g_udfClient.GetValueText(L"NOSUCH").Text());
}

TEST_F(ModUserFieldTest, OrderSeasonFollowsTheIssueDay) {
    // Most neighbouring entries lie on either side of a change: 14.2. is still X and 15.2. already
    // V, 16.3. still V and 17.3. already E. X runs across the end of the year, from 16.12. to
    // 14.2.
    const struct {
        int month, day;
        wchar_t letter;
    } days[] = {{1, 1, L'X'},  {2, 14, L'X'}, {2, 15, L'V'}, {3, 16, L'V'}, {3, 17, L'E'}, {3, 20, L'E'},
                {5, 11, L'E'}, {5, 12, L'M'}, {6, 1, L'M'},  {6, 2, L'C'},  {12, 15, L'C'}, {12, 16, L'X'},
                {12, 20, L'X'}};
    for (const auto& d : days) EXPECT_EQ(d.letter, SeasonLetter(d.month, d.day)) << d.month << "." << d.day;

    // The default "?" is not kept as text: the bound value is the season letter instead.
    Define(L"ORDR", L"SEZONA", L"S", L"1", L"?");
    // The two orders expect different letters, E for 20.3. and X for 20.12., so a letter taken
    // from today's date could not satisfy both.
    for (auto [year, month, letter] : {std::tuple{2019, 3, L"E"}, std::tuple{2031, 12, L"X"}}) {
        ASSERT_TRUE(g_rsOrder.AddNew());
        SYSTEMTIME issued = {};
        issued.wYear = static_cast<WORD>(year);
        issued.wMonth = static_cast<WORD>(month);
        issued.wDay = 20;
        // Column 17 is the issue date. It must be set and the row written before Bind, which works
        // out the letter from the current order.
        g_rsOrder.GetField(17).SetDateTime(CDateTime::FromSystemTime(issued));
        ASSERT_TRUE(g_rsOrder.Update());
        g_udfOrder.Bind(L"");
        EXPECT_STREQ(letter, g_udfOrder.GetValueText(L"SEZONA").Text()) << year;
    }
}

TEST_F(ModUserFieldTest, MandatoryEmptyFieldIsReported) {
    // The 0 after the type makes the field mandatory. In first place, as in the client fields of
    // the display test, it is the type itself.
    Define(L"CLI", L"NEED", L"S0", L"1", L"", L"", L"Povinné");
    Client(L"C1");
    ASSERT_TRUE(SharedClientCursor.Find(L"C1", 7));
    g_udfClient.Bind(L"");
    // The empty value fails the check and brings up one message box, which names the field by its
    // name and not by its ID.
    EXPECT_FALSE(g_udfClient.Validate(nullptr));
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Povinné uživatelské pole 'Povinné' nebylo zadáno. Prosím opravte své zadání", boxes.Shown()[0].text);
    EXPECT_EQ(L"Palvor", boxes.Shown()[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), boxes.Shown()[0].type);
    ASSERT_NE(nullptr, g_udfClient.GetValueField(L"NEED"));
    g_udfClient.GetValueField(L"NEED")->Set(L"ok");
    // The check sees the new value straight away, without a save. The count of boxes stays at one
    // because a passed check shows nothing.
    EXPECT_TRUE(g_udfClient.Validate(nullptr));
    EXPECT_EQ(1u, boxes.Shown().size());
}

// The value tables lie in a folder named "productdata": order values must still be order values.
TEST_F(ModUserFieldTest, FilledReadOnlyValuesStay) {
    Define(L"ORDR", L"RO", L"SR", L"1", L"");
    Define(L"ORDR", L"RW", L"S", L"2", L"d");
    Define(L"PROD", L"RW", L"S", L"1", L"");
    ASSERT_TRUE(g_rsOrder.AddNew());
    ASSERT_TRUE(g_rsOrder.Update());
    // Order values refer to their order through the text of its column 0, which they hold in
    // column 7.
    const CString orderKey = g_rsOrder.GetField(0).GetText();
    CRecordsetMaster orderValues(&g_dbfOrderUdf);
    // The read-only value is written directly to the table, since binding makes no row for such a
    // field. Bind then adds the RW row with its default, which makes two.
    Add(orderValues, {{7, orderKey.Text()}, {8, L"RO"}, {9, L"X1"}});
    g_udfOrder.Bind(L"");  // makes the RW row
    ASSERT_EQ(2, Rows(g_dbfOrderUdf));

    ASSERT_TRUE(orderValues.Find(L"RO", 8));
    // The table itself refuses the deletion: Delete returns false, a box names the field and its
    // value, and both rows remain.
    EXPECT_FALSE(orderValues.Delete());
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Pokus o smazani uzivatelske polozky RO X1", boxes.Shown()[0].text);
    EXPECT_EQ(L"Palvor chyba", boxes.Shown()[0].caption);
    EXPECT_EQ(2, Rows(g_dbfOrderUdf));

    // A filled ordinary product value goes.
    Add(SharedProductCursor, {{7, L"P1"}});
    CRecordsetMaster productValues(&g_dbfProductUdf);
    Add(productValues, {{7, L"P1"}, {8, L"RW"}, {9, L"filled"}});
    ASSERT_TRUE(productValues.MoveFirst());
    EXPECT_TRUE(productValues.Delete());
    EXPECT_EQ(0, Rows(g_dbfProductUdf));

    // Deleting the order takes its values with it, all but the filled read-only one.
    ASSERT_TRUE(g_rsOrder.MoveFirst());
    // The order's own deletion succeeds even though one of its values refuses to go. That refusal
    // shows the second box, and the RW row disappears with the order.
    EXPECT_TRUE(g_rsOrder.Delete());
    EXPECT_EQ(1, Rows(g_dbfOrderUdf));
    ASSERT_TRUE(orderValues.MoveFirst(true));
    EXPECT_STREQ(L"RO", orderValues.GetField(8).GetTextPtr());
    EXPECT_EQ(2u, boxes.Shown().size());
}

// A unit of a product has no read-only values of its own: it shows its base product's.
TEST_F(ModUserFieldTest, ReadOnlyProductValueComesFromTheUnit) {
    Define(L"PROD", L"RO", L"SR", L"1", L"");
    // Column 16 names the base product. P1 needs no product row of its own here, since its value
    // is found by ID alone.
    Add(SharedProductCursor, {{7, L"P1-BOX"}, {16, L"P1"}});
    CRecordsetMaster productValues(&g_dbfProductUdf);
    Add(productValues, {{7, L"P1"}, {8, L"RO"}, {9, L"inherited"}});
    ASSERT_TRUE(SharedProductCursor.Find(L"P1-BOX", 7));
    g_udfProduct.Bind(L"");
    EXPECT_STREQ(L"inherited", g_udfProduct.GetValueText(L"RO").Text());
    // The inherited text is only displayed: binding copies no row to the unit, so the one of P1 is
    // still alone.
    EXPECT_EQ(1, Rows(g_dbfProductUdf));
}

}  // namespace
