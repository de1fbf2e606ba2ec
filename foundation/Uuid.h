// CUuid: the 16-byte identifier every replicated row carries as its ROWID and
// that links rows between tables. One text form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// upper-case. The zero value (and a blank field of 16 spaces) means "none"
// and formats as the empty text.
#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/Object.h"

class CString;

// The value of n hexadecimal digits (either case); -1 at the first other character.
int64_t ParseHexDigits(const wchar_t* text, int n);

class CUuid : public CObject {
    DECLARE_CLASS_RECORD()
public:
    CUuid() { StampClassRecord(); }
    // Copies 16 bytes in GUID memory order.
    explicit CUuid(const void* bytes);
    explicit CUuid(const GUID& guid) : m_guid(guid) { StampClassRecord(); }
    CUuid(const CUuid& other) : CObject(), m_guid(other.m_guid) { StampClassRecord(); }
    CUuid& operator=(const CUuid& other) {
        m_guid = other.m_guid;
        return *this;
    }

    const GUID& Guid() const { return m_guid; }
    GUID& Guid() { return m_guid; }
    bool IsZero() const;

    // The braced text, or the empty text for the zero and the all-spaces value.
    // E_OUTOFMEMORY when the string cannot grow.
    [[nodiscard]] HRESULT Format(CString& out) const;
    // The braced text (any case); the empty text gives the zero value. Any
    // other form gives E_INVALIDARG and leaves the zero value.
    [[nodiscard]] HRESULT Parse(const wchar_t* text);
    // Data1, Data2, Data3 as unsigned numbers, then the bytes of Data4: -1, 0 or 1.
    int Compare(const CUuid& other) const;

private:
    GUID m_guid = {};
};
