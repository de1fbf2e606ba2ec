#include "exchange/LoginXml.h"

#include <windows.h>

#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Escaped for an attribute value or a text: & < > " ' as references, control
// characters other than tab and line ends as numeric references.
std::string Escaped(const std::wstring& text) {
    std::string out;
    for (char c : Utf8(text)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Attribute(const char* name, const std::wstring& value) {
    return std::string(" ") + name + "=\"" + Escaped(value) + "\"";
}

// A reader of just enough XML to tell a well-formed document from anything else.
class Reader {
public:
    explicit Reader(std::wstring text) : m_text(std::move(text)) {}

    // The document element's name and attributes; false when the text is not well-formed.
    bool Document(std::wstring* rootName, std::vector<std::pair<std::wstring, std::wstring>>* rootAttributes) {
        if (!Prolog()) return false;
        if (!At(L"<")) return false;
        if (!Element(rootName, rootAttributes)) return false;
        return Misc() && m_pos == m_text.size();
    }

private:
    bool At(const wchar_t* s) const { return m_text.compare(m_pos, wcslen(s), s) == 0; }
    void SkipSpace() {
        while (m_pos < m_text.size() && wcschr(L" \t\r\n", m_text[m_pos])) ++m_pos;
    }
    bool SkipPast(const wchar_t* end) {
        size_t at = m_text.find(end, m_pos);
        if (at == std::wstring::npos) return false;
        m_pos = at + wcslen(end);
        return true;
    }
    // Comments and processing instructions between the parts of a document.
    bool Misc() {
        for (;;) {
            SkipSpace();
            if (At(L"<?")) {
                if (!SkipPast(L"?>")) return false;
            } else if (At(L"<!--")) {
                if (!SkipPast(L"-->")) return false;
            } else {
                return true;
            }
        }
    }
    bool Prolog() {
        if (!Misc()) return false;
        if (At(L"<!DOCTYPE")) {
            if (!SkipPast(L">")) return false;
            return Misc();
        }
        return true;
    }
    static bool NameChar(wchar_t c) {
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' ||
               c == L':' || c == L'-' || c == L'.' || c > 0x7F;
    }
    bool Name(std::wstring* out) {
        size_t start = m_pos;
        if (m_pos >= m_text.size() || !NameChar(m_text[m_pos]) || (m_text[m_pos] >= L'0' && m_text[m_pos] <= L'9') ||
            m_text[m_pos] == L'-' || m_text[m_pos] == L'.')
            return false;
        while (m_pos < m_text.size() && NameChar(m_text[m_pos])) ++m_pos;
        *out = m_text.substr(start, m_pos - start);
        return true;
    }
    // Character data up to the stop character, references resolved.
    bool CharData(wchar_t stop, std::wstring* out) {
        while (m_pos < m_text.size() && m_text[m_pos] != stop) {
            wchar_t c = m_text[m_pos];
            if (c == L'<') return false;
            if (c != L'&') {
                out->push_back(c);
                ++m_pos;
                continue;
            }
            size_t end = m_text.find(L';', m_pos);
            if (end == std::wstring::npos) return false;
            std::wstring ref = m_text.substr(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            if (ref == L"amp") out->push_back(L'&');
            else if (ref == L"lt") out->push_back(L'<');
            else if (ref == L"gt") out->push_back(L'>');
            else if (ref == L"quot") out->push_back(L'"');
            else if (ref == L"apos") out->push_back(L'\'');
            else if (ref.size() > 1 && ref[0] == L'#') {
                bool hex = ref[1] == L'x';
                const wchar_t* digits = ref.c_str() + (hex ? 2 : 1);
                if (!*digits) return false;
                wchar_t* endPtr = nullptr;
                unsigned long code = wcstoul(digits, &endPtr, hex ? 16 : 10);
                if (*endPtr || code == 0 || code > 0x10FFFF) return false;
                if (code >= 0x10000) {
                    code -= 0x10000;
                    out->push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
                    out->push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
                } else {
                    out->push_back(static_cast<wchar_t>(code));
                }
            } else {
                return false;
            }
        }
        return true;
    }
    bool Element(std::wstring* name, std::vector<std::pair<std::wstring, std::wstring>>* attributes) {
        ++m_pos;  // '<'
        if (!Name(name)) return false;
        for (;;) {
            size_t before = m_pos;
            SkipSpace();
            if (At(L"/>")) {
                m_pos += 2;
                return true;
            }
            if (At(L">")) {
                ++m_pos;
                break;
            }
            if (m_pos == before) return false;  // attributes are separated by white space
            std::wstring attribute, value;
            if (!Name(&attribute)) return false;
            SkipSpace();
            if (!At(L"=")) return false;
            ++m_pos;
            SkipSpace();
            if (m_pos >= m_text.size() || (m_text[m_pos] != L'"' && m_text[m_pos] != L'\'')) return false;
            wchar_t quote = m_text[m_pos++];
            if (!CharData(quote, &value) || m_pos >= m_text.size()) return false;
            ++m_pos;
            for (const auto& a : *attributes)
                if (a.first == attribute) return false;
            attributes->emplace_back(attribute, value);
        }
        // Content: text, children, comments, CDATA, until the matching end tag.
        for (;;) {
            std::wstring ignored;
            if (!CharData(L'<', &ignored) || m_pos >= m_text.size()) return false;
            if (At(L"</")) {
                m_pos += 2;
                std::wstring endName;
                if (!Name(&endName) || endName != *name) return false;
                SkipSpace();
                if (!At(L">")) return false;
                ++m_pos;
                return true;
            }
            if (At(L"<!--")) {
                if (!SkipPast(L"-->")) return false;
            } else if (At(L"<![CDATA[")) {
                if (!SkipPast(L"]]>")) return false;
            } else if (At(L"<?")) {
                if (!SkipPast(L"?>")) return false;
            } else {
                std::wstring child;
                std::vector<std::pair<std::wstring, std::wstring>> childAttributes;
                if (!Element(&child, &childAttributes)) return false;
            }
        }
    }

    std::wstring m_text;
    size_t m_pos = 0;
};

bool Decode(const std::string& bytes, std::wstring* out) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        out->assign(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
        return bytes.size() % 2 == 0;
    }
    size_t skip = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (bytes.size() == skip) return false;
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + skip, static_cast<int>(bytes.size() - skip),
                                nullptr, 0);
    if (n <= 0) return false;
    out->resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + skip, static_cast<int>(bytes.size() - skip),
                        out->data(), n);
    return true;
}

}  // namespace

std::string WriteLoginRequest(const LoginRequest& r) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    xml += "<login" + Attribute("date", r.date) + ">";
    xml += "<application" + Attribute("name", r.appName) + Attribute("version", r.appVersion) +
           Attribute("date", r.appDate) + "/>";
    xml += "<device" + Attribute("id", r.deviceId) + Attribute("type", r.deviceType) + "/>";
    xml += "<password>" + Escaped(r.password) + "</password>";
    xml += "</login>\r\n";
    return xml;
}

LoginReplyKind ReadLoginReply(const std::string& bytes, std::wstring* state) {
    std::wstring text;
    if (!Decode(bytes, &text)) return LoginReplyKind::kNotXml;
    Reader reader(text);
    std::wstring root;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    if (!reader.Document(&root, &attributes)) return LoginReplyKind::kNotXml;
    if (root != L"login") return LoginReplyKind::kOtherDocument;
    for (const auto& a : attributes) {
        if (a.first == L"state") {
            if (state) *state = a.second;
            return LoginReplyKind::kState;
        }
    }
    return LoginReplyKind::kNoState;
}

std::wstring GetOsVersionText() {
    OSVERSIONINFOEXW info = {};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info));
#pragma GCC diagnostic pop
    wchar_t text[64];
    swprintf(text, 64, L"Win32 %lu.%lu SP%u", info.dwMajorVersion, info.dwMinorVersion,
             static_cast<unsigned>(info.wServicePackMajor));
    return text;
}
