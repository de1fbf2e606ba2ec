// Bytes as lower-case hexadecimal text, two digits a byte: how tests show and
// compare binary content (a mismatch prints readably).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

inline std::string Hex(const void* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::string out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}
inline std::string Hex(const std::string& bytes) { return Hex(bytes.data(), bytes.size()); }
inline std::string Hex(const std::vector<unsigned char>& bytes) { return Hex(bytes.data(), bytes.size()); }
