// CSocketScanner10: the driver over the cordless scanner kit. A reader thread
// waits on the kit and posts the arrival, removal and data messages; every
// other operation runs on the user-interface thread.
//
// The messages carry nothing the window must trust: any process can post to
// it. A scan is copied into the driver's own queue and the kit's event given
// back at once; the data message only says that the queue holds something.
// The arrival message's device handle is accepted only when it is the one
// the reader thread opened.
#pragma once
#include <deque>
#include <mutex>
#include <string>

#include "app/Scanner.h"
#include "foundation/String.h"
#include "foundation/XThread.h"
#include "platform/ScanKit.h"

// GS1 element strings (symbology 20) rewritten as groups "(AI)value", GS removed;
// at most capacity - 1 characters.
CString RewriteGs1ElementString(const unsigned char* data, size_t length, size_t capacity);

class CSocketScanner10 : public CScanner, public CXThread {
public:
    // The kit property the driver sets to 1 after opening the kit.
    static constexpr uint32_t kPropertyOnOpen = 0x80020004;
    static constexpr DWORD kPollMs = 200;
    static constexpr DWORD kWaitMs = 5;

    explicit CSocketScanner10(HWND window) : m_window(window) {}
    ~CSocketScanner10() override { Close(); }

    bool Open() override;
    void Close() override;
    void OpenDevice(LPARAM device) override;
    void CloseDevice() override;
    bool Trigger() override { return true; }
    void Abort() override {}
    bool GetData(wchar_t* text, int& length, WPARAM wParam, LPARAM lParam) override;

    // Scans waiting for the window (for tests).
    size_t QueuedScans();

protected:
    DWORD Run() override;

private:
    struct Scan {
        int symbology;
        std::string bytes;
    };

    HWND m_window;
    scankit::Handle m_kit = nullptr;
    scankit::Handle m_device = nullptr;
    std::mutex m_lock;                     // guards the two below, shared with the reader thread
    std::deque<Scan> m_scans;
    scankit::Handle m_arrived = nullptr;   // the device the reader thread opened and announced
};
