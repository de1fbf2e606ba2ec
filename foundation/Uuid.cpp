/*
 * Reads, writes and orders 16-byte identifiers. Format and Parse share one 38-character layout, so
 * text written by Format can be read back by Parse, and the empty text stands for zero in both.
 * The all-spaces value also formats as the empty text and therefore comes back as zero.
 */
#include "foundation/Uuid.h"

#include <cstring>

#include "foundation/String.h"

DEFINE_CLASS_RECORD(CUuid, CObject);

// The 64-bit result leaves room for -1 as the failure mark: the eight digits FFFFFFFF give
// 4294967295, not a negative number. "1F" is built as 1 * 16 + 15 = 31.
int64_t ParseHexDigits(const wchar_t* text, int n) {
    int64_t value = 0;
    for (int i = 0; i < n; ++i) {
        wchar_t c = text[i];
        int digit;
        if (c >= L'0' && c <= L'9') digit = c - L'0';
        else if (c >= L'A' && c <= L'F') digit = c - L'A' + 10;
        else if (c >= L'a' && c <= L'f') digit = c - L'a' + 10;
        else return -1;
        value = value * 16 + digit;
    }
    return value;
}

CUuid::CUuid(const void* bytes) {
    StampClassRecord();
    std::memcpy(&m_guid, bytes, sizeof m_guid);
}

bool CUuid::IsZero() const {
    static const GUID zero = {};
    return std::memcmp(&m_guid, &zero, sizeof m_guid) == 0;
}

HRESULT CUuid::Format(CString& out) const {
    static const unsigned char spaces[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                             ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    if (IsZero() || std::memcmp(&m_guid, spaces, sizeof spaces) == 0) {
        out.Empty();
        return S_OK;
    }
    if (!out.GetBuffer(38)) return E_OUTOFMEMORY;
    const unsigned char* d4 = m_guid.Data4;
    // Data4 is printed in pairs, high byte first: the bytes 12 and 34 (hex) give 1234.
    out.Format(L"{%08lX-%04X-%04X-%04X-%04X%04X%04X}", static_cast<unsigned long>(m_guid.Data1), m_guid.Data2,
               m_guid.Data3, (d4[0] << 8) | d4[1], (d4[2] << 8) | d4[3], (d4[4] << 8) | d4[5], (d4[6] << 8) | d4[7]);
    return out.Length() == 38 ? S_OK : E_OUTOFMEMORY;
}

HRESULT CUuid::Parse(const wchar_t* text) {
    // Cleared first so that each early return below leaves zero; the digits collect in g until the
    // last one has passed.
    m_guid = {};
    if (!text || !text[0]) return S_OK;
    if (lstrlenW(text) != 38 || text[0] != L'{' || text[9] != L'-' || text[14] != L'-' || text[19] != L'-' ||
        text[24] != L'-' || text[37] != L'}')
        return E_INVALIDARG;
    GUID g = {};
    int64_t v = ParseHexDigits(text + 1, 8);
    if (v < 0) return E_INVALIDARG;
    g.Data1 = static_cast<unsigned long>(v);
    if ((v = ParseHexDigits(text + 10, 4)) < 0) return E_INVALIDARG;
    g.Data2 = static_cast<unsigned short>(v);
    if ((v = ParseHexDigits(text + 15, 4)) < 0) return E_INVALIDARG;
    g.Data3 = static_cast<unsigned short>(v);
    // Text offsets of the eight digit pairs; the step from 22 to 25 skips the hyphen at 24.
    static const int at[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if ((v = ParseHexDigits(text + at[i], 2)) < 0) return E_INVALIDARG;
        g.Data4[i] = static_cast<unsigned char>(v);
    }
    m_guid = g;
    return S_OK;
}

// A memcmp would order differently, since Windows stores the numbers low byte first: 256 (00 01)
// would come before 1 (01 00).
int CUuid::Compare(const CUuid& other) const {
    const GUID& a = m_guid;
    const GUID& b = other.m_guid;
    if (a.Data1 != b.Data1) return a.Data1 < b.Data1 ? -1 : 1;
    if (a.Data2 != b.Data2) return a.Data2 < b.Data2 ? -1 : 1;
    if (a.Data3 != b.Data3) return a.Data3 < b.Data3 ? -1 : 1;
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i] ? -1 : 1;
    }
    return 0;
}
