// What the cash booking kill test and its helper share: the desk, the client
// and the amount every booked income adds to both.
#pragma once

namespace cashloop {

inline constexpr wchar_t kDesk[] = L"KASA";
inline constexpr wchar_t kClient[] = L"K1";
inline constexpr double kStartCredit = 10.0;  // the client's credit before the first booking
inline constexpr double kAmount = 1.0;         // each income, added to the desk and the client

}  // namespace cashloop
