/*
 * Opens, enumerates and deletes registry keys, keeping the result of the latest call in
 * m_lastError. The constructor and EnumSubKey both go through Open, which returns its result for
 * the caller to store. Recursive deletion builds on enumeration: it opens a child, empties it from
 * the bottom up, closes it, then deletes it by name from the parent.
 */
#include "database/RegKey.h"

#include "database/RegValue.h"

DEFINE_CLASS_RECORD(CRegKey, CObject);

CRegKey::CRegKey(HKEY parent, const wchar_t* subkey) {
    StampClassRecord();
    m_lastError = Open(parent, subkey);
}

CRegKey::~CRegKey() = default;  // the scoped handle closes the key

LONG CRegKey::Open(HKEY parent, const wchar_t* subkey) {
    m_name = subkey ? subkey : L"";
    if (subkey && *subkey) {
        return RegCreateKeyExW(parent, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, m_handle.Receive(),
                               &m_disposition);
    }
    // The open call reports no disposition, so it is set here by hand.
    m_disposition = REG_OPENED_EXISTING_KEY;
    return RegOpenKeyExW(parent, L"", 0, KEY_ALL_ACCESS, m_handle.Receive());
}

void CRegKey::Close() {
    // Release gives up ownership first, so the scoped handle does not close the key a second time.
    if (m_handle) m_lastError = RegCloseKey(m_handle.Release());
}

void CRegKey::GetValue(CRegValue& value, const wchar_t* name) const { value.Reset(m_handle.Get(), name); }

void CRegKey::GetValueA(CRegValue& value, const char* name) const {
    CString wide = CString::FromAnsi(name);
    value.Reset(m_handle.Get(), wide.Text());
}

bool CRegKey::EnumSubKey(DWORD index, CRegKey& other) {
    wchar_t name[257];
    DWORD length = 257;
    m_lastError = RegEnumKeyExW(m_handle.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (m_lastError != ERROR_SUCCESS) return false;
    // Only a successful enumeration reaches this point, so a bad index leaves other as it was.
    other.Close();
    other.m_lastError = other.Open(m_handle.Get(), name);
    return other.m_lastError == ERROR_SUCCESS;
}

bool CRegKey::DeleteSubKey(const wchar_t* name, bool withSubkeys) {
    // An empty name must not get in here: Open would reopen the parent itself, and the loop would
    // delete the parent's own subkeys.
    if (withSubkeys && name && *name) {
        CRegKey child(m_handle.Get(), name);
        DWORD count = 0;
        if (child.IsOpen() && RegQueryInfoKeyW(child.Handle(), nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                                               nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
            // From the last index down, so the indexes still to come stay valid
            // while keys disappear.
            for (DWORD n = count; n-- > 0;) {
                // With a count of 3, n runs 2, 1, 0; a count of 0 skips the loop.
                CRegKey grandchild;
                if (!child.EnumSubKey(n, grandchild)) continue;
                CString grandchildName = grandchild.Name();
                grandchild.Close();
                (void)child.DeleteSubKey(grandchildName.Text(), true);  // the final delete reports what is left
            }
        }
        child.Close();  // a key still held open would not go away
    }
    m_lastError = RegDeleteKeyW(m_handle.Get(), name ? name : L"");
    return m_lastError == ERROR_SUCCESS;
}
