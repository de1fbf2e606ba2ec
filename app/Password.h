// Passwords are kept only as their hash: 32 lower-case hexadecimal digits of
// the MD5 digest of the Windows-1250 bytes of the text. The user table and
// the configuration's fallback accounts store it in this form, so it cannot change.
#pragma once
#include "foundation/String.h"

// "" for the empty text (no password), else the hash.
CString HashPassword(const wchar_t* text);
