// The map's images: square static images from a map image web service,
// kept as GIF files in a cache folder (one per zoom and centre) so that the
// map works offline wherever the representative has been in the last year.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace map {

// Where the images come from and go, beside the exchange settings in the
// registry: "MapDir" (else the configuration file's MapDir row), "MapBaseUrl"
// (the service's address, https by default) and "MapApiKey" (no key: no
// request at all, cached images only).
struct ServiceSettings {
    std::wstring folder;
    std::wstring baseUrl;
    std::wstring key;
};
inline constexpr wchar_t kDefaultBaseUrl[] = L"https://maps.googleapis.com";
ServiceSettings ReadServiceSettings();

// The folder's path with a final backslash.
std::wstring CachePath(const std::wstring& folder, const std::wstring& name);
// Names of the cached images of a zoom ("15_*.gif").
std::vector<std::wstring> ListCachedImages(const std::wstring& folder, int zoom);
// True when the file exists and was created no longer than 365 days ago.
bool IsCachedImageFresh(const std::wstring& path);

// What a download did.
enum class Download { NotTried, Stored, Refused, Failed };

// Makes sure the image of the zoom and centre lies fresh in the folder:
// downloads a missing or stale one. A download is kept only when it came
// whole, is a GIF and is at most 8 MB; it then replaces the old file, and
// its creation date is today. Otherwise the old file stays as it was. A
// failed request the server answered is shown in a box owned by owner.
Download EnsureImage(const ServiceSettings& settings, int zoom, int32_t lat, int32_t lon, HWND owner);

// Largest image kept.
inline constexpr DWORD kMaxImageBytes = 8u * 1024 * 1024;

// The server's last response after a failed request (WinINet's, or a test's).
using LastResponseFn = bool (*)(DWORD* error, std::wstring* text);
void SetLastResponseSource(LastResponseFn source);

}  // namespace map
