// The login reply's reader: replies that are no well-formed XML are told
// apart whatever they claim, deep nesting and many attributes cost no more
// than their length, and mutated replies (fixed seed) never crash or hang it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "exchange/LoginXml.h"

namespace {

// Carries both answers of the reader back in one value, so a test can check the kind alone or the
// state with it.
struct Reply {
    LoginReplyKind kind;
    std::wstring state;
};

Reply Read(const std::string& bytes) {
    // The dash is a start value that no test expects, so a state the reader never filled in cannot
    // be taken for an empty one.
    std::wstring state = L"-";
    const LoginReplyKind kind = ReadLoginReply(bytes, &state);
    return {kind, state};
}

// The depth counts the elements inside login. Nested(15) therefore has 16 elements open at its
// deepest point and is read, while Nested(16) has 17 and is refused.
std::string Nested(int depth) {
    std::string text = "<login state=\"success\">";
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text + "</login>";
}

TEST(LoginReply, OnlyWellFormedRepliesAreRead) {
    // Each reply breaks one rule of XML or the nesting limit. The instruction without a target is
    // written as two literals, because joined they would contain a trigraph.
    const struct {
        const char* what;
        std::string bytes;
    } notXml[] = {
        {"a declaration without its version", "<?xml ver=\"1\"?><login state=\"success\"/>"},
        {"an encoding it cannot be in", "<?xml version=\"1.0\" encoding=\"UlF8\"?><login state=\"success\"/>"},
        {"]]> in text", "<login state=\"success\">a]]>b</login>"},
        {"-- inside a comment", "<login state=\"success\"><!-- a -- b --></login>"},
        {"a reference to a control character", "<login state=\"success\">&#3;</login>"},
        {"a control character", "<login state=\"success\">\x1D</login>"},
        {"a signed character reference", "<login state=\"&#+115;uccess\"/>"},
        {"a second declaration", "<?xml version=\"1.0\"?><?xml version=\"1.0\"?><login state=\"success\"/>"},
        {"an instruction without a target", "<?" "?><login state=\"success\"/>"},
        {"nested 10,000 deep", Nested(10000)},
        {"nested past what a reply needs", Nested(16)},
        {"a comment ending in ---", "<login state=\"success\"><!-- a ---></login>"},
        {"a reference past Unicode", "<login state=\"&#x110000;\"/>"},
        {"a duplicate attribute", "<login state=\"success\" a=\"1\" state=\"x\"/>"},
    };
    for (const auto& c : notXml) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoginReplyKind::kNotXml, Read(c.bytes).kind);
    }

    // In the second reply &#115; is s and &#x63; is c, which spells success. The last reference
    // lies above U+FFFF and needs two wide characters on Windows. The CDATA section of the first
    // holds two closing brackets as plain text.
    const struct {
        const char* what;
        std::string bytes;
        const wchar_t* state;
    } read[] = {
        {"a full prolog", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n<!-- x -->"
                          "<?note a?><login state=\"success\"><d a=\"1\"/>text<![CDATA[]]]]></login>\r\n",
         L"success"},
        {"references", "<login state=\"&#115;u&#x63;cess&amp;&#x1F600;\"/>", L"success&\U0001F600"},
        {"nested as deep as may be", Nested(15), L"success"},
    };
    for (const auto& c : read) {
        SCOPED_TRACE(c.what);
        const Reply reply = Read(c.bytes);
        EXPECT_EQ(LoginReplyKind::kState, reply.kind);
        EXPECT_EQ(c.state, reply.state);
    }
}

TEST(LoginReply, ManyAttributesAreReadOnceEach) {
    // The start tag is left open, so the same text can be finished in three ways. Comparing each
    // name with all earlier ones would take about 1.8 billion comparisons for 60,000 attributes.
    // The duplicate repeats the last name, so the whole set has to be remembered.
    std::string text = "<login";
    for (int i = 0; i < 60000; ++i) text += " a" + std::to_string(i) + "=\"v\"";
    EXPECT_EQ(LoginReplyKind::kNoState, Read(text + "/>").kind);
    EXPECT_EQ(LoginReplyKind::kState, Read(text + " state=\"success\"/>").kind);
    EXPECT_EQ(LoginReplyKind::kNotXml, Read(text + " a59999=\"w\"/>").kind);
}

// Mutations of good replies: bytes flipped, inserted, removed and repeated
// (fixed seed). The reader answers each without crashing or hanging; a
// mutated reply it reads as a state still is one of the document element.
TEST(LoginReply, MutatedRepliesAreAnsweredSafely) {
    const std::string seeds[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<login state=\"success\"><msg a='1'>&amp;&#65;</msg></login>",
        "<login state=\"refused\"><!-- c --><?p x?><![CDATA[<x>]]></login>",
    };
    uint32_t rng = 0x10617;
    auto next = [&rng] { return rng = rng * 1664525u + 1013904223u; };
    const char pieces[] = "<>/?!-[]&#;=\"' x\x01\xC3\xA9";
    int states = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text = seeds[round % 2];
        for (uint32_t edits = 1 + next() % 6; edits > 0; --edits) {
            // The place may equal the length, which allows inserting at the end and keeps the
            // divisor above 0 for an empty text. Replacing and erasing need an existing character
            // and check for it.
            const size_t at = next() % (text.size() + 1);
            switch (next() % 4) {
                case 0: if (at < text.size()) text[at] = pieces[next() % (sizeof pieces - 1)]; break;
                case 1: text.insert(at, 1, pieces[next() % (sizeof pieces - 1)]); break;
                case 2: if (at < text.size()) text.erase(at, 1 + next() % 8); break;
                default: text.insert(at, text.substr(at, next() % 40)); break;
            }
        }
        const Reply reply = Read(text);
        if (reply.kind == LoginReplyKind::kState) {
            ++states;
            // XML has no references in attribute names, so a state can be read only if the word
            // stands literally in the bytes.
            EXPECT_NE(std::string::npos, text.find("state")) << text;
        }
    }
    EXPECT_GT(states, 0);
}

}  // namespace
