/*
 * Answers Windows Location API calls from a position kept in process memory. SetFeed replaces the
 * one shared Feed and CurrentFeed copies it out, both under the same lock. CreateStandIn hands out
 * an ILocation object that holds no position itself but reads the feed anew when asked for a
 * report, a status or permission. A report keeps the coordinates it was made with. Event
 * registration is not implemented, so a caller has to poll to notice a new feed.
 */
#include "platform/LocationStandIn.h"

#include <mutex>

namespace location {

const CLSID kClsidLocation = {0xe5b8e079, 0xee6d, 0x4e33, {0xa4, 0x38, 0xc8, 0x7f, 0x2e, 0x95, 0x92, 0x54}};

namespace {

std::mutex g_feedLock;
Feed g_feed;

// The count starts at 1, so whoever creates an object already owns a reference and must not call
// AddRef for it.
template <class Interface>
class CRefCounted : public Interface {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The result is kept in a local because m_refs no longer exists once the object has
        // deleted itself.
        const LONG left = InterlockedDecrement(&m_refs);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

protected:
    // Protected, so outside code can end an object only through Release; virtual, so that deletion
    // there runs the derived destructor too.
    virtual ~CRefCounted() = default;
    LONG m_refs = 1;
};

class CLatLongReport : public CRefCounted<ILatLongReport> {
public:
    CLatLongReport(double latitude, double longitude) : m_latitude(latitude), m_longitude(longitude) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // The three interfaces form a single inheritance chain, so one pointer serves them all.
        if (iid == IID_IUnknown || iid == __uuidof(ILocationReport) || iid == __uuidof(ILatLongReport)) {
            *out = static_cast<ILatLongReport*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE GetSensorID(SENSOR_ID*) override { return E_NOTIMPL; }
    // Gives the UTC time of this call, not of the report's creation; asking one report twice can
    // give two times.
    HRESULT STDMETHODCALLTYPE GetTimestamp(SYSTEMTIME* time) override {
        if (!time) return E_POINTER;
        GetSystemTime(time);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY, PROPVARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLatitude(DOUBLE* value) override { return Give(value, m_latitude); }
    HRESULT STDMETHODCALLTYPE GetLongitude(DOUBLE* value) override { return Give(value, m_longitude); }
    HRESULT STDMETHODCALLTYPE GetErrorRadius(DOUBLE* value) override { return Give(value, 0); }
    HRESULT STDMETHODCALLTYPE GetAltitude(DOUBLE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAltitudeError(DOUBLE*) override { return E_NOTIMPL; }

private:
    static HRESULT Give(DOUBLE* out, double value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    double m_latitude;
    double m_longitude;
};

class CLocation : public CRefCounted<ILocation> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == __uuidof(ILocation)) {
            *out = static_cast<ILocation*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE RegisterForReport(ILocationEvents*, REFIID, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnregisterForReport(REFIID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetReport(REFIID type, ILocationReport** report) override {
        if (!report) return E_POINTER;
        *report = nullptr;
        if (type != __uuidof(ILatLongReport)) return E_NOTIMPL;
        // One copy supplies both status and coordinates, so a SetFeed on another thread cannot mix
        // two feeds in a report.
        const Feed feed = CurrentFeed();
        // ERROR_NO_DATA is 232 (0xE8), so the caller sees 0x800700E8 and a null report.
        if (feed.status != REPORT_RUNNING) return HRESULT_FROM_WIN32(ERROR_NO_DATA);
        *report = new CLatLongReport(feed.latitude, feed.longitude);
        return S_OK;
    }
    // An unknown report type is still a success here, with REPORT_NOT_SUPPORTED as the status,
    // whereas GetReport fails for it.
    HRESULT STDMETHODCALLTYPE GetReportStatus(REFIID type, LOCATION_REPORT_STATUS* status) override {
        if (!status) return E_POINTER;
        *status = type == __uuidof(ILatLongReport) ? CurrentFeed().status : REPORT_NOT_SUPPORTED;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetReportInterval(REFIID, DWORD* ms) override {
        if (!ms) return E_POINTER;
        *ms = 1000;
        return S_OK;
    }
    // Accepted but not stored: GetReportInterval still answers 1000 afterwards.
    HRESULT STDMETHODCALLTYPE SetReportInterval(REFIID, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDesiredAccuracy(REFIID, LOCATION_DESIRED_ACCURACY* accuracy) override {
        if (!accuracy) return E_POINTER;
        *accuracy = LOCATION_DESIRED_ACCURACY_DEFAULT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetDesiredAccuracy(REFIID, LOCATION_DESIRED_ACCURACY) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestPermissions(HWND, IID*, ULONG, WINBOOL) override {
        return CurrentFeed().refusePermission ? E_ACCESSDENIED : S_OK;
    }
};

}  // namespace

void SetFeed(const Feed& feed) {
    std::lock_guard<std::mutex> lock(g_feedLock);
    g_feed = feed;
}

Feed CurrentFeed() {
    // The returned copy is complete before the lock is released.
    std::lock_guard<std::mutex> lock(g_feedLock);
    return g_feed;
}

HRESULT CreateStandIn(ILocation** out) {
    if (!out) return E_POINTER;
    *out = new CLocation();
    return S_OK;
}

}  // namespace location
