// The map's image cache and its service, against a loopback image server:
// the request, the year a cached image lasts, downloads that must never
// replace a good image with a bad one, and the settings that steer it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "clients/MapGeometry.h"
#include "clients/MapImageService.h"
#include "exchange/XchgSettings.h"
#include "foundation/AppName.h"
#include "tables/DbfConfig.h"
#include "tests/clients/MapServer.h"
#include "tests/exchange/XchgTestKit.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestFiles.h"

namespace {

// Uses of its size subtract 1, so that the terminating null does not get into the file.
const char kOldImage[] = "GIF89a an older image";

// Makes a file look daysAgo days old, counted back from now in UTC.
void SetCreated(const std::wstring& path, int daysAgo) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t;
    // The two halves are joined into one 64-bit number so that the subtraction can borrow from the
    // high half.
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    // FILETIME counts units of 100 ns, so one day is 24 * 3600 * 10000000 = 864000000000 of them.
    // The cast comes first to keep the product in 64 bits.
    t.QuadPart -= static_cast<ULONGLONG>(daysAgo) * 24 * 3600 * 10000000ULL;
    FILETIME created = {t.LowPart, t.HighPart};
    // The write time too: Wine keeps no creation time of its own and reports the older of the two.
    EXPECT_TRUE(SetFileTime(file, &created, &created, &created));
    CloseHandle(file);
}

// Gives each test its own registry hive, server and image folder. The hive is declared first and
// so is destroyed last, after the server has been stopped.
class MapService : public ::testing::Test {
protected:
    void SetUp() override {
        // Checked before the first SetValue, which writes under HKEY_CURRENT_USER.
        ASSERT_TRUE(m_hive.Overridden());
        ASSERT_TRUE(m_server.Started());
        m_folder = m_dir.File(L"maps");
        SetValue(L"MapDir", m_folder);
        SetValue(L"MapBaseUrl", m_server.BaseUrl());
        SetValue(L"MapApiKey", L"test-key");
        // The tests put old images here themselves before anything is downloaded, so the folder
        // has to exist already.
        CreateDirectoryW(m_folder.c_str(), nullptr);
    }
    void SetValue(const wchar_t* name, const std::wstring& value) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kXchgRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        // The length is in bytes and includes the terminating null that REG_SZ data carries:
        // "test-key" is 9 characters, 18 bytes.
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    std::wstring Image(const wchar_t* name) const { return map::CachePath(m_folder, name); }
    // Reads the settings anew on each call, so a SetValue between two calls counts for the second
    // one.
    map::Download Ensure(int zoom = 15, int32_t lat = 4981561, int32_t lon = 1547664) {
        return map::EnsureImage(map::ReadServiceSettings(), zoom, lat, lon, nullptr);
    }

    PrivateUserHive m_hive;
    MapServer m_server;
    ScratchDir m_dir;
    std::wstring m_folder;
};

TEST_F(MapService, AMissingImageIsRequestedAndStoredUnderItsZoomAndCentre) {
    EXPECT_EQ(map::Download::Stored, Ensure());
    const std::string log = m_server.Log();
    EXPECT_NE(std::string::npos,
              log.find("\"path\": \"/maps/api/staticmap?format=gif&size=640x640&scale=2&sensor=false"
                       "&center=49.81561,15.47664&zoom=15&key=test-key\""))
        << log;
    EXPECT_NE(std::string::npos, log.find("\"Accept-Language\": \"cs-CZ\"")) << log;
    // Narrows the name character by character, which keeps it intact only while it is plain ASCII.
    std::string agent(GetApplicationName(), GetApplicationName() + wcslen(GetApplicationName()));
    EXPECT_NE(std::string::npos, log.find("\"User-Agent\": \"" + agent + "\"")) << log;
    const auto bytes = ReadFileBytes(Image(L"15_4981561_1547664.gif"));
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ("GIF89a", std::string(bytes.begin(), bytes.begin() + 6));
    // Today's image is used as it is.
    EXPECT_EQ(map::Download::NotTried, Ensure());
    // Still one request after two calls: the second was answered from the folder.
    EXPECT_EQ(1, m_server.Requests());
}

// 364 and 366 days lie on either side of the 365-day limit with a day to spare, so the time of day
// cannot tip the result.
TEST_F(MapService, ACachedImageLastsAYear) {
    const std::wstring path = Image(L"15_4981561_1547664.gif");
    ASSERT_TRUE(WriteFileBytes(path, kOldImage, sizeof kOldImage - 1));
    SetCreated(path, 364);
    EXPECT_EQ(map::Download::NotTried, Ensure());
    EXPECT_EQ(0, m_server.Requests());
    SetCreated(path, 366);
    EXPECT_EQ(map::Download::Stored, Ensure());
    EXPECT_EQ(1, m_server.Requests());
    EXPECT_NE(std::string(kOldImage), [&] {
        auto b = ReadFileBytes(path);
        return std::string(b.begin(), b.end());
    }());
    // The new image counts from today: the next view asks nothing.
    EXPECT_EQ(map::Download::NotTried, Ensure());
    EXPECT_EQ(1, m_server.Requests());
}

TEST_F(MapService, ABadDownloadLeavesTheOldImageAsItWas) {
    const std::wstring path = Image(L"15_4981561_1547664.gif");
    // Each mode starts again from the same expired image. Its age is what forces a request; a
    // fresh one would give NotTried and prove nothing about the download.
    for (const char* mode : {"cut", "html", "404"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(WriteFileBytes(path, kOldImage, sizeof kOldImage - 1));
        SetCreated(path, 366);
        m_server.SetMode(mode);
        const int before = m_server.Requests();
        EXPECT_NE(map::Download::Stored, Ensure());
        // One more request shows that the download was really tried, so the unchanged bytes below
        // are not the result of a skipped transfer.
        EXPECT_EQ(before + 1, m_server.Requests());
        const auto bytes = ReadFileBytes(path);
        EXPECT_EQ(std::string(kOldImage), std::string(bytes.begin(), bytes.end()));
        // Nothing else stays in the folder: no temporary file of the failed transfer.
        EXPECT_EQ(1u, map::ListCachedImages(m_folder, 15).size());
        WIN32_FIND_DATAW found;
        // FindFirstFileW returns INVALID_HANDLE_VALUE when no name matches, which is the result
        // wanted here.
        HANDLE find = FindFirstFileW((m_folder + L"\\*.tmp").c_str(), &found);
        EXPECT_EQ(INVALID_HANDLE_VALUE, find);
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
    }
}

// An empty key must stop the work before the network and the disk: no request is logged and no
// file appears.
TEST_F(MapService, WithoutAKeyTheServiceIsNotAsked) {
    SetValue(L"MapApiKey", L"");
    EXPECT_EQ(map::Download::NotTried, Ensure());
    EXPECT_EQ(0, m_server.Requests());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(Image(L"15_4981561_1547664.gif").c_str()));
}

// The same refused connection is tried twice. First there is no response to report, so no box may
// appear; then a replaced response source supplies one, and its code and text must be shown.
TEST_F(MapService, AnUnreachableServiceIsSilentUnlessItAnswered) {
    SetValue(L"MapBaseUrl", L"http://127.0.0.1:" + std::to_wstring(ClosedLoopbackPort()));
    {
        MessageBoxRecorder boxes;  // strict: any box fails
        EXPECT_EQ(map::Download::Failed, Ensure());
    }
    // A server that gave a response before the request failed: its answer is shown.
    map::SetLastResponseSource([](DWORD* error, std::wstring* text) {
        *error = 530;
        *text = L"Login incorrect.";
        return true;
    });
    // Created only after the strict recorder's scope has ended, so that the two do not overlap.
    MessageBoxRecorder boxes;
    EXPECT_EQ(map::Download::Failed, Ensure());
    // Taken out before the ASSERT below, which could leave the test early and keep the false
    // response in place for later tests.
    map::SetLastResponseSource(nullptr);
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"maps", boxes.Shown()[0].caption);
    const std::wstring& text = boxes.Shown()[0].text;
    EXPECT_EQ(0u, text.find(L"Chyba ")) << text;
    EXPECT_NE(std::wstring::npos, text.find(L" 530 Login incorrect.")) << text;
    // The request path carries the key, so an error text that quoted the request would show it to
    // the user.
    EXPECT_EQ(std::wstring::npos, text.find(L"test-key")) << text;
}

// Covers three sources in turn: the registry values from SetUp, then the file for the folder, then
// the built-in default for the address.
TEST_F(MapService, SettingsComeFromTheRegistryElseTheConfigurationFile) {
    map::ServiceSettings s = map::ReadServiceSettings();
    EXPECT_EQ(m_folder, s.folder);
    EXPECT_EQ(m_server.BaseUrl(), s.baseUrl);
    EXPECT_EQ(L"test-key", s.key);

    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kXchgRegistryKey, 0, KEY_ALL_ACCESS, &key));
    // With both values gone, MapDir can only come from the file below. MapBaseUrl is in neither
    // place and has to fall back to kDefaultBaseUrl.
    RegDeleteValueW(key, L"MapDir");
    RegDeleteValueW(key, L"MapBaseUrl");
    RegCloseKey(key);
    const std::string text = "DeviceID;DEV001;\r\nMapDir;C:\\Palvor\\Mapy;\r\n";
    ASSERT_TRUE(WriteFileBytes(m_dir.File(L"PalvorCfg.txt"), text.data(), text.size()));
    CDbfConfig config;
    ASSERT_EQ(S_OK, config.Open(m_dir.File(L"PalvorCfg.txt").c_str(), -1));
    SetExchangeConfiguration(&config);
    s = map::ReadServiceSettings();
    // Detached as soon as the settings are read, because config is a local object and the global
    // setting would outlive it.
    SetExchangeConfiguration(nullptr);
    EXPECT_EQ(L"C:\\Palvor\\Mapy", s.folder);
    EXPECT_EQ(map::kDefaultBaseUrl, s.baseUrl);
    EXPECT_EQ(0u, s.baseUrl.find(L"https://"));
}

}  // namespace
