// Printing for real: a document sent through the GDI printer channel to the
// test run's PDF queue comes back from the PDF with its lines, its page
// breaks and its Czech letters.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/PrintContextText.h"
#include "foundation/GarbageCollector.h"
#include "tests/app/PrintFixtures.h"

namespace {

using printfixtures::Document;

// Prints a two-page document to a real queue and reads the resulting PDF back as text through
// shell commands on the host. The queue's folder comes from an environment variable; an unset or
// overlong value gives an empty string, which stops the test before anything is deleted. The order
// matters: old PDFs go first, then Print runs, then PrintedText polls until the job is done. The
// text is finally split at the form feed and each page is checked by itself.
std::string PdfFolder() {
    char buffer[1024] = {};
    const DWORD n = GetEnvironmentVariableA("PALVOR_PDF_DIR", buffer, sizeof buffer);
    return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

// The text of the first PDF the queue writes, once the job is done; empty after a minute without one.
std::string PrintedText(const std::string& folder) {
    std::string text;
    // Tries 120 times, half a second apart. A file counts only when the queue lists no jobs and a
    // trial conversion succeeds, so a PDF still being written is not taken for the result.
    RunHostCommand("for i in $(seq 120); do f=$(ls '" + folder +
                       "'/*.pdf 2>/dev/null | head -n1); if [ -n \"$f\" ] && [ -z \"$(lpstat -o 2>/dev/null)\" ] && "
                       "pdftotext -layout \"$f\" /dev/null 2>/dev/null; then pdftotext -layout \"$f\" -; exit 0; fi; "
                       "sleep 0.5; done; exit 1",
                   &text);
    return text;
}

TEST(PrinterChannel, ADocumentPrintedToThePdfQueue) {
    const std::string folder = PdfFolder();
    ASSERT_FALSE(folder.empty()) << "the test run names the PDF queue's folder";
    // PrintedText takes the first PDF in the folder, so one left from an earlier run would be read
    // instead of this one.
    ASSERT_EQ(0, RunHostCommand("rm -f '" + folder + "'/*.pdf"));
    ScratchDir dir;
    printfixtures::g_printDir = dir.Path();
    g_pfnPrintConfigValue = &printfixtures::ConfigFolders;
    printfixtures::MemorySettings settings;
    settings.FullSet(L"PDF");
    SetFormSettings(&settings);

    Document doc(L"pdf", [](Document& d) {
        if (d.m_page == 1) {
            d.PutText(L"Příliš žluťoučký kůň úpěl ďábelské ódy", d.m_line++, d.m_leftMargin, -1, L'L');
            d.PutText(L"Řádek 2: ČŠŽŘĎŤŇ", d.m_line++, d.m_leftMargin, -1, L'L');
        } else {
            d.PutText(L"Druhá strana", d.m_line++, d.m_leftMargin, -1, L'L');
        }
        d.PrintPageFooter(-1, L"");
        // Page 1 returns 1 and asks for another page; page 2 returns 0 and ends the document.
        return d.m_page < 2 ? 1 : 0;
    });
    ASSERT_EQ(S_OK, doc.Print(nullptr, false));
    // The settings are a local object, so the global pointer is cleared as soon as printing no
    // longer needs it.
    SetFormSettings(nullptr);
    g_pfnPrintConfigValue = nullptr;

    const std::string text = PrintedText(folder);
    // pdftotext ends each page with a form feed, so the first one separates page 1 from the rest.
    const size_t pageBreak = text.find('\f');
    ASSERT_NE(std::string::npos, pageBreak) << text;
    const std::string page1 = text.substr(0, pageBreak);
    const std::string page2 = text.substr(pageBreak + 1);
    EXPECT_NE(std::string::npos, page1.find("Příliš žluťoučký kůň úpěl ďábelské ódy")) << page1;
    EXPECT_NE(std::string::npos, page1.find("Řádek 2: ČŠŽŘĎŤŇ")) << page1;
    EXPECT_NE(std::string::npos, page1.find("Strana 1")) << page1;
    // If the first text were absent, find would give npos, the largest value, and this comparison
    // would fail too.
    EXPECT_LT(page1.find("Příliš"), page1.find("Řádek 2")) << "the lines in their order";
    EXPECT_NE(std::string::npos, page2.find("Druhá strana")) << page2;
    EXPECT_NE(std::string::npos, page2.find("Strana 2")) << page2;
    EXPECT_EQ(std::string::npos, page2.find("Příliš")) << "the page break where the text file has it";
    g_garbageCollector.Collect(-1);
}

}  // namespace
