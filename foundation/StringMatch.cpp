// Matching of texts against the masks users type in list filters, and the
// small tests of list membership and numeric texts.
#include "foundation/String.h"

#include "foundation/Cp1250.h"

namespace {

// Upper case of every UTF-16 unit in the user's locale, built once. The C
// library's towupper folds only ASCII in the program's "C" locale, which would
// let «č*» miss «Čapek».
struct UpperCase {
    wchar_t unit[65536];
    UpperCase() {
        for (int i = 0; i < 65536; ++i) unit[i] = static_cast<wchar_t>(i);
        CharUpperBuffW(unit + 1, 65535);
    }
};

wchar_t Fold(wchar_t c) {
    static const UpperCase table;
    return table.unit[c];
}

// The folded unit of every Windows-1250 byte.
struct FoldedBytes {
    wchar_t unit[256];
    FoldedBytes() {
        for (int b = 0; b < 256; ++b) unit[b] = Fold(cp1250::Widen(static_cast<unsigned char>(b)));
    }
};

// '*' any run, '_' any one unit; same(maskUnit, text) compares the others. Backtracking to the
// last '*' only: linear in practice, never exponential.
template <class It, class AtEnd, class Same>
bool MatchMaskWith(It text, AtEnd atEnd, const wchar_t* mask, Same same) {
    const wchar_t* star = nullptr;
    It resume = text;
    while (!atEnd(text)) {
        if (*mask == L'*') {
            star = mask++;
            resume = text;
        } else if (*mask && (*mask == L'_' || same(*mask, text))) {
            ++mask;
            ++text;
        } else if (star) {
            mask = star + 1;
            text = ++resume;
        } else {
            return false;
        }
    }
    while (*mask == L'*') ++mask;
    return !*mask;
}

const FoldedBytes& FoldedCp1250() {
    static const FoldedBytes folded;
    return folded;
}

}  // namespace

int MatchWildcardCp1250(const unsigned char* bytes, int length, const wchar_t* mask) {
    const FoldedBytes& folded = FoldedCp1250();
    if (!mask) mask = L"";
    int first = 0, end = bytes ? length : 0;
    while (first < end && (bytes[first] == ' ' || !bytes[first])) ++first;
    while (end > first && (bytes[end - 1] == ' ' || !bytes[end - 1])) --end;
    // A list filter tests every row: no heap, the folded units on the stack.
    constexpr int kMaxUnits = 512;
    if (end - first > kMaxUnits) return -1;
    wchar_t units[kMaxUnits];
    int n = 0;
    for (int i = first; i < end; ++i)
        if (bytes[i]) units[n++] = folded.unit[bytes[i]];
    const wchar_t* last = units + n;
    return MatchMaskWith(
               static_cast<const wchar_t*>(units), [last](const wchar_t* t) { return t == last; }, mask,
               [](wchar_t m, const wchar_t* t) { return Fold(m) == *t; })
               ? 1
               : 0;
}

std::wstring FoldWildcardMask(const wchar_t* mask) {
    std::wstring folded;
    for (const wchar_t* m = mask ? mask : L""; *m; ++m) folded.push_back(Fold(*m));
    return folded;
}

bool MatchFoldedMaskCp1250(const unsigned char* first, const unsigned char* end, const wchar_t* foldedMask) {
    const FoldedBytes& folded = FoldedCp1250();
    return MatchMaskWith(
        first, [end](const unsigned char* t) { return t == end; }, foldedMask ? foldedMask : L"",
        [&folded](wchar_t m, const unsigned char* t) { return m == folded.unit[*t]; });
}

bool MatchWildcard(const wchar_t* text, const wchar_t* mask) {
    if (!text) text = L"";
    if (!mask) mask = L"";
    return MatchMaskWith(
        text, [](const wchar_t* t) { return !*t; }, mask,
        [](wchar_t m, const wchar_t* t) { return Fold(m) == Fold(*t); });
}

bool MatchMaskPrefix(const wchar_t* text, const wchar_t* mask) {
    if (!text) text = L"";
    if (!mask) return true;
    for (; *mask; ++mask, ++text) {
        if (!*text) return false;
        if (*mask != L'#' && Fold(*mask) != Fold(*text)) return false;
    }
    return true;
}

bool IsNumericText(const wchar_t* text) {
    for (; text && *text; ++text) {
        if (!((*text >= L'0' && *text <= L'9') || *text == L'.')) return false;
    }
    return true;
}

int FindStringInList(const CString& s, const wchar_t* const* list, int n) {
    for (int i = 0; list && i < n; ++i) {
        if (s.Equals(list[i])) return i;
    }
    return -1;
}
