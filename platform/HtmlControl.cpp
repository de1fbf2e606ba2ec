/*
 * A small HTML viewer window that parses, lays out and paints a page itself. Text arrives in
 * pieces, as window text or from a file named by path; Show has Parser turn it into blocks, and
 * Layout turns those into draw items and link areas. Paint and the mouse handling only read these
 * and apply the scroll offset, so a new width needs a new Layout but no new parse. The state of a
 * window sits in one View, kept in its user data from WM_NCCREATE to WM_NCDESTROY.
 * mcHtml_Initialize has to register the classes before a window can be created.
 */
#include "platform/HtmlControl.h"

#include <ocidl.h>
#include <olectl.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/ScopedWin.h"

namespace {

// ---- The document ----------------------------------------------------------------

struct Inline {
    std::wstring text;        // a word run, or empty for a picture
    bool bold = false;
    bool italic = false;
    int heading = 0;          // 1-6 inside a heading
    std::wstring link;        // href of the link it belongs to
    std::wstring picture;     // src of a picture
    int pictureWidth = 0;     // from the tag, 0: the picture's own
    int pictureHeight = 0;
};

// The kind decides which fields count: a text block uses items, a table uses rows, border and
// widthPercent, and a rule uses none of them. A table cell is itself a text block, so LayoutText
// serves paragraphs and cells alike.
struct Block {
    enum Kind { kText, kRule, kTable } kind = kText;
    wchar_t align = L'L';
    int heading = 0;
    std::vector<Inline> items;
    // Tables: rows of cells, each cell one text block.
    int border = 0;
    // Also carries pixel widths: above 0 it is a percentage, below 0 the negated pixels, and at 0
    // the table shrinks to its contents. A width of 50% is stored as 50, a width of 300 as -300.
    int widthPercent = 100;
    std::vector<std::vector<Block>> rows;
};

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(towlower(c));
    return s;
}

struct Tag {
    std::wstring name;  // lower case, without '/'
    bool closing = false;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    // The first attribute of that name wins, and a missing one reads the same as an empty one. The
    // key must be given in lower case, because ReadTag stores the names that way.
    std::wstring Get(const wchar_t* key) const {
        for (const auto& [k, v] : attributes)
            if (k == key) return v;
        return {};
    }
};

// The character of an entity at text[at] ('&'); advances at. '&' itself when it is none.
wchar_t Entity(const std::wstring& text, size_t& at) {
    const size_t end = text.find(L';', at);
    // A semicolon more than 10 places on is taken to belong to other text, so the ampersand stands
    // for itself.
    if (end == std::wstring::npos || end - at > 10) {
        ++at;
        return L'&';
    }
    const std::wstring name = text.substr(at + 1, end - at - 1);
    wchar_t result = 0;
    if (!name.empty() && name[0] == L'#') {
        // The codes #65 and #x41 both give 'A'. A wchar_t holds 16 bits here, so 0 and values from
        // 0x10000 up become a question mark.
        const bool hex = name.size() > 1 && (name[1] == L'x' || name[1] == L'X');
        const unsigned long value = wcstoul(name.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10);
        result = value > 0 && value < 0x10000 ? static_cast<wchar_t>(value) : L'?';
    } else if (name == L"amp") result = L'&';
    else if (name == L"lt") result = L'<';
    else if (name == L"gt") result = L'>';
    else if (name == L"quot") result = L'"';
    else if (name == L"nbsp") result = 0xA0;
    else if (name == L"apos") result = L'\'';
    // An unknown name, as in "R&D;", gives back the ampersand alone and moves on by one, so the
    // name and the semicolon are then read as plain text.
    if (!result) {
        ++at;
        return L'&';
    }
    at = end + 1;
    return result;
}

// Turns HTML into a flat list of blocks in one pass, without building a tree: open tags live on
// only as counters, the current link and the open table. One Parser serves one Parse call, which
// moves the blocks out.
class Parser {
public:
    explicit Parser(const std::wstring& html) : m_html(html) {}

    std::vector<Block> Parse() {
        // Text or a picture may come before any block tag, and Current reads m_blocks.back(), so
        // there has to be a block from the start.
        NewBlock(L'L', 0);
        size_t at = 0;
        while (at < m_html.size()) {
            if (m_html[at] == L'<') {
                if (m_html.compare(at, 4, L"<!--") == 0) {
                    // A comment that is not closed swallows the rest of the page.
                    const size_t end = m_html.find(L"-->", at + 4);
                    at = end == std::wstring::npos ? m_html.size() : end + 3;
                    continue;
                }
                Tag tag;
                const size_t end = ReadTag(at, tag);
                if (end == at) {  // a '<' that starts no tag is text
                    Text(L"<");
                    ++at;
                    continue;
                }
                at = end;
                Handle(tag);
                continue;
            }
            const size_t next = m_html.find(L'<', at);
            const size_t stop = next == std::wstring::npos ? m_html.size() : next;
            if (m_skip == 0) {
                std::wstring text;
                for (size_t i = at; i < stop;) {
                    wchar_t c = m_html[i];
                    if (c == L'&') {
                        // Entities are decoded after the tags have been split off, so an escaped
                        // less-than sign shows as a character and cannot open a tag.
                        c = Entity(m_html, i);
                    } else {
                        ++i;
                    }
                    text += c;
                }
                Text(text);
            }
            at = stop;
        }
        std::vector<Block> result;
        // Text blocks without items are left over from pairs of block tags and from the starting
        // block. Rules and tables are kept by their kind, since they need no items.
        for (Block& b : m_blocks)
            if (b.kind != Block::kText || !b.items.empty()) result.push_back(std::move(b));
        return result;
    }

private:
    // Returns the position after the closing '>', or the given position when no name follows, as
    // in "a < b". A tag cut off by the end of the text reaches up to that end. The '!' counts as
    // part of a name so that a doctype is consumed as a tag, which Handle then ignores.
    size_t ReadTag(size_t at, Tag& tag) {
        size_t i = at + 1;
        if (i < m_html.size() && m_html[i] == L'/') {
            tag.closing = true;
            ++i;
        }
        const size_t nameStart = i;
        while (i < m_html.size() && (iswalnum(m_html[i]) || m_html[i] == L'!')) ++i;
        if (i == nameStart) return at;
        tag.name = Lower(m_html.substr(nameStart, i - nameStart));
        while (i < m_html.size() && m_html[i] != L'>') {
            // A slash is skipped like a blank, so a self-closed br gets no attribute from it.
            if (iswspace(m_html[i]) || m_html[i] == L'/') {
                ++i;
                continue;
            }
            const size_t keyStart = i;
            while (i < m_html.size() && !iswspace(m_html[i]) && m_html[i] != L'=' && m_html[i] != L'>') ++i;
            std::wstring key = Lower(m_html.substr(keyStart, i - keyStart));
            std::wstring value;
            while (i < m_html.size() && iswspace(m_html[i])) ++i;
            if (i < m_html.size() && m_html[i] == L'=') {
                ++i;
                while (i < m_html.size() && iswspace(m_html[i])) ++i;
                // A quoted value may contain blanks and '>' and has its entities decoded; an
                // unquoted one ends at the next blank or '>' and is taken as written.
                if (i < m_html.size() && (m_html[i] == L'"' || m_html[i] == L'\'')) {
                    const wchar_t quote = m_html[i++];
                    const size_t end = m_html.find(quote, i);
                    const size_t stop = end == std::wstring::npos ? m_html.size() : end;
                    for (size_t j = i; j < stop;) {
                        wchar_t c = m_html[j];
                        if (c == L'&') c = Entity(m_html, j);
                        else ++j;
                        value += c;
                    }
                    i = end == std::wstring::npos ? m_html.size() : end + 1;
                } else {
                    const size_t valueStart = i;
                    while (i < m_html.size() && !iswspace(m_html[i]) && m_html[i] != L'>') ++i;
                    value = m_html.substr(valueStart, i - valueStart);
                }
            }
            // An '=' with no name in front leaves the key empty. Its value has been consumed, so
            // the loop moves on, but it is not stored.
            if (!key.empty()) tag.attributes.emplace_back(key, value);
        }
        return i < m_html.size() ? i + 1 : i;
    }

    static wchar_t AlignOf(const Tag& tag, wchar_t fallback) {
        const std::wstring a = Lower(tag.Get(L"align"));
        if (a == L"center") return L'C';
        if (a == L"right") return L'R';
        if (a == L"left") return L'L';
        return fallback;
    }

    // Where text goes now: the open cell's block, else the current block.
    Block& Current() {
        // Text goes into a cell only while one is open. Between cells it goes to the last block,
        // normally the table itself, whose own items are not laid out.
        if (m_table && !m_table->rows.empty() && !m_table->rows.back().empty() && m_inCell) return m_table->rows.back().back();
        return m_blocks.back();
    }
    void NewBlock(wchar_t align, int heading) {
        if (m_table && m_inCell) return;  // inside a cell everything stays in the cell
        // An empty text block is reused with the new alignment and heading, so a closing p
        // followed by an opening one does not add two blocks.
        if (!m_blocks.empty() && m_blocks.back().kind == Block::kText && m_blocks.back().items.empty()) {
            m_blocks.back().align = align;
            m_blocks.back().heading = heading;
            return;
        }
        Block b;
        b.align = align;
        b.heading = heading;
        m_blocks.push_back(std::move(b));
    }

    void Text(const std::wstring& raw) {
        if (m_skip > 0) return;
        Block& block = Current();
        // Blanks collapse; a run keeps a leading and a trailing blank as word breaks.
        std::wstring word;
        // Ends the current word and, when asked, adds one gap after it. No gap is added at the
        // start of a block or after another gap, so "  a  b " gives the items "a", gap, "b", gap.
        // Words must be separate items because LayoutText wraps only between items.
        auto flush = [&](bool space) {
            if (!word.empty()) {
                Inline item;
                item.text = word;
                item.bold = m_bold > 0 || block.heading > 0;
                item.italic = m_italic > 0;
                item.heading = block.heading;
                item.link = m_link;
                block.items.push_back(item);
                word.clear();
            }
            if (space && !block.items.empty() && block.items.back().text != L" ") {
                Inline gap;
                gap.text = L" ";
                gap.heading = block.heading;
                // The gap belongs to the link as well, so the underline and the clickable area run
                // on between its words.
                gap.link = m_link;
                block.items.push_back(gap);
            }
        };
        // A non-breaking space joins the word as an ordinary blank, so "10 000" written with one
        // stays a single item and cannot be split over two lines.
        for (wchar_t c : raw) {
            if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') flush(true);
            else word += (c == 0xA0 ? L' ' : c);
        }
        flush(false);
    }

    void Handle(const Tag& tag) {
        const std::wstring& n = tag.name;
        if (n == L"head" || n == L"title" || n == L"script" || n == L"style") {
            // A count and not a flag, because these elements nest: through a head with a title it
            // goes 1, 2, 1, 0, and text counts again at 0. Without the lower bound, a stray
            // closing tag would let the text of a later head through.
            m_skip += tag.closing ? -1 : 1;
            if (m_skip < 0) m_skip = 0;
            return;
        }
        if (m_skip > 0) return;
        if (n == L"b" || n == L"strong") m_bold += tag.closing ? -1 : 1;
        else if (n == L"i" || n == L"em") m_italic += tag.closing ? -1 : 1;
        else if (n == L"a") m_link = tag.closing ? std::wstring() : tag.Get(L"href");
        else if (n == L"br") {
            if (m_table && m_inCell) Text(L" ");
            else NewBlock(m_blocks.back().align, m_blocks.back().heading), ForceBlock();
        } else if (n == L"p" || n == L"div" || n == L"center" || (n.size() == 2 && n[0] == L'h' && n[1] >= L'1' && n[1] <= L'6')) {
            const int heading = n[0] == L'h' && n.size() == 2 ? n[1] - L'0' : 0;
            // A closing tag starts a plain left-aligned block, so the text behind a heading or a
            // centred part does not take over its look.
            if (tag.closing) NewBlock(L'L', 0);
            else NewBlock(n == L"center" ? L'C' : AlignOf(tag, L'L'), heading);
            // NewBlock leaves an open cell alone, so a heading inside one is marked on the cell's
            // own block.
            if (heading && m_table && m_inCell) Current().heading = heading;
        } else if (n == L"hr" && !tag.closing) {
            Block rule;
            rule.kind = Block::kRule;
            m_blocks.push_back(rule);
            NewBlock(L'L', 0);
        } else if (n == L"table") {
            if (!tag.closing) {
                Block table;
                table.kind = Block::kTable;
                table.border = tag.Get(L"border").empty() ? 0 : _wtoi(tag.Get(L"border").c_str());
                const std::wstring width = tag.Get(L"width");
                table.widthPercent = width.empty() ? 0 : _wtoi(width.c_str());
                if (!width.empty() && width.back() != L'%') table.widthPercent = -_wtoi(width.c_str());  // pixels
                table.align = AlignOf(tag, L'L');
                m_blocks.push_back(std::move(table));
                m_table = &m_blocks.back();
                m_inCell = false;
            } else {
                // Both are cleared before NewBlock, which does nothing while a cell counts as
                // open, as it still would when the closing td was left out.
                m_table = nullptr;
                m_inCell = false;
                NewBlock(L'L', 0);
            }
        } else if (n == L"tr" && m_table) {
            if (!tag.closing) m_table->rows.emplace_back();
            m_inCell = false;
        } else if ((n == L"td" || n == L"th") && m_table) {
            if (tag.closing) {
                m_inCell = false;
            } else {
                // A cell that comes before any row opens one, since the cell is put into
                // rows.back().
                if (m_table->rows.empty()) m_table->rows.emplace_back();
                Block cell;
                // A header cell is centred unless its tag says otherwise, and it counts as one
                // more open bold tag until it is closed.
                cell.align = AlignOf(tag, n == L"th" ? L'C' : L'L');
                m_table->rows.back().push_back(std::move(cell));
                m_inCell = true;
                if (n == L"th") ++m_bold;
                m_thOpen = n == L"th";
            }
            if (tag.closing && n == L"th" && m_bold > 0) --m_bold;
        } else if (n == L"img" && !tag.closing) {
            Inline item;
            item.picture = tag.Get(L"src");
            item.pictureWidth = _wtoi(tag.Get(L"width").c_str());
            item.pictureHeight = _wtoi(tag.Get(L"height").c_str());
            item.link = m_link;
            Current().items.push_back(item);
        }
    }
    // A line break: the next text starts a block of its own even when this one is empty.
    void ForceBlock() {
        if (m_blocks.back().items.empty()) {
            Inline gap;
            gap.text = L"";
            m_blocks.back().items.push_back(gap);
        }
        Block b;
        b.align = m_blocks.back().align;
        m_blocks.push_back(std::move(b));
    }

    // Only a reference: the text must outlive the Parser, as it does in Show, where the Parser
    // lives for a single expression.
    const std::wstring& m_html;
    std::vector<Block> m_blocks;
    Block* m_table = nullptr;  // points into m_blocks: no block is added while a table is open but itself
    bool m_inCell = false;
    bool m_thOpen = false;
    int m_skip = 0;
    int m_bold = 0;
    int m_italic = 0;
    std::wstring m_link;
};

// ---- Layout and painting ---------------------------------------------------------------

struct DrawItem {
    enum Kind { kText, kLine, kBox, kPicture } kind;
    // In document coordinates; Paint subtracts the scroll offset.
    RECT rect;
    std::wstring text;
    int font = 0;  // index into the view's fonts
    bool link = false;
    IPicture* picture = nullptr;  // not owned
};

// One clickable rectangle in document coordinates. A link of several words has one for each word
// and gap laid out, all with the same url.
struct LinkArea {
    RECT rect;
    std::wstring url;
};

// One entry for each src met, with the size in pixels at 96 dpi. It has no destructor, so copies
// share the pointer, and the View alone releases it.
struct Picture {
    std::wstring src;
    IPicture* picture = nullptr;
    int width = 0;
    int height = 0;
};

struct View {
    std::wstring pending;  // pieces of the document being received
    // True once a document is complete; the next piece then clears pending and starts a new one.
    bool ended = true;
    std::vector<Block> blocks;
    std::wstring base;  // folder of a page shown by path, for its pictures
    std::vector<DrawItem> items;
    std::vector<LinkArea> links;
    // A deque: the lines being laid out point at pictures while further ones load.
    std::deque<Picture> pictures;
    int contentHeight = 0;
    int scroll = 0;
    // The client width at the last Layout. The initial -1 equals no width a WM_SIZE can bring, so
    // the first one lays out.
    int laidOutWidth = -1;
    HFONT fonts[4 * 4] = {};  // [heading class][bold | italic]

    // Fonts and pictures belong to the View. The draw items only borrow the picture pointers and
    // must not be painted after this.
    ~View() {
        for (HFONT f : fonts)
            if (f) DeleteObject(f);
        for (Picture& p : pictures)
            if (p.picture) p.picture->Release();
    }
};

constexpr int kMargin = 8;
constexpr int kCellPadding = 3;

View* ViewOf(HWND window) { return reinterpret_cast<View*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

// Four size classes with four styles each: bold adds 1, italic adds 2, and headings 3 to 6 share
// the last class. A bold heading of level 2 gives 2 * 4 + 1 = 9, which GetFont takes apart again:
// 9 / 4 = 2 picks the height and the two low bits pick the style.
int FontIndex(int heading, bool bold, bool italic) {
    const int size = heading == 1 ? 1 : heading == 2 ? 2 : heading >= 3 ? 3 : 0;
    return size * 4 + (bold ? 1 : 0) + (italic ? 2 : 0);
}

// Fonts are made on first use and stay with the View, so callers must not delete them.
HFONT GetFont(View& v, int index) {
    if (!v.fonts[index]) {
        // Negative values ask for the height of the characters, not of the whole cell.
        static const int kHeights[4] = {-13, -24, -19, -16};
        LOGFONTW lf = {};
        lf.lfHeight = kHeights[index / 4];
        lf.lfWeight = (index & 1) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (index & 2) ? TRUE : FALSE;
        lf.lfCharSet = DEFAULT_CHARSET;
        lstrcpynW(lf.lfFaceName, L"Tahoma", LF_FACESIZE);
        v.fonts[index] = CreateFontIndirectW(&lf);
    }
    return v.fonts[index];
}

// Finds a picture by its src, or loads it on first use. A failed load is stored too, with a null
// picture, so later layouts do not open the file again; the caller gets null each time. The
// returned pointer stays good because the deque only grows at its end.
Picture* LoadPicture(View& v, const std::wstring& src) {
    for (Picture& p : v.pictures)
        if (p.src == src) return p.picture ? &p : nullptr;
    Picture p;
    p.src = src;
    std::wstring path = src;
    if (path.rfind(L"file:///", 0) == 0) path = path.substr(8);
    // A path with a drive letter or a leading backslash is used as it is. Others are put behind
    // the folder of the shown page: "logo.gif" with the base "C:\Temp\" becomes
    // "C:\Temp\logo.gif".
    if (path.size() < 2 || (path[1] != L':' && path[0] != L'\\')) path = v.base + path;
    const ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (file) {
        LARGE_INTEGER size = {};
        // Only files from 1 byte to just under 64 MB are read, which also keeps the size within
        // the DWORD that ReadFile takes.
        if (GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0 && size.QuadPart < 0x4000000) {
            ScopedGlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size.QuadPart)));
            void* bytes = memory ? GlobalLock(memory.Get()) : nullptr;
            DWORD read = 0;
            const bool ok = bytes && ReadFile(file.Get(), bytes, static_cast<DWORD>(size.QuadPart), &read, nullptr) &&
                            read == static_cast<DWORD>(size.QuadPart);
            if (bytes) GlobalUnlock(memory.Get());
            IStream* stream = nullptr;
            // With TRUE the stream frees the memory block on its last release, so the scoped owner
            // has to give it up, but only once the stream exists. If creating it fails, the scoped
            // owner still holds the block.
            if (ok && SUCCEEDED(CreateStreamOnHGlobal(memory.Get(), TRUE, &stream))) {
                (void)memory.Release();  // the stream frees it
                void* picture = nullptr;
                if (SUCCEEDED(OleLoadPicture(stream, 0, FALSE, IID_IPicture, &picture))) {
                    p.picture = static_cast<IPicture*>(picture);
                    OLE_XSIZE_HIMETRIC w = 0;
                    OLE_YSIZE_HIMETRIC h = 0;
                    p.picture->get_Width(&w);
                    p.picture->get_Height(&h);
                    // OLE gives sizes in hundredths of a millimetre, 2540 to the inch, so 1270
                    // becomes 48 pixels.
                    p.width = MulDiv(w, 96, 2540);
                    p.height = MulDiv(h, 96, 2540);
                }
                stream->Release();
            }
        }
    }
    v.pictures.push_back(p);
    return v.pictures.back().picture ? &v.pictures.back() : nullptr;
}

// Lays a text block out in [left, left + width) from y; adds its items when paint is set. The height used.
int LayoutText(View& v, HDC dc, const Block& block, int left, int width, int y, bool paint) {
    struct Piece {
        const Inline* item;
        int width, height;
        Picture* picture;
    };
    std::vector<Piece> line;
    int lineWidth = 0;
    int top = y;
    // Ends the current line: drops trailing gaps so that they do not shift centred or
    // right-aligned text, takes the tallest piece as the line height, places the pieces and moves
    // y down. With paint off it does the same sums but stores nothing.
    auto flush = [&]() {
        while (!line.empty() && line.back().item->text == L" ") {
            lineWidth -= line.back().width;
            line.pop_back();
        }
        int height = 0;
        for (const Piece& p : line) height = std::max(height, p.height);
        if (line.empty()) {
            // A line without pieces still takes the height of the block's font when the block has
            // items, such as a picture that could not be loaded. A block without items, such as an
            // empty cell, takes none.
            SelectObject(dc, GetFont(v, FontIndex(block.heading, block.heading > 0, false)));
            TEXTMETRICW tm = {};
            GetTextMetricsW(dc, &tm);
            height = block.items.empty() ? 0 : tm.tmHeight;
        }
        int x = left;
        if (block.align == L'C') x += (width - lineWidth) / 2;
        else if (block.align == L'R') x += width - lineWidth;
        for (const Piece& p : line) {
            if (paint) {
                DrawItem d = {};
                // Pieces stand on the bottom edge of the line: a word 13 high beside a picture 40
                // high starts 27 below the top.
                d.rect = {x, y + height - p.height, x + p.width, y + height};
                d.link = !p.item->link.empty();
                if (p.picture) {
                    d.kind = DrawItem::kPicture;
                    d.picture = p.picture->picture;
                } else {
                    d.kind = DrawItem::kText;
                    d.text = p.item->text;
                    d.font = FontIndex(p.item->heading, p.item->bold, p.item->italic);
                }
                v.items.push_back(d);
                if (d.link) v.links.push_back({d.rect, p.item->link});
            }
            x += p.width;
        }
        y += height;
        line.clear();
        lineWidth = 0;
    };
    for (const Inline& item : block.items) {
        Piece piece = {&item, 0, 0, nullptr};
        if (!item.picture.empty()) {
            piece.picture = LoadPicture(v, item.picture);
            piece.width = item.pictureWidth > 0 ? item.pictureWidth : piece.picture ? piece.picture->width : 0;
            piece.height = item.pictureHeight > 0 ? item.pictureHeight : piece.picture ? piece.picture->height : 0;
            // A picture that could not be loaded takes no room, whatever size its tag gives.
            if (!piece.picture) continue;
        } else {
            SelectObject(dc, GetFont(v, FontIndex(item.heading, item.bold, item.italic)));
            SIZE size = {};
            GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &size);
            TEXTMETRICW tm = {};
            GetTextMetricsW(dc, &tm);
            piece.width = size.cx;
            piece.height = tm.tmHeight;
        }
        if (item.text == L" " && line.empty()) continue;
        // A piece wider than the whole line gets a line to itself. Without the second test, an
        // overlong first word would put an empty line above itself.
        if (lineWidth + piece.width > width && !line.empty()) flush();
        // Asked again because the flush above may just have emptied the line: a gap that no longer
        // fitted is then replaced by the line break.
        if (item.text == L" " && line.empty()) continue;
        line.push_back(piece);
        lineWidth += piece.width;
    }
    flush();
    return y - top;
}

// Shares the width among the columns by their widest unwrapped cell, then lays each row out twice:
// first with paint off to find the row's height, then in place. Returns the height used.
int LayoutTable(View& v, HDC dc, const Block& table, int left, int width, int y, bool paint) {
    size_t columns = 0;
    for (const auto& row : table.rows) columns = std::max(columns, row.size());
    if (columns == 0) return 0;
    // In a width of 500, a stored 50 gives 250, -300 gives 300 and -900 is cut to 500. A stored 0
    // starts with the full width and is reduced below to what the columns need.
    int tableWidth = table.widthPercent > 0 ? width * std::min(table.widthPercent, 100) / 100
                     : table.widthPercent < 0 ? std::min(-table.widthPercent, width) : width;
    // Columns share the width by their widest single-line text.
    std::vector<int> natural(columns, 1);
    for (const auto& row : table.rows)
        for (size_t c = 0; c < row.size(); ++c) {
            int w = 0;
            for (const Inline& item : row[c].items) {
                SelectObject(dc, GetFont(v, FontIndex(item.heading, item.bold, item.italic)));
                SIZE size = {};
                GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &size);
                w += size.cx + item.pictureWidth;
            }
            // Padding on both sides plus one spare pixel: a text 40 wide asks for 47, and a column
            // of that width leaves LayoutText 41, so the text does not wrap.
            natural[c] = std::max(natural[c], w + 2 * kCellPadding + 1);
        }
    int sum = 0;
    for (int w : natural) sum += w;
    if (table.widthPercent == 0 && sum < tableWidth) tableWidth = sum;
    std::vector<int> widths(columns);
    int used = 0;
    for (size_t c = 0; c < columns; ++c) {
        // Natural widths of 30 and 60 in a table of 180 become 60 and 120. The product is formed
        // in 64 bits so that it cannot overflow, and sum is at least 1 for each column, so it is
        // not 0.
        widths[c] = static_cast<int>(static_cast<long long>(tableWidth) * natural[c] / sum);
        used += widths[c];
    }
    // The division rounds down, and the last column takes what is left over: three equal columns
    // in 100 get 33, 33 and 34.
    widths[columns - 1] += tableWidth - used;
    int x0 = left;
    if (table.align == L'C') x0 += (width - tableWidth) / 2;
    else if (table.align == L'R') x0 += width - tableWidth;
    const int top = y;
    for (const auto& row : table.rows) {
        int height = 0;
        for (size_t c = 0; c < row.size(); ++c)
            height = std::max(height, LayoutText(v, dc, row[c], 0, widths[c] - 2 * kCellPadding, 0, false));
        height += 2 * kCellPadding;
        int x = x0;
        for (size_t c = 0; c < columns; ++c) {
            if (c < row.size())
                LayoutText(v, dc, row[c], x + kCellPadding, widths[c] - 2 * kCellPadding, y + kCellPadding, paint);
            // Runs for the missing cells of a short row too, so that the grid stays complete.
            if (paint && table.border > 0) {
                DrawItem box = {};
                box.kind = DrawItem::kBox;
                // Rectangle leaves out the right and bottom edges, so the extra pixel lays this
                // box's right border on the left border of the next: for a cell at 8 with width
                // 60, both fall on 68.
                box.rect = {x, y, x + widths[c] + 1, y + height + 1};
                v.items.push_back(box);
            }
            x += widths[c];
        }
        y += height;
    }
    // The extra pixel is the bottom border of the last row.
    return y - top + 1;
}

// Rebuilds the draw items and link areas for the present client width. They are stored without the
// scroll offset, so scrolling needs only a repaint.
void Layout(HWND window, View& v) {
    RECT client;
    GetClientRect(window, &client);
    // Leaves 40 pixels to lay out in even when the window is very narrow or has no size yet.
    const int width = std::max<int>(client.right - 2 * kMargin, 40);
    v.items.clear();
    v.links.clear();
    int y = kMargin;
    {
        const ScopedWindowDc screen(window);
        HDC dc = screen.Get();
        for (const Block& block : v.blocks) {
            if (block.kind == Block::kRule) {
                DrawItem rule = {};
                rule.kind = DrawItem::kLine;
                rule.rect = {kMargin, y + 4, kMargin + width, y + 5};
                v.items.push_back(rule);
                y += 10;
            } else if (block.kind == Block::kTable) {
                y += LayoutTable(v, dc, block, kMargin, width, y, true) + 4;
            } else {
                const int h = LayoutText(v, dc, block, kMargin, width, y, true);
                y += h + (block.heading || h == 0 ? 6 : 4);
            }
        }
    }
    v.contentHeight = y + kMargin;
    // Stored before SetScrollInfo, which can show or hide the scroll bar and so change the client
    // width. The WM_SIZE this causes is compared with this value and lays out again at the new
    // width.
    v.laidOutWidth = client.right;
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, v.contentHeight, static_cast<UINT>(client.bottom), 0, 0};
    // The lower bound is applied last: content 300 high in a window of 400 would otherwise give a
    // scroll offset of -100.
    v.scroll = std::max(0, std::min(v.scroll, v.contentHeight - static_cast<int>(client.bottom)));
    si.nPos = v.scroll;
    SetScrollInfo(window, SB_VERT, &si, TRUE);
}

// Shared by all three ways of receiving a document. The offset is reset before Layout, so that the
// scroll bar is set for the top of the new page.
void Show(HWND window, View& v, const std::wstring& html) {
    v.blocks = Parser(html).Parse();
    v.scroll = 0;
    Layout(window, v);
    InvalidateRect(window, nullptr, TRUE);
}

void Paint(HWND window, View& v) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    const ScopedGdiObject pen(CreatePen(PS_SOLID, 1, RGB(0x80, 0x80, 0x80)));
    HGDIOBJ oldPen = SelectObject(dc, pen.Get());
    // The hollow brush matters: a cell's box comes after its text in the item list, and a filled
    // Rectangle would cover the text.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldFont = SelectObject(dc, GetFont(v, 0));
    for (const DrawItem& d : v.items) {
        RECT r = d.rect;
        OffsetRect(&r, 0, -v.scroll);
        if (r.bottom < 0 || r.top > client.bottom) continue;
        switch (d.kind) {
        case DrawItem::kText:
            SelectObject(dc, GetFont(v, d.font));
            SetTextColor(dc, d.link ? RGB(0, 0, 0xCC) : RGB(0, 0, 0));
            TextOutW(dc, r.left, r.top, d.text.c_str(), static_cast<int>(d.text.size()));
            if (d.link) {
                MoveToEx(dc, r.left, r.bottom - 2, nullptr);
                LineTo(dc, r.right, r.bottom - 2);
            }
            break;
        case DrawItem::kLine:
            MoveToEx(dc, r.left, r.top, nullptr);
            LineTo(dc, r.right, r.top);
            break;
        case DrawItem::kBox: Rectangle(dc, r.left, r.top, r.right, r.bottom); break;
        case DrawItem::kPicture: {
            OLE_XSIZE_HIMETRIC w = 0;
            OLE_YSIZE_HIMETRIC h = 0;
            d.picture->get_Width(&w);
            d.picture->get_Height(&h);
            // The picture's own coordinates run upwards from the bottom, so the source starts at h
            // with a negative height; otherwise it would come out upside down.
            d.picture->Render(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, h, w, -h, nullptr);
            break;
        }
        }
    }
    // The old objects go back before EndPaint and before the scoped pen is deleted, because a pen
    // must not be deleted while a device context has it selected.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    EndPaint(window, &ps);
}

void ScrollTo(HWND window, View& v, int position) {
    RECT client;
    GetClientRect(window, &client);
    // Content 900 high in a window of 400 scrolls from 0 to 500. Callers may pass a value outside
    // the range, as SB_BOTTOM does with the full content height.
    position = std::max(0, std::min(position, v.contentHeight - static_cast<int>(client.bottom)));
    if (position == v.scroll) return;
    v.scroll = position;
    SetScrollPos(window, SB_VERT, position, TRUE);
    InvalidateRect(window, nullptr, TRUE);
}

// A file that cannot be read, or one of 256 MB or more, gives an empty text and so an empty page.
std::wstring ReadPage(const wchar_t* path) {
    std::wstring html;
    const ScopedFile file(
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return html;
    LARGE_INTEGER size = {};
    if (GetFileSizeEx(file.Get(), &size) && size.QuadPart < 0x10000000) {
        std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
        DWORD read = 0;
        if (ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
            // The share mode lets others write meanwhile, so fewer bytes may arrive than the size
            // announced.
            bytes.resize(read);
            // The program writes its pages in Windows-1250.
            const int n = MultiByteToWideChar(1250, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
            html.resize(static_cast<size_t>(n));
            MultiByteToWideChar(1250, 0, bytes.data(), static_cast<int>(bytes.size()), html.data(), n);
        }
    }
    return html;
}

LRESULT CALLBACK HtmlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    View* v = ViewOf(window);
    switch (message) {
    case WM_NCCREATE:
        // When there is no memory for the View, FALSE makes the creation of the window fail.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new (std::nothrow) View));
        return ViewOf(window) ? TRUE : FALSE;
    case WM_NCDESTROY:
        delete v;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return 0;
    default: break;
    }
    // Windows can send messages before WM_NCCREATE and after WM_NCDESTROY, when there is no View.
    if (!v) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case kHtmlAddAnsi:
    case kHtmlAddWide: {
        // The first piece after a finished document starts a new one, even when its pointer is
        // null and adds nothing. Pieces are only collected here; the old page stays on screen
        // until kHtmlEnd.
        if (v->ended) v->pending.clear();
        v->ended = false;
        if (!lParam) return 0;
        if (message == kHtmlAddWide) {
            v->pending += reinterpret_cast<const wchar_t*>(lParam);
        } else {
            const char* text = reinterpret_cast<const char*>(lParam);
            const int n = MultiByteToWideChar(1250, 0, text, -1, nullptr, 0);
            // The count includes the ending zero: "abc" gives 4, of which 3 characters are kept,
            // and 1 means an empty string.
            if (n > 1) {
                std::wstring wide(static_cast<size_t>(n), L'\0');
                MultiByteToWideChar(1250, 0, text, -1, wide.data(), n);
                wide.resize(static_cast<size_t>(n - 1));
                v->pending += wide;
            }
        }
        return 1;
    }
    case kHtmlEnd:
        v->ended = true;
        // A document received in pieces has no folder, so relative picture names are used as they
        // stand.
        v->base.clear();
        Show(window, *v, v->pending);
        return 1;
    case WM_SETTEXT:
        v->pending = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
        v->ended = true;
        Show(window, *v, v->pending);
        return TRUE;
    case MC_HM_GOTOURLW: {
        const wchar_t* path = reinterpret_cast<const wchar_t*>(lParam);
        if (!path) return FALSE;
        std::wstring url = path;
        if (url.rfind(L"file:///", 0) == 0) url = url.substr(8);
        // Keeps the last separator: "C:\Temp\page.htm" gives "C:\Temp\". Without a separator, npos
        // + 1 wraps to 0 and the base is empty.
        v->base = url.substr(0, url.find_last_of(L"\\/") + 1);
        v->pending = ReadPage(url.c_str());
        v->ended = true;
        Show(window, *v, v->pending);
        return TRUE;
    }
    case WM_SIZE:
        if (LOWORD(lParam) != v->laidOutWidth) {
            Layout(window, *v);
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case WM_PAINT: Paint(window, *v); return 0;
    // Paint fills the whole client area itself, so erasing it first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_VSCROLL: {
        RECT client;
        GetClientRect(window, &client);
        int position = v->scroll;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: position -= 20; break;
        case SB_LINEDOWN: position += 20; break;
        case SB_PAGEUP: position -= client.bottom; break;
        case SB_PAGEDOWN: position += client.bottom; break;
        case SB_TOP: position = 0; break;
        case SB_BOTTOM: position = v->contentHeight; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The message carries only 16 bits of the thumb position, so the full value is fetched
            // for long pages.
            SCROLLINFO si = {sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(window, SB_VERT, &si);
            position = si.nTrackPos;
            break;
        }
        default: break;
        }
        ScrollTo(window, *v, position);
        return 0;
    }
    case WM_MOUSEWHEEL:
        // One notch of the wheel, a delta of 120, moves 60 pixels. Turning it up gives a positive
        // delta and so a smaller offset.
        ScrollTo(window, *v, v->scroll - GET_WHEEL_DELTA_WPARAM(wParam) * 60 / WHEEL_DELTA);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_DOWN) ScrollTo(window, *v, v->scroll + 20);
        else if (wParam == VK_UP) ScrollTo(window, *v, v->scroll - 20);
        else if (wParam == VK_NEXT) SendMessageW(window, WM_VSCROLL, SB_PAGEDOWN, 0);
        else if (wParam == VK_PRIOR) SendMessageW(window, WM_VSCROLL, SB_PAGEUP, 0);
        return 0;
    // In a dialog, the arrow keys would otherwise move the focus and not reach WM_KEYDOWN.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: SetFocus(window); return 0;
    case WM_SETCURSOR: {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(window, &p);
        // The link areas are in document coordinates, so the scroll offset is added before the
        // test.
        p.y += v->scroll;
        for (const LinkArea& link : v->links)
            if (PtInRect(&link.rect, p)) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                // Ends the handling here, because DefWindowProcW would set the arrow of the window
                // class again.
                return TRUE;
            }
        break;
    }
    case WM_LBUTTONUP: {
        POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)) + v->scroll};
        for (const LinkArea& link : v->links) {
            if (!PtInRect(&link.rect, p)) continue;
            // Only links of the application scheme are the program's business.
            if (_wcsnicmp(link.url.c_str(), L"app:", 4) == 0) {
                MC_NMHTMLURLW note = {};
                note.hdr.hwndFrom = window;
                note.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
                note.hdr.code = MC_HN_APPLINK;
                note.pszUrl = link.url.c_str();
                const std::wstring url = link.url;  // the parent may show another page meanwhile
                note.pszUrl = url.c_str();
                SendMessageW(GetParent(window), WM_NOTIFY, note.hdr.idFrom, reinterpret_cast<LPARAM>(&note));
            }
            // Leaves at once after the notification: the parent may have shown another page or
            // destroyed the window, so neither the link list nor the View may be touched any more.
            return 0;
        }
        return 0;
    }
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void PlainText(const Block& block, std::wstring& out) {
    for (const Inline& item : block.items) out += item.picture.empty() ? item.text : L"[" + item.picture + L"]";
}

}  // namespace

// Registers one window procedure under two class names. A name that is already known is skipped,
// so a repeated call succeeds too.
BOOL mcHtml_Initialize() {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = HtmlWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    for (const wchar_t* name : {MC_WC_HTMLW, kDisplayClassName}) {
        WNDCLASSEXW existing = {};
        existing.cbSize = sizeof existing;
        if (GetClassInfoExW(wc.hInstance, name, &existing)) continue;
        wc.lpszClassName = name;
        if (!RegisterClassExW(&wc)) return FALSE;
    }
    return TRUE;
}

// The windows of both classes must be gone by now, since Windows does not unregister a class that
// is still in use.
void mcHtml_Terminate() {
    UnregisterClassW(MC_WC_HTMLW, GetModuleHandleW(nullptr));
    UnregisterClassW(kDisplayClassName, GetModuleHandleW(nullptr));
}

// Reads the parsed blocks and not the laid-out lines, so the wrapping at the current width does
// not show. The window must belong to one of the two classes, because its user data is taken as a
// View.
int HtmlViewPlainText(HWND view, wchar_t* buffer, int capacity) {
    View* v = ViewOf(view);
    if (!v || !buffer || capacity <= 0) return 0;
    std::wstring out;
    for (const Block& block : v->blocks) {
        if (block.kind == Block::kRule) {
            out += L"----\n";
        } else if (block.kind == Block::kTable) {
            for (const auto& row : block.rows) {
                for (size_t c = 0; c < row.size(); ++c) {
                    if (c) out += L" | ";
                    PlainText(row[c], out);
                }
                out += L"\n";
            }
        } else {
            PlainText(block, out);
            out += L"\n";
        }
    }
    // One place is kept for the ending zero: of 25 characters, a capacity of 10 takes 9, and 9 is
    // returned.
    const int n = std::min(static_cast<int>(out.size()), capacity - 1);
    std::copy(out.begin(), out.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}
