/*
 * Brings a map image over HTTP into the cache folder and leaves the old file alone until the new
 * one has passed its checks. EnsureImage looks at the cached file first, then the settings, then
 * the connection, and hands a successful answer to StoreBody, which fills a temporary file and
 * moves it over the cache file. ListCachedImages finds these files again by the zoom that starts
 * their names. The one shared state is the source of the server's last response, which a caller
 * may swap.
 */
#include "clients/MapImageService.h"

#include <wininet.h>

#include "clients/MapGeometry.h"
#include "exchange/XchgSettings.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "foundation/String.h"
#include "framework/FrameworkState.h"
#include "platform/ScopedWin.h"
#include "resources/MapIds.h"
#include "tables/DbfConfig.h"

namespace map {

namespace {

constexpr DWORD kPiece = 2048;

// A response longer than the buffer makes the call fail, and then nothing is reported. The text is
// cut at its first null, whatever length came back.
bool WinInetLastResponse(DWORD* error, std::wstring* text) {
    DWORD length = 4096;
    std::wstring buffer(length, L'\0');
    if (!InternetGetLastResponseInfoW(error, buffer.data(), &length) || length == 0) return false;
    buffer.resize(length < 4095 ? length : 4095);
    buffer.resize(wcslen(buffer.c_str()));
    *text = buffer;
    return !buffer.empty();
}

LastResponseFn g_lastResponse = WinInetLastResponse;

struct InternetHandleTraits {
    static HINTERNET Invalid() { return nullptr; }
    static bool Close(HINTERNET h) { return InternetCloseHandle(h) != FALSE; }
};
using CInternetHandle = ScopedWinHandle<HINTERNET, InternetHandleTraits>;

std::wstring RegistryText(HKEY key, const wchar_t* name) {
    wchar_t buffer[1024];
    // One character is held back for the terminator, since a registry string may be stored without
    // it: at most 2046 bytes arrive and index 1023 takes the null. A longer value fails the query
    // and reads as empty.
    DWORD size = sizeof buffer - sizeof(wchar_t);
    DWORD type = 0;
    if (!key || RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::wstring();
    buffer[size / sizeof(wchar_t)] = 0;
    return buffer;
}

bool HasValue(HKEY key, const wchar_t* name) {
    return key && RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool IsGif(const unsigned char* head, DWORD size) {
    return size >= 6 && (memcmp(head, "GIF87a", 6) == 0 || memcmp(head, "GIF89a", 6) == 0);
}

void ShowOpenFailure(HWND owner, DWORD error) {
    DWORD responseError = 0;
    std::wstring response;
    if (!g_lastResponse(&responseError, &response) || response.empty()) return;
    CString format, caption, message;
    format.LoadResourceText(g_hInstance, IDS_MAP_DOWNLOAD_ERROR);
    caption.LoadResourceText(g_hInstance, IDS_MAP_DOWNLOAD_CAPTION);
    message.Format(format.Text(), static_cast<int>(error), static_cast<int>(responseError), response.c_str());
    seams::ShowMessageBox(owner, message.Text(), caption.Text(), MB_OK);
}

// The body of an open request into a temporary file of the folder, and over
// the cache file when it is whole, a GIF and not too large.
Download StoreBody(HINTERNET request, const std::wstring& folder, const std::wstring& path) {
    wchar_t temp[MAX_PATH];
    // The call creates the file, so each failure below has to delete it. Lying in the cache
    // folder, it can be moved into place as a rename.
    if (!GetTempFileNameW(folder.c_str(), L"map", 0, temp)) return Download::Failed;
    bool whole = false;
    DWORD total = 0;
    unsigned char head[6] = {};
    {
        // The block closes the file before the move below; it is opened without sharing, so a
        // handle still open would block that move.
        ScopedFile file(CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid()) {
            DeleteFileW(temp);
            return Download::Failed;
        }
        HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        unsigned char piece[kPiece];
        for (;;) {
            DWORD read = 0;
            if (!InternetReadFile(request, piece, kPiece, &read)) break;  // the transfer broke off
            if (read == 0) {
                whole = true;
                break;
            }
            // Tested before the write, so the file never passes the limit; whole stays false and
            // the image is refused.
            if (total + read > kMaxImageBytes) break;
            // The signature may arrive split: a first piece of 4 bytes fills head 0 to 3, the next
            // one 4 and 5.
            for (DWORD i = 0; i < read && total + i < 6; ++i) head[total + i] = piece[i];
            DWORD written = 0;
            if (!WriteFile(file.Get(), piece, read, &written, nullptr) || written != read) break;
            total += read;
        }
        SetCursor(old);
    }
    // A connection that closed before the announced length is a cut transfer, not an image.
    wchar_t length[32] = {};
    DWORD lengthSize = sizeof length;
    // Without a Content-Length the query fails, and the end of the stream alone decides.
    if (whole && HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, length, &lengthSize, nullptr) &&
        wcstoul(length, nullptr, 10) != total)
        whole = false;
    // The move comes last in the condition, so the old image is replaced only after length and
    // signature have passed.
    if (!whole || !IsGif(head, total) || !MoveFileExW(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temp);
        return Download::Refused;
    }
    // The replaced file's name may bring its old creation time back; the image is new today.
    ScopedFile stored(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    // If the time cannot be set the image still counts as stored, though IsCachedImageFresh may
    // then judge it by an older date.
    if (stored.IsValid()) {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        (void)SetFileTime(stored.Get(), &now, nullptr, nullptr);
    }
    return Download::Stored;
}

}  // namespace

// Null restores WinINet's source, so the pointer can be called at any time.
void SetLastResponseSource(LastResponseFn source) { g_lastResponse = source ? source : WinInetLastResponse; }

ServiceSettings ReadServiceSettings() {
    ServiceSettings s;
    ScopedRegKey opened;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kXchgRegistryKey, 0, KEY_READ, opened.Receive()) != ERROR_SUCCESS)
        opened.Release();  // a failed open leaves no key
    const HKEY key = opened.Get();
    s.folder = RegQueryStringOrConfig(key, L"MapDir", kConfigMapDir).Text();
    // An existing but empty MapBaseUrl stays empty and so turns requests off in EnsureImage; only
    // a missing value takes the default. Trailing slashes go afterwards because RequestPath begins
    // with one.
    s.baseUrl = HasValue(key, L"MapBaseUrl") ? RegistryText(key, L"MapBaseUrl") : kDefaultBaseUrl;
    s.key = RegistryText(key, L"MapApiKey");
    while (!s.baseUrl.empty() && s.baseUrl.back() == L'/') s.baseUrl.pop_back();
    return s;
}

std::wstring CachePath(const std::wstring& folder, const std::wstring& name) {
    std::wstring path = folder;
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path + name;
}

std::vector<std::wstring> ListCachedImages(const std::wstring& folder, int zoom) {
    std::vector<std::wstring> names;
    // The underscore ends the number, so a pattern for zoom 1 would not pick up names of zoom 15.
    const std::wstring pattern = CachePath(folder, std::to_wstring(zoom) + L"_*.gif");
    WIN32_FIND_DATAW found;
    const ScopedFind find(FindFirstFileW(pattern.c_str(), &found));
    if (!find) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileW(find.Get(), &found));
    return names;
}

bool IsCachedImageFresh(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    FILETIME local;
    SYSTEMTIME created, today;
    // Local time is needed because the day is compared with today's local date.
    if (!FileTimeToLocalFileTime(&data.ftCreationTime, &local) || !FileTimeToSystemTime(&local, &created)) return false;
    seams::GetLocalTimeNow(&today);
    return IsFresh(created.wYear, created.wMonth, created.wDay, today.wYear, today.wMonth, today.wDay);
}

Download EnsureImage(const ServiceSettings& settings, int zoom, int32_t lat, int32_t lon, HWND owner) {
    const std::wstring path = CachePath(settings.folder, CacheFileName(zoom, lat, lon));
    if (IsCachedImageFresh(path)) return Download::NotTried;
    // Without a key the service is not asked at all; the cache serves what it has.
    if (settings.key.empty() || settings.baseUrl.empty()) return Download::NotTried;
    if (InternetAttemptConnect(0) != ERROR_SUCCESS) return Download::NotTried;
    // Declared before request, so it is closed after the request that was opened from it.
    CInternetHandle internet(InternetOpenW(GetApplicationName(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!internet.Get()) return Download::Failed;
    const std::wstring url = settings.baseUrl + RequestPath(zoom, lat, lon, settings.key);
    CInternetHandle request(InternetOpenUrlW(internet.Get(), url.c_str(), L"Accept-Language: cs-CZ\r\n",
                                             static_cast<DWORD>(-1), INTERNET_FLAG_NO_CACHE_WRITE, 0));
    if (!request.Get()) {
        // The error is read at once, before another call can overwrite it.
        ShowOpenFailure(owner, GetLastError());
        return Download::Failed;
    }
    wchar_t status[16] = {};
    DWORD size = sizeof status;
    // The status arrives as text, and its first digit decides: anything outside the 2xx class is
    // refused without a box and its body is not read.
    if (!HttpQueryInfoW(request.Get(), HTTP_QUERY_STATUS_CODE, status, &size, nullptr) || status[0] != L'2')
        return Download::Refused;
    return StoreBody(request.Get(), settings.folder, path);
}

}  // namespace map
