// The recordset's exchanges with the columns of its current row: the value
// members without a dialog, the edit members on a real dialog, and the one
// write of UpdateIfExchanged (none at all when nothing changed).
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "database/Criteria.h"
#include "database/Recordset.h"
#include "database/RecordsetMaster.h"
#include "foundation/DX.h"
#include "foundation/GarbageCollector.h"
#include "foundation/PropertyString.h"
#include "tests/database/TestTables.h"
#include "tests/foundation/DXTestIds.h"
#include "tests/support/WindowDriver.h"

using namespace testtables;

namespace {

// Moves values between a recordset's current row and variables or dialog controls, and checks what
// gets written. A CDX carries the direction and a changed mark: loading fills the controls, the
// test acts as the user, and saving puts the control values into the fields and sets the mark
// where one differs. Fields hold new values until UpdateIfExchanged writes a marked row or Requery
// goes back to the stored one. CountingTable notes the writes, so a test can tell no write from
// one that left the same bytes. A second table serves lookups by key.
std::wstring Text(CRecordset& rs, int column) {
    const CString& s = rs.GetField(column).GetText();
    return std::wstring(s.Text(), static_cast<size_t>(s.Length()));
}

// A table that counts the row writes (every Update goes through the hook).
class CountingTable : public CDatabaseFileDBF {
public:
    using CDatabaseFileDBF::CDatabaseFileDBF;
    // Keeps the action codes in order; the tests expect 1 for the rewrite of an existing row. The
    // return value 0 lets the write go on.
    int OnRecordChange(CRecordset*, int action) override {
        actions.push_back(action);
        return 0;
    }
    std::vector<int> actions;
};

// Gives CB_ERR, which is -1, when nothing is selected; the expected values below use -1 for that.
int Selection(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

std::wstring ItemText(HWND combo, int index) {
    const CString text = GetComboItemText(combo, index);
    return std::wstring(text.Text(), static_cast<size_t>(text.Length()));
}

// Tests the selection first, because there is no item -1 to read a text from.
std::wstring SelectedText(HWND combo) { return Selection(combo) < 0 ? L"<none>" : ItemText(combo, Selection(combo)); }

std::vector<std::wstring> Items(HWND combo) {
    std::vector<std::wstring> items;
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) items.push_back(ItemText(combo, i));
    return items;
}

// What the user does: picks the item of that text (null: takes the choice away).
void Choose(HWND combo, const wchar_t* text) {
    // The search starts at the top, ignores case and stops at the first of equal texts. A text not
    // in the list gives -1, which takes the choice away just as null does.
    const LRESULT index =
        text ? SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)) : -1;
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

SYSTEMTIME Day(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0) {
    SYSTEMTIME t = {};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    return t;
}

void Pick(HWND picker, SYSTEMTIME t) { SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t)); }

// Returns GDT_VALID or GDT_NONE. The time is cleared first, so that no earlier date is left in it
// when the picker shows none.
LRESULT Shown(HWND picker, SYSTEMTIME* t) {
    *t = {};
    return SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(t));
}

// Has to equal the string resource IDS_DX_TEST_PLACEHOLDER, as items filled from the resource are
// compared with it.
const wchar_t kPlaceholder[] = L"(žádný)";

// TRUE for WM_INITDIALOG lets the dialog manager set the focus; FALSE leaves other messages to its
// default handling.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Each master is declared after its table, and each table after its definition, so destruction
// runs from the user to the used.
class RecordsetDXTest : public ::testing::Test {
protected:
    // Leaves one saved row with the master standing on it. Total, Created and Active are not
    // written and serve the tests as empty columns.
    void SetUp() override {
        path = dir.File(L"client.dbf");
        ASSERT_EQ(S_OK, table.Open(path.c_str(), -1));
        BYTE* row = *table.AppendRecord();
        PutText(table, row, kIdClient, L"K1");
        PutText(table, row, kName, L"Novák");
        PutText(table, row, kQty, L"12");
        PutText(table, row, kPrice, L"10.00");
        ASSERT_EQ(S_OK, table.Save());
        m = std::make_unique<CRecordsetMaster>(&table);
        ASSERT_TRUE(m->MoveFirst());
        // The writes of the set-up must not count in the tests.
        table.actions.clear();
    }
    void TearDown() override {
        if (dialog) DestroyWindow(dialog);
        g_garbageCollector.Collect(-1);
    }
    // A second table of the same layout, rows of (IDClient, Name), with a master on no row.
    void OpenLookup(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> rows) {
        lookupPath = dir.File(L"lookup.dbf");
        ASSERT_EQ(S_OK, lookupTable.Open(lookupPath.c_str(), -1));
        for (const auto& r : rows) {
            BYTE* row = *lookupTable.AppendRecord();
            PutText(lookupTable, row, kIdClient, r.first);
            PutText(lookupTable, row, kName, r.second);
        }
        ASSERT_EQ(S_OK, lookupTable.Save());
        lookup = std::make_unique<CRecordsetMaster>(&lookupTable);
    }
    HWND Item(int id) const { return GetDlgItem(dialog, id); }
    HWND OpenDialog() {
        // The date picker's window class must be registered first; otherwise CreateDialogParamW
        // fails on the template that uses it.
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_DATE_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&icc);
        dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_DX_TEST), nullptr, PlainDialogProc, 0);
        return dialog;
    }

    FixedClock clock;
    ScratchDir dir;
    std::wstring path;
    TABLE_DEFINITION def = ClientDefinition();
    CountingTable table{&def};
    std::unique_ptr<CRecordsetMaster> m;
    std::wstring lookupPath;
    TABLE_DEFINITION lookupDef = ClientDefinition();
    CountingTable lookupTable{&lookupDef};
    std::unique_ptr<CRecordsetMaster> lookup;
    HWND dialog = nullptr;
    WindowDriver driver;
};

// A difference counts from somewhere between 0.0004 and 0.001 on: 10.0004 and 9.9996 pass as the
// stored 10.00, while 10.001 and 9.999 are changes although the column has two decimals.
TEST_F(RecordsetDXTest, DoubleChangesOnlyBeyondTheColumnsDecimals) {
    CRecordsetMaster& master = *m;
    ASSERT_EQ(2, master.GetField(kPrice).Decimals());
    struct Case {
        double saved;
        bool changes;
    } cases[] = {{10.0, false}, {10.0004, false}, {9.9996, false}, {10.001, true}, {9.999, true}, {10.5, true}};
    for (const Case& c : cases) {
        // The previous case may have left its value in the field; Requery brings back the stored
        // 10.00.
        master.Requery();
        ASSERT_TRUE(master.IsOnRow());
        CDX save(nullptr, CDX::kSave);
        double value = c.saved;
        master.ExchangeDouble(save, value, kPrice);
        EXPECT_EQ(c.changes, save.IsChanged()) << c.saved;
        EXPECT_EQ(c.changes, master.GetField(kPrice).IsModified()) << c.saved;
    }
    double loaded = -1;
    master.Requery();
    CDX load(nullptr, CDX::kLoad);
    master.ExchangeDouble(load, loaded, kPrice);
    EXPECT_DOUBLE_EQ(10.0, loaded);
}

// Variables start at values other than the expected ones, so a load that did nothing would show.
TEST_F(RecordsetDXTest, WholeNumbersTextsAndEmptyColumns) {
    CRecordsetMaster& master = *m;
    CDX load(nullptr, CDX::kLoad);
    int qty = 0;
    int64_t total = 5;
    CString name;
    master.ExchangeInt(load, qty, kQty);
    master.ExchangeInt64(load, total, kTotal);
    master.ExchangeString(load, name, kName);
    EXPECT_EQ(12, qty);
    EXPECT_EQ(0, total);  // never written: reads as 0
    EXPECT_EQ(L"Novák", std::wstring(name.Text()));

    CDX same(nullptr, CDX::kSave);
    master.ExchangeInt(same, qty, kQty);
    master.ExchangeString(same, name, kName);
    EXPECT_FALSE(same.IsChanged());

    // 0 into an empty column is a change: the column then holds 0.
    master.GetField(kQty).SetEmpty();
    ASSERT_TRUE(master.Update());
    table.actions.clear();
    CDX save(nullptr, CDX::kSave);
    // Empty and 0 read the same as numbers, so the exchange has to look at whether the column is
    // empty as well.
    int zero = 0;
    master.ExchangeInt(save, zero, kQty);
    EXPECT_TRUE(save.IsChanged());
    name = L"Nováková";
    master.ExchangeString(save, name, kName);
    ASSERT_TRUE(master.UpdateIfExchanged(save));
    // The write clears the mark, so the same CDX does not cause a second one.
    EXPECT_FALSE(save.IsChanged());
    EXPECT_EQ(std::vector<int>{1}, table.actions) << "one write for both columns";
    EXPECT_EQ(L"0", Text(master, kQty));
    EXPECT_EQ(L"Nováková", Text(master, kName));

    // Off a row: loading gives empty values, saving touches nothing.
    CRecordsetMaster off(&table);
    ASSERT_FALSE(off.IsOnRow());
    qty = 7;
    name = L"x";
    off.ExchangeInt(load, qty, kQty);
    off.ExchangeString(load, name, kName);
    EXPECT_EQ(0, qty);
    EXPECT_TRUE(name.IsEmpty());
    CDX offSave(nullptr, CDX::kSave);
    qty = 99;
    off.ExchangeInt(offSave, qty, kQty);
    EXPECT_FALSE(offSave.IsChanged());
    // With the mark not set this succeeds without a row to write.
    ASSERT_TRUE(off.UpdateIfExchanged(offSave));
}

TEST_F(RecordsetDXTest, NothingChangedWritesNothing) {
    CRecordsetMaster& master = *m;
    OpenLookup({{L"K0", L"Nikdo"}, {L"K1", L"Novák"}});
    ASSERT_NE(nullptr, OpenDialog());
    // Gives the code list a code to select, 1 for Ano. It is saved before the bytes are taken, so
    // a later difference can come only from the exchanges.
    master.GetField(kActive).SetText(L"1");
    ASSERT_TRUE(master.Update());
    ASSERT_EQ(S_OK, master.SaveTable());
    ASSERT_TRUE(master.MoveFirst());
    table.actions.clear();
    const std::vector<unsigned char> before = Bytes(path);
    const std::vector<unsigned char> lookupBefore = Bytes(lookupPath);
    const ControlColumn edits[] = {{IDC_DX_TEXT, kName},        {IDC_DX_INT, kQty},       {IDC_DX_DOUBLE, kPrice},
                                   {IDC_DX_UNIT_PRICE, kTotal}, {IDC_DX_PICKER, kCreated}};
    CPropertyString options;
    options.Parse(L"Ne;0;Ano;1");

    // Every kind of exchange, loaded and saved back as it stands.
    auto exchange = [&](CDX& dx) {
        // The same calls serve both directions; the CDX decides which way the values go. With 255
        // each control gets the exchange that fits its column's type.
        master.ExchangeControls(dx, edits, 5, 255);
        master.ExchangeComboText(dx, Item(IDC_DX_EDITABLE), kName, 0);
        master.ExchangeComboByKey(dx, Item(IDC_DX_LIST), kIdClient, *lookup, kIdClient);
        master.ExchangeComboOptions(dx, Item(IDC_DX_CODES), kActive, options);
        // Writes into the same edit that the Name column uses. The lookup's name for K1 is Novák
        // as well, so the edit still holds the column's own text when it is saved.
        master.ShowLookupText(dx, IDC_DX_TEXT, kIdClient, *lookup, kIdClient, kName);
    };
    CDX load(dialog, CDX::kLoad);
    // Must come before the exchanges: ExchangeComboByKey selects among the items already listed.
    // The placeholder and two rows make 3.
    ASSERT_EQ(3, lookup->FillCombo(load, Item(IDC_DX_LIST), kName, IDS_DX_TEST_PLACEHOLDER, CRecordset::kFillEmptyFirst));
    exchange(load);
    EXPECT_EQ(L"Novák", driver.Text(dialog, IDC_DX_TEXT));
    EXPECT_EQ(L"12", driver.Text(dialog, IDC_DX_INT));
    EXPECT_EQ(L"10.00", driver.Text(dialog, IDC_DX_DOUBLE));
    EXPECT_EQ(L"0", driver.Text(dialog, IDC_DX_UNIT_PRICE));  // a never-written 64-bit column shows 0
    SYSTEMTIME shown;
    EXPECT_EQ(GDT_NONE, Shown(Item(IDC_DX_PICKER), &shown));  // a never-written date shows no date
    EXPECT_EQ(L"Novák", driver.Text(dialog, IDC_DX_EDITABLE));
    EXPECT_EQ(L"Novák", SelectedText(Item(IDC_DX_LIST)));
    EXPECT_EQ(L"Ano", SelectedText(Item(IDC_DX_CODES)));

    CDX save(dialog, CDX::kSave);
    exchange(save);
    EXPECT_FALSE(save.IsChanged());
    ASSERT_TRUE(master.UpdateIfExchanged(save));
    EXPECT_TRUE(table.actions.empty());
    // Saving once more would bring any change still pending in memory into the file.
    ASSERT_EQ(S_OK, master.SaveTable());
    EXPECT_EQ(before, Bytes(path)) << "the table file's bytes are unchanged";
    EXPECT_EQ(lookupBefore, Bytes(lookupPath));
}

TEST_F(RecordsetDXTest, EditControlsSaveWhatWasTyped) {
    CRecordsetMaster& master = *m;
    ASSERT_NE(nullptr, OpenDialog());
    CDX load(dialog, CDX::kLoad);
    master.GetField(kQty).SetEmpty();
    ASSERT_TRUE(master.Update());
    master.ExchangeIntControl(load, IDC_DX_INT, kQty);  // empty column: empty edit
    EXPECT_EQ(L"", driver.Text(dialog, IDC_DX_INT));
    master.ExchangeDoubleControl(load, IDC_DX_DOUBLE, kRate);
    EXPECT_EQ(L"", driver.Text(dialog, IDC_DX_DOUBLE));

    // The three typed texts go in together and are saved by one update. The decimal comma of 12,5
    // is accepted and stored as 12.50; 9000000000 does not fit in 32 bits and needs the 64-bit
    // exchange.
    struct Case {
        const wchar_t* typedInt;
        const wchar_t* typedDouble;
        const wchar_t* typed64;
        const wchar_t* qty;
        const wchar_t* price;
        const wchar_t* total;
    } cases[] = {
        {L"15", L"12,5", L"9000000000", L"15", L"12.50", L"9000000000"},
        {L"abc", L"x", L"-3", L"0", L"0.00", L"-3"},  // no number: 0, what ParseDouble makes, _wtoi64
        {L"", L"", L"", L"", L"", L"0"},               // empty edits empty the columns (a binary one reads 0)
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(driver.SetText(GetDlgItem(dialog, IDC_DX_INT), c.typedInt));
        ASSERT_TRUE(driver.SetText(GetDlgItem(dialog, IDC_DX_DOUBLE), c.typedDouble));
        ASSERT_TRUE(driver.SetText(GetDlgItem(dialog, IDC_DX_UNIT_PRICE), c.typed64));
        CDX save(dialog, CDX::kSave);
        master.ExchangeIntControl(save, IDC_DX_INT, kQty);
        master.ExchangeDoubleControl(save, IDC_DX_DOUBLE, kPrice);
        master.ExchangeInt64Control(save, IDC_DX_UNIT_PRICE, kTotal);
        EXPECT_TRUE(save.IsChanged());
        ASSERT_TRUE(master.UpdateIfExchanged(save));
        // Reads the row again, so the checks see what was written and not what the fields held.
        master.Requery();
        EXPECT_EQ(c.qty, Text(master, kQty)) << testing::PrintToString(std::wstring(c.typedInt));
        EXPECT_EQ(c.price, Text(master, kPrice)) << testing::PrintToString(std::wstring(c.typedDouble));
        EXPECT_EQ(c.total, Text(master, kTotal)) << testing::PrintToString(std::wstring(c.typed64));
    }

    // Off a row the edits are emptied and disabled; nothing enables them again.
    CRecordsetMaster off(&table);
    off.ExchangeIntControl(load, IDC_DX_INT, kQty);
    off.ExchangeEditText(load, GetDlgItem(dialog, IDC_DX_TEXT), kName);
    EXPECT_EQ(L"", driver.Text(dialog, IDC_DX_INT));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_DX_INT)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_DX_TEXT)));
    master.ExchangeIntControl(load, IDC_DX_INT, kQty);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_DX_INT)));
}

TEST_F(RecordsetDXTest, CheckBoxesAndRadioLettersOverColumns) {
    CRecordsetMaster& master = *m;
    ASSERT_NE(nullptr, OpenDialog());
    // A and B have check boxes, X has none and must survive the saves. P is one of the radio
    // letters.
    master.GetField(kName).SetText(L"AXB");
    master.GetField(kIdClient).SetText(L"P");
    ASSERT_TRUE(master.Update());
    table.actions.clear();
    const CDX::FlagEntry letters[] = {{IDC_DX_FLAG_A, L'A'}, {IDC_DX_FLAG_B, L'B'}, {IDC_DX_FLAG_C, L'C'}};

    CDX load(dialog, CDX::kLoad);
    master.ExchangeCheck012(load, IDC_DX_THREE_STATE, kActive);  // empty column: unchecked
    master.ExchangeCheckNotEmpty(load, IDC_DX_CHECK, kName);
    master.ExchangeCheckLetters(load, kName, letters, 3);
    // H, P and D belong to the cash, transfer and COD buttons, in that order.
    master.ExchangeRadioLetters(load, IDC_DX_RADIO_CASH, kIdClient, L"HPD");
    EXPECT_EQ(BST_UNCHECKED, SendDlgItemMessageW(dialog, IDC_DX_THREE_STATE, BM_GETCHECK, 0, 0));
    EXPECT_TRUE(driver.IsChecked(GetDlgItem(dialog, IDC_DX_CHECK)));
    EXPECT_TRUE(driver.IsChecked(GetDlgItem(dialog, IDC_DX_FLAG_A)));
    EXPECT_TRUE(driver.IsChecked(GetDlgItem(dialog, IDC_DX_FLAG_B)));
    EXPECT_FALSE(driver.IsChecked(GetDlgItem(dialog, IDC_DX_FLAG_C)));
    EXPECT_TRUE(driver.IsChecked(GetDlgItem(dialog, IDC_DX_RADIO_TRANSFER)));

    CDX same(dialog, CDX::kSave);  // saved unchanged: the empty flag column stays empty, nothing is written
    master.ExchangeCheck012(same, IDC_DX_THREE_STATE, kActive);
    master.ExchangeCheckNotEmpty(same, IDC_DX_CHECK, kName);
    master.ExchangeCheckLetters(same, kName, letters, 3);
    master.ExchangeRadioLetters(same, IDC_DX_RADIO_CASH, kIdClient, L"HPD");
    EXPECT_FALSE(same.IsChanged());
    ASSERT_TRUE(master.UpdateIfExchanged(same));
    EXPECT_TRUE(table.actions.empty());
    EXPECT_EQ(L"", Text(master, kActive));

    ASSERT_TRUE(driver.Click(dialog, IDC_DX_THREE_STATE));  // unchecked -> checked
    ASSERT_TRUE(driver.Click(dialog, IDC_DX_FLAG_A));        // A off
    ASSERT_TRUE(driver.Click(dialog, IDC_DX_RADIO_COD));
    CDX save(dialog, CDX::kSave);
    master.ExchangeCheck012(save, IDC_DX_THREE_STATE, kActive);
    // With A off, B on and C off, AXB becomes BX and not XB: the text is built anew, box letters
    // first and the letters without a box after them.
    master.ExchangeCheckLetters(save, kName, letters, 3);
    master.ExchangeRadioLetters(save, IDC_DX_RADIO_CASH, kIdClient, L"HPD");
    EXPECT_TRUE(save.IsChanged());
    ASSERT_TRUE(master.UpdateIfExchanged(save));
    EXPECT_EQ(std::vector<int>{1}, table.actions);
    EXPECT_EQ(L"1", Text(master, kActive));
    EXPECT_EQ(L"BX", Text(master, kName));  // "BX " as stored text loses its trailing blank
    EXPECT_EQ(L"D", Text(master, kIdClient));

    // The box was checked because Name is not empty. The field is emptied at once; no update
    // follows here.
    ASSERT_TRUE(driver.Click(dialog, IDC_DX_CHECK));  // unchecking empties the column
    CDX empties(dialog, CDX::kSave);
    master.ExchangeCheckNotEmpty(empties, IDC_DX_CHECK, kName);
    EXPECT_TRUE(empties.IsChanged());
    EXPECT_EQ(L"", Text(master, kName));

    CRecordsetMaster off(&table);  // off a row: unchecked and disabled
    off.ExchangeCheckLetters(load, kName, letters, 3);
    off.ExchangeRadioLetters(load, IDC_DX_RADIO_CASH, kIdClient, L"HPD");
    for (int id : {IDC_DX_FLAG_A, IDC_DX_FLAG_B, IDC_DX_RADIO_COD}) {
        EXPECT_FALSE(driver.IsChecked(GetDlgItem(dialog, id)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id)));
    }
}

TEST_F(RecordsetDXTest, DatePickerOverADateColumn) {
    CRecordsetMaster& master = *m;
    ASSERT_NE(nullptr, OpenDialog());
    HWND picker = Item(IDC_DX_PICKER);
    SYSTEMTIME shown;
    // Saves into the field only and returns the mark. A new CDX per call keeps the marks apart,
    // but a changed value stays in the field until Requery or an update.
    auto saved = [&](int kind) {
        CDX save(dialog, CDX::kSave);
        master.ExchangeDateTimePicker(save, picker, kCreated, kind);
        return save.IsChanged();
    };

    // A real date is set first, so that the load has something to take away.
    Pick(picker, Day(2020, 1, 1));
    CDX load(dialog, CDX::kLoad);
    master.ExchangeDateTimePicker(load, picker, kCreated, -1);
    EXPECT_EQ(GDT_NONE, Shown(picker, &shown)) << "a never-written date";
    EXPECT_FALSE(saved(-1)) << "no date over an empty column is no change";

    Pick(picker, Day(2026, 3, 5, 10, 20, 30));
    EXPECT_TRUE(saved(-1));
    CDX store(dialog, CDX::kSave);
    // saved() has put the date into the field, but its CDX is gone. This one is marked by hand so
    // that UpdateIfExchanged writes the row.
    store.SetChanged();
    ASSERT_TRUE(master.UpdateIfExchanged(store));
    master.Requery();
    const SYSTEMTIME stored = master.GetField(kCreated).GetDateTime().Time();
    EXPECT_EQ(2026, stored.wYear);
    EXPECT_EQ(5, stored.wDay);
    EXPECT_EQ(20, stored.wMinute);

    // Moves the picker away from the stored date, so the load has to bring it back.
    Pick(picker, Day(2020, 1, 1));
    master.ExchangeDateTimePicker(load, picker, kCreated, -1);
    ASSERT_EQ(GDT_VALID, Shown(picker, &shown));
    EXPECT_EQ(2026, shown.wYear);
    EXPECT_EQ(3, shown.wMonth);
    EXPECT_EQ(10, shown.wHour);
    EXPECT_FALSE(saved(-1));
    EXPECT_FALSE(saved(16));

    // The kind decides which parts count: a date kind over a date-and-time column ignores the hour.
    struct Case {
        SYSTEMTIME picked;
        // Kind 16 weighs the date alone, so 8:00 over 10:20:30 on the same day is no change. Kind
        // 17 weighs the time alone: a different year passes, one second does not. Kinds -1 and 21
        // notice the hour.
        int kind;
        bool changes;
    } cases[] = {
        {Day(2026, 3, 5, 8), 16, false},
        {Day(2026, 3, 5, 8), -1, true},
        {Day(2026, 3, 5, 8), 21, true},
        {Day(2026, 3, 6, 10, 20, 30), 16, true},
        {Day(2026, 3, 5, 10, 20, 31), 17, true},
        {Day(2027, 3, 5, 10, 20, 30), 17, false},
    };
    for (const Case& c : cases) {
        // A changed case leaves its date in the field, and the next one must be compared with the
        // stored date.
        master.Requery();
        Pick(picker, c.picked);
        EXPECT_EQ(c.changes, saved(c.kind)) << c.picked.wYear << "-" << c.picked.wDay << " " << c.picked.wHour
                                            << ":" << c.picked.wSecond << " kind " << c.kind;
    }

    // No date empties the column.
    master.Requery();
    // GDT_NONE works only with a picker that has the DTS_SHOWNONE style; the time passed along is
    // ignored.
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, reinterpret_cast<LPARAM>(&shown));
    EXPECT_TRUE(saved(16));
    EXPECT_TRUE(master.GetField(kCreated).GetText().IsEmpty());

    // Off a row the picker shows no date in either direction, and nothing is saved.
    CRecordsetMaster off(&table);
    for (int direction : {CDX::kLoad, CDX::kSave}) {
        // Picked anew in each round, so the second cannot pass on the first one's result.
        Pick(picker, Day(2026, 3, 5));
        CDX dx(dialog, direction);
        off.ExchangeDateTimePicker(dx, picker, kCreated, -1);
        EXPECT_EQ(GDT_NONE, Shown(picker, &shown)) << direction;
        EXPECT_FALSE(dx.IsChanged());
    }
}

TEST_F(RecordsetDXTest, LookupTextAndCombosBoundByKey) {
    CRecordsetMaster& master = *m;
    OpenLookup({{L"A1", L"Alfa"}, {L"B2", L"Beta"}, {L"C3", L"Gama"}});
    ASSERT_NE(nullptr, OpenDialog());
    master.GetField(kIdClient).SetText(L"B2");
    ASSERT_TRUE(master.Update());
    table.actions.clear();
    HWND text = Item(IDC_DX_TEXT);
    HWND combo = Item(IDC_DX_LIST);

    CDX load(dialog, CDX::kLoad);
    master.ShowLookupText(load, IDC_DX_TEXT, kIdClient, *lookup, kIdClient, kName);
    EXPECT_EQ(L"Beta", driver.Text(text));
    EXPECT_TRUE(IsWindowEnabled(text));
    // The placeholder and three rows make 4 items. They must be there before the key exchange,
    // which only selects.
    ASSERT_EQ(4, lookup->FillCombo(load, combo, kName, IDS_DX_TEST_PLACEHOLDER, CRecordset::kFillEmptyFirst));
    master.ExchangeComboByKey(load, combo, kIdClient, *lookup, kIdClient);
    EXPECT_EQ(L"Beta", SelectedText(combo));

    struct Case {
        const wchar_t* chosen;  // null: no choice
        const wchar_t* stored;
        bool changes;
    } cases[] = {
        {L"Beta", L"B2", false}, {L"Gama", L"C3", true},      {L"Gama", L"C3", false}, {kPlaceholder, L"", true},
        {kPlaceholder, L"", false}, {nullptr, L"", false}, {L"Alfa", L"A1", true},  {nullptr, L"", true},
    };
    // The cases run in order over the same column, each starting from the key the last one left:
    // Gama turns B2 into C3 and then finds C3 already there. No choice counts like the placeholder
    // and empties the key, A1 in the last case.
    for (const Case& c : cases) {
        Choose(combo, c.chosen);
        CDX save(dialog, CDX::kSave);
        master.ExchangeComboByKey(save, combo, kIdClient, *lookup, kIdClient);
        master.ShowLookupText(save, IDC_DX_TEXT, kIdClient, *lookup, kIdClient, kName);  // shows only
        EXPECT_EQ(c.changes, save.IsChanged()) << testing::PrintToString(std::wstring(c.chosen ? c.chosen : L"-"));
        ASSERT_TRUE(master.UpdateIfExchanged(save));
        master.Requery();
        EXPECT_EQ(c.stored, Text(master, kIdClient));
    }
    // Gama, the placeholder, Alfa and the last missing choice are the four changes.
    EXPECT_EQ(4u, table.actions.size()) << "one write per change";

    // A key the lookup does not know: no text, disabled, and no item.
    master.GetField(kIdClient).SetText(L"ZZ");
    // An item is selected beforehand, so -1 afterwards means that the load took it away.
    Choose(combo, L"Alfa");
    master.ShowLookupText(load, IDC_DX_TEXT, kIdClient, *lookup, kIdClient, kName);
    master.ExchangeComboByKey(load, combo, kIdClient, *lookup, kIdClient);
    EXPECT_EQ(L"", driver.Text(text));
    EXPECT_FALSE(IsWindowEnabled(text));
    EXPECT_EQ(-1, Selection(combo));

    // The same combo bound to a text variable: the key of the chosen row, never a changed mark.
    CString key(L"C3");
    ExchangeLookupCombo(load, combo, key, *lookup, kIdClient);
    EXPECT_EQ(L"Gama", SelectedText(combo));
    for (const Case& c : {Case{L"Beta", L"B2", false}, Case{kPlaceholder, L"", false}, Case{L"Alfa", L"A1", false},
                          Case{nullptr, L"", false}}) {
        Choose(combo, c.chosen);
        CDX save(dialog, CDX::kSave);
        ExchangeLookupCombo(save, combo, key, *lookup, kIdClient);
        // key is written in each round, from C3 to B2, empty, A1 and empty again; with no column
        // behind it there is nothing to update.
        EXPECT_EQ(c.stored, std::wstring(key.Text()));
        EXPECT_FALSE(save.IsChanged());
    }
    key = L"nic";
    Choose(combo, L"Beta");
    ExchangeLookupCombo(load, combo, key, *lookup, kIdClient);
    EXPECT_EQ(-1, Selection(combo));
}

TEST_F(RecordsetDXTest, FillComboListsRowsWithTheirBookmarks) {
    OpenLookup({{L"1", L"B"}, {L"2", L"A"}, {L"3", L"B"}, {L"4", L""}});
    ASSERT_NE(nullptr, OpenDialog());
    CRecordsetMaster& rows = *lookup;
    HWND combo = Item(IDC_DX_LIST);
    // Standing on the second row, not the first, shows that FillCombo returns to where it started
    // after walking the table.
    ASSERT_TRUE(rows.MoveFirst());
    ASSERT_TRUE(rows.MoveNext());
    const int32_t onA = rows.GetBookmark().Value();
    CDX load(dialog, CDX::kLoad);
    Choose(combo, nullptr);

    // kFillEmptyFirst clears the list first; it does not ask for an empty item. kFillDistinct
    // drops the second B and the empty text, which leaves the placeholder, B and A in row order.
    const int distinct = CRecordset::kFillEmptyFirst | CRecordset::kFillDistinct;
    EXPECT_EQ(3, rows.FillCombo(load, combo, kName, IDS_DX_TEST_PLACEHOLDER, distinct));
    EXPECT_EQ((std::vector<std::wstring>{kPlaceholder, L"B", L"A"}), Items(combo));
    EXPECT_EQ(0, Selection(combo)) << "the placeholder is selected";
    EXPECT_EQ(0, SendMessageW(combo, CB_GETITEMDATA, 0, 0));
    EXPECT_EQ(onA, rows.GetBookmark().Value()) << "back on its row";
    EXPECT_EQ(L"A", Text(rows, kName));

    EXPECT_EQ(0, rows.FillCombo(load, combo, kName, 0, CRecordset::kFillDistinct)) << "every text is listed or empty";
    // Nothing is cleared without kFillEmptyFirst, and without kFillDistinct repeated and empty
    // texts count: 3 + 4 = 7 items.
    EXPECT_EQ(4, rows.FillCombo(load, combo, kName, 0, 0)) << "added to what is listed";
    EXPECT_EQ(7u, Items(combo).size());

    // The filter holds in natural order always, in a sorted view only when asked for.
    ASSERT_EQ(4, rows.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder));
    // Name not equal to B leaves two of the four rows, A and the empty one. The master is on the
    // sorted view now, where a fill passes over the criterion and lists 4 unless kFillFilterAlways
    // is given.
    rows.SetCriteria(kName, std::make_unique<CCriteriaString>(L"B", CCriteria::kNotEqual), 0, false);
    EXPECT_EQ(4, rows.FillCombo(load, combo, kName, 0, CRecordset::kFillEmptyFirst));
    EXPECT_EQ(2, rows.FillCombo(load, combo, kName, 0, CRecordset::kFillEmptyFirst | CRecordset::kFillFilterAlways));
    EXPECT_EQ((std::vector<std::wstring>{L"A", L""}), Items(combo));
    rows.SelectSortSlot(CRecordsetMaster::kNaturalOrder);
    EXPECT_EQ(2, rows.FillCombo(load, combo, kName, 0, CRecordset::kFillEmptyFirst));
    // The criterion must go and the master return to row A, as the bookmark checks below expect
    // all four rows and row A.
    rows.SetCriteria(-1, nullptr, 0, false);
    ASSERT_TRUE(rows.MoveFirst());
    ASSERT_TRUE(rows.MoveNext());

    EXPECT_EQ(4, rows.FillCombo(load, combo, kName, 0, CRecordset::kFillEmptyFirst));
    EXPECT_EQ((std::vector<std::wstring>{L"B", L"A", L"B", L""}), Items(combo));
    // Each item leads back to its own row; no choice leads off any row.
    rows.ExchangeComboBookmark(load, combo);
    EXPECT_EQ(1, Selection(combo));
    // Item 2 has the same text as item 0, so the text could not tell their rows apart; its
    // bookmark leads to the row with ID 3.
    SendMessageW(combo, CB_SETCURSEL, 2, 0);
    CDX save(dialog, CDX::kSave);
    rows.ExchangeComboBookmark(save, combo);
    ASSERT_TRUE(rows.IsOnRow());
    EXPECT_EQ(L"3", Text(rows, kIdClient));
    EXPECT_FALSE(save.IsChanged());
    Choose(combo, nullptr);
    rows.ExchangeComboBookmark(save, combo);
    EXPECT_FALSE(rows.IsOnRow());
    // Something is selected again, so that the load has a choice to remove.
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    rows.ExchangeComboBookmark(load, combo);
    EXPECT_EQ(-1, Selection(combo)) << "off a row nothing is selected";
}

// Of the four rows two are listed: the repeated one and the one with both columns empty are left
// out.
TEST_F(RecordsetDXTest, FillComboColumnsPadsToTheStops) {
    OpenLookup({{L"ABC", L"XY"}, {L"", L""}, {L"ABC", L"XY"}, {L"D", L"Dlouhý název"}});
    ASSERT_NE(nullptr, OpenDialog());
    CRecordsetMaster& rows = *lookup;
    ASSERT_TRUE(rows.MoveFirst());
    const int16_t columns[] = {kIdClient, kName, -1};
    // The widths add up to stops, 10 and 30 here, so ABC gets 7 blanks and XY gets 18.
    const int wide[] = {10, 20};
    // Stops at 2 and 5: ABC runs past the first, XY follows at once and ends exactly at 5, so no
    // blank is added. D is padded to 2, and its long name runs past 5.
    const int narrow[] = {2, 3};
    struct Case {
        const int* widths;
        std::vector<std::wstring> items;
    } cases[] = {
        {wide, {L"ABC" + std::wstring(7, L' ') + L"XY" + std::wstring(18, L' '),
                L"D" + std::wstring(9, L' ') + L"Dlouhý název" + std::wstring(8, L' ')}},
        {nullptr, {L"ABC XY ", L"D Dlouhý název "}},
        {narrow, {L"ABCXY", L"D Dlouhý název"}},  // a text past its stop pushes the next one on
    };
    CDX load(dialog, CDX::kLoad);
    // An old item that the first fill has to remove without being asked by a flag.
    SendMessageW(Item(IDC_DX_LIST), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"staré"));
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(c.items.size()), rows.FillComboColumns(load, IDC_DX_LIST, columns, c.widths));
        EXPECT_EQ(c.items, Items(Item(IDC_DX_LIST)));
    }
    EXPECT_EQ(L"ABC", Text(rows, kIdClient)) << "back on its row";
    const int16_t one[] = {kName, -1};
    // With one column the rows repeat by Name alone: XY, empty, XY and the long name give two
    // items. The master is on ABC, so XY is the one selected.
    EXPECT_EQ(2, rows.FillComboColumns(load, IDC_DX_LIST, one, nullptr));
    rows.ExchangeComboBookmark(load, Item(IDC_DX_LIST));
    EXPECT_EQ(L"XY ", SelectedText(Item(IDC_DX_LIST)));
}

TEST_F(RecordsetDXTest, ComboTextAndCodeLists) {
    CRecordsetMaster& master = *m;
    ASSERT_NE(nullptr, OpenDialog());
    HWND list = Item(IDC_DX_LIST);
    HWND editable = Item(IDC_DX_EDITABLE);
    // The list has the placeholder at 0, so Praha and Brno are 1 and 2 there but 0 and 1 in the
    // editable combo, which has no placeholder.
    for (const wchar_t* t : {kPlaceholder, L"Praha", L"Brno"}) ComboAddItem(list, t, 0);
    for (const wchar_t* t : {L"Praha", L"Brno"}) ComboAddItem(editable, t, 0);
    CDX load(dialog, CDX::kLoad);

    struct Load {
        // For brno the drop-down list falls back to its placeholder when one is named, and to no
        // choice when none is. The editable combo finds no item either way but still shows the
        // column's text in its edit part.
        const wchar_t* column;
        UINT placeholder;
        int list;  // selection of the drop-down list
        int editable;
        const wchar_t* editText;
    } loads[] = {
        {L"Brno", IDS_DX_TEST_PLACEHOLDER, 2, 1, L"Brno"},
        {L"brno", IDS_DX_TEST_PLACEHOLDER, 0, -1, L"brno"},  // exact, case included: the placeholder instead
        {L"brno", 0, -1, -1, L"brno"},
        {L"", IDS_DX_TEST_PLACEHOLDER, 0, -1, L""},
    };
    for (const Load& c : loads) {
        master.GetField(kName).SetText(c.column);
        EXPECT_EQ(c.list, master.ExchangeComboText(load, list, kName, c.placeholder)) << c.column;
        EXPECT_EQ(c.list, Selection(list));
        EXPECT_EQ(c.editable, master.ExchangeComboText(load, editable, kName, c.placeholder)) << c.column;
        EXPECT_EQ(c.editText, driver.Text(editable));
    }

    struct Save {
        // The same chosen item is stored as an empty text when the placeholder is named, and as
        // its literal text when it is not.
        HWND combo;
        const wchar_t* chosen;  // null: no choice
        const wchar_t* typed;   // into the edit part
        UINT placeholder;
        const wchar_t* stored;
    } saves[] = {
        {list, L"Praha", nullptr, IDS_DX_TEST_PLACEHOLDER, L"Praha"},
        {list, kPlaceholder, nullptr, IDS_DX_TEST_PLACEHOLDER, L""},
        {list, kPlaceholder, nullptr, 0, kPlaceholder},
        {list, nullptr, nullptr, IDS_DX_TEST_PLACEHOLDER, L""},
        {editable, L"Brno", nullptr, 0, L"Brno"},
        {editable, nullptr, L"Plzeň", 0, L"Plzeň"},
    };
    for (const Save& c : saves) {
        // Novák is none of the expected results, so each case is a change, even one that empties
        // the column.
        master.GetField(kName).SetText(L"Novák");
        Choose(c.combo, c.chosen);
        if (c.typed) {
            ASSERT_TRUE(driver.SetText(c.combo, c.typed));
        }
        CDX save(dialog, CDX::kSave);
        master.ExchangeComboText(save, c.combo, kName, c.placeholder);
        EXPECT_EQ(c.stored, Text(master, kName));
        EXPECT_TRUE(save.IsChanged());
    }
    master.GetField(kName).SetText(L"Praha");
    Choose(list, L"Praha");
    CDX same(dialog, CDX::kSave);
    master.ExchangeComboText(same, list, kName, IDS_DX_TEST_PLACEHOLDER);
    EXPECT_FALSE(same.IsChanged());

    // A code list: the column holds the code of the choice.
    HWND codes = Item(IDC_DX_CODES);
    CPropertyString options;
    options.Parse(L"Hotově;H;Převodem;P;Dobírka;D");
    struct Option {
        // Dx selects Dobírka, whose code D is its first letter, while p differs from P in case and
        // finds nothing.
        const wchar_t* column;
        int selected;
    } optionLoads[] = {{L"P", 1}, {L"Dx", 2}, {L"X", -1}, {L"", -1}, {L"p", -1}};
    for (const Option& c : optionLoads) {
        master.GetField(kIdClient).SetText(c.column);
        EXPECT_EQ(c.selected, master.ExchangeComboOptions(load, codes, kIdClient, options)) << c.column;
        // Three items after each load: the list is filled anew and does not grow.
        EXPECT_EQ((std::vector<std::wstring>{L"Hotově", L"Převodem", L"Dobírka"}), Items(codes));
    }
    master.GetField(kIdClient).SetText(L"P");
    master.ExchangeComboOptions(load, codes, kIdClient, options);
    CDX unchanged(dialog, CDX::kSave);
    EXPECT_EQ(1, master.ExchangeComboOptions(unchanged, codes, kIdClient, options));
    EXPECT_FALSE(unchanged.IsChanged());
    SendMessageW(codes, CB_SETCURSEL, 2, 0);
    CDX chosen(dialog, CDX::kSave);
    EXPECT_EQ(2, master.ExchangeComboOptions(chosen, codes, kIdClient, options));
    EXPECT_TRUE(chosen.IsChanged());
    EXPECT_EQ(L"D", Text(master, kIdClient));
    // No choice leaves the code in the column, whereas ExchangeComboText empties its column in
    // that case.
    Choose(codes, nullptr);
    CDX none(dialog, CDX::kSave);
    EXPECT_EQ(-1, master.ExchangeComboOptions(none, codes, kIdClient, options));
    EXPECT_FALSE(none.IsChanged());
    EXPECT_EQ(L"D", Text(master, kIdClient));

    // Off a row: no selection, an empty edit part, nothing saved.
    CRecordsetMaster off(&table);
    // Both combos get a text first, so there is something to clear.
    Choose(list, L"Praha");
    ASSERT_TRUE(driver.SetText(editable, L"Ostrava"));
    EXPECT_EQ(-1, off.ExchangeComboText(load, list, kName, IDS_DX_TEST_PLACEHOLDER));
    off.ExchangeComboText(load, editable, kName, 0);
    off.ExchangeComboOptions(load, codes, kIdClient, options);
    EXPECT_EQ(-1, Selection(list));
    EXPECT_EQ(L"", driver.Text(editable));
    EXPECT_EQ(-1, Selection(codes));
    // Edits, check boxes and radio buttons get disabled off a row; this combo stays enabled.
    EXPECT_TRUE(IsWindowEnabled(list));
}

TEST_F(RecordsetDXTest, ControlsByTypeAndTheirLengths) {
    CRecordsetMaster& master = *m;
    ASSERT_NE(nullptr, OpenDialog());
    auto limit = [&](int id) { return static_cast<int>(SendDlgItemMessageW(dialog, id, EM_GETLIMITTEXT, 0, 0)); };
    // The pairing is free: the memo column is put on the edit for decimals only to read its limit.
    const ControlColumn lengths[] = {{IDC_DX_TEXT, kName}, {IDC_DX_INT, kQty}, {IDC_DX_DOUBLE, kNote}};
    CDX load(dialog, CDX::kLoad);
    master.LimitEditLengths(load, lengths, 3);
    EXPECT_EQ(30, limit(IDC_DX_TEXT));   // a text column's length
    EXPECT_EQ(32, limit(IDC_DX_INT));    // any other column
    EXPECT_EQ(8000, limit(IDC_DX_DOUBLE));  // a memo

    // The hour is the same as in the date picked later, so only the day differs.
    master.GetField(kCreated).SetDateTime(CDateTime::FromSystemTime(Day(2026, 12, 24, 18)));
    ASSERT_TRUE(master.Update());
    table.actions.clear();
    const ControlColumn pairs[] = {{IDC_DX_TEXT, kName},        {IDC_DX_INT, kQty},       {IDC_DX_DOUBLE, kPrice},
                                   {IDC_DX_UNIT_PRICE, kTotal}, {IDC_DX_PICKER, kCreated}};
    master.ExchangeControls(load, pairs, 5, 255);
    EXPECT_EQ(L"Novák", driver.Text(dialog, IDC_DX_TEXT));
    EXPECT_EQ(L"12", driver.Text(dialog, IDC_DX_INT));
    EXPECT_EQ(L"10.00", driver.Text(dialog, IDC_DX_DOUBLE));
    EXPECT_EQ(L"0", driver.Text(dialog, IDC_DX_UNIT_PRICE));
    SYSTEMTIME shown;
    ASSERT_EQ(GDT_VALID, Shown(Item(IDC_DX_PICKER), &shown));
    EXPECT_EQ(24, shown.wDay);

    ASSERT_TRUE(driver.SetText(Item(IDC_DX_TEXT), L"Nováková"));
    ASSERT_TRUE(driver.SetText(Item(IDC_DX_INT), L"15"));
    ASSERT_TRUE(driver.SetText(Item(IDC_DX_DOUBLE), L"11,5"));
    ASSERT_TRUE(driver.SetText(Item(IDC_DX_UNIT_PRICE), L"7"));
    Pick(Item(IDC_DX_PICKER), Day(2026, 12, 31, 18));
    CDX save(dialog, CDX::kSave);
    // Five columns change through one call, and one update writes them.
    master.ExchangeControls(save, pairs, 5, 255);
    ASSERT_TRUE(master.UpdateIfExchanged(save));
    EXPECT_EQ(std::vector<int>{1}, table.actions);
    master.Requery();
    EXPECT_EQ(L"Nováková", Text(master, kName));
    EXPECT_EQ(L"15", Text(master, kQty));
    EXPECT_EQ(L"11.50", Text(master, kPrice));
    EXPECT_EQ(7, master.GetField(kTotal).GetInt64());
    EXPECT_EQ(31, master.GetField(kCreated).GetDateTime().Time().wDay);

    // One type for every pair: the code picks the exchange whatever the column is.
    const ControlColumn qty[] = {{IDC_DX_INT, kQty}};
    struct Case {
        // Qty holds 15 throughout. The decimal types show it as 15.00 although the column is a
        // whole number, and the types without an edit exchange leave the edit alone.
        int type;
        const wchar_t* shown;  // null: the edit keeps what it had
    } cases[] = {{FT_TEXT, L"15"}, {0, L"15"}, {FT_MEMO, L"15"}, {FT_INTEGER, L"15"}, {FT_INT32, L"15"},
                 {FT_DECIMAL, L"15.00"}, {FT_MONEY, L"15.00"}, {FT_INT64, L"15"}, {FT_FLAG, nullptr},
                 {FT_GUID, nullptr}, {FT_DATE_YYYYMMDD, nullptr}, {FT_DATE_YYMMDD, nullptr}, {254, nullptr}};
    for (const Case& c : cases) {
        // None of the exchanges would write x for this column, so it shows whether the edit was
        // touched.
        ASSERT_TRUE(driver.SetText(Item(IDC_DX_INT), L"x"));
        master.ExchangeControls(load, qty, 1, c.type);
        EXPECT_EQ(c.shown ? c.shown : L"x", driver.Text(dialog, IDC_DX_INT)) << c.type;
    }
}

}  // namespace
