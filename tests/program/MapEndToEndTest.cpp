// The map as a new user meets it in the real Palvor.exe: the demo device with
// its clients, a map image server on loopback and a GPS receiver on COM7.
// The administrator logs in, chooses the receiver's port in "Nastavení" ->
// "Mapa", opens "Mapy" and sees the demo clients as pins and his position as
// a cross; zooms, pans, and clicks a pin for its callout. The pictures are
// kept (artifacts\map_demo*.bmp) for a person to look at.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "database/RecordsetMaster.h"
#include "foundation/Context.h"
#include "tables/ClientTables.h"
#include "tests/clients/MapServer.h"
#include "tests/clients/NmeaPort.h"
#include "tests/support/DemoSession.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr UINT kMsgSelectPage = WM_USER + 202;       // a switch form's "show page n"
constexpr UINT kMsgCellDoubleClick = WM_USER + 301;  // a list form's deferred double click (row, position)
constexpr int kPortCombo = 1063;
constexpr int kMapControl = 1139;
constexpr int kGpsButton = 1289;  // the client card's "Adresa"
constexpr int kLatEdit = 1208;
constexpr int kLonEdit = 1209;
constexpr int kGpsLatColumn = 54;
constexpr int kGpsLonColumn = 55;
constexpr uint32_t kPinFill = 0xF1756B;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kCalloutFill = 0xF0F0F0;
constexpr uint32_t kMapPaper = 0xECE8DC;  // the map server's paper colour

HWND WaitForVisible(HWND frame, int id) {
    return WaitUntilFound([&] {
        HWND found = FindById(frame, id);
        return found && IsWindowVisible(found) ? found : nullptr;
    });
}

// "Nastavení" -> "Mapa" opened from the module pane: the port combo; null when it did not show.
HWND OpenMapSettings(const PalvorProcess& palvor, HWND frame) {
    if (!palvor.OpenModule(frame, L"Nastavení")) return nullptr;
    int mapaItem = -1;
    HWND settingsList = WaitUntilFound([&] {
        return FindVisibleChild(frame, L"SysListView32",
                                [&](HWND list) { return (mapaItem = palvor.FindListItem(list, L"Mapa")) >= 0; });
    });
    if (!settingsList) return nullptr;
    PostMessageW(GetParent(settingsList), kMsgSelectPage, mapaItem, 0);
    return WaitForVisible(frame, kPortCombo);
}

std::wstring Text(HWND window) {
    wchar_t text[256] = {};
    SendMessageW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    return text;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

int Count(const Screenshot& s, uint32_t colour) {
    int n = 0;
    for (uint32_t p : s.pixels) n += p == colour;
    return n;
}

// The first pixel of the colour, row by row from the top.
POINT First(const Screenshot& s, uint32_t colour) {
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.pixels[static_cast<size_t>(y) * s.width + x] == colour) return {x, y};
    return {-1, -1};
}

// The map control as it shows inside the main window (a picture of the top-level window,
// cut to the control: a child of another process cannot be pictured alone).
Screenshot MapPicture(HWND frame, HWND map, const wchar_t* name) {
    const Screenshot whole = WindowDriver().SaveScreenshot(frame, name);
    RECT f, m;
    GetWindowRect(frame, &f);
    GetWindowRect(map, &m);
    Screenshot part;
    part.width = m.right - m.left;
    part.height = m.bottom - m.top;
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x) {
            const int wx = x + m.left - f.left, wy = y + m.top - f.top;
            const bool inside = wx >= 0 && wy >= 0 && wx < whole.width && wy < whole.height;
            part.pixels.push_back(inside ? whole.pixels[static_cast<size_t>(wy) * whole.width + wx] : 0);
        }
    return part;
}

std::string RmcAt(const char* lat, const char* lon) {
    std::string body = std::string("GPRMC,100000,A,") + lat + ",N," + lon + ",E,000.5,054.7,171226,003.1,E";
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// What the test writes into the shared prefix's program key goes again however it ends.
struct ProgramValues {
    ~ProgramValues() {
        const std::wstring xchg = std::wstring(kProgramRegistryKey) + L"\\data_xchg";
        for (const wchar_t* name : {L"MapDir", L"MapBaseUrl", L"MapApiKey"})
            RegDeleteKeyValueW(HKEY_CURRENT_USER, xchg.c_str(), name);
        RegDeleteKeyW(HKEY_CURRENT_USER, (std::wstring(kProgramRegistryKey) + L"\\Forms\\Maps").c_str());
    }
    static void Text(const wchar_t* subkey, const wchar_t* name, const std::wstring& value) {
        const std::wstring key = std::wstring(kProgramRegistryKey) + L"\\" + subkey;
        RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
};

TEST(MapEndToEnd, TheDemoClientsAppearAroundTheReceiversPosition) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    MapServer server;
    ASSERT_TRUE(server.Started());
    NmeaPort receiver({7});
    ASSERT_TRUE(receiver.Started());
    ProgramValues values;
    ProgramValues::Text(L"data_xchg", L"MapDir", demo.Dir().File(L"maps"));
    ProgramValues::Text(L"data_xchg", L"MapBaseUrl", server.BaseUrl());
    ProgramValues::Text(L"data_xchg", L"MapApiKey", L"demo");

    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();

    // "Nastavení" -> "Mapa": the receiver's port is offered; choosing it opens the receiver.
    HWND combo = OpenMapSettings(palvor, frame);
    ASSERT_TRUE(combo) << "no Mapa in the settings pane, or its port list did not show";
    EXPECT_NE(CB_ERR, SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"COM7:")));
    EXPECT_EQ(CB_ERR, SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"COM77:")));
    SendMessageW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"COM7:"));
    PostMessageW(GetParent(combo), WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(combo); })) << "the settings stayed open";

    // The receiver has a fix in Brno; "Mapy" shows the clients around it.
    ASSERT_TRUE(receiver.Send(RmcAt("4911.7132", "01636.4776")));
    ASSERT_TRUE(palvor.OpenModule(frame, L"Mapy")) << "no Mapy in the module pane";
    HWND map = WaitForVisible(frame, kMapControl);
    ASSERT_TRUE(map) << "the map did not appear";
    // The tiles come from the server after the map shows: the map is pictured until its pins are drawn.
    Screenshot shot;
    WaitFor([&] { return Count(shot = MapPicture(frame, map, L"map_demo.bmp"), kPinFill) > 0; }, 20000);
    std::wstring cached;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(demo.Dir().File(L"maps\\*").c_str(), &found);
    for (BOOL more = find != INVALID_HANDLE_VALUE; more; more = FindNextFileW(find, &found))
        cached += std::wstring(found.cFileName) + L" " + std::to_wstring(found.nFileSizeLow) + L"\n";
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
    EXPECT_GT(Count(shot, kPinFill), 100) << "no pins; requests:\n" << server.Log() << "cached:\n"
                                          << std::string(cached.begin(), cached.end());
    EXPECT_GT(Count(shot, kGreen), 0) << "no cross";
    EXPECT_GE(server.Requests(), 1);

    // Zoom in and out, pan, and drag: the map keeps its image and its pins.
    HWND form = GetParent(map);
    for (WPARAM command : {81, 82, 84, 85, 86, 87}) {
        // The receiver goes on sending, so the map's reading every 10 s never waits for it.
        ASSERT_TRUE(receiver.Send(RmcAt("4911.7132", "01636.4776")));
        SendMessageW(form, WM_COMMAND, command, 0);
        // A pan or zoom fetches tiles and repaints after the command returns: picture until it shows.
        WaitFor([&] { return Count(shot = MapPicture(frame, map, L"map_demo_moved.bmp"), kMapPaper) > 0; }, 10000);
        EXPECT_GT(Count(shot, kMapPaper), 0) << "no map after command " << command;
    }
    SendMessageW(map, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    SendMessageW(map, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(140, 120));
    SendMessageW(map, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(180, 140));
    SendMessageW(map, WM_LBUTTONUP, 0, MAKELPARAM(180, 140));
    WaitFor([&] { return Count(shot = MapPicture(frame, map, L"map_demo_dragged.bmp"), kPinFill) > 100; }, 10000);
    EXPECT_GT(Count(shot, kPinFill), 100) << "no pins after the drag";

    // A click on a pin shows its callout.
    const POINT pin = First(shot, kPinFill);
    ASSERT_GE(pin.x, 0);
    SendMessageW(map, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pin.x, pin.y + 10));
    SendMessageW(map, WM_LBUTTONUP, 0, MAKELPARAM(pin.x, pin.y + 10));
    WaitFor([&] { return Count(shot = MapPicture(frame, map, L"map_demo_callout.bmp"), kCalloutFill) > 200; }, 10000);
    EXPECT_GT(Count(shot, kCalloutFill), 200) << "no callout";

    palvor.CloseMainWindow();
    for (int i = 0; i < 40 && palvor.WaitForExit(250) < 0; ++i) (void)palvor.AnswerMessageBox(IDYES, 100);
}

// A representative stands at a client's door: with the receiver's port chosen in the settings, the
// GPS button on the card's "Adresa" takes the receiver's fix, the page shows it, and after OK and
// the end of the program the client's row in the table holds it.
TEST(MapEndToEnd, TheCardsGpsButtonStoresTheReceiversPositionForTheClient) {
    constexpr wchar_t kClient[] = L"CLI000001";
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    const std::wstring data = demo.DataFolder();
    NmeaPort receiver({8});
    ASSERT_TRUE(receiver.Started());
    ProgramValues values;  // the port chosen below is removed again

    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();
    HWND combo = OpenMapSettings(palvor, frame);
    ASSERT_TRUE(combo) << "no Mapa in the settings pane, or its port list did not show";
    SendMessageW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"COM8:"));
    PostMessageW(GetParent(combo), WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(combo); })) << "the settings stayed open";

    // The client's card, on "Adresa".
    ASSERT_TRUE(palvor.OpenModule(frame, L"Zákazníci"));
    HWND clients = palvor.WaitForListHolding(frame, kClient);
    ASSERT_TRUE(clients) << "the client list did not show the demo client";
    PostMessageW(GetParent(clients), kMsgCellDoubleClick, palvor.FindListItem(clients, kClient), 0);
    HWND tabs = WaitUntilFound([&] { return FindVisibleControl(frame, L"SysTabControl32", -1); });
    ASSERT_TRUE(tabs) << "the client card did not open";
    const std::vector<std::wstring> pages = palvor.TabTexts(tabs);
    int address = -1;
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i] == L"Adresa") address = static_cast<int>(i);
    ASSERT_GE(address, 0);
    HWND card = GetParent(tabs);
    PostMessageW(card, kMsgSelectPage, address, 0);
    HWND button = WaitUntilFound([&] { return FindVisibleControl(frame, L"Button", kGpsButton); });
    ASSERT_TRUE(button) << "no GPS button on Adresa";
    ASSERT_TRUE(IsWindowEnabled(button)) << "the GPS button is off although a receiver is chosen";
    HWND page = GetParent(button);
    HWND lat = GetDlgItem(page, kLatEdit), lon = GetDlgItem(page, kLonEdit);
    ASSERT_TRUE(lat && lon);
    ASSERT_NE(L"49.200000", Text(lat));  // the demo client is somewhere else to begin with

    // The receiver has a fix at 49°12.0000' N, 16°37.5000' E; the button takes it and the page shows it.
    ASSERT_TRUE(receiver.Send(RmcAt("4912.0000", "01637.5000")));
    PostMessageW(page, WM_COMMAND, MAKEWPARAM(kGpsButton, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    WaitFor([&] { return Text(lat) == L"49.200000"; });
    EXPECT_EQ(L"49.200000", Text(lat)) << Narrow(Text(lat));
    EXPECT_EQ(L"16.625000", Text(lon)) << Narrow(Text(lon));

    PostMessageW(card, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(tabs); })) << "the card stayed open";
    std::wstring boxes;
    ASSERT_EQ(0, palvor.CloseAnsweringYes(&boxes)) << Narrow(boxes);

    // The table file holds the position in hundred-thousandths of a degree.
    ASSERT_EQ(S_OK, g_dbfClient.Open((data + L"client.dbf").c_str(), -1));
    CRecordsetMaster rows(&g_dbfClient);
    ASSERT_TRUE(rows.Find(kClient, ColumnKey(CDbfClient::kIdClient)));
    EXPECT_EQ(4920000, rows.GetField(kGpsLatColumn).GetInt());
    EXPECT_EQ(1662500, rows.GetField(kGpsLonColumn).GetInt());
    rows.Attach(nullptr);
    g_dbfClient.Close();
}

}  // namespace
