// CString: the program's one string type, UTF-16 with its own buffer (copies
// never share). Capacity grows to exactly what is needed; GetBuffer is the
// single allocator. A string without a buffer reads as the empty text.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "foundation/Object.h"

class CString : public CObject {
    DECLARE_CLASS_RECORD()
public:
    CString() { StampClassRecord(); }
    CString(const CString& other);
    CString(CString&& other) noexcept;
    // count < 0 takes the whole zero-terminated text; 0 or more copies exactly that many units.
    explicit CString(const wchar_t* text, int count = -1);
    ~CString() override;

    CString& operator=(const CString& other) { AssignString(other); return *this; }
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const wchar_t* text) { AssignText(text); return *this; }

    // 8-bit text through the Windows-1250 table; length < 0 means up to the terminator.
    static CString FromAnsi(const char* text, int length = -1);

    // Null gives the empty text with a buffer.
    void AssignText(const wchar_t* text);
    void AssignString(const CString& other);
    // Uses the caller's buffer unchanged and never frees it.
    void AttachExternal(wchar_t* buffer);

    // Room for n units plus the terminator, text kept; null when out of memory
    // (the string is then empty without buffer).
    wchar_t* GetBuffer(int n);
    // length = n, or the zero-terminated length for -1.
    void ReleaseBuffer(int n = -1);
    void Empty();

    const wchar_t* Text() const { return m_buffer ? m_buffer : L""; }
    const wchar_t* Buffer() const { return m_buffer; }  // may be null
    wchar_t* Buffer() { return m_buffer; }
    int Length() const { return m_length; }
    int Capacity() const { return m_capacity; }
    bool IsEmpty() const { return m_length == 0; }
    bool IsNotOwned() const { return m_notOwned; }
    wchar_t operator[](int i) const { return m_buffer[i]; }

    void AppendText(const wchar_t* text);
    void AppendText(const wchar_t* text, int count);
    void AppendChar(wchar_t ch) { AppendText(&ch, 1); }
    void AppendString(const CString& s) { AppendText(s.Text(), s.Length()); }
    // 7-bit text only: each byte becomes the unit of the same value.
    void AppendAscii(const char* text);
    // "\" unless empty or already ending with "\", then the name.
    void AppendPathAscii(const char* name);

    static CString ConcatText(const CString& s, const wchar_t* text);
    static CString ConcatAscii(const CString& s, const char* text);
    static CString ConcatPath(const CString& path, const wchar_t* name);

    // Before the unit at pos; negative inserts at the front, beyond the end appends.
    void Insert(int pos, const wchar_t* text);
    void SetSpaces(int n);
    void PadLeft(int n);
    void SetUInt64(uint64_t value);

    // wvsprintfW into a 1024-unit work buffer: at most 1023 units. A null
    // format formats the string's own text (for string-table texts only).
    void Format(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);
    // String-table entry id of module, at most 1023 units; missing gives "". Returns the length.
    int LoadResourceText(HINSTANCE module, UINT id);

    int Find(const wchar_t* text, int start = 0) const;
    int FindChar(wchar_t ch, int start = 0) const;
    bool Equals(const wchar_t* text) const;
    bool DiffersFrom(const wchar_t* text) const { return !Equals(text); }

    void TrimLeft();
    void TrimRight();
    void TrimNumber();
    void Truncate(int n);
    void KeepRight(int n);
    void RemoveChar(wchar_t ch);
    void Replace(const wchar_t* search, const wchar_t* replacement);

    // Narrows in the string's own buffer and returns it as 8-bit text; the wide
    // content is spent. Only for throw-away copies handed to 8-bit interfaces.
    char* ToAnsiInPlace();
    void RemoveDiacritics();

private:
    void FreeBuffer();

    wchar_t* m_buffer = nullptr;
    int m_length = 0;
    int m_capacity = 0;
    bool m_notOwned = false;
};

// Index of the first of n texts equal to s by the rule of Equals, or -1.
int FindStringInList(const CString& s, const wchar_t* const* list, int n);
// Whole-text, case-insensitive; "*" any run, "_" one character.
bool MatchWildcard(const wchar_t* text, const wchar_t* mask);
// MatchWildcard over the text that Windows-1250 bytes stand for once zero bytes are dropped and
// blanks trimmed (a plain text column's stored form): 1 or 0, -1 when the text is too long for
// this shortcut (the caller matches the text itself then).
int MatchWildcardCp1250(const unsigned char* bytes, int length, const wchar_t* mask);
// The mask with every unit in the upper case the matchers fold to ('*' and '_' stay as they are).
std::wstring FoldWildcardMask(const wchar_t* mask);
// A mask made by FoldWildcardMask against the text that the Windows-1250 bytes [first, end) stand
// for; the bytes hold no zero byte and no padding.
bool MatchFoldedMaskCp1250(const unsigned char* first, const unsigned char* end, const wchar_t* foldedMask);
// The text begins with the mask, case-insensitive; "#" one character.
bool MatchMaskPrefix(const wchar_t* text, const wchar_t* mask);
// Every unit a decimal digit or "."; the empty text is numeric.
bool IsNumericText(const wchar_t* text);
// Byte strings kept as text: two lowercase hexadecimal digits per byte.
CString BytesToHexText(const unsigned char* bytes, int count);
// Reads digit pairs of such a text into out, at most capacity bytes; the count read.
int HexTextToBytes(const wchar_t* text, unsigned char* out, int capacity);

// Temporary strings live in the pool until the next idle pass; null when the pool is out of memory.
CString* NewTempString(int n);
CString* NewTempStringFromInt(int i);
CString* NewTempStringCopy(const wchar_t* text);
CString* LoadTempString(UINT id);
CString* FormatFixedTemp(int decimals, int width, double value);
CString* FormatQuantityTemp(int decimals, int width, double value);

void FormatFixed(int decimals, int width, double value, CString& out);
void FormatQuantity(int decimals, int width, double value, CString& out);
// Replaces "," by "." in place, then converts in the "C" locale; no number gives 0.
double ParseDouble(wchar_t* text);

CString EncodeLinesAsList(const wchar_t* text);
CString DecodeListAsLines(const wchar_t* text);
int GetEscapedLength(const wchar_t* text);
