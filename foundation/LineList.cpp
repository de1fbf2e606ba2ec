// Multi-line texts kept as one ';'-separated field list (the order document
// stores its note this way), and the length of a text once escaped for a
// quoted field.
#include <string>

#include "foundation/String.h"

// Lines become fields ended by ";"; ";" and "#" inside a line are escaped as
// "#;" and "# " so that DecodeListAsLines gives back exactly the lines.
CString EncodeLinesAsList(const wchar_t* text) {
    std::wstring out;
    for (; text && *text; ++text) {
        switch (*text) {
        case L'\n': out += L';'; break;
        case L'\r': break;
        case L';': out += L"#;"; break;
        case L'#': out += L"# "; break;
        default: out += *text; break;
        }
    }
    out += L';';
    return CString(out.c_str(), static_cast<int>(out.size()));
}

CString DecodeListAsLines(const wchar_t* text) {
    std::wstring out;
    for (; text && *text; ++text) {
        if (*text == L'#' && text[1]) {
            ++text;
            out += *text == L' ' ? L'#' : *text;
        } else if (*text == L';') {
            if (text[1]) out += L"\r\n";
        } else {
            out += *text;  // a "#" at the very end has nothing to escape and stays
        }
    }
    return CString(out.c_str(), static_cast<int>(out.size()));
}

int GetEscapedLength(const wchar_t* text) {
    int n = 0;
    for (; text && *text; ++text) {
        bool escaped = *text == L'\r' || *text == L'\n' || *text == L'"' || *text == L'\\';
        n += escaped ? 2 : 1;
    }
    return n;
}
