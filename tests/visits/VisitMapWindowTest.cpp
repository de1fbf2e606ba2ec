// The visit map in its window under Xvfb over a fixture day (today, 17.12.2026):
// the pins of the day plan's clients drawn at their positions in the colours
// of their visits, an unplanned client's pin only with "Zobrazit všechny".
#include "tests/clients/MapWindowFixture.h"
#include "tests/visits/PlanFixture.h"
#include "resources/VisitIds.h"
#include "visits/FormVisitFrame.h"

namespace {

// COLORREF (0x00BBGGRR) as the screenshot's pixel (0xRRGGBB).
uint32_t Pixel(COLORREF colour) { return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour); }

class VisitMapWindow : public MapWindowFixture {
protected:
    VisitMapWindow() : MapWindowFixture(g_formVisitFrame.m_map) {}
    void TearDown() override {
        MapWindowFixture::TearDown();
        static_cast<CFormVisitMap&>(map).m_showAll = false;
        (void)g_formVisitFrame.m_calendar.Work().DiscardTableChanges();
    }
    std::wstring Entry(const wchar_t* client) {
        return PlanFixture::AddTo(data, g_dbfVisitPlanCalendar, {{"Date", L"17.12.2026"}, {"IDClient", client}});
    }
    void Visit(const std::wstring& entry, const wchar_t* client, const wchar_t* start, const wchar_t* end) {
        PlanFixture::AddTo(data, g_dbfVisit, {{"IDVisitPlanCalendar", entry.c_str()}, {"IDClient", client},
                                              {"DateStart", start}, {"DateEnd", end}});
    }
};

TEST_F(VisitMapWindow, ThePinsOfTheDayInTheColoursOfTheirVisits) {
    Client(L"K1", kFixLat + 150, kFixLon + 300);   // one visit ended, one running
    Client(L"K2", kFixLat - 200, kFixLon - 400);   // planned, not visited
    Client(L"K3", kFixLat + 300, kFixLon - 600);   // not planned
    data.Commit();
    Visit(Entry(L"K1"), L"K1", L"17.12.2026 08:00:00", L"17.12.2026 08:30:00");
    Visit(Entry(L"K1"), L"K1", L"17.12.2026 09:00:00", L"");
    Entry(L"K2");
    data.Commit();
    OpenInternalGps();
    FeedFix(true);
    ASSERT_EQ(1, frame.Navigate(&map, 0, nullptr));
    PumpPendingMessages();
    map.m_view.zoom = 15;
    map.m_view.centreLat = kFixLat;
    map.m_view.centreLon = kFixLon;
    map.m_view.panX = map.m_view.panY = 0;
    map.LoadImage();
    map.ReloadRecordsInView();
    ASSERT_TRUE(map.HasImage());

    const map::Point k1 = map.PinTip(kFixLat + 150, kFixLon + 300);
    const map::Point k2 = map.PinTip(kFixLat - 200, kFixLon - 400);
    const map::Point k3 = map.PinTip(kFixLat + 300, kFixLon - 600);
    Screenshot s = Picture(L"visit-map-pins.bmp");
    ASSERT_GT(s.width, 0);
    EXPECT_EQ(Pixel(visitmap::kRunning), At(s, k1.x, k1.y - 20));
    EXPECT_EQ(Pixel(visitmap::kPlanned), At(s, k2.x, k2.y - 20));
    EXPECT_NE(Pixel(visitmap::kNotPlanned), At(s, k3.x, k3.y - 20));
    EXPECT_FALSE(Has(s, Pixel(visitmap::kNotPlanned)));

    CheckDlgButton(map.m_hWnd, IDC_VISIT_MAP_ALL, BST_CHECKED);
    SendMessageW(map.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_VISIT_MAP_ALL, BN_CLICKED), 0);
    s = Picture(L"visit-map-all.bmp");
    EXPECT_EQ(Pixel(visitmap::kNotPlanned), At(s, k3.x, k3.y - 20));
    EXPECT_EQ(Pixel(visitmap::kRunning), At(s, k1.x, k1.y - 20));
}

}  // namespace
