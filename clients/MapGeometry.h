// The arithmetic of the map view: one square static image centred on a
// position at a zoom level, drawn stretched and moved inside the map control,
// with positions in 1e-5 degree. Products run in 64 bits (at zoom 6 and a
// high DPI they pass 2^31) and the zoom is held to 6..20 wherever a span is
// derived from it, so nothing wraps and no shift is undefined.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace map {

inline constexpr int kMinZoom = 6;
inline constexpr int kMaxZoom = 20;
inline constexpr int kFirstShowingZoom = 7;

int ClampZoom(int zoom);
// Half the image's longitude span at a zoom.
int32_t HalfLon(int zoom);
// Half the image's latitude span around a latitude at a zoom.
int32_t HalfLat(int32_t latitude, int zoom);
// The image's side in device pixels at a DPI percentage.
int ImageSize(unsigned dpiPercent);

struct Point {
    int x = 0;
    int y = 0;
};

struct Position {
    int32_t lat = 0;
    int32_t lon = 0;
};

// The view's state: what the map form keeps and the commands change.
struct MapState {
    unsigned dpiPercent = 100;
    int width = 0;   // map control's client size
    int height = 0;
    int zoom = 0;    // 0: never shown
    int stretch = 100;
    int32_t centreLat = 0;
    int32_t centreLon = 0;
    int panX = 0;
    int panY = 0;

    int S() const { return ImageSize(dpiPercent); }
    int D() const { return S() * stretch / 100; }
    int X0() const { return (width - D()) / 2 + panX; }
    int Y0() const { return (height - D()) / 2 + panY; }
    int32_t HalfLonNow() const { return HalfLon(zoom); }
    int32_t HalfLatNow() const { return HalfLat(centreLat, zoom); }

    Point PositionToClient(int32_t lat, int32_t lon) const;
    Position ClientToPosition(int x, int y) const;

    // 81 (in) or 82 (out) on the stretch; false when nothing changed.
    bool Zoom(int command);
    // 84-87: half the control in a direction.
    void Pan(int command);
    // Folds a doubled or halved stretch into the zoom and moves the centre by
    // half an image where the image leaves a gap; the position under the
    // view stays. True when the image must be loaded again.
    bool Normalise();
    // The zoom at which the box fits the control (fit on the first showing).
    int FitZoom(int32_t minLat, int32_t maxLat, int32_t minLon, int32_t maxLon) const;
    // The cross of the GPS fix: its half length.
    int CrossSize() const;
};

// The pin: its outline around the tip (0, 0) and its half-width d pixels above the tip.
inline constexpr int kPinPoints = 31;
extern const Point kPinOutline[kPinPoints];
inline constexpr int kPinHeight = 33;
int PinHalfWidth(int d);
// True when a click at (x, y) lands on a pin whose tip is at (px, py).
bool PinHit(int x, int y, int px, int py);

// The callout's text of a client: name, then street and city on their own
// lines when they are not empty.
std::wstring LabelText(const std::wstring& name, const std::wstring& street, const std::wstring& city);

// ---- the image cache ---------------------------------------------------------------------------

// "15_4981561_1547664.gif"
std::wstring CacheFileName(int zoom, int32_t lat, int32_t lon);
// The path and query of a request, followed by the key: "/maps/api/staticmap?...&key=".
std::wstring RequestPath(int zoom, int32_t lat, int32_t lon, const std::wstring& key);
// True while a file created on created (local date) is fresh on today: not before today - 365 days.
bool IsFresh(int createdYear, int createdMonth, int createdDay, int todayYear, int todayMonth, int todayDay);
// The centre a cache file name carries (digits only: a name with a sign reads as no number).
bool ParseCacheName(const std::wstring& name, int32_t* lat, int32_t* lon);
// Among the names of cached images of the state's zoom, the last one whose image covers the whole
// view; the state is moved onto it (centre and pan together, so the view stays). True when one did.
bool MoveOntoCoveringImage(MapState& state, const std::vector<std::wstring>& names);

}  // namespace map
