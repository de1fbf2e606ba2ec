// The demo products in the real Palvor.exe, as a representative meets them
// after the first exchange: the administrator logs in, opens "Produkty" from
// the module pane and sees every demo product; a barcode scanned with the
// cordless kit (our stand-in, fed by the test) reaches the product list, which
// selects the product that carries that code.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "database/RecordsetMaster.h"
#include "foundation/Context.h"
#include "platform/ScanKit.h"
#include "tables/ProductTables.h"
#include "tests/support/DemoSession.h"
#include "tests/support/HexText.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr int kDemoProducts = 24;
constexpr wchar_t kScannedProduct[] = L"PROD000010";
constexpr wchar_t kPackageEan[] = L"8594001234567";

std::string ReadLog(const std::wstring& feed) {
    const std::vector<unsigned char> bytes = ReadFileBytes(feed + L".log");
    return std::string(bytes.begin(), bytes.end());
}
bool WaitForLog(const std::wstring& feed, const std::string& word) {
    return WaitFor([&] { return ReadLog(feed).find(word) != std::string::npos; }, 20000);
}
void Feed(const std::wstring& feed, const std::string& line) {
    HANDLE file = CreateFileW(feed.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// The package of one demo product carries an EAN, as the server's catalogue would give it.
void GiveProductAnEan(const std::wstring& data) {
    ASSERT_EQ(S_OK, g_dbfProduct.Open((data + L"product.dbf").c_str(), -1));
    {
        CRecordsetMaster products(&g_dbfProduct);
        products.m_recordChange = false;
        ASSERT_TRUE(products.Find(kScannedProduct, ColumnKey(CDbfProduct::kIdProduct)));
        products.GetField(CDbfProduct::kCode).SetText(kPackageEan);
        ASSERT_TRUE(products.Update());
        ASSERT_EQ(S_OK, g_dbfProduct.Save());
    }
    g_dbfProduct.Close();
}

TEST(ProductListEndToEnd, TheDemoProductsShowAndAScannedCodeSelectsItsProduct) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    GiveProductAnEan(demo.DataFolder());
    // The same prefix serves the other tests: what this test writes goes again however it ends.
    const std::wstring scannerKey = std::wstring(kProgramRegistryKey) + L"\\Forms\\scanner_settings";
    const std::wstring feed = demo.Dir().File(L"scanner.feed");
    struct Cleanup {
        std::wstring scannerKey;
        ~Cleanup() {
            RegDeleteTreeW(HKEY_CURRENT_USER, scannerKey.c_str());
            SetEnvironmentVariableW(scankit::kFeedVariable, nullptr);
        }
    } cleanup{scannerKey};
    // The cordless kit is the device's scanner.
    const DWORD kit = 9;
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, scannerKey.c_str(), L"ScannerType", REG_DWORD, &kit,
                                             sizeof kit));
    SetEnvironmentVariableW(scankit::kFeedVariable, feed.c_str());

    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();

    // "Produkty" among the modules of the pane.
    ASSERT_TRUE(palvor.OpenModule(frame, L"Produkty")) << "no Produkty in the module pane";
    HWND products = WaitUntilFound([&] { return FindVisibleList(frame, kDemoProducts); });
    ASSERT_TRUE(products) << "the product list with the demo products did not appear";
    for (int n = 1; n <= kDemoProducts; ++n) {
        wchar_t id[16];
        swprintf(id, 16, L"PROD%06d", n);
        EXPECT_GE(palvor.FindListItem(products, id), 0) << "missing " << std::string(id, id + 10);
    }

    // The kit's gun arrives and scans the package.
    ASSERT_TRUE(WaitForLog(feed, "open kit")) << "the delayed start built no scanner driver";
    Feed(feed, "arrive gun1");
    ASSERT_TRUE(WaitForLog(feed, "open device gun1"));
    std::string ean;
    for (const wchar_t* c = kPackageEan; *c; ++c) ean.push_back(static_cast<char>(*c));
    Feed(feed, "data 3 " + Hex(ean));
    // The list selects the scanned product's row (whatever was selected before).
    const int row = palvor.FindListItem(products, kScannedProduct);
    ASSERT_GE(row, 0);
    int selected = -1;
    WaitFor([&] {
        selected = static_cast<int>(SendMessageW(products, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        return selected == row;
    });
    ASSERT_EQ(row, selected) << "the scan did not select its product\n" << ReadLog(feed);
    EXPECT_EQ(kScannedProduct, palvor.ListItemText(products, selected));
    EXPECT_EQ(1, SendMessageW(products, LVM_GETSELECTEDCOUNT, 0, 0));

    palvor.CloseMainWindow();
    for (int i = 0; i < 6 && palvor.WaitForExit(700) < 0; ++i) palvor.CloseMainWindow();
}

}  // namespace
