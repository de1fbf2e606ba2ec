// What the posting kill test and its helper program share: the stock the
// helper starts from and the stock-out document it posts and commits, one
// after another, until it is ended.
#pragma once
#include <string>

namespace postingloop {

// Five plain products and one tracked in the batch L1, each with a million on the mobile stock.
inline const wchar_t* const kPlain[] = {L"P0", L"P1", L"P2", L"P3", L"P4"};
inline const wchar_t* const kTracked = L"T";
inline const wchar_t* const kBatch = L"L1";
inline const wchar_t* const kStock = L"ST";
constexpr double kStart = 1000000;
// Each document takes one of every product: five plain lines and a tracked one with its item.
constexpr int kLinesPerDocument = 6;

inline std::wstring DocumentId(int generation) {
    wchar_t id[16];
    swprintf(id, 16, L"D%06d", generation);
    return id;
}

}  // namespace postingloop
