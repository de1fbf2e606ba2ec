// CAST-128 block cipher (RFC 2144) with a 128-bit key, and the archive's way
// of enciphering a buffer whose length is not a multiple of the block.
#pragma once
#include <cstddef>
#include <cstdint>

class CCast128 {
public:
    static constexpr size_t kBlock = 8;

    // The key is the MD5 digest of the password's characters, each taken by
    // its low 8 bits, as the central server derives it.
    explicit CCast128(const wchar_t* password);
    CCast128() = default;

    void SetKey(const uint8_t key[16]);
    void EncryptBlock(uint8_t block[8]) const;
    void DecryptBlock(uint8_t block[8]) const;

    // Every full block from the start on its own; then, for a length over 8
    // that is not a multiple of 8, the last 8 bytes (overlapping the last full
    // block) once more. Under 8 bytes nothing changes.
    void EncryptBuffer(uint8_t* bytes, size_t length) const;
    void DecryptBuffer(uint8_t* bytes, size_t length) const;
    // Whole blocks only (length a multiple of 8).
    void EncryptBlocks(uint8_t* bytes, size_t length) const;
    void DecryptBlocks(uint8_t* bytes, size_t length) const;

    static void PasswordKey(const wchar_t* password, uint8_t key[16]);

private:
    uint32_t m_mask[16] = {};
    uint8_t m_rotate[16] = {};
    int m_rounds = 16;
};
