// Packs and enciphers 100 MB of files the way the backup does (mode 0x1FF)
// and times it beside gzip -6 | openssl cast5-ecb on the same files, run on
// the host in the same session. Prints both and their ratio; the aim is at
// least 0.8 of the pipeline's speed.
#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/CompoundFile.h"
#include "tests/foundation/CryptTestKit.h"
#include "tests/support/TestFiles.h"

namespace {

double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

}  // namespace

TEST(Bench, PackAndEncrypt100MB) {
    ScratchDir dir;
    const std::wstring data = dir.File(L"data");
    CreateDirectoryW(data.c_str(), nullptr);
    // Mostly table-like text, with a share of incompressible files (photos).
    size_t total = 0;
    for (int i = 0; total < 100u << 20; ++i) {
        Bytes bytes = i % 10 == 9 ? RandomBytes(2u << 20, uint32_t(i)) : TextBytes(4u << 20, uint32_t(i));
        bytes.resize(std::min(bytes.size(), (100u << 20) - total));
        WriteFileBytes(data + L"\\f" + std::to_wstring(i) + L".dat", bytes.data(), bytes.size());
        total += bytes.size();
    }
    const std::string key = ReferenceKeyHex("Heslo-123");
    const std::string pipeline = "cd " + Quote(data) + " && s=$(date +%s%N) && cat * | gzip -6 | "
                                 "openssl enc -cast5-ecb -provider legacy -provider default -K " + key + " > " +
                                 Quote(dir.File(L"ref.bin")) + " && e=$(date +%s%N) && echo $((e - s))";

    double ours = 1e9, theirs = 1e9;
    size_t ourSize = 0;
    for (int round = 0; round < 2; ++round) {
        CCompoundFile package;
        double start = Now();
        ASSERT_TRUE(package.Stream().Open(dir.File(L"ours.bin").c_str(), GENERIC_WRITE,
                                          CCryptFile::kModeCompressedEncrypted, L"Heslo-123"));
        ASSERT_TRUE(package.AddFolder((data + L"\\").c_str(), L"*.*"));
        ASSERT_EQ(1, package.Stream().Close());
        ours = std::min(ours, Now() - start);
        ourSize = ReadFileBytes(dir.File(L"ours.bin")).size();

        std::string nanoseconds = Host(pipeline);
        ASSERT_FALSE(nanoseconds.empty() || nanoseconds[0] == '<') << nanoseconds;
        theirs = std::min(theirs, std::stod(nanoseconds) / 1e9);
    }
    const double mb = double(total) / (1 << 20);
    std::printf("pack + gzip + CAST-128 of %.0f MB: %.2f s (%.1f MB/s), archive %zu bytes\n", mb, ours, mb / ours,
                ourSize);
    std::printf("gzip -6 | openssl cast5-ecb:     %.2f s (%.1f MB/s), archive %zu bytes\n", theirs, mb / theirs,
                ReadFileBytes(dir.File(L"ref.bin")).size());
    std::printf("speed relative to the pipeline: %.2f (aim: at least 0.80)\n", theirs / ours);
}
