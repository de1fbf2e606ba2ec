#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Archive.h"
#include "foundation/Resource.h"
#include "foundation/Section.h"
#include "resources/StringIds.h"
#include "tests/support/TestFiles.h"

namespace {
using Bytes = std::vector<unsigned char>;

// What iconv makes of a UTF-8 text as Windows-1250.
Bytes Iconv(const ScratchDir& dir, const std::string& utf8) {
    std::wstring in = dir.File(L"iconv-in.txt"), out = dir.File(L"iconv-out.txt");
    if (!WriteFileBytes(in, utf8.data(), utf8.size())) return {};
    if (RunHostCommand("iconv -f UTF-8 -t CP1250 '" + UnixPathOf(in) + "' > '" + UnixPathOf(out) + "'") != 0) return {};
    return ReadFileBytes(out);
}

std::string Utf8(const std::wstring& text) {
    std::string s(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr)), 0);
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, s.data(), static_cast<int>(s.size()), nullptr, nullptr);
    s.pop_back();
    return s;
}
}  // namespace

TEST(Archive, WriteTextGivesWhatIconvGives) {
    ScratchDir dir;
    std::wstring longText;
    while (longText.size() < 5000) longText += L"Žluťoučký kůň úpěl ďábelské ódy; ";  // past the stack buffer
    const struct {
        std::wstring text;
        Bytes exact;  // when the bytes are known exactly
    } cases[] = {
        {L"Příliš", {0x50, 0xF8, 0xED, 0x6C, 0x69, 0x9A}},
        {L"ĚŠČŘŽÝÁÍÉŮÚ ěščřžýáíéůú „x“ – ©", {}},
        {longText, {}},
    };
    for (const auto& c : cases) {
        std::wstring path = dir.File(L"out.txt");
        CArchive archive;
        ASSERT_EQ(S_OK, archive.Open(GENERIC_WRITE, path.c_str(), CREATE_ALWAYS));
        EXPECT_EQ(S_OK, archive.WriteText(c.text.c_str()));
        archive.Close();
        Bytes written = ReadFileBytes(path);
        EXPECT_EQ(Iconv(dir, Utf8(c.text)), written) << Utf8(c.text).substr(0, 40);
        if (!c.exact.empty()) {
            EXPECT_EQ(c.exact, written);
        }
    }

    // A given length, characters the table lacks (the euro sign has no byte
    // of its own in the program's table), and 8-bit text unchanged.
    std::wstring path = dir.File(L"mixed.txt");
    CArchive archive;
    ASSERT_EQ(S_OK, archive.Open(GENERIC_WRITE, path.c_str(), CREATE_ALWAYS));
    EXPECT_EQ(S_OK, archive.WriteText(L"abcdef", 2));
    EXPECT_EQ(S_OK, archive.WriteText(L"a\u010Ab\u013B\u20AC"));  // never a line feed or a separator
    EXPECT_EQ(S_OK, archive.WriteAnsi("\xE8\r\n"));
    EXPECT_EQ(S_OK, archive.WriteText(L""));
    archive.Close();
    EXPECT_EQ((Bytes{'a', 'b', 'a', '?', 'b', '?', 0xAC, 0xE8, '\r', '\n'}), ReadFileBytes(path));
}

TEST(Archive, FirstWriteFailureSticks) {
    ScratchDir dir;
    std::wstring path = dir.File(L"held.txt");
    ASSERT_TRUE(WriteFileBytes(path, "old", 3));

    // A file another program holds: Open fails and every write returns that failure.
    HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    CArchive archive;
    HRESULT hr = archive.Open(GENERIC_WRITE, path.c_str(), OPEN_EXISTING);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION), hr);
    CloseHandle(holder);
    EXPECT_EQ(hr, archive.WriteText(L"new"));
    EXPECT_EQ(hr, archive.WriteAnsi("new"));
    EXPECT_EQ(hr, archive.Result());

    // A file opened read-only: the first write fails, every later one returns
    // that same failure without writing.
    ASSERT_EQ(S_OK, archive.Open(GENERIC_READ, path.c_str(), OPEN_EXISTING));
    hr = archive.WriteText(L"new");
    EXPECT_EQ(E_ACCESSDENIED, hr);
    EXPECT_EQ(hr, archive.WriteText(L"again"));
    EXPECT_EQ(hr, archive.WriteAnsi("again"));
    archive.Close();
    EXPECT_EQ(hr, archive.Result());
    EXPECT_EQ((Bytes{'o', 'l', 'd'}), ReadFileBytes(path));

    // A new Open starts clean.
    ASSERT_EQ(S_OK, archive.Open(GENERIC_WRITE, path.c_str(), CREATE_ALWAYS));
    EXPECT_EQ(S_OK, archive.WriteText(L"new"));
    archive.Close();
    EXPECT_EQ((Bytes{'n', 'e', 'w'}), ReadFileBytes(path));
}

TEST(Archive, ReadsThroughAMapping) {
    ScratchDir dir;
    CArchive archive;
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), archive.Open(0, dir.File(L"missing").c_str(), OPEN_EXISTING));
    EXPECT_EQ(nullptr, archive.Data());

    std::wstring empty = dir.File(L"empty.txt");
    ASSERT_TRUE(WriteFileBytes(empty, "", 0));
    ASSERT_EQ(S_OK, archive.Open(0, empty.c_str(), OPEN_EXISTING));
    EXPECT_EQ(nullptr, archive.Data());
    EXPECT_EQ(0u, archive.Size());

    // A file of exactly one page, cut in the middle of a record: the mapping
    // ends with the file, so reading one byte past it would fault.
    std::string text;
    while (text.size() < 4096) text += "field;";
    text.resize(4096);
    text[4094] = '#';
    text[4095] = 'x';
    std::wstring cut = dir.File(L"cut.txt");
    ASSERT_TRUE(WriteFileBytes(cut, text.data(), text.size()));
    ASSERT_EQ(S_OK, archive.Open(0, cut.c_str(), OPEN_EXISTING));
    ASSERT_NE(nullptr, archive.Data());
    ASSERT_EQ(4096u, archive.Size());
    EXPECT_EQ(0, memcmp(text.data(), archive.Data(), 4096));
    CSection<unsigned char> section(archive.Data(), archive.Data() + archive.Size());
    unsigned char field[4097];
    const unsigned char* pos = archive.Data();
    int fields = 0, lastLength = 0;
    do {
        lastLength = section.CopyField(field, pos);
        ++fields;
    } while (section.NextField(pos));
    EXPECT_EQ(683, fields);
    EXPECT_EQ(3, lastLength);  // "fi#x" reads "fix": the escape at the end resolved, nothing read past

    // Reading shares: another reader may open the file, a writer may not.
    HANDLE writer = CreateFileW(cut.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, writer);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    archive.Close();
    EXPECT_EQ(nullptr, archive.Data());
    EXPECT_EQ(0u, archive.Size());
}

TEST(Resource, LoadsAndLocksAResource) {
    CResource res;
    // The string table block holding the error caption.
    ASSERT_TRUE(res.Load(nullptr, MAKEINTRESOURCEW(IDS_ERROR_CAPTION / 16 + 1), MAKEINTRESOURCEW(6)));
    ASSERT_NE(nullptr, res.Data());
    EXPECT_GT(res.Size(), 0u);
    std::wstring block(static_cast<const wchar_t*>(res.Data()), res.Size() / sizeof(wchar_t));
    EXPECT_NE(std::wstring::npos, block.find(L"Chyba"));
    EXPECT_TRUE(res.IsKindOf("CResource"));

    CResource missing;
    EXPECT_FALSE(missing.Load(nullptr, L"NO_SUCH_RESOURCE", L"SETTINGS"));
    EXPECT_EQ(nullptr, missing.Data());
}
