// The representative's position: an NMEA receiver on a serial port, or the
// position service of Windows ("Internal GPS"), chosen by the setting "Port"
// of the form "Maps", and a default position for when no fix is at hand.
#pragma once
#include <windows.h>
#include <locationapi.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/String.h"
#include "platform/ScopedWin.h"

// One open position source. Only one of the port and the location object is in use.
class CGpsDevice {
public:
    CGpsDevice() = default;
    ~CGpsDevice();
    CGpsDevice(const CGpsDevice&) = delete;
    CGpsDevice& operator=(const CGpsDevice&) = delete;

    // 1 when the source named is ready: "COMn:" a serial receiver, any other
    // non-empty name the Windows position service.
    int Open(const CString& portName);
    // One fix read now: 1 with both values (1e-5 degree), 0 with neither touched.
    int GetPosition(int* longitude, int* latitude);
    void Close();

    bool IsSerial() const { return m_port.IsValid(); }
    bool IsLocation() const { return m_location != nullptr; }

private:
    ScopedFile m_port;
    ILocation* m_location = nullptr;
};

class CGpsManager {
public:
    CGpsManager() = default;
    ~CGpsManager();
    CGpsManager(const CGpsManager&) = delete;
    CGpsManager& operator=(const CGpsManager&) = delete;

    // Reads the settings, replaces the device by a new one opened on the port; its open result.
    int Reopen();
    void LoadSettings();
    [[nodiscard]] bool SavePort();
    // Closes and frees the device (the exit does it before COM goes).
    void ReleaseDevice();

    // A fix from the device, when there is one (the login opens it).
    int GetPosition(int* longitude, int* latitude) { return m_device ? m_device->GetPosition(longitude, latitude) : 0; }

    std::unique_ptr<CGpsDevice> m_device;
    CString m_portName;
    int32_t m_defaultLat = 0;
    int32_t m_defaultLon = 0;
};

extern CGpsManager g_gpsManager;

namespace gps {

// Where the settings of the form "Maps" live.
inline constexpr wchar_t kSettingsPath[] = L"Forms\\Maps";
inline constexpr wchar_t kInternalGps[] = L"Internal GPS";

// The port number of "COMn:" (1 to 255); 0 for any other name.
int SerialPortNumber(const wchar_t* name);

// The default position when neither the user nor the settings give one and
// a client list gives the rest; the last resort is the middle of the country.
struct DefaultInputs {
    int32_t userLat = 0, userLon = 0;
    bool hasSettingLat = false, hasSettingLon = false;
    int32_t settingLat = 0, settingLon = 0;
    // Calls back with every client's position.
    std::function<void(const std::function<void(int32_t lat, int32_t lon)>&)> forEachClient;
};
inline constexpr int32_t kCountryCentreLat = 4981561;
inline constexpr int32_t kCountryCentreLon = 1547664;
void ChooseDefaultPosition(const DefaultInputs& in, int32_t* lat, int32_t* lon);

// How the program makes the Windows position service: by its class, falling
// back on our stand-in where the system has none. Tests put their own.
using LocationFactory = HRESULT (*)(ILocation** out);
void SetLocationFactory(LocationFactory factory);
HRESULT CreateLocation(ILocation** out);

}  // namespace gps
