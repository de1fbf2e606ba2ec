/*
 * Turns a password or a 16-byte key into round keys and runs an 8-byte block cipher over single
 * blocks, runs of blocks or a whole buffer. The key goes as four big-endian words into a KeyState,
 * whose two passes yield sixteen masks and sixteen rotations; the object keeps these and the block
 * methods just read them. So SetKey or the password constructor has to come before any encryption.
 * Decryption mirrors encryption on both levels: the rounds run backwards, and so do the steps of
 * the buffer methods.
 */
#include "foundation/Cast128.h"

#include <cstring>

#include "foundation/Md5.h"

namespace {

#include "foundation/Cast128Sboxes.inc"

// The rounds look up S1 to S4, the key schedule S5 to S8. Exchanging two tables changes the
// ciphertext without any error showing.
const uint32_t* const S1 = kCastS[0];
const uint32_t* const S2 = kCastS[1];
const uint32_t* const S3 = kCastS[2];
const uint32_t* const S4 = kCastS[3];
const uint32_t* const S5 = kCastS[4];
const uint32_t* const S6 = kCastS[5];
const uint32_t* const S7 = kCastS[6];
const uint32_t* const S8 = kCastS[7];

// Zero is a case of its own because shifting a 32-bit value by 32 is undefined, and a subkey whose
// low five bits are clear does ask for it.
inline uint32_t RotateLeft(uint32_t x, unsigned n) {
    n &= 31;
    return n ? (x << n) | (x >> (32 - n)) : x;
}

// Bytes 01 23 45 67 load as 0x01234567 on any host. The casts come before the shifts because a
// uint8_t is promoted to a signed int, where a high bit shifted by 24 would land in the sign.
inline uint32_t LoadBig(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline void StoreBig(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// The three round functions; the byte a of I is its most significant one.
inline uint32_t F1(uint32_t d, uint32_t km, unsigned kr) {
    // Sums and differences wrap modulo 2^32. The parentheses matter, since + and - bind tighter
    // than ^ and the three functions differ in the order of these operations.
    uint32_t i = RotateLeft(km + d, kr);
    return ((S1[i >> 24] ^ S2[(i >> 16) & 255]) - S3[(i >> 8) & 255]) + S4[i & 255];
}
inline uint32_t F2(uint32_t d, uint32_t km, unsigned kr) {
    uint32_t i = RotateLeft(km ^ d, kr);
    return ((S1[i >> 24] - S2[(i >> 16) & 255]) + S3[(i >> 8) & 255]) ^ S4[i & 255];
}
inline uint32_t F3(uint32_t d, uint32_t km, unsigned kr) {
    uint32_t i = RotateLeft(km - d, kr);
    return ((S1[i >> 24] + S2[(i >> 16) & 255]) ^ S3[(i >> 8) & 255]) - S4[i & 255];
}

// The key schedule works on two 16-byte registers x and z, addressed by byte
// (byte 0 the most significant of word 0).
struct KeyState {
    uint32_t x[4], z[4];
    // Byte i lies in word i / 4: X(0xD) takes word 3 and shifts it right by 24 - 8 * 1 = 16.
    uint8_t X(int i) const { return uint8_t(x[i >> 2] >> (24 - 8 * (i & 3))); }
    uint8_t Z(int i) const { return uint8_t(z[i >> 2] >> (24 - 8 * (i & 3))); }

    void XToZ() {
        // These four lines cannot be reordered: z[1] is looked up through bytes 0 to 3 of the z[0]
        // just written, z[2] through the new z[1], and z[3] through the new z[2].
        z[0] = x[0] ^ S5[X(0xD)] ^ S6[X(0xF)] ^ S7[X(0xC)] ^ S8[X(0xE)] ^ S7[X(0x8)];
        z[1] = x[2] ^ S5[Z(0x0)] ^ S6[Z(0x2)] ^ S7[Z(0x1)] ^ S8[Z(0x3)] ^ S8[X(0xA)];
        z[2] = x[3] ^ S5[Z(0x7)] ^ S6[Z(0x6)] ^ S7[Z(0x5)] ^ S8[Z(0x4)] ^ S5[X(0x9)];
        z[3] = x[1] ^ S5[Z(0xA)] ^ S6[Z(0x9)] ^ S7[Z(0xB)] ^ S8[Z(0x8)] ^ S6[X(0xB)];
    }
    void ZToX() {
        // The same chain the other way: each new x word feeds the next one, while z stays as it
        // is.
        x[0] = z[2] ^ S5[Z(0x5)] ^ S6[Z(0x7)] ^ S7[Z(0x4)] ^ S8[Z(0x6)] ^ S7[Z(0x0)];
        x[1] = z[0] ^ S5[X(0x0)] ^ S6[X(0x2)] ^ S7[X(0x1)] ^ S8[X(0x3)] ^ S8[Z(0x2)];
        x[2] = z[1] ^ S5[X(0x7)] ^ S6[X(0x6)] ^ S7[X(0x5)] ^ S8[X(0x4)] ^ S5[Z(0x1)];
        x[3] = z[3] ^ S5[X(0xA)] ^ S6[X(0x9)] ^ S7[X(0xB)] ^ S8[X(0x8)] ^ S6[Z(0x3)];
    }
    // Sixteen subkeys K[0..15] from one pass of the schedule.
    void Pass(uint32_t* k) {
        // A register is refilled before each group of four subkeys. x ends up changed, so a second
        // call continues the schedule instead of repeating it.
        XToZ();
        k[0] = S5[Z(0x8)] ^ S6[Z(0x9)] ^ S7[Z(0x7)] ^ S8[Z(0x6)] ^ S5[Z(0x2)];
        k[1] = S5[Z(0xA)] ^ S6[Z(0xB)] ^ S7[Z(0x5)] ^ S8[Z(0x4)] ^ S6[Z(0x6)];
        k[2] = S5[Z(0xC)] ^ S6[Z(0xD)] ^ S7[Z(0x3)] ^ S8[Z(0x2)] ^ S7[Z(0x9)];
        k[3] = S5[Z(0xE)] ^ S6[Z(0xF)] ^ S7[Z(0x1)] ^ S8[Z(0x0)] ^ S8[Z(0xC)];
        ZToX();
        k[4] = S5[X(0x3)] ^ S6[X(0x2)] ^ S7[X(0xC)] ^ S8[X(0xD)] ^ S5[X(0x8)];
        k[5] = S5[X(0x1)] ^ S6[X(0x0)] ^ S7[X(0xE)] ^ S8[X(0xF)] ^ S6[X(0xD)];
        k[6] = S5[X(0x7)] ^ S6[X(0x6)] ^ S7[X(0x8)] ^ S8[X(0x9)] ^ S7[X(0x3)];
        k[7] = S5[X(0x5)] ^ S6[X(0x4)] ^ S7[X(0xA)] ^ S8[X(0xB)] ^ S8[X(0x7)];
        XToZ();
        k[8] = S5[Z(0x3)] ^ S6[Z(0x2)] ^ S7[Z(0xC)] ^ S8[Z(0xD)] ^ S5[Z(0x9)];
        k[9] = S5[Z(0x1)] ^ S6[Z(0x0)] ^ S7[Z(0xE)] ^ S8[Z(0xF)] ^ S6[Z(0xC)];
        k[10] = S5[Z(0x7)] ^ S6[Z(0x6)] ^ S7[Z(0x8)] ^ S8[Z(0x9)] ^ S7[Z(0x2)];
        k[11] = S5[Z(0x5)] ^ S6[Z(0x4)] ^ S7[Z(0xA)] ^ S8[Z(0xB)] ^ S8[Z(0x6)];
        ZToX();
        k[12] = S5[X(0x8)] ^ S6[X(0x9)] ^ S7[X(0x7)] ^ S8[X(0x6)] ^ S5[X(0x3)];
        k[13] = S5[X(0xA)] ^ S6[X(0xB)] ^ S7[X(0x5)] ^ S8[X(0x4)] ^ S6[X(0x7)];
        k[14] = S5[X(0xC)] ^ S6[X(0xD)] ^ S7[X(0x3)] ^ S8[X(0x2)] ^ S7[X(0x8)];
        k[15] = S5[X(0xE)] ^ S6[X(0xF)] ^ S7[X(0x1)] ^ S8[X(0x0)] ^ S8[X(0xD)];
    }
};

}  // namespace

// A null password counts as an empty one. Only the low byte of a character is hashed, so U+0141
// and 'A' (0x41) give the same key.
void CCast128::PasswordKey(const wchar_t* password, uint8_t key[16]) {
    Md5Context ctx;
    Md5Init(&ctx);
    uint8_t chunk[64];
    size_t used = 0;
    for (const wchar_t* p = password ? password : L""; *p; ++p) {
        chunk[used++] = uint8_t(*p);
        if (used == sizeof chunk) {
            Md5Update(&ctx, chunk, used);
            used = 0;
        }
    }
    // Hands over what is left after the last full chunk, which is zero bytes for an empty password
    // or one of exactly 64 characters.
    Md5Update(&ctx, chunk, used);
    Md5Final(key, &ctx);
    std::memset(chunk, 0, sizeof chunk);
}

CCast128::CCast128(const wchar_t* password) {
    uint8_t key[16];
    PasswordKey(password, key);
    SetKey(key);
    std::memset(key, 0, sizeof key);
}

void CCast128::SetKey(const uint8_t key[16]) {
    KeyState s;
    for (int i = 0; i < 4; ++i) s.x[i] = LoadBig(key + 4 * i);
    uint32_t k[32];
    // Both passes share one state, so the masks must be taken from the first and the rotations
    // from the second.
    s.Pass(k);
    s.Pass(k + 16);
    for (int i = 0; i < 16; ++i) {
        m_mask[i] = k[i];
        // A rotation uses five bits of its subkey: 0x2B becomes 11.
        m_rotate[i] = uint8_t(k[16 + i] & 31);
    }
    m_rounds = 16;
    std::memset(&s, 0, sizeof s);
    std::memset(k, 0, sizeof k);
}

// The halves are not exchanged after each round; instead the rounds update l and r in turn, each
// from the other.
void CCast128::EncryptBlock(uint8_t block[8]) const {
    uint32_t l = LoadBig(block), r = LoadBig(block + 4);
    const uint32_t* km = m_mask;
    const uint8_t* kr = m_rotate;
    // Rounds 1, 4, 7, 10, 13, 16 use f1; 2, 5, 8, 11, 14 f2; 3, 6, 9, 12, 15 f3.
    l ^= F1(r, km[0], kr[0]);
    r ^= F2(l, km[1], kr[1]);
    l ^= F3(r, km[2], kr[2]);
    r ^= F1(l, km[3], kr[3]);
    l ^= F2(r, km[4], kr[4]);
    r ^= F3(l, km[5], kr[5]);
    l ^= F1(r, km[6], kr[6]);
    r ^= F2(l, km[7], kr[7]);
    l ^= F3(r, km[8], kr[8]);
    r ^= F1(l, km[9], kr[9]);
    l ^= F2(r, km[10], kr[10]);
    r ^= F3(l, km[11], kr[11]);
    l ^= F1(r, km[12], kr[12]);
    r ^= F2(l, km[13], kr[13]);
    l ^= F3(r, km[14], kr[14]);
    r ^= F1(l, km[15], kr[15]);
    // The halves go out exchanged, which lets DecryptBlock load them in the usual order and run
    // the same alternation.
    StoreBig(block, r);
    StoreBig(block + 4, l);
}

void CCast128::DecryptBlock(uint8_t block[8]) const {
    uint32_t l = LoadBig(block), r = LoadBig(block + 4);
    const uint32_t* km = m_mask;
    const uint8_t* kr = m_rotate;
    // The function belongs to the key index, not to the position: index 15 used F1 when
    // encrypting, so it comes first here with F1, then 14 with F3 and 13 with F2.
    l ^= F1(r, km[15], kr[15]);
    r ^= F3(l, km[14], kr[14]);
    l ^= F2(r, km[13], kr[13]);
    r ^= F1(l, km[12], kr[12]);
    l ^= F3(r, km[11], kr[11]);
    r ^= F2(l, km[10], kr[10]);
    l ^= F1(r, km[9], kr[9]);
    r ^= F3(l, km[8], kr[8]);
    l ^= F2(r, km[7], kr[7]);
    r ^= F1(l, km[6], kr[6]);
    l ^= F3(r, km[5], kr[5]);
    r ^= F2(l, km[4], kr[4]);
    l ^= F1(r, km[3], kr[3]);
    r ^= F3(l, km[2], kr[2]);
    l ^= F2(r, km[1], kr[1]);
    r ^= F1(l, km[0], kr[0]);
    StoreBig(block, r);
    StoreBig(block + 4, l);
}

// Blocks do not affect each other, and a tail shorter than a block is left alone. Writing the test
// as i + kBlock <= length keeps short lengths from wrapping below zero.
void CCast128::EncryptBlocks(uint8_t* bytes, size_t length) const {
    for (size_t i = 0; i + kBlock <= length; i += kBlock) EncryptBlock(bytes + i);
}

void CCast128::DecryptBlocks(uint8_t* bytes, size_t length) const {
    for (size_t i = 0; i + kBlock <= length; i += kBlock) DecryptBlock(bytes + i);
}

void CCast128::EncryptBuffer(uint8_t* bytes, size_t length) const {
    EncryptBlocks(bytes, length);
    // With 13 bytes, block 0..7 is enciphered first, then 5..12, so bytes 5..7 go through twice.
    if (length > kBlock && length % kBlock) EncryptBlock(bytes + length - kBlock);
}

void CCast128::DecryptBuffer(uint8_t* bytes, size_t length) const {
    // The overlapping block was enciphered last and must be undone first; until then the last full
    // block does not hold its own ciphertext.
    if (length > kBlock && length % kBlock) DecryptBlock(bytes + length - kBlock);
    DecryptBlocks(bytes, length);
}
