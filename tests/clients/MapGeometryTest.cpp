// The map's arithmetic: positions and pixels, zoom and pan, the pins' hit
// test and label, and the cache's names, request and freshness.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "clients/MapGeometry.h"

namespace {

using map::MapState;

MapState View(unsigned dpi, int zoom, int32_t lat = 4981561, int32_t lon = 1547664) {
    MapState s;
    s.dpiPercent = dpi;
    s.width = 640;
    s.height = 640;
    s.zoom = zoom;
    s.centreLat = lat;
    s.centreLon = lon;
    return s;
}

TEST(MapGeometry, PositionsAndPixelsAtDpi100) {
    const MapState s = View(100, 15);
    EXPECT_EQ(1376, map::HalfLon(15));
    EXPECT_EQ(869, map::HalfLat(4981561, 15));
    struct Case {
        int dLat, dLon, x, y;
    } cases[] = {{0, 0, 320, 320}, {100, 100, 366, 246}, {-869, -1376, -320, 960}, {869, 1376, 960, -320}};
    for (const Case& c : cases) {
        const map::Point p = s.PositionToClient(s.centreLat + c.dLat, s.centreLon + c.dLon);
        EXPECT_EQ(c.x, p.x) << c.dLat << "/" << c.dLon;
        EXPECT_EQ(c.y, p.y) << c.dLat << "/" << c.dLon;
        // Back to a position: within the span of one pixel.
        const map::Position back = s.ClientToPosition(p.x, p.y);
        EXPECT_LE(std::abs(back.lat - (s.centreLat + c.dLat)), 2) << c.dLat;
        EXPECT_LE(std::abs(back.lon - (s.centreLon + c.dLon)), 3) << c.dLon;
    }
    // Where the 32-bit products do not overflow, the pixels are the plain formula's.
    for (int d : {-1300, -500, 7, 640, 1376}) {
        const int x = static_cast<int>((s.centreLon + d + 1376 - s.centreLon) * 1280 / 2 / 1376 + s.X0());
        EXPECT_EQ(x, s.PositionToClient(s.centreLat, s.centreLon + d).x) << d;
    }
}

TEST(MapGeometry, TheEastEdgeAtZoom6AndDpi125DoesNotWrap) {
    const MapState s = View(125, 6);
    ASSERT_EQ(1600, s.D());
    const int32_t edge = s.centreLon + map::HalfLon(6);
    const map::Point p = s.PositionToClient(s.centreLat, edge);
    EXPECT_LE(std::abs(p.x - (s.X0() + s.D())), 1);
    EXPECT_TRUE(map::PinHit(p.x, p.y - 1, p.x, p.y));
    // A zoom not yet set (0) counts as the nearest valid one, never as an undefined shift.
    EXPECT_EQ(map::HalfLon(6), map::HalfLon(0));
    EXPECT_EQ(map::HalfLat(4981561, 20), map::HalfLat(4981561, 25));
}

TEST(MapGeometry, ZoomStopsAtItsEndsAndOneCommandIsOneLevel) {
    MapState top = View(100, 20);
    EXPECT_FALSE(top.Zoom(81));
    EXPECT_EQ(100, top.stretch);
    MapState bottom = View(100, 6);
    EXPECT_FALSE(bottom.Zoom(82));
    EXPECT_EQ(100, bottom.stretch);

    MapState s = View(100, 15);
    s.panX = 10;
    ASSERT_TRUE(s.Zoom(81));
    EXPECT_EQ(200, s.stretch);
    EXPECT_EQ(20, s.panX);  // the offsets grow with the stretch
    EXPECT_TRUE(s.Normalise());
    EXPECT_EQ(16, s.zoom);
    EXPECT_EQ(100, s.stretch);
    ASSERT_TRUE(s.Zoom(82));
    EXPECT_EQ(50, s.stretch);
    EXPECT_TRUE(s.Normalise());
    EXPECT_EQ(15, s.zoom);
}

TEST(MapGeometry, DraggingHalfAnImageLoadsTheNextImageAndTheViewStays) {
    MapState s = View(100, 15);
    const map::Position before = s.ClientToPosition(320, 320);
    s.panX += s.D() / 2 + 1;  // dragged right: the land to the west comes into view
    const map::Position dragged = s.ClientToPosition(320, 320);
    ASSERT_TRUE(s.Normalise());
    EXPECT_EQ(1547664 - 1376, s.centreLon);
    EXPECT_EQ(1, s.panX);
    const map::Position after = s.ClientToPosition(320, 320);
    EXPECT_LE(std::abs(after.lon - dragged.lon), 2);
    EXPECT_EQ(before.lat, after.lat);
    // Within the image nothing is loaded.
    MapState still = View(100, 15);
    still.panX = 100;
    EXPECT_FALSE(still.Normalise());
}

TEST(MapGeometry, TheFirstShowingFitsTheBox) {
    const MapState s = View(100, 0);
    EXPECT_EQ(7, s.FitZoom(4981561, 4981561, 1547664, 1547664));
    // The box must fit inside the control: at the zoom found it does, one level closer it does not.
    const int z = s.FitZoom(4900000, 5000000, 1400000, 1700000);
    EXPECT_GT(z, 6);
    EXPECT_GE(2LL * map::HalfLon(z) * 640 / 1280, 300000);
    EXPECT_LT(2LL * map::HalfLon(z + 1) * 640 / 1280, 300000);
    EXPECT_EQ(6, s.FitZoom(-8000000, 8000000, -17000000, 17000000));
}

TEST(MapGeometry, PinsAreHitOnTheirShape) {
    struct Case {
        int dx, dy;
        bool hit;
    } cases[] = {{0, 0, true}, {3, 0, false}, {-3, 0, false}, {9, -20, true}, {-9, -20, true},
                 {10, -20, false}, {0, -33, true}, {0, -34, false}, {10, -23, true}, {0, 1, false}};
    for (const Case& c : cases) EXPECT_EQ(c.hit, map::PinHit(100 + c.dx, 200 + c.dy, 100, 200)) << c.dx << "," << c.dy;
}

TEST(MapGeometry, LabelsLeaveOutEmptyLines) {
    EXPECT_EQ(L"Name\r\nStreet\r\nCity", map::LabelText(L"Name", L"Street", L"City"));
    EXPECT_EQ(L"Name\r\nCity", map::LabelText(L"Name", L"", L"City"));
    EXPECT_EQ(L"Name\r\nStreet", map::LabelText(L"Name", L"Street", L""));
    EXPECT_EQ(L"Name", map::LabelText(L"Name", L"", L""));
}

TEST(MapCache, NamesRequestsAndFreshness) {
    EXPECT_EQ(L"15_4981561_1547664.gif", map::CacheFileName(15, 4981561, 1547664));
    EXPECT_EQ(L"/maps/api/staticmap?format=gif&size=640x640&scale=2&sensor=false&center=49.81561,15.47664&zoom=15&key=K",
              map::RequestPath(15, 4981561, 1547664, L"K"));
    EXPECT_NE(std::wstring::npos, map::RequestPath(7, -1000001, -5, L"").find(L"center=-10.00001,-0.00005&zoom=7&key="));
    struct Fresh {
        int y, m, d;
        bool fresh;
    } days[] = {{2025, 12, 17, true}, {2025, 12, 16, false}, {2026, 12, 17, true}, {2024, 1, 1, false}};
    for (const Fresh& f : days) EXPECT_EQ(f.fresh, map::IsFresh(f.y, f.m, f.d, 2026, 12, 17)) << f.m << "/" << f.d;
    EXPECT_TRUE(map::IsFresh(2023, 3, 1, 2024, 2, 29));  // 365 days back over a leap day
    EXPECT_FALSE(map::IsFresh(2023, 2, 28, 2024, 2, 29));
}

TEST(MapCache, ACachedImageThatCoversTheViewIsTakenAndTheViewStays) {
    MapState s = View(100, 15);
    const map::Position before = s.ClientToPosition(320, 320);
    const std::vector<std::wstring> names = {L"15_4981561_1549664.gif" /* 2000 east: does not cover */,
                                             L"15_-4981561_1547864.gif", L"15_4981661_1547864.gif", L"15_x.gif"};
    ASSERT_TRUE(map::MoveOntoCoveringImage(s, names));
    EXPECT_EQ(4981661, s.centreLat);
    EXPECT_EQ(1547864, s.centreLon);
    const map::Position after = s.ClientToPosition(320, 320);
    EXPECT_LE(std::abs(after.lat - before.lat), 2);
    EXPECT_LE(std::abs(after.lon - before.lon), 3);
    // A name with a sign is not read as a centre.
    MapState south = View(100, 15, -4981561, 1547664);
    EXPECT_FALSE(map::MoveOntoCoveringImage(south, {L"15_-4981561_1547664.gif"}));
    EXPECT_EQ(-4981561, south.centreLat);
}

}  // namespace
