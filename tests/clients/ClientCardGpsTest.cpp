// The GPS button of the client card's "Adresa" page against a receiver on a
// serial port: a fix is stored and written at once, anything else changes nothing.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "clients/FormClientDetail.h"
#include "clients/GpsManager.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "resources/ClientIds.h"
#include "tables/SharedRecordsets.h"
#include "tests/clients/NmeaPort.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// Sends receiver sentences through a serial port to the client card and checks what a click on the
// GPS button does to the client's row. The fixture stores one client with a known position and
// opens the frame; ShowAddressPage then brings up the card on the right page. The test first opens
// the device, then refreshes the controls, and only then sends sentences and clicks. Refused
// sentences come before the good fix, because the good one changes the position and marks the
// table as changed.
std::string Sentence(const std::string& body) {
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    // The XOR of bytes stays within 0xFF, so the tail is five characters and a terminator and fits
    // the buffer.
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

class ClientCardGps : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        // Degrees are stored as whole numbers of 0.00001, so 4981561 is 49.81561.
        data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"Name", L"Alfa"}, {"GPS_LAT", L"4981561"}, {"GPS_LON", L"1547664"}});
        data.Commit();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        // The GPS manager and the card are globals that outlive the fixture, so the device, the
        // port name and the card's window are given up here.
        g_gpsManager.ReleaseDevice();
        g_gpsManager.m_portName.Empty();
        if (card.m_hWnd) DestroyWindow(card.m_hWnd);
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        ClientListCursor.SetCriteria(-1, nullptr, 0, true);
        ClientListCursor.FreeSortSlot(-1);
    }
    HWND ShowAddressPage() {
        EXPECT_EQ(1, card.ShowRecord(L"K1"));
        PumpPendingMessages();
        const std::vector<std::wstring> tabs = TabTexts(card.MainControl());
        // The page is found by its caption, so the order of the tabs does not matter.
        for (size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i] == L"Adresa") {
                EXPECT_EQ(1, card.SelectPage(static_cast<int>(i), 0));
            }
        PumpPendingMessages();
        return card.m_address.m_hWnd;
    }

    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    CFormClientDetail& card = g_formClientDetail;
};

TEST_F(ClientCardGps, TheButtonTakesAFixAndNothingElse) {
    HWND page = ShowAddressPage();
    ASSERT_TRUE(page);
    HWND button = GetDlgItem(page, IDC_CLIENT_ADDRESS_GPS);
    EXPECT_FALSE(IsWindowEnabled(button));  // no GPS source configured

    NmeaPort port({6});
    ASSERT_TRUE(port.Started());
    g_gpsManager.m_portName = L"COM6:";
    g_gpsManager.m_device = std::make_unique<CGpsDevice>();
    ASSERT_EQ(1, g_gpsManager.m_device->Open(g_gpsManager.m_portName));
    // The button's state is not renewed by opening the device; the page has to work it out again.
    card.m_address.EnableControls(1);
    ASSERT_TRUE(IsWindowEnabled(button));
    WindowDriver driver;

    // No fix (a void sentence), and a "fix" at 0/0: the position stays and the row is not touched.
    const std::string voidFix = Sentence("GPRMC,123522,V,5000.000,N,01400.000,E,022.4,084.4,230394,003.1,W");
    // Marked as a valid fix, so only the zero position can make the card refuse it.
    const std::string nowhere = Sentence("GPGGA,123519,0000.000,N,00000.000,E,1,08,0.9,545.4,M,46.9,M,,");
    for (const std::string& bytes : {voidFix, nowhere}) {
        ASSERT_TRUE(port.Send(bytes));
        EXPECT_TRUE(driver.Click(button));
        EXPECT_EQ(4981561, ClientListCursor.GetField(54).GetInt());
        EXPECT_EQ(1547664, ClientListCursor.GetField(55).GetInt());
        EXPECT_FALSE(g_dbfClient.IsChanged());
    }

    // A fix south and west: stored with its signs, written at once and shown.
    ASSERT_TRUE(port.Send(Sentence("GPRMC,123519,A,4807.038,S,01131.000,W,022.4,084.4,230394,003.1,W")));
    EXPECT_TRUE(driver.Click(button));
    // Minutes are divided by 60 and south and west turn negative: 11 degrees 31 minutes is
    // 11.51666..., cut to 1151666. The latitude is 48.1173 on paper, yet the expected number is
    // one unit lower, so rounding to the nearest would fail here.
    EXPECT_EQ(-4811729, ClientListCursor.GetField(54).GetInt());
    EXPECT_EQ(-1151666, ClientListCursor.GetField(55).GetInt());
    EXPECT_TRUE(g_dbfClient.IsChanged());
    EXPECT_EQ(L"-48.117290", driver.Text(page, IDC_CLIENT_ADDRESS_LAT));
    EXPECT_EQ(L"-11.516660", driver.Text(page, IDC_CLIENT_ADDRESS_LON));
}

}  // namespace
