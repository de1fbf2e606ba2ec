/*
 * Turns what is typed or configured for research entry into the texts that are shown. Prices go
 * through CashRegisterText, which only shifts digits, while counts go through EvaluateEntryText,
 * which calculates an expression. TotalOfCounts reads count texts back with EntryValue, and both
 * calculated results leave through TrimmedNumber, so they look alike. The remaining functions
 * build the result list's column string and the obligation letters. All of them depend on their
 * arguments alone.
 */
#include "visits/ResearchTexts.h"

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "foundation/Expression.h"

namespace research {

CString CashRegisterText(const wchar_t* text) {
    const std::wstring typed(text ? text : L"");
    if (typed == L"???") return CString(typed.c_str());
    std::wstring digits;
    for (wchar_t c : typed)
        if (c != L' ' && c != L',' && c != L'.') digits += c;
    if (digits.empty()) return CString();
    // Removes the padding of the previous keystroke: "0.125" becomes "0125", then "125" and
    // finally "1.25". A lone "0" loses its only digit here and is padded back to "0.00".
    size_t first = 0;
    while (first < digits.size() && digits[first] == L'0') ++first;
    digits.erase(0, first);
    while (digits.size() < 3) digits.insert(0, 1, L'0');
    digits.insert(digits.size() - 2, 1, L'.');
    return CString(digits.c_str());
}

CString TrimmedNumber(double value) {
    wchar_t buffer[64] = {};
    std::swprintf(buffer, 64, L"%.2f", value);
    CString text(buffer);
    text.TrimNumber();
    // A tiny negative such as -0.001 is rounded to a negative zero, which should not be shown with
    // its sign.
    if (text.Equals(L"-0")) text = L"0";
    return text;
}

CString EvaluateEntryText(const wchar_t* text) {
    std::wstring typed(text ? text : L"");
    size_t begin = typed.find_first_not_of(L' ');
    // Blank input returns early, since the evaluation below would turn it into "0".
    if (begin == std::wstring::npos) return CString();
    for (wchar_t& c : typed)
        if (c == L',') c = L'.';
    int error = -1;
    LEXel* tokens = LexExpression(typed.c_str(), &error, nullptr);
    // Stays 0 when the lexer or the parser gives nothing back, which is how a malformed expression
    // ends as "0".
    double value = 0;
    if (tokens) {
        int errorEnd = 0, errorStart = 0;
        ExprItem* items = ParseExpression(tokens, &errorEnd, &errorStart);
        if (items) {
            value = EvaluateExpression(items);
            FreeExprItems(items);
        }
        delete tokens;
    }
    return TrimmedNumber(value);
}

double EntryValue(const wchar_t* text) {
    if (!text || !*text || std::wcscmp(text, L"???") == 0) return 0;
    std::wstring value(text);
    for (wchar_t& c : value)
        if (c == L',') c = L'.';
    // Reads the leading number and ignores what follows it, so "12 x" counts as 12 and a text with
    // no number as 0.
    return std::wcstod(value.c_str(), nullptr);
}

CString TotalOfCounts(const CString counts[4]) {
    double total = 0;
    for (int i = 0; i < 4; ++i) total += EntryValue(counts[i].Text());
    return TrimmedNumber(total);
}

CString ResultColumnNames(const wchar_t* defaults, const CString countNames[4]) {
    std::vector<std::wstring> parts;
    std::wstring all(defaults ? defaults : L"");
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find(L';', at);
        if (end == std::wstring::npos) end = all.size();
        parts.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    auto caption = [&](size_t column) -> std::wstring* {
        // Widths and captions alternate, so column 1 has its caption in part 3. A column beyond
        // the end of the list gives null and is skipped by both loops.
        return 2 * column + 1 < parts.size() ? &parts[2 * column + 1] : nullptr;
    };
    const size_t counts[4] = {1, 3, 4, 5};
    for (int i = 0; i < 4; ++i) {
        std::wstring* c = caption(counts[i]);
        if (c && !countNames[i].IsEmpty()) *c = countNames[i].Text();
    }
    // Must run after the renaming loop, so that the formats of columns 15 to 18 receive the
    // research's own count names.
    for (int i = 0; i < 4; ++i) {
        std::wstring* last = caption(15 + static_cast<size_t>(i));
        const std::wstring* name = caption(counts[i]);
        if (!last || !name) continue;
        CString formatted;
        formatted.Format(last->c_str(), name->c_str());
        *last = formatted.Text();
    }
    std::wstring out;
    for (const std::wstring& part : parts) out += part + L";";
    return CString(out.c_str());
}

CString ObligationLetters(const wchar_t* configured) {
    // Any other length is refused because TickedLetters pairs letter and box by position.
    if (configured && std::wcslen(configured) == 7) return CString(configured);
    return CString(L"PDFSOEX");
}

CString TickedLetters(const CString& letters, const bool ticked[7]) {
    std::wstring out;
    for (int i = 0; i < 7 && i < letters.Length(); ++i)
        if (ticked[i]) out += letters.Text()[i];
    return CString(out.c_str());
}

}  // namespace research
