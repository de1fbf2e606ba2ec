/*
 * Checks MD5, CAST-128 and the encrypted file stream against md5sum, openssl and gzip run on the
 * host, so most expected values come from outside the tested code. Test data is generated from a
 * seed, written through CCryptFile in various piece sizes, compared with reference bytes and read
 * back. Further tests feed it damaged archives, make a file write fail through the hook in
 * seams::Current(), and call the stream in states where it has to refuse.
 */
#include <gtest/gtest.h>

#include "foundation/Cast128.h"
#include "foundation/CryptFile.h"
#include "foundation/Md5.h"
#include "foundation/Seams.h"
#include "tests/foundation/CryptTestKit.h"
#include "tests/support/TestFiles.h"

namespace {

// The short lengths lie on and around multiples of the 8-byte block, where the tail is treated
// differently, and the long ones around 16384. For example 16391 is 2048 full blocks and 7 bytes
// over, while 16384 has no remainder.
const size_t kLengths[] = {0, 1, 5, 8, 9, 15, 16, 17, 20, 24, 16383, 16384, 16385, 16391};

struct Split {
    const char* name;
    std::vector<size_t> pieces;  // cycled; 0 stands for "all at once"
};
// WriteStream trims each piece to what is left, so 1 << 30 becomes a single write for these
// inputs. With 4+16, 20 bytes go out as 4 and then 16, and the first piece already ends inside a
// cipher block.
const Split kSplits[] = {{"one write", {1u << 30}}, {"10+10", {10}}, {"4+16", {4, 16}}, {"byte by byte", {1}}};

const wchar_t kPassword[] = L"Heslo-123";
const char kPasswordBytes[] = "Heslo-123";

}  // namespace

TEST(Md5, AgreesWithMd5sumInAnyPieces) {
    ScratchDir dir;
    // MD5 padding needs one byte and an 8-byte length, so 55 bytes still fit one 64-byte block (55
    // + 1 + 8) while 56 spill into a second.
    const size_t lengths[] = {0, 1, 55, 56, 63, 64, 65, 1000, 16385};
    std::string files;
    for (size_t n : lengths) {
        Bytes data = RandomBytes(n, uint32_t(n));
        std::wstring path = dir.File(L"m" + std::to_wstring(n));
        WriteFileBytes(path, data.data(), data.size());
        files += " " + Quote(path);
    }
    std::string sums = Host("md5sum" + files);
    size_t line = 0;
    for (size_t n : lengths) {
        Bytes data = RandomBytes(n, uint32_t(n));
        std::string expected = sums.substr(line, 32);
        // md5sum prints one line per file in argument order, so stepping past the newline reaches
        // the digest of the next length.
        line = sums.find('\n', line) + 1;
        for (size_t piece : {n ? n : 1, size_t(1), size_t(7), size_t(64)}) {
            Md5Context ctx;
            Md5Init(&ctx);
            for (size_t done = 0; done < n; done += piece) Md5Update(&ctx, data.data() + done, std::min(piece, n - done));
            uint8_t digest[16];
            Md5Final(digest, &ctx);
            EXPECT_EQ(expected, Hex(digest, 16)) << "length " << n << ", pieces of " << piece;
        }
    }
}

TEST(Cast128, Rfc2144VectorAndPasswordKey) {
    const uint8_t key[16] = {0x01, 0x23, 0x45, 0x67, 0x12, 0x34, 0x56, 0x78,
                             0x23, 0x45, 0x67, 0x89, 0x34, 0x56, 0x78, 0x9A};
    uint8_t block[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    CCast128 cipher;
    cipher.SetKey(key);
    cipher.EncryptBlock(block);
    EXPECT_EQ("238b4fe5847e44b2", Hex(block, 8));
    cipher.DecryptBlock(block);
    EXPECT_EQ("0123456789abcdef", Hex(block, 8));

    // Each character gives its low 8 bits: 'ř' (U+0159) counts as 'Y'.
    uint8_t derived[16];
    CCast128::PasswordKey(L"P\u0159\u00EDli\u0161", derived);
    // The low byte of U+0161 is 0x61, 'a', and the escape \xED ends at 'l', which is no hex digit.
    EXPECT_EQ(ReferenceKeyHex("PY\xEDlia"), Hex(derived, 16));
}

// The enciphered stream, for every length and every way of writing it, is
// openssl's CAST5-ECB in the archive's block layout; it reads back whole in
// any piece size.
TEST(CryptFile, EncryptedStreamMatchesOpensslForAnySplit) {
    ScratchDir dir;
    std::vector<Bytes> inputs;
    for (size_t n : kLengths) inputs.push_back(RandomBytes(n, uint32_t(n + 7)));
    std::vector<Bytes> references = ReferenceEncrypt(inputs, ReferenceKeyHex(kPasswordBytes));
    for (size_t i = 0; i < inputs.size(); ++i) {
        const Bytes& data = inputs[i];
        const Bytes& expected = references[i];
        const size_t n = data.size();
        ASSERT_EQ(n, expected.size());
        for (const Split& split : kSplits) {
            std::wstring path = dir.File(L"e.bin");
            ASSERT_TRUE(WriteStream(path, CCryptFile::kModeEncrypted, kPassword, data, split.pieces));
            EXPECT_EQ(Hex(expected), Hex(ReadFileBytes(path))) << "length " << n << ", " << split.name;
        }
        // Reads back the file left by the last split. Pieces of 1, 4 and 9 bytes end inside cipher
        // blocks, so the reader has to carry its position within a block from call to call.
        for (size_t piece : {size_t(1), size_t(4), size_t(9), size_t(16384)}) {
            ReadResult r = ReadStream(dir.File(L"e.bin"), CCryptFile::kModeEncrypted, kPassword, piece);
            EXPECT_TRUE(r.data == data) << "length " << n << ", read in pieces of " << piece;
            EXPECT_FALSE(r.failed);
            EXPECT_EQ(1, r.closeResult);
        }
    }
}

// Without a password the compressed mode is a plain gzip file; with one it
// is that gzip stream in the enciphered layout. Sizes are chosen so the
// compressed output leaves short and long remainders after its 16 KB pieces.
TEST(CryptFile, GzipModeIsGzipAndEnciphersTheGzipStream) {
    ScratchDir dir;
    const std::string keyHex = ReferenceKeyHex(kPasswordBytes);
    struct Case {
        Bytes data;
        std::vector<size_t> pieces;
    };
    std::vector<Case> cases;
    for (size_t n : kLengths) cases.push_back({RandomBytes(n, uint32_t(n)), {10}});
    cases.push_back({TextBytes(300000, 5), {4, 16}});
    cases.push_back({RandomBytes(16384 * 3 - 30, 9), {1u << 30}});
    cases.push_back({RandomBytes(16384 * 2 - 20, 11), {1}});
    std::string checks = "true";
    std::vector<Bytes> gzipped;
    for (size_t i = 0; i < cases.size(); ++i) {
        std::wstring gz = dir.File(L"g" + std::to_wstring(i)), sealed = dir.File(L"s" + std::to_wstring(i));
        ASSERT_TRUE(WriteStream(gz, CCryptFile::kModeCompressedEncrypted, nullptr, cases[i].data, cases[i].pieces));
        ASSERT_TRUE(WriteStream(sealed, CCryptFile::kModeCompressedEncrypted, kPassword, cases[i].data,
                                cases[i].pieces));
        gzipped.push_back(ReadFileBytes(gz));
        // With semicolons only the last command's exit status reaches Host, so an earlier refusal
        // has to show up as echoed text; either way the result is no longer empty.
        checks += "; gzip -t " + Quote(gz) + " || echo gzip -t refused " + std::to_string(i) + "; gzip -dc " +
                  Quote(gz) + " > " + Quote(dir.File(L"p" + std::to_wstring(i)));
    }
    EXPECT_EQ("", Host(checks));
    // The sealed file comes from a separate write, so both writes of a case must give identical
    // gzip bytes; a header field that changed between them, such as a time, would break the
    // comparison.
    std::vector<Bytes> references = ReferenceEncrypt(gzipped, keyHex);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const size_t n = c.data.size();
        std::wstring sealed = dir.File(L"s" + std::to_wstring(i));
        EXPECT_TRUE(ReadFileBytes(dir.File(L"p" + std::to_wstring(i))) == c.data) << "length " << n;
        EXPECT_EQ(Hex(references[i]), Hex(ReadFileBytes(sealed))) << "length " << n;
        for (size_t piece : {size_t(3), size_t(65536)}) {
            ReadResult r = ReadStream(sealed, CCryptFile::kModeCompressedEncrypted, kPassword, piece);
            EXPECT_TRUE(r.data == c.data) << "length " << n << ", pieces of " << piece;
            EXPECT_FALSE(r.failed);
        }
    }
}

TEST(CryptFile, ReadsWhatGzipWrote) {
    ScratchDir dir;
    Bytes data = TextBytes(200000, 3);
    WriteFileBytes(dir.File(L"d"), data.data(), data.size());
    // Given a file rather than standard input, gzip stores the file's name in the header, so the
    // reader has to get past that optional field.
    Host("gzip -c " + Quote(dir.File(L"d")) + " > " + Quote(dir.File(L"d.gz")));
    ReadResult r = ReadStream(dir.File(L"d.gz"), 0xFF, nullptr, 1000);
    EXPECT_TRUE(r.data == data);
    EXPECT_FALSE(r.failed);

    // The same gzip file enciphered by the reference reads back in mode 0x1FF.
    Bytes sealed = ReferenceEncrypt({ReadFileBytes(dir.File(L"d.gz"))}, ReferenceKeyHex(kPasswordBytes))[0];
    WriteFileBytes(dir.File(L"s"), sealed.data(), sealed.size());
    r = ReadStream(dir.File(L"s"), CCryptFile::kModeCompressedEncrypted, kPassword, 4096);
    EXPECT_TRUE(r.data == data);
    EXPECT_FALSE(r.failed);
}

// A cut or wrongly keyed archive is told apart from a clean end, and copying
// it leaves no output behind; the intact one copies to gzip's own bytes.
TEST(CryptFile, DamageIsToldFromTheEnd) {
    ScratchDir dir;
    Bytes data = TextBytes(100000, 8);
    std::wstring gz = dir.File(L"a.gz"), sealed = dir.File(L"a.bin");
    ASSERT_TRUE(WriteStream(gz, CCryptFile::kModeCompressedEncrypted, nullptr, data, {5000}));
    ASSERT_TRUE(WriteStream(sealed, CCryptFile::kModeCompressedEncrypted, kPassword, data, {5000}));
    Bytes whole = ReadFileBytes(gz);
    // The gzip trailer is 8 bytes, so cutting 10 removes it and the last 2 bytes of compressed
    // data.
    WriteFileBytes(dir.File(L"cut.gz"), whole.data(), whole.size() - 10);

    struct Case {
        const char* what;
        std::wstring path;
        DWORD mode;
        const wchar_t* password;
        bool damaged;
    } cases[] = {
        {"intact gzip", gz, 0xFF, nullptr, false},
        {"intact sealed", sealed, CCryptFile::kModeCompressedEncrypted, kPassword, false},
        {"cut 10 bytes short", dir.File(L"cut.gz"), 0xFF, nullptr, true},
        {"wrong key", sealed, CCryptFile::kModeCompressedEncrypted, L"jine-heslo", true},
    };
    std::string reference = Host("gzip -dc " + Quote(gz) + " | md5sum");
    for (const Case& c : cases) {
        ReadResult r = ReadStream(c.path, c.mode, c.password, 4096);
        EXPECT_EQ(c.damaged, r.failed) << c.what;
        EXPECT_EQ(c.damaged ? 0 : 1, r.closeResult) << c.what;

        std::wstring out = dir.File(L"out.bin");
        CCryptFile stream;
        // Open has to succeed for the damaged cases too; the damage must come out in the copying.
        ASSERT_TRUE(stream.Open(c.path.c_str(), GENERIC_READ, c.mode, c.password));
        EXPECT_EQ(!c.damaged, stream.CopyToFile(out.c_str())) << c.what;
        EXPECT_EQ(c.damaged, stream.Failed()) << c.what;
        if (c.damaged) {
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(out.c_str())) << c.what;
        } else {
            EXPECT_EQ(reference, Host("md5sum < " + Quote(out))) << c.what;
        }
        // Clears the copy so that a file found in the next case can only come from that case.
        DeleteFileW(out.c_str());
    }
}

namespace {
int g_writesBeforeFailure = 0;
BOOL FailingWriteFile(HANDLE file, const void* data, DWORD size, DWORD* written) {
    // The counter drops before it is tested: with 3, two calls pass through, the third fails, and
    // later ones pass again because the counter is negative. A stream that keeps failing must
    // therefore have remembered the error itself.
    if (--g_writesBeforeFailure == 0) {
        *written = 0;
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return seams::Win32WriteFile(file, data, size, written);
}
}  // namespace

// A failed write sticks: every later Write and the Close report it, and the
// incomplete archive does not stay behind.
TEST(CryptFile, WriteFailureSticks) {
    ScratchDir dir;
    // Random bytes hardly compress, so the compressed mode also produces enough output to reach
    // the third file write. The size is exactly 25 chunks of 4096, so no chunk is short at the
    // end.
    Bytes data = RandomBytes(100 * 1024, 1);
    for (DWORD mode : {CCryptFile::kModePlain, CCryptFile::kModeEncrypted, CCryptFile::kModeCompressedEncrypted}) {
        std::wstring path = dir.File(L"f.bin");
        CCryptFile stream;
        ASSERT_TRUE(stream.Open(path.c_str(), GENERIC_WRITE, mode, kPassword));
        g_writesBeforeFailure = 3;
        seams::Current().writeFile = FailingWriteFile;
        size_t failedAt = 0;
        for (size_t done = 0; done < data.size(); done += 4096) {
            DWORD n = stream.Write(data.data() + done, 4096);
            if (failedAt) {
                EXPECT_EQ(0u, n) << std::hex << mode;
            } else if (n != 4096) {
                // Stores the offset plus one, so that a failure in the chunk at offset 0 still
                // counts as set.
                failedAt = done + 1;
            }
        }
        EXPECT_NE(0u, failedAt) << std::hex << mode;
        EXPECT_TRUE(stream.Failed());
        EXPECT_EQ(0, stream.Close()) << std::hex << mode;
        seams::Current().writeFile = seams::Win32().writeFile;
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str())) << std::hex << mode;
    }
}

// The order of the calls matters: one object goes through unopened, failed open, writing, closed
// and reading, and a refused call must leave it usable for the next step.
TEST(CryptFile, DirectionAndStateRules) {
    ScratchDir dir;
    CCryptFile stream;
    uint8_t b[4] = {1, 2, 3, 4};
    EXPECT_EQ(0u, stream.Write(b, 4));
    EXPECT_EQ(0, stream.Close());
    EXPECT_EQ(0, stream.Open(dir.File(L"missing").c_str(), GENERIC_READ, 0, nullptr));
    ASSERT_TRUE(stream.Open(dir.File(L"x").c_str(), GENERIC_WRITE, CCryptFile::kModeEncrypted, kPassword));
    EXPECT_EQ(0u, stream.Read(b, 4));
    EXPECT_EQ(4u, stream.Write(b, 4));
    EXPECT_EQ(4u, stream.GetTotal());
    EXPECT_EQ(1, stream.Close());
    EXPECT_EQ(0, stream.Close());
    ASSERT_TRUE(stream.Open(dir.File(L"x").c_str(), GENERIC_READ, CCryptFile::kModeEncrypted, kPassword));
    EXPECT_EQ(0u, stream.Write(b, 4));
    uint8_t r[8] = {};
    EXPECT_EQ(4u, stream.Read(r, 8));
    // Zero with Failed() false is how a reader recognises the clean end; the refused Write above
    // must not count as a failure either.
    EXPECT_EQ(0u, stream.Read(r, 8));
    EXPECT_FALSE(stream.Failed());
    EXPECT_EQ(1, stream.Close());
}
