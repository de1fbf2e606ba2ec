// The per-form settings of grid layouts, through the form settings in force
// (the settings store once the application registered it): one value below a
// settings path (the context's registry path without the program key), read
// and written as a number, a text or bytes (lowercase hexadecimal text), or
// deleted.
#pragma once
#include <vector>

#include "foundation/String.h"

namespace GridSettings {

bool Exists(const wchar_t* path, const wchar_t* key);
bool ReadInt(const wchar_t* path, const wchar_t* key, int& out);
bool ReadText(const wchar_t* path, const wchar_t* key, CString& out);
// Two hexadecimal digits per byte; false when missing or empty.
bool ReadBytes(const wchar_t* path, const wchar_t* key, std::vector<unsigned char>& out);
void WriteInt(const wchar_t* path, const wchar_t* key, int value);
void WriteText(const wchar_t* path, const wchar_t* key, const wchar_t* value);
void WriteBytes(const wchar_t* path, const wchar_t* key, const unsigned char* bytes, int count);
// Removes the user's own value (values fixed by the server stay).
void Delete(const wchar_t* path, const wchar_t* key);

}  // namespace GridSettings
