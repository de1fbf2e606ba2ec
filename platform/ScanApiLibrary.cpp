// Our stand-in for the scanner library "ScanAPI.DLL": a scanner that reports
// what a feed file says. ScanInit starts a thread that follows the feed and
// posts the arrival, removal and data messages to the windows the program
// gave, as the real library does; ScanDeinit stops it before the library can
// be freed.
#include <atomic>
#include <cwchar>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/ScanApi.h"
#include "platform/ScanFeed.h"

namespace {

using scanapi::DeviceHandle;

// Device handles the stand-in gives out: small numbers, never null.
constexpr uintptr_t kFirstDevice = 0x5C01;

// Shared by the exported functions and the feed thread. While the thread runs, lock guards the
// device, data window and scan fields. The feed path, window and arrival and removal messages are
// written in ScanInit before the thread starts, and from then on reader belongs to the thread
// alone.
struct Library {
    std::mutex lock;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::wstring feed;
    scanfeed::Reader reader{L""};  // made at initialisation: later lines are never missed
    HWND window = nullptr;
    UINT arrivalMessage = 0;
    UINT removalMessage = 0;
    uintptr_t present = 0;  // the connected device, 0 when none
    uintptr_t open = 0;     // the device the program opened
    HWND dataWindow = nullptr;
    UINT dataMessage = 0;
    uintptr_t nextDevice = kFirstDevice;
    std::deque<std::vector<unsigned char>> scans;
};

Library& State() {
    static Library library;
    return library;
}

// Body of the feed thread. PostMessageW does not wait for the window, so posting with lock held
// cannot deadlock against a window procedure that calls back into the library.
void Follow() {
    Library& s = State();
    while (!s.stop.load()) {
        for (const scanfeed::Line& line : s.reader.Poll()) {
            std::lock_guard<std::mutex> hold(s.lock);
            switch (line.kind) {
                case scanfeed::Line::kArrive:
                    // Each arrival gets a new number, so an earlier handle stops matching. If
                    // 0x5C01 was opened and the scanner comes back as 0x5C02, data lines are
                    // dropped until the program opens 0x5C02.
                    s.present = s.nextDevice++;
                    PostMessageW(s.window, s.arrivalMessage, 0, static_cast<LPARAM>(s.present));
                    break;
                case scanfeed::Line::kRemove:
                    // open stays as it was, so after the removal message the program can still
                    // read queued scans and close its handle.
                    s.present = 0;
                    PostMessageW(s.window, s.removalMessage, 0, 0);
                    break;
                case scanfeed::Line::kData:
                    // A scan reaches the program only through an opened device that asked for data.
                    if (s.open && s.open == s.present && s.dataWindow) {
                        // Queued before the message is posted, so the scan is there when the
                        // window answers with ScanGetData. Each scan gets its own message.
                        s.scans.push_back(line.data);
                        PostMessageW(s.dataWindow, s.dataMessage, 0, static_cast<LPARAM>(s.open));
                    }
                    break;
            }
        }
        Sleep(20);
    }
}

// The caller must hold lock; std::mutex is not recursive, so it is not taken again here. Testing
// s.open first keeps a null handle from matching when nothing is open.
bool IsOpen(DeviceHandle device) {
    Library& s = State();
    return s.open && reinterpret_cast<uintptr_t>(device) == s.open;
}

void Log(const char* text) { scanfeed::Log(State().feed, text); }

}  // namespace

extern "C" {

__declspec(dllexport) LONG ScanInit(HWND window, UINT arrivalMessage, UINT removalMessage) {
    Library& s = State();
    // A second call while the thread runs succeeds but keeps the first call's window and messages.
    if (s.thread.joinable()) return 0;
    s.feed = scanfeed::PathFromEnvironment(scanapi::kFeedVariable);
    if (s.feed.empty()) return scanapi::kErrNoFeed;
    s.reader = scanfeed::Reader(s.feed);
    s.window = window;
    s.arrivalMessage = arrivalMessage;
    s.removalMessage = removalMessage;
    // ScanDeinit leaves stop true; without this reset a restarted thread would end at once.
    s.stop = false;
    s.thread = std::thread(Follow);
    Log("init");
    return 0;
}

__declspec(dllexport) LONG ScanDeinit() {
    Library& s = State();
    if (!s.thread.joinable()) return scanapi::kErrNotInitialised;
    s.stop = true;
    // Joined before lock is taken: Follow locks for each line, so waiting for it with lock held
    // could deadlock.
    s.thread.join();
    std::lock_guard<std::mutex> hold(s.lock);
    s.present = s.open = 0;
    s.dataWindow = nullptr;
    s.scans.clear();
    Log("deinit");
    return 0;
}

__declspec(dllexport) LONG ScanOpenDevice(DeviceHandle device) {
    Library& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    // Only the device connected now can be opened. Its scans are queued once ScanRequestDataEvents
    // has named a window.
    if (!s.present || reinterpret_cast<uintptr_t>(device) != s.present) return scanapi::kErrNoDevice;
    s.open = s.present;
    Log("open device");
    return 0;
}

__declspec(dllexport) LONG ScanCloseDevice(DeviceHandle device) {
    Library& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!IsOpen(device)) return scanapi::kErrNoDevice;
    s.open = 0;
    s.dataWindow = nullptr;
    s.scans.clear();
    Log("close device");
    return 0;
}

__declspec(dllexport) LONG ScanGetDevInfo(DeviceHandle device, scanapi::DeviceInfo* info) {
    std::lock_guard<std::mutex> hold(State().lock);
    if (!IsOpen(device)) return scanapi::kErrNoDevice;
    if (!info || info->size < sizeof(scanapi::DeviceInfo)) return scanapi::kErrBufferTooSmall;
    info->type = 1;
    info->version = 0x0100;
    return 0;
}

__declspec(dllexport) LONG ScanRequestDataEvents(DeviceHandle device, HWND window, UINT dataMessage) {
    Library& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!IsOpen(device)) return scanapi::kErrNoDevice;
    s.dataWindow = window;
    s.dataMessage = dataMessage;
    return 0;
}

// Starts no scan by itself: scans come from the feed's data lines, triggered or not.
__declspec(dllexport) LONG ScanTrigger(DeviceHandle device) {
    std::lock_guard<std::mutex> hold(State().lock);
    if (!IsOpen(device)) return scanapi::kErrNoDevice;
    Log("trigger");
    return 0;
}

__declspec(dllexport) LONG ScanAbort(DeviceHandle device) {
    std::lock_guard<std::mutex> hold(State().lock);
    return IsOpen(device) ? 0 : scanapi::kErrNoDevice;
}

// Delivers the oldest queued scan. A null or short buffer leaves the scan queued and reports the
// size needed: for a 14-byte scan, a length of 10 comes back as 14 with kErrBufferTooSmall, and a
// second call with 14 bytes copies and removes it.
__declspec(dllexport) LONG ScanGetData(DeviceHandle device, BYTE* buffer, DWORD* length) {
    Library& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!IsOpen(device)) return scanapi::kErrNoDevice;
    if (!length || s.scans.empty()) return scanapi::kErrNoData;
    const std::vector<unsigned char>& scan = s.scans.front();
    if (!buffer || *length < scan.size()) {
        *length = static_cast<DWORD>(scan.size());
        return scanapi::kErrBufferTooSmall;
    }
    if (!scan.empty()) memcpy(buffer, scan.data(), scan.size());
    *length = static_cast<DWORD>(scan.size());
    // Removed last, because scan refers to the element inside the queue.
    s.scans.pop_front();
    Log(("read " + std::to_string(*length) + " bytes").c_str());
    return 0;
}

__declspec(dllexport) LONG ScanSetGoodReadSound(DeviceHandle, int, const wchar_t*) { return 0; }

__declspec(dllexport) LONG ScanErrToText(LONG error, wchar_t* text, int capacity) {
    if (!text || capacity <= 0) return scanapi::kErrBufferTooSmall;
    // The text is just the number in decimal: error 2 gives "2".
    std::swprintf(text, static_cast<size_t>(capacity), L"%ld", error);
    return 0;
}

__declspec(dllexport) LONG ScanEnableCHS(HWND, UINT) {
    Log("enable chs");
    return 0;
}

__declspec(dllexport) LONG ScanDisableCHS(HWND, DeviceHandle) {
    Log("disable chs");
    return 0;
}

}  // extern "C"
