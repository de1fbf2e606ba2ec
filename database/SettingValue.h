// CSettingValue: one named option of the program, read and written as text,
// integer or bytes. Options live in settings.dbf in three layers: a global row
// (AID "*") and a representative row, both filled by the server, and the
// user's own row. Reading takes the representative row, else the global row,
// else the user row; the user writes only his own row, and only where the
// server has fixed nothing. Keys the table does not hold are read, never
// written, from the registry below the program key.
//
// A key is "<settings path>\<name>", the settings path being a context's
// registry path without the program key ("Forms\form_order_detail\Options").
#pragma once
#include <windows.h>

#include "database/Bookmark.h"
#include "foundation/String.h"

class CRecordsetMaster;
class CRegValue;

// The settings recordset shared by every accessor, attached to the settings table on first use.
// Its filter (the logged-in representative or "*", the logged-in user or nobody) and its sort slot 0
// (by key) belong to the settings store; they are set up again once the slot has been freed, as a
// save of the table does.
CRecordsetMaster& SettingsRecordset();

// The settings path of a full registry path: without the program key and the backslash after it.
// A path outside the program key is returned unchanged.
CString CStringFromRegistryPath(const wchar_t* registryPath);
// path + "\Rounding": where the rounding options below a path live.
CString CStringRoundingKey(const wchar_t* path);

class CSettingValue {
public:
    // Columns of the settings table.
    enum Column : int { kAid = 3, kKeyName = 7, kUserUid = 8, kValue = 9, kLongValue = 10 };
    // The registry takes keys of up to this many characters.
    static constexpr int kMaxRegistryKey = 259;

    // key = path + "\" + name (just name when the path is empty).
    CSettingValue(const wchar_t* path, const wchar_t* name, bool registryFallback = true);
    // An 8-bit name, converted through the Windows-1250 table.
    CSettingValue(const wchar_t* path, const char* name, bool registryFallback = true);

    const CString& Key() const { return m_key; }
    // False for a key longer than the key column: such a key never touches the table (it would be
    // stored cut and never found again); it reads from the registry only and is never written.
    bool FitsTable() const;

    // Reading ------------------------------------------------------------------
    // A row in any layer, or (with the fallback) a registry value of that name.
    bool Exists();
    // The effective row's Value, or its LongValue when Value is empty; without a row the registry
    // text (with the fallback), else the empty text.
    CString GetString();
    // The effective row's Value as an integer; without a row the registry DWORD, else 0.
    int GetInt();
    // As GetInt into out; false (out = defaultValue) when neither a row nor a registry DWORD has it.
    bool ReadInt(int& out, int defaultValue);
    // At most 8 characters of GetString into buffer (9 characters with the terminator); true when not empty.
    bool GetShortText(wchar_t* buffer);
    // Bytes stored as hexadecimal text; without a row the registry value's raw bytes (any type).
    // false when nothing is stored (an empty row gives length 0 too).
    bool GetBinary(void* buffer, int capacity, int* length);

    // Writing: to the user's row only, created on the first write that changes what the key reads.
    // True when the key holds the value afterwards; false when the write was refused (the server
    // fixed the key, nobody is logged in, the key is too long) or could not be stored.
    [[nodiscard]] bool SetString(const wchar_t* text);
    [[nodiscard]] bool SetInt(int value);
    // Two lower-case hexadecimal digits per byte, through SetString.
    [[nodiscard]] bool SetBinary(const void* bytes, int count);

    // Row positioning (the settings recordset is left on the row found) ------------
    // The key's rows per layer (an empty bookmark for a missing layer); true when any exists.
    bool FindLayers(CBookmark* global, CBookmark* representative, CBookmark* user);
    // Stands on the effective row for reading (representative, else global, else user), or with
    // userRowOnly on the user's row only. False when there is no such row.
    bool SeekRow(bool userRowOnly);
    // Stands on the user's row for writing, appending it when the key has no row at all. False when
    // a representative or global row fixes the key, or nobody is logged in.
    bool SeekRowForWrite();
    // value := the key's registry value: the part after the last backslash in the subkey named by
    // the part before it, below the program key. The subkey is opened (created when missing) and
    // kept open until another one is needed.
    void OpenRegistryValue(CRegValue& value);

private:
    // The effective row's text (Value, or LongValue when Value is empty); false without a row.
    bool ReadRowText(CString& out);
    bool ReadRegistryText(CString& out);
    // Writes text (or the number when given) into the user's row.
    bool StoreRow(const wchar_t* text, const int* number);

    CString m_key;
    bool m_registryFallback;
};

// A temporary accessor per call: MakeSettingValueW(path, L"Cols").GetInt().
inline CSettingValue MakeSettingValueW(const wchar_t* path, const wchar_t* name) { return CSettingValue(path, name); }
inline CSettingValue MakeSettingValueA(const wchar_t* path, const char* name) { return CSettingValue(path, name); }
