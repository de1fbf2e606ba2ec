/*
 * Binds a key handle to a value name and queries the registry anew on each read. Reset only stores
 * the pair, so a missing value or bad handle shows up at the read, in m_lastError. Both readers
 * check the stored type and turn a mismatch into ERROR_INVALID_DATA.
 */
#include "database/RegValue.h"

#include "foundation/GarbageCollector.h"

DEFINE_CLASS_RECORD(CRegValue, CObject);

namespace {
constexpr int kMaxStringUnits = 2048;
}

CRegValue::CRegValue(HKEY key, const wchar_t* name) {
    StampClassRecord();
    Reset(key, name);
}

void CRegValue::Reset(HKEY key, const wchar_t* name) {
    m_key = key;
    m_lastError = ERROR_SUCCESS;
    m_name = name ? name : L"";
}

DWORD CRegValue::GetDword() {
    // A stored 0 and a failed read both give 0; LastError tells them apart.
    DWORD value = 0;
    (void)ReadDword(value, 0);
    return value;
}

bool CRegValue::ReadDword(DWORD& out, DWORD defaultValue) {
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    // size goes in as the room in bytes and comes back as the stored length.
    m_lastError = RegQueryValueExW(m_key, m_name.Text(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    // A value of another type is no number, even when it happens to be 4 bytes long.
    if (m_lastError == ERROR_SUCCESS && (type != REG_DWORD || size != sizeof value)) m_lastError = ERROR_INVALID_DATA;
    out = m_lastError == ERROR_SUCCESS ? value : defaultValue;
    return m_lastError == ERROR_SUCCESS;
}

CString* CRegValue::GetString() {
    CString* text = g_garbageCollector.New<CString>();
    if (!text || !text->GetBuffer(kMaxStringUnits)) {
        m_lastError = ERROR_OUTOFMEMORY;
        return text;
    }
    DWORD type = 0;
    DWORD size = kMaxStringUnits * sizeof(wchar_t);
    // A value larger than the buffer fails with ERROR_MORE_DATA, so it is never returned cut
    // short.
    m_lastError = RegQueryValueExW(m_key, m_name.Text(), nullptr, &type, reinterpret_cast<BYTE*>(text->Buffer()), &size);
    if (m_lastError == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) m_lastError = ERROR_INVALID_DATA;
    if (m_lastError != ERROR_SUCCESS) {
        text->ReleaseBuffer(0);
        return text;
    }
    // The stored text need not end with a terminator; its length is what was read.
    int units = static_cast<int>(size / sizeof(wchar_t));
    while (units > 0 && text->Buffer()[units - 1] == L'\0') --units;
    // For "abc" stored with its terminator, size is 8 and units drops from 4 to 3, so the
    // terminator lands at index 3.
    text->Buffer()[units] = L'\0';
    text->ReleaseBuffer(-1);
    return text;
}
