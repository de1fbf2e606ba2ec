// The map view in its window under Xvfb, with images from a loopback map
// server and the position from the Windows position service's stand-in:
// pins, the chosen pin with its callout and the GPS cross checked by the
// pixels on the screen, the commands, and the very first showing.
#include "tests/clients/MapWindowFixture.h"

namespace {

class MapWindow : public MapWindowFixture {
protected:
    MapWindow() : MapWindowFixture(g_formMap) {}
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
