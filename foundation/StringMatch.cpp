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

// The matching itself over text units already folded.
bool MatchFolded(const wchar_t* text, const wchar_t* end, const wchar_t* mask) {
    const wchar_t* star = nullptr;
    const wchar_t* resume = nullptr;
    while (text < end) {
        if (*mask == L'*') {
            star = mask++;
            resume = text;
        } else if (*mask && (*mask == L'_' || Fold(*mask) == *text)) {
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

}  // namespace

int MatchWildcardCp1250(const unsigned char* bytes, int length, const wchar_t* mask) {
    static const FoldedBytes folded;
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
    return MatchFolded(units, units + n, mask) ? 1 : 0;
}

bool MatchWildcard(const wchar_t* text, const wchar_t* mask) {
    if (!text) text = L"";
    if (!mask) mask = L"";
    // Backtracking to the last "*" only: linear in practice, never exponential.
    const wchar_t* star = nullptr;
    const wchar_t* resume = nullptr;
    while (*text) {
        if (*mask == L'*') {
            star = mask++;
            resume = text;
        } else if (*mask && (*mask == L'_' || Fold(*mask) == Fold(*text))) {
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
