// The one file stream every archive passes through: sequential, in one
// direction, optionally gzip-compressed (zlib) and optionally enciphered with
// CAST-128 under the MD5 of a password. The file carries no header of its own;
// a reader must be opened with the writer's mode and password.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include <zlib.h>

#include "foundation/Cast128.h"
#include "platform/ScopedWin.h"

class CCryptFile {
public:
    // Mode word: bits 0-7 the compression level (0 none, 1-9 zlib's levels,
    // 255 zlib's default), bits 8-15 the encryption byte (1 = CAST-128).
    static constexpr DWORD kModePlain = 0;
    static constexpr DWORD kModeEncrypted = 0x100;
    static constexpr DWORD kModeCompressedEncrypted = 0x1FF;
    static constexpr DWORD kWorkSize = 16384;

    CCryptFile() = default;
    ~CCryptFile();
    CCryptFile(const CCryptFile&) = delete;
    CCryptFile& operator=(const CCryptFile&) = delete;

    // access is GENERIC_WRITE (creates or truncates the file) or GENERIC_READ.
    // A null password switches encryption off. Returns 0 when the file cannot
    // be opened (or the mode is not one this stream knows).
    [[nodiscard]] int Open(const wchar_t* fileName, DWORD access, DWORD mode, const wchar_t* password);
    // Returns the count taken (0 on a reading or closed stream and after a
    // write has failed).
    DWORD Write(const void* bytes, DWORD count);
    // Returns the count delivered; 0 at the end, after damage, or when not
    // reading. Failed() tells damage from a clean end.
    DWORD Read(void* buffer, DWORD count);
    // Reads and checks whatever is left of the stream up to its proper end
    // (for gzip the CRC-32 and length too). A reader of a format that ends by
    // itself calls this before it reports success: true only when nothing of
    // the payload remained and the stream ended intact.
    [[nodiscard]] bool ReadToEnd();
    // Finishes and closes; 0 when not open, when a write failed (the
    // incomplete file is then removed) or when a read had failed. A reading
    // stream is first checked to its end, so damage beyond the bytes the
    // caller took is still reported.
    int Close();
    // Copies everything this stream delivers into a new plain file; false when
    // the output cannot be written or this stream turns out damaged (the
    // incomplete output is then removed).
    [[nodiscard]] bool CopyToFile(const wchar_t* outputFileName);

    // True after a write failed, or when reading met a damaged, truncated or
    // wrongly keyed stream instead of its proper end.
    bool Failed() const { return m_failed; }
    bool IsOpen() const { return m_file.IsValid(); }
    bool IsWriting() const { return IsOpen() && m_access == GENERIC_WRITE; }
    bool IsReading() const { return IsOpen() && m_access == GENERIC_READ; }
    uint64_t GetTotal() const { return m_total; }

private:
    bool Compressing() const { return (m_mode & 0xFF) != 0; }
    // Writes raw bytes to the file; a failure sticks.
    bool WriteRaw(const void* bytes, DWORD count);
    // Reads raw bytes; false on an error of the file.
    bool ReadRaw(void* bytes, DWORD count, DWORD* got);
    // Encryption layer: takes bytes in order (it may encipher them in place)
    // and writes all but the held-back tail.
    bool PutEncrypted(uint8_t* bytes, DWORD count);
    bool FlushEncryptedTail();
    // Decryption layer (or the plain file): up to count bytes of the
    // stream's payload; 0 at its end.
    DWORD GetDecrypted(uint8_t* out, DWORD count);
    // The next layer down of either direction.
    bool PutLower(uint8_t* bytes, DWORD count);
    DWORD GetLower(uint8_t* out, DWORD count);
    bool DrainDeflate(int flush);
    // Reads the rest of the payload without keeping it; the count of bytes
    // that were left, with m_failed set on damage.
    uint64_t SkipRest();
    void Release();

    ScopedFile m_file;
    std::wstring m_path;
    DWORD m_access = 0;
    DWORD m_mode = 0;
    uint64_t m_total = 0;
    bool m_failed = false;
    bool m_ended = false;  // reading reached the gzip stream's end
    bool m_zlibActive = false;
    z_stream m_zlib = {};
    std::unique_ptr<uint8_t[]> m_work;
    std::unique_ptr<CCast128> m_cipher;

    // Writing: bytes given to the encryption layer so far, and the tail held back.
    uint64_t m_encryptedIn = 0;
    uint8_t m_carry[16] = {};
    DWORD m_carryLength = 0;
    // Reading: the file's size, the raw bytes consumed, and deciphered bytes not taken yet.
    uint64_t m_fileSize = 0;
    uint64_t m_rawRead = 0;
    uint8_t m_pending[16] = {};
    DWORD m_pendingStart = 0;
    DWORD m_pendingEnd = 0;
};
