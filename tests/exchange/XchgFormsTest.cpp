// The exchange settings (where each comes from, how they are checked, the
// password kept protected) and the two exchange forms under Xvfb.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/RegKey.h"
#include "database/Replication.h"
#include "exchange/FormDataXchg.h"
#include "exchange/FormDataXchgSettings.h"
#include "exchange/XchgSettings.h"
#include "foundation/Context.h"
#include "foundation/Seams.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "resources/ExchangeIds.h"
#include "tables/DbfConfig.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUser.h"
#include "tests/support/WindowDriver.h"

namespace {

// Values the tests can recognise as coming from the configuration. Its port 2000 differs from the
// 1000 that applies without a configuration.
const char kConfig[] =
    "DeviceID;DEV042;\r\n"
    "DataOption;M;tajne;\r\n"
    "Host;127.0.0.1;2000;\r\n";

// Removes the exchange settings and the Update value but leaves the rest of the program key. The
// key is opened, not created, so nothing is done when it does not exist.
void ClearExchangeRegistry() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kXchgRegistryKey);
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kProgramRegistryKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, L"Update");
        RegCloseKey(key);
    }
}

// Sets the Update value to 1. With it the exchange form waits for the user; without it the form
// starts a run or asks for settings by itself, as the first-run test expects.
void MarkUpdated() {
    CRegKey key(HKEY_CURRENT_USER, kProgramRegistryKey);
    DWORD one = 1;
    RegSetValueExW(key.Handle(), L"Update", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
}

// Reads the stored bytes past the settings class, so a test sees what really lies in the registry.
// The first query asks for the size only, and a size of 0 returns an empty vector.
std::vector<BYTE> RawValue(const wchar_t* name, DWORD* type) {
    CRegKey key(HKEY_CURRENT_USER, kXchgRegistryKey);
    DWORD size = 0;
    RegQueryValueExW(key.Handle(), name, nullptr, type, nullptr, &size);
    std::vector<BYTE> data(size);
    if (size) RegQueryValueExW(key.Handle(), name, nullptr, type, data.data(), &size);
    return data;
}

// Looks for the text as UTF-16 bytes, two per character and without the terminator. It matches at
// any offset, so clear text inside a larger block is found too.
bool Contains(const std::vector<BYTE>& data, const std::wstring& text) {
    auto bytes = reinterpret_cast<const BYTE*>(text.data());
    return std::search(data.begin(), data.end(), bytes, bytes + text.size() * 2) != data.end();
}

// Puts a configuration file in place and starts with no exchange values in the registry. They are
// cleared again at the end, so neither an earlier nor a later test sees them.
class WithConfiguration : public ::testing::Test {
protected:
    void SetUp() override {
        ClearExchangeRegistry();
        std::wstring path = m_dir.File(CDbfConfig::kFileName);
        // One less than the array size, so the string's closing zero does not get into the file.
        ASSERT_TRUE(WriteFileBytes(path, kConfig, sizeof kConfig - 1));
        ASSERT_EQ(S_OK, m_config.Open(path.c_str(), -1));
        SetExchangeConfiguration(&m_config);
    }
    void TearDown() override {
        // The configuration is a member and dies with the fixture, so the global pointer to it is
        // withdrawn first.
        SetExchangeConfiguration(nullptr);
        ClearExchangeRegistry();
    }
    ScratchDir m_dir;
    CDbfConfig m_config;
};

TEST(XchgSettingsTest, ServerAddressesAndPortTexts) {
    struct Case {
        const wchar_t* host;
        bool valid;
    } hosts[] = {
        {L"10.0.0.1", true},      {L"server.local", true}, {L"0.0.0.0", true},  {L"255.255.255.255", true},
        {L"1.2.3.256", false},    {L"", false},            {L"1.2.3", false},   {L"1.2.3.4.5", false},
        {L"1..2.3", false},       {L"1.2.3.", false},      {L"1234.1.1.1", false}, {L"10.0.0.1a", true},
    };
    for (const Case& c : hosts) EXPECT_EQ(c.valid, IsValidHostAddress(c.host)) << c.host;

    struct PortCase {
        const wchar_t* text;
        int expected;
    } ports[] = {{L"1000", 1000}, {L"65535", 65535}, {L"abc", 1000}, {L"", 1000}, {L"70000", 1000}, {L"-1", 1000}};
    // With no configuration, unusable port texts fall back to 1000. 70000 is refused because it
    // lies above 65535.
    SetExchangeConfiguration(nullptr);
    for (const PortCase& c : ports) EXPECT_EQ(c.expected, PortFromText(c.text)) << c.text;
}

// Loads with an empty registry, looks at what the load wrote back, then saves changed values and
// reads them with a second object, so nothing can come from the first one's memory.
TEST_F(WithConfiguration, MissingValuesComeFromTheConfigurationAndTheSecretIsStoredProtected) {
    // The same text gives 1000 without a configuration; here the configured port takes its place.
    EXPECT_EQ(2000, PortFromText(L"abc"));
    XchgSettings s;
    s.Load();
    EXPECT_EQ(s.deviceId, L"DEV042");
    EXPECT_EQ(s.password, L"tajne");
    EXPECT_EQ(s.dataOption, L"M");
    EXPECT_EQ(s.host, L"127.0.0.1");
    EXPECT_EQ(s.port, 2000);
    // Written back, the password protected: no trace of it in clear.
    DWORD type = 0;
    auto stored = RawValue(L"Passwd", &type);
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), type);
    EXPECT_FALSE(Contains(stored, L"tajne"));
    // Six characters and the terminator, two bytes each, make 14.
    EXPECT_EQ(RawValue(L"DeviceID", &type).size(), 14u);

    // A RAS name keeps host, port and mode in a subkey of its own.
    s.rasName = L"Firma";
    s.host = L"server.local";
    s.port = 3000;
    s.useRas = L'2';
    s.password = L"nové & <heslo>";
    ASSERT_TRUE(s.Save());
    XchgSettings again;
    again.Load();
    EXPECT_EQ(again.rasName, L"Firma");
    EXPECT_EQ(again.host, L"server.local");
    EXPECT_EQ(again.port, 3000);
    EXPECT_EQ(again.useRas, L'2');
    EXPECT_EQ(again.password, L"nové & <heslo>");
    // Reads the subkey directly, because a Save and Load that both used the wrong place would
    // still agree with each other.
    CRegKey sub(HKEY_CURRENT_USER, (std::wstring(kXchgRegistryKey) + L"\\Firma").c_str());
    DWORD port = 0, size = sizeof port;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(sub.Handle(), L"Host Port", nullptr, nullptr,
                                              reinterpret_cast<BYTE*>(&port), &size));
    EXPECT_EQ(3000u, port);
}

// Covers two stored forms of the password besides the usual one: plain text, which is still
// accepted and becomes protected at the next Save, and bytes that cannot be unprotected, for which
// the configured password steps in.
TEST_F(WithConfiguration, OldPlainPasswordIsReadAndAnUnreadableOneFallsBack) {
    CRegKey key(HKEY_CURRENT_USER, kXchgRegistryKey);
    const std::wstring old = L"stare";
    // The size is in bytes and includes the terminator: five characters and a zero make 12.
    RegSetValueExW(key.Handle(), L"Passwd", 0, REG_SZ, reinterpret_cast<const BYTE*>(old.c_str()),
                   static_cast<DWORD>((old.size() + 1) * 2));
    XchgSettings s;
    s.Load();
    EXPECT_EQ(s.password, L"stare");
    ASSERT_TRUE(s.Save());
    DWORD type = 0;
    // The comma operator makes the order certain: RawValue fills in type first, and only then is
    // type taken for the comparison.
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), (RawValue(L"Passwd", &type), type));

    // Bytes that do not unprotect (a registry restored elsewhere) count as missing.
    const BYTE junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    RegSetValueExW(key.Handle(), L"Passwd", 0, REG_BINARY, junk, sizeof junk);
    XchgSettings fallback;
    fallback.Load();
    EXPECT_EQ(fallback.password, L"tajne");
    std::wstring reread;
    // Load has also replaced the junk in the registry, so the password can now be unprotected
    // directly.
    EXPECT_TRUE(ReadProtectedPassword(key.Handle(), reread));
    EXPECT_EQ(reread, L"tajne");
}

// ---- The forms ----------------------------------------------------------------

class CFrame : public CFormWnd {
public:
    CFrame() : CFormWnd(0, 0, 0) {}
};

// The real form with only its run replaced. It counts the starts and keeps the options as they
// stood at that moment, so a test can check them without a server.
class CRecordingXchg : public CFormDataXchg {
public:
    void Run() override {
        // Only what the run reads first: the run itself is tested against a server.
        ExchangeData(1);
        ++runs;
        full = m_fullInit;
        direction = m_direction;
    }
    int runs = 0;
    bool full = false;
    wchar_t direction = 0;
};

const wchar_t* g_rights = L"";
// Grants a request only if each letter asked for is in g_rights: with "A" set, "A" gives 1 and
// "AB" gives 0. An empty request is granted.
int TestRights(const wchar_t* letters) {
    for (const wchar_t* p = letters; *p; ++p)
        if (!wcschr(g_rights, *p)) return 0;
    return 1;
}

// Adds the application, a main frame and the recording exchange form to the configuration fixture.
// The framework keeps its state in globals, so it is reset both before and after each test.
class XchgForms : public WithConfiguration {
protected:
    void SetUp() override {
        WithConfiguration::SetUp();
        // Comes before the frame is entered below, since it clears the form pointers and the
        // rights function.
        ResetState();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor – výměna dat"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
        g_pfnUserHasRights = TestRights;
    }
    void TearDown() override {
        ClearFormHistory();
        // The settings form is not a member of the fixture, so a window left open by one test
        // would otherwise still be there in the next.
        for (CFormWnd* f : {static_cast<CFormWnd*>(&FormDataXchgSettings()), static_cast<CFormWnd*>(&xchg)})
            if (f->m_hWnd) f->Destroy();
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        PumpPendingMessages();
        DiscardPendingMessages();
        app.ExitInstance(0);
        ResetState();
        replication::SetCurrentUser(nullptr);
        // Comes last, so the configuration stays in place while the forms are being destroyed.
        WithConfiguration::TearDown();
    }
    static void ResetState() {
        g_activeDialog = g_lastActiveDialog = nullptr;
        g_activeForm = g_previousForm = g_mainFrameForm = nullptr;
        g_pfnUserHasRights = nullptr;
        g_pfnCheckFormActivation = nullptr;
        g_rights = L"";
    }
    bool Enabled(CFormWnd& form, int id) { return IsWindowEnabled(GetDlgItem(form.m_hWnd, id)) != 0; }
    bool Checked(CFormWnd& form, int id) { return IsDlgButtonChecked(form.m_hWnd, id) == BST_CHECKED; }

    CApp app;
    CFrame frame;
    CRecordingXchg xchg;
    MessageBoxRecorder boxes;
};

// For each user the form is opened afresh and the enabled controls are compared. With nobody
// logged in the full initialisation is ticked and locked; a known user may choose it, and the
// directions stay disabled until he does.
TEST_F(XchgForms, InitialisationOptionsFollowTheUserAndHisRights) {
    // Without this mark opening the form would start a run, and the check for zero runs would
    // fail.
    MarkUpdated();
    struct Case {
        const wchar_t* representative;  // empty: nobody has logged in yet
        const wchar_t* rights;
        bool fullChecked, fullEnabled, toServerEnabled, fromServerEnabled;
    } cases[] = {
        {L"", L"", true, false, false, true},
        {L"", L"A", true, false, true, true},
        {L"R01", L"", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rep '" << std::string(c.representative, c.representative + wcslen(c.representative))
                                        << "' rights " << (c.rights[0] ? "A" : "none"));
        TestUser user(c.representative);
        replication::SetCurrentUser(&user);
        g_rights = c.rights;
        ASSERT_EQ(1, frame.Navigate(&xchg, 0, nullptr));
        PumpPendingMessages();
        EXPECT_EQ(c.fullChecked, Checked(xchg, IDC_XCHG_FULL_INIT));
        EXPECT_EQ(c.fullEnabled, Enabled(xchg, IDC_XCHG_FULL_INIT));
        EXPECT_EQ(c.toServerEnabled, Enabled(xchg, IDC_XCHG_TO_SERVER));
        EXPECT_EQ(c.fromServerEnabled, Enabled(xchg, IDC_XCHG_FROM_SERVER));
        EXPECT_TRUE(Enabled(xchg, IDC_XCHG_START));
        EXPECT_TRUE(Checked(xchg, IDC_XCHG_FROM_SERVER));  // the direction starts at "from the server"
        EXPECT_EQ(0, xchg.runs);
        EXPECT_TRUE(boxes.Shown().empty());
        frame.Navigate(CFormWnd::kBack, 0, nullptr);
        PumpPendingMessages();
        // The user object lives only for this pass of the loop, so the global pointer must not
        // outlast it.
        replication::SetCurrentUser(nullptr);
    }
    // Ticking the option by hand enables the directions the rights allow.
    TestUser user(L"R01");
    replication::SetCurrentUser(&user);
    g_rights = L"A";
    ASSERT_EQ(1, frame.Navigate(&xchg, 0, nullptr));
    PumpPendingMessages();
    // A real click message takes the same path as a person ticking the box, including the update
    // of the other controls.
    SendDlgItemMessageW(xchg.m_hWnd, IDC_XCHG_FULL_INIT, BM_CLICK, 0, 0);
    PumpPendingMessages();
    EXPECT_TRUE(xchg.m_fullInit);
    EXPECT_TRUE(Enabled(xchg, IDC_XCHG_TO_SERVER));
    EXPECT_TRUE(Enabled(xchg, IDC_XCHG_FROM_SERVER));
    xchg.SetStep(4);
    wchar_t step[128] = {};
    GetDlgItemTextW(xchg.m_hWnd, IDC_XCHG_STEP_TEXT, step, 128);
    EXPECT_STREQ(L"Data jsou odesílána na server", step);
    // Step 4 counts as the fifth of 18, so the bar stands at 500 / 18 = 27 after integer division.
    EXPECT_EQ(5 * 100 / 18, SendDlgItemMessageW(xchg.m_hWnd, IDC_XCHG_STEP_BAR, PBM_GETPOS, 0, 0));
    WindowDriver().SaveScreenshot(frame.m_hWnd, L"exchange_form.bmp");
}

// Opens the form without the Update mark, first with complete settings and then with an invalid
// device ID. The run counter must go to 1 and stay there.
TEST_F(XchgForms, FirstRunStartsAFullInitialisationOrAsksForSettings) {
    // Valid settings from the configuration: the run starts by itself, everything from the server.
    ASSERT_EQ(1, frame.Navigate(&xchg, 0, nullptr));
    PumpPendingMessages(10);
    EXPECT_EQ(1, xchg.runs);
    EXPECT_TRUE(xchg.full);
    EXPECT_EQ(L'M', xchg.direction);
    EXPECT_TRUE(boxes.Shown().empty());
    frame.Navigate(CFormWnd::kBack, 0, nullptr);
    PumpPendingMessages();

    // Without a valid device ID the settings form comes instead, and nothing starts.
    ClearExchangeRegistry();
    CRegKey key(HKEY_CURRENT_USER, kXchgRegistryKey);
    // The short ID is stored in the registry, so it is not missing and the DEV042 of the
    // configuration does not replace it.
    const std::wstring shortId = L"D1";
    RegSetValueExW(key.Handle(), L"DeviceID", 0, REG_SZ, reinterpret_cast<const BYTE*>(shortId.c_str()),
                   static_cast<DWORD>((shortId.size() + 1) * 2));
    ClearFormHistory();
    frame.Navigate(&xchg, 0, nullptr);
    PumpPendingMessages(10);
    // Still the one run of the first part.
    EXPECT_EQ(1, xchg.runs);
    EXPECT_EQ(static_cast<CFormWnd*>(&FormDataXchgSettings()), g_activeForm);
    EXPECT_TRUE(boxes.Shown().empty());
}

// Each row enters values and presses OK. After a bad host or device ID the form asks: Yes keeps it
// open for correction, No leaves it. The values are stored in either case, the bad ones too.
TEST_F(XchgForms, SettingsFormRefusesBadValuesOnRequestAndStoresTheRest) {
    struct Case {
        const wchar_t* host;
        const wchar_t* port;
        const wchar_t* device;
        int answer;           // to the question, when one comes
        UINT question;        // 0: none
        bool stays;
        int storedPort;
    } cases[] = {
        {L"1.2.3.256", L"1000", L"DEV001", IDYES, IDS_XCHG_BAD_HOST, true, 1000},
        {L"1.2.3.256", L"1000", L"DEV001", IDNO, IDS_XCHG_BAD_HOST, false, 1000},
        {L"10.0.0.1", L"1500", L"DEV001", 0, 0, false, 1500},
        {L"server.local", L"abc", L"DEV001", 0, 0, false, 2000},  // not a number: the configured port
        {L"server.local", L"1000", L"DEV1", IDYES, IDS_XCHG_BAD_DEVICE_ID, true, 1000},
        {L"server.local", L"1000", L"DEV1", IDNO, IDS_XCHG_BAD_DEVICE_ID, false, 1000},
    };
    CFormDataXchgSettings& settings = FormDataXchgSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.host, c.host + wcslen(c.host)) << " "
                                        << std::string(c.device, c.device + wcslen(c.device)));
        ClearFormHistory();
        boxes.Clear();
        // An answer is prepared only for rows that expect a question.
        if (c.answer) boxes.Script({c.answer});
        ASSERT_EQ(1, frame.Navigate(&settings, 0, nullptr));
        PumpPendingMessages();
        SetDlgItemTextW(settings.m_hWnd, IDC_XCHG_HOST, c.host);
        SetDlgItemTextW(settings.m_hWnd, IDC_XCHG_PORT, c.port);
        SetDlgItemTextW(settings.m_hWnd, IDC_XCHG_DEVICE_ID, c.device);
        SetDlgItemTextW(settings.m_hWnd, IDC_XCHG_PASSWORD, L"a&<\"b");
        settings.OnCommand(IDOK, 0);
        PumpPendingMessages();
        if (c.question) {
            ASSERT_EQ(1u, boxes.Shown().size());
            // The expected text is taken from the resources, so the check follows the wording kept
            // there.
            CString expected;
            expected.LoadResourceText(g_hInstance, c.question);
            EXPECT_EQ(boxes.Shown()[0].text, expected.Text());
            EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONERROR), boxes.Shown()[0].type);
        } else {
            EXPECT_TRUE(boxes.Shown().empty());
        }
        EXPECT_EQ(c.stays, g_activeForm == &settings);
        // Read back through a fresh object, so the comparison is with the stored values and not
        // with the form's own members.
        XchgSettings stored;
        stored.Load();
        EXPECT_EQ(stored.host, c.host);
        EXPECT_EQ(stored.port, c.storedPort);
        EXPECT_EQ(stored.password, L"a&<\"b");
        DWORD type = 0;
        EXPECT_FALSE(Contains(RawValue(L"Passwd", &type), L"a&<\"b"));
        // The password edit never shows its text.
        EXPECT_NE(0, SendDlgItemMessageW(settings.m_hWnd, IDC_XCHG_PASSWORD, EM_GETPASSWORDCHAR, 0, 0));
        // Rows that stay leave the form active, and the next row has to open it again from the
        // frame.
        if (g_activeForm == &settings) frame.Navigate(CFormWnd::kBack, 0, nullptr);
        PumpPendingMessages();
    }
}

TEST_F(XchgForms, SettingsTheRegistryRefusesAreToldNotDropped) {
    CFormDataXchgSettings& settings = FormDataXchgSettings();
    // Kept so the seam can be put back within the test.
    const seams::SetRegistryValueFn saved = seams::Current().setRegistryValue;
    ClearFormHistory();
    ASSERT_EQ(1, frame.Navigate(&settings, 0, nullptr));
    PumpPendingMessages();
    boxes.Clear();
    SetDlgItemTextW(settings.m_hWnd, IDC_XCHG_HOST, L"10.0.0.1");
    SetDlgItemTextW(settings.m_hWnd, IDC_XCHG_PORT, L"1500");
    SetDlgItemTextW(settings.m_hWnd, IDC_XCHG_DEVICE_ID, L"DEV001");
    // Put in place only after the form is open and filled, so the refusals fall on the storing of
    // the entered values.
    seams::Current().setRegistryValue = [](HKEY, const wchar_t*, DWORD, const BYTE*, DWORD) -> LONG {
        return ERROR_ACCESS_DENIED;
    };
    settings.OnCommand(IDOK, 0);
    PumpPendingMessages();
    seams::Current().setRegistryValue = saved;
    // The form stores its values whenever it hands them over; each refused store is told.
    ASSERT_FALSE(boxes.Shown().empty());
    for (const auto& box : boxes.Shown()) EXPECT_EQ(L"Nastavení komunikace se nepodařilo uložit.", box.text);
    if (g_activeForm == &settings) frame.Navigate(CFormWnd::kBack, 0, nullptr);
    PumpPendingMessages();
}

}  // namespace
