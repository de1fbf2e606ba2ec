// "Tisk ze souboru" in its window: the chosen text file printed into the
// print folder's text file and previewed (long lines wrapped at the
// printable width, blank lines dropped, accented letters plain, a last line
// without a line feed kept), margins as wide as the page still ending, an
// unreadable file named in the message, and a cancelled choice; the form
// closes after each.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "reports/FormReport.h"
#include "tests/app/PrintFixtures.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

std::wstring g_chosen;  // what the open-file dialog answers; empty: cancelled
int g_dialogs = 0;
BOOL ChooseFile(OPENFILENAMEW* ofn) {
    ++g_dialogs;
    if (g_chosen.empty()) return FALSE;
    std::wcsncpy(ofn->lpstrFile, g_chosen.c_str(), ofn->nMaxFile - 1);
    return TRUE;
}

class PrintFile : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        printfixtures::g_printDir = data.Dir().Path() + L"\\print";
        g_pfnPrintConfigValue = &printfixtures::ConfigFolders;
        SetFormSettings(&settings);
        settings.FullSet();
        // 116 characters less the margins of 18 on either side: lines of 80.
        settings.Printing(L"Width", L"116");
        g_pfnRunPrintPreview = &printfixtures::CountPreview;
        seams::Current().openFileDialog = ChooseFile;
        g_chosen.clear();
        g_dialogs = printfixtures::g_previews = 0;
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        for (CFormWnd* form : {static_cast<CFormWnd*>(&g_formReport), static_cast<CFormWnd*>(&frame)})
            if (form->m_hWnd) DestroyWindow(form->m_hWnd);
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        seams::Current().openFileDialog = seams::Win32().openFileDialog;
        SetFormSettings(nullptr);
        g_pfnPrintConfigValue = nullptr;
        g_pfnRunPrintPreview = nullptr;
    }

    // A file of these Windows-1250 bytes in the scratch folder, as the dialog's answer.
    void Choose(const std::string& bytes) {
        g_chosen = data.File(L"chosen.txt");
        ASSERT_TRUE(WriteFileBytes(g_chosen, bytes.data(), bytes.size()));
    }
    // Opens the form and waits until it has asked for the file and closed again.
    void Print() {
        ASSERT_EQ(1, frame.Navigate(&g_formReport, 0, nullptr));
        EXPECT_TRUE(WaitFor([this] { return g_dialogs == 1 && g_activeForm == &frame; }))
            << "the form did not ask for the file and close";
        EXPECT_FALSE(IsWindowVisible(g_formReport.m_hWnd));
    }
    // The printed lines below the top margin, without the left margin's blanks and the padding.
    std::vector<std::string> Printed() {
        std::vector<std::string> lines;
        for (const std::string& line : printfixtures::Lines(printfixtures::FileText(printfixtures::g_printDir + L"\\form_report.txt"))) {
            const std::string text = printfixtures::Trimmed(line);
            if (!text.empty()) lines.push_back(text.substr(std::min<size_t>(18, text.find_first_not_of(' '))));
        }
        return lines;
    }

    SalesData data;
    printfixtures::MemorySettings settings;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
};

TEST_F(PrintFile, LinesWrapAtTheWidthBlankLinesGoLettersArePlainAndTheLastLineStays) {
    const std::string longLine = std::string(80, 'a') + std::string(80, 'b') + std::string(40, 'c');
    // "Příliš žluťoučký kůň" in Windows-1250.
    const std::string czech = "P\xF8\xED" "li\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2";
    Choose(longLine + "\r\n\r\n\n" + czech + "\r\nkonec");
    Print();
    EXPECT_EQ(1, printfixtures::g_previews);
    EXPECT_EQ((std::vector<std::string>{std::string(80, 'a'), std::string(80, 'b'), std::string(40, 'c'),
                                        "Prilis zlutoucky kun", "konec"}),
              Printed());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(PrintFile, MarginsAsWideAsThePageStillEndThePrintout) {
    // Left and right margins of 58 characters each (95 twips a character) on a page 116 wide.
    settings.Printing(L"Margins", L"86150000a005000086150000a0050000");
    // Three lines of 50 characters, one character per output line: 150 lines, 56 to a page.
    Choose(std::string(50, 'x') + "\n" + std::string(50, 'y') + "\n" + std::string(50, 'z'));
    Print();
    EXPECT_EQ(1, printfixtures::g_previews);
    const std::string text = printfixtures::FileText(printfixtures::g_printDir + L"\\form_report.txt");
    EXPECT_EQ(3, std::count(text.begin(), text.end(), '\f'));
}

TEST_F(PrintFile, AnUnreadableFileIsNamedAndACancelledChoicePrintsNothing) {
    g_chosen = data.File(L"missing.txt");
    Print();
    const std::vector<ShownMessageBox>& shown = boxes.Shown();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(L"Soubor (" + g_chosen + L") neni dostupny.", shown[0].text);
    EXPECT_EQ(L"Palvor", shown[0].caption);
    EXPECT_EQ(0, printfixtures::g_previews);

    boxes.Clear();
    g_chosen.clear();
    g_dialogs = 0;
    Print();
    EXPECT_EQ(0, printfixtures::g_previews);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
