/*
 * Reads the representative's position from a serial NMEA receiver or the Windows position service,
 * and works out a default position for when there is no fix. CGpsManager loads the port name from
 * the settings and owns one CGpsDevice, which Reopen replaces. The device picks its source by the
 * form of the name, and GetPosition then reads from whichever source is open. Positions are whole
 * numbers of 1e-5 degree, and 0 for both values counts as no position when the default is chosen.
 */
#include "clients/GpsManager.h"

#include <string>

#include "app/CurrentUser.h"
#include "clients/GpsNmea.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "framework/FormSettings.h"
#include "platform/LocationStandIn.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/UserTables.h"

CGpsManager g_gpsManager;

namespace gps {

namespace {

constexpr int kUserGpsLat = 29;
constexpr int kUserGpsLon = 30;
constexpr int kClientGpsLat = 54;
constexpr int kClientGpsLon = 55;
// One byte less than the buffer in CGpsDevice::GetPosition, so a read cannot run past it.
constexpr DWORD kReadSize = 1023;

HRESULT SystemOrStandIn(ILocation** out) {
    const HRESULT made = CoCreateInstance(location::kClsidLocation, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ILocation),
                                          reinterpret_cast<void**>(out));
    if (SUCCEEDED(made)) return made;
    // No position service in this system (Wine): our stand-in answers instead.
    if (made == REGDB_E_CLASSNOTREG || made == CO_E_NOTINITIALIZED) return location::CreateStandIn(out);
    return made;
}

LocationFactory g_locationFactory = SystemOrStandIn;

}  // namespace

// Null puts the normal factory back.
void SetLocationFactory(LocationFactory factory) { g_locationFactory = factory ? factory : SystemOrStandIn; }

HRESULT CreateLocation(ILocation** out) { return g_locationFactory(out); }

// "COM12:" gives 12, while "COM0:", "COM03:", "com3:" and "COM3" without its colon all give 0.
// This matters in CGpsDevice::Open, which takes any non-empty name with the result 0 for the
// position service. Stopping above 255 also keeps a long row of digits from overflowing n.
int SerialPortNumber(const wchar_t* name) {
    if (!name || wcsncmp(name, L"COM", 3) != 0) return 0;
    int n = 0;
    const wchar_t* p = name + 3;
    if (*p < L'1' || *p > L'9') return 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        n = n * 10 + (*p - L'0');
        if (n > 255) return 0;
    }
    return p[0] == L':' && p[1] == 0 ? n : 0;
}

// Tries the user's position, the settings, the clients and the country's centre in that order, and
// goes on only while both values are 0. A position with just one value at 0 is therefore kept.
void ChooseDefaultPosition(const DefaultInputs& in, int32_t* lat, int32_t* lon) {
    int32_t y = in.userLat, x = in.userLon;
    if (y == 0 && x == 0) {
        if (in.hasSettingLat) y = in.settingLat;
        if (in.hasSettingLon) x = in.settingLon;
    }
    if (y == 0 && x == 0 && in.forEachClient) {
        // The limits start reversed at the ends of the scale (90 and 180 degrees), so the first
        // accepted client sets all four.
        int32_t minLat = 9000000, maxLat = -9000000, minLon = 18000000, maxLon = -18000000;
        bool any = false;
        in.forEachClient([&](int32_t cLat, int32_t cLon) {
            // Positions far off the map of the region (beyond -25 to 60 degrees east) are mistakes.
            if (cLat == 0 || cLon == 0 || cLon < -2499999 || cLon > 5999999) return;
            any = true;
            if (cLat < minLat) minLat = cLat;
            if (cLat > maxLat) maxLat = cLat;
            if (cLon < minLon) minLon = cLon;
            if (cLon > maxLon) maxLon = cLon;
        });
        if (any) {
            // This is the middle of the area the clients span, not their average: latitudes
            // 4900000, 4910000 and 5000000 give 4950000. The sum is made in 64 bits so that it
            // cannot overflow.
            y = static_cast<int32_t>((static_cast<int64_t>(maxLat) + minLat) / 2);
            x = static_cast<int32_t>((static_cast<int64_t>(minLon) + maxLon) / 2);
        }
    }
    if (y == 0 && x == 0) {
        y = kCountryCentreLat;
        x = kCountryCentreLon;
    }
    *lat = y;
    *lon = x;
}

}  // namespace gps

// ---- CGpsDevice --------------------------------------------------------------------------------

CGpsDevice::~CGpsDevice() { Close(); }

// The old source is closed first, so after a failure the device has no source at all and
// GetPosition returns 0.
int CGpsDevice::Open(const CString& portName) {
    Close();
    if (portName.IsEmpty()) return 0;
    if (const int n = gps::SerialPortNumber(portName.Text())) {
        wchar_t path[32];
        swprintf(path, 32, L"\\\\.\\COM%d", n);
        // Share mode 0 makes the port exclusive: until it is closed, no second open of it
        // succeeds.
        ScopedFile port(CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!port) return 0;
        DCB dcb = {};
        dcb.DCBlength = sizeof dcb;
        // 4800 baud is the standard NMEA 0183 speed. The other line settings stay as the port has
        // them, and if the speed cannot be set the port is still used.
        if (GetCommState(port.Get(), &dcb)) {
            dcb.BaudRate = 4800;
            (void)SetCommState(port.Get(), &dcb);
        }
        // A read returns at once with what the port holds, or waits up to 5 s for a first byte.
        COMMTIMEOUTS timeouts = {MAXDWORD, MAXDWORD, 5000, 1, 1};
        (void)SetCommTimeouts(port.Get(), &timeouts);
        m_port = std::move(port);
        return 1;
    }
    ILocation* location = nullptr;
    if (FAILED(gps::CreateLocation(&location)) || !location) return 0;
    m_location = location;
    IID types[] = {__uuidof(ILatLongReport)};
    // TRUE makes the permission request modal to the active window, so this call can wait for the
    // user's answer.
    if (FAILED(m_location->RequestPermissions(GetActiveWindow(), types, 1, TRUE))) {
        Close();
        return 0;
    }
    return 1;
}

// A serial read can hold the caller for up to the 5 seconds set in Open. The two results are
// written only once both values are known.
int CGpsDevice::GetPosition(int* longitude, int* latitude) {
    if (m_port) {
        char buffer[1024];
        DWORD read = 0;
        if (!ReadFile(m_port.Get(), buffer, gps::kReadSize, &read, nullptr)) return 0;
        int32_t lon = 0, lat = 0;
        if (!gps::ScanNmeaBuffer(buffer, read, &lon, &lat)) return 0;
        *longitude = lon;
        *latitude = lat;
        return 1;
    }
    if (!m_location) return 0;
    LOCATION_REPORT_STATUS status = REPORT_NOT_SUPPORTED;
    if (FAILED(m_location->GetReportStatus(__uuidof(ILatLongReport), &status)) || status != REPORT_RUNNING) return 0;
    ILocationReport* report = nullptr;
    if (FAILED(m_location->GetReport(__uuidof(ILatLongReport), &report)) || !report) return 0;
    ILatLongReport* latLong = nullptr;
    const HRESULT asked = report->QueryInterface(__uuidof(ILatLongReport), reinterpret_cast<void**>(&latLong));
    // The report can go at once, because the queried interface holds its own reference.
    report->Release();
    if (FAILED(asked) || !latLong) return 0;
    DOUBLE lat = 0, lon = 0;
    const bool ok = SUCCEEDED(latLong->GetLatitude(&lat)) && SUCCEEDED(latLong->GetLongitude(&lon));
    latLong->Release();
    // Degrees become whole units, cut off towards zero: 49.5 gives 4950000.
    if (!ok) return 0;
    *latitude = static_cast<int>(lat * gps::kUnitsPerDegree);
    *longitude = static_cast<int>(lon * gps::kUnitsPerDegree);
    return 1;
}

// Clearing the pointer lets Close run again, as it does from Open and the destructor, without a
// second Release.
void CGpsDevice::Close() {
    m_port.Reset();
    if (m_location) {
        m_location->Release();
        m_location = nullptr;
    }
}

// ---- CGpsManager -------------------------------------------------------------------------------

CGpsManager::~CGpsManager() { ReleaseDevice(); }

void CGpsManager::ReleaseDevice() { m_device.reset(); }

// The settings come first because Open needs m_portName, and the old device goes before the new
// one opens because a serial port is held exclusively. The new device stays in place even when its
// Open returns 0.
int CGpsManager::Reopen() {
    LoadSettings();
    ReleaseDevice();
    m_device = std::make_unique<CGpsDevice>();
    return m_device->Open(m_portName);
}

void CGpsManager::LoadSettings() {
    CString port;
    // Without a stored port the name already in memory stays.
    if (FormSettings().ReadText(gps::kSettingsPath, L"Port", port)) m_portName = port;

    gps::DefaultInputs in;
    const CString uid = g_currentUser.UserUID();
    if (g_dbfUser.IsOpen() && !uid.IsEmpty()) {
        CRecordsetMaster users(&g_dbfUser);
        for (bool on = users.MoveFirst(); on; on = users.MoveNext()) {
            if (!users.GetField(CDbfUser::kUserUid).GetText().Equals(uid.Text())) continue;
            in.userLat = users.GetField(gps::kUserGpsLat).GetInt();
            in.userLon = users.GetField(gps::kUserGpsLon).GetInt();
            break;
        }
    }
    int value = 0;
    // A stored 0 and a missing setting are told apart by the flag, not by the value.
    in.hasSettingLat = FormSettings().ReadInt(gps::kSettingsPath, L"DefaultGPS_Lat", value);
    in.settingLat = in.hasSettingLat ? value : 0;
    in.hasSettingLon = FormSettings().ReadInt(gps::kSettingsPath, L"DefaultGPS_Lon", value);
    in.settingLon = in.hasSettingLon ? value : 0;
    // ChooseDefaultPosition calls this only when neither the user nor the settings give a
    // position, so the walk over the clients is usually spared.
    in.forEachClient = [](const std::function<void(int32_t, int32_t)>& take) {
        if (!g_dbfClient.IsOpen()) return;
        replication::ResetRecordsetCriteria(ClientListCursor, false);
        // Every visible client, whatever view the client list shows; its view is given back.
        const int view = ClientListCursor.CurrentView();
        ClientListCursor.SelectSortSlot(CRecordsetMaster::kNaturalOrder);
        for (bool on = ClientListCursor.MoveFirst(true); on; on = ClientListCursor.MoveNext(true))
            take(ClientListCursor.GetField(gps::kClientGpsLat).GetInt(), ClientListCursor.GetField(gps::kClientGpsLon).GetInt());
        ClientListCursor.SelectSortSlot(view);
    };
    gps::ChooseDefaultPosition(in, &m_defaultLat, &m_defaultLon);
}

bool CGpsManager::SavePort() { return FormSettings().WriteText(gps::kSettingsPath, L"Port", m_portName.Text()); }
