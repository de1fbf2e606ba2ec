// The position service of Windows (Location API), for systems that do not
// have it, such as Wine: an object with the ILocation and ILatLongReport
// shapes whose report status, position and permission answer come from a
// feed the caller sets (a test, or nothing: then no report is running).
#pragma once
#include <windows.h>
#include <locationapi.h>

namespace location {

struct Feed {
    LOCATION_REPORT_STATUS status = REPORT_NOT_SUPPORTED;
    double latitude = 0;   // degrees
    double longitude = 0;
    bool refusePermission = false;
};

void SetFeed(const Feed& feed);
Feed CurrentFeed();

// A new stand-in with one reference.
HRESULT CreateStandIn(ILocation** out);

// The class of the Windows position service.
extern const CLSID kClsidLocation;

}  // namespace location
