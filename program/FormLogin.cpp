/*
 * Logs a user in and decides what is shown afterwards. ExchangeData moves name and password
 * between the members and the boxes, CheckPassword compares the password's hash with the user
 * table and then with the configuration, and g_currentUser holds the outcome. Only after a
 * successful check does OnLoggedIn refresh the forms, rebuild the pages and call ShowFirstForm.
 * The rest is drawing: a centred picture enlarged by whole factors, whose rows also supply the
 * background colour of the labels.
 */
#include "program/FormLogin.h"

#include "app/Configuration.h"
#include "app/CurrentUser.h"
#include "app/FormUserList.h"
#include "app/ModUserField.h"
#include "app/Password.h"
#include "app/ProductRegistryKey.h"
#include "app/ShellServices.h"
#include "clients/GpsManager.h"
#include "clients/FormActivityList.h"
#include "clients/FormClientDetail.h"
#include "database/RegKey.h"
#include "documents/FormReceivableList.h"
#include "platform/ScopedWin.h"
#include "products/FormProductDetail.h"
#include "database/RegValue.h"
#include "database/SettingValue.h"
#include "database/Recordset.h"
#include "foundation/Cp1250.h"
#include "foundation/Seams.h"
#include "framework/FrameworkState.h"
#include "framework/Subclass.h"
#include "program/PalvorFrame.h"
#include "resources/ShellIds.h"
#include "tables/SharedRecordsets.h"
#include "tables/UserTables.h"

DEFINE_CLASS_RECORD(CFormLogin, CFormWnd);

namespace {

// The background picture's size in pixels at 100 %, and the strips its edges repeat.
constexpr int kBackgroundWidth = 240;
constexpr int kBackgroundHeight = 350;
constexpr int kEdgeStrip = 6;

// Up and Down in the name box step through the users offered, also while the list is closed, so
// that a login works from the keyboard alone.
LRESULT CALLBACK UserNameEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND combo = GetParent(edit);
    // While the list is open the arrow keys go to the control's own handling, like every other
    // message.
    if (message != WM_KEYDOWN || (wParam != VK_DOWN && wParam != VK_UP) ||
        SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0))
        return CallSubclassedProc(edit, message, wParam, lParam);
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    if (count <= 0) return 0;
    wchar_t text[256] = {};
    GetWindowTextW(edit, text, 256);
    // Starting at -1 searches the whole list, so the position follows from the text in the box
    // even when it was typed and not selected.
    int index = static_cast<int>(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(text)));
    // A text that matches no user goes to the first entry, whichever arrow was pressed.
    if (index < 0) index = 0;
    else index += wParam == VK_DOWN ? 1 : -1;
    // The ends hold instead of wrapping: with 3 users, Down on index 2 gives 3 and is set back to
    // 2.
    if (index >= count) index = count - 1;
    if (index < 0) index = 0;
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // The key counts as handled; passing it on as well could move the selection a second time.
    return 0;
}

CRegKey& LoginKey(CFormLogin& form) {
    // Built on the first call and kept for the life of the program, so the settings path of the
    // form passed first is the one that counts.
    static CRegKey key(HKEY_CURRENT_USER, form.GetSettingsPath()->Text());
    return key;
}

}  // namespace

CFormWnd* DataExchangeForm() { return nullptr; }

CFormLogin::CFormLogin() : CFormWnd(IDD_LOGIN, kLoginStyle, 0) {
    StampClassRecord();
    m_contextName = "form_login";
}

CFormLogin::~CFormLogin() = default;

// Gives the colour of the picture at the height of the control's centre, so that a label can be
// filled to match it.
COLORREF CFormLogin::BackgroundColourBehind(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    const int scale = g_dpiPercent / 100 > 0 ? static_cast<int>(g_dpiPercent / 100) : 1;
    // Converts a window position into a row of the unscaled bitmap: at 200 % the scale is 2 and a
    // centre at 300 reads row 150. At 125 % the scale is 1, the same whole factor that
    // PaintBackground uses.
    int y = (r.top + r.bottom) / 2 / scale;
    // A label below the picture takes its last row, in keeping with the bottom strip that is
    // repeated there.
    if (y >= kBackgroundHeight) y = kBackgroundHeight - 1;
    if (y < 0) y = 0;
    if (!m_background) return GetSysColor(COLOR_BTNFACE);
    ScopedMemoryDc memory(CreateCompatibleDC(nullptr));
    if (!memory.IsValid()) return GetSysColor(COLOR_BTNFACE);
    ScopedSelectObject selected(memory.Get(), m_background.Get());
    // One pixel from the middle column stands for the whole label.
    return GetPixel(memory.Get(), kBackgroundWidth / 2, y);
}

// Windows does not delete a brush returned for WM_CTLCOLORSTATIC, so a new one for each repaint
// would pile up. Each colour gets one brush, owned by m_labelBrushes; callers must not delete it.
HBRUSH CFormLogin::BrushOf(COLORREF colour) {
    auto found = m_labelBrushes.find(colour);
    if (found != m_labelBrushes.end()) return static_cast<HBRUSH>(found->second.Get());
    HBRUSH brush = CreateSolidBrush(colour);
    // A failed creation is not stored, so the next repaint tries again.
    if (brush) m_labelBrushes.emplace(colour, ScopedGdiObject(brush));
    return brush;
}

INT_PTR CFormLogin::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    // The label's text in the dialog template is itself the format string for version and build
    // date, so it has to be read before it is overwritten.
    wchar_t format[64] = {};
    GetDlgItemTextW(m_hWnd, IDC_LOGIN_VERSION, format, 64);
    CString version;
    version.Format(format, kVersion, kBuildDate);
    SetDlgItemTextW(m_hWnd, IDC_LOGIN_VERSION, version.Text());

    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    // The arrow keys arrive at the edit control inside the combo box, not at the box, so that
    // child is the one to subclass.
    if (HWND nameEdit = FindWindowExW(GetDlgItem(m_hWnd, IDC_LOGIN_NAME), nullptr, L"Edit", nullptr))
        SubclassControl(nameEdit, UserNameEditProc);

    // A device without users logs in by itself, so that it can fetch its users from the server.
    if (g_dbfUser.IsOpen() && g_dbfUser.LiveRowCount() == 0) {
        m_name = L"Admin";
        m_password = CSettingValue(L"", L"InitialAdminPassword").GetString();
        // With no users to offer, ExchangeData keeps both members and writes them to the boxes.
        // That is needed because IDOK reads the boxes again. The command is posted, so it runs
        // after this handler has returned.
        ExchangeData(0);
        PostMessageW(m_hWnd, WM_COMMAND, IDOK, 0);
    }
    // The picture is loaded once and kept; if loading fails, the painting code falls back to the
    // dialog's face colour.
    if (!m_background)
        m_background.Reset(
            LoadImageW(g_hInstance, MAKEINTRESOURCEW(IDB_LOGIN_BACKGROUND), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    return result;
}

int CFormLogin::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    HWND names = GetDlgItem(m_hWnd, IDC_LOGIN_NAME);
    HWND password = GetDlgItem(m_hWnd, IDC_LOGIN_PASSWORD);
    CRegKey& key = LoginKey(*this);
    // Direction 1 reads the boxes into the members; any other value fills the boxes from the
    // members and the user table.
    if (direction == 1) {
        wchar_t text[256] = {};
        GetWindowTextW(names, text, 256);
        m_name = text;
        // Only offered again at the next login: a name not kept leaves that field empty.
        if (key.IsOpen())
            (void)RegSetValueExW(key.Handle(), kLastNameValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(m_name.Text()),
                                 static_cast<DWORD>((m_name.Length() + 1) * sizeof(wchar_t)));
        GetWindowTextW(password, text, 256);
        m_password = text;
        return 1;
    }
    if (!g_dbfUser.IsOpen()) return 1;

    // Everything from here to the end of the loop concerns the list of names; the device filter
    // set here stays on g_rsUser until CheckPassword removes it.
    g_rsUser.FreeSortSlot(-1);
    FilterUsersForDevice(g_rsUser);
    SendMessageW(names, CB_RESETCONTENT, 0, 0);
    int offered = 0;
    CString only;
    for (bool on = g_rsUser.MoveFirst(true); on; on = g_rsUser.MoveNext(true)) {
        const CString& name = g_rsUser.GetField(CDbfUser::kName).GetText();
        SendMessageW(names, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.Text()));
        // Remembers the first name, which is used only if it turns out to be the single one.
        if (offered++ == 0) only = name;
    }
    if (offered > 0) {
        CString last;
        if (key.IsOpen()) {
            CRegValue value;
            key.GetValue(value, kLastNameValue);
            if (CString* text = value.GetString(); text && value.LastError() == ERROR_SUCCESS) last = *text;
        }
        // A single user is preselected whatever name was stored. With several, the stored name is
        // kept only if it is still in the list; otherwise the box starts empty.
        if (offered == 1) last = only;
        else if (SendMessageW(names, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(last.Text())) ==
                 CB_ERR)
            last.Empty();
        m_name = last;
    }
    SetWindowTextW(names, m_name.Text());
    // With users to choose from the password is typed afresh; without, the
    // held one stays (the automatic login of a device without users).
    SetWindowTextW(password, offered > 0 ? L"" : m_password.Text());
    // The name is usually filled in already, so typing can start with the password.
    SetFocus(password);
    return 1;
}

// Returns 1 with g_currentUser filled, or 0 with it cleared. The user table is asked first; when
// it is closed, lacks the name or holds a different hash, the configuration row decides.
int CFormLogin::CheckPassword() {
    // The last user's default position must not outlive his login.
    g_gpsManager.m_defaultLat = 0;
    g_gpsManager.m_defaultLon = 0;
    // Both sources store hashes, so the typed password is hashed once and compared in that form.
    const CString hash = HashPassword(m_password.Text());
    if (g_dbfUser.IsOpen()) {
        // The device filter of the list does not restrict who may log in.
        g_rsUser.SetCriteria(-1, nullptr, 0, false);
        g_rsUser.FreeSortSlot(-1);
        if (g_rsUser.Find(m_name.Text(), CDbfUser::kName)) {
            const CString stored = g_rsUser.GetField(CDbfUser::kPassword).GetText();
            if (lstrcmpW(stored.Text(), hash.Text()) == 0) {
                g_currentUser.m_name = m_name;
                g_currentUser.m_userAid = g_rsUser.GetField(CDbfUser::kUserAid).GetText();
                g_currentUser.m_userUid = g_rsUser.GetField(CDbfUser::kUserUid).GetText();
                g_currentUser.m_letters = g_rsUser.GetField(CDbfUser::kLetters).GetText();
                g_currentUser.m_costCentre = g_rsUser.GetField(CDbfUser::kCostCentre).GetText();
                g_currentUser.m_maxDiscount = g_rsUser.GetField(CDbfUser::kMaxDiscount).GetInt();
                return 1;
            }
        }
    }
    // The administrator's fallback accounts in the configuration file.
    g_currentUser.m_costCentre.Empty();
    // The configuration branch sets neither cost centre nor maximum discount, so values of an
    // earlier user would otherwise remain.
    g_currentUser.m_maxDiscount = 0;
    CString row(L"USR_");
    row.AppendString(m_name);
    // The lookup takes a narrow name, so "USR_" plus the user name is converted to code page 1250
    // first.
    const std::string rowName = cp1250::Narrow(row.Text());
    const wchar_t* storedHash = GetConfigValueByName(rowName.c_str(), nullptr, 4);
    // A missing row and a different hash are treated alike: the current user is cleared and the
    // caller shows one message for both.
    if (!storedHash || lstrcmpW(storedHash, hash.Text()) != 0) {
        g_currentUser.Clear();
        return 0;
    }
    g_currentUser.m_name = m_name;
    // Indexes 1 to 3 supply the identifiers and letters; index 4 gave the hash above.
    g_currentUser.m_userAid = GetConfigValue(kConfigCurrentRow, L"", 1);
    g_currentUser.m_userUid = GetConfigValue(kConfigCurrentRow, L"", 2);
    g_currentUser.m_letters = GetConfigValue(kConfigCurrentRow, L"", 3);
    return 1;
}

LRESULT CFormLogin::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case IDCANCEL:
            // Cancelling the login ends the program: the main window goes first, then the message
            // loop is told to quit.
            if (g_mainFrameForm && g_mainFrameForm->m_hWnd) DestroyWindow(g_mainFrameForm->m_hWnd);
            PostQuitMessage(0);
            return 1;
        case IDOK:
            ExchangeData(1);
            // CheckPassword works on the members, so the boxes have to be read before it. After a
            // failure the dialog stays open for another try.
            if (!CheckPassword()) {
                MessageBeep(MB_ICONASTERISK);
                seams::ShowMessageBox(m_hWnd, LoadTempString(IDS_WRONG_PASSWORD)->Text(),
                                      ShellApplicationName().Text(), MB_OK | MB_ICONERROR);
                return 1;
            }
            OnLoggedIn();
            return 1;
        default:
            return CFormWnd::OnCommand(wParam, lParam);
    }
}

// Runs after CheckPassword has set the new user, and the order matters: pages are rebuilt before
// ShowFirstForm navigates, so that it works on the new user's set.
void CFormLogin::OnLoggedIn() {
    (void)RefreshAllForms();
    // The definitions visible to the new user, not to the one before.
    g_udfClient.LoadDefinitions(nullptr);
    CPalvorFrame& frame = MainFrame();
    // Leaves the login form before the frame's pages are replaced.
    frame.Navigate(kBack, 0, nullptr);
    frame.RebuildPages();
    // Detail forms made for an earlier user keep no page the new one may not open.
    g_formClientDetail.BuildPages();
    g_formProductDetail.BuildPages();
    (void)g_gpsManager.Reopen();
    ShowFirstForm();
}

// Shows at most one of the three notices that end in a return: first run, installed update, no
// users. Past these, the start lists open.
void CFormLogin::ShowFirstForm() {
    CPalvorFrame& frame = MainFrame();
    const wchar_t* appName = ShellApplicationName().Text();
    DWORD type = 0;
    DWORD update = 0;
    DWORD size = sizeof(update);
    const LONG found = RegQueryValueExW(g_productRegistryKey.Handle(), L"Update", nullptr, &type,
                                        reinterpret_cast<BYTE*>(&update), &size);
    // ERROR_MORE_DATA means that the value exists but does not fit a DWORD, so it does not count
    // as a first run.
    if (found != ERROR_SUCCESS && found != ERROR_MORE_DATA) {
        // The first run on this device: the user is shown how to fetch the data.
        CString caption;
        caption.Format(LoadTempString(IDS_WELCOME_CAPTION)->Text(), appName);
        seams::ShowMessageBox(m_hWnd, LoadTempString(IDS_WELCOME_TEXT)->Text(), caption.Text(), MB_OK | MB_ICONINFORMATION);
        if (CFormWnd* exchange = DataExchangeForm()) frame.Navigate(exchange, 0, nullptr);
        return;
    }
    // The type is checked because the bytes are a usable number only for REG_DWORD. Answering No
    // carries on with the normal start.
    if (type == REG_DWORD && update != 0) {
        if (seams::ShowMessageBox(m_hWnd, LoadTempString(IDS_UPDATE_INSTALLED)->Text(), appName, MB_YESNO) == IDYES) {
            if (CFormWnd* exchange = DataExchangeForm()) frame.Navigate(exchange, 0, nullptr);
            return;
        }
    }
    // This is the state after the automatic login from OnInitDialog, where there are no users yet.
    if (g_dbfUser.IsOpen() && g_dbfUser.LiveRowCount() == 0) {
        seams::ShowMessageBox(m_hWnd, LoadTempString(IDS_NO_USERS)->Text(), appName, MB_OK);
        if (CFormWnd* exchange = DataExchangeForm()) frame.Navigate(exchange, 0, nullptr);
        return;
    }
    // The overdue receivables, unless the user turned them off; today's activities come on top.
    if (HasReceivablesToShowAtLogin()) frame.Navigate(&g_formReceivableFrame, 0, nullptr);
    // The activities whose reminder falls on today, unless the user turned them off.
    if (RefreshStartActivities()) frame.Navigate(&g_formActivityListStart, 0, nullptr);
}

void CFormLogin::PlaceControls(int width, int height) {
    HWND version = GetDlgItem(m_hWnd, IDC_LOGIN_VERSION);
    RECT r;
    GetWindowRect(version, &r);
    const int lineHeight = r.bottom - r.top;
    // The version line spans the full width at the bottom edge. It is moved without a repaint,
    // since the whole window is redrawn at the end.
    MoveWindow(version, 0, height - lineHeight, width, lineHeight, FALSE);

    // The block from the name label's left edge to the name box's right edge is centred.
    RECT label, box;
    GetWindowRect(GetDlgItem(m_hWnd, IDC_LOGIN_NAME_LABEL), &label);
    GetWindowRect(GetDlgItem(m_hWnd, IDC_LOGIN_NAME), &box);
    // The two points of a RECT are converted together from screen to client coordinates, in which
    // the controls are placed.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&label), 2);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&box), 2);
    // With a label at 20, a box ending at 180 and a width of 240, the block is 160 wide and should
    // start at 40, so the shift is 20. An already centred block gives 0, so repeated sizing does
    // not make it drift.
    const int shift = (width - (box.right - label.left)) / 2 - label.left;
    if (shift != 0) {
        static const int kMoved[] = {IDC_LOGIN_NAME_LABEL, IDC_LOGIN_NAME, IDC_LOGIN_PASSWORD_LABEL, IDC_LOGIN_PASSWORD,
                                     IDOK, IDCANCEL};
        // The same shift for each control keeps their distances; only the horizontal position
        // changes.
        for (int id : kMoved) {
            HWND control = GetDlgItem(m_hWnd, id);
            GetWindowRect(control, &r);
            MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
            SetWindowPos(control, nullptr, r.left + shift, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // The centred picture moves with the width, so the background is erased as well, and the
    // repainted labels ask for their colours again.
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

BOOL CFormLogin::PaintBackground(HDC dc) {
    RECT client;
    GetClientRect(m_hWnd, &client);
    // The same colour that BackgroundColourBehind returns without a picture, so the labels still
    // blend in.
    if (!m_background) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        return TRUE;
    }
    // Must stay the same calculation as in BackgroundColourBehind, or the labels would take their
    // colour from the wrong row.
    const int scale = g_dpiPercent / 100 > 0 ? static_cast<int>(g_dpiPercent / 100) : 1;
    const int width = kBackgroundWidth * scale, height = kBackgroundHeight * scale;
    const int strip = kEdgeStrip * scale;
    // Negative when the window is narrower than the picture, which is then cut equally on both
    // sides.
    const int left = (client.right - width) / 2;
    ScopedMemoryDc source(CreateCompatibleDC(dc));
    // FALSE reports the background as not erased.
    if (!source.IsValid()) return FALSE;
    ScopedSelectObject selected(source.Get(), m_background.Get());
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, left, 0, width, height, source.Get(), 0, 0, kBackgroundWidth, kBackgroundHeight, SRCCOPY);
    // Beside the picture its edge strips repeat, below it its bottom strip.
    for (int x = left + width; x < client.right; x += strip)
        StretchBlt(dc, x, 0, strip, height, source.Get(), kBackgroundWidth - kEdgeStrip, 0, kEdgeStrip, kBackgroundHeight,
                   SRCCOPY);
    // Works outwards until a strip would lie wholly outside: with left = 120 and strips of 6 the
    // last one is drawn at 0, since -6 + 6 is not above 0.
    for (int x = left - strip; x + strip > 0; x -= strip)
        StretchBlt(dc, x, 0, strip, height, source.Get(), 0, 0, kEdgeStrip, kBackgroundHeight, SRCCOPY);
    // The bottom strip is stretched over the full window width, so the area below the side strips
    // is covered too.
    for (int y = height; y < client.bottom; y += strip)
        StretchBlt(dc, 0, y, client.right, strip, source.Get(), 0, kBackgroundHeight - kEdgeStrip, kBackgroundWidth,
                   kEdgeStrip, SRCCOPY);
    return TRUE;
}

LRESULT CFormLogin::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            // The base class still gets the message after the controls have been placed.
            PlaceControls(LOWORD(lParam), HIWORD(lParam));
            break;
        case WM_ERASEBKGND:
            // The base class is bypassed here, so its own erasing cannot paint over the picture.
            return PaintBackground(reinterpret_cast<HDC>(wParam));
        case WM_CTLCOLORSTATIC: {
            // The labels take the colour of the picture behind them.
            const COLORREF colour = BackgroundColourBehind(reinterpret_cast<HWND>(lParam));
            // This colours the cells behind the characters, and the returned brush fills the rest
            // of the label; both need the same colour or the text would stand in a visible box.
            SetBkColor(reinterpret_cast<HDC>(wParam), colour);
            return reinterpret_cast<LRESULT>(BrushOf(colour));
        }
        default:
            break;
    }
    return CFormWnd::WindowProc(message, wParam, lParam);
}
