// The scanner library "ScanAPI.DLL" as the program uses it: loaded at run
// time by file name, its functions bound by name. A result of 0 is success.
// Device handles travel in the lParam of the arrival message.
#pragma once
#include <windows.h>

namespace scanapi {

using DeviceHandle = HANDLE;

// Device information; the caller sets size to sizeof(DeviceInfo) first.
struct DeviceInfo {
    DWORD size;
    DWORD type;
    DWORD version;
};
static_assert(sizeof(DeviceInfo) == 12);

using ScanInitFn = LONG (*)(HWND window, UINT arrivalMessage, UINT removalMessage);
using ScanOpenDeviceFn = LONG (*)(DeviceHandle device);
using ScanCloseDeviceFn = LONG (*)(DeviceHandle device);
using ScanGetDevInfoFn = LONG (*)(DeviceHandle device, DeviceInfo* info);
using ScanRequestDataEventsFn = LONG (*)(DeviceHandle device, HWND window, UINT dataMessage);
using ScanTriggerFn = LONG (*)(DeviceHandle device);
using ScanAbortFn = LONG (*)(DeviceHandle device);
// length: in the buffer's size, out the bytes delivered.
using ScanGetDataFn = LONG (*)(DeviceHandle device, BYTE* buffer, DWORD* length);
using ScanSetGoodReadSoundFn = LONG (*)(DeviceHandle device, int kind, const wchar_t* soundFile);
using ScanDeinitFn = LONG (*)();
using ScanErrToTextFn = LONG (*)(LONG error, wchar_t* text, int capacity);
using ScanEnableCHSFn = LONG (*)(HWND window, UINT arrivalMessage);
using ScanDisableCHSFn = LONG (*)(HWND window, DeviceHandle device);

// Error results of our stand-in.
constexpr LONG kErrNotInitialised = 1;
constexpr LONG kErrNoDevice = 2;
constexpr LONG kErrNoData = 3;
constexpr LONG kErrBufferTooSmall = 4;
constexpr LONG kErrNoFeed = 5;

// The feed the stand-in reads (see platform/ScanFeed.h).
constexpr const wchar_t* kFeedVariable = L"PALVOR_SCANAPI_FEED";

}  // namespace scanapi
