#include "app/SocketScanner.h"

#include <mmsystem.h>

#include "foundation/Cp1250.h"

namespace {

template <typename Fn>
bool BindFunction(HMODULE library, const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return out != nullptr;
}

}  // namespace

bool CSocketScanner::Bind() {
    // Every function but the two of the cordless mode must be there.
    bool complete = BindFunction(m_library.Get(), "ScanInit", m_scanInit);
    complete &= BindFunction(m_library.Get(), "ScanOpenDevice", m_scanOpenDevice);
    complete &= BindFunction(m_library.Get(), "ScanCloseDevice", m_scanCloseDevice);
    complete &= BindFunction(m_library.Get(), "ScanGetDevInfo", m_scanGetDevInfo);
    complete &= BindFunction(m_library.Get(), "ScanRequestDataEvents", m_scanRequestDataEvents);
    complete &= BindFunction(m_library.Get(), "ScanTrigger", m_scanTrigger);
    complete &= BindFunction(m_library.Get(), "ScanAbort", m_scanAbort);
    complete &= BindFunction(m_library.Get(), "ScanGetData", m_scanGetData);
    complete &= BindFunction(m_library.Get(), "ScanSetGoodReadSound", m_scanSetGoodReadSound);
    complete &= BindFunction(m_library.Get(), "ScanDeinit", m_scanDeinit);
    complete &= BindFunction(m_library.Get(), "ScanErrToText", m_scanErrToText);
    BindFunction(m_library.Get(), "ScanEnableCHS", m_scanEnableChs);
    BindFunction(m_library.Get(), "ScanDisableCHS", m_scanDisableChs);
    return complete;
}

bool CSocketScanner::Open() {
    Close();
    m_library.Reset(LoadLibraryW(kLibraryName));
    if (!m_library) return false;
    if (!Bind()) return false;  // the library stays loaded until Close
    m_device = nullptr;
    LONG result = m_scanInit(m_window, kMsgScannerArrived, kMsgScannerRemoved);
    if (result == 0 && m_chs) {
        // The cordless mode is enabled only once the library has settled after its initialisation.
        Sleep(500);
        if (m_scanEnableChs) result = m_scanEnableChs(m_window, kMsgScannerArrived);
    }
    return result == 0;
}

void CSocketScanner::Close() {
    CloseDevice();
    if (m_scanDeinit) m_scanDeinit();
    m_library.Reset();
    m_scanInit = nullptr;
    m_scanOpenDevice = nullptr;
    m_scanCloseDevice = nullptr;
    m_scanGetDevInfo = nullptr;
    m_scanRequestDataEvents = nullptr;
    m_scanTrigger = nullptr;
    m_scanAbort = nullptr;
    m_scanGetData = nullptr;
    m_scanSetGoodReadSound = nullptr;
    m_scanDeinit = nullptr;
    m_scanErrToText = nullptr;
    m_scanEnableChs = nullptr;
    m_scanDisableChs = nullptr;
}

void CSocketScanner::OpenDevice(LPARAM device) {
    if (!device || !m_scanOpenDevice) return;
    m_device = reinterpret_cast<scanapi::DeviceHandle>(device);
    // A device that does not open keeps its handle but sends nothing; its removal closes it.
    if (m_scanOpenDevice(m_device) != 0) return;
    scanapi::DeviceInfo info = {sizeof(scanapi::DeviceInfo), 0, 0};
    (void)m_scanGetDevInfo(m_device, &info);
    m_scanRequestDataEvents(m_device, m_window, kMsgScannerData);
}

void CSocketScanner::CloseDevice() {
    if (!m_scanCloseDevice) return;
    if (m_device && m_chs && m_scanDisableChs) m_scanDisableChs(nullptr, m_device);
    m_scanCloseDevice(m_device);
    m_device = nullptr;
}

bool CSocketScanner::Trigger() { return m_device && m_scanTrigger && m_scanTrigger(m_device) == 0; }

void CSocketScanner::Abort() {
    if (m_device && m_scanAbort) m_scanAbort(m_device);
}

bool CSocketScanner::GetData(wchar_t* text, int& length, WPARAM, LPARAM) {
    if (!m_device || !m_scanGetData || !text || length <= 0) return false;
    BYTE bytes[kReadBufferSize];
    DWORD delivered = kReadBufferSize;
    if (m_scanGetData(m_device, bytes, &delivered) != 0 || delivered >= kReadBufferSize) return false;
    // delivered < 128, and the caller's buffer holds at least as many characters (256).
    int n = static_cast<int>(delivered);
    if (n > length - 1) n = length - 1;
    for (int i = 0; i < n; ++i) text[i] = cp1250::Widen(bytes[i]);
    while (n > 0 && text[n - 1] == L' ') --n;
    text[n] = 0;
    length = n * static_cast<int>(sizeof(wchar_t));
    sndPlaySoundW(L"WindMin.wav", SND_ASYNC);
    return true;
}
