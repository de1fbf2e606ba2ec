/*
 * Shows a map picture with a pin for each client in view and a cross at the last known GPS
 * position. The state in m_view (centre, zoom, pan and stretch) drives everything: zooming,
 * panning and dragging change it and Normalise then decides whether the picture still serves. If
 * not, LoadImage brings a new one from the cache folder or the service, and ReloadRecordsInView
 * narrows m_records to the area around the centre, in that order. Paint draws picture and overlay
 * from this state, and SelectAt tests clicks against the same pin positions.
 */
#include "clients/FormMap.h"

#include <algorithm>
#include <cstdlib>

#include "app/PictureLibrary.h"
#include "clients/GpsManager.h"
#include "clients/MapImageService.h"
#include "database/Replication.h"
#include "foundation/FileUtil.h"
#include "foundation/WaitCursor.h"
#include "framework/App.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FrameworkState.h"
#include "app/CommandBarButtons.h"
#include "platform/ScopedWin.h"
#include "resources/GridIds.h"
#include "resources/MapIds.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormMap, CFormWnd);

CFormMap g_formMap;

// The press and drag state is static, so all map forms share it; there is one mouse, and the
// capture ties it to one control at a time.
POINT CFormMap::s_pressed = {};
bool CFormMap::s_buttonDown = false;
bool CFormMap::s_dragging = false;

namespace {

constexpr int kGpsLat = 54;
constexpr int kGpsLon = 55;
constexpr int kName = 20;
constexpr int kStreet = 21;
constexpr int kCity = 22;
// The window property under which ControlProc finds the form that belongs to the control.
constexpr wchar_t kFormProperty[] = L"PalvorMapForm";
// The buttons 81, 82 | 84-88 with a separator before each group.
constexpr unsigned kButtonMask = (1u << 21) | (1u << 22) | (1u << 24) | (1u << 25) | (1u << 26) | (1u << 27) | (1u << 28);
// Bits 0 and 2 put separators before the first button (81) and the third (84).
constexpr unsigned kSeparatorMask = 0x1 | 0x4;

bool SameRow(const CUuid& a, const CUuid& b) { return IsEqualGUID(a.Guid(), b.Guid()) != 0; }

}  // namespace

CFormMap::CFormMap(int dialogId, unsigned style, int)
    : CFormWnd(dialogId ? dialogId : IDD_FORM_MAP, style, IDM_BACK_OK_BAR) {
    StampClassRecord();
    m_contextName = "form_map";
    m_mode |= kModeNoAccessCheck;
}

CFormMap::~CFormMap() { FreeImage(); }

// LoadImage and Paint both select the old bitmap back after use, so m_image is not selected in any
// DC when it is deleted here; GDI would not delete it otherwise.
void CFormMap::FreeImage() {
    m_memoryDc.Reset();
    m_image.Reset();
}

// Refreshes the screen scale and the control's size before handing out m_view, so calculations
// that depend on them should start here and not from the field. The result is a reference to the
// one state, so changes made through it stay. An unset scale counts as 100, and without a control
// the size is 0 by 0.
map::MapState& CFormMap::View() {
    m_view.dpiPercent = g_dpiPercent ? g_dpiPercent : 100;
    RECT r = {};
    if (m_mainControl) GetClientRect(m_mainControl, &r);
    m_view.width = r.right - r.left;
    m_view.height = r.bottom - r.top;
    return m_view;
}

INT_PTR CFormMap::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    m_mainControl = GetDlgItem(m_hWnd, IDC_MAP_CONTROL);
    if (m_mainControl) {
        // The property is set before the procedure is exchanged, since ControlProc needs it for
        // every message. Both come before the base's set-up, so messages sent to the control
        // during it already reach this form.
        SetPropW(m_mainControl, kFormProperty, this);
        m_previousProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_mainControl, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProc)));
    }
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    SetTimer(m_hWnd, kGpsTimer, kGpsTimerMs, nullptr);
    SetCommandBarButtons(this, kButtonMask, kSeparatorMask, 0);
    // The command stays off until a GPS read has succeeded, on the timer or in CentreOnPosition.
    EnableCentreCommand(false);
    return result;
}

void CFormMap::Layout(int x, int y, int width, int height) {
    CFormWnd::Layout(x, y, width, height);
    if (m_mainControl) InvalidateRect(m_mainControl, nullptr, FALSE);
}

int CFormMap::Activate(CFormWnd* previous, unsigned flags) { return CFormWnd::Activate(previous, flags); }

// The map has nothing to save: a non-zero direction only frees the picture, and direction 0 loads
// it afresh around the position.
int CFormMap::ExchangeData(int direction) {
    if (direction) {
        FreeImage();
        return 1;
    }
    CentreOnPosition(true);
    return 1;
}

void CFormMap::EnableCentreCommand(bool enable) {
    // WM_USER + 1 is the toolbar message TB_ENABLEBUTTON, with the command as its first parameter.
    if (HasOwnToolbar()) SendMessageW(m_commandBar.m_hWnd, WM_USER + 1, kCmdCentre, enable ? 1 : 0);
}

// The position is read into locals first, so a failed read leaves the last fix in place and the
// cross remains where it was.
bool CFormMap::ReadFix() {
    CWaitCursor wait;
    int lon = 0, lat = 0;
    if (!g_gpsManager.GetPosition(&lon, &lat)) return false;
    m_gpsLat = lat;
    m_gpsLon = lon;
    return true;
}

void CFormMap::OnTimer(UINT_PTR id) {
    if (id == kGpsTimer) {
        // A silent receiver holds a read for up to 5 s: it is asked only while the map is seen.
        if (m_hWnd && IsWindowVisible(m_hWnd)) EnableCentreCommand(ReadFix());
        return;
    }
    CFormWnd::OnTimer(id);
}

LRESULT CFormMap::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int command = LOWORD(wParam);
    switch (command) {
        case IDOK:
        case IDCANCEL:
            CloseDetailForm(this, command);
            return 1;
        case kCmdZoomIn:
        case kCmdZoomOut:
            Zoom(command);
            return 1;
        case kCmdPanRight:
        case kCmdPanLeft:
        case kCmdPanDown:
        case kCmdPanUp:
            Pan(command);
            return 1;
        case kCmdCentre:
            CentreOnPosition(true);
            return 1;
        default:
            return CFormWnd::OnCommand(wParam, lParam);
    }
}

LRESULT CFormMap::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The wheel goes to the window with the keyboard; the map takes it wherever it lands on the form.
    if (message == WM_MOUSEWHEEL && m_mainControl) return ChildWindowProc(message, wParam, lParam);
    return CFormWnd::WindowProc(message, wParam, lParam);
}

// Without a picture there is nothing to stretch or move, so zooming and panning wait until one has
// been loaded.
void CFormMap::Zoom(int command) {
    if (!m_image) return;
    if (View().Zoom(command)) Normalise();
}

void CFormMap::Pan(int command) {
    if (!m_image) return;
    View().Pan(command);
    Normalise();
}

// Works in two steps: the old picture is repainted at once, moved or stretched, and only then does
// MapState::Normalise decide whether a new one has to be loaded.
void CFormMap::Normalise() {
    if (m_mainControl) InvalidateRect(m_mainControl, nullptr, FALSE);
    // The stretched image shows at once, before a new one is fetched.
    if (g_pApp) g_pApp->PumpMessages();
    // Tested again because the messages just pumped may have freed the picture, for instance
    // through ExchangeData.
    if (!m_image) return;
    if (View().Normalise()) {
        // The picture comes first: LoadImage may still change the centre and the zoom, and the
        // record ranges are calculated from them.
        LoadImage();
        ReloadRecordsInView();
    }
}

void CFormMap::FindCachedImage(const std::wstring& folder) {
    (void)map::MoveOntoCoveringImage(View(), map::ListCachedImages(folder, m_view.zoom));
}

// Brings the picture for the current centre and zoom into m_image. When the folder cannot be made
// or no centre is known it returns early and leaves the present picture alone; when the file
// cannot be used it drops the picture.
void CFormMap::LoadImage() {
    const map::ServiceSettings settings = map::ReadServiceSettings();
    if (!EnsureFolderExists(settings.folder.c_str(), m_hWnd, 0)) return;
    map::MapState& view = View();
    // A centre of 0, 0 means that none has been set yet, so the default position is taken; if that
    // is unset too, there is no place to show.
    if (view.centreLat == 0 && view.centreLon == 0) {
        view.centreLat = g_gpsManager.m_defaultLat;
        view.centreLon = g_gpsManager.m_defaultLon;
        view.zoom = map::kFirstShowingZoom;
        if (view.centreLat == 0 && view.centreLon == 0) return;
    }
    view.zoom = map::ClampZoom(view.zoom);
    // The zoom is clamped before the search because the cached pictures are listed by zoom. The
    // search may move the centre onto a picture already in the folder, so the file name is built
    // only after it.
    FindCachedImage(settings.folder);
    m_work = map::CachePath(settings.folder, map::CacheFileName(view.zoom, view.centreLat, view.centreLon)).c_str();
    {
        // The result is ignored: whether the file can be loaded below decides if there is a
        // picture.
        CWaitCursor wait;
        (void)map::EnsureImage(settings, view.zoom, view.centreLat, view.centreLon, m_hWnd);
    }
    CPictureLibrary picture(m_work.Text());
    const int s = view.S();
    // A picture less than 11 pixels wide is treated as no picture.
    if (picture.IsLoaded() && picture.GetWidth() >= 11 && m_mainControl && s > 0) {
        if (!m_memoryDc) {
            ScopedWindowDc screen(m_mainControl);
            m_memoryDc.Reset(CreateCompatibleDC(screen.Get()));
            // The bitmap is made from the window's DC, as one made from a new memory DC would be
            // monochrome.
            if (!m_image) m_image.Reset(CreateCompatibleBitmap(screen.Get(), s, s));
        }
        // Reached with a memory DC but no bitmap after an earlier load failed, since that resets
        // only m_image.
        if (!m_image) {
            ScopedWindowDc screen(m_mainControl);
            m_image.Reset(CreateCompatibleBitmap(screen.Get(), s, s));
        }
        if (m_memoryDc && m_image) {
            HGDIOBJ old = SelectObject(m_memoryDc.Get(), m_image.Get());
            picture.Render(m_memoryDc.Get(), 0, 0, s, s);
            SelectObject(m_memoryDc.Get(), old);
        }
    } else {
        // The old picture would no longer match the centre and zoom, so the map turns white
        // instead.
        m_image.Reset();
    }
    if (m_mainControl) InvalidateRect(m_mainControl, nullptr, FALSE);
}

// Narrows the map's own client cursor to the rectangle around the centre. The old criteria have to
// go first, otherwise the previous rectangle would still limit the rows.
void CFormMap::ReloadRecordsInView() {
    if (!g_dbfClient.IsOpen()) return;
    if (m_records.Table() != &g_dbfClient) m_records.Attach(&g_dbfClient);
    replication::ResetRecordsetCriteria(m_records, true);
    const map::MapState& v = View();
    const int32_t halfLat = v.HalfLatNow();
    const int32_t halfLon = v.HalfLonNow();
    // Joins two criteria into a range with both ends included: a centre of 500 and a half height
    // of 20 let 480 to 520 through.
    auto between = [](int32_t low, int32_t high) {
        auto c = std::make_unique<CCriteriaInt>(low, CCriteria::kGreaterOrEqual);
        c->m_and = std::make_unique<CCriteriaInt>(high, CCriteria::kLessOrEqual);
        return c;
    };
    m_records.SetCriteria(kGpsLat, between(v.centreLat - halfLat, v.centreLat + halfLat), 1, false);
    m_records.SetCriteria(kGpsLon, between(v.centreLon - halfLon, v.centreLon + halfLon), 1, false);
    // Added after the reset, which would remove it, and created anew for every reload because the
    // recordset takes over the criterion.
    if (m_extraCriterion && m_extraColumn >= 0) m_records.SetCriteria(m_extraColumn, m_extraCriterion(), 0, false);
    (void)m_records.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    if (m_mainControl) InvalidateRect(m_mainControl, nullptr, FALSE);
}

// The client's id is ignored here, so all pins that are not selected look alike.
COLORREF CFormMap::GetPinColour(const wchar_t*) { return kPinColour; }

COLORREF CFormMap::GetSelectedPinColour(const wchar_t*) { return kSelectedPinColour; }

// Walks the records in view and keeps the row id of the first pin hit, so with overlapping pins
// the cursor's order decides. A click beside every pin clears the selection.
bool CFormMap::SelectAt(int x, int y) {
    if (m_records.Table()) {
        const map::MapState& v = View();
        for (bool on = m_records.MoveFirst(); on; on = m_records.MoveNext()) {
            const int32_t lat = m_records.GetField(kGpsLat).GetInt();
            const int32_t lon = m_records.GetField(kGpsLon).GetInt();
            if (lat == 0 && lon == 0) continue;  // never drawn, never hit
            const map::Point p = v.PositionToClient(lat, lon);
            if (!map::PinHit(x, y, p.x, p.y)) continue;
            m_selected = m_records.GetField(replication::kRowId).GetGuid();
            return true;
        }
    }
    m_selected = CUuid();
    return false;
}

// Describes the row the cursor stands on, so the caller has to move m_records to the right client
// first; off a row the label is empty.
void CFormMap::GetLabelText(CString& out) {
    out.Empty();
    if (!m_records.IsOnRow()) return;
    const std::wstring text = map::LabelText(m_records.GetField(kName).GetText().Text(),
                                             m_records.GetField(kStreet).GetText().Text(),
                                             m_records.GetField(kCity).GetText().Text());
    out = text.c_str();
}

// Reads the position and brings the map to it. With first set, the map is centred on the fix and
// loaded again; without it, that happens only when the position has drifted too far from the
// middle, and otherwise the present view is merely normalised. If no zoom has been chosen yet, one
// is fitted to the clients.
void CFormMap::CentreOnPosition(bool first) {
    const bool fix = ReadFix();
    if (!fix && !first) {
        EnableCentreCommand(false);
        return;
    }
    map::MapState& v = View();
    // True also for a fix kept from an earlier read, even if this one failed.
    const bool hasFix = m_gpsLat != 0 || m_gpsLon != 0;
    if (hasFix && v.zoom != 0) {
        const map::Position centre = v.ClientToPosition(v.width / 2, v.height / 2);
        // Measured from the middle of the control, so panning counts. The limit is a third of the
        // half span: with a half height of 300, a position more than 100 away recentres the map.
        if (std::abs(centre.lat - m_gpsLat) > v.HalfLatNow() / 3 || std::abs(centre.lon - m_gpsLon) > v.HalfLonNow() / 3)
            first = true;
    }
    // Zoom 0 means that no view has been chosen yet. The rectangle starts as a single point, the
    // fix or else the default centre, and grows with each client that has a position.
    if (v.zoom == 0) {
        int32_t boxLat = m_gpsLat, boxLon = m_gpsLon;
        if (!hasFix) {
            if (v.centreLat == 0 && v.centreLon == 0) {
                if (g_gpsManager.m_defaultLat == 0 && g_gpsManager.m_defaultLon == 0) g_gpsManager.LoadSettings();
                v.centreLat = g_gpsManager.m_defaultLat;
                v.centreLon = g_gpsManager.m_defaultLon;
            }
            boxLat = v.centreLat;
            boxLon = v.centreLon;
        }
        int32_t minLat = boxLat, maxLat = boxLat, minLon = boxLon, maxLon = boxLon;
        if (g_dbfClient.IsOpen()) {
            replication::ResetRecordsetCriteria(ClientListCursor, false);
            // ClientListCursor is shared with other code, so its sort view is remembered here and
            // selected again after the walk.
            const int view = ClientListCursor.CurrentView();
            ClientListCursor.SelectSortSlot(CRecordsetMaster::kNaturalOrder);
            for (bool on = ClientListCursor.MoveFirst(true); on; on = ClientListCursor.MoveNext(true)) {
                const int32_t lat = ClientListCursor.GetField(kGpsLat).GetInt();
                const int32_t lon = ClientListCursor.GetField(kGpsLon).GetInt();
                // A zero in either coordinate counts as no position; it would stretch the
                // rectangle as far as 0.
                if (lat == 0 || lon == 0) continue;
                minLat = std::min(minLat, lat);
                maxLat = std::max(maxLat, lat);
                minLon = std::min(minLon, lon);
                maxLon = std::max(maxLon, lon);
            }
            ClientListCursor.SelectSortSlot(view);
        }
        // Only the zoom is taken from the rectangle; the centre remains the fix or the default
        // position.
        v.zoom = v.FitZoom(minLat, maxLat, minLon, maxLon);
        first = true;
    }
    if (first) {
        if (hasFix) {
            v.centreLat = m_gpsLat;
            v.centreLon = m_gpsLon;
            // The pan is an offset from the old centre and would push the new one out of the
            // middle.
            v.panX = 0;
            v.panY = 0;
        }
        LoadImage();
        ReloadRecordsInView();
    } else {
        Normalise();
    }
    // A kept fix is not enough here: the command is enabled only if this read succeeded.
    EnableCentreCommand(fix && hasFix);
}

// ---- the map control ---------------------------------------------------------------------------

LRESULT CALLBACK CFormMap::ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* form = static_cast<CFormMap*>(GetPropW(window, kFormProperty));
    if (!form) return DefWindowProcW(window, message, wParam, lParam);
    // The last message a window gets: the property is removed and the old procedure put back,
    // which then handles the message itself.
    if (message == WM_NCDESTROY) {
        RemovePropW(window, kFormProperty);
        const WNDPROC previous = form->m_previousProc;
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        return CallWindowProcW(previous, window, message, wParam, lParam);
    }
    return form->ChildWindowProc(message, wParam, lParam);
}

LRESULT CFormMap::ChildWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = m_mainControl;
    switch (message) {
        case WM_SIZE:
            InvalidateRect(control, nullptr, FALSE);
            return 0;
        case WM_ERASEBKGND:
            // Paint fills the whole client area, so erasing the background first would only cause
            // flicker.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(control, &ps);
            RECT client;
            GetClientRect(control, &client);
            Paint(dc, client);
            EndPaint(control, &ps);
            return 0;
        }
        case WM_SETCURSOR:
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            return TRUE;
        case WM_LBUTTONDOWN:
            SetFocus(control);
            // With the capture, moves and the release reach the control even when the pointer has
            // left it.
            SetCapture(control);
            // The casts keep the sign: left of the control the low word may be 0xFFFB, which has
            // to be read as -5 and not as 65531.
            s_pressed = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            s_buttonDown = true;
            s_dragging = false;
            return 0;
        case WM_MOUSEMOVE: {
            if (!s_buttonDown) return 0;
            const POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            // Up to 5 pixels sideways still counts as a click: pressed at 100, the pointer starts
            // a drag at 106 but not at 105.
            if (!s_dragging && std::abs(at.x - s_pressed.x) > 5) s_dragging = true;
            if (s_dragging) {
                m_view.panX += at.x - s_pressed.x;
                m_view.panY += at.y - s_pressed.y;
                // The starting point moves along, so each message adds only the distance covered
                // since the last one.
                s_pressed = at;
                InvalidateRect(control, nullptr, FALSE);
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            // Has to come before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED
            // at once, and that clears both flags.
            if (s_buttonDown && !s_dragging)
                (void)SelectAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            const bool captured = GetCapture() == control;
            if (captured) ReleaseCapture();  // ends the drag through WM_CAPTURECHANGED
            if (!captured && s_buttonDown) {
                s_buttonDown = false;
                s_dragging = false;
                Normalise();
            }
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Also ends a drag when another window takes the capture. The flags are cleared before
            // Normalise because it pumps messages, and a mouse move among them would otherwise go
            // on dragging.
            if (s_buttonDown) {
                s_buttonDown = false;
                s_dragging = false;
                Normalise();
            }
            return 0;
        case WM_MOUSEWHEEL:
            // Only the sign of the wheel delta counts, so each message is one zoom step however
            // far the wheel was turned.
            Zoom(GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? kCmdZoomOut : kCmdZoomIn);
            return 0;
        case WM_CHAR:
        case WM_KEYDOWN:
        case WM_LBUTTONDBLCLK:
            return 0;
        default:
            return CallWindowProcW(m_previousProc, control, message, wParam, lParam);
    }
}

void CFormMap::Paint(HDC target, const RECT& client) {
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    if (w <= 0 || h <= 0) return;
    // Drawn off screen first, so that dragging does not flicker.
    ScopedMemoryDc dc(CreateCompatibleDC(target));
    ScopedGdiObject buffer(CreateCompatibleBitmap(target, w, h));
    if (!dc.IsValid() || !buffer.IsValid()) return;
    HGDIOBJ oldBuffer = SelectObject(dc.Get(), buffer.Get());
    // The white stays visible around the picture, or everywhere when there is none.
    FillRect(dc.Get(), &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    map::MapState& v = View();
    const int d = v.D();
    if (m_image && m_memoryDc && d > 10) {
        // Centres the picture with a margin of 4 pixels taken off, then adds the pan: a width of
        // 404 and a side of 200 give (404 - 200 - 4) / 2 = 100.
        const int x = (w - d - 4) / 2 + v.panX;
        const int y = (h - 4 - d) / 2 + v.panY;
        HGDIOBJ old = SelectObject(m_memoryDc.Get(), m_image.Get());
        // At 100 the picture is copied pixel for pixel; otherwise its side S() is scaled to D(),
        // which is what shows between a zoom and the arrival of a new picture.
        if (v.stretch == 100) {
            BitBlt(dc.Get(), x, y, d, d, m_memoryDc.Get(), 0, 0, SRCCOPY);
        } else {
            SetStretchBltMode(dc.Get(), COLORONCOLOR);
            StretchBlt(dc.Get(), x, y, d, d, m_memoryDc.Get(), 0, 0, v.S(), v.S(), SRCCOPY);
        }
        SelectObject(m_memoryDc.Get(), old);
        DrawOverlay(dc.Get());
    }
    BitBlt(target, 0, 0, w, h, dc.Get(), 0, 0, SRCCOPY);
    // The buffer is deleted before its DC when the function ends, so it must not be selected any
    // more by then.
    SelectObject(dc.Get(), oldBuffer);
}

// Draws, from bottom to top, all pins, the selected pin with its callout, and the GPS cross. Paint
// calls it only when there is a picture, so no pins appear on a bare white map.
void CFormMap::DrawOverlay(HDC dc) {
    map::MapState& v = View();
    const int s = v.CrossSize();
    ScopedGdiObject outline(CreatePen(PS_SOLID, 1, RGB(0x50, 0x50, 0x50)));
    ScopedGdiObject calloutPen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    ScopedGdiObject calloutFill(CreateSolidBrush(kCalloutFill));
    HGDIOBJ oldPen = SelectObject(dc, outline.Get());
    HGDIOBJ oldBrush = GetCurrentObject(dc, OBJ_BRUSH);

    auto drawPin = [&](const map::Point& tip, COLORREF colour) {
        POINT points[map::kPinPoints];
        for (int i = 0; i < map::kPinPoints; ++i)
            points[i] = {tip.x + map::kPinOutline[i].x, tip.y + map::kPinOutline[i].y};
        ScopedGdiObject fill(CreateSolidBrush(colour));
        SelectObject(dc, outline.Get());
        SelectObject(dc, fill.Get());
        Polygon(dc, points, map::kPinPoints);
        // The fill brush is deleted when the lambda returns, so the old brush has to be back in
        // the DC first.
        SelectObject(dc, oldBrush);
    };

    bool selectedMet = false;
    map::Point selectedTip;
    CString selectedId;
    if (m_records.Table()) {
        for (bool on = m_records.MoveFirst(); on; on = m_records.MoveNext()) {
            const int32_t lat = m_records.GetField(kGpsLat).GetInt();
            const int32_t lon = m_records.GetField(kGpsLon).GetInt();
            if (lat == 0 && lon == 0) continue;
            const CString id = m_records.GetField(CDbfClient::kIdClient).GetText();
            const map::Point tip = v.PositionToClient(lat, lon);
            drawPin(tip, GetPinColour(id.Text()));
            // The selection is held as a row id, so it survives a reload of the records. If its
            // client is no longer in view, nothing is highlighted.
            if (!m_selected.IsZero() && SameRow(m_records.GetField(replication::kRowId).GetGuid(), m_selected)) {
                selectedMet = true;
                selectedTip = tip;
                selectedId = id;
            }
        }
    }
    if (selectedMet) {
        // The chosen pin on top of the others, with its callout.
        drawPin(selectedTip, GetSelectedPinColour(selectedId.Text()));
        // The first walk ended behind the last record, and GetLabelText reads the current row, so
        // the cursor is brought back to the selected client.
        for (bool on = m_records.MoveFirst(); on; on = m_records.MoveNext())
            if (SameRow(m_records.GetField(replication::kRowId).GetGuid(), m_selected)) break;
        CString label;
        GetLabelText(label);
        HGDIOBJ oldFont = g_uiFont ? SelectObject(dc, g_uiFont) : nullptr;
        RECT measure = {0, 0, 0, 0};
        // This call only measures the text; the callout is built around its size.
        DrawTextW(dc, label.Text(), -1, &measure, DT_CALCRECT | DT_NOPREFIX);
        const int tw = measure.right - measure.left;
        const int th = measure.bottom - measure.top;
        const int x = selectedTip.x, y = selectedTip.y;
        // The tail ends 33 pixels above the pin's tip and the box starts 10 higher. For a tip at
        // (200, 200) and a text of 60 by 30, the tail is at (200, 167) and the box runs from (160,
        // 117) to (240, 157).
        POINT callout[7] = {{x, y - 33},
                            {x - 5, y - 43},
                            {x - tw / 2 - 10, y - 43},
                            {x - tw / 2 - 10, y - th - 53},
                            {x + tw / 2 + 10, y - th - 53},
                            {x + tw / 2 + 10, y - 43},
                            {x + 5, y - 43}};
        SelectObject(dc, calloutPen.Get());
        SelectObject(dc, calloutFill.Get());
        Polygon(dc, callout, 7);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        RECT text = {x - tw / 2 - 5, y - th - 48, x + tw / 2 + 10, y - 43};
        DrawTextW(dc, label.Text(), -1, &text, DT_NOPREFIX);
        if (oldFont) SelectObject(dc, oldFont);
    }
    if (m_gpsLat != 0 && m_gpsLon != 0) {
        const map::Point g = v.PositionToClient(m_gpsLat, m_gpsLon);
        const unsigned dpi = v.dpiPercent;
        // A wide black cross lies under a thin green one, so it stands out on light and dark
        // ground. At 100 percent the pens are 3 and 1 pixels wide, at 200 percent 6 and 2.
        ScopedGdiObject black(CreatePen(PS_SOLID, static_cast<int>(dpi * 3 / 100), RGB(0, 0, 0)));
        SelectObject(dc, black.Get());
        MoveToEx(dc, g.x, g.y - s, nullptr);
        LineTo(dc, g.x, g.y + s);
        MoveToEx(dc, g.x - s, g.y, nullptr);
        LineTo(dc, g.x + s, g.y);
        ScopedGdiObject green(CreatePen(PS_SOLID, static_cast<int>(dpi / 100), RGB(0, 0xFF, 0)));
        SelectObject(dc, green.Get());
        MoveToEx(dc, g.x, g.y - s, nullptr);
        // LineTo leaves out its end point, so the extra 1 lets the green line reach the full arm
        // length.
        LineTo(dc, g.x, g.y + s + 1);
        MoveToEx(dc, g.x - s, g.y, nullptr);
        LineTo(dc, g.x + s + 1, g.y);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}
