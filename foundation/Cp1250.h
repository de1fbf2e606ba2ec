// The one fixed Windows-1250 table through which every 8-bit text of the
// program passes (table fields, text files, class names, registry parts, the
// wire); the system code page is never used.
#pragma once
#include <cstddef>
#include <string>

namespace cp1250 {

// The table's upper half: the UTF-16 unit of each byte 0x80-0xFF.
extern const wchar_t kHighHalf[128];

// Byte to UTF-16. 0x80 and the unassigned bytes give U+FFFE. Inline, because
// every table field read decodes through it byte by byte.
inline wchar_t Widen(unsigned char byte) { return byte < 0x80 ? byte : kHighHalf[byte - 0x80]; }

// UTF-16 to byte: the first byte whose table entry is the unit. A unit the
// table lacks keeps its low 8 bits when those are 0x80 or more (the euro sign
// becomes 0xAC, U+FFFE 0x80), else becomes '?': it must never turn into a
// separator, a quote, CR or LF.
unsigned char Narrow(wchar_t unit);

// The byte whose table entry is the unit (a unit below 0x80 is its own
// byte), or -1 when the table lacks the unit.
int TableByte(wchar_t unit);

// Narrows count units (count < 0: up to the terminator) into out, which must
// hold count bytes; returns the number of bytes written (no terminator).
size_t NarrowInto(const wchar_t* text, ptrdiff_t count, char* out);

std::string Narrow(const wchar_t* text, ptrdiff_t count = -1);
std::wstring Widen(const char* text, ptrdiff_t count = -1);

}  // namespace cp1250
