#include "framework/KeypadSearch.h"

const wchar_t* const kKeypadCaptions[kKeypadButtonCount] = {L"#ab", L"cde", L"fgh", L"ijk", L"lmn",
                                                             L"opq", L"rst", L"uvw", L"xyz"};

wchar_t NextKeypadLetter(int button, wchar_t current) {
    if (button <= 0) {
        if (current == L'0') return L'a';
        if (current == L'a' || current == L'A') return L'b';
        return L'0';
    }
    if (button >= kKeypadButtonCount) return current;
    const wchar_t* caption = kKeypadCaptions[button];
    if (current >= caption[0] && current <= caption[1]) return static_cast<wchar_t>(current + 1);
    return caption[0];
}

namespace {

// Signed order of two texts as the user's locale sorts them, letter case ignored.
int Order(const wchar_t* a, int aLength, const wchar_t* b, int bLength) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, aLength, b, bLength) - CSTR_EQUAL;
}

}  // namespace

int KeypadSearchRow(int count, wchar_t letter, bool descending, IKeypadRows& rows) {
    if (count <= 0) return -1;
    // Ascending: the letter alone orders before every text that begins with it. Descending:
    // the letter followed by the last letter of the alphabet orders after every such text.
    const wchar_t key[2] = {letter, L'\x017E'};
    const int keyLength = descending ? 2 : 1;
    int lo = 0;
    int hi = count - 1;
    int mid = 0;
    while (lo < hi) {
        mid = (lo + hi) / 2;
        const CString text = rows.KeypadRowText(mid);
        const int order = Order(key, keyLength, text.Text(), text.Length());
        if (descending ? order < 0 : order > 0) lo = mid + 1;
        else hi = mid;
    }
    // The last probed row may stand just before the letter's rows.
    const CString text = rows.KeypadRowText(mid);
    if (text.IsEmpty()) return mid;
    const int first = Order(&letter, 1, text.Text(), 1);
    if (descending ? first < 0 : first > 0) return mid + 1 < count ? mid + 1 : mid;
    return mid;
}
