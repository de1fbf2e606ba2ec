// The recordset's exchanges with the columns of its current row: the value
// members without a dialog, the edit members on a real dialog, and the one
// write of UpdateIfExchanged (none at all when nothing changed).
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "database/Recordset.h"
#include "database/RecordsetMaster.h"
#include "foundation/DX.h"
#include "foundation/GarbageCollector.h"
#include "tests/database/TestTables.h"
#include "tests/foundation/DXTestIds.h"
#include "tests/support/WindowDriver.h"

using namespace testtables;

namespace {

std::wstring Text(CRecordset& rs, int column) {
    const CString& s = rs.GetField(column).GetText();
    return std::wstring(s.Text(), static_cast<size_t>(s.Length()));
}

// A table that counts the row writes (every Update goes through the hook).
class CountingTable : public CDatabaseFileDBF {
public:
    using CDatabaseFileDBF::CDatabaseFileDBF;
    int OnRecordChange(CRecordset*, int action) override {
        actions.push_back(action);
        return 0;
    }
    std::vector<int> actions;
};

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class RecordsetDXTest : public ::testing::Test {
protected:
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
        table.actions.clear();
    }
    void TearDown() override {
        if (dialog) DestroyWindow(dialog);
        g_garbageCollector.Collect(-1);
    }
    HWND OpenDialog() {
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
    HWND dialog = nullptr;
    WindowDriver driver;
};

TEST_F(RecordsetDXTest, DoubleChangesOnlyBeyondTheColumnsDecimals) {
    CRecordsetMaster& master = *m;
    ASSERT_EQ(2, master.GetField(kPrice).Decimals());
    struct Case {
        double saved;
        bool changes;
    } cases[] = {{10.0, false}, {10.0004, false}, {9.9996, false}, {10.001, true}, {9.999, true}, {10.5, true}};
    for (const Case& c : cases) {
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
    int zero = 0;
    master.ExchangeInt(save, zero, kQty);
    EXPECT_TRUE(save.IsChanged());
    name = L"Nováková";
    master.ExchangeString(save, name, kName);
    ASSERT_TRUE(master.UpdateIfExchanged(save));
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
    ASSERT_TRUE(off.UpdateIfExchanged(offSave));
}

TEST_F(RecordsetDXTest, NothingChangedWritesNothing) {
    CRecordsetMaster& master = *m;
    ASSERT_NE(nullptr, OpenDialog());
    const std::vector<unsigned char> before = Bytes(path);
    CDX load(dialog, CDX::kLoad);
    master.ExchangeEditText(load, GetDlgItem(dialog, IDC_DX_TEXT), kName);
    master.ExchangeIntControl(load, IDC_DX_INT, kQty);
    master.ExchangeDoubleControl(load, IDC_DX_DOUBLE, kPrice);
    master.ExchangeInt64Control(load, IDC_DX_UNIT_PRICE, kTotal);
    EXPECT_EQ(L"Novák", driver.Text(dialog, IDC_DX_TEXT));
    EXPECT_EQ(L"12", driver.Text(dialog, IDC_DX_INT));
    EXPECT_EQ(L"10.00", driver.Text(dialog, IDC_DX_DOUBLE));
    EXPECT_EQ(L"0", driver.Text(dialog, IDC_DX_UNIT_PRICE));  // a never-written 64-bit column shows 0

    CDX save(dialog, CDX::kSave);
    master.ExchangeEditText(save, GetDlgItem(dialog, IDC_DX_TEXT), kName);
    master.ExchangeIntControl(save, IDC_DX_INT, kQty);
    master.ExchangeDoubleControl(save, IDC_DX_DOUBLE, kPrice);
    master.ExchangeInt64Control(save, IDC_DX_UNIT_PRICE, kTotal);
    EXPECT_FALSE(save.IsChanged());
    ASSERT_TRUE(master.UpdateIfExchanged(save));
    EXPECT_TRUE(table.actions.empty());
    ASSERT_EQ(S_OK, master.SaveTable());
    EXPECT_EQ(before, Bytes(path)) << "the table file's bytes are unchanged";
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
    master.GetField(kName).SetText(L"AXB");
    master.GetField(kIdClient).SetText(L"P");
    ASSERT_TRUE(master.Update());
    table.actions.clear();
    const CDX::FlagEntry letters[] = {{IDC_DX_FLAG_A, L'A'}, {IDC_DX_FLAG_B, L'B'}, {IDC_DX_FLAG_C, L'C'}};

    CDX load(dialog, CDX::kLoad);
    master.ExchangeCheck012(load, IDC_DX_THREE_STATE, kActive);  // empty column: unchecked
    master.ExchangeCheckNotEmpty(load, IDC_DX_CHECK, kName);
    master.ExchangeCheckLetters(load, kName, letters, 3);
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
    master.ExchangeCheckLetters(save, kName, letters, 3);
    master.ExchangeRadioLetters(save, IDC_DX_RADIO_CASH, kIdClient, L"HPD");
    EXPECT_TRUE(save.IsChanged());
    ASSERT_TRUE(master.UpdateIfExchanged(save));
    EXPECT_EQ(std::vector<int>{1}, table.actions);
    EXPECT_EQ(L"1", Text(master, kActive));
    EXPECT_EQ(L"BX", Text(master, kName));  // "BX " as stored text loses its trailing blank
    EXPECT_EQ(L"D", Text(master, kIdClient));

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

}  // namespace
