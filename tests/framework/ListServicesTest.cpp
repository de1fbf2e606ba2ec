// The services a list form builds on, each without a window: the CSV file,
// the filter row's criteria, the keypad's letters and search, who may delete
// a row, and the lookup of values shown from another table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/Criteria.h"
#include "database/LookupTable.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "framework/CsvExport.h"
#include "framework/KeypadSearch.h"
#include "framework/ListFilter.h"
#include "framework/RowRules.h"
#include "framework/UpdateOrTell.h"
#include "tests/framework/ListFixtures.h"
#include "tests/support/LookupRegistrationsGuard.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUser.h"

using namespace listfixtures;

namespace {

// A list of texts as the export sees it.
class Grid : public ICsvSource {
public:
    // The captions fix the column count, so each row needs at least as many texts as there are
    // captions: CsvCellText indexes without a check.
    std::vector<std::wstring> captions;
    std::vector<std::vector<std::wstring>> rows;

    int CsvColumnCount() override { return static_cast<int>(captions.size()); }
    CString CsvCaption(int position) override { return CString(captions[position].c_str()); }
    int CsvRowCount() override { return static_cast<int>(rows.size()); }
    CString CsvCellText(int row, int position) override { return CString(rows[row][position].c_str()); }
};

// Copies byte for byte, with no code page conversion, so a failed comparison prints what the file
// really holds.
std::string Text(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(CsvExportTest, FileIsWindows1250WithCrLfAndAnEmptyLastLine) {
    ScratchDir dir;
    Grid grid;
    grid.captions = {L"Název", L"Město"};
    grid.rows = {{L"Žluťoučký kůň", L"Brno"}, {L"", L"Praha"}};
    const std::wstring path = dir.File(L"Palvor.csv");
    ASSERT_EQ(S_OK, WriteCsvFile(path.c_str(), grid));
    // Each Czech letter is one byte in Windows-1250: á is E1, ě is EC, Ž is 8E, ť is 9D. The empty
    // first cell of the second row leaves nothing before its semicolon, yet the separator stays,
    // so Praha remains in the second column.
    EXPECT_EQ(std::string("N\xE1zev;M\xECsto\r\n"
                          "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2;Brno\r\n"
                          ";Praha\r\n"
                          "\r\n"),
              Text(ReadFileBytes(path)));

    // Written over the same path, so the expected bytes also show that nothing of the longer first
    // file is left behind.
    Grid empty;
    empty.captions = {L"A"};
    ASSERT_EQ(S_OK, WriteCsvFile(path.c_str(), empty));
    EXPECT_EQ("A\r\n\r\n", Text(ReadFileBytes(path))) << "no rows: the captions and the empty line";
}

TEST(CsvExportTest, TextsWithSeparatorsQuotesOrLineBreaksStayOneField) {
    struct Case {
        // A semicolon, a quote, a line feed or a carriage return puts the field in quotes, and
        // quotes inside are doubled: say "hi" has 8 characters and is written with 12. A lone line
        // feed becomes CR LF, while a lone carriage return stays as it is. Comma and apostrophe
        // need no quoting, because the separator is the semicolon.
        const wchar_t* cell;
        const char* written;
    } cases[] = {
        {L"a;b", "\"a;b\""},
        {L"say \"hi\"", "\"say \"\"hi\"\"\""},
        {L"line 1\nline 2", "\"line 1\r\nline 2\""},
        {L"x\ry", "\"x\ry\""},
        {L"x", "x"},
        {L"a,b 'c'", "a,b 'c'"},
    };
    ScratchDir dir;
    const std::wstring path = dir.File(L"out.csv");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        Grid grid;
        // The same text serves as a caption and as a cell, so both kinds of line must follow the
        // same quoting.
        grid.captions = {L"Kód", c.cell};
        grid.rows = {{c.cell, L"z"}};
        ASSERT_EQ(S_OK, WriteCsvFile(path.c_str(), grid));
        // The literal is split after \xF3 because d is a hex digit: written together, the compiler
        // would read \xF3d as one escape.
        EXPECT_EQ(std::string("K\xF3" "d;") + c.written + "\r\n" + c.written + ";z\r\n\r\n", Text(ReadFileBytes(path)));
    }
}

// Answers the save dialog with a fixed path.
std::wstring g_answer;
// lpstrFile works both ways: on entry it holds the proposed name, on return the chosen path.
// lstrcpynW writes at most nMaxFile characters with the closing null, so a long answer is cut and
// does not overrun the caller's buffer. TRUE stands for a dialog closed with a choice.
BOOL AnswerSaveDialog(OPENFILENAMEW* ofn) {
    EXPECT_STREQ(L"Palvor.csv", ofn->lpstrFile) << "the proposed name";
    EXPECT_STREQ(L"csv", ofn->lpstrDefExt);
    lstrcpynW(ofn->lpstrFile, g_answer.c_str(), static_cast<int>(ofn->nMaxFile));
    return TRUE;
}

TEST(CsvExportTest, ExportWritesTheChosenFileAndReportsOneThatCannotBeWritten) {
    ScratchDir dir;
    MessageBoxRecorder boxes;
    // Set before the export, because the checks expect this name as the caption of the error box
    // and, with .csv added, as the proposed file name.
    SetApplicationName(L"Palvor");
    // The seams are shared by everything in the process, so the former function is kept here and
    // put back after the last check.
    const seams::FileDialogFn saved = seams::Current().saveFileDialog;
    seams::Current().saveFileDialog = AnswerSaveDialog;
    Grid grid;
    grid.captions = {L"A"};
    grid.rows = {{L"1"}};

    g_answer = dir.File(L"list.csv");
    EXPECT_TRUE(ExportCsv(nullptr, grid));
    EXPECT_EQ("A\r\n1\r\n\r\n", Text(ReadFileBytes(g_answer)));
    EXPECT_TRUE(boxes.Shown().empty());

    // The folder named missing is never created, so no file can be opened under it. The export
    // must then return false and tell the user in exactly one box.
    g_answer = dir.File(L"missing\\list.csv");
    EXPECT_FALSE(ExportCsv(nullptr, grid));
    ASSERT_EQ(1u, boxes.Shown().size());
    // A find result of 0 means the text begins with Error(, not just that it contains it.
    EXPECT_EQ(0u, boxes.Shown()[0].text.find(L"Error(")) << std::string(boxes.Shown()[0].text.begin(),
                                                                       boxes.Shown()[0].text.end());
    EXPECT_NE(std::wstring::npos, boxes.Shown()[0].text.find(L"open file '" + g_answer + L"'"));
    EXPECT_EQ(L"Palvor", boxes.Shown()[0].caption);
    seams::Current().saveFileDialog = saved;
}

TEST(CsvExportTest, FailedRenameKeepsTheOldFile) {
    ScratchDir dir;
    const std::wstring path = dir.File(L"keep.csv");
    ASSERT_TRUE(WriteFileBytes(path, "old", 3));
    const seams::MoveFileFn saved = seams::Current().moveFile;
    // Plays a move that Windows refuses. The last error is set as the real call would set it,
    // since a caller can learn the reason only from there. The lambda captures nothing, which lets
    // it convert to a plain function pointer.
    seams::Current().moveFile = [](const wchar_t*, const wchar_t*, DWORD) -> BOOL {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    };
    Grid grid;
    grid.captions = {L"A"};
    // Any failing HRESULT will do here; the test does not tie the writer to one code.
    EXPECT_FALSE(SUCCEEDED(WriteCsvFile(path.c_str(), grid)));
    seams::Current().moveFile = saved;
    // The old three bytes survive only if the new content goes to another file first and replaces
    // the target in the final move. The next check looks for that other file, the path with .tmp
    // added, which must be gone after the failure.
    EXPECT_EQ("old", Text(ReadFileBytes(path)));
    EXPECT_FALSE(GetFileAttributesW((path + L".tmp").c_str()) != INVALID_FILE_ATTRIBUTES) << "no leftover";
}

// ---------------------------------------------------------------------------

TEST(ListFilterTest, FilterTypeSettingAndPatterns) {
    EXPECT_EQ(kFilterContains, FilterTypeFromSetting(0)) << "missing";
    EXPECT_EQ(kFilterContains, FilterTypeFromSetting('0'));
    // The setting is a character code, not a number: 49 is the character 1. An unknown character
    // such as 9 falls to the whole-text filter, while a plain 0 gives the contains filter.
    EXPECT_EQ(kFilterBeginsWith, FilterTypeFromSetting(49));
    EXPECT_EQ(kFilterWhole, FilterTypeFromSetting('2'));
    EXPECT_EQ(kFilterWhole, FilterTypeFromSetting('9'));

    // A typed text becomes a pattern by its filter type: Nov turns into *Nov*, Nov* or plain Nov,
    // each tested with kMatches. A picked value ignores the type, gets no asterisks and is tested
    // with kEqual, as the last case shows with kFilterBeginsWith.
    struct Case {
        bool picked;
        int type;
        const wchar_t* text;
        int op;
    } cases[] = {
        {false, kFilterContains, L"*Nov*", CCriteria::kMatches},
        {false, kFilterBeginsWith, L"Nov*", CCriteria::kMatches},
        {false, kFilterWhole, L"Nov", CCriteria::kMatches},
        {true, kFilterBeginsWith, L"Nov", CCriteria::kEqual},
    };
    for (const Case& c : cases) {
        const ColumnFilterSpec spec = MakeColumnFilter(L"Nov", c.picked, c.type);
        EXPECT_STREQ(c.text, spec.text.Text());
        EXPECT_EQ(c.op, spec.op);
    }
}

// The column's texts of the current view, sorted (appended rows come newest first).
std::vector<std::wstring> Column(CRecordsetMaster& master, int column) {
    // Reads the view as last built, so BuildSortSlot has to run first. The walk ends when MoveNext
    // fails, which leaves the recordset off its rows. The sort compares character codes, and
    // expected lists must be written in that order.
    std::vector<std::wstring> out;
    for (bool on = master.MoveFirst(); on; on = master.MoveNext()) out.push_back(master.GetField(column).GetText().Text());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ListFilterTest, EachFilterTypeOnAnOwnColumn) {
    // Typed texts match without regard to case, so nov finds Novák. A picked value must be equal
    // to the letter, so novák picked finds nothing although the same text typed as a whole finds
    // one row.
    struct Case {
        const wchar_t* text;
        bool picked;
        int type;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"nov", false, kFilterContains, {L"Novák", L"Nováková"}},
        {L"ák", false, kFilterContains, {L"Dvořák", L"Novák", L"Nováková"}},
        {L"ák", false, kFilterBeginsWith, {}},
        {L"Nov", false, kFilterBeginsWith, {L"Novák", L"Nováková"}},
        {L"novák", false, kFilterWhole, {L"Novák"}},
        {L"Novák", true, kFilterContains, {L"Novák"}},
        {L"novák", true, kFilterContains, {}},
    };
    Clients clients;
    CRecordsetMaster& master = clients.Master();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.text).size());
        // Drops the filter of the previous case. Added filters are joined with AND, so without
        // this the cases would narrow each other.
        master.SetCriteria(-1, nullptr, 0, true);
        AddOwnColumnFilter(master, kcName, MakeColumnFilter(c.text, c.picked, c.type));
        // The build applies the criteria and returns the number of rows kept; Column below reads
        // that result.
        EXPECT_EQ(static_cast<int>(c.names.size()), master.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder));
        EXPECT_EQ(c.names, Column(master, kcName));
    }
    // Two columns: both must match.
    master.SetCriteria(-1, nullptr, 0, true);
    AddOwnColumnFilter(master, kcName, MakeColumnFilter(L"nov", false, kFilterContains));
    AddOwnColumnFilter(master, kcCity, MakeColumnFilter(L"Brno", true, kFilterContains));
    // Two clients match nov, but only one of them is also in Brno.
    EXPECT_EQ(1, master.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder));
}

TEST(ListFilterTest, LookupColumnKeepsRowsWhoseKeyMatchesInTheOtherTable) {
    Clients clients;
    Orders orders;
    CRecordsetMaster& master = orders.Master();
    // The text is tested against the names in the clients file, and an order stays when its client
    // key belongs to a matching client. The order row itself holds no name, only the key.
    AddLookupColumnFilter(master, koIdClient, &clients.File(), kcIdClient, kcName,
                          MakeColumnFilter(L"nov", false, kFilterContains));
    EXPECT_EQ(2, master.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder));
    EXPECT_EQ((std::vector<std::wstring>{L"O1", L"O3"}), Column(master, koNumber));

    // A picked value, ANDed with a filter on an own column.
    master.SetCriteria(-1, nullptr, 0, true);
    AddLookupColumnFilter(master, koIdClient, &clients.File(), kcIdClient, kcCity,
                          MakeColumnFilter(L"Praha", true, kFilterContains));
    // The comma operator builds the view first and reads it afterwards. The outer parentheses keep
    // the macro from taking the two calls as separate arguments.
    EXPECT_EQ((std::vector<std::wstring>{L"O2"}), (master.BuildSortSlot(0, -1), Column(master, koNumber)));
    // Praha alone left O2, so asking for O1 as well must leave nothing. A count above 0 would mean
    // that the second filter replaced the first or was joined with OR.
    AddOwnColumnFilter(master, koNumber, MakeColumnFilter(L"O1", true, kFilterContains));
    EXPECT_EQ(0, master.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder));
}

// ---------------------------------------------------------------------------

TEST(KeypadTest, ButtonsCycleThroughTheirLetters) {
    // "cde" three times: c, d, e; a fourth press starts again; another button starts at its first letter.
    wchar_t letter = L'0';
    // Each press passes in the letter the last one gave. The starting 0 is not on button 1, so the
    // first press gives that button's first letter, c.
    std::wstring seen;
    for (int i = 0; i < 4; ++i) seen += (letter = NextKeypadLetter(1, letter));
    EXPECT_EQ(L"cdec", seen);
    EXPECT_EQ(L'x', NextKeypadLetter(8, letter));
    EXPECT_EQ(L'z', NextKeypadLetter(8, L'y'));
    EXPECT_EQ(L'x', NextKeypadLetter(8, L'z'));
    // "#ab": digits, a, b.
    seen.clear();
    // m is not on this button, so the cycle starts at its first sign, the digit 0.
    letter = L'm';
    for (int i = 0; i < 4; ++i) seen += (letter = NextKeypadLetter(0, letter));
    EXPECT_EQ(L"0ab0", seen);
    // An upper-case letter counts as its lower-case one: A is taken as a, and the next is b.
    EXPECT_EQ(L'b', NextKeypadLetter(0, L'A'));
}

class Rows : public IKeypadRows {
public:
    explicit Rows(std::vector<std::wstring> texts) : m_texts(std::move(texts)) {}
    CString KeypadRowText(int row) override {
        ++probes;
        return CString(m_texts[row].c_str());
    }
    // Counts the texts the search asks for, so that a test can limit the work as well as check the
    // answer.
    int probes = 0;

private:
    std::vector<std::wstring> m_texts;
};

TEST(KeypadTest, SearchFindsWhereTheLettersRowsStart) {
    // Already in the order the search relies on, without regard to case: Cihla stands before cukr.
    // A row starting with a digit comes before the letters and is the one found for 0.
    const std::vector<std::wstring> names = {L"12 Opravna", L"Adam", L"Beneš", L"Cihla", L"cukr",  L"Dvořák",
                                             L"Emil",       L"Franta", L"Karel", L"Novák", L"Pavel", L"Zeman"};
    Rows ascending(names);
    struct Case {
        wchar_t letter;
        int row;
    } up[] = {{L'a', 1}, {L'b', 2}, {L'c', 3}, {L'd', 5}, {L'n', 9}, {L'z', 11}, {L'0', 0}};
    for (const Case& c : up) {
        EXPECT_EQ(c.row, KeypadSearchRow(static_cast<int>(names.size()), c.letter, false, ascending)) << char(c.letter);
    }
    // The counter runs on over all seven searches, so the limit is an average below 6 texts for
    // each. Halving 12 rows takes about 4 looks, which leaves some room.
    EXPECT_LT(ascending.probes, 7 * 6) << "a binary search, not a scan";

    Rows descending(std::vector<std::wstring>(names.rbegin(), names.rend()));
    const int n = static_cast<int>(names.size());
    // Row i of the ascending list is row n - 1 - i here. For c the answer is cukr at 12 - 1 - 4 =
    // 7, not Cihla at 8: the first row of the letter's group as displayed, whichever way the list
    // is sorted.
    struct Case down[] = {{L'z', 0}, {L'n', 2}, {L'c', n - 1 - 4}, {L'a', n - 1 - 1}};
    for (const Case& c : down) EXPECT_EQ(c.row, KeypadSearchRow(n, c.letter, true, descending)) << char(c.letter);

    Rows none({});
    EXPECT_EQ(-1, KeypadSearchRow(0, L'a', false, none));
    // With no row for the letter the search still answers with a row to go to; only an empty list
    // gives -1.
    Rows one({L"Adam"});
    EXPECT_EQ(0, KeypadSearchRow(1, L'z', false, one));
}

// ---------------------------------------------------------------------------

TEST(RowRulesTest, QuestionsByCount) {
    // Czech has three forms here: one item, named without a number, then 2 to 4, then 5 and more.
    // 12 takes the form of 5.
    struct Case {
        int count;
        const wchar_t* text;
    } cases[] = {{1, L"Opravdu chcete smazat vybranou položku?"},
                 {2, L"Opravdu chcete smazat 2 vybrané položky?"},
                 {3, L"Opravdu chcete smazat 3 vybrané položky?"},
                 {4, L"Opravdu chcete smazat 4 vybrané položky?"},
                 {5, L"Opravdu chcete smazat 5 vybraných položek?"},
                 {12, L"Opravdu chcete smazat 12 vybraných položek?"}};
    for (const Case& c : cases) EXPECT_STREQ(c.text, DeleteQuestion(c.count).Text());
}

TEST(RowRulesTest, OwnerAndRowStateDecideWhatMayBeDeleted) {
    TestUser user{L"R1"};
    const CurrentUserGuard login(&user);
    Clients clients;
    CRecordsetMaster& master = clients.Master();
    // A row is one's own when its owner is the current user, R1, or an asterisk. With a state
    // column it must also be in state N: R1's row in state S may not be deleted, nor may one with
    // an empty state. The deleted mark depends on D in the sync column alone.
    struct Case {
        const wchar_t* owner;
        const wchar_t* state;
        const wchar_t* sync;
        bool own;
        bool withState;
        bool withoutState;
        bool deleted;
    } cases[] = {
        {L"*", L"N", L"N", true, true, true, false},      {L"R1", L"N", L"C", true, true, true, false},
        {L"R2", L"N", L"N", false, false, false, false},  {L"R1", L"S", L"S", true, false, true, false},
        {L"R1", L"", L"D", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.owner) + c.state);
        // All cases rewrite the same first row, so each one has to set all three fields.
        ASSERT_TRUE(master.MoveFirst());
        master.GetField(kcOwner).SetText(c.owner);
        master.GetField(kcRowState).SetText(c.state);
        master.GetField(kcSync).SetText(c.sync);
        ASSERT_TRUE(master.Update());
        EXPECT_EQ(c.own, IsOwnRow(master));
        EXPECT_EQ(c.withState, MayDeleteRow(master, kcRowState));
        // 0 in place of a state column means the table has none, and the owner alone decides.
        EXPECT_EQ(c.withoutState, MayDeleteRow(master, 0));
        EXPECT_EQ(c.deleted, IsRowMarkedDeleted(master, kcSync));
    }
    // A table that does not stamp its rows has no owners.
    clients.File().SetFlags(clients.File().Flags() & ~CDatabaseFile::kFlagStampRows);
    EXPECT_TRUE(IsOwnRow(master));
}

// ---------------------------------------------------------------------------

TEST(LookupTableTest, EntriesAndTheirResolution) {
    // Asserted, not just expected, because the next line reads through the pointer.
    ASSERT_NE(nullptr, GetLookupEntry(0xFF));
    EXPECT_STREQ(L"product.dbf", GetLookupEntry(0xFF)->tableFile);
    EXPECT_STREQ(L"IDClient", GetLookupEntry(0xFE)->keyName);
    EXPECT_STREQ(L"group1.dbf", GetLookupEntry(0xF3)->tableFile);
    EXPECT_STREQ(L"group4.dbf", GetLookupEntry(0xF0)->tableFile);
    EXPECT_STREQ(L"UserUID", GetLookupEntry(0xE2)->keyName);
    EXPECT_EQ(nullptr, GetLookupEntry(0xE1));
    // The high byte of a field word names the lookup entry, here 0xFE. A high byte of 0 means a
    // field of the row itself.
    EXPECT_TRUE(IsLookupFieldWord(0xFE05));
    EXPECT_FALSE(IsLookupFieldWord(0x0005));

    Clients clients;
    Orders orders;
    CRecordsetMaster& list = orders.Master();
    // Entry 0xFE in the high byte, the column of the clients table in the low byte.
    const uint16_t nameOfClient = static_cast<uint16_t>(0xFE00 | kcName);
    ASSERT_TRUE(list.MoveFirst());
    EXPECT_EQ(&list, ResolveLookupRow(&list, nameOfClient, koIdClient)) << "no recordset registered";
    EXPECT_EQ(&list, ResolveLookupRow(&list, koNumber, -1)) << "own column";

    const LookupRegistrationsGuard lookups;
    // From here on the same word resolves to a row of the clients and no longer falls back to the
    // list's own row.
    ASSERT_TRUE(RegisterLookupRecordset(0xFE, &clients.Master(), kcIdClient));
    EXPECT_EQ(kcIdClient, GetLookupEntry(0xFE)->keyField);
    struct Case {
        const wchar_t* order;
        const wchar_t* name;  // null: no row
    } cases[] = {{L"O1", L"Novák"}, {L"O2", L"Dvořák"}, {L"O4", nullptr}, {L"O5", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.order));
        // The key is read from the list's current row, so the list has to stand on the order
        // before it is resolved.
        ASSERT_TRUE(list.Find(c.order, ColumnKey(koNumber)));
        CRecordset* value = ResolveLookupRow(&list, nameOfClient, koIdClient);
        if (!c.name) {
            EXPECT_EQ(nullptr, value);
            continue;
        }
        // The answer is the registered recordset itself, moved to the matching client, not a copy.
        // The next lookup moves it again, so its fields must be read before that.
        ASSERT_EQ(&clients.Master(), value);
        EXPECT_STREQ(c.name, value->GetField(kcName).GetText().Text());
    }
    list.SetAfterLast();
    EXPECT_EQ(nullptr, ResolveLookupRow(&list, nameOfClient, koIdClient)) << "list off any row";
    ClearLookupRecordsets();
    // Clearing drops only the recordset; the entry with its table and key name stays.
    EXPECT_EQ(nullptr, GetLookupEntry(0xFE)->recordset);
}

// A row a form writes at once: a refused write is told, a good one is silent.
TEST(UpdateOrTellTest, ARefusedRowIsToldAndAWrittenOneIsNot) {
    MessageBoxRecorder boxes;
    Clients clients;
    CRecordsetMaster& rows = clients.Master();
    ASSERT_TRUE(rows.MoveFirst());
    rows.GetField(kcCity).SetText(L"Zlín");
    EXPECT_TRUE(UpdateOrTell(rows, nullptr));
    EXPECT_TRUE(boxes.Shown().empty());
    // Runs past the last row on purpose: with no current row the next write has to be refused.
    while (rows.MoveNext()) {
    }
    EXPECT_FALSE(UpdateOrTell(rows, nullptr));
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Změnu záznamu nelze uložit.", boxes.Shown()[0].text);
}

}  // namespace
