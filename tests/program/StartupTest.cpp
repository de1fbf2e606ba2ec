// Start-up and shut-down of the real Palvor.exe under Wine: which
// configuration file it takes, what it says when there is none or a table
// cannot be opened, the table files a fresh data folder gets, a second start,
// and which exchange files start-up clears.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "database/DatabaseFileDBF.h"
#include "foundation/Cp1250.h"
#include "tables/TableCatalogue.h"
#include "tests/support/PalvorProcess.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring WindowTitle(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

class Startup : public ::testing::Test {
protected:
    // A configuration whose folders lie in the scratch folder; extra lines are added as they stand.
    std::wstring WriteConfig(const std::wstring& path, const std::wstring& appName, const std::wstring& extra = L"") {
        std::wstring text = L"DeviceID;TEST01;\r\nAppName;" + appName + L";\r\nDataDir;" + DataDir() + L";\r\n" + extra;
        const std::string bytes = cp1250::Narrow(text.c_str());
        EXPECT_TRUE(WriteFileBytes(path, bytes.data(), bytes.size()));
        return path;
    }
    std::wstring DataDir() const { return dir.Path() + L"\\data\\"; }

    // Starts the program and waits for its main window.
    HWND StartShown(PalvorProcess& palvor, const std::wstring& argument, const std::wstring& folder) {
        EXPECT_TRUE(palvor.Start(argument, folder));
        HWND window = palvor.WaitForWindow(kMainWindowClass);
        EXPECT_TRUE(window) << "no main window";
        return window;
    }
    // Closing the main window at the login ends the program with 0.
    void CloseAndExpectZero(PalvorProcess& palvor) {
        palvor.CloseMainWindow();
        EXPECT_EQ(0, palvor.WaitForExit());
    }

    ScratchDir dir;
};

TEST_F(Startup, WithoutAConfigurationItSaysSoAndEnds) {
    PalvorProcess palvor;
    ASSERT_TRUE(palvor.Start(dir.File(L"none.txt"), dir.Path()));
    const PalvorProcess::Box box = palvor.AnswerMessageBox();
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(L"Nelze otevřít soubor konfigurace.", box.text);
    EXPECT_EQ(L"Palvor", box.caption);
    EXPECT_EQ(0, palvor.WaitForExit());
}

TEST_F(Startup, TheCommandLineWinsOverTheFileBesideTheProgram) {
    // A copy of the program with a configuration beside it.
    const std::wstring bin = dir.File(L"bin");
    ASSERT_TRUE(CreateDirectoryW(bin.c_str(), nullptr));
    const std::wstring exe = bin + L"\\Palvor.exe";
    ASSERT_TRUE(CopyFileW(PalvorExePath().c_str(), exe.c_str(), FALSE));
    WriteConfig(bin + L"\\PalvorCfg.txt", L"Vedle programu");
    const std::wstring given = WriteConfig(dir.File(L"given.txt"), L"Z příkazové řádky");

    const struct {
        std::wstring argument;
        const wchar_t* title;
    } cases[] = {
        {given, L"Z příkazové řádky"},
        {L"  " + given + L"\t ", L"Z příkazové řádky"},  // trimmed
        {L"", L"Vedle programu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.argument));
        PalvorProcess palvor;
        ASSERT_TRUE(palvor.Start(c.argument, dir.Path(), exe));
        HWND window = palvor.WaitForWindow(kMainWindowClass);
        ASSERT_TRUE(window);
        EXPECT_EQ(c.title, WindowTitle(window));
        CloseAndExpectZero(palvor);
    }
}

TEST_F(Startup, AFreshDataFolderGetsEveryTable) {
    const std::wstring config = WriteConfig(dir.File(L"PalvorCfg.txt"), L"Palvor");
    PalvorProcess palvor;
    ASSERT_TRUE(StartShown(palvor, config, dir.Path()));
    for (const CatalogueEntry& entry : g_tableCatalogue) {
        std::wstring file = DataDir() + cp1250::Widen(entry.fileName);
        EXPECT_TRUE(Exists(file)) << entry.fileName;
        const auto* dbf = dynamic_cast<const CDatabaseFileDBF*>(entry.table);
        if (dbf && dbf->HasMemoColumns()) {
            file.replace(file.size() - 4, 4, L".dbt");
            EXPECT_TRUE(Exists(file)) << entry.fileName << " has memo columns";
        }
    }
    CloseAndExpectZero(palvor);
}

TEST_F(Startup, ASecondStartRaisesTheFirstAndEnds) {
    const std::wstring config = WriteConfig(dir.File(L"PalvorCfg.txt"), L"Palvor");
    PalvorProcess first;
    HWND window = StartShown(first, config, dir.Path());
    ASSERT_TRUE(window);

    // Something else is in front when the second start comes.
    HWND other = CreateWindowExW(0, L"STATIC", L"jiný program", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(other);
    // Wine hands the focus over through the X server: wait until it has, or the late focus event of
    // this window could take the foreground back after the second start raised the first.
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == other; })) << "the other window never came to the front";
    PalvorProcess second;
    ASSERT_TRUE(second.Start(config, dir.Path()));
    EXPECT_EQ(0, second.WaitForExit());
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == window; })) << "the first start was not raised";
    DestroyWindow(other);
    CloseAndExpectZero(first);
}

TEST_F(Startup, ATableThatCannotBeOpenedIsNamedByItsPath) {
    const std::wstring config = WriteConfig(dir.File(L"PalvorCfg.txt"), L"Palvor");
    ASSERT_TRUE(CreateDirectoryW(DataDir().c_str(), nullptr));
    // A folder where the client table should be: no file can be opened there.
    ASSERT_TRUE(CreateDirectoryW((DataDir() + L"client.dbf").c_str(), nullptr));
    PalvorProcess palvor;
    ASSERT_TRUE(palvor.Start(config, dir.Path()));
    const PalvorProcess::Box box = palvor.AnswerMessageBox();
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(DataDir() + L"client.dbf", box.text);
    EXPECT_EQ(L"Nelze otevřít", box.caption);
    EXPECT_EQ(0, palvor.WaitForExit());
    EXPECT_FALSE(palvor.WaitForWindow(kMainWindowClass, 0));
    EXPECT_TRUE(Exists(DataDir() + L"user.dbf"));          // opened before it
    EXPECT_FALSE(Exists(DataDir() + L"ContactPerson.dbf"));  // never reached
}

TEST_F(Startup, StartUpClearsTheExchangeFoldersOnly) {
    // The program runs in a folder of drive C: whose top folder holds a file
    // too; neither may go, although the work folders are not configured.
    const std::wstring current = L"C:\\palvor_startup_current";
    CreateDirectoryW(current.c_str(), nullptr);
    const std::wstring canaries[] = {L"C:\\palvor_startup_canary.txt", current + L"\\canary.txt"};
    for (const std::wstring& canary : canaries) ASSERT_TRUE(WriteFileBytes(canary, "x", 1));

    const std::wstring upload = dir.File(L"upload");
    ASSERT_TRUE(CreateDirectoryW(upload.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((upload + L"\\kept").c_str(), nullptr));
    for (const wchar_t* name : {L"\\data.id", L"\\CLI.txt", L"\\a.qarc"})
        ASSERT_TRUE(WriteFileBytes(upload + name, "x", 1));
    // UploadDir is set, its work folder is not; there is no DownloadDir at all.
    const std::wstring config = WriteConfig(dir.File(L"PalvorCfg.txt"), L"Palvor", L"UploadDir;" + upload + L"\\;\r\n");

    PalvorProcess palvor;
    ASSERT_TRUE(StartShown(palvor, config, current));
    for (const wchar_t* name : {L"\\data.id", L"\\CLI.txt", L"\\a.qarc"}) EXPECT_FALSE(Exists(upload + name)) << name;
    EXPECT_TRUE(Exists(upload + L"\\kept"));  // folders stay
    for (const std::wstring& canary : canaries) {
        EXPECT_TRUE(Exists(canary));
        DeleteFileW(canary.c_str());
    }
    RemoveDirectoryW(current.c_str());
    CloseAndExpectZero(palvor);
}

}  // namespace
