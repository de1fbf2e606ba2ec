/*
 * Forwards each call to the object FormSettings() returns at that moment; numbers and bytes are
 * written as text, and write and delete results are discarded, so callers learn of no failure.
 */
#include "framework/GridSettings.h"

#include <cwchar>

#include "framework/FormSettings.h"

namespace GridSettings {

bool Exists(const wchar_t* path, const wchar_t* key) {
    CString text;
    return FormSettings().ReadText(path, key, text);
}

bool ReadInt(const wchar_t* path, const wchar_t* key, int& out) { return FormSettings().ReadInt(path, key, out); }

bool ReadText(const wchar_t* path, const wchar_t* key, CString& out) { return FormSettings().ReadText(path, key, out); }

bool ReadBytes(const wchar_t* path, const wchar_t* key, std::vector<unsigned char>& out) {
    CString text;
    out.clear();
    if (!FormSettings().ReadText(path, key, text) || text.IsEmpty()) return false;
    // Two digits make one byte, so "0aff" gives room for 2; the second resize then cuts the buffer
    // to the count the conversion returns.
    out.resize(static_cast<size_t>(text.Length() / 2));
    out.resize(static_cast<size_t>(HexTextToBytes(text.Text(), out.data(), static_cast<int>(out.size()))));
    return true;
}

void WriteInt(const wchar_t* path, const wchar_t* key, int value) {
    // The longest int, "-2147483648", takes 11 characters plus the terminator.
    wchar_t digits[16];
    swprintf(digits, 16, L"%d", value);
    (void)FormSettings().WriteText(path, key, digits);
}

void WriteText(const wchar_t* path, const wchar_t* key, const wchar_t* value) {
    (void)FormSettings().WriteText(path, key, value ? value : L"");
}

// The temporary hex text lives until WriteText returns, which keeps the pointer valid.
void WriteBytes(const wchar_t* path, const wchar_t* key, const unsigned char* bytes, int count) {
    WriteText(path, key, BytesToHexText(bytes, count).Text());
}

void Delete(const wchar_t* path, const wchar_t* key) { (void)FormSettings().Delete(path, key); }

}  // namespace GridSettings
