/*
 * Runs the Windows-1250 bytes of the text through one MD5 pass and returns the digest as hex; null
 * counts as empty.
 */
#include "app/Password.h"

#include <string>

#include "foundation/Cp1250.h"
#include "foundation/Md5.h"

CString HashPassword(const wchar_t* text) {
    if (!text || !*text) return CString();
    const std::string bytes = cp1250::Narrow(text);
    Md5Context context;
    Md5Init(&context);
    Md5Update(&context, bytes.data(), bytes.size());
    uint8_t digest[16];
    Md5Final(digest, &context);
    return BytesToHexText(digest, 16);
}
