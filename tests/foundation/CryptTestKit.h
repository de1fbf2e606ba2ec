// Helpers shared by the archive stream and package tests: deterministic
// data, streams written and read in chosen pieces, and the outside
// references (openssl, gzip, md5sum) run on the host.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/HexText.h"

using Bytes = std::vector<uint8_t>;

// Reproducible bytes: random-looking (incompressible) or text-like.
Bytes RandomBytes(size_t n, uint32_t seed);
Bytes TextBytes(size_t n, uint32_t seed);

// Writes data through a stream in pieces cycling through the given sizes.
bool WriteStream(const std::wstring& path, DWORD mode, const wchar_t* password, const Bytes& data,
                 const std::vector<size_t>& pieces);
struct ReadResult {
    Bytes data;
    bool failed = false;
    int closeResult = 0;
};
ReadResult ReadStream(const std::wstring& path, DWORD mode, const wchar_t* password, size_t piece);

// Runs a host command line; the standard output, or "<exit N>" on failure.
std::string Host(const std::string& commandLine);
std::string Quote(const std::wstring& windowsPath);  // the Unix path, shell-quoted

// The key openssl is given: md5sum of the password's low bytes, as hex.
std::string ReferenceKeyHex(const std::string& passwordBytes);
// The archive's enciphered form of each input, built from openssl's
// CAST5-ECB (all in one host command: starting one costs a good part of a second).
std::vector<Bytes> ReferenceEncrypt(const std::vector<Bytes>& inputs, const std::string& keyHex);
