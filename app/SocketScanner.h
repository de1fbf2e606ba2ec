// CSocketScanner: the driver over the scanner library "ScanAPI.DLL", loaded
// at run time by its file name. The library posts the arrival, removal and
// data messages to the window itself.
#pragma once
#include "app/Scanner.h"
#include "platform/ScanApi.h"
#include "platform/ScopedWin.h"

class CSocketScanner : public CScanner {
public:
    static constexpr const wchar_t* kLibraryName = L"ScanAPI.DLL";
    // Bytes read per scan; a scan of this size or more is refused.
    static constexpr DWORD kReadBufferSize = 128;

    explicit CSocketScanner(HWND window) : m_window(window) {}
    ~CSocketScanner() override { Close(); }
    CSocketScanner(const CSocketScanner&) = delete;
    CSocketScanner& operator=(const CSocketScanner&) = delete;

    bool Open() override;
    void Close() override;
    void OpenDevice(LPARAM device) override;
    void CloseDevice() override;
    bool Trigger() override;
    void Abort() override;
    bool GetData(wchar_t* text, int& length, WPARAM wParam, LPARAM lParam) override;

    // Set by the constructor: the scanner is a cordless (CHS) one, enabled after initialisation.
    int m_chs = 1;

private:
    bool Bind();

    HWND m_window;
    ScopedLibrary m_library;
    scanapi::ScanInitFn m_scanInit = nullptr;
    scanapi::ScanOpenDeviceFn m_scanOpenDevice = nullptr;
    scanapi::ScanCloseDeviceFn m_scanCloseDevice = nullptr;
    scanapi::ScanGetDevInfoFn m_scanGetDevInfo = nullptr;
    scanapi::ScanRequestDataEventsFn m_scanRequestDataEvents = nullptr;
    scanapi::ScanTriggerFn m_scanTrigger = nullptr;
    scanapi::ScanAbortFn m_scanAbort = nullptr;
    scanapi::ScanGetDataFn m_scanGetData = nullptr;
    scanapi::ScanSetGoodReadSoundFn m_scanSetGoodReadSound = nullptr;
    scanapi::ScanDeinitFn m_scanDeinit = nullptr;
    scanapi::ScanErrToTextFn m_scanErrToText = nullptr;
    scanapi::ScanEnableCHSFn m_scanEnableChs = nullptr;
    scanapi::ScanDisableCHSFn m_scanDisableChs = nullptr;
    scanapi::DeviceHandle m_device = nullptr;
};
