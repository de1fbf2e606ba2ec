/*
 * Turns the kit's events into window messages and keeps decoded scans in a queue until the window
 * fetches them. Open starts the kit and then the reader thread; Run opens arriving devices, queues
 * scan bytes and posts a message, which the window answers through OpenDevice or GetData. Both
 * threads use m_scans and m_arrived, so these are touched under m_lock. Close has to end the
 * thread before it closes any handle.
 */
#include "app/SocketScanner10.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned char kGroupSeparator = 29;

}  // namespace

// Walks the data group by group. With GS for the separator byte, "01123456789012311725010110ABC",
// GS, "21XYZ" becomes "(01)12345678901231(17)250101(10)ABC(21)XYZ". A capacity of 0 or 1 gives an
// empty string.
CString RewriteGs1ElementString(const unsigned char* data, size_t length, size_t capacity) {
    std::wstring out;
    const size_t limit = capacity > 0 ? capacity - 1 : 0;
    size_t i = 0;
    // Every copy stops at the end of the data: a short or damaged record is never read beyond.
    auto copy = [&](size_t count) {
        for (; count > 0 && i < length; --count) out += static_cast<wchar_t>(data[i++]);
    };
    auto copyToSeparator = [&] {
        while (i < length && data[i] != kGroupSeparator) out += static_cast<wchar_t>(data[i++]);
        if (i < length) ++i;  // the separator
    };
    // The limit is tested between groups only, so the last group may overshoot it; the resize
    // after the loop cuts the surplus.
    while (i < length && out.size() < limit) {
        const char a = static_cast<char>(data[i]);
        // With a single byte left, b is 0 and matches no identifier, and copy(2) takes just that
        // byte.
        const char b = i + 1 < length ? static_cast<char>(data[i + 1]) : 0;
        out += L'(';
        copy(2);
        // Identifiers starting with 25 have three digits: "25412" becomes "(254)12".
        if (a == '2' && b == '5') {
            copy(1);  // the third digit of the identifier
            out += L')';
            copyToSeparator();
            continue;
        }
        out += L')';
        // The values of 01, 15 and 17 have a fixed length and need no separator; those of 10 and
        // 21 run to the separator or the end of the data.
        if (a == '0' && b == '1')
            copy(14);
        else if (a == '1' && (b == '5' || b == '7'))
            copy(6);
        else if ((a == '1' && b == '0') || (a == '2' && b == '1'))
            copyToSeparator();
    }
    if (out.size() > limit) out.resize(limit);
    return CString(out.c_str(), static_cast<int>(out.size()));
}

bool CSocketScanner10::Open() {
    // Makes a repeated Open start afresh, with no old thread, queue or handle left.
    Close();
    if (scankit::Open(nullptr, &m_kit) < 0) m_kit = nullptr;
    if (m_kit) {
        scankit::Property property = {};
        property.id = kPropertyOnOpen;
        property.type = scankit::kPropertyByte;
        property.byteValue = 1;
        (void)scankit::SetProperty(m_kit, &property);
        // Without the reader thread no event would ever be fetched, so a failed start gives the
        // kit back and Open reports false.
        if (!IsRunning() && !Start()) {
            scankit::Close(m_kit);
            m_kit = nullptr;
        }
    }
    return m_kit != nullptr;
}

void CSocketScanner10::Close() {
    // The thread waits on the kit: it must be gone before the kit closes.
    Stop();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_scans.clear();
        if (m_arrived) scankit::Close(m_arrived);  // announced, never taken by the window
        m_arrived = nullptr;
    }
    CloseDevice();
    if (m_kit) scankit::Close(m_kit);
    m_kit = nullptr;
}

DWORD CSocketScanner10::Run() {
    // A stop request is noticed once per round, after the sleep and the short wait.
    while (!StopRequested()) {
        Sleep(kPollMs);
        scankit::Event* event = nullptr;
        if (scankit::WaitForEvent(m_kit, &event, kWaitMs) != scankit::kOk || !event) continue;
        UINT message = 0;
        LPARAM lParam = 0;
        switch (event->type) {
            case scankit::kEventDeviceArrival: {
                // The extra zero byte ends the id even when the event fills its whole field.
                char id[sizeof event->deviceId + 1] = {};
                memcpy(id, event->deviceId, sizeof event->deviceId);
                scankit::Handle device = nullptr;
                if (scankit::Open(id, &device) >= 0 && device) {
                    std::lock_guard<std::mutex> hold(m_lock);
                    // A device still waiting here was never taken by the window. It is closed
                    // before being replaced, and its older message no longer matches m_arrived in
                    // OpenDevice.
                    if (m_arrived) scankit::Close(m_arrived);
                    m_arrived = device;
                    message = kMsgScannerArrived;
                    lParam = reinterpret_cast<LPARAM>(device);
                }
                break;
            }
            case scankit::kEventDeviceRemoval:
                message = kMsgScannerRemoved;
                break;
            case scankit::kEventDecodedData:
                if (event->dataKind == scankit::kDataDecoded) {
                    // The reported length is capped at the buffer's size, so the copy stays inside
                    // the event.
                    const uint32_t n = std::min<uint32_t>(event->decoded.length, sizeof event->decoded.bytes);
                    std::lock_guard<std::mutex> hold(m_lock);
                    m_scans.push_back({event->decoded.symbology,
                                       std::string(reinterpret_cast<const char*>(event->decoded.bytes), n)});
                    message = kMsgScannerData;
                }
                break;
            default:
                break;
        }
        // The scan bytes and the id were copied above, so the event can go back now. The message
        // is posted last, outside the lock, when the queue or m_arrived already holds what it
        // announces.
        scankit::ReleaseEvent(m_kit, event);
        if (message) PostMessageW(m_window, message, 0, lParam);
    }
    return 0;
}

void CSocketScanner10::OpenDevice(LPARAM device) {
    std::lock_guard<std::mutex> hold(m_lock);
    // The null test matters: with no device waiting m_arrived is null too, and a null handle would
    // match it.
    if (!device || reinterpret_cast<scankit::Handle>(device) != m_arrived) return;
    m_arrived = nullptr;
    if (m_device) scankit::Close(m_device);
    m_device = reinterpret_cast<scankit::Handle>(device);
}

void CSocketScanner10::CloseDevice() {
    if (m_device) scankit::Close(m_device);
    m_device = nullptr;
}

bool CSocketScanner10::GetData(wchar_t* text, int& length, WPARAM, LPARAM) {
    // length is the capacity of text in characters, including the closing zero. It is only read,
    // never updated.
    if (!text || length <= 0) return false;
    Scan scan;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_scans.empty()) return false;
        scan = std::move(m_scans.front());
        m_scans.pop_front();
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(scan.bytes.data());
    const size_t capacity = static_cast<size_t>(length);
    if (scan.symbology == scankit::kSymbologyGs1) {
        const CString rewritten = RewriteGs1ElementString(bytes, scan.bytes.size(), capacity);
        memcpy(text, rewritten.Text(), (static_cast<size_t>(rewritten.Length()) + 1) * sizeof(wchar_t));
    } else {
        // One place is kept for the closing zero. Each byte becomes one character of the same
        // value, without a code page conversion.
        const size_t n = std::min(scan.bytes.size(), capacity - 1);
        for (size_t i = 0; i < n; ++i) text[i] = static_cast<wchar_t>(bytes[i]);
        text[n] = 0;
    }
    return true;
}

size_t CSocketScanner10::QueuedScans() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_scans.size();
}
