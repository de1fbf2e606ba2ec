/*
 * Opens files named by user fields and holds the one registered link object. OpenUserFieldFile
 * joins folder and value, makes both paths canonical, checks that the result lies below the folder
 * and is not runnable, and only then hands it to the shell. Every failure goes through Refuse,
 * which shows the message and passes the error code on.
 */
#include "app/UserFieldLinks.h"

#include <shlwapi.h>

#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "resources/UserFieldIds.h"

namespace {

// Not owned: the interface's destructor is protected, so nothing can delete the object through
// this pointer.
IUserFieldLinks* g_links = nullptr;

// Extensions the shell would run rather than show, whatever the machine's associations say.
constexpr const wchar_t* kRunnable[] = {L".exe", L".com", L".bat", L".cmd", L".pif", L".scr", L".lnk", L".msi", L".msp",
                                        L".vbs", L".vbe", L".js",  L".jse", L".wsf", L".wsh", L".ps1", L".hta", L".cpl",
                                        L".reg", L".url", L".inf", L".scf", L".jar", L".application"};

bool IsRunnable(const wchar_t* path) {
    const wchar_t* extension = PathFindExtensionW(path);
    if (!extension || !*extension) return false;
    for (const wchar_t* e : kRunnable)
        if (lstrcmpiW(e, extension) == 0) return true;
    // The system's own judgement is added to the fixed list. A name without an extension has
    // already been answered with false.
    return AssocIsDangerous(extension) != FALSE;
}

// Relative, without a drive, a stream name, a device prefix or a root.
bool IsPlainRelative(const wchar_t* value) {
    if (!value || !*value) return false;
    if (value[0] == L'\\' || value[0] == L'/') return false;
    for (const wchar_t* c = value; *c; ++c)
        if (*c == L':') return false;
    return true;
}

HRESULT Refuse(HWND owner, HRESULT error, const CString& path) {
    CString* format = LoadTempString(IDS_USER_FIELD_OPEN_FAILED);
    CString text;
    // The built-in format stands in when the resource text cannot be loaded. E_ACCESSDENIED
    // appears as 80070005.
    text.Format(format ? format->Text() : L"%x %s", static_cast<unsigned>(error), path.Text());
    seams::ShowMessageBox(owner, text.Text(), GetApplicationName(), MB_ICONERROR);
    return error;
}

}  // namespace

void RegisterUserFieldLinks(IUserFieldLinks* links) { g_links = links; }
IUserFieldLinks* UserFieldLinks() { return g_links; }

HRESULT OpenUserFieldFile(HWND owner, const wchar_t* syncFolder, const wchar_t* value) {
    const CString folder(syncFolder ? syncFolder : L"");
    const CString named = CString::ConcatText(folder, value ? value : L"");
    wchar_t root[MAX_PATH], full[MAX_PATH];
    const DWORD rootLength = folder.IsEmpty() ? 0 : GetFullPathNameW(folder.Text(), MAX_PATH, root, nullptr);
    // A length of MAX_PATH or more means the path did not fit and the buffer is not usable. An
    // empty folder leaves rootLength at 0 and is refused too.
    if (rootLength == 0 || rootLength >= MAX_PATH || !IsPlainRelative(value)) return Refuse(owner, E_ACCESSDENIED, named);
    const DWORD fullLength = GetFullPathNameW(named.Text(), MAX_PATH, full, nullptr);
    if (fullLength == 0 || fullLength >= MAX_PATH) return Refuse(owner, E_ACCESSDENIED, named);
    // The canonical path must continue the folder's with a separator: "..\" cannot climb out.
    CString base(root);
    // The separator keeps sibling folders apart: with the folder "C:\Sync\", the value
    // "..\Sync2\a.pdf" gives "C:\Sync2\a.pdf", which differs from the base at the "2".
    if (base.Length() > 0 && base[base.Length() - 1] != L'\\') base.AppendChar(L'\\');
    // The length test comes first because the comparison reads base.Length() characters of full;
    // it also refuses the folder itself. The extension is taken from the canonical path, where
    // trailing dots and spaces are gone, so "a.exe." is seen as ".exe".
    if (static_cast<int>(fullLength) <= base.Length() ||
        CompareStringOrdinal(full, base.Length(), base.Text(), base.Length(), TRUE) != CSTR_EQUAL || IsRunnable(full))
        return Refuse(owner, E_ACCESSDENIED, named);

    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC;
    info.hwnd = owner;
    info.lpFile = full;
    info.nShow = SW_SHOWNORMAL;
    if (!seams::StartProgram(&info)) {
        const DWORD error = GetLastError();
        // The error is read before any other call can change it. A zero would turn into S_OK, so
        // E_FAIL replaces it.
        return Refuse(owner, error ? HRESULT_FROM_WIN32(error) : E_FAIL, CString(full));
    }
    return S_OK;
}
