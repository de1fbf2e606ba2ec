// Stand-in for the cordless scanner kit: a kit object whose notification
// thread turns the lines of a feed file into events (platform/ScanFeed.h).
#include "platform/ScanKit.h"

#include <atomic>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/ScanFeed.h"

namespace scankit {

namespace {

struct Device {
    std::string id;
};

// One opened kit. lock guards the containers, and ready signals a new entry in events. An event
// belongs to the kit throughout: it moves from events to handedOut in WaitForEvent and is deleted
// by ReleaseEvent or, at the latest, by Close.
struct Kit {
    explicit Kit(const std::wstring& path) : feed(path), reader(path) {}
    std::wstring feed;
    scanfeed::Reader reader;  // made at open: lines written after the open are never missed
    std::thread thread;
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable ready;
    std::deque<Event*> events;
    std::set<Event*> handedOut;
    std::set<std::string> present;
    std::set<Device*> devices;
    uint32_t lastPropertyId = 0;
};

// Guards g_kits. Where both locks are needed, this one is taken before a kit's own lock; the
// reverse order could deadlock.
std::mutex g_kitsLock;
std::set<Kit*> g_kits;

// Compares the pointer without following it, so a device handle or a closed kit's handle can be
// tested too and gives null.
Kit* FindKit(Handle handle) {
    std::lock_guard<std::mutex> hold(g_kitsLock);
    Kit* kit = static_cast<Kit*>(handle);
    return g_kits.count(kit) ? kit : nullptr;
}

// Body of the kit's thread. Arrivals without an identifier are named scanner1, scanner2 and so on,
// counted per kit.
void Notify(Kit* kit) {
    int anonymous = 0;
    while (!kit->stop.load()) {
        for (const scanfeed::Line& line : kit->reader.Poll()) {
            Event* event = new Event{};
            event->type = line.kind == scanfeed::Line::kArrive   ? kEventDeviceArrival
                          : line.kind == scanfeed::Line::kRemove ? kEventDeviceRemoval
                                                                 : kEventDecodedData;
            if (line.kind == scanfeed::Line::kArrive) {
                std::string id = line.device.empty() ? "scanner" + std::to_string(++anonymous) : line.device;
                strncpy(event->deviceId, id.c_str(), sizeof event->deviceId - 1);
                std::lock_guard<std::mutex> hold(kit->lock);
                // Recorded before the event is queued, so a caller woken by the arrival can open
                // the device at once.
                kit->present.insert(id);
            } else if (line.kind == scanfeed::Line::kRemove) {
                std::lock_guard<std::mutex> hold(kit->lock);
                // A remove line names no device, so it clears them all. Device handles already
                // open stay valid until they are closed.
                kit->present.clear();
            } else {
                event->dataKind = kDataDecoded;
                event->decoded.symbology = line.symbology;
                // Bytes beyond the event's buffer are cut off: a code of 1500 bytes is delivered
                // as its first 1024.
                event->decoded.length = static_cast<uint32_t>(std::min(line.data.size(), sizeof event->decoded.bytes));
                if (event->decoded.length) memcpy(event->decoded.bytes, line.data.data(), event->decoded.length);
            }
            // The locks taken in the branches above have ended with their blocks; holding one here
            // would lock the same mutex twice.
            std::lock_guard<std::mutex> hold(kit->lock);
            kit->events.push_back(event);
            kit->ready.notify_one();
        }
        Sleep(20);
    }
}

}  // namespace

long Open(const char* name, Handle* out) {
    if (!out) return kErrInvalidHandle;
    *out = nullptr;
    if (!name) {
        const std::wstring feed = scanfeed::PathFromEnvironment(kFeedVariable);
        if (feed.empty()) return kErrNoKit;
        Kit* kit = new Kit(feed);
        kit->thread = std::thread(Notify, kit);
        {
            std::lock_guard<std::mutex> hold(g_kitsLock);
            g_kits.insert(kit);
        }
        scanfeed::Log(feed, "open kit");
        *out = kit;
        return kOk;
    }
    // A device is opened by the identifier its arrival named.
    std::lock_guard<std::mutex> hold(g_kitsLock);
    for (Kit* kit : g_kits) {
        std::lock_guard<std::mutex> holdKit(kit->lock);
        if (kit->present.count(name)) {
            // Each open makes a new Device, so opening one identifier twice gives two handles,
            // each closed separately.
            Device* device = new Device{name};
            kit->devices.insert(device);
            scanfeed::Log(kit->feed, ("open device " + device->id).c_str());
            *out = device;
            return kOk;
        }
    }
    return kErrNoDevice;
}

// Tries the handle as a kit first, then as a device of each open kit. Closing a kit also deletes
// its devices, so their handles are then refused with kErrInvalidHandle.
long Close(Handle handle) {
    if (Kit* kit = FindKit(handle)) {
        {
            std::lock_guard<std::mutex> hold(g_kitsLock);
            g_kits.erase(kit);
        }
        kit->stop = true;
        // The thread uses the kit's queue and lock, so it must have ended before anything is
        // deleted. After that the containers are read without the lock.
        kit->thread.join();
        // Counts events handed out and not given back, leaving out those still queued. With three
        // events, two handed out and one released, the log says "unreleased 1".
        size_t unreleased = kit->handedOut.size();
        for (Event* e : kit->events) delete e;
        for (Event* e : kit->handedOut) delete e;
        for (Device* d : kit->devices) delete d;
        scanfeed::Log(kit->feed, ("close kit, unreleased " + std::to_string(unreleased)).c_str());
        delete kit;
        return kOk;
    }
    std::lock_guard<std::mutex> hold(g_kitsLock);
    for (Kit* kit : g_kits) {
        std::lock_guard<std::mutex> holdKit(kit->lock);
        Device* device = static_cast<Device*>(handle);
        // Matched by address alone, so an unknown handle is not followed.
        if (kit->devices.erase(device)) {
            scanfeed::Log(kit->feed, ("close device " + device->id).c_str());
            delete device;
            return kOk;
        }
    }
    return kErrInvalidHandle;
}

long SetProperty(Handle handle, const Property* property) {
    Kit* kit = FindKit(handle);
    if (!kit) return kErrInvalidHandle;
    // Only the type is checked; the value itself is not read.
    if (!property || (property->type != kPropertyByte && property->type != kPropertyUlong)) return kErrInvalidProperty;
    std::lock_guard<std::mutex> hold(kit->lock);
    kit->lastPropertyId = property->id;
    return kOk;
}

long WaitForEvent(Handle handle, Event** out, unsigned long timeoutMs) {
    Kit* kit = FindKit(handle);
    if (!kit || !out) return kErrInvalidHandle;
    *out = nullptr;
    std::unique_lock<std::mutex> hold(kit->lock);
    // The condition is tested before waiting, so a queued event is returned at once even with a
    // timeout of 0. The lock is released during the wait, which lets Notify add events.
    if (!kit->ready.wait_for(hold, std::chrono::milliseconds(timeoutMs), [kit] { return !kit->events.empty(); }))
        return kTimeout;
    Event* event = kit->events.front();
    kit->events.pop_front();
    kit->handedOut.insert(event);
    *out = event;
    return kOk;
}

long ReleaseEvent(Handle handle, Event* event) {
    Kit* kit = FindKit(handle);
    if (!kit) return kErrInvalidHandle;
    {
        std::lock_guard<std::mutex> hold(kit->lock);
        // Erasing first proves that this kit handed the event out. A second release, or another
        // kit's event, is refused before the pointer is followed.
        if (!kit->handedOut.erase(event)) return kErrInvalidHandle;
    }
    delete event;
    scanfeed::Log(kit->feed, "release");
    return kOk;
}

}  // namespace scankit
