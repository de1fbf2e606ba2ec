/*
 * Builds the XML login request and reads the server's reply to it. The request is put together as
 * UTF-8 text with its values escaped. A reply goes through Decode, which turns its bytes into
 * UTF-16, and then through Reader, which accepts it only when the whole text passes its checks;
 * ReadLoginReply finally looks at the root element's name and its state attribute. Reader works on
 * one position, m_pos, that its methods move forward over the text; a method that returns false
 * may leave it anywhere, so a failure ends the reading.
 */
#include "exchange/LoginXml.h"

#include <windows.h>

#include <unordered_set>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here. With
    // an explicit length, n counts no terminator.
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
    // Going byte by byte works because the bytes of a multibyte UTF-8 character are all 0x80 or
    // above and cannot match a case below.
    for (char c : Utf8(text)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            // Written raw, a tab or line end in an attribute would reach the reader as a space,
            // and a carriage return in text as a line feed; as references they arrive unchanged.
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default: out += c;
        }
    }
    return out;
}

// The leading space lets calls be chained straight after an element name. The name is written as
// given; only the value is escaped.
std::string Attribute(const char* name, const std::wstring& value) {
    return std::string(" ") + name + "=\"" + Escaped(value) + "\"";
}

// A login reply nests a few elements at most; deeper nesting is no reply.
constexpr size_t kMaxDepth = 16;

// A character an XML document may hold (UTF-16 units; a surrogate pair is checked as a pair).
bool IsXmlChar(unsigned long c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// A high surrogate must be followed by a low one, and the pair is stepped over together. A low
// surrogate on its own reaches IsXmlChar, whose ranges leave out 0xD800 to 0xDFFF.
bool AllXmlChars(const std::wstring& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (!IsXmlChar(c)) {
            return false;
        }
    }
    return true;
}

bool SameIgnoringCase(const std::wstring& a, const wchar_t* b) {
    // The ordinal comparison ignores the user's locale, so "xml" and "UTF-8" match the same way
    // under a Turkish setting too.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b, -1, TRUE) == CSTR_EQUAL;
}

// A reader of just enough XML to tell a well-formed document from anything
// else. Elements are read with a stack of their names, never by recursion,
// so that the input cannot choose how deep the program's own stack goes.
class Reader {
public:
    using Attributes = std::vector<std::pair<std::wstring, std::wstring>>;
    explicit Reader(std::wstring text) : m_text(std::move(text)) {}

    // The document element's name and attributes; false when the text is not well-formed.
    bool Document(std::wstring* rootName, Attributes* rootAttributes) {
        // This must come first: it also rules out NUL characters, which the wcschr tests for white
        // space would otherwise match against their own terminator.
        if (!AllXmlChars(m_text)) return false;
        // The character after "<?xml" decides: "<?xml version" is the declaration, while
        // "<?xml-stylesheet" is an ordinary instruction and is left to Prolog.
        if (At(L"<?xml") && m_text.size() > 5 && wcschr(L" \t\r\n?", m_text[5]) && !Declaration()) return false;
        if (!Prolog() || !At(L"<")) return false;
        std::vector<std::wstring> open;
        Attributes scratch;
        bool root = true;
        // Each pass reads one start tag, then the inner loop consumes content until another child
        // begins or the root has closed. A root that closes itself leaves the stack empty, so the
        // loop ends after one pass. Only the first pass writes to the caller's name and
        // attributes.
        do {
            std::wstring name;
            bool empty = false;
            scratch.clear();
            if (!StartTag(&name, root ? rootAttributes : &scratch, &empty)) return false;
            if (root) *rootName = name;
            root = false;
            if (!empty) {
                // Sixteen elements may be open at once and a seventeenth is refused; one that
                // closes itself is never pushed and does not count.
                if (open.size() >= kMaxDepth) return false;
                open.push_back(std::move(name));
            }
            // Content: text, end tags, comments, CDATA, instructions, until a child starts or the root ends.
            while (!open.empty()) {
                std::wstring ignored;
                // The text is thrown away, but reading it still checks its references. Reaching
                // the end of the input here means an element was left open.
                if (!CharData(L'<', true, &ignored) || m_pos >= m_text.size()) return false;
                if (At(L"</")) {
                    m_pos += 2;
                    std::wstring endName;
                    // An end tag must name the innermost open element, so "<a><b></a></b>" fails
                    // at "</a>".
                    if (!Name(&endName) || endName != open.back()) return false;
                    SkipSpace();
                    if (!At(L">")) return false;
                    ++m_pos;
                    open.pop_back();
                } else if (At(L"<!--")) {
                    if (!Comment()) return false;
                } else if (At(L"<![CDATA[")) {
                    if (!SkipPast(L"]]>")) return false;
                } else if (At(L"<?")) {
                    if (!Instruction()) return false;
                } else {
                    break;  // a child element
                }
            }
        } while (!open.empty());
        // After the root only white space, comments and instructions may follow; a second element
        // or stray text makes the document fail.
        return Misc() && m_pos == m_text.size();
    }

private:
    // Near the end compare sees a shorter piece and reports a difference, so no length check is
    // needed. It would throw for an m_pos beyond the text, so the position must never pass the
    // size.
    bool At(const wchar_t* s) const { return m_text.compare(m_pos, wcslen(s), s) == 0; }
    bool AtSpace() const { return m_pos < m_text.size() && wcschr(L" \t\r\n", m_text[m_pos]); }
    void SkipSpace() {
        while (AtSpace()) ++m_pos;
    }
    bool SkipPast(const wchar_t* end) {
        size_t at = m_text.find(end, m_pos);
        if (at == std::wstring::npos) return false;
        m_pos = at + wcslen(end);
        return true;
    }
    // "<!--" ... "-->" with no "--" inside.
    bool Comment() {
        // Stepping over the opening first keeps its own dashes from serving as the end, so "<!-->"
        // does not count as a complete comment.
        m_pos += 4;
        const size_t dashes = m_text.find(L"--", m_pos);
        if (dashes == std::wstring::npos || m_text.compare(dashes, 3, L"-->") != 0) return false;
        m_pos = dashes + 3;
        return true;
    }
    // "<?target ...?>" whose target is a name other than "xml" in any case.
    bool Instruction() {
        m_pos += 2;
        std::wstring target;
        if (!Name(&target) || SameIgnoringCase(target, L"xml")) return false;
        if (!At(L"?>") && !AtSpace()) return false;
        return SkipPast(L"?>");
    }
    // The declaration at the very start: version 1.x, an encoding this reader
    // decodes, standalone yes or no, in that order.
    bool Declaration() {
        m_pos += 5;
        std::wstring name, value;
        // The version needs "1." and at least one digit: "1.0" and "1.1" pass, "1." and "2.0" do
        // not.
        if (!Pseudo(&name, &value) || name != L"version" || value.size() < 3 || value.compare(0, 2, L"1.") != 0 ||
            value.find_first_not_of(L"0123456789", 2) != std::wstring::npos)
            return false;
        bool seenEncoding = false, seenStandalone = false;
        for (;;) {
            const size_t before = m_pos;
            SkipSpace();
            if (At(L"?>")) {
                m_pos += 2;
                return true;
            }
            // White space is optional before "?>" but required before a further name, so the
            // position is put back for Pseudo to insist on it.
            m_pos = before;
            if (!Pseudo(&name, &value)) return false;
            // The two flags enforce the order: an encoding after standalone, or either one given
            // twice, falls through to the refusal.
            if (name == L"encoding" && !seenEncoding && !seenStandalone) {
                if (!SameIgnoringCase(value, L"UTF-8") && !SameIgnoringCase(value, L"UTF-16")) return false;
                seenEncoding = true;
            } else if (name == L"standalone" && !seenStandalone) {
                if (value != L"yes" && value != L"no") return false;
                seenStandalone = true;
            } else {
                return false;
            }
        }
    }
    // name = "value" of the declaration, after white space.
    bool Pseudo(std::wstring* name, std::wstring* value) {
        if (!AtSpace()) return false;
        SkipSpace();
        if (!Name(name)) return false;
        SkipSpace();
        if (!At(L"=")) return false;
        ++m_pos;
        SkipSpace();
        if (m_pos >= m_text.size() || (m_text[m_pos] != L'"' && m_text[m_pos] != L'\'')) return false;
        const wchar_t quote = m_text[m_pos++];
        const size_t end = m_text.find(quote, m_pos);
        if (end == std::wstring::npos) return false;
        *value = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        return true;
    }
    // Comments and processing instructions between the parts of a document.
    bool Misc() {
        for (;;) {
            SkipSpace();
            if (At(L"<?")) {
                if (!Instruction()) return false;
            } else if (At(L"<!--")) {
                if (!Comment()) return false;
            } else {
                return true;
            }
        }
    }
    bool Prolog() {
        if (!Misc()) return false;
        if (At(L"<!DOCTYPE")) {
            // The document type is skipped to its first ">" and not interpreted, so entities
            // declared in it stay unknown. One with declarations in brackets, such as "<!DOCTYPE
            // login [<!ENTITY x 'y'>]>", leaves "]>" behind, and Document refuses that for want of
            // a "<".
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
        // Digits, "-" and "." may continue a name but not begin one. On success the name holds at
        // least one character.
        if (m_pos >= m_text.size() || !NameChar(m_text[m_pos]) || (m_text[m_pos] >= L'0' && m_text[m_pos] <= L'9') ||
            m_text[m_pos] == L'-' || m_text[m_pos] == L'.')
            return false;
        while (m_pos < m_text.size() && NameChar(m_text[m_pos])) ++m_pos;
        *out = m_text.substr(start, m_pos - start);
        return true;
    }
    // A character reference's digits: decimal, or hexadecimal after "x"; nothing else.
    static bool CharacterReference(const std::wstring& ref, unsigned long* code) {
        const bool hex = ref.size() > 1 && ref[1] == L'x';
        const size_t first = hex ? 2 : 1;
        // The text starts with "#" and lacks the "&" and ";". At least one digit is needed, and at
        // most eight fit: eight hexadecimal digits just fill a 32-bit unsigned long, so the sum
        // below cannot overflow. "#65" and "#x41" both give 65.
        if (ref.size() <= first || ref.size() - first > 8) return false;
        unsigned long value = 0;
        for (size_t i = first; i < ref.size(); ++i) {
            const wchar_t c = ref[i];
            int digit;
            if (c >= L'0' && c <= L'9') digit = c - L'0';
            else if (hex && c >= L'a' && c <= L'f') digit = c - L'a' + 10;
            else if (hex && c >= L'A' && c <= L'F') digit = c - L'A' + 10;
            else return false;
            value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
        }
        *code = value;
        // The code is tested like a raw character, so a reference cannot bring in a NUL or half a
        // surrogate pair.
        return IsXmlChar(value);
    }
    // Character data up to the stop character, references resolved; text
    // (not attribute values) never holds "]]>".
    bool CharData(wchar_t stop, bool text, std::wstring* out) {
        while (m_pos < m_text.size() && m_text[m_pos] != stop) {
            wchar_t c = m_text[m_pos];
            // Reached in attribute values only, where the stop character is a quote; in element
            // text "<" is itself the stop.
            if (c == L'<') return false;
            if (text && c == L']' && At(L"]]>")) return false;
            if (c != L'&') {
                out->push_back(c);
                ++m_pos;
                continue;
            }
            // A bare "&" picks up everything to the next ";", so "a & b;" yields the name " b" and
            // is refused below.
            size_t end = m_text.find(L';', m_pos);
            if (end == std::wstring::npos) return false;
            std::wstring ref = m_text.substr(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            unsigned long code = 0;
            if (ref == L"amp") out->push_back(L'&');
            else if (ref == L"lt") out->push_back(L'<');
            else if (ref == L"gt") out->push_back(L'>');
            else if (ref == L"quot") out->push_back(L'"');
            else if (ref == L"apos") out->push_back(L'\'');
            else if (!ref.empty() && ref[0] == L'#' && CharacterReference(ref, &code)) {
                // Codes above 0xFFFF become a surrogate pair. For 0x1F600 the rest is 0xF600,
                // whose upper bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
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
        // Running out of input also returns true, so callers compare m_pos with the size to learn
        // whether the stop character was found.
        return true;
    }
    // A start tag from its "<": its name, attributes (each name once) and whether it closes itself.
    bool StartTag(std::wstring* name, Attributes* attributes, bool* empty) {
        ++m_pos;  // '<'
        if (!Name(name)) return false;
        std::unordered_set<std::wstring> seen;
        for (;;) {
            // Remembered to tell whether white space was passed: "<a>" and "<a/>" need none, but
            // in 'b="1"c="2"' the second attribute is refused.
            size_t before = m_pos;
            SkipSpace();
            if (At(L"/>")) {
                m_pos += 2;
                *empty = true;
                return true;
            }
            if (At(L">")) {
                ++m_pos;
                *empty = false;
                return true;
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
            if (!CharData(quote, false, &value) || m_pos >= m_text.size()) return false;
            ++m_pos;
            // The set takes a copy of the name, so the original is still whole when it is moved
            // into the list. Names differing only in case count as different.
            if (!seen.insert(attribute).second) return false;
            attributes->emplace_back(std::move(attribute), std::move(value));
        }
    }

    std::wstring m_text;
    size_t m_pos = 0;
};

// The leading bytes choose the encoding, whatever the declaration says: FF FE means little-endian
// UTF-16, anything else is read as UTF-8 with an optional mark skipped. The output may be filled
// even when the result is false.
bool Decode(const std::string& bytes, std::wstring* out) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        out->assign(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
        // An odd byte count means the last UTF-16 unit was cut in half.
        return bytes.size() % 2 == 0;
    }
    size_t skip = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (bytes.size() == skip) return false;
    // MB_ERR_INVALID_CHARS makes malformed UTF-8 fail instead of turning into replacement
    // characters.
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + skip, static_cast<int>(bytes.size() - skip),
                                nullptr, 0);
    if (n <= 0) return false;
    out->resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + skip, static_cast<int>(bytes.size() - skip),
                        out->data(), n);
    return true;
}

}  // namespace

// The declaration names UTF-8 because Escaped delivers exactly that; the two have to change
// together.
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

// Tells the kinds of reply apart without judging the state's value, which is left to the caller.
// Names are compared with case, so a root "Login" counts as another document. The state pointer
// may be null, and its target is written only for kState.
LoginReplyKind ReadLoginReply(const std::string& bytes, std::wstring* state) {
    std::wstring text;
    if (!Decode(bytes, &text)) return LoginReplyKind::kNotXml;
    Reader reader(text);
    std::wstring root;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    if (!reader.Document(&root, &attributes)) return LoginReplyKind::kNotXml;
    if (root != L"login") return LoginReplyKind::kOtherDocument;
    // StartTag refuses repeated attributes, so at most one can match.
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
    // The size tells Windows that the extended structure is passed, the one with the service pack
    // fields. Should the call fail, the zeroed structure gives "Win32 0.0 SP0".
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // From Windows 8.1 on, this call reports the version the program's manifest declares support
    // for, which can be lower than the one running.
    GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info));
#pragma GCC diagnostic pop
    wchar_t text[64];
    // Two ten-digit numbers and a five-digit service pack make 35 characters at most, well within
    // the 64.
    swprintf(text, 64, L"Win32 %lu.%lu SP%u", info.dwMajorVersion, info.dwMinorVersion,
             static_cast<unsigned>(info.wServicePackMajor));
    return text;
}
