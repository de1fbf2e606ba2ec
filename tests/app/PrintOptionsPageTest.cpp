// The print options page in its property frame under Xvfb, over the test
// run's PDF queue: the printer's papers set the page size and the character
// grid, and a printer that no longer exists leaves the stored sizes alone.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/PrintOptionsPage.h"
#include "foundation/GarbageCollector.h"
#include "framework/PropertyFrame.h"
#include "tests/app/PrintFixtures.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/WindowDriver.h"

namespace {

using printfixtures::Document;

class PrintOptions : public ::testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        printfixtures::g_printDir = dir.Path();
        g_pfnPrintConfigValue = &printfixtures::ConfigFolders;
        SetFormSettings(&settings);
    }
    void TearDown() override {
        SetFormSettings(nullptr);
        g_pfnPrintConfigValue = nullptr;
        g_garbageCollector.Collect(-1);
    }
    // Opens the options, lets script look at the page, then confirms with OK.
    INT_PTR RunOptions(Document& doc, const std::function<void(WindowDriver&, HWND)>& script) {
        INT_PTR result = 0;
        DriveWhile([&] { result = ShowProperties(nullptr, &doc, 0); },
                   [&] {
                       // Listing the printers goes through the print spooler, slow on a loaded machine.
                       WindowDriver driver(30000);
                       HWND frame = driver.WaitForWindow(nullptr, L"Nastavení");
                       ASSERT_NE(nullptr, frame);
                       // The page has filled its lists once its printer list has the printers.
                       ASSERT_TRUE(driver.WaitUntil([&] {
                           HWND printers = FindById(frame, CPrintContextText::CPropertyPage::kIdPrinter);
                           return printers && SendMessageW(printers, CB_GETCOUNT, 0, 0) > 0;
                       }));
                       script(driver, frame);
                       PostMessageW(frame, WM_COMMAND, IDOK, 0);
                       driver.WaitUntilGone(frame);
                   },
                   30000);
        return result;
    }
    ScratchDir dir;
    printfixtures::MemorySettings settings;
    MessageBoxRecorder boxes;
};

TEST_F(PrintOptions, ThePdfPrintersA4SetsThePage) {
    settings.FullSet(L"PDF");
    settings.Printing(L"Width", L"10");
    settings.Printing(L"Height", L"10");
    Document doc(L"options", [](Document&) { return 0; });
    doc.ExchangeSettings(0);
    const INT_PTR result = RunOptions(doc, [](WindowDriver& driver, HWND frame) {
        HWND printer = FindById(frame, CPrintContextText::CPropertyPage::kIdPrinter);
        EXPECT_EQ(L"PDF", driver.Text(printer));
        HWND paper = FindById(frame, CPrintContextText::CPropertyPage::kIdPaper);
        EXPECT_GT(SendMessageW(paper, CB_GETCOUNT, 0, 0), 1) << "the PDF queue's papers";
        EXPECT_EQ(L"A4", driver.Text(paper));
        EXPECT_EQ(L"Printer", driver.Text(FindById(frame, CPrintContextText::CPropertyPage::kIdPort)));
    });
    EXPECT_EQ(IDOK, result);
    // The queue's A4 is 595 x 842 points: 209.9 mm, and the page counts whole millimetres.
    EXPECT_STREQ(L"124", settings.Find(L"Width"));
    EXPECT_STREQ(L"71", settings.Find(L"Height"));
    EXPECT_STREQ(L"237", settings.Find(L"Tw2R"));
    EXPECT_STREQ(L"95", settings.Find(L"Tw2C"));
    EXPECT_STREQ(L"A4", settings.Find(L"PrinterPaper"));
    EXPECT_STREQ(L"Printer", settings.Find(L"PrinterPortName"));
    EXPECT_STREQ(L"eb060000a0050000eb060000a0050000", settings.Find(L"Margins")) << "the margins come back as they were";
}

TEST_F(PrintOptions, AMissingPrinterKeepsTheStoredPage) {
    settings.FullSet(L"Gone");
    Document doc(L"options", [](Document&) { return 0; });
    doc.ExchangeSettings(0);
    RunOptions(doc, [](WindowDriver&, HWND frame) {
        EXPECT_EQ(0, SendMessageW(FindById(frame, CPrintContextText::CPropertyPage::kIdPaper), CB_GETCOUNT, 0, 0));
    });
    EXPECT_STREQ(L"125", settings.Find(L"Width"));
    EXPECT_STREQ(L"71", settings.Find(L"Height"));
}

}  // namespace
