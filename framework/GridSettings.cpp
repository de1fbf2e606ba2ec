#include "framework/GridSettings.h"

#include <cwchar>

#include "foundation/Context.h"
#include "framework/FormSettings.h"

namespace GridSettings {

namespace {

int HexDigit(wchar_t c) {
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return c - L'0';
}

}  // namespace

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
    const wchar_t* t = text.Text();
    for (int i = 0; i + 1 < text.Length(); i += 2)
        out.push_back(static_cast<unsigned char>(HexDigit(t[i]) * 16 + HexDigit(t[i + 1])));
    return true;
}

void WriteInt(const wchar_t* path, const wchar_t* key, int value) {
    wchar_t digits[16];
    swprintf(digits, 16, L"%d", value);
    (void)FormSettings().WriteText(path, key, digits);
}

void WriteText(const wchar_t* path, const wchar_t* key, const wchar_t* value) {
    (void)FormSettings().WriteText(path, key, value ? value : L"");
}

void WriteBytes(const wchar_t* path, const wchar_t* key, const unsigned char* bytes, int count) {
    static const wchar_t kDigits[] = L"0123456789abcdef";
    CString text;
    for (int i = 0; i < count; ++i) {
        text.AppendChar(kDigits[bytes[i] >> 4]);
        text.AppendChar(kDigits[bytes[i] & 15]);
    }
    WriteText(path, key, text.Text());
}

void Delete(const wchar_t* path, const wchar_t* key) { (void)FormSettings().Delete(path, key); }

CString FromRegistryPath(const wchar_t* registryPath) {
    const size_t prefix = wcslen(kProgramRegistryKey);
    if (!registryPath) return CString();
    if (wcsncmp(registryPath, kProgramRegistryKey, prefix) == 0) {
        registryPath += prefix;
        if (*registryPath == L'\\') ++registryPath;
    }
    return CString(registryPath);
}

}  // namespace GridSettings
