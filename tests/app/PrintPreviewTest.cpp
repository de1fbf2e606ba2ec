// The preview of a printout: the rendered text shown in its view, and the
// e-mail command: the body rendered 90 characters wide lands in the message
// store, the paper width comes back afterwards, and a store that matches
// nothing is reported and sends nothing.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/PrintPreview.h"
#include "foundation/GarbageCollector.h"
#include "platform/Mapi.h"
#include "tests/app/PrintFixtures.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/WindowDriver.h"

namespace {

using printfixtures::Document;

// Each fixture test opens a real preview window and works it from a script: DriveWhile runs
// Preview while its second function finds the windows, fills them in and closes them. SetUp points
// the print folder, the settings and the mail store at a scratch directory through process-wide
// hooks and environment variables, so it has to run before a Document is built, and TearDown has
// to undo it. What happened is then judged from outside: by the files in the outboxes, the
// settings written back, the message boxes recorded and the document's own fields. The font test
// at the end needs none of this.
class PrintPreview : public ::testing::Test {
protected:
    void SetUp() override {
        // The print folder is only named here, while the mail folder is created below before the
        // store variable points to it.
        printfixtures::g_printDir = dir.Path() + L"\\print";
        g_pfnPrintConfigValue = &printfixtures::ConfigFolders;
        SetFormSettings(&settings);
        settings.FullSet();
        CreateDirectoryW((dir.Path() + L"\\mail").c_str(), nullptr);
        SetEnvironmentVariableW(mapi::kStoreRootVariable, (dir.Path() + L"\\mail").c_str());
        // Two stores are offered. With no EMailAccount set, the first test expects its mail in
        // Outlook, the entry with the star.
        SetEnvironmentVariableW(mapi::kStoreListVariable, L"Outlook*;Firma");
    }
    void TearDown() override {
        SetEnvironmentVariableW(mapi::kStoreRootVariable, nullptr);
        SetEnvironmentVariableW(mapi::kStoreListVariable, nullptr);
        // The settings object is a member of the fixture and dies with it, so the global pointer
        // must be cleared first.
        SetFormSettings(nullptr);
        g_pfnPrintConfigValue = nullptr;
        g_garbageCollector.Collect(-1);
    }
    // The files in a store's outbox.
    int OutboxCount(const wchar_t* store) {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((dir.Path() + L"\\mail\\" + store + L"\\Outbox\\*.txt").c_str(), &data);
        // An outbox that does not exist and one without text files both end here and count as 0.
        if (find == INVALID_HANDLE_VALUE) return 0;
        int count = 0;
        // FindFirstFileW has already delivered one file, so the count goes up before the next one
        // is asked for.
        do ++count;
        while (FindNextFileW(find, &data));
        FindClose(find);
        return count;
    }
    // Opens the preview, checks its text and sends it by e-mail to the recipient.
    void PreviewAndMail(Document& doc) {
        // Starts as a failure, so the S_OK expected at the end can only come from Preview.
        HRESULT result = E_FAIL;
        DriveWhile([&] { result = doc.Preview(nullptr); },
                   [&] {
                       WindowDriver driver;
                       HWND preview = driver.WaitForWindow(nullptr, L"Náhled tisku");
                       ASSERT_NE(nullptr, preview);
                       HWND view = driver.FindChild(preview, L"Edit");
                       ASSERT_NE(nullptr, view);
                       EXPECT_NE(std::wstring::npos, driver.Text(view).find(L"Příliš žluťoučký kůň")) << "the text file, in Czech";
                       // Posting returns at once, which leaves the script free to fill in the mail
                       // window that this command opens.
                       PostMessageW(preview, WM_COMMAND, CPrintContextText::CFormPreview::kCmdEMail, 0);
                       HWND mail = driver.WaitForWindow(nullptr, L"Odeslat E-Mail");
                       ASSERT_NE(nullptr, mail);
                       // The blanks around the recipient are deliberate: the first test expects
                       // the message to carry it without them.
                       driver.SetText(driver.Child(mail, CPrintContextText::CFormEMail::kIdRecipient), L"  novak@example.cz ");
                       driver.SetText(driver.Child(mail, CPrintContextText::CFormEMail::kIdSubject), L"Objednávka");
                       driver.PostClick(driver.Child(mail, IDOK));
                       ASSERT_TRUE(driver.WaitUntilGone(mail));
                       // The body is laid out 90 wide and the paper 125. The outcome of this wait
                       // is not checked here; the first test compares the width itself once the
                       // preview has closed.
                       driver.WaitUntil([&] { return doc.m_width == 125; });
                       PostMessageW(preview, WM_COMMAND, IDCANCEL, 0);
                       driver.WaitUntilGone(preview);
                   },
                   30000);
        // Holds for both callers: even when no store takes the mail, the preview itself must end
        // with S_OK.
        EXPECT_EQ(S_OK, result);
    }

    ScratchDir dir;
    printfixtures::MemorySettings settings;
    MessageBoxRecorder boxes;
};

// Draws one page of two lines, since returning 0 ends the document. The 120 x's are longer than
// the line of either layout, so the place where they are cut shows which width was in force.
Document::PageFn LongLine() {
    return [](Document& d) {
        d.PutText(L"Příliš žluťoučký kůň", d.m_line++, d.m_leftMargin, -1, L'L');
        d.PutText(std::wstring(120, L'x').c_str(), d.m_line++, d.m_leftMargin, -1, L'L');
        return 0;
    };
}

TEST_F(PrintPreview, TheMailCarriesTheTextAtItsOwnWidth) {
    Document doc(L"mail", LongLine());
    PreviewAndMail(doc);
    // Must stop the test on failure, because the search below simply takes the first file it
    // finds.
    ASSERT_EQ(1, OutboxCount(L"Outlook"));
    EXPECT_TRUE(boxes.Shown().empty());
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir.Path() + L"\\mail\\Outlook\\Outbox\\*.txt").c_str(), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    // The file's name stays in data after the search handle is closed.
    FindClose(find);
    const std::vector<unsigned char> bytes = ReadFileBytes(dir.Path() + L"\\mail\\Outlook\\Outbox\\" + data.cFileName);
    // The two leading bytes are skipped and the rest is read as wide characters of two bytes each,
    // hence the halved length.
    const std::wstring message(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_NE(std::wstring::npos, message.find(L"To: novak@example.cz")) << "the recipient trimmed";
    EXPECT_NE(std::wstring::npos, message.find(L"Subject: Objednávka"));
    // 90 characters less the margins of 18: 54 x's, where the paper holds 89.
    EXPECT_NE(std::wstring::npos, message.find(std::wstring(18, L' ') + std::wstring(54, L'x') + L"\r\n"));
    // The paper layout would leave a run of 89 x's, which contains 55 in a row, so this rules out
    // that layout anywhere in the message.
    EXPECT_EQ(std::wstring::npos, message.find(std::wstring(55, L'x')));
    EXPECT_STREQ(L"125", settings.Find(L"Width")) << "the paper's width is stored back, not 90";
    EXPECT_EQ(125, doc.m_width);
}

TEST_F(PrintPreview, AStoreThatMatchesNothingWarnsAndSendsNothing) {
    // Matches neither Outlook nor Firma. It is set after SetUp has filled the settings and before
    // the document is built.
    settings.Printing(L"EMailAccount", L"Nikdo");
    Document doc(L"mail", LongLine());
    PreviewAndMail(doc);
    EXPECT_EQ(0, OutboxCount(L"Outlook"));
    EXPECT_EQ(0, OutboxCount(L"Firma"));
    // Exactly one box, and an assertion, because the lines below index the first entry.
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_NE(std::wstring::npos, boxes.Shown()[0].text.find(L"Sending the message failed")) << boxes.Shown()[0].text;
    EXPECT_EQ(L"Warning", boxes.Shown()[0].caption);
}

// New options from the preview: the text is laid out again with them and shown.
TEST_F(PrintPreview, NewOptionsRedrawTheText) {
    // The options window uses these control classes, which must be registered before it is
    // created; the other tests never open it.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    Document doc(L"options", LongLine());
    HRESULT result = E_FAIL;
    DriveWhile([&] { result = doc.Preview(nullptr); },
               [&] {
                   WindowDriver driver;
                   HWND preview = driver.WaitForWindow(nullptr, L"Náhled tisku");
                   ASSERT_NE(nullptr, preview);
                   HWND view = driver.FindChild(preview, L"Edit");
                   // The first layout puts 18 blanks before the text, the same margin that the
                   // mail test counts with.
                   EXPECT_NE(std::wstring::npos, driver.Text(view).find(std::wstring(18, L' ') + L"Příliš"));
                   PostMessageW(preview, WM_COMMAND, CPrintContextText::CFormPreview::kCmdOptions, 0);
                   HWND frame = driver.WaitForWindow(nullptr, L"Nastavení");
                   ASSERT_NE(nullptr, frame);
                   // The frame can be found before its page has its controls, so the script waits
                   // for the edit field before writing to it.
                   ASSERT_TRUE(driver.WaitUntil([&] { return FindById(frame, 1065) != nullptr; }));
                   driver.SetText(FindById(frame, 1065), L"0");  // the left margin
                   PostMessageW(frame, WM_COMMAND, IDOK, 0);
                   ASSERT_TRUE(driver.WaitUntilGone(frame));
                   // A line end directly before the word means no blanks are left in front of it.
                   // The first layout cannot match, as its 18 blanks stand in between.
                   EXPECT_TRUE(driver.WaitUntil([&] { return driver.Text(view).find(L"\r\nPříliš") != std::wstring::npos; }))
                       << "the text without its left margin";
                   PostMessageW(preview, WM_COMMAND, IDCANCEL, 0);
                   driver.WaitUntilGone(preview);
               },
               30000);
    EXPECT_EQ(S_OK, result);
    EXPECT_EQ(0, doc.m_leftMargin);
}

// Negative heights ask GDI for a character height instead of a cell height. The values fit 8
// points at 96 dots per inch, 10.67 pixels, times 1, 1.5 and 1.25 with the fraction dropped: 10,
// 16 and 13.
TEST(PreviewFont, HeightGrowsWithHalfTheScaling) {
    EXPECT_EQ(-10, PreviewFontHeight(8, 100));
    EXPECT_EQ(-16, PreviewFontHeight(8, 200));
    EXPECT_EQ(-13, PreviewFontHeight(8, 150));
}

}  // namespace
