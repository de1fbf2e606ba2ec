// A map view in its window under Xvfb, with images from a loopback map server
// and the position from the Windows position service's stand-in: the fixture
// of the map window tests (the plain map and the visit map), with the pixels of
// what is drawn.
#pragma once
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

// These colours are 0xRRGGBB, as the screenshot's pixels are compared. A COLORREF has the bytes
// the other way round: the same pin colour would be 0x6B75F1.
constexpr uint32_t kPinFill = 0xF1756B;  // RGB(241, 117, 107)
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kCalloutFill = 0xF0F0F0;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kMapPaper = 0xECE8DC;  // the map server's paper colour

// The representative stands here: 50.08000 N, 14.43000 E.
constexpr int32_t kFixLat = 5008000;
constexpr int32_t kFixLon = 1443000;

// Holds the form only by reference: it belongs to the caller and may outlive the test, so TearDown
// puts its state back by hand. A test reaches the map through this reference and the main window
// through frame.
class MapWindowFixture : public ::testing::Test {
protected:
    explicit MapWindowFixture(CFormMap& form) : map(form) {}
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
        // Both globals point at a member of this fixture, so TearDown must clear them before the
        // frame is destroyed.
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    // Takes things down in dependent order: windows first, then their queued messages, then the
    // globals and the application. The GPS device is released before the location factory is
    // removed. The rest resets the form and the shared client cursor for the next test.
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
    // Adds a client whose id is also its name. The position is in 1/100000 degree, written as
    // text.
    void Client(const wchar_t* id, int32_t lat, int32_t lon) {
        const std::wstring y = std::to_wstring(lat), x = std::to_wstring(lon);
        data.Row(g_dbfClient, {{"IDClient", id}, {"Name", id}, {"Street", L"Dlouhá 1"}, {"City", L"Praha"},
                               {"GPS_LAT", y.c_str()}, {"GPS_LON", x.c_str()}});
    }
    // The added 0.000001 degree is a tenth of a stored unit. 5008000 / 100000.0 may come out
    // slightly too small as a double, and cutting it back to an integer could then give 5007999;
    // 50.080001 gives 5008000 whether it is cut or rounded.
    void FeedFix(bool running) {
        location::SetFeed({running ? REPORT_RUNNING : REPORT_INITIALIZING, kFixLat / 100000.0 + 0.000001,
                           kFixLon / 100000.0 + 0.000001, false});
    }
    void OpenInternalGps() {
        g_gpsManager.m_portName = gps::kInternalGps;
        g_gpsManager.m_device = std::make_unique<CGpsDevice>();
        ASSERT_EQ(1, g_gpsManager.m_device->Open(g_gpsManager.m_portName));
    }
    // RDW_UPDATENOW paints before the call returns, and the pump handles what the painting queued,
    // so the picture shows the current state.
    Screenshot Picture(const wchar_t* name) {
        RedrawWindow(map.MapControl(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        PumpPendingMessages();
        return WindowDriver().SaveScreenshot(map.MapControl(), name);
    }
    // A point outside the picture gives 0xFFFFFFFF, which equals none of the colours above, as
    // their top byte is 0. Pixels lie row by row: in a picture 640 wide, (3, 2) is at 2 * 640 + 3
    // = 1283.
    static uint32_t At(const Screenshot& s, int x, int y) {
        if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0xFFFFFFFF;
        return s.pixels[static_cast<size_t>(y) * s.width + x];
    }
    // Only an exact match counts; a blended shade at an edge does not.
    static bool Has(const Screenshot& s, uint32_t colour) {
        for (uint32_t p : s.pixels)
            if (p == colour) return true;
        return false;
    }
    bool CentreEnabled() {
        return SendMessageW(map.CommandBar().m_hWnd, TB_ISBUTTONENABLED, CFormMap::kCmdCentre, 0) != 0;
    }
    // Sent, not posted, so the control has handled both messages before the pump runs. Press and
    // release share one point, which keeps this a click and not a drag.
    void Click(int x, int y) {
        SendMessageW(map.MapControl(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(map.MapControl(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        PumpPendingMessages();
    }

    // Members are destroyed in reverse order, so the private hive outlasts the server, the data
    // and the windows.
    PrivateUserHive hive;
    MapServer server;
    ScratchDir dir;
    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    CFormMap& map;
};
