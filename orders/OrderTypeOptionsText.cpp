/*
 * Edits copies of the option text, so the caller's string stays as it was; both editing functions
 * pad to two characters first, which lets them index 0 and 1 and cut at 2 without a length check.
 */
#include "orders/OrderTypeOptionsText.h"

#include <cwchar>
#include <string>

namespace ordertypeoptions {

CString WithKinds(const CString& options) {
    // Empty options become "NN", and "A" becomes "AN".
    std::wstring text(options.Text());
    while (text.size() < 2) text += L'N';
    return CString(text.c_str());
}

bool HasOption(const CString& options, wchar_t letter) {
    const std::wstring text(options.Text());
    return text.size() > 2 && text.find(letter, 2) != std::wstring::npos;
}

CString WithPageLetters(const CString& options, const wchar_t* pageLetters, const wchar_t* ticked) {
    const std::wstring padded(WithKinds(options).Text());
    std::wstring text = padded.substr(0, 2);
    // Options "ANXYZ" with page letters "XZ" and ticked "X" give "ANYX".
    for (size_t i = 2; i < padded.size(); ++i)
        if (!pageLetters || !std::wcschr(pageLetters, padded[i])) text += padded[i];
    if (ticked) text += ticked;
    return CString(text.c_str());
}

CString WithKind(const CString& options, int position, wchar_t letter) {
    std::wstring text(WithKinds(options).Text());
    if (position == 0 || position == 1) text[static_cast<size_t>(position)] = letter;
    return CString(text.c_str());
}

}  // namespace ordertypeoptions
