// Matching of texts against the masks users type in list filters, and the
// small tests of list membership and numeric texts.
#include "foundation/String.h"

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

}  // namespace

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
