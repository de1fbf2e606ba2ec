// The cordless scanner kit as the program uses it: the kit object and its
// devices are opened by name (null opens the kit itself), the kit reports
// arrivals, removals and decoded data as events that the caller waits for
// and gives back, and it takes properties. A negative result is a failure.
//
// Our stand-in (ScanKit.cpp) keeps a hardware-notification thread of its own
// that follows the feed file named by PALVOR_SCANKIT_FEED (platform/ScanFeed.h);
// without that variable there is no kit and opening it fails.
#pragma once
#include <windows.h>

#include <cstdint>

namespace scankit {

using Handle = void*;

constexpr long kOk = 0;
constexpr long kTimeout = 1;  // WaitForEvent: no event within the time
constexpr long kErrNoKit = -1;
constexpr long kErrNoDevice = -2;
constexpr long kErrInvalidHandle = -3;
constexpr long kErrInvalidProperty = -4;

enum EventType : int { kEventDeviceArrival = 1, kEventDeviceRemoval = 2, kEventDecodedData = 6 };
enum DataKind : int { kDataDecoded = 1 };
constexpr int kSymbologyGs1 = 20;

// A decoded code: its symbology and its bytes.
struct DecodedData {
    int symbology;
    uint32_t length;
    unsigned char bytes[1024];
};

struct Event {
    int type;
    int dataKind;         // kEventDecodedData
    char deviceId[64];    // kEventDeviceArrival: the name that opens the device
    DecodedData decoded;  // kEventDecodedData with kDataDecoded
};

enum PropertyType : int { kPropertyByte = 1, kPropertyUlong = 2 };
struct Property {
    uint32_t id;
    int type;
    union {
        unsigned char byteValue;
        uint32_t ulongValue;
    };
};

// Opens the kit (name null) or the device of that identifier.
long Open(const char* name, Handle* out);
long Close(Handle handle);
long SetProperty(Handle kit, const Property* property);
// The next event, or kTimeout after timeoutMs; every event handed out goes back through ReleaseEvent.
long WaitForEvent(Handle kit, Event** out, unsigned long timeoutMs);
long ReleaseEvent(Handle kit, Event* event);

constexpr const wchar_t* kFeedVariable = L"PALVOR_SCANKIT_FEED";

}  // namespace scankit
