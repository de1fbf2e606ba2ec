/*
 * Makes repeatable test data, pushes it through CCryptFile in chosen piece sizes, and works out
 * expected keys and ciphertext with host programs. The reference side runs shell commands through
 * Host, so its results do not depend on the project's own cipher or digest. ReferenceEncrypt takes
 * the key as hex, which ReferenceKeyHex derives from the password bytes.
 */
#include "tests/foundation/CryptTestKit.h"

#include <algorithm>
#include <cstring>

#include "foundation/CryptFile.h"
#include "tests/support/TestFiles.h"

Bytes RandomBytes(size_t n, uint32_t seed) {
    Bytes b(n);
    // Adding 1 gives seed 0 a start value of 1; a xorshift that starts at 0 would yield nothing
    // but zeros.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& c : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = uint8_t(x >> 11);
    }
    return b;
}

Bytes TextBytes(size_t n, uint32_t seed) {
    static const char* const words[] = {"objednávka ", "zákazník ", "sklad ", "faktura ", "Praha ", "1250 ",
                                        "Kč ",         "položka ",  "\r\n",    "návštěva ", "2014-05-03 "};
    Bytes b;
    b.reserve(n + 16);
    uint32_t x = seed | 1;
    while (b.size() < n) {
        x = x * 1103515245u + 12345u;
        // The low bits of this generator repeat after short cycles, so the word is picked from the
        // high half.
        const char* w = words[(x >> 16) % (sizeof words / sizeof *words)];
        b.insert(b.end(), w, w + strlen(w));
    }
    b.resize(n);
    return b;
}

bool WriteStream(const std::wstring& path, DWORD mode, const wchar_t* password, const Bytes& data,
                 const std::vector<size_t>& pieces) {
    CCryptFile stream;
    if (!stream.Open(path.c_str(), GENERIC_WRITE, mode, password)) return false;
    bool ok = true;
    for (size_t done = 0, i = 0; done < data.size(); ++i) {
        size_t piece = std::min(pieces[i % pieces.size()], data.size() - done);
        // After one short write ok stays false and no further Write is made; Close below still
        // runs, as it stands left of the &&.
        ok = ok && stream.Write(data.data() + done, DWORD(piece)) == piece;
        done += piece;
    }
    return stream.Close() == 1 && ok;
}

ReadResult ReadStream(const std::wstring& path, DWORD mode, const wchar_t* password, size_t piece) {
    ReadResult r;
    CCryptFile stream;
    if (!stream.Open(path.c_str(), GENERIC_READ, mode, password)) {
        r.failed = true;
        return r;
    }
    Bytes buffer(piece);
    for (;;) {
        DWORD n = stream.Read(buffer.data(), DWORD(piece));
        if (n == 0) break;
        r.data.insert(r.data.end(), buffer.begin(), buffer.begin() + n);
    }
    // Read gives 0 at the end and on failure alike, so the stream itself is asked which it was.
    r.failed = stream.Failed();
    r.closeResult = stream.Close();
    return r;
}

std::string Host(const std::string& commandLine) {
    std::string out;
    int code = RunHostCommand(commandLine, &out);
    // A failing command yields its exit code in place of its output, so a comparison with expected
    // text fails and shows the code.
    return code == 0 ? out : "<exit " + std::to_string(code) + ">";
}

std::string Quote(const std::wstring& windowsPath) { return "'" + UnixPathOf(windowsPath) + "'"; }

std::string ReferenceKeyHex(const std::string& passwordBytes) {
    const std::string hex = Hex(reinterpret_cast<const uint8_t*>(passwordBytes.data()), passwordBytes.size());
    // Passing the password as hex keeps bytes such as 0xED out of the shell's quoting and text
    // encoding.
    std::string out = Host("python3 -c 'import sys; sys.stdout.buffer.write(bytes.fromhex(\"" + hex + "\"))' | md5sum");
    return out.substr(0, 32);
}

std::vector<Bytes> ReferenceEncrypt(const std::vector<Bytes>& inputs, const std::string& keyHex) {
    // Full blocks enciphered on their own; a length that is a multiple of 8
    // leaves its last block clear, any other has its last 8 bytes enciphered
    // a second time.
    ScratchDir dir;
    // CAST5 lives in OpenSSL's legacy provider, and naming one provider stops the default one from
    // loading by itself, so both are named.
    const std::string ecb = "openssl enc -cast5-ecb -nopad -provider legacy -provider default -K " + keyHex;
    std::string script = "set -e";
    for (size_t i = 0; i < inputs.size(); ++i) {
        const size_t n = inputs[i].size();
        std::wstring in = dir.File(L"in" + std::to_wstring(i)), out = dir.File(L"out" + std::to_wstring(i));
        std::wstring mid = dir.File(L"mid" + std::to_wstring(i));
        WriteFileBytes(in, inputs[i].data(), n);
        const std::string I = Quote(in), O = Quote(out), M = Quote(mid);
        if (n <= 8) {
            script += "; cp " + I + " " + O;
        } else if (n % 8 == 0) {
            script += "; head -c " + std::to_string(n - 8) + " " + I + " | " + ecb + " > " + O + "; tail -c 8 " + I +
                      " >> " + O;
        } else {
            // For n = 20, 16 bytes are enciphered and 4 clear ones appended; then the first 12 are
            // kept and bytes 12 to 19 enciphered as one block.
            script += "; head -c " + std::to_string(n - n % 8) + " " + I + " | " + ecb + " > " + M + "; tail -c " +
                      std::to_string(n % 8) + " " + I + " >> " + M + "; head -c " + std::to_string(n - 8) + " " + M +
                      " > " + O + "; tail -c 8 " + M + " | " + ecb + " >> " + O;
        }
    }
    Host(script);
    std::vector<Bytes> outputs;
    for (size_t i = 0; i < inputs.size(); ++i) outputs.push_back(ReadFileBytes(dir.File(L"out" + std::to_wstring(i))));
    return outputs;
}
