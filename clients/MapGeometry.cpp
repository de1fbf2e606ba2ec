/*
 * Maps positions to pixels of a stretched, panned square image and back, and keeps the view in
 * place while zoom, centre or image change. PositionToClient and ClientToPosition are inverses up
 * to integer truncation, both built on D and the half spans. Zoom and Pan change only stretch and
 * pan; Normalise then folds these into a zoom level and a new centre. MoveOntoCoveringImage takes
 * its centre from a cache name, which CacheFileName writes and ParseCacheName reads back.
 */
#include "clients/MapGeometry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace map {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Half-widths of the pin by the distance above its tip.
constexpr int kPinHalfWidths[kPinHeight + 1] = {0, 0, 1, 1,  1,  1,  1,  1,  2,  2, 2, 3, 3, 4, 5, 6, 6,
                                                7, 8, 8, 9, 9, 10, 10, 10, 10, 9, 9, 8, 8, 7, 6, 5, 3};

int32_t Narrow(int64_t v) { return static_cast<int32_t>(v); }

}  // namespace

const Point kPinOutline[kPinPoints] = {
    {0, 0},     {1, -2},    {1, -6},    {2, -9},    {3, -11},   {4, -13},   {6, -15},   {7, -17},
    {9, -20},   {10, -22},  {10, -25},  {9, -27},   {8, -29},   {6, -31},   {4, -32},   {2, -33},
    {-2, -33},  {-4, -32},  {-6, -31},  {-8, -29},  {-9, -26},  {-10, -25}, {-10, -23}, {-9, -20},
    {-7, -17},  {-6, -16},  {-5, -14},  {-3, -12},  {-2, -9},   {-1, -7},   {-1, -3},
};

int ClampZoom(int zoom) { return zoom < kMinZoom ? kMinZoom : zoom > kMaxZoom ? kMaxZoom : zoom; }

// The clamp keeps the shift within 0 to 14: the result is 43 at zoom 20, 1376 at zoom 15 and
// 704512 at zoom 6.
int32_t HalfLon(int zoom) { return 43 << (kMaxZoom - ClampZoom(zoom)); }

// The span shrinks with the cosine of the latitude: at 50 degrees and zoom 15 it is 443523 >> 9 =
// 866, against 1376 for the longitude.
int32_t HalfLat(int32_t latitude, int zoom) {
    const double radians = latitude / 100000.0 * kPi / 180.0;
    return static_cast<int32_t>(std::cos(radians) * 690000) >> (ClampZoom(zoom) - kMinZoom);
}

int ImageSize(unsigned dpiPercent) { return static_cast<int>(dpiPercent * 1280 / 100); }

Point MapState::PositionToClient(int32_t lat, int32_t lon) const {
    const int64_t d = D();
    const int64_t halfLon = HalfLonNow();
    const int64_t halfLat = HalfLatNow();
    Point p;
    // The distance from the image's west edge at d pixels per 2 * halfLon, multiplied before
    // dividing to keep the fraction. With d 1280, width 800 and no pan the centre lands at 640 -
    // 240 = 400, the control's middle.
    p.x = Narrow((static_cast<int64_t>(lon) + halfLon - centreLon) * d / 2 / halfLon + X0());
    p.y = Narrow((halfLat + centreLat - lat) * d / 2 / halfLat + Y0());
    return p;
}

Position MapState::ClientToPosition(int x, int y) const {
    const int64_t d = D();
    const int64_t halfLon = HalfLonNow();
    const int64_t halfLat = HalfLatNow();
    Position p;
    if (d <= 0) return p;
    p.lon = Narrow(centreLon + (static_cast<int64_t>(x) - (width - d) / 2 - panX) * 2 * halfLon / d - halfLon);
    p.lat = Narrow(halfLat + centreLat - (static_cast<int64_t>(y) - (height - d) / 2 - panY) * 2 * halfLat / d);
    return p;
}

bool MapState::Zoom(int command) {
    const int old = stretch;
    if (command == 81) {
        if (zoom >= kMaxZoom && stretch >= 100) return false;
        stretch += stretch >= 100 ? 100 : 50;
    } else if (command == 82) {
        if (zoom <= kMinZoom && stretch <= 100) return false;
        stretch -= stretch <= 100 ? 50 : 100;
    } else {
        return false;
    }
    // The pan grows with the image, so the position in the control's middle stays there: a pan of
    // 300 becomes 600 when the stretch goes from 100 to 200.
    panX = static_cast<int>(static_cast<int64_t>(panX) * stretch / old);
    panY = static_cast<int>(static_cast<int64_t>(panY) * stretch / old);
    return true;
}

void MapState::Pan(int command) {
    switch (command) {
        case 84: panX += width / 2; break;
        case 85: panX -= width / 2; break;
        case 86: panY += height / 2; break;
        case 87: panY -= height / 2; break;
        default: break;
    }
}

bool MapState::Normalise() {
    bool changed = false;
    // One zoom level up halves the spans just as the drawn side halves from 200 to 100 percent, so
    // the pan stays valid. This fold must precede the sizes read below.
    if (stretch >= 200) {
        zoom = ClampZoom(zoom + 1);
        stretch = 100;
        changed = true;
    } else if (stretch <= 50) {
        zoom = ClampZoom(zoom - 1);
        stretch = 100;
        changed = true;
    }
    if (S() < 10) return changed;
    const int d = D();
    const int x0 = X0();
    const int y0 = Y0();
    const int32_t halfLon = HalfLonNow();
    const int32_t halfLat = HalfLatNow();
    // Only a gap on one side is closed, by at most half an image a call. With d 1280, width 800
    // and panX 400 the image starts at 160; panX becomes -240, and it then runs from -480 to 800.
    if (x0 > 0 && x0 + d > width) {
        centreLon -= halfLon;
        panX -= d / 2;
        changed = true;
    } else if (x0 < 0 && x0 + d < width) {
        centreLon += halfLon;
        panX += d / 2;
        changed = true;
    }
    if (y0 > 0 && y0 + d > height) {
        centreLat += halfLat;
        panY -= d / 2;
        changed = true;
    } else if (y0 < 0 && y0 + d < height) {
        // The step south takes its half span from half an image lower, since the span changes with
        // latitude.
        centreLat -= HalfLat(centreLat - halfLat, zoom);
        panY += d / 2;
        changed = true;
    }
    return changed;
}

// Starts at the closest zoom and backs off until the visible share of the image, width / d, spans
// the box. With width 800, d 1280 and a box one degree wide, zoom 10 shows 55040 units and zoom 9
// shows 110080, so 9 is taken.
int MapState::FitZoom(int32_t minLat, int32_t maxLat, int32_t minLon, int32_t maxLon) const {
    if (minLat == maxLat && minLon == maxLon) return kFirstShowingZoom;
    const int64_t d = D();
    if (d <= 0) return kFirstShowingZoom;
    int z = kMaxZoom;
    const int64_t lonSpan = static_cast<int64_t>(maxLon) - minLon;
    while (z > kMinZoom && 2 * static_cast<int64_t>(HalfLon(z)) * width / d < lonSpan) --z;
    const int64_t latSpan = static_cast<int64_t>(maxLat) - minLat;
    while (z > kMinZoom && 2 * static_cast<int64_t>(HalfLat(minLat, z)) * height / d < latSpan) --z;
    return z;
}

// A stretch other than 100 counts as one zoom level. The limits follow the DPI: at 100 percent
// they are 4 and 7, so zoom 15 gives 8 and is cut to 7.
int MapState::CrossSize() const {
    int s = zoom - 7;
    if (stretch > 100) s = zoom - 6;
    else if (stretch < 100) s = zoom - 8;
    const int least = static_cast<int>(dpiPercent * 3.5 / 100 + 1);
    const int most = static_cast<int>(2 * (dpiPercent * 3.5 / 100));
    if (s < least) s = least;
    if (s > most) s = most;
    return s;
}

// Outside the pin the result is -1, which no distance in PinHit can satisfy.
int PinHalfWidth(int d) { return d < 0 || d > kPinHeight ? -1 : kPinHalfWidths[d]; }

bool PinHit(int x, int y, int px, int py) {
    const int dx = std::abs(x - px);
    if (dx > 10 || y < py - kPinHeight || y > py) return false;
    return dx <= PinHalfWidth(py - y);
}

std::wstring LabelText(const std::wstring& name, const std::wstring& street, const std::wstring& city) {
    std::wstring text = name;
    if (!street.empty()) text += L"\r\n" + street;
    if (!city.empty()) text += L"\r\n" + city;
    return text;
}

std::wstring CacheFileName(int zoom, int32_t lat, int32_t lon) {
    wchar_t name[64];
    swprintf(name, 64, L"%d_%ld_%ld.gif", zoom, static_cast<long>(lat), static_cast<long>(lon));
    return name;
}

std::wstring RequestPath(int zoom, int32_t lat, int32_t lon, const std::wstring& key) {
    auto part = [](int32_t v, std::wstring* sign, int* whole, int* fraction) {
        // The sign is split off because a whole part of 0 would lose it: -50000 prints as
        // -0.50000. Widening first keeps the negation of INT32_MIN defined.
        const int64_t a = v < 0 ? -static_cast<int64_t>(v) : v;
        *sign = v < 0 ? L"-" : L"";
        *whole = static_cast<int>(a / 100000);
        *fraction = static_cast<int>(a % 100000);
    };
    std::wstring latSign, lonSign;
    int latWhole, latFraction, lonWhole, lonFraction;
    part(lat, &latSign, &latWhole, &latFraction);
    part(lon, &lonSign, &lonWhole, &lonFraction);
    wchar_t query[256];
    swprintf(query, 256,
             L"/maps/api/staticmap?format=gif&size=640x640&scale=2&sensor=false&center=%ls%d.%05d,%ls%d.%05d&zoom=%d&key=",
             latSign.c_str(), latWhole, latFraction, lonSign.c_str(), lonWhole, lonFraction, zoom);
    return query + key;
}

bool IsFresh(int createdYear, int createdMonth, int createdDay, int todayYear, int todayMonth, int todayDay) {
    // Day numbers of the proleptic Gregorian calendar, so the 365 days count across leap years.
    auto days = [](int y, int m, int d) {
        y -= m <= 2;
        const int era = (y >= 0 ? y : y - 399) / 400;
        const int yoe = y - era * 400;
        const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe;
    };
    // A creation day after today counts as fresh. A file of 1 March is fresh up to 1 March of the
    // next year, or only to 29 February when that day lies between.
    return days(createdYear, createdMonth, createdDay) >= days(todayYear, todayMonth, todayDay) - 365;
}

bool ParseCacheName(const std::wstring& name, int32_t* lat, int32_t* lon) {
    size_t at = name.find(L'_');
    if (at == std::wstring::npos) return false;
    ++at;
    auto digits = [&](wchar_t stop, int32_t* out) {
        int64_t v = 0;
        size_t start = at;
        while (at < name.size() && name[at] >= L'0' && name[at] <= L'9') {
            v = v * 10 + (name[at] - L'0');
            if (v > INT32_MAX) return false;
            ++at;
        }
        if (at == start || at >= name.size() || name[at] != stop) return false;
        ++at;
        *out = static_cast<int32_t>(v);
        return true;
    };
    int32_t y = 0, x = 0;
    // Both calls advance the same position: "15_4981561_1547664.gif" gives 4981561, then 1547664.
    // The outputs stay untouched unless both succeed.
    if (!digits(L'_', &y) || !digits(L'.', &x)) return false;
    *lat = y;
    *lon = x;
    return true;
}

bool MoveOntoCoveringImage(MapState& state, const std::vector<std::wstring>& names) {
    const int64_t d = state.D();
    if (d <= 0 || names.empty()) return false;
    const int z = state.zoom;
    const int64_t halfLon = HalfLon(z);
    const int64_t vLat = state.centreLat + static_cast<int64_t>(HalfLat(state.centreLat, z)) * (state.panY * 2) / d;
    const int64_t t = HalfLat(static_cast<int32_t>(vLat), z);
    const int64_t vLon = state.centreLon - static_cast<int64_t>(state.panX) * 2 * halfLon / d;
    // An image covers the view when its centre is no further from the view's middle than half the
    // image less half the control: with halfLon 1376, d 1280 and width 800 that is 1376 - 860 =
    // 516 units.
    const int64_t lonLow = vLon - halfLon + state.width * halfLon / d;
    const int64_t lonHigh = vLon + halfLon - state.width * halfLon / d;
    const int64_t latLow = vLat - HalfLat(static_cast<int32_t>(vLat - t), z) + state.height * t / d;
    const int64_t latHigh = vLat + HalfLat(static_cast<int32_t>(vLat + t), z) - state.height * t / d;
    bool moved = false;
    for (const std::wstring& name : names) {
        int32_t lat = 0, lon = 0;
        if (!ParseCacheName(name, &lat, &lon)) continue;
        if (lon < lonLow || lon > lonHigh || lat < latLow || lat > latHigh) continue;
        // The pan makes up for the centre's move and needs the old centre, so it is changed first:
        // 344 units east at halfLon 1376 and d 1280 add 160 pixels. The view stays, so the bounds
        // hold for later names.
        if (t != 0) state.panY += static_cast<int>((static_cast<int64_t>(lat) - state.centreLat) * d / -2 / t);
        state.panX += static_cast<int>((static_cast<int64_t>(lon) - state.centreLon) * d / 2 / halfLon);
        state.centreLat = lat;
        state.centreLon = lon;
        moved = true;
    }
    return moved;
}

}  // namespace map
