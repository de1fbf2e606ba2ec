/*
 * Turns bytes into lower-case hexadecimal text, two digits a byte with the high half first, and
 * such text back into bytes.
 */
#include <cwchar>

#include "foundation/String.h"

namespace {

// The caller must pass a hexadecimal digit, of either case.
int HexDigit(wchar_t c) {
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return c - L'0';
}

}  // namespace

CString BytesToHexText(const unsigned char* bytes, int count) {
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    CString text;
    if (!bytes || count <= 0) return text;
    wchar_t* out = text.GetBuffer(count * 2);
    if (!out) return text;
    for (int i = 0; i < count; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    out[2 * count] = L'\0';
    text.ReleaseBuffer(count * 2);
    return text;
}

int HexTextToBytes(const wchar_t* text, unsigned char* out, int capacity) {
    if (!text || !out || capacity <= 0) return 0;
    // An odd last digit is dropped: «7fa» holds one pair and gives the single byte 7*16+15 = 127.
    const int pairs = static_cast<int>(std::wcslen(text) / 2);
    const int n = pairs < capacity ? pairs : capacity;
    for (int i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(HexDigit(text[2 * i]) * 16 + HexDigit(text[2 * i + 1]));
    return n;
}
