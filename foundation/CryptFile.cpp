/*
 * Moves bytes in one direction between a caller and a file through up to two layers, gzip on top
 * and CAST-128 below. Writing passes from Write through deflate and PutLower to the file; reading
 * comes up through GetLower and inflate, so data is compressed before it is enciphered. The first
 * error sets m_failed, which stops further transfer and stays readable after Close. Open comes
 * first, and Close must end a writer, because the last compressed bytes and the held-back tail
 * leave only there.
 */
#include "foundation/CryptFile.h"

#include <algorithm>
#include <cstring>

#include "foundation/Seams.h"

namespace {

// The encryption layer holds back the last bytes of what it has been given:
// all of them up to 8, else 8 plus the remainder modulo 8, so that at the
// end it knows how the stream's final bytes are to be enciphered.
inline uint64_t TailLength(uint64_t total) { return total <= 8 ? total : 8 + total % 8; }
// A multiple of 8 that never shrinks as the total grows: 15 bytes give 0, 16 give 8, 20 give 8
// with a tail of 12.
inline uint64_t BodyLength(uint64_t total) { return total - TailLength(total); }

}  // namespace

CCryptFile::~CCryptFile() { (void)Close(); }

int CCryptFile::Open(const wchar_t* fileName, DWORD access, DWORD mode, const wchar_t* password) {
    if (IsOpen()) (void)Close();
    // Without a password only the encryption byte is cleared and the compression level stays:
    // 0x1FF becomes 0xFF.
    if (!password) mode &= ~DWORD(0xFF00);
    const DWORD level = mode & 0xFF;
    if ((access != GENERIC_WRITE && access != GENERIC_READ) || (level > 9 && level != 255) || !fileName) return 0;

    m_mode = mode;
    m_total = 0;
    m_failed = false;
    m_ended = false;
    m_encryptedIn = 0;
    m_carryLength = 0;
    m_rawRead = 0;
    m_fileSize = 0;
    m_pendingStart = m_pendingEnd = 0;
    if (mode != 0) {
        m_work.reset(new (std::nothrow) uint8_t[kWorkSize]());
        if (!m_work) return 0;
    }

    const bool writing = access == GENERIC_WRITE;
    m_file.Reset(CreateFileW(fileName, access, 0, nullptr, writing ? CREATE_ALWAYS : OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | (writing ? 0 : FILE_FLAG_SEQUENTIAL_SCAN), nullptr));
    if (!m_file) {
        Release();
        return 0;
    }
    m_access = access;
    m_path = fileName;
    if (!writing) {
        LARGE_INTEGER size;
        if (!GetFileSizeEx(m_file.Get(), &size)) {
            Release();
            return 0;
        }
        // GetDecrypted needs the size in advance to know where the whole blocks end and the tail
        // begins.
        m_fileSize = uint64_t(size.QuadPart);
    }
    if (((mode >> 8) & 0xFF) == 1) m_cipher = std::make_unique<CCast128>(password);

    if (level != 0) {
        m_zlib = {};
        int rc;
        if (writing) {
            // Window bits 31 are zlib's largest window, 15, plus 16 for the gzip wrapper; the
            // reader passes the same value and so expects that wrapper.
            rc = deflateInit2(&m_zlib, level == 255 ? Z_DEFAULT_COMPRESSION : int(level), Z_DEFLATED, 31, 8,
                              Z_DEFAULT_STRATEGY);
            m_zlib.next_out = m_work.get();
            m_zlib.avail_out = kWorkSize;
        } else {
            rc = inflateInit2(&m_zlib, 31);
            m_zlib.next_in = m_work.get();
            m_zlib.avail_in = 0;
        }
        if (rc != Z_OK) {
            Release();
            if (writing) DeleteFileW(fileName);
            return 0;
        }
        m_zlibActive = true;
    }
    return 1;
}

// m_access is cleared last because it selects deflateEnd or inflateEnd. m_total and m_failed are
// left alone, so GetTotal and Failed still answer after Close.
void CCryptFile::Release() {
    if (m_zlibActive) {
        if (m_access == GENERIC_WRITE) deflateEnd(&m_zlib);
        else inflateEnd(&m_zlib);
        m_zlibActive = false;
    }
    m_cipher.reset();
    m_work.reset();
    std::memset(m_carry, 0, sizeof m_carry);
    std::memset(m_pending, 0, sizeof m_pending);
    m_file.Reset();
    m_access = 0;
}

bool CCryptFile::WriteRaw(const void* bytes, DWORD count) {
    if (m_failed) return false;
    DWORD put = 0;
    if (count && (!seams::WriteFileData(m_file.Get(), bytes, count, &put) || put != count)) m_failed = true;
    return !m_failed;
}

// The end of the file is not an error: the result is true with *got below count, so callers
// needing an exact amount compare *got.
bool CCryptFile::ReadRaw(void* bytes, DWORD count, DWORD* got) {
    *got = 0;
    uint8_t* out = static_cast<uint8_t*>(bytes);
    while (*got < count) {
        DWORD n = 0;
        if (!ReadFile(m_file.Get(), out + *got, count - *got, &n, nullptr)) return false;
        if (n == 0) break;
        *got += n;
    }
    return true;
}

// Writes as many bytes as the body has grown by. With 12 bytes held at the start of a stream and
// 10 more given, the total goes from 12 to 22 and the body from 0 to 8: 8 held bytes go out, 4
// stay, and the 10 join them for a tail of 14.
bool CCryptFile::PutEncrypted(uint8_t* bytes, DWORD count) {
    const uint64_t before = m_encryptedIn;
    m_encryptedIn += count;
    DWORD emit = DWORD(BodyLength(m_encryptedIn) - BodyLength(before));  // a multiple of 8
    DWORD carry = m_carryLength;
    if (emit <= carry) {
        // Everything leaving the tail is already in it.
        m_cipher->EncryptBlocks(m_carry, emit);
        bool ok = WriteRaw(m_carry, emit);
        std::memmove(m_carry, m_carry + emit, carry - emit);
        std::memcpy(m_carry + carry - emit, bytes, count);
        m_carryLength = carry - emit + count;
        return ok;
    }
    // Complete the carry's last block from the input, write the carry's
    // blocks, then the input's own blocks in place; keep the new tail.
    DWORD taken = 0;
    if (carry) {
        // A tail of at most 15 grows to 16, the size of m_carry. With 12 held and 100 given, emit
        // is 104: 4 input bytes complete the 16, 88 are enciphered in place, and 8 remain as the
        // new tail.
        taken = (8 - carry % 8) % 8;
        std::memcpy(m_carry + carry, bytes, taken);
        carry += taken;
        m_cipher->EncryptBlocks(m_carry, carry);
        if (!WriteRaw(m_carry, carry)) return false;
    }
    DWORD body = emit - carry;
    m_cipher->EncryptBlocks(bytes + taken, body);
    if (!WriteRaw(bytes + taken, body)) return false;
    m_carryLength = count - taken - body;
    std::memcpy(m_carry, bytes + taken + body, m_carryLength);
    return true;
}

bool CCryptFile::FlushEncryptedTail() {
    if (m_carryLength > 8) {
        // Two overlapping blocks cover 9 to 15 bytes without padding: for 12 bytes, 0 to 7 first,
        // then 4 to 11. The file keeps the payload's length, and the reader must undo the steps in
        // reverse order.
        m_cipher->EncryptBlock(m_carry);
        m_cipher->EncryptBlock(m_carry + m_carryLength - 8);
    }
    bool ok = WriteRaw(m_carry, m_carryLength);
    m_carryLength = 0;
    return ok;
}

bool CCryptFile::PutLower(uint8_t* bytes, DWORD count) {
    return m_cipher ? PutEncrypted(bytes, count) : WriteRaw(bytes, count);
}

// Leftovers in m_pending are served first. A request for 20 bytes in the middle of the body, with
// nothing pending, deciphers 16 straight into out, then reads one block into m_pending, hands over
// 4 bytes and keeps 4 for the next call.
DWORD CCryptFile::GetDecrypted(uint8_t* out, DWORD count) {
    DWORD delivered = 0;
    auto fromPending = [&] {
        DWORD n = std::min(count - delivered, m_pendingEnd - m_pendingStart);
        std::memcpy(out + delivered, m_pending + m_pendingStart, n);
        m_pendingStart += n;
        delivered += n;
    };
    fromPending();
    const uint64_t bodyEnd = BodyLength(m_fileSize);
    while (delivered < count && !m_failed) {
        DWORD got = 0;
        if (m_rawRead < bodyEnd) {
            DWORD want = count - delivered;
            if (want >= 8) {
                DWORD n = DWORD(std::min<uint64_t>(want, bodyEnd - m_rawRead)) & ~DWORD(7);
                if (!ReadRaw(out + delivered, n, &got) || got != n) break;
                m_cipher->DecryptBlocks(out + delivered, n);
                delivered += n;
                m_rawRead += n;
            } else {
                if (!ReadRaw(m_pending, 8, &got) || got != 8) break;
                m_cipher->DecryptBlock(m_pending);
                m_pendingStart = 0;
                m_pendingEnd = 8;
                m_rawRead += 8;
                fromPending();
            }
        } else if (m_rawRead < m_fileSize) {
            // The final tail, enciphered the way the writer closed it.
            DWORD tail = DWORD(m_fileSize - m_rawRead);
            if (!ReadRaw(m_pending, tail, &got) || got != tail) break;
            if (tail > 8) {
                m_cipher->DecryptBlock(m_pending + tail - 8);
                m_cipher->DecryptBlock(m_pending);
            }
            m_pendingStart = 0;
            m_pendingEnd = tail;
            m_rawRead += tail;
            fromPending();
        } else {
            return delivered;  // the clean end
        }
    }
    if (delivered < count) m_failed = true;  // the file is shorter than it was or cannot be read
    return delivered;
}

DWORD CCryptFile::GetLower(uint8_t* out, DWORD count) {
    if (m_cipher) return GetDecrypted(out, count);
    DWORD got = 0;
    if (!ReadRaw(out, count, &got)) m_failed = true;
    return got;
}

DWORD CCryptFile::Write(const void* bytes, DWORD count) {
    if (!IsWriting() || m_failed) return 0;
    m_total += count;
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    if (!Compressing()) {
        if (!m_cipher) {
            DWORD put = 0;
            if (count && (!seams::WriteFileData(m_file.Get(), in, count, &put) || put != count)) m_failed = true;
            return put;
        }
        // The cipher works in place: copy so the caller's bytes stay as they are.
        for (DWORD done = 0; done < count;) {
            DWORD piece = std::min(count - done, kWorkSize);
            std::memcpy(m_work.get(), in + done, piece);
            if (!PutEncrypted(m_work.get(), piece)) return 0;
            done += piece;
        }
        return count;
    }
    // The cast is there because next_in is not const; deflate only reads it. Output collects in
    // m_work until that is full, so a returned count means accepted, and a file error may show
    // only in a later Write or in Close.
    m_zlib.next_in = const_cast<Bytef*>(in);
    m_zlib.avail_in = count;
    while (m_zlib.avail_in > 0) {
        int rc = deflate(&m_zlib, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            m_failed = true;
            return 0;
        }
        if (m_zlib.avail_out == 0) {
            if (!PutLower(m_work.get(), kWorkSize)) return 0;
            m_zlib.next_out = m_work.get();
            m_zlib.avail_out = kWorkSize;
        }
    }
    return count;
}

// Runs until Z_STREAM_END, which deflate returns only under Z_FINISH, so that is the flush value
// it needs.
bool CCryptFile::DrainDeflate(int flush) {
    for (;;) {
        int rc = deflate(&m_zlib, flush);
        if (rc != Z_OK && rc != Z_BUF_ERROR && rc != Z_STREAM_END) {
            m_failed = true;
            return false;
        }
        DWORD produced = kWorkSize - m_zlib.avail_out;
        if (m_zlib.avail_out == 0 || rc == Z_STREAM_END) {
            if (produced && !PutLower(m_work.get(), produced)) return false;
            m_zlib.next_out = m_work.get();
            m_zlib.avail_out = kWorkSize;
        }
        if (rc == Z_STREAM_END) return true;
    }
}

// On damage reported by inflate the result is 0 even if bytes already reached the buffer. When the
// file ends too early, the bytes obtained are still returned with m_failed set, so callers check
// Failed.
DWORD CCryptFile::Read(void* buffer, DWORD count) {
    if (!IsReading() || m_failed || m_ended || count == 0) return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (!Compressing()) {
        DWORD n = GetLower(out, count);
        m_total += n;
        return n;
    }
    m_zlib.next_out = out;
    m_zlib.avail_out = count;
    while (m_zlib.avail_out > 0) {
        if (m_zlib.avail_in == 0) {
            DWORD n = GetLower(m_work.get(), kWorkSize);
            if (n == 0) {
                m_failed = true;  // the file ended inside the gzip stream
                break;
            }
            m_zlib.next_in = m_work.get();
            m_zlib.avail_in = n;
        }
        int rc = inflate(&m_zlib, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            m_ended = true;
            break;
        }
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && m_zlib.avail_in == 0)) {
            m_failed = true;  // damaged, or read with the wrong key
            return 0;
        }
    }
    DWORD n = count - m_zlib.avail_out;
    m_total += n;
    return n;
}

uint64_t CCryptFile::SkipRest() {
    uint8_t scratch[4096];
    uint64_t skipped = 0;
    for (;;) {
        DWORD n = Read(scratch, sizeof scratch);
        if (n == 0) break;
        skipped += n;
    }
    // Bytes in the file past the gzip stream's end are not part of any
    // archive this program or the server writes.
    if (Compressing() && m_ended && !m_failed) {
        uint8_t extra;
        // Surplus can sit in two places, in input already fetched but not used by inflate and in
        // the file itself.
        if (m_zlib.avail_in != 0 || GetLower(&extra, 1) != 0) m_failed = true;
    }
    return skipped;
}

bool CCryptFile::ReadToEnd() {
    if (!IsReading()) return false;
    // Leftover payload sticks as a failure, so a later Close returns 0 too. Close itself ignores
    // the count, which lets a caller stop early.
    if (SkipRest() != 0) m_failed = true;
    return !m_failed;
}

int CCryptFile::Close() {
    if (!IsOpen()) return 0;
    // Only a gzip stream can tell damage past what was read (its CRC and
    // length); without compression the rest carries no check worth reading.
    if (m_access == GENERIC_READ && Compressing() && !m_failed) (void)SkipRest();
    if (m_access == GENERIC_WRITE) {
        // The order matters: finishing deflate still sends bytes through the cipher, and the tail
        // can be closed only after the last of them.
        if (m_zlibActive && !m_failed) (void)DrainDeflate(Z_FINISH);
        if (m_cipher && !m_failed) (void)FlushEncryptedTail();
    }
    const bool writing = m_access == GENERIC_WRITE;
    // Taken out of m_file so that CloseHandle's result can be seen. Deletion comes after it, as
    // the file was opened without sharing.
    HANDLE h = m_file.Release();
    Release();
    bool ok = CloseHandle(h) && !m_failed;
    if (writing && m_failed) DeleteFileW(m_path.c_str());
    return ok ? 1 : 0;
}

bool CCryptFile::CopyToFile(const wchar_t* outputFileName) {
    CCryptFile output;
    if (!output.Open(outputFileName, GENERIC_WRITE, kModePlain, nullptr)) return false;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kWorkSize]);
    bool ok = buffer != nullptr;
    while (ok) {
        // Copying starts where this stream stands. A count of 0 means the end or damage, which the
        // m_failed test after the loop tells apart.
        DWORD n = Read(buffer.get(), kWorkSize);
        if (n == 0) break;
        ok = output.Write(buffer.get(), n) == n;
    }
    ok = ok && !m_failed;
    if (!ok) output.m_failed = true;  // Close then removes the incomplete copy
    return output.Close() != 0 && ok;
}
