/*
 * Turns an HTML file held in memory into text drawn on the base class's character grid, one page
 * per RenderPage call. ReadText is the scanner: it hands back the text before the next known tag
 * together with the tag's code, and leaves m_pos right behind the tag's name. From there a caller
 * reads the attributes first and calls SkipTag after that, because GetAttribute searches forward
 * from m_pos. RenderPage chooses the action by the code; Table measures the columns, and TableRow
 * then prints with those widths. The read position, the widths and the table's left edge stay in
 * members, so a table can run on over a page end.
 */
#include "app/PrintContextHTML.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "foundation/Cp1250.h"
#include "foundation/String.h"
#include "platform/ScopedWin.h"

DEFINE_CLASS_RECORD(CPrintContextHTML, CPrintContextText);

namespace {

// Names are in capitals because TagCode raises the document's letters before comparing. Codes are
// positive, since a negative value means a closing tag and 0 means no tag.
struct TagName {
    const char* name;
    int code;
};

// Tried in this order for a tag's first letter: the first prefix wins.
const TagName kTags[] = {
    {"ABBR", 2}, {"ACRONYM", 3}, {"ADDRESS", 4}, {"APPLET", 5}, {"AREA", 6}, {"A", 1},
    {"BASEFONT", 9}, {"BASE", 8}, {"BDO", 10}, {"BIG", 11}, {"BLOCKQUOTE", 12}, {"BODY", 13}, {"BR", 14}, {"BUTTON", 15}, {"B", 7},
    {"CAPTION", 16}, {"CENTER", 17}, {"CITE", 18}, {"CODE", 19}, {"COLGROUP", 21}, {"COL", 20},
    {"DD", 22}, {"DEL", 23}, {"DFN", 24}, {"DIR", 25}, {"DIV", 26}, {"DL", 27}, {"DT", 28},
    {"EM", 29},
    {"FIELDSET", 30}, {"FONT", 31}, {"FORM", 32}, {"FRAMESET", 34}, {"FRAME", 33},
    {"HTML", 43}, {"HEAD", 41}, {"HR", 42}, {"H1", 35}, {"H2", 36}, {"H3", 37}, {"H4", 38}, {"H5", 39}, {"H6", 40},
    {"IFRAME", 45}, {"IMG", 46}, {"INPUT", 47}, {"INS", 48}, {"ISINDEX", 49}, {"I", 44},
    {"KBD", 50},
    {"LABEL", 51}, {"LEGEND", 52}, {"LINK", 54}, {"LI", 53},
    {"MAP", 55}, {"MENU", 56}, {"META", 57},
    {"NOFRAMES", 58}, {"NOSCRIPT", 59},
    {"OBJECT", 61}, {"OL", 62}, {"OPTGROU", 63}, {"OPTION", 64},
    {"PARAM", 66}, {"PRE", 67}, {"P", 65},
    {"Q", 68},
    {"SAMP", 60}, {"SCRIPT", 61}, {"SELECT", 62}, {"SMALL", 63}, {"SPAN", 64}, {"STRIKE", 65}, {"STRONG", 66},
    {"STYLE", 67}, {"SUB", 68}, {"SUP", 69}, {"S", 69},
    {"TABLE", 70}, {"TBODY", 71}, {"TD", 72}, {"TEXTAREA", 73}, {"TFOOT", 74}, {"THEAD", 76}, {"TH", 75}, {"TITLE", 77},
    {"TR", 78}, {"TT", 79},
    {"UL", 81}, {"U", 80},
    {"VAR", 82},
};

// These must agree with the codes in kTags. The heading codes run without a gap from H1 to H6,
// which the range test in RenderPage relies on.
constexpr int kBody = 13, kBr = 14, kH1 = 35, kH6 = 40, kHr = 42, kP = 65, kTable = 70, kTd = 72, kTr = 78;

}  // namespace

// Reads the whole file at once, so later pages need no file access. A file that cannot be opened,
// is too large or is read short leaves m_open false, and RenderPage then draws nothing. An empty
// file counts as open.
CPrintContextHTML::CPrintContextHTML(const wchar_t* htmlPath) : CPrintContextText(L"print_html"), m_path(htmlPath) {
    StampClassRecord();
    const std::vector<unsigned char> none;
    // Owned, so that a resize that runs out of memory does not leave the file open.
    const ScopedFile file(CreateFileW(htmlPath ? htmlPath : L"", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return;
    LARGE_INTEGER size = {};
    // The limit of 1 GiB also keeps the size within the DWORD that ReadFile takes.
    if (GetFileSizeEx(file.Get(), &size) && size.QuadPart < 0x40000000) {
        m_data.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        m_open = m_data.empty() ||
                 (ReadFile(file.Get(), m_data.data(), static_cast<DWORD>(m_data.size()), &read, nullptr) &&
                  read == m_data.size());
    }
}

// Letter case does not matter. "/TABLE>" gives -70 with length 6, one for the slash and five for
// the name. An unknown "/x" gives 0 with length 1, so ReadText drops the slash along with the '<'.
int CPrintContextHTML::TagCode(const char* text, int* length) {
    int used = 0;
    bool closing = false;
    if (text[used] == '/') {
        closing = true;
        ++used;
    }
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(text[used])));
    // A longer name has to stand before a shorter one that it begins with: with LI ahead of LINK,
    // a LINK tag would be taken for LI.
    for (const TagName& tag : kTags) {
        if (tag.name[0] != first) continue;
        const size_t n = std::strlen(tag.name);
        bool match = true;
        // Comparing stops at the first difference, so the NUL that ends the buffer also ends the
        // match and nothing behind it is read.
        for (size_t i = 0; i < n && match; ++i)
            match = std::toupper(static_cast<unsigned char>(text[used + static_cast<int>(i)])) == tag.name[i];
        if (match) {
            if (length) *length = used + static_cast<int>(n);
            return closing ? -tag.code : tag.code;
        }
    }
    if (length) *length = used;
    return 0;
}

// True is returned even when trimming leaves the line empty, so a caller must check m_pos against
// the buffer size again. False means the data is used up.
bool CPrintContextHTML::ReadLine() {
    if (m_next >= m_data.size()) return false;
    size_t end = m_data.find('\n', m_next);
    size_t take = (end == std::string::npos ? m_data.size() : end + 1) - m_next;
    if (take > static_cast<size_t>(kMaxRun)) take = kMaxRun;  // a longer line comes in pieces
    m_buf = m_data.substr(m_next, take);
    m_next += take;
    while (!m_buf.empty() && (m_buf.back() == '\t' || m_buf.back() == '\r' || m_buf.back() == '\n' || m_buf.back() == ' '))
        m_buf.pop_back();
    m_pos = 0;
    return true;
}

// Text can come back with code 0 as well, when the file ends without a further tag, so callers
// print the text before they act on the code.
int CPrintContextHTML::ReadText(std::wstring& text) {
    text.clear();
    size_t bytes = 0;
    for (;;) {
        if (m_pos >= m_buf.size()) {
            if (!ReadLine()) return 0;
            continue;
        }
        const char c = m_buf[m_pos];
        if (c == '<') {
            int length = 0;
            const int code = TagCode(m_buf.c_str() + m_pos + 1, &length);
            m_pos += 1 + static_cast<size_t>(length);
            if (code != 0) return code;
            continue;  // no tag: the '<' (and a '/') are dropped
        }
        ++m_pos;
        if (bytes >= static_cast<size_t>(kMaxRun)) continue;  // the rest of a too long run up to the tag is skipped
        ++bytes;
        wchar_t ch = cp1250::Widen(static_cast<unsigned char>(c));
        if (c == '&' && m_pos < m_buf.size() && m_buf[m_pos] == '#' && m_pos + 1 < m_buf.size() &&
            std::isdigit(static_cast<unsigned char>(m_buf[m_pos + 1]))) {
            // A numeric reference: "&#65;" becomes 'A', and the semicolon may be missing. The loop
            // stops once the value reaches 0x110000, so a long row of digits cannot overflow it.
            // Zero and values above 0xFFFF, which do not fit one wchar_t, print as '?'.
            size_t at = m_pos + 1;
            unsigned long value = 0;
            while (at < m_buf.size() && std::isdigit(static_cast<unsigned char>(m_buf[at])) && value < 0x110000)
                value = value * 10 + static_cast<unsigned long>(m_buf[at++] - '0');
            if (at < m_buf.size() && m_buf[at] == ';') ++at;
            m_pos = at;
            ch = value > 0 && value < 0x10000 ? static_cast<wchar_t>(value) : L'?';
        }
        if (ch == L'\t' || ch == L'\r' || ch == L'\n') ch = L' ';
        // A row of blanks shrinks to one; a single blank at the very start of the text is kept.
        if (ch == L' ' && !text.empty() && text.back() == L' ') continue;
        text += ch;
    }
}

// Searches the current line from m_pos on, so it has to run before SkipTag. The value must be in
// double quotes; otherwise the default is returned.
CString CPrintContextHTML::GetAttribute(const char* name, const char* defaultValue) const {
    const size_t n = std::strlen(name);
    for (size_t at = m_pos; at + n <= m_buf.size(); ++at) {
        bool match = true;
        for (size_t i = 0; i < n && match; ++i)
            match = std::tolower(static_cast<unsigned char>(m_buf[at + i])) == std::tolower(static_cast<unsigned char>(name[i]));
        if (!match) continue;
        size_t p = at + n;
        // The name must end here, so looking for "width" does not stop at a longer word such as
        // "widths".
        if (p >= m_buf.size() || (m_buf[p] != ' ' && m_buf[p] != '=')) continue;
        while (p < m_buf.size() && m_buf[p] == ' ') ++p;
        if (p >= m_buf.size() || m_buf[p] != '=') continue;
        ++p;
        while (p < m_buf.size() && m_buf[p] == ' ') ++p;
        if (p >= m_buf.size() || m_buf[p] != '"') break;  // an unquoted value ends the search
        const size_t end = m_buf.find('"', p + 1);
        if (end == std::string::npos) break;
        return CString::FromAnsi(m_buf.c_str() + p + 1, static_cast<int>(end - p - 1));
    }
    return CString::FromAnsi(defaultValue);
}

// When the '>' is not on the current line, the rest of that line is dropped.
void CPrintContextHTML::SkipTag() {
    const size_t end = m_buf.find('>', m_pos);
    m_pos = end == std::string::npos ? m_buf.size() : end + 1;
}

// Breaks text at blanks into lines of at most width characters; a word longer than that is cut.
// With width 10, "alpha beta gamma" gives "alpha " and then "beta gamma". m_line ends on the last
// line written, not below it, so the caller moves on.
void CPrintContextHTML::PutWrappedText(const std::wstring& text, int left, int width, bool cell) {
    if (text.empty() || width <= 0) return;
    CString plain(text.c_str());
    plain.RemoveDiacritics();
    const wchar_t align = static_cast<wchar_t>(towupper(m_align));
    std::wstring rest(plain.Text());
    bool first = true;
    while (!rest.empty()) {
        std::wstring piece = rest.substr(0, static_cast<size_t>(width));
        if (piece.size() == static_cast<size_t>(width) && rest.size() > piece.size()) {
            const size_t blank = piece.find_last_of(L" \t\r\n");
            // The blank stays with the front piece. That piece therefore has at least one
            // character, and the loop always gets further.
            if (blank != std::wstring::npos) piece.resize(blank + 1);
        }
        rest.erase(0, piece.size());
        // A cell keeps to its one line; elsewhere the text goes on below.
        if (!first) {
            if (cell) break;
            ++m_line;
        }
        PutText(piece.c_str(), m_line, left, width, align);
        first = false;
    }
}

// Prints up to the closing tag of the given code or the end of the file, skipping inner tags
// except for the line step of BR. It returns with the closing tag's '>' still unread, so the
// caller must call SkipTag.
void CPrintContextHTML::Block(int code, int left, int width, bool cell) {
    const CString align = GetAttribute("align", "left");
    m_align = align.IsEmpty() ? L'L' : static_cast<wchar_t>(towupper(align[0]));
    SkipTag();
    std::wstring text;
    for (;;) {
        const int tag = ReadText(text);
        PutWrappedText(text, left, width, cell);
        if (tag == 0 || tag == -code) return;
        if (tag == kBr) ++m_line;
        SkipTag();
    }
}

// Finds the column widths from the contents before any row is drawn, because TableRow draws a row
// while reading it. With a border, m_line ends below the top rule.
void CPrintContextHTML::Table() {
    m_rows = m_columns = 0;
    std::fill(std::begin(m_widths), std::end(m_widths), 0);
    const CString align = GetAttribute("align", "left");
    m_tableAlign = align.IsEmpty() ? L'L' : static_cast<wchar_t>(towupper(align[0]));
    m_border = _wtoi(GetAttribute("border", "1").Text());
    const CString width = GetAttribute("width", "");
    // On a print width of 80, "50%" gives 40 characters. A plain "400" also gives 40, ten units to
    // the character.
    int number = 0;
    int i = 0;
    for (; i < width.Length() && width[i] >= L'0' && width[i] <= L'9'; ++i) number = number * 10 + (width[i] - L'0');
    if (width.IsEmpty()) m_tableWidth = m_printWidth;  // no width: the whole line
    else if (i < width.Length() && width[i] == L'%') m_tableWidth = m_printWidth * number / 100;
    else m_tableWidth = number / 10;
    SkipTag();

    // Measuring pass over the rows, then back to the line after the TABLE tag.
    const size_t resume = m_next;
    std::wstring text;
    // -1 means outside a row; a TD met there is not measured.
    int column = -1;
    for (;;) {
        const int tag = ReadText(text);
        if (tag == 0 || tag == -kTable) break;
        if (tag == kTr) {
            ++m_rows;
            column = 0;
        } else if (tag == -kTr) {
            column = -1;
        } else if (tag == kTd && column >= 0) {
            SkipTag();
            int length = 0;
            int inner = 0;
            // The runs of text between inner tags are added up, and the longest cell sets the
            // column's measure.
            while ((inner = ReadText(text)) != 0) {
                length += static_cast<int>(text.size());
                if (inner == -kTd) break;
                SkipTag();
            }
            if (column < kMaxColumns) {
                m_widths[column] = std::max(m_widths[column], length);
                m_columns = std::max(m_columns, column + 1);
            }
            ++column;
            if (inner == 0) break;
        }
        SkipTag();
    }
    // Going back to m_next with an empty buffer drops the rest of the TABLE tag's line, so
    // printing starts with the line after it.
    m_next = resume;
    m_buf.clear();
    m_pos = 0;

    // The widths are scaled to add up to one less than the table width. Example with a border:
    // lengths 10 and 20 become 11 and 21, sum 32. For a table width of 62 the target is 61, giving
    // 61*11/32 = 20 and 61*21/32 = 40. The one character lost in rounding goes to the first
    // column, making 21 and 40.
    const int target = m_tableWidth - 1;
    int sum = 0;
    for (int c = 0; c < m_columns; ++c) {
        if (m_border) ++m_widths[c];
        sum += m_widths[c];
    }
    if (m_columns > 0 && target > 0) {
        int total = 0;
        for (int c = 0; c < m_columns; ++c) {
            // Empty cells without a border measure nothing: equal shares then.
            m_widths[c] = sum > 0 ? target * m_widths[c] / sum : target / m_columns;
            total += m_widths[c];
        }
        if (sum > 0) {
            for (int c = 0; total < target; c = (c + 1) % m_columns, ++total) ++m_widths[c];
        } else {
            m_widths[m_columns - 1] += target - total;
        }
    }
    m_x0 = m_leftMargin;
    if (m_tableAlign == L'C' || m_tableAlign == L'R') m_x0 += (m_printWidth - m_tableWidth) / 2;
    if (m_border) {
        DrawHLine(m_line, m_x0, m_x0 + m_tableWidth);
        ++m_line;
    }
}

// Prints one row on m_line, using the m_x0, m_columns and m_widths that Table has set. Text starts
// one column right of m_x0, which leaves room for the left bar.
void CPrintContextHTML::TableRow() {
    const CString align = GetAttribute("align", "left");
    m_rowAlign = align.IsEmpty() ? L'L' : static_cast<wchar_t>(towupper(align[0]));
    SkipTag();
    int x = m_x0 + 1;
    int column = 0;
    std::wstring text;
    for (;;) {
        const int tag = ReadText(text);
        if (tag == 0 || tag == -kTr) break;
        if (tag == kTd) {
            if (column < m_columns) {
                const int width = m_widths[column];
                // With a border, the last character of the column's width belongs to the bar drawn
                // below.
                Block(kTd, x, m_border ? width - 1 : width, true);
                x += width;
            } else {
                // Width 0 makes PutWrappedText return at once, while Block still reads on to the
                // closing TD.
                Block(kTd, x, 0, true);  // beyond the measured columns: read, not printed
            }
            ++column;
        }
        SkipTag();
    }
    if (m_border) {
        int bar = m_x0;
        DrawVLine(bar, m_line, m_line);
        for (int c = 0; c < m_columns; ++c) {
            bar += m_widths[c];
            DrawVLine(bar, m_line, m_line);
        }
    }
    ++m_line;
    if (m_border) {
        DrawHLine(m_line, m_x0, m_x0 + m_tableWidth);
        ++m_line;
    }
}

// Returns 1 when the page is full and another must follow, 0 when the document is finished or
// cannot be printed.
int CPrintContextHTML::RenderPage() {
    if (!m_open) return 0;
    // Page 1 starts from the top of the data, so the same object can be rendered again; later
    // pages go on where the last one stopped.
    if (m_page == 1) {
        m_next = 0;
        m_buf.clear();
        m_pos = 0;
        m_align = L'L';
        // Everything up to and including the end of the head is skipped.
        bool found = false;
        // The closing HEAD tag must stand whole within one line as ReadLine delivers it. Without
        // it nothing is printed.
        while (!found && ReadLine()) {
            for (size_t at = 0; at + 7 <= m_buf.size() && !found; ++at)
                if (_strnicmp(m_buf.c_str() + at, "</HEAD>", 7) == 0) {
                    m_pos = at + 7;
                    found = true;
                }
        }
        if (!found) return 0;
    }
    m_printWidth = m_width - m_rightMargin - m_leftMargin;
    std::wstring text;
    for (;;) {
        if (m_pos >= m_buf.size() && !ReadLine()) return 0;
        // The page end is tested between tags, so a block or table row once begun is finished
        // before the page is left.
        while (m_pos < m_buf.size() && !IsPageFull(0)) {
            const int tag = ReadText(text);
            PutWrappedText(text, m_leftMargin, m_printWidth, false);
            if (tag == 0) return 0;
            if (tag == -kBody) return 0;
            if (tag == kBr) {
                ++m_line;
            } else if ((tag >= kH1 && tag <= kH6) || tag == kP) {
                Block(tag, m_leftMargin, m_printWidth, false);
                ++m_line;
            } else if (tag == kHr) {
                DrawHLine(m_line, m_leftMargin, m_leftMargin + m_printWidth);
                ++m_line;
            } else if (tag == kTable) {
                Table();
                // Table has already gone past its own tag and emptied the buffer, so there is
                // nothing to skip.
                continue;
            } else if (tag == kTr) {
                TableRow();
            }
            SkipTag();
        }
        if (IsPageFull(0)) return 1;
    }
}
