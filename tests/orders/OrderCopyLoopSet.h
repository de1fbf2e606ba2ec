// What the order copy kill test and its helper share: the source document
// and its lines.
#pragma once

namespace copyloop {

inline constexpr wchar_t kClient[] = L"K1";
inline constexpr wchar_t kSource[] = L"SRC";
inline constexpr int kSourceLines = 2;

}  // namespace copyloop
