// The map view in its window under Xvfb, with images from a loopback map
// server and the position from the Windows position service's stand-in:
// pins, the chosen pin with its callout and the GPS cross checked by the
// pixels on the screen, the commands, and the very first showing.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "clients/FormMap.h"
#include "clients/GpsManager.h"
#include "clients/MapImageService.h"
#include "exchange/XchgSettings.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "platform/LocationStandIn.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/clients/MapServer.h"
#include "tests/exchange/XchgTestKit.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr uint32_t kPinFill = 0xF1756B;  // RGB(241, 117, 107)
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kCalloutFill = 0xF0F0F0;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kMapPaper = 0xECE8DC;  // the map server's paper colour

// The representative stands here: 50.08000 N, 14.43000 E.
constexpr int32_t kFixLat = 5008000;
constexpr int32_t kFixLon = 1443000;

class MapWindow : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        ASSERT_TRUE(hive.Overridden());
        ASSERT_TRUE(server.Started());
        SetValue(L"MapDir", dir.File(L"maps"));
        SetValue(L"MapBaseUrl", server.BaseUrl());
        SetValue(L"MapApiKey", L"test-key");
        gps::SetLocationFactory(location::CreateStandIn);
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        if (map.m_hWnd) DestroyWindow(map.m_hWnd);
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        g_gpsManager.ReleaseDevice();
        g_gpsManager.m_portName.Empty();
        g_gpsManager.m_defaultLat = g_gpsManager.m_defaultLon = 0;
        location::SetFeed({});
        gps::SetLocationFactory(nullptr);
        map.m_view = map::MapState();
        map.m_gpsLat = map.m_gpsLon = 0;
        map.m_selected = CUuid();
        map.m_records.Attach(nullptr);
        ClientListCursor.SetCriteria(-1, nullptr, 0, true);
        ClientListCursor.FreeSortSlot(-1);
    }
    void SetValue(const wchar_t* name, const std::wstring& value) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kXchgRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    void Client(const wchar_t* id, int32_t lat, int32_t lon) {
        const std::wstring y = std::to_wstring(lat), x = std::to_wstring(lon);
        data.Row(g_dbfClient, {{"IDClient", id}, {"Name", id}, {"Street", L"Dlouhá 1"}, {"City", L"Praha"},
                               {"GPS_LAT", y.c_str()}, {"GPS_LON", x.c_str()}});
    }
    void FeedFix(bool running) {
        location::SetFeed({running ? REPORT_RUNNING : REPORT_INITIALIZING, kFixLat / 100000.0 + 0.000001,
                           kFixLon / 100000.0 + 0.000001, false});
    }
    void OpenInternalGps() {
        g_gpsManager.m_portName = gps::kInternalGps;
        g_gpsManager.m_device = std::make_unique<CGpsDevice>();
        ASSERT_EQ(1, g_gpsManager.m_device->Open(g_gpsManager.m_portName));
    }
    Screenshot Picture(const wchar_t* name) {
        RedrawWindow(map.MapControl(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        PumpPendingMessages();
        return WindowDriver().SaveScreenshot(map.MapControl(), name);
    }
    static uint32_t At(const Screenshot& s, int x, int y) {
        if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0xFFFFFFFF;
        return s.pixels[static_cast<size_t>(y) * s.width + x];
    }
    static bool Has(const Screenshot& s, uint32_t colour) {
        for (uint32_t p : s.pixels)
            if (p == colour) return true;
        return false;
    }
    bool CentreEnabled() {
        return SendMessageW(map.CommandBar().m_hWnd, TB_ISBUTTONENABLED, CFormMap::kCmdCentre, 0) != 0;
    }
    void Click(int x, int y) {
        SendMessageW(map.MapControl(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(map.MapControl(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        PumpPendingMessages();
    }

    PrivateUserHive hive;
    MapServer server;
    ScratchDir dir;
    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    CFormMap& map = g_formMap;
};

TEST_F(MapWindow, ClientsAreDrawnAroundTheFixAndAClickShowsWhoItIs) {
    Client(L"K1", kFixLat + 150, kFixLon + 300);
    Client(L"K5", kFixLat + 150, kFixLon + 300);  // on the same spot, after K1 in the cursor
    Client(L"K2", kFixLat - 200, kFixLon - 400);
    Client(L"K3", 0, 0);
    data.Commit();
    OpenInternalGps();
    FeedFix(true);
    ASSERT_EQ(1, frame.Navigate(&map, 0, nullptr));
    PumpPendingMessages();
    ASSERT_TRUE(map.HasImage());
    EXPECT_TRUE(CentreEnabled());
    EXPECT_EQ(kFixLat, map.m_gpsLat);
    EXPECT_EQ(kFixLon, map.m_gpsLon);

    // A known view: zoom 15 on the fix.
    map.m_view.zoom = 15;
    map.m_view.centreLat = kFixLat;
    map.m_view.centreLon = kFixLon;
    map.m_view.panX = map.m_view.panY = 0;
    map.LoadImage();
    map.ReloadRecordsInView();
    ASSERT_TRUE(map.HasImage());
    EXPECT_NE(std::string::npos, server.Log().find("center=50.08000,14.43000&zoom=15&key=test-key"));

    const map::Point k1 = map.PinTip(kFixLat + 150, kFixLon + 300);
    const map::Point k2 = map.PinTip(kFixLat - 200, kFixLon - 400);
    const map::Point fix = map.PinTip(kFixLat, kFixLon);
    Screenshot s = Picture(L"map-pins.bmp");
    ASSERT_GT(s.width, 0);
    EXPECT_EQ(kPinFill, At(s, k1.x, k1.y - 20));
    EXPECT_EQ(kPinFill, At(s, k2.x, k2.y - 20));
    EXPECT_EQ(kGreen, At(s, fix.x, fix.y + 2));  // the cross: green over black
    EXPECT_EQ(kBlack, At(s, fix.x + 1, fix.y + 2));
    EXPECT_FALSE(Has(s, kCalloutFill));

    // A click beside a tip misses; on the pin it chooses the first of the two there, drawn on top in green.
    Click(k2.x + 3, k2.y);
    EXPECT_TRUE(map.m_selected.IsZero());
    Click(k1.x + 9, k1.y - 20);
    ASSERT_FALSE(map.m_selected.IsZero());
    CRecordsetMaster rows(&g_dbfClient);
    ASSERT_TRUE(rows.Find(L"K1", ColumnKey(CDbfClient::kIdClient)));
    EXPECT_TRUE(IsEqualGUID(rows.GetField(0).GetGuid().Guid(), map.m_selected.Guid()));
    s = Picture(L"map-selected.bmp");
    EXPECT_EQ(kGreen, At(s, k1.x, k1.y - 20));
    EXPECT_EQ(kCalloutFill, At(s, k1.x, k1.y - 38));
    EXPECT_EQ(kPinFill, At(s, k2.x, k2.y - 20));

    // The fix is read again by the timer; without one the centre command goes off.
    FeedFix(false);
    map.OnTimer(CFormMap::kGpsTimer);
    EXPECT_FALSE(CentreEnabled());
    FeedFix(true);
    map.OnTimer(CFormMap::kGpsTimer);
    EXPECT_TRUE(CentreEnabled());

    // One zoom command is one level; panning half the control keeps the view on the image.
    SendMessageW(map.m_hWnd, WM_COMMAND, CFormMap::kCmdZoomIn, 0);
    PumpPendingMessages();
    EXPECT_EQ(16, map.m_view.zoom);
    EXPECT_EQ(100, map.m_view.stretch);
    const int32_t before = map.m_view.centreLon;
    SendMessageW(map.m_hWnd, WM_COMMAND, CFormMap::kCmdPanRight, 0);
    SendMessageW(map.m_hWnd, WM_COMMAND, CFormMap::kCmdPanRight, 0);
    PumpPendingMessages();
    EXPECT_LT(map.m_view.centreLon, before);  // the land to the west came in
    SendMessageW(map.m_hWnd, WM_COMMAND, CFormMap::kCmdCentre, 0);
    PumpPendingMessages();
    EXPECT_EQ(kFixLon, map.m_view.centreLon);
    EXPECT_EQ(16, map.m_view.zoom);  // centring does not fit the zoom again
}

TEST_F(MapWindow, TheFirstShowingWithNothingKnownShowsTheCountry) {
    Client(L"K1", 0, 0);
    data.Commit();
    OpenInternalGps();
    FeedFix(false);
    g_gpsManager.LoadSettings();
    ASSERT_EQ(1, frame.Navigate(&map, 0, nullptr));
    PumpPendingMessages();
    EXPECT_EQ(7, map.m_view.zoom);
    EXPECT_EQ(4981561, map.m_view.centreLat);
    EXPECT_EQ(1547664, map.m_view.centreLon);
    EXPECT_NE(std::string::npos, server.Log().find("center=49.81561,15.47664&zoom=7&key="));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.File(L"maps\\7_4981561_1547664.gif").c_str()));
    ASSERT_TRUE(map.HasImage());
    const Screenshot s = Picture(L"map-first.bmp");
    EXPECT_TRUE(Has(s, kMapPaper)) << "the served map is not drawn";
    EXPECT_FALSE(Has(s, kPinFill));
    EXPECT_FALSE(Has(s, kGreen));
    EXPECT_FALSE(CentreEnabled());
}

}  // namespace
