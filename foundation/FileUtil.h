// Folder and file services many parts share: creating a folder with its
// missing parents, making sure a folder exists (telling the user when it
// cannot), and deleting the files that match a mask.
#pragma once
#include <windows.h>

// path without a final "\". True when the folder exists or was created
// together with its missing parents; "\" always exists.
[[nodiscard]] bool CreateFolderPath(const wchar_t* path);

// A final "\" is ignored; "\" exists. When the folder is missing it is
// created, retried for about seconds seconds. On failure a message box owned
// by owner says why (an empty name, or a folder that cannot be made) and the
// result is false: callers stop without a message of their own.
[[nodiscard]] bool EnsureFolderExists(const wchar_t* path, HWND owner, int seconds);

// A folder whose files may be deleted wholesale: absolute (or rooted on the
// current drive), below the path limit, and neither a drive or share root nor
// a device. An empty or missing setting must never empty a drive.
[[nodiscard]] bool IsEmptiableFolder(const wchar_t* folder);

// mask: a folder path and a file mask ("C:\Data\Upload\*.*"). Deletes every
// file (never a folder) that matches; returns how many, 0 when none matches,
// -1 at the first file that cannot be deleted (those before stay deleted).
// A mask whose folder is empty, relative, a drive or share root, or 260
// characters or longer is refused with -1 and nothing deleted: a missing
// setting must never empty the current folder or a drive.
[[nodiscard]] int DeleteFilesByMask(const wchar_t* mask);
