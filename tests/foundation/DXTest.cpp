#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "foundation/DX.h"
#include "foundation/DateTime.h"
#include "foundation/GarbageCollector.h"
#include "foundation/PropertyString.h"
#include "foundation/String.h"
#include "tests/foundation/DXTestIds.h"
#include "tests/support/WindowDriver.h"

namespace {

// Copies by the stored length instead of up to a terminator, so trailing blanks and a stray zero
// inside a result both count in the comparison.
std::wstring W(const CString& s) { return std::wstring(s.Text(), static_cast<size_t>(s.Length())); }

// ---------------------------------------------------------------------------
// The flag-string rules on their own.

const CDX::FlagEntry kAbc[] = {{1, L'A'}, {2, L'B'}, {3, L'C'}};

// The places held by letters of the table are free to be reused, while other characters keep
// theirs. In "AXB" with B alone checked, places 0 and 2 are free and X holds 1, so B lands in 0
// and place 2 becomes a blank. The text doesn't get shorter: clearing a letter leaves a space, and
// letters that find no free place are appended.
TEST(FlagText, PlaceCheckedLetters) {
    struct Case {
        const wchar_t* flags;
        int start;
        bool a, b, c;
        const wchar_t* expected;
    } cases[] = {
        {L"AXB", 0, false, true, false, L"BX "},  // B moves to the first free place, X keeps its own
        {L"", 0, true, false, true, L"AC"},
        {L"", 2, false, true, false, L"  B"},      // the part before start is padded
        {L"12ABC", 2, false, false, false, L"12   "},
        {L"12XC", 2, true, true, false, L"12XAB"},  // X is stepped over, B goes past the end
        {L"ZZ", 5, true, false, false, L"ZZ   A"},
        {L"CBA", 0, true, true, true, L"ABC"},      // table order, not the old order
        {L"A-B-C", 0, true, false, true, L"A-C- "},
        {L"AB", 0, true, true, false, L"AB"},       // unchanged set, unchanged text
        {L"Q", 0, false, false, false, L"Q"},
        {L"ab", 0, true, false, false, L"abA"},     // letters are case-sensitive: a and b keep their places
    };
    for (const Case& c : cases) {
        // Runs parallel to kAbc: entry i says whether the letter of table row i is checked, and
        // the count 3 passed below covers both arrays.
        const bool checked[] = {c.a, c.b, c.c};
        CString flags(c.flags);
        EXPECT_EQ(c.expected, W(flagtext::PlaceCheckedLetters(flags, c.start, kAbc, checked, 3)))
            << "flags '" << testing::PrintToString(std::wstring(c.flags)) << "' start " << c.start;
    }
}

// The search includes the start position itself: "AXB" from 2 still finds B, and from 3, the
// length, it finds nothing. A start far past the end or an empty text answers false. Setting a
// flag beyond the end fills the gap with blanks, so X at 4 in "AB" gives two letters, two blanks
// and X, while a position equal to the length just appends.
TEST(FlagText, HasLetterFromAndSetFlagAt) {
    struct Has {
        const wchar_t* flags;
        int start;
        wchar_t letter;
        bool expected;
    } has[] = {
        {L"AXB", 0, L'B', true}, {L"AXB", 1, L'A', false}, {L"AXB", 2, L'B', true},
        {L"AXB", 3, L'B', false}, {L"AXB", 9, L'A', false}, {L"", 0, L'A', false}, {L"a", 0, L'A', false},
    };
    for (const Has& c : has) {
        EXPECT_EQ(c.expected, flagtext::HasLetterFrom(CString(c.flags), c.start, c.letter))
            << testing::PrintToString(std::wstring(c.flags)) << " " << c.start;
    }
    struct Set {
        const wchar_t* flags;
        int position;
        wchar_t code;
        const wchar_t* expected;
    } set[] = {
        {L"AB", 4, L'X', L"AB  X"}, {L"ABC", 1, L'X', L"AXC"}, {L"", 0, L'X', L"X"},
        {L"AB", 2, L'X', L"ABX"},   {L"AB", 0, L'A', L"AB"},
    };
    for (const Set& c : set) EXPECT_EQ(c.expected, W(flagtext::SetFlagAt(CString(c.flags), c.position, c.code)));
}

// ---------------------------------------------------------------------------
// A real dialog with one control of every kind the exchanges serve.

// The controls of the test dialog, by the roles the cases give them.
enum : int {
    kText = IDC_DX_TEXT,
    kInt = IDC_DX_INT,
    kDouble = IDC_DX_DOUBLE,
    kPicker = IDC_DX_PICKER,
    kList = IDC_DX_LIST,          // drop-down list
    kEditable = IDC_DX_EDITABLE,  // drop-down with an edit
    kCodes = IDC_DX_CODES,
    kFlagCombo = IDC_DX_FLAG_COMBO,
    kThreeState = IDC_DX_THREE_STATE,
    kCheck = IDC_DX_CHECK,
    kFlagA = IDC_DX_FLAG_A,
    kFlagB = IDC_DX_FLAG_B,
    kFlagC = IDC_DX_FLAG_C,
    kIndexCombo = IDC_DX_INDEX_COMBO,
    kDataCombo = IDC_DX_DATA_COMBO,
    kRadioFirst = IDC_DX_RADIO_CASH,  // then transfer, cash on delivery
};
// ExchangeUnitPrice takes no control id, so the dialog template has to use the very id that CDX
// fixes.
static_assert(IDC_DX_UNIT_PRICE == CDX::kUnitPriceId);
// The radio exchange is given just the first id and a string of letters, so the three buttons need
// consecutive ids in the order of those letters.
static_assert(IDC_DX_RADIO_TRANSFER == kRadioFirst + 1 && IDC_DX_RADIO_COD == kRadioFirst + 2);

// A nonzero answer to WM_INITDIALOG lets the system set the initial focus; zero for other messages
// leaves them to the default dialog handling.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Owns the modeless test dialog for the length of one test, so list items, texts and check marks
// don't carry over to the next. The helpers fall into two groups: Load and Save make the exchange
// under test, and the others act on the controls or read them without going through CDX.
class DXDialog : public testing::Test {
protected:
    void SetUp() override {
        // The date picker's window class must be registered before the dialog is created, as a
        // dialog with a control of an unknown class fails to open.
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_DATE_CLASSES | ICC_STANDARD_CLASSES};
        ASSERT_TRUE(InitCommonControlsEx(&icc));
        m_dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_DX_TEST), nullptr,
                                      PlainDialogProc, 0);
        ASSERT_NE(nullptr, m_dialog);
        // The window found by its title must be the one just created; another window with the same
        // title makes the test stop here.
        ASSERT_EQ(m_dialog, m_driver.WaitForWindow(nullptr, L"Výměna dat – zkouška"));
    }
    void TearDown() override {
        // TearDown also runs after a fatal failure in SetUp, when there may be no dialog to
        // destroy.
        if (m_dialog) DestroyWindow(m_dialog);
        g_garbageCollector.Collect(-1);
    }

    HWND Item(int id) const { return GetDlgItem(m_dialog, id); }
    // Each call returns a new exchange object, so its change mark starts clear. Tests that ask for
    // the mark keep the object in a variable; the others use the temporary directly.
    CDX Load() const { return CDX(m_dialog, CDX::kLoad); }
    CDX Save() const { return CDX(m_dialog, CDX::kSave); }

    // What a person does to the controls.
    void TypeInto(int id, const wchar_t* text) const {
        // The old text is emptied first, otherwise the typed characters would join it. A failed
        // ASSERT leaves just this helper, not the calling test, which then goes on with its own
        // checks.
        ASSERT_TRUE(m_driver.SetText(Item(id), L""));
        ASSERT_TRUE(m_driver.Type(Item(id), text));
    }
    // The click goes to the button itself, which picks its next state, so the tests depend on the
    // automatic check box and radio styles in the dialog template.
    void Click(int id) const { ASSERT_TRUE(m_driver.Click(m_dialog, id)); }
    // An index of -1 clears the selection. The answer is ignored because CB_SETCURSEL returns
    // CB_ERR for -1 even when it succeeds.
    void Choose(int id, int index) const { SendMessageW(Item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
    // CB_GETCURSEL answers CB_ERR, which is -1, when nothing is selected; the cases compare with
    // -1 for that.
    int Selection(int id) const { return static_cast<int>(SendMessageW(Item(id), CB_GETCURSEL, 0, 0)); }
    int CheckState(int id) const { return static_cast<int>(SendMessageW(Item(id), BM_GETCHECK, 0, 0)); }
    std::wstring TextOf(int id) const { return m_driver.Text(m_dialog, id); }
    // Gives the items the data values 10, 20, 30 and so on, in the order added. It doesn't empty
    // the combo first, so a second call makes the list longer.
    void Fill(int id, std::initializer_list<const wchar_t*> texts) const {
        LPARAM data = 10;
        for (const wchar_t* t : texts) ComboAddItem(Item(id), t, data), data += 10;
    }

    WindowDriver m_driver;
    HWND m_dialog = nullptr;
};

TEST_F(DXDialog, TextBothWaysMarksOnlyRealChanges) {
    CString value(L"Příliš žluťoučký kůň");
    // Loading must leave the mark clear, and so must saving a text equal to the variable; the mark
    // is set once the text read differs from the one held.
    CDX load = Load();
    load.ExchangeText(Item(kText), value);
    EXPECT_EQ(L"Příliš žluťoučký kůň", TextOf(kText));
    EXPECT_FALSE(load.IsChanged());

    CDX same = Save();
    same.ExchangeText(Item(kText), value);
    EXPECT_FALSE(same.IsChanged());

    TypeInto(kText, L"příliš");  // only the case of one letter differs
    CDX save = Save();
    save.ExchangeText(Item(kText), value);
    EXPECT_EQ(L"příliš", W(value));
    EXPECT_TRUE(save.IsChanged());

    CString none;  // a string without a buffer loads as the empty text
    ASSERT_EQ(nullptr, none.Buffer());
    Load().ExchangeText(Item(kText), none);
    EXPECT_EQ(L"", TextOf(kText));
}

// The last argument of the exchange is the default, used when the text holds no number: "abc" and
// the empty text both give 5, while "-3" keeps its sign. The largest int is read without overflow.
TEST_F(DXDialog, IntegerReadsSignedAndFallsBackToTheDefault) {
    int value = -42;
    Load().ExchangeInt(kInt, value, 0);
    EXPECT_EQ(L"-42", TextOf(kInt));

    struct Case {
        const wchar_t* typed;
        int expected;
    } cases[] = {{L"17", 17}, {L"-3", -3}, {L"abc", 5}, {L"", 5}, {L"2147483647", 2147483647}};
    for (const Case& c : cases) {
        TypeInto(kInt, c.typed);
        // Differs from the default 5 and from each expected result, so a save that left the
        // variable untouched would show.
        value = 99;
        CDX save = Save();
        save.ExchangeInt(kInt, value, 5);
        EXPECT_EQ(c.expected, value) << testing::PrintToString(std::wstring(c.typed));
        EXPECT_FALSE(save.IsChanged());  // whole numbers never mark
    }
}

TEST_F(DXDialog, DoubleAndUnitPrice) {
    double value = 3.14159;
    // The last argument is the number of decimals shown, so 3.14159 appears as 3.14.
    Load().ExchangeDouble(kDouble, value, 2);
    EXPECT_EQ(L"3.14", TextOf(kDouble));

    TypeInto(kDouble, L"2,5");  // the Czech decimal comma
    CDX save = Save();
    save.ExchangeDouble(kDouble, value, 2);
    EXPECT_DOUBLE_EQ(2.5, value);
    EXPECT_TRUE(save.IsChanged());
    // The control still holds "2,5" and the variable is now 2.5, so a second save finds equal
    // numbers and leaves its mark clear.
    CDX again = Save();
    again.ExchangeDouble(kDouble, value, 2);
    EXPECT_FALSE(again.IsChanged());

    // Text that is no number reads as 0, with no default to fall back on as whole numbers have. It
    // replaces 2.5, so it counts as a change.
    TypeInto(kDouble, L"xyz");
    CDX bad = Save();
    bad.ExchangeDouble(kDouble, value, 2);
    EXPECT_DOUBLE_EQ(0, value);
    EXPECT_TRUE(bad.IsChanged());

    double price = 12.5;
    Load().ExchangeUnitPrice(price);
    EXPECT_EQ(L"12.50  ", TextOf(CDX::kUnitPriceId));  // a quantity: trailing zeros past two decimals are blanks
    price = 1.2345;
    Load().ExchangeUnitPrice(price);
    EXPECT_EQ(L"1.2345", TextOf(CDX::kUnitPriceId));
    // All four decimals of 1.2345 fit in the control, so reading the text back gives the same
    // number and no change.
    CDX unchanged = Save();
    unchanged.ExchangeUnitPrice(price);
    EXPECT_FALSE(unchanged.IsChanged());
    TypeInto(CDX::kUnitPriceId, L"7,125");
    CDX savePrice = Save();
    savePrice.ExchangeUnitPrice(price);
    EXPECT_DOUBLE_EQ(7.125, price);
    EXPECT_TRUE(savePrice.IsChanged());
}

TEST_F(DXDialog, DatePickerShowsAndReadsDatesAndNoDate) {
    HWND picker = Item(kPicker);
    SYSTEMTIME day = {};
    day.wYear = 2014;
    day.wMonth = 3;
    day.wDay = 5;
    // The hour, minute and second of day are zero, so the value is a plain date.
    CDateTime value = CDateTime::FromSystemTime(day);
    Load().ExchangeDateTime(picker, value);
    SYSTEMTIME shown = {};
    ASSERT_EQ(GDT_VALID, SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown)));
    EXPECT_EQ(2014, shown.wYear);
    EXPECT_EQ(3, shown.wMonth);
    EXPECT_EQ(5, shown.wDay);

    // Starts without a valid date, so the valid result has to come from the picker.
    CDateTime read;
    CDX save = Save();
    save.ExchangeDateTime(picker, read);
    EXPECT_TRUE(read.IsValid());
    EXPECT_EQ(0, read.Compare(value));
    // The variable went from no date to a date and still nothing is marked: the date exchange
    // doesn't report changes.
    EXPECT_FALSE(save.IsChanged());

    // Not valid, and the all-zero "no date" that a picker cannot show, both leave it without a date;
    // the zero must not let the picker keep 5.3.2014 for a save to read back.
    for (CDateTime empty : {CDateTime(), CDateTime::Zero()}) {
        // A real date is put back before each empty value, so GDT_NONE afterwards can come from
        // the load alone. A picker can be without a date just when it has the DTS_SHOWNONE style,
        // so the template needs it.
        SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day));
        Load().ExchangeDateTime(picker, empty);
        EXPECT_EQ(GDT_NONE, SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown)));
        // Starts as a valid date, so the save has to clear it for the check below to hold.
        CDateTime back = value;
        Save().ExchangeDateTime(picker, back);
        EXPECT_FALSE(back.IsValid());
    }
}

TEST_F(DXDialog, ComboIndexAndItemData) {
    Fill(kIndexCombo, {L"Nula", L"Jedna", L"Dva"});
    int index = 2;
    Load().ExchangeComboIndex(kIndexCombo, index);
    EXPECT_EQ(2, Selection(kIndexCombo));
    CDX same = Save();
    same.ExchangeComboIndex(kIndexCombo, index);
    EXPECT_FALSE(same.IsChanged());
    Choose(kIndexCombo, 0);
    CDX save = Save();
    save.ExchangeComboIndex(kIndexCombo, index);
    EXPECT_EQ(0, index);
    EXPECT_TRUE(save.IsChanged());
    // With nothing selected, the save stores -1 in the variable, whatever index it held.
    Choose(kIndexCombo, -1);
    Save().ExchangeComboIndex(kIndexCombo, index);
    EXPECT_EQ(-1, index);

    Fill(kDataCombo, {L"Deset", L"Dvacet", L"Třicet"});  // item data 10, 20, 30
    struct Case {
        int value;
        int selected;
    } cases[] = {{20, 1}, {30, 2}, {99, -1}, {-1, -1}, {10, 0}};
    for (const Case& c : cases) {
        // Row 1 is selected before each load, so the -1 expected for 99 and for -1 shows that a
        // value without a matching item clears the selection. For the value 20 the row is already
        // the right one.
        Choose(kDataCombo, 1);
        int data = c.value;
        Load().ExchangeComboData(Item(kDataCombo), data);
        EXPECT_EQ(c.selected, Selection(kDataCombo)) << c.value;
    }
    Choose(kDataCombo, 2);
    int data = 0;
    CDX save2 = Save();
    save2.ExchangeComboData(Item(kDataCombo), data);
    EXPECT_EQ(30, data);
    // The value went from 0 to 30 without a mark: unlike the index exchange above, the item data
    // exchange doesn't report changes.
    EXPECT_FALSE(save2.IsChanged());
    Choose(kDataCombo, -1);
    Save().ExchangeComboData(Item(kDataCombo), data);
    EXPECT_EQ(-1, data);
}

// A drop-down list can show just its own items, so a text outside the list is lost on load and the
// next save empties the variable. A combo with an edit shows such a text in the edit and gives it
// back on save.
TEST_F(DXDialog, ComboTextInListAndEditableCombos) {
    Fill(kList, {L"Alfa", L"Beta"});
    CString value(L"beta");  // found without regard to case
    Load().ExchangeComboText(Item(kList), value);
    EXPECT_EQ(1, Selection(kList));
    CDX save = Save();
    // The save takes the spelling of the selected item. "beta" becomes "Beta" and counts as a
    // change, so the search ignores case but the change check doesn't.
    save.ExchangeComboText(Item(kList), value);
    EXPECT_EQ(L"Beta", W(value));
    EXPECT_TRUE(save.IsChanged());

    value = L"Gama";  // not in the list: no selection, and saving empties the variable
    Load().ExchangeComboText(Item(kList), value);
    EXPECT_EQ(-1, Selection(kList));
    CDX empties = Save();
    empties.ExchangeComboText(Item(kList), value);
    EXPECT_EQ(L"", W(value));
    EXPECT_TRUE(empties.IsChanged());
    // The variable is already empty and nothing is selected, so a further save has nothing to
    // mark.
    CDX stays = Save();
    stays.ExchangeComboText(Item(kList), value);
    EXPECT_FALSE(stays.IsChanged());

    Fill(kEditable, {L"Alfa", L"Beta"});
    value = L"Gama";
    Load().ExchangeComboText(Item(kEditable), value);
    EXPECT_EQ(-1, Selection(kEditable));
    EXPECT_EQ(L"Gama", TextOf(kEditable));
    CDX unchanged = Save();
    unchanged.ExchangeComboText(Item(kEditable), value);
    EXPECT_EQ(L"Gama", W(value));
    EXPECT_FALSE(unchanged.IsChanged());
    // Puts the text in the edit without adding a list item; the save takes what the edit holds.
    ASSERT_TRUE(m_driver.SetText(Item(kEditable), L"Delta"));
    CDX typed = Save();
    typed.ExchangeComboText(Item(kEditable), value);
    EXPECT_EQ(L"Delta", W(value));
    EXPECT_TRUE(typed.IsChanged());
    // For a text that is in the list, the editable combo also selects its item, again ignoring
    // case.
    value = L"alfa";
    Load().ExchangeComboText(Item(kEditable), value);
    EXPECT_EQ(0, Selection(kEditable));
}

// The code is the item text before the separator, and it is compared as a whole: "1" must select
// "1;Jedna" in row 1, not "10;Deset" in row 0, which starts with the same digit. An item without a
// separator is all code, and case is ignored, so "x" finds "X".
TEST_F(DXDialog, ComboCodeSelectsTheItemOfTheCodeAndKeepsOnlyTheCode) {
    Fill(kCodes, {L"10;Deset", L"1;Jedna", L"2;Dva", L"X"});
    struct Case {
        const wchar_t* code;
        int selected;
    } cases[] = {{L"1", 1}, {L"10", 0}, {L"2", 2}, {L"x", 3}, {L"3", -1}};
    // The cases share one combo. The last one, "3", runs while row 3 is still selected from "x",
    // so its -1 shows that an unknown code clears the selection.
    for (const Case& c : cases) {
        CString code(c.code);
        Load().ExchangeComboCode(Item(kCodes), code, 2, L';');
        EXPECT_EQ(c.selected, Selection(kCodes)) << testing::PrintToString(std::wstring(c.code));
    }
    struct Saved {
        int chosen;
        const wchar_t* code;
    } saved[] = {{1, L"1"}, {0, L"10"}, {3, L"X"}, {-1, L""}};
    for (const Saved& s : saved) {
        Choose(kCodes, s.chosen);
        // Differs from each expected code, so every one of these saves must mark a change,
        // including the one that empties the variable because nothing is selected.
        CString code(L"old");
        CDX save = Save();
        save.ExchangeComboCode(Item(kCodes), code, 2, L';');
        EXPECT_EQ(s.code, W(code));
        EXPECT_TRUE(save.IsChanged());
    }
}

TEST_F(DXDialog, ComboFlagSetsOnePlaceOfTheFlags) {
    CPropertyString pairs;
    // Pairs of a label to show and the letter it stands for; the load fills the combo with the
    // labels in this order. Place 1 of "XP" holds P, the letter of the second pair, so row 1 is
    // selected.
    pairs.Parse(L"Hotově;H;Převodem;P;Dobírka;D");
    CString flags(L"XP");
    Load().ExchangeComboFlag(Item(kFlagCombo), pairs, 1, flags);
    EXPECT_EQ(3, SendMessageW(Item(kFlagCombo), CB_GETCOUNT, 0, 0));
    EXPECT_EQ(L"Převodem", W(GetComboItemText(Item(kFlagCombo), 1)));
    EXPECT_EQ(1, Selection(kFlagCombo));
    CDX same = Save();
    same.ExchangeComboFlag(Item(kFlagCombo), pairs, 1, flags);
    EXPECT_EQ(L"XP", W(flags));
    EXPECT_FALSE(same.IsChanged());
    Choose(kFlagCombo, 2);
    CDX save = Save();
    // Row 2 stands for D, which replaces the P in place 1; the X in place 0 isn't touched.
    save.ExchangeComboFlag(Item(kFlagCombo), pairs, 1, flags);
    EXPECT_EQ(L"XD", W(flags));
    EXPECT_TRUE(save.IsChanged());

    // Beyond the end: no selection on load, padded with spaces on save.
    flags = L"AB";
    Load().ExchangeComboFlag(Item(kFlagCombo), pairs, 4, flags);
    EXPECT_EQ(3, SendMessageW(Item(kFlagCombo), CB_GETCOUNT, 0, 0));  // emptied before it was filled
    EXPECT_EQ(-1, Selection(kFlagCombo));
    Choose(kFlagCombo, 0);
    // The letter goes to place 4 of a text two long, so places 2 and 3 are filled with blanks
    // first.
    Save().ExchangeComboFlag(Item(kFlagCombo), pairs, 4, flags);
    EXPECT_EQ(L"AB  H", W(flags));
    Choose(kFlagCombo, -1);
    // With nothing selected, the save leaves the place as it is, here the A in place 0.
    Save().ExchangeComboFlag(Item(kFlagCombo), pairs, 0, flags);
    EXPECT_EQ(L"AB  H", W(flags));
}

TEST_F(DXDialog, CheckBoxesAsIntBoolAndLetters) {
    // The state 0 comes last, when the box is still checked from 1, so the load has to clear it
    // and can't pass on a box that was unchecked to begin with.
    for (int state : {2, 1, 0}) {
        int value = state;
        Load().ExchangeCheckInt(kThreeState, value);
        EXPECT_EQ(state, CheckState(kThreeState));
        // No state has this value, so the save must write the variable. The mark stays clear even
        // though the value changes.
        value = -7;
        CDX save = Save();
        save.ExchangeCheckInt(kThreeState, value);
        EXPECT_EQ(state, value);
        EXPECT_FALSE(save.IsChanged());
    }

    bool on = true;
    Load().ExchangeCheckBool(kCheck, on);
    EXPECT_EQ(BST_CHECKED, CheckState(kCheck));
    Click(kCheck);
    Save().ExchangeCheckBool(kCheck, on);
    EXPECT_FALSE(on);

    // "NAX": unchecked N, checked A, indeterminate X.
    wchar_t letter = L'X';
    Load().ExchangeCheckChar(kThreeState, letter, L"NAX");
    EXPECT_EQ(BST_INDETERMINATE, CheckState(kThreeState));
    letter = L'Q';  // no state has it: the box stays as it was
    Load().ExchangeCheckChar(kThreeState, letter, L"NAX");
    EXPECT_EQ(BST_INDETERMINATE, CheckState(kThreeState));
    // The box still shows the third state, so the save replaces the unknown Q by X, the third
    // letter.
    Save().ExchangeCheckChar(kThreeState, letter, L"NAX");
    EXPECT_EQ(L'X', letter);
    Click(kThreeState);  // indeterminate -> unchecked
    Save().ExchangeCheckChar(kThreeState, letter, L"NAX");
    EXPECT_EQ(L'N', letter);
    letter = L'1';
    Load().ExchangeCheckChar(kThreeState, letter);  // the default states "012"
    EXPECT_EQ(BST_CHECKED, CheckState(kThreeState));
    // A click moves an automatic three-state box from checked to indeterminate, whose default
    // letter is 2.
    Click(kThreeState);
    Save().ExchangeCheckChar(kThreeState, letter);
    EXPECT_EQ(L'2', letter);
}

// The position of a letter in "HPD" is the offset of its button from the first id: P is at 1, so
// the middle button is checked. Changing the letter by a save doesn't mark.
TEST_F(DXDialog, RadioLetters) {
    wchar_t letter = L'P';
    Load().ExchangeRadioChar(kRadioFirst, L"HPD", letter);
    EXPECT_EQ(BST_UNCHECKED, CheckState(kRadioFirst));
    EXPECT_EQ(BST_CHECKED, CheckState(kRadioFirst + 1));
    EXPECT_EQ(BST_UNCHECKED, CheckState(kRadioFirst + 2));
    Click(kRadioFirst + 2);
    CDX save = Save();
    save.ExchangeRadioChar(kRadioFirst, L"HPD", letter);
    EXPECT_EQ(L'D', letter);
    EXPECT_FALSE(save.IsChanged());

    letter = L'Z';  // no button for it: none checked, and saving keeps the letter
    Load().ExchangeRadioChar(kRadioFirst, L"HPD", letter);
    // The third button was checked by the click above, so the load has to clear it, not just leave
    // the buttons alone.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(BST_UNCHECKED, CheckState(kRadioFirst + i));
    Save().ExchangeRadioChar(kRadioFirst, L"HPD", letter);
    EXPECT_EQ(L'Z', letter);
}

TEST_F(DXDialog, CheckFlagsLoadAndSave) {
    // Here the ids are those of real check boxes, so the exchange itself gathers the checked
    // states that the first test passes in by hand.
    const CDX::FlagEntry table[] = {{kFlagA, L'A'}, {kFlagB, L'B'}, {kFlagC, L'C'}};
    CString flags(L"AXB");
    Load().ExchangeCheckFlags(table, 3, 0, flags);
    EXPECT_EQ(BST_CHECKED, CheckState(kFlagA));
    EXPECT_EQ(BST_CHECKED, CheckState(kFlagB));
    EXPECT_EQ(BST_UNCHECKED, CheckState(kFlagC));
    EXPECT_EQ(L"AXB", W(flags));
    CDX same = Save();
    // The checked boxes match the letters already in the text, so it keeps its order instead of
    // being rewritten, and nothing is marked.
    same.ExchangeCheckFlags(table, 3, 0, flags);
    EXPECT_EQ(L"AXB", W(flags));
    EXPECT_FALSE(same.IsChanged());

    Click(kFlagA);  // A off, B on, C off
    CDX save = Save();
    save.ExchangeCheckFlags(table, 3, 0, flags);
    EXPECT_EQ(L"BX ", W(flags));
    EXPECT_TRUE(save.IsChanged());

    // Only the part from start on counts, and the part before it is kept.
    flags = L"ABxC";
    // A and B are in the text but before place 2, so their boxes stay clear; C at place 3 is
    // found.
    Load().ExchangeCheckFlags(table, 3, 2, flags);
    EXPECT_EQ(BST_UNCHECKED, CheckState(kFlagA));
    EXPECT_EQ(BST_UNCHECKED, CheckState(kFlagB));
    EXPECT_EQ(BST_CHECKED, CheckState(kFlagC));
    Click(kFlagA);
    // With A and C checked, x keeps place 2, A takes the free place 3 where C was, and C is
    // appended at 4.
    Save().ExchangeCheckFlags(table, 3, 2, flags);
    EXPECT_EQ(L"ABxAC", W(flags));
    flags = L"AB";
    Load().ExchangeCheckFlags(table, 3, 5, flags);  // a start beyond the end: nothing is checked
    // The boxes of A and C were checked before this load, so it has to clear them.
    for (int id : {kFlagA, kFlagB, kFlagC}) EXPECT_EQ(BST_UNCHECKED, CheckState(id));
}

TEST_F(DXDialog, DropDownWidthFitsTheWidestItem) {
    HWND combo = Item(kList);
    CDX dx = Load();
    Fill(kList, {L"A"});
    // The second argument is the least width: "A" needs less than 150, so the list gets exactly
    // 150.
    dx.FitComboDropWidth(combo, 150);
    EXPECT_EQ(150, SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0));
    // Added after "A", which stays in the list, so the width must come from the widest item and
    // not from the first.
    Fill(kList, {L"Velmi dlouhý text položky, který se do úzkého seznamu nevejde, ani kdyby chtěl"});
    dx.FitComboDropWidth(combo, 20);
    const LRESULT width = SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0);
    EXPECT_GT(width, 250);  // the long text in the dialog's 8-point font
    // The width is checked as a range because the exact figure depends on the font the host
    // supplies.
    EXPECT_LT(width, 700);
}

// Stand-in picker that keeps the format it was given.
std::wstring g_format;
// Copies the format while the message is handled, since the string belongs to the sender. Other
// messages go to DefWindowProcW, without which the window couldn't even be created.
LRESULT CALLBACK FormatRecorderProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == DTM_SETFORMATW) {
        g_format = reinterpret_cast<const wchar_t*>(lp);
        return TRUE;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// A real picker has no message that reads its format back, so a plain window takes its place and
// records what it is sent.
TEST(DXHelpers, DatePickerFormatComesFromTheStringTable) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = FormatRecorderProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PalvorFormatRecorder";
    ASSERT_TRUE(RegisterClassW(&wc));
    // A message-only window is enough: it receives sent messages but needs no parent dialog and
    // isn't shown.
    HWND picker = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, picker);
    SetDatePickerFormat(picker, IDS_DX_TEST_DATE_FORMAT);
    // The single quotes are part of the picker's format syntax and mark the dots as literal text.
    EXPECT_EQ(L"d'.'M'.'yyyy", g_format);
    DestroyWindow(picker);
    // A window class can't be unregistered while a window of it exists, so the window is destroyed
    // first.
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
}

}  // namespace
