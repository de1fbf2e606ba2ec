#include "foundation/Cp1250.h"

#include <cwchar>
#include <cstring>

namespace cp1250 {

constexpr wchar_t kHighHalf[128] = {
    0xFFFE, 0xFFFE, 0x201A, 0xFFFE, 0x201E, 0x2026, 0x2020, 0x2021,
    0xFFFE, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0xFFFE, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFE, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

namespace {

// Reverse lookup for every UTF-16 unit, built by the compiler: 0 means "not
// in the table". Filled from 0xFF down so that the first byte wins.
struct Reverse {
    unsigned char byUnit[65536] = {};
    constexpr Reverse() {
        for (int b = 0xFF; b >= 0x80; --b) byUnit[kHighHalf[b - 0x80]] = static_cast<unsigned char>(b);
    }
};

constexpr Reverse kReverse;

}  // namespace

int TableByte(wchar_t unit) {
    if (unit < 0x80) return unit;
    unsigned char b = kReverse.byUnit[unit];
    return b ? b : -1;
}

unsigned char Narrow(wchar_t unit) {
    int b = TableByte(unit);
    if (b >= 0) return static_cast<unsigned char>(b);
    unsigned char low = static_cast<unsigned char>(unit & 0xFF);
    return low >= 0x80 ? low : '?';
}

size_t NarrowInto(const wchar_t* text, ptrdiff_t count, char* out) {
    if (!text) return 0;
    if (count < 0) count = static_cast<ptrdiff_t>(std::wcslen(text));
    for (ptrdiff_t i = 0; i < count; ++i) out[i] = static_cast<char>(Narrow(text[i]));
    return static_cast<size_t>(count);
}

std::string Narrow(const wchar_t* text, ptrdiff_t count) {
    if (!text) return {};
    if (count < 0) count = static_cast<ptrdiff_t>(std::wcslen(text));
    std::string out(static_cast<size_t>(count), '\0');
    NarrowInto(text, count, out.data());
    return out;
}

std::wstring Widen(const char* text, ptrdiff_t count) {
    if (!text) return {};
    if (count < 0) count = static_cast<ptrdiff_t>(std::strlen(text));
    std::wstring out(static_cast<size_t>(count), L'\0');
    for (ptrdiff_t i = 0; i < count; ++i) out[i] = Widen(static_cast<unsigned char>(text[i]));
    return out;
}

}  // namespace cp1250
