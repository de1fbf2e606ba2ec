/*
 * Packs folder trees and registry keys into a stream, unpacks them again and compares the result
 * with the source. Pack and Unpack open the package's stream with a mode and a password and run
 * AddFolder or ExtractFolder over it; PackKey and UnpackKey do the same for a registry key.
 * Builder writes package bytes by hand, to state an expected layout or to feed in a malformed
 * package. MakeTree puts a Tree on disk, ReadTree reads one back and Describe turns it into text
 * for comparison. Extracted files take their places after the stream has been found whole.
 */
#include <gtest/gtest.h>

#include <map>

#include "foundation/CompoundFile.h"
#include "platform/ScopedWin.h"
#include "tests/foundation/CryptTestKit.h"
#include "tests/support/TestFiles.h"

namespace {

const wchar_t kPassword[] = L"Heslo-123";

// The weekday field stays 0 because SystemTimeToFileTime ignores it. The time is UTC and falls on
// a whole second.
FILETIME TimeOf(WORD year, WORD month, WORD day, WORD hour) {
    SYSTEMTIME st = {year, month, 0, day, hour, 17, 42, 0};
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

// Times are filled in for files alone, so folder times take no part in a comparison; attributes
// hold zero or the read-only bit.
struct Node {
    bool folder = false;
    Bytes data;
    FILETIME time = {};
    DWORD attributes = 0;
};
using Tree = std::map<std::wstring, Node>;

void MakeTree(const std::wstring& root, const Tree& tree) {
    // The map's order puts a folder before what it holds, since a name sorts before any longer
    // name it begins, so the parent exists when a child is made.
    for (const auto& [rel, node] : tree) {
        std::wstring path = root + L"\\" + rel;
        if (node.folder) {
            CreateDirectoryW(path.c_str(), nullptr);
            continue;
        }
        ASSERT_TRUE(WriteFileBytes(path, node.data.data(), node.data.size()));
        ScopedFile f(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        // The time is set after the content, because writing moves it; read-only comes last, since
        // a read-only file could not be written.
        SetFileTime(f.Get(), nullptr, nullptr, &node.time);
        f.Reset();
        if (node.attributes) SetFileAttributesW(path.c_str(), node.attributes);
    }
}

// Everything under root: contents, last-write times, and whether read-only.
Tree ReadTree(const std::wstring& root, const std::wstring& rel = L"") {
    Tree tree;
    WIN32_FIND_DATAW fd;
    // rel is empty or ends in a backslash, so the star lists exactly one level below root.
    ScopedFind h(FindFirstFileW((root + L"\\" + rel + L"*").c_str(), &fd));
    if (!h) return tree;
    do {
        std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        Node node;
        node.folder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (node.folder) {
            tree[rel + name] = node;
            for (auto& entry : ReadTree(root, rel + name + L"\\")) tree.insert(entry);
        } else {
            node.data = ReadFileBytes(root + L"\\" + rel + name);
            node.time = fd.ftLastWriteTime;
            // Other bits, such as the archive bit, can vary with the file system and are dropped.
            node.attributes = fd.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
            tree[rel + name] = node;
        }
    } while (FindNextFileW(h.Get(), &fd));
    return tree;
}

std::string Describe(const Tree& tree) {
    std::string s;
    for (const auto& [rel, node] : tree) {
        char line[160];
        // The high half of the time comes first, so the 16 digits read as one number. Files get a
        // second line with the first 16 hex digits of content, which is 8 bytes.
        snprintf(line, sizeof line, "%ls %s %zu %08lx%08lx %s\n", rel.c_str(), node.folder ? "dir" : "file",
                 node.data.size(), node.time.dwHighDateTime, node.time.dwLowDateTime,
                 node.attributes ? "ro" : "");
        s += line + (node.folder ? "" : Hex(node.data).substr(0, 16) + "\n");
    }
    return s;
}

struct Recorder : CProgressSink {
    std::vector<std::wstring> calls;
    void SetPos(int p) override { calls.push_back(L"pos " + std::to_wstring(p)); }
    void SetRange(int lo, int hi) override { calls.push_back(L"range " + std::to_wstring(lo) + L".." + std::to_wstring(hi)); }
    void SetText(const wchar_t* t) override { calls.push_back(std::wstring(L"text ") + t); }
};

class LabelledPackage : public CCompoundFile {
public:
    const wchar_t* GetProgressFormat(int packing) override { return packing ? L"Balím %s" : L"Rozbaluji %s"; }
};

bool Pack(const std::wstring& archive, const std::wstring& folder, DWORD mode, CProgressSink* progress = nullptr) {
    LabelledPackage package;
    package.SetProgress(progress);
    if (!package.Stream().Open(archive.c_str(), GENERIC_WRITE, mode, kPassword)) return false;
    bool ok = package.AddFolder((folder + L"\\").c_str(), L"*.*");
    // Close comes first in the expression, so the stream is closed even when AddFolder failed, and
    // a failure in the final writes still counts: any result but 1 fails the pack.
    return package.Stream().Close() == 1 && ok;
}

// ExtractFolder reads to the stream's end and judges it before putting files in place, so its
// result is the verdict on the whole package.
bool Unpack(const std::wstring& archive, const std::wstring& folder, DWORD mode, CProgressSink* progress = nullptr) {
    LabelledPackage package;
    package.SetProgress(progress);
    if (!package.Stream().Open(archive.c_str(), GENERIC_READ, mode, kPassword)) return false;
    return package.ExtractFolder((folder + L"\\").c_str());
}

// Builds package bytes by hand, for layouts and for hostile packages.
struct Builder {
    Bytes b;
    Builder& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Builder& Raw(const void* p, size_t n) {
        b.insert(b.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return *this;
    }
    // The length counts bytes, not characters, and no terminator follows: "e" becomes 02 00 65 00.
    // A name of 260 characters therefore carries the length 520.
    Builder& Name16(const std::wstring& name) {
        uint16_t bytes = uint16_t(name.size() * 2);
        return Raw(&bytes, 2).Raw(name.data(), bytes);
    }
    // size is what the header claims and present is what follows it; a smaller present makes a
    // file cut short, as 10 against 100. The data comes from seed 3, so a test can expect
    // RandomBytes(present, 3) on disk.
    Builder& File(const std::wstring& name, size_t size, size_t present, uint32_t attributes = 0x20) {
        U32(attributes).Name16(name).U32(uint32_t(size)).U32(0x11223344).U32(0x01D00000);
        Bytes data = RandomBytes(present, 3);
        return Raw(data.data(), data.size());
    }
    // Opens a level: the entries after it belong to this folder until the matching End.
    Builder& Folder(const std::wstring& name) { return U32(0x10).Name16(name); }
    // The mark stands where the next entry's attributes would be.
    Builder& End() { return U32(0xFFFFFFFF); }
};

}  // namespace

TEST(CompoundFile, FolderTreeRoundTrips) {
    ScratchDir dir;
    std::wstring src = dir.File(L"zdroj"), dst = dir.File(L"cíl"), archive = dir.File(L"balík.bin");
    CreateDirectoryW(src.c_str(), nullptr);
    CreateDirectoryW(dst.c_str(), nullptr);
    Tree tree;
    tree[L"Prázdná složka"].folder = true;
    tree[L"Účetnictví"].folder = true;
    tree[L"Účetnictví\\Vnořená"].folder = true;
    tree[L"Účetnictví\\Příliš žluťoučký kůň.txt"] = {false, TextBytes(20000, 1), TimeOf(2014, 12, 22, 8), 0};
    tree[L"Účetnictví\\prázdný.dat"] = {false, {}, TimeOf(2001, 1, 1, 0), 0};
    // The random file of 70000 bytes spans several 16 KB pieces and does not compress; the empty
    // file and the empty folder cover entries without data.
    tree[L"Účetnictví\\Vnořená\\ďábel.bin"] = {false, RandomBytes(70000, 2), TimeOf(2020, 2, 29, 23), 0};
    tree[L"jen ke čtení.txt"] = {false, TextBytes(100, 2), TimeOf(1999, 7, 4, 12), FILE_ATTRIBUTE_READONLY};
    MakeTree(src, tree);
    // Makes sure the file system gives the tree back as described, so that a later mismatch is due
    // to the package.
    ASSERT_EQ(Describe(tree), Describe(ReadTree(src)));

    ASSERT_TRUE(Pack(archive, src, CCryptFile::kModeCompressedEncrypted));
    ASSERT_TRUE(Unpack(archive, dst, CCryptFile::kModeCompressedEncrypted));
    // Only the folder bit of the stored attributes is applied.
    tree[L"jen ke čtení.txt"].attributes = 0;
    EXPECT_EQ(Describe(tree), Describe(ReadTree(dst)));

    // Unpacking again replaces files, read-only ones too.
    SetFileAttributesW((dst + L"\\jen ke čtení.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    WriteFileBytes(dst + L"\\Účetnictví\\prázdný.dat", "x", 1);
    ASSERT_TRUE(Unpack(archive, dst, CCryptFile::kModeCompressedEncrypted));
    EXPECT_EQ(Describe(tree), Describe(ReadTree(dst)));
}

TEST(CompoundFile, LayoutOfEmptyFolderAndEmptyFile) {
    ScratchDir dir;
    std::wstring src = dir.File(L"s");
    CreateDirectoryW(src.c_str(), nullptr);
    CreateDirectoryW((src + L"\\e").c_str(), nullptr);
    ASSERT_TRUE(Pack(dir.File(L"a"), src, 0));
    DWORD folderAttributes = GetFileAttributesW((src + L"\\e").c_str());
    // 16 bytes: attributes, the name with its length, the mark that closes folder e and the mark
    // that closes the root level. The attributes are read from disk since the file system may set
    // more than the folder bit.
    EXPECT_EQ(Hex(Builder().U32(folderAttributes).Name16(L"e").End().End().b), Hex(ReadFileBytes(dir.File(L"a"))));

    RemoveDirectoryW((src + L"\\e").c_str());
    Tree tree;
    tree[L"z"] = {false, {}, TimeOf(2014, 5, 3, 10), 0};
    MakeTree(src, tree);
    ASSERT_TRUE(Pack(dir.File(L"b"), src, 0));
    FILETIME t = tree[L"z"].time;
    // The record is attributes, name, size, then the time with its low half first. Size 0 means no
    // data, so the end mark follows at once, 24 bytes in all.
    EXPECT_EQ(Hex(Builder().U32(GetFileAttributesW((src + L"\\z").c_str())).Name16(L"z").U32(0)
                      .U32(t.dwLowDateTime).U32(t.dwHighDateTime).End().b),
              Hex(ReadFileBytes(dir.File(L"b"))));
}

TEST(CompoundFile, ProgressNamesEachFileAndCountsItsBytes) {
    ScratchDir dir;
    std::wstring src = dir.File(L"s"), dst = dir.File(L"d");
    CreateDirectoryW(src.c_str(), nullptr);
    CreateDirectoryW(dst.c_str(), nullptr);
    Tree tree;
    tree[L"f.txt"] = {false, TextBytes(20000, 4), TimeOf(2014, 5, 3, 10), 0};
    MakeTree(src, tree);
    Recorder packing, unpacking;
    ASSERT_TRUE(Pack(dir.File(L"a"), src, CCryptFile::kModeCompressedEncrypted, &packing));
    ASSERT_TRUE(Unpack(dir.File(L"a"), dst, CCryptFile::kModeCompressedEncrypted, &unpacking));
    std::vector<std::wstring> counts = {L"pos 0", L"pos 8192", L"pos 16384", L"pos 20000"};
    std::vector<std::wstring> expected = {L"text Balím f.txt", L"range 0..20000"};
    expected.insert(expected.end(), counts.begin(), counts.end());
    EXPECT_EQ(expected, packing.calls);
    // Unpacking sets the range before the text, packing the other way round; the order is part of
    // what is compared.
    expected = {L"range 0..20000", L"text Rozbaluji f.txt"};
    expected.insert(expected.end(), counts.begin(), counts.end());
    EXPECT_EQ(expected, unpacking.calls);
}

// Hostile packages fail before anything is written for the bad entry, and
// nothing ever lands outside the destination.
TEST(CompoundFile, HostilePackagesAreRefused) {
    // Where a forbidden character or path is what is wrong, the data is complete, 5 bytes declared
    // and 5 present, so nothing but the name can cause the refusal. The path-too-long row joins
    // names of 180 and 100 characters, each below 260, into a path above it.
    struct Case {
        const char* what;
        Bytes package;
        std::vector<std::wstring> leftInside;
    } cases[] = {
        {"dot dot", Builder().File(L"..", 5, 5).End().b, {}},
        {"parent path", Builder().File(L"..\\x.txt", 5, 5).End().b, {}},
        {"subfolder path", Builder().File(L"a\\b.txt", 5, 5).End().b, {}},
        {"slash path", Builder().File(L"a/b.txt", 5, 5).End().b, {}},
        {"drive relative", Builder().File(L"C:x.txt", 5, 5).End().b, {}},
        {"stream colon", Builder().File(L"x.txt:s", 5, 5).End().b, {}},
        {"control character", Builder().File(L"x\x01.txt", 5, 5).End().b, {}},
        {"empty name", Builder().File(L"", 5, 5).End().b, {}},
        {"wildcards and quotes", Builder().File(L"a*b", 5, 5).File(L"a?b", 5, 5).End().b, {}},
        {"angle brackets", Builder().File(L"a<b", 5, 5).End().b, {}},
        {"pipe", Builder().File(L"a>b|c", 5, 5).End().b, {}},
        {"quote", Builder().File(L"a\"b", 5, 5).End().b, {}},
        {"dot", Builder().Folder(L".").File(L"x.txt", 5, 5).End().End().b, {}},
        {"folder dot dot", Builder().Folder(L"..").File(L"x.txt", 5, 5).End().End().b, {}},
        {"name of 260", Builder().File(std::wstring(260, L'n'), 5, 5).End().b, {}},
        {"odd name length", Builder().U32(0x20).Raw("\x03\x00" "abc", 5).U32(0).U32(0).U32(0).End().b, {}},
        {"path too long", Builder().Folder(std::wstring(180, L'f')).File(std::wstring(100, L'g'), 1, 1).End().End().b,
         {}},
        {"file data cut", Builder().File(L"cut.txt", 100, 10).b, {}},
        // Files read before the damage was found are not put in place either.
        {"cut in a header", Builder().File(L"ok.txt", 5, 5).U32(0x20).b, {}},
        {"no end mark", Builder().Folder(L"sub").File(L"ok.txt", 5, 5).End().b, {}},
        {"bytes after the end", Builder().File(L"ok.txt", 5, 5).End().U32(7).b, {}},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        // Two levels deep, so that a name climbing out with .. still lands in the scratch folder,
        // where ReadTree would find it.
        std::wstring inside = dir.File(L"a\\b");
        CreateDirectoryW(dir.File(L"a").c_str(), nullptr);
        CreateDirectoryW(inside.c_str(), nullptr);
        WriteFileBytes(dir.File(L"p.bin"), c.package.data(), c.package.size());
        EXPECT_FALSE(Unpack(dir.File(L"p.bin"), inside, 0)) << c.what;
        Tree expected;
        expected[L"a"].folder = expected[L"a\\b"].folder = true;
        expected[L"p.bin"].data = c.package;
        for (const auto& rel : c.leftInside) {
            Node& node = expected[L"a\\b\\" + rel];
            node.folder = rel.find(L'.') == std::wstring::npos;
        }
        Tree found = ReadTree(dir.Path());
        // Times and contents are cleared, and with them the sizes that Describe prints, except for
        // the package's own bytes, which must be unchanged.
        for (auto& [rel, node] : found) node.time = {}, node.data = rel == L"p.bin" ? node.data : Bytes{};
        for (auto& [rel, node] : expected) node.data = rel == L"p.bin" ? node.data : Bytes{};
        EXPECT_EQ(Describe(expected), Describe(found)) << c.what;
    }
    // The same builder makes a package that unpacks.
    ScratchDir dir;
    // sub holds ok.txt, and its End returns to the root level, where a file of no bytes follows.
    Bytes good = Builder().Folder(L"sub").File(L"ok.txt", 5, 5).End().File(L"Šíp.txt", 0, 0).End().b;
    WriteFileBytes(dir.File(L"p.bin"), good.data(), good.size());
    EXPECT_TRUE(Unpack(dir.File(L"p.bin"), dir.Path(), 0));
    EXPECT_EQ(RandomBytes(5, 3), ReadFileBytes(dir.File(L"sub\\ok.txt")));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.File(L"Šíp.txt").c_str()));
}

// One unpack is one set: a refused name after good entries, or a file that
// cannot be replaced, leaves the folder exactly as it was.
TEST(CompoundFile, AnUnpackIsPutInPlaceWholeOrNotAtAll) {
    const Tree before = {{L"one.txt", {false, Bytes{'o', 'l', 'd'}, TimeOf(2015, 1, 2, 3)}},
                         {L"two.txt", {false, Bytes{'o', 'l', 'd', '2'}, TimeOf(2015, 1, 2, 4)}}};
    // The root level is left open, so that the two packages below share these entries and differ
    // in how they end. By then two existing files would be replaced, and a folder and two files
    // added.
    const Bytes goodStart = Builder().File(L"one.txt", 7, 7).File(L"two.txt", 9, 9).Folder(L"sub")
                                .File(L"three.txt", 4, 4).End().File(L"four.txt", 3, 3).b;
    const Bytes refused = Builder().Raw(goodStart.data(), goodStart.size()).File(L"a*b", 2, 2).End().b;
    const Bytes whole = Builder().Raw(goodStart.data(), goodStart.size()).End().b;
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "a file held open" : "a refused name");
        ScratchDir dir;
        const std::wstring work = dir.File(L"work");
        CreateDirectoryW(work.c_str(), nullptr);
        MakeTree(work, before);
        const Bytes& package = locked ? whole : refused;
        WriteFileBytes(dir.File(L"p.bin"), package.data(), package.size());
        {
            // Held open without sharing: it can be neither moved aside nor replaced.
            ScopedFile held(locked ? CreateFileW((work + L"\\two.txt").c_str(), GENERIC_READ, 0, nullptr,
                                                 OPEN_EXISTING, 0, nullptr)
                                   : INVALID_HANDLE_VALUE);
            EXPECT_FALSE(Unpack(dir.File(L"p.bin"), work, 0));
        }
        // In the locked run one.txt precedes the held two.txt, so whatever was done to it must be
        // undone, and neither sub nor four.txt may stay.
        EXPECT_EQ(Describe(before), Describe(ReadTree(work)));
        if (locked) {
            // With the handle closed the same package unpacks, so the lock alone caused the
            // failure.
            EXPECT_TRUE(Unpack(dir.File(L"p.bin"), work, 0));
            EXPECT_EQ(RandomBytes(4, 3), ReadFileBytes(work + L"\\sub\\three.txt"));
            EXPECT_EQ(RandomBytes(9, 3), ReadFileBytes(work + L"\\two.txt"));
        }
    }
}

namespace {

class RegistryTest : public ::testing::Test {
protected:
    // The process id keeps runs at the same time apart.
    std::wstring m_base = L"Software\\PalvorTest-" + std::to_wstring(GetCurrentProcessId());
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, m_base.c_str()); }

    // The returned object owns the handle; a caller that drops it, as for Hloubka, closes the
    // handle and keeps the key. Parents that are missing are made on the way.
    ScopedRegKey Create(const std::wstring& rel, const wchar_t* keyClass = nullptr) {
        ScopedRegKey key;
        RegCreateKeyExW(HKEY_CURRENT_USER, (m_base + L"\\" + rel).c_str(), 0, const_cast<wchar_t*>(keyClass), 0,
                        KEY_ALL_ACCESS, nullptr, key.Receive(), nullptr);
        return key;
    }
    std::wstring FullName(const std::wstring& rel) const { return L"HKEY_CURRENT_USER\\" + m_base + L"\\" + rel; }
};

bool PackKey(const std::wstring& archive, HKEY key, DWORD mode) {
    CCompoundFile package;
    if (!package.Stream().Open(archive.c_str(), GENERIC_WRITE, mode, kPassword)) return false;
    Bytes buffer(CCompoundFile::kMaxValueData);
    bool ok = package.AddRegistryTree(key, buffer.data());
    return package.Stream().Close() == 1 && ok;
}

bool UnpackKey(const std::wstring& archive, HKEY key, DWORD mode) {
    CCompoundFile package;
    return package.Stream().Open(archive.c_str(), GENERIC_READ, mode, kPassword) && package.ReadRegistryTree(key);
}

std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s += char(c);
    return s;
}

}  // namespace

TEST_F(RegistryTest, KeyTreeRoundTrips) {
    ScratchDir dir;
    ScopedRegKey src = Create(L"src");
    const DWORD number = 0x12345678;
    const uint8_t binary[] = {0x00, 0x01, 0x02, 0xFE, 0xFF};
    const wchar_t text[] = L"Dobrý den";
    // A string value of no bytes at all, without even a terminator, which must come back as size 0
    // and not 2.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(src.Get(), L"Prazdny", 0, REG_SZ, nullptr, 0));
    RegSetValueExW(src.Get(), L"Cislo", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    RegSetValueExW(src.Get(), L"Data", 0, REG_BINARY, binary, sizeof binary);
    RegSetValueExW(src.Get(), L"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    ScopedRegKey sub = Create(L"src\\Podklic", L"TridaPodklice");
    const DWORD seven = 7;
    RegSetValueExW(sub.Get(), L"Uvnitr", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), 4);
    Create(L"src\\Podklic\\Hloubka");

    ASSERT_TRUE(PackKey(dir.File(L"r.bin"), src.Get(), CCryptFile::kModeEncrypted));
    ScopedRegKey dst = Create(L"dst");
    ASSERT_TRUE(UnpackKey(dir.File(L"r.bin"), dst.Get(), CCryptFile::kModeEncrypted));

    std::string query = Host("wine reg query '" + Narrow(FullName(L"dst")) + "' /s");
    for (const char* line : {"Cislo    REG_DWORD    0x12345678", "Data    REG_BINARY    000102FEFF", "Prazdny    REG_SZ",
                             "dst\\Podklic\r\n", "Uvnitr    REG_DWORD    0x7", "dst\\Podklic\\Hloubka\r\n"})
        EXPECT_NE(std::string::npos, query.find(line)) << line << " in\n" << query;

    DWORD type = 0, size = 99;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(dst.Get(), L"Prazdny", nullptr, &type, nullptr, &size));
    EXPECT_EQ(DWORD(REG_SZ), type);
    EXPECT_EQ(0u, size);
    wchar_t textBack[32] = {};
    size = sizeof textBack;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(dst.Get(), L"Text", nullptr, &type,
                                              reinterpret_cast<BYTE*>(textBack), &size));
    EXPECT_EQ(std::wstring(text), textBack);
    // Nine characters and the terminator are 20 bytes; the stored size must come back unchanged.
    EXPECT_EQ(sizeof text, size);
    wchar_t name[64] = {}, keyClass[64] = {};
    DWORD nameLength = 64, classLength = 64;
    // Enumerating gives the class name along with the key's name; both lengths go in as characters
    // including the terminator.
    EXPECT_EQ(ERROR_SUCCESS, RegEnumKeyExW(dst.Get(), 0, name, &nameLength, nullptr, keyClass, &classLength, nullptr));
    EXPECT_EQ(std::wstring(L"Podklic"), name);
    EXPECT_EQ(std::wstring(L"TridaPodklice"), keyClass);

    // A key with nothing in it is the two end marks.
    ScopedRegKey empty = Create(L"empty");
    ASSERT_TRUE(PackKey(dir.File(L"e.bin"), empty.Get(), 0));
    // The first mark ends the values and the second the subkeys.
    EXPECT_EQ("ffffffffffffffff", Hex(ReadFileBytes(dir.File(L"e.bin"))));
}

// Lengths past the format's limits fail the section before anything is
// written; so does a stream that ends early.
TEST_F(RegistryTest, OversizeAndTruncatedSectionsWriteNothing) {
    ScratchDir dir;
    // One value record: name length in characters, name, type, data size, data. The list stays
    // open, so the caller adds the mark for the end of the values and then one for the subkeys.
    auto value = [](uint32_t nameLength, uint32_t size) {
        Builder b;
        b.U32(nameLength);
        for (uint32_t i = 0; i < nameLength; ++i) b.Raw(L"v", 2);
        b.U32(REG_BINARY).U32(size);
        Bytes data(size, 0xAB);
        return b.Raw(data.data(), data.size());
    };
    auto subkey = [](uint32_t classLength) {
        Builder b;
        // The first mark ends an empty list of values, then comes a subkey k with its class. The
        // three closing marks end the values of k, its subkeys and the outer key's subkeys.
        b.End().U32(1).Raw(L"k", 2).U32(classLength);
        for (uint32_t i = 0; i < classLength; ++i) b.Raw(L"c", 2);
        return b.End().End().End();
    };
    struct Case {
        const char* what;
        Bytes package;
    } cases[] = {
        {"name of 300", value(300, 4).End().End().b},
        {"name of 260", value(260, 4).End().End().b},
        {"data of 9000", value(3, 9000).End().End().b},
        {"class of 5000", subkey(5000).b},
        {"cut in the data", [&] { Bytes b = value(3, 100).b; b.resize(b.size() - 50); return b; }()},
    };
    for (const Case& c : cases) {
        WriteFileBytes(dir.File(L"r.bin"), c.package.data(), c.package.size());
        ScopedRegKey key = Create(L"target");
        EXPECT_FALSE(UnpackKey(dir.File(L"r.bin"), key.Get(), 0)) << c.what;
        // Starting at 99 makes a failed query show up as a mismatch instead of passing as 0.
        DWORD subkeys = 99, values = 99;
        RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr);
        EXPECT_EQ(0u, subkeys) << c.what;
        EXPECT_EQ(0u, values) << c.what;
        key.Reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, (m_base + L"\\target").c_str());
    }
    // Right at the limits the section is taken.
    Bytes fits = value(259, 8192).End().b;
    Bytes classFits = subkey(4095).b;
    // value(259, 8192) already ended the values, so the first 4 bytes of the second part, which
    // are that same mark, are left out. The limits taken are 259 characters of name, 8192 bytes of
    // data and 4095 characters of class.
    fits.insert(fits.end(), classFits.begin() + 4, classFits.end());
    WriteFileBytes(dir.File(L"r.bin"), fits.data(), fits.size());
    ScopedRegKey key = Create(L"target");
    EXPECT_TRUE(UnpackKey(dir.File(L"r.bin"), key.Get(), 0));
}

namespace {

// Files of random (incompressible) bytes, so that damage inside them is found
// only by the gzip check at the stream's end.
Tree RandomTree(std::initializer_list<std::pair<const wchar_t*, size_t>> files) {
    Tree tree;
    uint32_t seed = 40;
    for (auto [rel, size] : files) {
        Node& node = tree[rel];
        // A size of size_t(-1) marks a folder. The seed goes up for files alone, from 41 on, so
        // each file has its own bytes.
        node.folder = size == size_t(-1);
        if (!node.folder) node.data = RandomBytes(size, ++seed), node.time = TimeOf(2024, 3, 4, 5);
    }
    return tree;
}

// Takes a copy, so the caller's tree keeps its times. Bytes are widened one by one, for comparing
// and not for reading.
std::wstring WithoutTimes(Tree tree) {
    std::string d;
    for (auto& [rel, node] : tree) node.time = {};
    d = Describe(tree);
    return std::wstring(d.begin(), d.end());
}

}  // namespace

// One byte changed in the middle of a file's data, with the gzip end just
// past the first 16 KB piece: the unpack must fail and leave no file.
TEST(CompoundFile, DamageFoundOnlyByTheGzipEndFailsTheUnpack) {
    const wchar_t password[] = L"Heslo-\u011B\u0161\u010D\u0159\u017E\u00FD\u00E1\u00ED\u00E9";
    ScratchDir dir;
    std::wstring source = dir.File(L"src"), target = dir.File(L"dst"), archive = dir.File(L"p.bin");
    CreateDirectoryW(source.c_str(), nullptr);
    CreateDirectoryW(target.c_str(), nullptr);
    // The record is 28 bytes of header and 16337 of data, with the 4-byte end mark 16369. The gzip
    // header of 10, one stored block's 5 and the trailer of 8 make 16392, so the trailer starts at
    // 16384.
    MakeTree(source, RandomTree({{L"d.bin", 16337}}));
    {
        CCompoundFile package;
        ASSERT_TRUE(package.Stream().Open(archive.c_str(), GENERIC_WRITE, 0x1FF, password));
        ASSERT_TRUE(package.AddFolder((source + L"\\").c_str(), L"*.*"));
        ASSERT_EQ(1, package.Stream().Close());
    }
    Bytes bytes = ReadFileBytes(archive);
    // The size must be exactly this for the trailer to fall outside the first piece; otherwise the
    // test no longer covers that case.
    ASSERT_EQ(16392u, bytes.size());
    bytes[8000] ^= 0x10;
    WriteFileBytes(archive, bytes.data(), bytes.size());

    CCompoundFile package;
    ASSERT_TRUE(package.Stream().Open(archive.c_str(), GENERIC_READ, 0x1FF, password));
    EXPECT_FALSE(package.ExtractFolder((target + L"\\").c_str()));
    EXPECT_TRUE(package.Stream().Failed());
    EXPECT_EQ(0, package.Stream().Close());
    EXPECT_TRUE(ReadTree(target).empty()) << Describe(ReadTree(target));
}

// A folder level inside a longer archive: its files wait until the owner has
// read the rest and found the stream whole.
TEST(CompoundFile, SectionFilesWaitForTheOwnersCheck) {
    ScratchDir dir;
    std::wstring source = dir.File(L"src"), archive = dir.File(L"p.bin");
    CreateDirectoryW(source.c_str(), nullptr);
    MakeTree(source, RandomTree({{L"a.bin", 3000}, {L"sub", size_t(-1)}, {L"sub\\b.bin", 15000}}));
    {
        CCompoundFile package;
        ASSERT_TRUE(package.Stream().Open(archive.c_str(), GENERIC_WRITE, 0xFF, nullptr));
        ASSERT_TRUE(package.AddFolder((source + L"\\").c_str(), L"*.*"));
        // Stands for the owner's own data after the folder level. ExtractFolder refuses bytes
        // after the end, so ExtractSection is used to read this archive.
        ASSERT_TRUE(package.WriteUInt32(0x454E4420));
        ASSERT_EQ(1, package.Stream().Close());
    }
    Bytes intact = ReadFileBytes(archive);
    for (bool damaged : {false, true}) {
        Bytes bytes = intact;
        // The last 8 bytes are the CRC-32 and then the length, 4 each, so the sixth from the end
        // is the third CRC byte.
        if (damaged) bytes[bytes.size() - 6] ^= 1;  // inside the gzip CRC-32
        WriteFileBytes(archive, bytes.data(), bytes.size());
        std::wstring target = dir.File(damaged ? L"bad" : L"good");
        CreateDirectoryW(target.c_str(), nullptr);
        CCompoundFile package;
        ASSERT_TRUE(package.Stream().Open(archive.c_str(), GENERIC_READ, 0xFF, nullptr));
        // Succeeds for the damaged archive too, since the checksum has not been judged yet.
        ASSERT_TRUE(package.ExtractSection((target + L"\\").c_str()));
        uint32_t tag = package.ReadUInt32();
        if (!damaged) {
            EXPECT_EQ(0x454E4420u, tag);
        }
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((target + L"\\a.bin").c_str()));
        // ReadToEnd gives the verdict: the owner commits on true and discards on false.
        EXPECT_EQ(!damaged, package.Stream().ReadToEnd());
        if (!damaged) {
            ASSERT_TRUE(package.CommitExtracted());
            EXPECT_EQ(WithoutTimes(ReadTree(source)), WithoutTimes(ReadTree(target)));
        } else {
            package.DiscardExtracted();
            Tree left = ReadTree(target);
            EXPECT_TRUE(left.empty()) << Describe(left);  // not even the folder "sub"
        }
    }
}

// Fixed-seed damage: single-bit flips anywhere and cuts at any length, in the
// gzip and the enciphered gzip mode, of a package whose gzip end lies just
// past the first 16 KB piece. A package is either refused, leaving no file,
// or it unpacks to exactly what was packed; nothing lands outside.
TEST(CompoundFile, FlippedAndCutPackagesAreNeverTakenDamaged) {
    ScratchDir dir;
    std::wstring source = dir.File(L"src"), target = dir.File(L"dst"), archive = dir.File(L"p.bin");
    CreateDirectoryW(source.c_str(), nullptr);
    MakeTree(source, RandomTree({{L"a.bin", 5000}, {L"sub", size_t(-1)}, {L"sub\\b.bin", 11300}}));
    const std::wstring expected = WithoutTimes(ReadTree(source));
    // A fixed seed makes each run do the same damage, so mode and round number are enough to
    // repeat a failure. The generator is not reset between the modes, so the second gets other
    // flips and cuts.
    uint32_t rng = 0x5EED;
    auto next = [&rng] { return rng = rng * 1664525u + 1013904223u; };
    for (DWORD mode : {0xFFu, 0x1FFu}) {
        {
            CCompoundFile package;
            ASSERT_TRUE(package.Stream().Open(archive.c_str(), GENERIC_WRITE, mode, kPassword));
            ASSERT_TRUE(package.AddFolder((source + L"\\").c_str(), L"*.*"));
            ASSERT_EQ(1, package.Stream().Close());
        }
        const Bytes intact = ReadFileBytes(archive);
        ASSERT_GT(intact.size(), CCryptFile::kWorkSize);
        // Between 1 and 63 bytes past the work size, which leaves the gzip end in a short second
        // piece.
        ASSERT_LT(intact.size(), CCryptFile::kWorkSize + 64);
        int accepted = 0, refused = 0;
        for (int round = 0; round < 1000; ++round) {
            Bytes bytes = intact;
            if (round % 5 == 4) {
                // Rounds 4, 9, 14 and so on are cuts, 200 of 1000; the remainder keeps the length
                // below the original, down to 0.
                bytes.resize(next() % bytes.size());
            } else {
                uint32_t bit = next() % (bytes.size() * 8);
                bytes[bit / 8] ^= uint8_t(1u << (bit % 8));
            }
            WriteFileBytes(archive, bytes.data(), bytes.size());
            CreateDirectoryW(target.c_str(), nullptr);
            bool ok;
            {
                CCompoundFile package;
                // Open must succeed whatever the damage, even for an empty file; the refusal has
                // to come from ExtractFolder.
                ASSERT_TRUE(package.Stream().Open(archive.c_str(), GENERIC_READ, mode, kPassword));
                ok = package.ExtractFolder((target + L"\\").c_str());
            }
            Tree found = ReadTree(target);
            if (ok) {
                ++accepted;
                ASSERT_EQ(expected, WithoutTimes(found)) << "round " << round << " mode " << std::hex << mode;
            } else {
                ++refused;
                for (const auto& [rel, node] : found)
                    ASSERT_TRUE(node.folder) << "left behind: " << Describe(found) << " round " << round;
            }
            // Only the three names the test made stand in the scratch folder.
            WIN32_FIND_DATAW fd;
            ScopedFind search(FindFirstFileW((dir.Path() + L"\\*").c_str(), &fd));
            int names = 0;
            // Skips . and .. by their first character; src, dst and p.bin remain, so a temporary
            // left beside them makes the count 4.
            do names += fd.cFileName[0] != L'.';
            while (FindNextFileW(search.Get(), &fd));
            ASSERT_EQ(3, names) << "round " << round;
            for (const auto& [rel, node] : found)
                if (!node.folder) DeleteFileW((target + L"\\" + rel).c_str());
            // Backwards through the sorted names a subfolder comes before its parent, and a folder
            // must be empty before it can be removed.
            for (auto it = found.rbegin(); it != found.rend(); ++it)
                if (it->second.folder) RemoveDirectoryW((target + L"\\" + it->first).c_str());
            RemoveDirectoryW(target.c_str());
        }
        // Only flips the format cannot see (the gzip header's time and
        // system bytes) may pass.
        EXPECT_LT(accepted, 40) << std::hex << mode;
        EXPECT_GT(refused, 960) << std::hex << mode;
    }
}
