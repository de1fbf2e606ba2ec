// Backup and restore of the device: the data folder and the program's
// registry tree in one enciphered archive, and a restore that changes
// nothing unless the whole backup read back intact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "database/CommitJournal.h"
#include "exchange/FormDataXchg.h"
#include "exchange/XchgProgramHooks.h"
#include "foundation/Context.h"
#include "foundation/Seams.h"
#include "platform/ScopedWin.h"
#include "tables/DbfConfig.h"
#include "tests/exchange/XchgTestKit.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestFiles.h"

namespace {

// Exit codes handed to the postQuit seam. A list lets a test tell no quit, one quit and repeated
// quits apart.
std::vector<int> g_quits;
void RecordQuit(int code) { g_quits.push_back(code); }
int g_programClosed = 0;
std::wstring g_chosenFile;
// Plays the open dialog: an empty g_chosenFile means the person cancelled, otherwise the path goes
// into the caller's buffer.
BOOL ChooseFile(OPENFILENAMEW* ofn) {
    if (g_chosenFile.empty()) return FALSE;
    wcsncpy(ofn->lpstrFile, g_chosenFile.c_str(), ofn->nMaxFile - 1);
    return TRUE;
}

// Everything below the program key: "key\value" -> type and bytes.
using RegistryDump = std::map<std::wstring, std::pair<DWORD, std::vector<BYTE>>>;
// Walks one key, first its values, then its subkeys by recursion. The root path is empty, so the
// Order value of Forms\x is stored under "\Forms\x\Order". Either loop ends at the first result
// other than success, which is how the end of the enumeration is told.
void DumpKey(HKEY key, const std::wstring& path, RegistryDump& out) {
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD nameLength = 512, type = 0, size = 0;
        // Called without a data buffer, this only yields the name, type and size, so the vector
        // can be sized for the second call.
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        std::vector<BYTE> data(size);
        // The length is both input and output: after the first call it holds the length of the
        // name found, too small to take the same name with its terminator again.
        nameLength = 512;
        RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &size);
        out[path + L"\\" + name] = {type, data};
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD nameLength = 512;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        ScopedRegKey sub;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, sub.Receive()) == ERROR_SUCCESS)
            DumpKey(sub.Get(), path + L"\\" + name, out);
    }
}
// A program key that cannot be opened gives an empty map, so a deleted tree compares as one
// without values.
RegistryDump ProgramRegistry() {
    RegistryDump out;
    ScopedRegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kProgramRegistryKey, 0, KEY_READ, key.Receive()) == ERROR_SUCCESS)
        DumpKey(key.Get(), L"", out);
    return out;
}

// Every file below a folder: relative name -> bytes and last-write time.
struct FileState {
    std::vector<unsigned char> bytes;
    uint64_t time;
    // Needed for comparing whole FolderDump maps with ==. The time counts as well, so a file
    // rewritten with the same bytes still shows as changed.
    bool operator==(const FileState& o) const { return bytes == o.bytes && time == o.time; }
};
using FolderDump = std::map<std::wstring, FileState>;
// Lists files recursively. The folder ends with a backslash and relative is empty or ends with one
// too, since the parts are simply joined. Directories get no entry of their own, so an empty
// subfolder leaves no trace in the dump.
void DumpFolder(const std::wstring& folder, const std::wstring& relative, FolderDump& out) {
    WIN32_FIND_DATAW find;
    HANDLE h = FindFirstFileW((folder + relative + L"*").c_str(), &find);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        // Following these two entries would make the recursion go round in the same folder without
        // end.
        if (!wcscmp(find.cFileName, L".") || !wcscmp(find.cFileName, L"..")) continue;
        const std::wstring name = relative + find.cFileName;
        if (find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            DumpFolder(folder, name + L"\\", out);
            continue;
        }
        out[name] = {ReadFileBytes(folder + name),
                     uint64_t(find.ftLastWriteTime.dwHighDateTime) << 32 | find.ftLastWriteTime.dwLowDateTime};
    } while (FindNextFileW(h, &find));
    FindClose(h);
}

// Sets only the last-write time, to 10:20:30 UTC on the given day. The zero after the month is the
// day of the week, which SystemTimeToFileTime ignores.
void SetWriteTime(const std::wstring& path, WORD year, WORD month, WORD day) {
    ScopedFile file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    SYSTEMTIME st = {year, month, 0, day, 10, 20, 30, 0};
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    SetFileTime(file.Get(), nullptr, nullptr, &ft);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Builds a device with three files, a configuration and a filled program key, all in scratch
// places. Quitting, closing the program and choosing a file go through replaceable hooks, so a
// test can run a whole restore and then count what it asked for.
class XchgBackup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hive.Overridden());
        seams::Current().postQuit = RecordQuit;
        seams::Current().openFileDialog = ChooseFile;
        ExchangeProgramHooks().closeProgram = [] { ++g_programClosed; };
        g_quits.clear();
        g_programClosed = 0;
        // Kept with its final backslash, so the tests can append file names directly.
        m_data = m_dir.File(L"data") + L"\\";
        CreateDirectoryW(m_dir.File(L"data").c_str(), nullptr);
        CreateDirectoryW((m_data + L"memo").c_str(), nullptr);
        const auto a = PatternBytes(3000, 1), b = PatternBytes(70000, 2), c = PatternBytes(10, 3);
        ASSERT_TRUE(WriteFileBytes(m_data + L"clients.dbf", a.data(), a.size()));
        ASSERT_TRUE(WriteFileBytes(m_data + L"clients.fpt", b.data(), b.size()));
        ASSERT_TRUE(WriteFileBytes(m_data + L"memo\\note.txt", c.data(), c.size()));
        // Fixed dates in the past: a restore that wrote the bytes but not the times would leave
        // today's date and fail the comparison.
        SetWriteTime(m_data + L"clients.dbf", 2014, 12, 22);
        SetWriteTime(m_data + L"clients.fpt", 2015, 1, 2);
        SetWriteTime(m_data + L"memo\\note.txt", 2015, 3, 4);

        // The password the configuration gives stands in when the registry has none (an emptied device).
        const std::wstring text = L"DeviceID;DEV001;\r\nDataOption;0;heslo;\r\nDataDir;" + m_data + L";\r\n";
        const std::string bytes(text.begin(), text.end());
        ASSERT_TRUE(WriteFileBytes(m_dir.File(L"PalvorCfg.txt"), bytes.data(), bytes.size()));
        ASSERT_EQ(S_OK, m_config.Open(m_dir.File(L"PalvorCfg.txt").c_str(), -1));
        SetExchangeConfiguration(&m_config);

        XchgSettings settings;
        // Differs from the DEV001 of the configuration. A restored DEV042 can therefore only have
        // come from the backup, not from the fallback.
        settings.deviceId = L"DEV042";
        settings.password = L"heslo";
        settings.host = L"127.0.0.1";
        settings.useRas = L'0';
        ASSERT_TRUE(settings.Save());
        ScopedRegKey forms;
        // A key outside the exchange settings, which shows that the backup covers the program's
        // tree below it and not just those settings.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kProgramRegistryKey) + L"\\Forms\\x").c_str(),
                                                 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, forms.Receive(), nullptr));
        const DWORD order = 7;
        RegSetValueExW(forms.Get(), L"Order", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&order), sizeof order);
    }
    void TearDown() override {
        SetExchangeConfiguration(nullptr);
        m_config.Close();
        seams::Current() = seams::Win32();
        // A default-constructed set of hooks drops the counting lambda, so it does not act in
        // later tests.
        ExchangeProgramHooks() = XchgProgramHooks();
    }
    // Runs the Python reader on the host and returns its output. The script is found under
    // PALVOR_TEST_SOURCE, or the current folder when that is unset. The result of the command is
    // not checked here: if the reader fails, the expected parts are missing from the text and the
    // caller's checks print it.
    std::string Decode(const std::wstring& backup, const char* password) {
        const char* source = std::getenv("PALVOR_TEST_SOURCE");
        std::string out;
        RunHostCommand(std::string("/usr/bin/python3 '") + (source ? source : ".") + "/tools/server/read_backup.py' '" +
                           UnixPathOf(backup) + "' '" + password + "'",
                       &out);
        return out;
    }
    // Comparing this whole list catches an extra message as well as a missing one.
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> texts;
        for (const auto& box : boxes.Shown()) texts.push_back(box.text);
        return texts;
    }

    PrivateUserHive hive;
    ScratchDir m_dir;
    std::wstring m_data;
    CDbfConfig m_config;
    CFormDataXchg form;
    MessageBoxRecorder boxes;
};

const wchar_t kBackupDone[] = L"Záloha dat a registrů proběhla v pořádku.";
const wchar_t kRestoreDone[] = L"Obnova dat a registrů proběhla v pořádku.";
const wchar_t kRestoreFailed[] = L"Obnova dat a registrů skončila s chybou.";

// Reads the archive with the separate Python reader instead of the program's own restore, so an
// error made alike in writing and reading would still show.
TEST_F(XchgBackup, ABackupHoldsTheDataFolderAndTheProgramKeyAsTheServerCodecReadsThem) {
    const std::wstring backup = m_dir.File(L"Palvor.bkp");
    ASSERT_TRUE(form.BackupData(backup.c_str()));
    EXPECT_EQ(std::vector<std::wstring>{kBackupDone}, Texts());
    EXPECT_EQ(UINT(MB_OK | MB_ICONINFORMATION), boxes.Shown()[0].type);
    const std::string decoded = Decode(backup, "heslo");
    EXPECT_TRUE(Contains(decoded, R"("magic": 12345678)")) << decoded;
    EXPECT_TRUE(Contains(decoded, R"("rest": 0)")) << decoded;
    FolderDump files;
    DumpFolder(m_data, L"", files);
    for (const auto& [name, state] : files) {
        // The reader lists a subfolder's files by bare name. "memo\note.txt" becomes "note.txt";
        // without a backslash find_last_of gives npos, npos + 1 wraps to 0 and the whole name is
        // kept.
        const std::wstring leaf = name.substr(name.find_last_of(L'\\') + 1);
        EXPECT_TRUE(Contains(decoded, R"({"name": ")" + Narrow(leaf) + R"(", "size": )" +
                                          std::to_string(state.bytes.size()) + R"(, "time": )" +
                                          std::to_string(state.time) + "}"))
            << Narrow(name) << "\n" << decoded;
    }
    EXPECT_TRUE(Contains(decoded, R"({"folder": [{"name": "note.txt")")) << decoded;
    // The exchange settings travel along: the device ID in clear, the password as the registry keeps it.
    EXPECT_TRUE(Contains(decoded, R"("DeviceID": [1, ")")) << decoded;
    // The number before the bytes is the registry type: 3 is REG_BINARY, while the device ID above
    // has 1, REG_SZ.
    EXPECT_TRUE(Contains(decoded, R"("Passwd": [3, ")")) << decoded;
    // Type 4 is REG_DWORD, and the value 7 is held low byte first, hence 07000000.
    EXPECT_TRUE(Contains(decoded, R"("Order": [4, "07000000"])")) << decoded;

    // A backup that cannot be written is reported and leaves nothing.
    boxes.Forget();
    // The folder "missing" does not exist, so the archive cannot be created there.
    const std::wstring nowhere = m_dir.File(L"missing\\Palvor.bkp");
    EXPECT_FALSE(form.BackupData(nowhere.c_str()));
    EXPECT_EQ(std::vector<std::wstring>{L"Záloha dat a registrů skončila s chybou."}, Texts());
}

// Deletes the backed-up files and the whole program key, restores, and compares with dumps taken
// before. The password needed to open the archive then has to come from the configuration.
TEST_F(XchgBackup, ARestoreIntoAnEmptiedDeviceBringsBackFilesTimesAndValuesAndQuits) {
    const std::wstring backup = m_dir.File(L"Palvor.bkp");
    ASSERT_TRUE(form.BackupData(backup.c_str()));
    FolderDump filesBefore;
    DumpFolder(m_data, L"", filesBefore);
    const RegistryDump registryBefore = ProgramRegistry();
    ASSERT_EQ(3u, filesBefore.size());

    // Only the files go; the memo folder itself stays.
    for (const auto& [name, state] : filesBefore) DeleteFileW((m_data + name).c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, kProgramRegistryKey);
    // A file the backup does not hold stays.
    ASSERT_TRUE(WriteFileBytes(m_data + L"new.dbf", "n", 1));
    // A leftover beside the backup, which the restore is expected to have removed by the end.
    ASSERT_TRUE(WriteFileBytes(backup + L".$$1", "t", 1));
    boxes.Forget();
    g_chosenFile = backup;

    EXPECT_TRUE(form.RestoreData());
    EXPECT_EQ(std::vector<std::wstring>{kRestoreDone}, Texts());
    FolderDump filesAfter;
    DumpFolder(m_data, L"", filesAfter);
    EXPECT_EQ(4u, filesAfter.size());
    // Taken out of the map after it was counted as the fourth file, so that the rest can be
    // compared with the three of the backup.
    filesAfter.erase(L"new.dbf");
    EXPECT_TRUE(filesBefore == filesAfter);
    const RegistryDump registryAfter = ProgramRegistry();
    // Compared in one direction only: each value from before must be back with its type and bytes,
    // while values added by the restore would not fail the test.
    for (const auto& [name, value] : registryBefore) {
        auto found = registryAfter.find(name);
        ASSERT_TRUE(found != registryAfter.end()) << Narrow(name);
        EXPECT_TRUE(found->second == value) << Narrow(name);
    }
    // The restored settings read as they were written: the same device and password.
    XchgSettings settings;
    settings.Load();
    EXPECT_EQ(L"DEV042", settings.deviceId);
    EXPECT_EQ(L"heslo", settings.password);
    EXPECT_FALSE(FileExists(backup + L".$$1"));
    EXPECT_FALSE(FileExists(m_dir.File(L"data.restore")));
    // Exactly one quit, with code 0.
    EXPECT_EQ(std::vector<int>{0}, g_quits);
    EXPECT_EQ(1, g_programClosed);
}

// The files of the folder a file dialog with this filter lists, as its patterns ("*.a;*.b") match them.
std::vector<std::wstring> ListedBy(const wchar_t* filter, const std::wstring& folder) {
    std::vector<std::wstring> listed;
    if (!filter) return listed;
    // The filter is a display name, a zero, then the patterns, so stepping one past the name's
    // length lands on the patterns.
    const wchar_t* patterns = filter + wcslen(filter) + 1;  // after the filter's name
    std::wstring all(patterns);
    // For "*.a;*.b", 7 characters long, the first pass takes 0 to 3 and sets start to 4. The
    // second finds no semicolon, takes 4 to 7 and sets start to 8, which ends the loop.
    for (size_t start = 0; start <= all.size();) {
        size_t end = all.find(L';', start);
        if (end == std::wstring::npos) end = all.size();
        WIN32_FIND_DATAW find;
        HANDLE h = FindFirstFileW((folder + all.substr(start, end - start)).c_str(), &find);
        if (h != INVALID_HANDLE_VALUE) {
            do listed.push_back(find.cFileName);
            while (FindNextFileW(h, &find));
            FindClose(h);
        }
        start = end + 1;
    }
    return listed;
}

std::wstring g_dialogFolder;
std::vector<std::wstring> g_listedForSave, g_listedForOpen;
// The save dialog keeps the name it was given, in the test's folder.
BOOL SaveUnderGivenName(OPENFILENAMEW* ofn) {
    // Listed while the dialog is open, before the backup is written, so the new file cannot appear
    // in this list.
    g_listedForSave = ListedBy(ofn->lpstrFilter, g_dialogFolder);
    // The full path is built in a string of its own, because the proposed name is read from the
    // very buffer that is then overwritten.
    const std::wstring path = g_dialogFolder + ofn->lpstrFile;
    wcsncpy(ofn->lpstrFile, path.c_str(), ofn->nMaxFile - 1);
    return TRUE;
}
// The open dialog offers what its filter lists; the person picks Palvor.bkp when it is there.
BOOL OpenListedBackup(OPENFILENAMEW* ofn) {
    g_listedForOpen = ListedBy(ofn->lpstrFilter, g_dialogFolder);
    for (const std::wstring& name : g_listedForOpen)
        if (name == L"Palvor.bkp") {
            wcsncpy(ofn->lpstrFile, (g_dialogFolder + name).c_str(), ofn->nMaxFile - 1);
            return TRUE;
        }
    // When the filter does not list the default name the choice counts as cancelled, and the
    // restore in the test fails.
    return FALSE;
}

// Follows one person through both dialogs: the name proposed when saving must be among the files
// the open dialog's filter lists. Otherwise a backup made with the defaults could not be picked
// again.
TEST_F(XchgBackup, ABackupUnderTheDefaultNameIsOfferedForTheRestoreAndBringsBackWhatWasEdited) {
    g_dialogFolder = m_dir.Path() + L"\\";
    // One byte is enough, since this file only has to be listed and is not opened as a backup.
    ASSERT_TRUE(WriteFileBytes(g_dialogFolder + L"older.qarc", "q", 1));
    seams::Current().saveFileDialog = SaveUnderGivenName;
    seams::Current().openFileDialog = OpenListedBackup;
    form.ChooseAndBackup();
    ASSERT_TRUE(FileExists(g_dialogFolder + L"Palvor.bkp"));
    EXPECT_EQ(std::vector<std::wstring>{L"older.qarc"}, g_listedForSave);

    const auto before = ReadFileBytes(m_data + L"clients.dbf");
    ASSERT_TRUE(WriteFileBytes(m_data + L"clients.dbf", "edited", 6));
    EXPECT_TRUE(form.RestoreData());
    std::vector<std::wstring> listed = g_listedForOpen;
    // Sorting removes the dependence on the order of patterns and directory entries. The capital P
    // sorts before the small o.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ((std::vector<std::wstring>{L"Palvor.bkp", L"older.qarc"}), listed);
    EXPECT_EQ(before, ReadFileBytes(m_data + L"clients.dbf"));
    EXPECT_EQ((std::vector<std::wstring>{kBackupDone, kRestoreDone}), Texts());
}

// Tries a wrong password, a missing file and several cut lengths against one unchanged device.
// Each attempt must leave files, times and registry values as they were, report the failure once
// and still end the program.
TEST_F(XchgBackup, ARestoreThatCannotReadTheWholeBackupChangesNothing) {
    const std::wstring good = m_dir.File(L"good.bkp");
    ASSERT_TRUE(form.BackupData(good.c_str()));
    const auto whole = ReadFileBytes(good);
    // Makes sure that the cut lengths below, 40 bytes among them, really are shorter than the
    // backup.
    ASSERT_GT(whole.size(), 1000u);
    // The same device backed up under another exchange password.
    {
        XchgSettings other;
        other.Load();
        other.password = L"jine";
        ASSERT_TRUE(other.Save());
        ASSERT_TRUE(form.BackupData(m_dir.File(L"other.bkp").c_str()));
        // The usual password has to be back before the restores, or the file made under the other
        // one would open.
        other.password = L"heslo";
        ASSERT_TRUE(other.Save());
    }
    struct Case {
        std::string what;
        std::wstring file;
        size_t keep;  // bytes of the good backup the file keeps; 0: the file as it is
    };
    std::vector<Case> cases = {
        {"another password", m_dir.File(L"other.bkp"), 0},
        {"no such file", m_dir.File(L"missing.bkp"), 0},
    };
    // Cuts from near the start to the last byte. For a backup of 3000 bytes they would be 40,
    // 1000, 1500, 2700, 2988 and 2999.
    for (size_t keep : {size_t(40), whole.size() / 3, whole.size() / 2, whole.size() * 9 / 10, whole.size() - 12,
                        whole.size() - 1})
        cases.push_back({"cut to " + std::to_string(keep) + " bytes", m_dir.File(L"cut.bkp"), keep});

    // What the device holds now differs from the backup, so a partial restore would show.
    const auto changed = PatternBytes(500, 9);
    ASSERT_TRUE(WriteFileBytes(m_data + L"clients.dbf", changed.data(), changed.size()));
    ScopedRegKey forms;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, (std::wstring(kProgramRegistryKey) + L"\\Forms\\x").c_str(),
                                           0, KEY_SET_VALUE, forms.Receive()));
    // The backup holds 7 here, so a restore that reached the registry would turn the 8 back.
    const DWORD order = 8;
    RegSetValueExW(forms.Get(), L"Order", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&order), sizeof order);
    FolderDump filesBefore;
    DumpFolder(m_data, L"", filesBefore);
    const RegistryDump registryBefore = ProgramRegistry();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cut cases share one file name, so the file is written anew for each. A keep of 0
        // leaves the named file, or its absence, alone.
        if (c.keep) {
            ASSERT_TRUE(WriteFileBytes(c.file, whole.data(), c.keep));
        }
        boxes.Forget();
        g_quits.clear();
        g_chosenFile = c.file;
        EXPECT_FALSE(form.RestoreData());
        EXPECT_EQ(std::vector<std::wstring>{kRestoreFailed}, Texts());
        // The check on the texts does not stop the test, so an empty list must not be indexed
        // here.
        if (!boxes.Shown().empty()) {
            EXPECT_EQ(UINT(MB_OK | MB_ICONERROR), boxes.Shown()[0].type);
        }
        FolderDump filesAfter;
        DumpFolder(m_data, L"", filesAfter);
        EXPECT_TRUE(filesBefore == filesAfter);
        EXPECT_TRUE(registryBefore == ProgramRegistry());
        EXPECT_FALSE(FileExists(m_dir.File(L"data.restore")));
        // The program ends whatever came of the restore.
        EXPECT_EQ(std::vector<int>{0}, g_quits);
    }

    // Cancelling the choice restores nothing and keeps the program running.
    g_chosenFile.clear();
    g_quits.clear();
    boxes.Forget();
    EXPECT_FALSE(form.RestoreData());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(g_quits.empty());
}

// Writes a dump back to disk. The subfolders must already exist, and the time is set after the
// bytes because writing them changes it.
void PutBack(const std::wstring& folder, const FolderDump& dump) {
    for (const auto& [name, state] : dump) {
        ASSERT_TRUE(WriteFileBytes(folder + name, state.bytes.data(), state.bytes.size()));
        ScopedFile file(CreateFileW((folder + name).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        // Splits the 64-bit time again, low half first as FILETIME has it; the conversion to DWORD
        // drops the upper 32 bits.
        const FILETIME ft = {DWORD(state.time), DWORD(state.time >> 32)};
        ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &ft));
    }
}

// Keeps two full states, the old folder and the one saved in the backup. With one table held open
// the restore must end in exactly the old state, and once the table is released in exactly the
// saved one.
TEST_F(XchgBackup, ARestoreThatCannotReplaceOneFileLeavesTheOldFolderWhole) {
    FolderDump old;
    DumpFolder(m_data, L"", old);
    // The backup holds other contents of every file and one file more.
    for (const auto& [name, state] : old) {
        // Seven bytes longer and from another seed, so no file has the same size in both states;
        // clients.dbf, for one, goes from 3000 to 3007 bytes.
        const auto other = PatternBytes(state.bytes.size() + 7, 5);
        ASSERT_TRUE(WriteFileBytes(m_data + name, other.data(), other.size()));
    }
    ASSERT_TRUE(WriteFileBytes(m_data + L"new.txt", "new", 3));
    const std::wstring backup = m_dir.File(L"Palvor.bkp");
    ASSERT_TRUE(form.BackupData(backup.c_str()));
    FolderDump saved;
    DumpFolder(m_data, L"", saved);
    // With this file gone and the others put back, the folder is in the old state again before the
    // first restore.
    DeleteFileW((m_data + L"new.txt").c_str());
    PutBack(m_data, old);

    g_chosenFile = backup;
    {
        // Another program holds the table open for reading only: it cannot be replaced.
        ScopedFile held(CreateFileW((m_data + L"clients.dbf").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
        // Without a valid handle nothing would block the replacement and the expected failure
        // would prove nothing.
        ASSERT_TRUE(held.IsValid());
        boxes.Forget();
        EXPECT_FALSE(form.RestoreData());
        EXPECT_EQ(std::vector<std::wstring>{kRestoreFailed}, Texts());
    }
    FolderDump after;
    DumpFolder(m_data, L"", after);
    EXPECT_TRUE(old == after);
    // The file that only the backup has must not be left over from the failed attempt.
    EXPECT_FALSE(FileExists(m_data + L"new.txt"));
    EXPECT_FALSE(FileExists(m_data + L"commit.journal"));
    EXPECT_FALSE(FileExists(m_dir.File(L"data.restore")));

    boxes.Forget();
    // The same backup now goes through, since the handle was closed at the end of the block; the
    // held table was the only obstacle.
    EXPECT_TRUE(form.RestoreData());
    EXPECT_EQ(std::vector<std::wstring>{kRestoreDone}, Texts());
    // DumpFolder adds to the map it is given, so entries of the earlier dump must go first.
    after.clear();
    DumpFolder(m_data, L"", after);
    EXPECT_TRUE(saved == after);
}

// Expects the helper beside the running test program: everything after the last backslash of the
// test's own path is replaced by the helper's name.
std::wstring RestoreHelperPath() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"exchange_restore_loop.exe";
}

// A helper restoring two backups in turn is ended at random moments (fixed
// seed); after each kill the folder, as the next start finds it, holds one
// backup's files throughout. The count of kills after which it did not.
int RestoreKillLoop(CFormDataXchg& form, const std::wstring& data, const ScratchDir& dir, int kills, uint32_t seed) {
    const wchar_t* const names[] = {L"clients.dbf", L"clients.fpt", L"orders.dbf", L"memo\\note.txt"};
    std::wstring backups[2];
    for (int set = 0; set < 2; ++set) {
        for (int i = 0; i < 4; ++i) {
            // The sizes are 20000, 23000, 26000 and 29000 bytes in both sets; only the contents
            // differ, by seeds 0 to 3 and 10 to 13.
            std::vector<unsigned char> bytes = PatternBytes(20000 + 3000 * i, uint8_t(set * 10 + i));
            // The first byte marks the set, A or B, so one byte per file later tells where it came
            // from.
            bytes[0] = static_cast<unsigned char>('A' + set);
            if (!WriteFileBytes(data + names[i], bytes.data(), bytes.size())) return kills;
        }
        backups[set] = dir.File(set ? L"b.bkp" : L"a.bkp");
        if (!form.BackupData(backups[set].c_str())) return kills;
    }
    uint32_t rng = seed;
    int mixed = 0;
    // The process ID keeps test programs running at the same time from signalling each other's
    // event.
    const std::wstring eventName = L"PalvorRestoreLoop-" + std::to_wstring(GetCurrentProcessId());
    ScopedHandle restored(CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    for (int kill = 0; kill < kills; ++kill) {
        // The data folder without its final separator, which would keep the closing quote in the argument.
        std::wstring command = L"\"" + RestoreHelperPath() + L"\" \"" + data.substr(0, data.size() - 1) + L"\" " +
                               eventName + L" \"" +
                               backups[0] + L"\" \"" + backups[1] + L"\" heslo";
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        // The event is of the manual-reset kind and stays set after the previous round; without
        // this the wait would end before the new helper had restored anything.
        ResetEvent(restored.Get());
        // CreateProcessW may write into the command line, so it gets the string's own buffer and
        // not a constant.
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            ADD_FAILURE() << "cannot start the helper";
            return kills;
        }
        ScopedHandle process(pi.hProcess), thread(pi.hThread);
        HANDLE either[2] = {restored.Get(), pi.hProcess};
        // Index 0 is the event. A helper that ended without signalling gives index 1, and 120
        // seconds without either gives a timeout; both count as failure.
        if (WaitForMultipleObjects(2, either, FALSE, 120000) != WAIT_OBJECT_0) {
            DWORD exitCode = 0;
            // After a timeout the helper is still running and the code reads 259, STILL_ACTIVE.
            GetExitCodeProcess(pi.hProcess, &exitCode);
            ADD_FAILURE() << "the helper did not restore (exit code " << exitCode << ")";
            TerminateProcess(pi.hProcess, 9);
            return kills;
        }
        // A linear congruential step whose overflow simply wraps at 32 bits, so one seed gives the
        // same sequence of delays each time.
        rng = rng * 1664525u + 1013904223u;
        // Drops the low eight bits, the least random ones of such a generator, and waits 0 to 119
        // milliseconds.
        Sleep((rng >> 8) % 120);
        TerminateProcess(pi.hProcess, 9);
        // TerminateProcess only starts the ending. Until the process is really gone it may still
        // hold files that the recovery has to replace.
        WaitForSingleObject(pi.hProcess, INFINITE);

        // What the next start does before it reads a table.
        std::wstring folder = data.substr(0, data.size() - 1);
        // Recovery runs before any file is read, because a kill in the middle of a replacement may
        // leave files of both sets. If it fails, the round is counted and the contents are not
        // looked at.
        if (FAILED(commitjournal::Recover(CString(folder.c_str())))) {
            ++mixed;
            ADD_FAILURE() << "kill " << kill << ": the interrupted restore was not rolled back";
            continue;
        }
        std::string tags;
        for (const wchar_t* name : names) {
            const std::vector<unsigned char> bytes = ReadFileBytes(data + name);
            // A file that is missing or empty adds a question mark, which can match neither full
            // set.
            tags += bytes.empty() ? '?' : char(bytes[0]);
        }
        // Four equal letters mean one backup throughout; "AABA", for example, would mean that
        // orders.dbf came from the other one.
        if (tags != "AAAA" && tags != "BBBB") {
            ++mixed;
            ADD_FAILURE() << "kill " << kill << ": files of the sets " << tags;
        }
    }
    return mixed;
}

TEST_F(XchgBackup, ARestoreKilledAtRandomLeavesOneBackupsFiles) {
    // Eight kills keep this short enough for the ordinary run, and the fixed seed repeats the same
    // delays.
    EXPECT_EQ(0, RestoreKillLoop(form, m_data, m_dir, 8, 0xBAC0));
    boxes.Forget();  // the two backups made for the loop
}

// The long run: PALVOR_SOAK_KILLS kills (the soak label runs it with 200).
TEST_F(XchgBackup, RestoreKillSoak) {
    const char* kills = std::getenv("PALVOR_SOAK_KILLS");
    // Without the variable the test is skipped, not passed, so a normal run does not look as if
    // the soak had taken place.
    if (!kills) GTEST_SKIP() << "soak runs only under its own label";
    const int mixed = RestoreKillLoop(form, m_data, m_dir, std::atoi(kills), 0x5E57);
    std::printf("kills: %s, mixed folders: %d\n", kills, mixed);
    EXPECT_EQ(0, mixed);
    boxes.Forget();
}

}  // namespace
