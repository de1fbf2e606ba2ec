// The client grid's computed cells, the client list's rules for new rows,
// sorting, scanning and settings, and the client chooser's filters and
// multiple choice, over a small sales database and without windows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/ModUserField.h"
#include "clients/ClientGrid.h"
#include "clients/ClientLinks.h"
#include "clients/FormClientList.h"
#include "clients/FormClientSelect.h"
#include "database/IdGenerator.h"
#include "database/SettingValue.h"
#include "foundation/AppName.h"
#include "tables/DbfGroup.h"
#include "tables/ListLookups.h"
#include "tables/SharedLookups.h"
#include "tables/SharedRecordsets.h"
#include "tables/UserFieldTables.h"
#include "tables/VisitTables.h"
#include "tables/WorkTableObjects.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

// The visit plan as the cells see it: one planned date for one client.
class PlannedVisits : public IClientVisitQueries {
public:
    // Answers with a date for F1 and with a default CDateTime for other clients, which the grid
    // shows as N/A. D1 in the cases below is asked while the planner is registered and still reads
    // N/A.
    CDateTime NextPlannedVisit(const wchar_t* idClient) override {
        CDateTime date;
        if (std::wstring(idClient) == L"F1") {
            // SYSTEMTIME goes year, month, day of week, day, so the 0 is the weekday and 21 the
            // day. The cell then reads 21.12.2026.
            date = CDateTime::FromSystemTime(SYSTEMTIME{2026, 12, 0, 21, 0, 0, 0, 0});
        }
        return date;
    }
};

// SetRejectionSound takes a plain function without a context argument, so the count lives in a
// global that SetUp sets back to zero.
int g_rejections = 0;
void CountRejection() { ++g_rejections; }

class ClientForms : public ::testing::Test {
protected:
    // The fixture works on the program's global list and cursor, not on fresh objects. Each
    // setting that a test may change is therefore put back here, before the test body runs.
    void SetUp() override {
        SetApplicationName(L"Palvor");
        RegisterListLookups();
        InstallUserFieldBindings();
        g_rejections = 0;
        SetRejectionSound(&CountRejection);
        list.m_numericIds = list.m_onlyBranches = 0;
        list.m_idTemplate = L"";
        // The sorting test inserts a column into this shared list, while other tests count on
        // position 0 being the ID.
        list.m_columns.DropPrivateOrder();
    }
    // The registered PlannedVisits is a local of the test body, so its registration must not last
    // into the next test. The rejection callback is taken away in the same way.
    void TearDown() override {
        RegisterClientVisitQueries(nullptr);
        SetRejectionSound(nullptr);
        list.m_cells.Reset();
        // ClientListCursor outlives the fixture. Criteria or a sort order left on it would filter
        // and order the rows of the next test.
        ClientListCursor.SetCriteria(-1, nullptr, 0, true);
        ClientListCursor.FreeSortSlot(-1);
    }

    void Client(const wchar_t* id, const wchar_t* type = L"D", const wchar_t* aid = L"R1", const wchar_t* parent = L"",
                const wchar_t* category = L"") {
        // The name repeats the ID, so a cell from the name column can be checked against the key.
        // The default owner R1 is the representative whose clients the lists show, and tests pass
        // R9 for somebody else's client. Committing is left to the caller.
        data.Row(g_dbfClient, {{"IDClient", id}, {"AddressType", type}, {"AID", aid}, {"IDParent", parent},
                               {"Name", id}, {"Category", category}});
    }
    // The text of a descriptor column for the list row of a client.
    std::wstring Cell(const wchar_t* idClient, int column) {
        // Finding the client moves the shared cursor, and the cell is then formatted from the row
        // it stands on. Descriptor columns are passed as negative numbers, list positions as zero
        // and up, hence the minus sign. A missing client gives "(no row)", so it can't pass for an
        // empty cell.
        if (!ClientListCursor.Find(idClient, ColumnKey(CDbfClient::kIdClient))) return L"(no row)";
        return list.FormatCellText(&ClientListCursor, list.GetLookupRecordset(&ClientListCursor, -column), -column).Text();
    }
    // Texts of a list position over the list's rows, in order.
    static std::vector<std::wstring> Column(CFormRecordsetFilter& form, int position) {
        // Reads the rows the form holds at the moment, so the caller applies the filter or sort
        // first. A negative position names a descriptor column, as in Cell.
        std::vector<std::wstring> texts;
        for (int r = 0; r < form.GetRowCount(); ++r) texts.push_back(form.GetCellText(r, position, 0)->Text());
        return texts;
    }

    // The database is declared first, so it is built before the other members and destroyed after
    // them.
    SalesData data;
    MessageBoxRecorder boxes;
    CFormClientList& list = g_formClientList;
};

TEST_F(ClientForms, ComputedCellsOfTheGrid) {
    Client(L"D1");
    Client(L"F1", L"F");
    Client(L"NOVISIT");
    // D1 owes 7.25 + 3.25 = 10.50. The 100 falls due on the test's current day and is not yet
    // overdue, and the row with nothing left to pay adds nothing. F1 has 1.5 + 0.5 = 2.00: a
    // missing due date counts as overdue, and the owner R9 does not exclude the amount.
    data.Row(g_dbfReceivable, {{"IDClient", L"D1"}, {"NotPaid", L"7.25"}, {"DateDue", L"1.12.2026"}});
    data.Row(g_dbfReceivable, {{"IDClient", L"D1"}, {"NotPaid", L"3.25"}, {"DateDue", L"16.12.2026"}});
    data.Row(g_dbfReceivable, {{"IDClient", L"D1"}, {"NotPaid", L"100"}, {"DateDue", L"17.12.2026"}});  // due today
    data.Row(g_dbfReceivable, {{"IDClient", L"D1"}, {"NotPaid", L"0"}, {"DateDue", L"1.1.2026"}});      // paid
    data.Row(g_dbfReceivable, {{"IDClient", L"F1"}, {"NotPaid", L"1.5"}, {"DateDue", L"1.1.2026"}});
    data.Row(g_dbfReceivable, {{"IDClient", L"F1"}, {"NotPaid", L"0.5"}, {"AID", L"R9"}});  // no due date, any owner
    // The newer visit is stored first, so taking the last stored row would give the wrong date.
    // The time of day is dropped in the cell: 5.3.2024 14:30 shows as 5.3.2024.
    data.Row(g_dbfVisit, {{"IDClient", L"D1"}, {"DateStart", L"5.3.2024 14:30:00"}, {"Comment", L"objednávka"}});
    data.Row(g_dbfVisit, {{"IDClient", L"D1"}, {"DateStart", L"1.2.2024 09:00:00"}, {"Comment", L"starší"}});
    // This is the latest visit of D1, but its owner is R9, so date and note still come from
    // 5.3.2024. Visits are bound to the representative, unlike receivables.
    data.Row(g_dbfVisit, {{"IDClient", L"D1"}, {"DateStart", L"9.9.2025"}, {"Comment", L"cizí"}, {"AID", L"R9"}});
    data.Row(g_dbfVisit, {{"IDClient", L"F1"}, {"DateStart", L"2.2.2025"}, {"Comment", L"centrála"}});
    data.Commit();
    PlannedVisits planned;

    struct Case {
        const wchar_t* client;
        int onlyBranches;
        bool planner;
        const wchar_t* receivables;
        const wchar_t* lastVisit;
        const wchar_t* lastNote;
        const wchar_t* nextVisit;
    } cases[] = {
        {L"D1", 0, false, L"10.50", L"5.3.2024", L"objednávka", L"N/A"},  // another representative's visit unseen
        {L"NOVISIT", 0, false, L"0.00", L"N/A", L"N/A", L"N/A"},
        {L"F1", 0, true, L"2.00", L"2.2.2025", L"centrála", L"21.12.2026"},
        {L"F1", 1, true, L"2.00", L"N/A", L"N/A", L"21.12.2026"},  // organisation under "only branches"
        {L"D1", 1, true, L"10.50", L"5.3.2024", L"objednávka", L"N/A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.client << " branches " << c.onlyBranches);
        // The setting is changed without applying the filter again, because the cells read it when
        // they are formatted. For F1 it hides the last visit and its note but leaves the
        // receivables and the planned visit.
        list.m_onlyBranches = c.onlyBranches;
        // Without a registered planner the next visit is N/A, and no message appears.
        RegisterClientVisitQueries(c.planner ? &planned : nullptr);
        EXPECT_EQ(c.receivables, Cell(c.client, clientgrid::kReceivables));
        EXPECT_EQ(c.lastVisit, Cell(c.client, clientgrid::kLastVisit));
        EXPECT_EQ(c.lastNote, Cell(c.client, clientgrid::kLastNote));
        EXPECT_EQ(c.nextVisit, Cell(c.client, clientgrid::kNextVisit));
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ClientForms, UserFieldColumnsFollowTheClientFields) {
    // K1 gets no values of its own for the user fields, so the cells at the end can show only the
    // defaults.
    Client(L"K1");
    data.Row(g_dbfUserFieldDef, {{"AID", L"*"}, {"TblNickn", L"CLI"}, {"IDField", L"BARVA"}, {"Name", L"Barva"},
                                 {"Flags", L"S"}, {"Order", L"1"}, {"Default", L"modrá"}});
    data.Row(g_dbfUserFieldDef, {{"AID", L"*"}, {"TblNickn", L"CLI"}, {"IDField", L"VELIKOST"}, {"Name", L"Velikost"},
                                 {"Flags", L"S"}, {"Order", L"3"}, {"Default", L"L"}});
    data.Commit();
    // The definitions are loaded from the committed rows, and the columns are updated after that.
    // A field with Order n takes column 42 + n: Order 1 gives 43 and Order 3 gives 45, which
    // leaves 44 as a gap.
    g_udfClient.LoadDefinitions(L"");
    // A stored column list with the old captions.
    const CString path = list.SettingsStorePath();
    ASSERT_TRUE(CSettingValue(path.Text(), L"ColNames").SetString(L"1;stará;"));
    UpdateClientUserFieldColumns(list);

    CPropertyString* spec = list.m_columns.GetColumnSpec();
    // The specification is a flat list with two entries for each column, the width and then the
    // caption. That is why its count is twice the number of columns.
    ASSERT_EQ(2 * clientgrid::kColumnCount, spec->GetCount());
    EXPECT_STREQ(L"Barva", CColumnManager::SpecCaption(spec, 43));
    // The gap keeps its place with an empty caption and the usual width of 100. Dropping it would
    // move Velikost from 45 to 44.
    EXPECT_STREQ(L"", CColumnManager::SpecCaption(spec, 44));
    EXPECT_STREQ(L"Velikost", CColumnManager::SpecCaption(spec, 45));
    EXPECT_STREQ(L"Název", CColumnManager::SpecCaption(spec, 17));
    EXPECT_EQ(100, CColumnManager::SpecWidth(spec, 44));
    // The row was replaced: one ColNames row holding the new list.
    int rows = 0;
    // The rows are counted in the settings table itself, since reading through CSettingValue gives
    // one value and would not reveal a second row with the same key.
    CRecordsetMaster settings(SettingsRecordset().Table());
    for (bool on = settings.MoveFirst(); on; on = settings.MoveNext())
        if (settings.GetField(CSettingValue::kKeyName).GetText().Equals((std::wstring(path.Text()) + L"\\ColNames").c_str())) ++rows;
    EXPECT_EQ(1, rows);
    // The fragment covers columns 43 to 45 as width and caption pairs, and the gap is the "100;;"
    // in the middle.
    EXPECT_NE(std::wstring::npos, std::wstring(CSettingValue(path.Text(), L"ColNames").GetString().Text()).find(L"100;Barva;100;;100;Velikost;"));

    // A defined field without a stored value shows its default, while the undefined column 44
    // shows N/A.
    EXPECT_EQ(L"modrá", Cell(L"K1", 43));
    EXPECT_EQ(L"N/A", Cell(L"K1", 44));
    EXPECT_EQ(L"L", Cell(L"K1", 45));
}

TEST_F(ClientForms, NewClientGetsItsKeyAddressTypeAndPriceList) {
    data.Commit();
    // PersistSettings loads with 0 and stores with 1. With no template stored, loading gives the
    // default one.
    list.PersistSettings(0);
    EXPECT_STREQ(L"CL#R2#J3", list.m_idTemplate.Text());
    // The price list comes from the settings of the client detail form, not from those of the
    // list.
    ASSERT_TRUE(CSettingValue(L"Forms\\form_client_detail", L"IDPriceList").SetString(L"PL7"));
    list.ResetFilter();
    ASSERT_TRUE(ClientListCursor.AddNew());
    // InitNewRecord fills the row that AddNew has just opened on the shared cursor, so the two
    // calls belong together in this order.
    list.InitNewRecord();
    // The whole key can't be foretold from this template, so it is checked against the pattern.
    EXPECT_TRUE(MatchIdTemplate(ClientListCursor.GetField(CDbfClient::kIdClient).GetText().Text(), L"CL#R2#J3", nullptr))
        << ClientListCursor.GetField(CDbfClient::kIdClient).GetText().Text();
    EXPECT_STREQ(L"D", ClientListCursor.GetField(9).GetText().Text());
    EXPECT_STREQ(L"PL7", ClientListCursor.GetField(CDbfClient::kIdPriceList).GetText().Text());
    EXPECT_STREQ(L"N", ClientListCursor.GetField(CDbfClient::kState).GetText().Text());

    // A template of the list's own; no default price list.
    ASSERT_TRUE(CSettingValue(L"Forms\\form_client_detail", L"IDPriceList").SetString(L""));
    list.m_idTemplate = L"K#J2";
    list.PersistSettings(1);
    // The template is cleared between storing and loading, so the value used below must have come
    // back from the settings.
    list.m_idTemplate = L"";
    list.PersistSettings(0);
    ASSERT_TRUE(ClientListCursor.AddNew());
    list.InitNewRecord();
    // #J2 gives a number padded to two digits, and the first one in an empty table is 1, hence
    // K01.
    EXPECT_STREQ(L"K01", ClientListCursor.GetField(CDbfClient::kIdClient).GetText().Text());
    EXPECT_STREQ(L"", ClientListCursor.GetField(CDbfClient::kIdPriceList).GetText().Text());
}

TEST_F(ClientForms, IdsSortAsNumbersOnlyWhenAskedAndComputedColumnsDoNotSort) {
    // The IDs are added in an order that is neither the numeric nor the text one, so both results
    // below must come from sorting.
    for (const wchar_t* id : {L"100", L"9", L"10"}) Client(id);
    data.Commit();
    list.ApplyColumnFilters(false);
    list.m_numericIds = 1;
    list.SortByColumn(0, CFormRecordsetFilter::kSortAscending, -1);  // position 0: ID
    EXPECT_EQ((std::vector<std::wstring>{L"9", L"10", L"100"}), Column(list, 0));
    // The switch is read when the column is sorted, so the same call now compares text: "10" is a
    // prefix of "100", and both come before "9".
    list.m_numericIds = 0;
    list.SortByColumn(0, CFormRecordsetFilter::kSortAscending, -1);
    EXPECT_EQ((std::vector<std::wstring>{L"10", L"100", L"9"}), Column(list, 0));

    list.m_columns.InsertColumnAt(1, clientgrid::kReceivables);
    // Receivables are computed and have no field to sort by. The request is ignored, and the
    // earlier sort by position 0 stays with its row order.
    list.SortByColumn(1, CFormRecordsetFilter::kSortDescending, -1);
    EXPECT_EQ(0, list.SortPosition());
    EXPECT_EQ((std::vector<std::wstring>{L"10", L"100", L"9"}), Column(list, 0));
}

TEST_F(ClientForms, ScannedCodesSelectOnlyVisibleClients) {
    Client(L"K1");
    Client(L"K2");
    Client(L"CIZI", L"D", L"R9");
    data.Commit();
    list.ApplyColumnFilters(false);
    struct Case {
        // CIZI exists but belongs to R9 and is not in the list. It is rejected just like an
        // unknown or an empty code.
        const wchar_t* code;
        bool selected;
    } cases[] = {{L"K2", true}, {L"CIZI", false}, {L"NEZNAMY", false}, {L"", false}};
    // The expected count is a running total, 0, 1, 2, 3 over the cases, so a sound after a
    // successful scan would be noticed too.
    int expectedRejections = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code);
        EXPECT_EQ(c.selected, list.SelectScannedClient(c.code));
        if (!c.selected) ++expectedRejections;
        EXPECT_EQ(expectedRejections, g_rejections);
    }
    // Rows count from zero: K1 is row 0 and K2 row 1.
    EXPECT_EQ(1, list.FindListRow(L"K2"));
}

TEST_F(ClientForms, TheChooserSharesTheListSettings) {
    data.Commit();
    list.m_numericIds = 1;
    list.m_onlyBranches = 1;
    list.m_idTemplate = L"X#J4";
    list.PersistSettings(1);
    // The fields are wiped after storing, so the values checked below can come only from the
    // chooser's load.
    list.m_numericIds = list.m_onlyBranches = 0;
    list.m_idTemplate = L"";
    CFormClientSelect chooser(1, 0);
    // The chooser loads into the fields of the global list, and the last check shows that the
    // values are stored under the list's own settings path.
    chooser.PersistSettings(0);
    EXPECT_EQ(1, list.m_numericIds);
    EXPECT_EQ(1, list.m_onlyBranches);
    EXPECT_STREQ(L"X#J4", list.m_idTemplate.Text());
    EXPECT_EQ(1, CSettingValue(L"Forms\\form_client_list", L"IDClientNumeric").GetInt());
}

// ---- Chooser -------------------------------------------------------------------

TEST_F(ClientForms, ChooserListsByAddressTypeAndSearchCodes) {
    // The clients cover the types D, F, X and empty, with and without the category. CIZI belongs
    // to R9 and must be missing from each result.
    Client(L"D1", L"D", L"R1", L"F1", L"VIP");
    Client(L"E1", L"", L"R1", L"", L"VIP");
    Client(L"F1", L"F");
    Client(L"F2", L"F", L"R1", L"", L"VIP");
    Client(L"X1", L"X");
    Client(L"CIZI", L"D", L"R9");
    data.Commit();
    auto ids = [](CFormClientSelect& chooser) {
        // The search code and the address type take effect when the filter is applied, so this
        // must come before the rows are read.
        chooser.ApplyColumnFilters(false);
        std::wstring out;
        for (const std::wstring& id : Column(chooser, -clientgrid::kId)) out += id + L" ";
        return out;
    };
    // An empty address type counts as a branch, so E1 stays under "only branches" while X1 drops
    // out. The category narrows what the type has passed: parents with VIP leave F2, as F1 has no
    // category.
    struct Case {
        int parents;
        int onlyBranches;
        const wchar_t* category;
        const wchar_t* listed;
    } cases[] = {
        {0, 0, L"", L"D1 E1 F1 F2 X1 "},
        {0, 1, L"", L"D1 E1 "},
        {1, 0, L"", L"F1 F2 "},
        {1, 1, L"", L"F1 F2 "},  // parents whatever the setting says
        {0, 0, L"VIP", L"D1 E1 F2 "},
        {1, 0, L"VIP", L"F2 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parents << c.onlyBranches << c.category);
        list.m_onlyBranches = c.onlyBranches;
        // Each case gets its own chooser, so no search code carries over. Code 1 is the category,
        // and an empty text sets no limit.
        CFormClientSelect chooser(1, c.parents);
        chooser.SetSearchCode(1, c.category);
        EXPECT_EQ(c.listed, ids(chooser));
    }
}

// The chooser keeps its ticks in g_dbfSelectClient, with the client's ID in field 1 and the mark
// in field 3. The target is the contracts table, where field 7 is the client and field 9 the
// contract.
class MultipleChoice : public ClientForms {
protected:
    void SetUp() override {
        ClientForms::SetUp();
        // K2 alone gets the category VIP, by the second character of its ID.
        for (const wchar_t* id : {L"K1", L"K2", L"K3", L"K4"}) Client(id, L"D", L"R1", L"", id[1] == L'2' ? L"VIP" : L"");
        data.Row(g_dbfClientCategory, {{"IDGroup", L"VIP"}, {"Name", L"Důležití"}});
        data.Commit();
        target.Attach(&g_dbfContract);
    }
    void TearDown() override {
        // The target lets go of the contracts table before the base class cleans up, while the
        // database still exists.
        target.Attach(nullptr);
        ClientForms::TearDown();
    }
    // The contracts, as "IDClient/IDContract" in key order.
    std::wstring Contracts() {
        // A cursor of its own leaves the target's position alone, and the set makes the text
        // independent of the order in which rows were added.
        CRecordsetMaster rows(&g_dbfContract);
        std::set<std::wstring> found;
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
            found.insert(std::wstring(rows.GetField(7).GetText().Text()) + L"/" + rows.GetField(9).GetText().Text());
        std::wstring out;
        for (const std::wstring& text : found) out += text + L" ";
        return out;
    }
    void Contract(const wchar_t* client, const wchar_t* id) {
        data.Row(g_dbfContract, {{"IDClient", client}, {"IDContract", id}});
    }
    // ApplySelection calls this for a client that is ticked but has no row in the target yet. The
    // "new " prefix tells these contracts from those that were there before.
    static void Fill(CFormGrid*, CRecordsetMaster* rows, CRecordset* client) {
        const CString id = client->GetField(CDbfClient::kIdClient).GetText();
        rows->GetField(7).SetText(id.Text());
        rows->GetField(9).SetText((std::wstring(L"new ") + id.Text()).c_str());
    }
    // Ticks (1) or unticks (0) the selection rows of the clients.
    static void Tick(CFormClientSelect& chooser, std::initializer_list<std::pair<const wchar_t*, int>> ticks) {
        // Marks are written straight into the selection table, as if the user had ticked the rows.
        // Each search starts from the first row, so the ticks may come in any order.
        CRecordsetMaster rows(&g_dbfSelectClient);
        for (auto [id, mark] : ticks) {
            bool found = false;
            for (bool on = rows.MoveFirst(); on && !found; on = rows.MoveNext())
                if (rows.GetField(1).GetText().Equals(id)) {
                    rows.GetField(3).SetInt(mark);
                    ASSERT_TRUE(rows.Update());
                    found = true;
                }
            ASSERT_TRUE(found) << id;
        }
        (void)chooser;
    }
    static std::wstring Ticked() {
        // Reads the whole selection table, including rows that the chooser's search hides at the
        // moment.
        CRecordsetMaster rows(&g_dbfSelectClient);
        std::set<std::wstring> ticked;
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
            if (rows.GetField(3).GetInt()) ticked.insert(rows.GetField(1).GetText().Text());
        std::wstring out;
        for (const std::wstring& id : ticked) out += id + L" ";
        return out;
    }

    CRecordsetMaster target;
};

TEST_F(MultipleChoice, TicksFollowTheTargetAndBringItInLine) {
    Contract(L"K1", L"c1");
    Contract(L"K2", L"c2");
    data.Commit();
    {
        // The inner block ends the chooser's life before the checks, because its selection file is
        // emptied when it goes.
        CFormClientSelect chooser(0, 0);
        // Field 7 of the target names the client, so K1 and K2 start ticked for their contracts.
        chooser.LoadSelection(target, 7);
        EXPECT_EQ(L"K1 K2 ", Ticked());
        Tick(chooser, {{L"K1", 0}, {L"K3", 1}});
        // K1 was unticked and loses c1, K3 was ticked and gets a new row, and K2 was left alone
        // and keeps c2.
        chooser.ApplySelection(nullptr, &Fill, target, 7);
    }
    EXPECT_EQ(L"K2/c2 K3/new K3 ", Contracts());  // K2 ticked on both sides keeps its row
    CRecordsetMaster rows(&g_dbfSelectClient);
    EXPECT_FALSE(rows.MoveFirst());  // the chooser left an empty selection file
}

TEST_F(MultipleChoice, NewRowsTakeTheirClientByKeyWhenTheListChanged) {
    CFormClientSelect chooser(0, 0);
    chooser.LoadSelection(target, 7);
    Tick(chooser, {{L"K1", 1}, {L"K3", 1}, {L"K4", 1}});
    // K1 is deleted after it was ticked, which moves K3 from row 2 to row 1. New contracts must
    // find their client by its key, since a remembered row number would now point to another
    // client. K1 itself gets no contract.
    CRecordsetMaster clients(&g_dbfClient);
    ASSERT_TRUE(clients.Find(L"K1", ColumnKey(CDbfClient::kIdClient)));
    ASSERT_TRUE(clients.Delete());
    ASSERT_EQ(1, chooser.OnCommand(CFormRecordsetFilter::kCmdClearFilter, 0));  // the filter applied again
    chooser.ApplySelection(nullptr, &Fill, target, 7);
    EXPECT_EQ(L"K3/new K3 K4/new K4 ", Contracts());
}

TEST_F(MultipleChoice, MarkAllTouchesOnlyTheRowsTheSearchPasses) {
    CFormClientSelect chooser(0, 0);
    chooser.LoadSelection(target, 7);
    // The search leaves K2 alone in the list, so marking all ticks one client. Without the search
    // it ticks all four, and unmarking under the search again clears just K2.
    chooser.SetSearchCode(1, L"VIP");
    chooser.ApplyColumnFilters(false);
    EXPECT_EQ(1, chooser.GetRowCount());
    ASSERT_EQ(1, chooser.OnCommand(CFormClientSelect::kCmdMarkAll, 0));
    EXPECT_EQ(L"K2 ", Ticked());
    chooser.SetSearchCode(1, L"");
    chooser.ApplyColumnFilters(false);
    ASSERT_EQ(1, chooser.OnCommand(CFormClientSelect::kCmdMarkAll, 0));
    EXPECT_EQ(L"K1 K2 K3 K4 ", Ticked());
    chooser.SetSearchCode(1, L"VIP");
    chooser.ApplyColumnFilters(false);
    ASSERT_EQ(1, chooser.OnCommand(CFormClientSelect::kCmdUnmarkAll, 0));
    EXPECT_EQ(L"K1 K3 K4 ", Ticked());
    // The multiple list shows each client's own columns through its selection row.
    EXPECT_STREQ(L"K2", chooser.GetCellText(0, -clientgrid::kId, 0)->Text());
    // The name equals the ID because the Client helper stores it so.
    EXPECT_STREQ(L"K2", chooser.GetCellText(0, -17, 0)->Text());  // Název
    EXPECT_STREQ(L"Důležití", chooser.GetCellText(0, -6, 0)->Text());  // Kategorie: the code's name
    // Position 0 is the tick itself, which the last command has just cleared for K2.
    EXPECT_STREQ(L"0", chooser.GetCellText(0, 0, 0)->Text());     // Výběr
}

}  // namespace
