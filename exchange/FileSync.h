// The file synchronisation's listing: the server's directory of the synced
// tree, a 16-byte "DIR_INFO" mark followed by fixed 1060-byte records (also
// the request record of a put), and the rules that keep its paths inside the
// device's sync folder.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct SyncRecord {
    static constexpr size_t kSize = 1060;
    static constexpr size_t kPathBytes = 520;

    std::wstring local;   // relative to the sync folder; a child is its folder's path + "\" + name
    std::wstring server;
    FILETIME time = {};
    uint32_t size = 0;     // a folder: the days its files are kept, 0 = all
    bool folder = false;
    uint32_t flag = 0;     // a file: owned by the server; a folder: a mirror of the server's
    bool safe = true;      // the local path stays inside the sync folder
};

// The records of a decoded listing; false (and none) without the "DIR_INFO" mark.
bool ParseSyncListing(const std::vector<uint8_t>& bytes, std::vector<SyncRecord>* records);
// The 1060 bytes of a record (the times and numbers little-endian, the rest zero).
std::vector<uint8_t> WriteSyncRecord(const SyncRecord& record);

// A local path from the server may name only something inside the sync
// folder: not empty, not rooted, no drive, stream or share, no segment of
// dots alone, no '/', no device name, and its full path below syncDir.
bool IsSafeSyncPath(const std::wstring& syncDir, const std::wstring& local);
// The full path of a synchronised file that a row names (a product picture, a photo): the sync
// folder followed by the name, only when the name passes IsSafeSyncPath; false otherwise.
bool SyncedFilePath(const std::wstring& syncDir, const wchar_t* name, std::wstring* path);

// Pictures travel enciphered only, every other file compressed and enciphered.
DWORD SyncFileMode(const std::wstring& localPath);

// Case-insensitive comparisons of local paths.
bool SamePath(const std::wstring& a, const std::wstring& b);
// True when path lies below folder: the folder's path, a separator, more.
bool IsBelowFolder(const std::wstring& path, const std::wstring& folder);
