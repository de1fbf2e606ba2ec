/*
 * Resolves a backslash-separated key to a row of the settings table or, where the table has none,
 * to a registry value, and writes the user's own row. Reads start in FindLayers, which prepares
 * the filtered and sorted view and gives one bookmark per layer; SeekRow picks one of them and the
 * getters read the fields of the row it stands on. Setters first compare with what the table alone
 * holds, then StoreRow takes a row from SeekRowForWrite, fills both value columns and calls
 * Update. The accessors share one recordset and one pair of open registry keys, so a call on one
 * accessor can move the row another stood on: read the fields before using the next.
 */
#include "database/SettingValue.h"

#include <cwchar>
#include <memory>

#include "database/Criteria.h"
#include "database/DatabaseFile.h"
#include "database/RecordsetMaster.h"
#include "database/RegKey.h"
#include "database/RegValue.h"
#include "database/Replication.h"
#include "database/SystemTables.h"
#include "foundation/Context.h"

namespace {

// The program key, and the subkey that the last registry lookup used; both stay open.
struct RegistryKeys {
    std::unique_ptr<CRegKey> program;
    // Declared after program and so destroyed before it: the subkey closes ahead of the key it was
    // opened under.
    std::unique_ptr<CRegKey> kept;
};

RegistryKeys& Keys() {
    static RegistryKeys keys;
    if (!keys.program) keys.program = std::make_unique<CRegKey>(HKEY_CURRENT_USER, kProgramRegistryKey);
    return keys;
}

// Exact, character by character: "Cols" and "cols" are two keys here. InKeyGroup compares by the
// user's locale instead, as a sorted view does, so it bounds the walk over a key's rows while this
// test decides which of them count.
bool SameKey(CRecordset& rs, const CString& key) {
    return std::wcscmp(rs.GetField(CSettingValue::kKeyName).GetText().Text(), key.Text()) == 0;
}

// The key's group in a view sorted by key: rows the collation finds equal, exact or not.
bool InKeyGroup(CRecordset& rs, const CString& key) {
    return lstrcmpW(rs.GetField(CSettingValue::kKeyName).GetText().Text(), key.Text()) == 0;
}

// The width a text stored in a column may have: a text column's length, a memo's limit, 32 otherwise.
int ColumnWidth(CRecordsetMaster& rs, int column) {
    CDatabaseFile* table = rs.Table();
    // Without a table the width is 0, which FitsTable takes to mean that no key fits, so reads go
    // on to the registry and writes are refused.
    return table ? static_cast<int>(table->GetFieldInfo(column, CDatabaseFile::kInfoDisplayWidth)) : 0;
}

}  // namespace

CRecordsetMaster& SettingsRecordset() {
    // Built on first use, after the settings table, and destroyed before it.
    static CRecordsetMaster recordset(&g_dbfSettings);
    return recordset;
}

CString CStringFromRegistryPath(const wchar_t* registryPath) {
    if (!registryPath) return CString();
    const size_t prefix = std::wcslen(kProgramRegistryKey);
    if (std::wcsncmp(registryPath, kProgramRegistryKey, prefix) != 0) return CString(registryPath);
    const wchar_t* rest = registryPath + prefix;
    // The program key followed by "\Forms\X" gives "Forms\X"; the program key alone gives the
    // empty text.
    if (*rest == L'\\') ++rest;
    return CString(rest);
}

CString CStringRoundingKey(const wchar_t* path) { return CString::ConcatPath(CString(path ? path : L""), L"Rounding"); }

// ---------------------------------------------------------------------------

CSettingValue::CSettingValue(const wchar_t* path, const wchar_t* name, bool registryFallback)
    : m_registryFallback(registryFallback) {
    m_key.AssignText(path);
    // An empty path adds no backslash, so an accessor built from L"" and a complete key has
    // exactly that key. SetString and SetInt rely on this to look at their own key again without
    // the registry.
    if (!m_key.IsEmpty()) m_key.AppendChar(L'\\');
    m_key.AppendText(name ? name : L"");
}

CSettingValue::CSettingValue(const wchar_t* path, const char* name, bool registryFallback)
    : CSettingValue(path, CString::FromAnsi(name).Text(), registryFallback) {}

bool CSettingValue::FitsTable() const {
    const int width = ColumnWidth(SettingsRecordset(), kKeyName);
    return width > 0 && m_key.Length() <= width;
}

bool CSettingValue::FindLayers(CBookmark* global, CBookmark* representative, CBookmark* user) {
    CBookmark none;
    CBookmark* outs[] = {global, representative, user};
    // Cleared before any early return, so a caller never takes an old bookmark for a row of this
    // key.
    for (CBookmark* out : outs)
        if (out) *out = none;
    if (m_key.IsEmpty() || !FitsTable()) return false;
    CRecordsetMaster& rs = SettingsRecordset();
    if (!rs.Table() || !rs.Table()->IsOpen()) return false;

    const ColumnKey keyColumn(kKeyName);
    // A slot 0 still sorted by key is used again as it is; otherwise the criteria are set and the
    // slot is built anew, which needs a logged-in representative.
    bool sorted = rs.Slot(0).IsValid() && rs.Slot(0).key == keyColumn;
    if (!sorted) {
        const CString aid = replication::CurrentUserAID();
        if (!aid.IsEmpty()) {
            // Rows of the logged-in representative and global rows; of those, the logged-in user's
            // rows and rows of no user.
            rs.SetCriteria(-1, nullptr, 0, false);
            rs.SetCriteria(kAid, std::make_unique<CCriteriaString>(aid.Text(), CCriteria::kEqual, 0,
                                                     std::make_unique<CCriteriaString>(replication::kSharedOwner)),
                           0, false);
            rs.SetCriteria(kUserUid, std::make_unique<CCriteriaString>(replication::CurrentUserUID().Text(), CCriteria::kEqual, 0,
                                                         std::make_unique<CCriteriaString>(L"")),
                           0, false);
            if (rs.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0) {
                rs.SortSlotByColumn(0, keyColumn, 0);
                sorted = true;
            }
        }
    }

    CBookmark found[3];  // global, representative, user
    auto classify = [&] {
        const CString& aid = rs.GetField(kAid).GetText();
        // The owner is tested first: "*" is global whatever the user column holds. With any other
        // owner, an empty user code means the representative's row and a filled one the user's.
        const int layer = aid.Equals(replication::kSharedOwner)               ? 0
                          : !rs.GetField(kUserUid).GetText().IsEmpty() ? 2
                                                                        : 1;
        found[layer] = rs.GetBookmark();  // a later row of the same layer counts
    };
    if (sorted) {
        rs.SelectSortSlot(0);
        if (!rs.Find(m_key.Text(), keyColumn, 0, 0)) return false;
        // To the first row of the key, then over all of them.
        while (rs.MovePrev() && InKeyGroup(rs, m_key)) {
        }
        // The walk back ends in one of two places: on a row of another key, from where MoveNext
        // enters the group, or off the top of the view, where only MoveFirst gets back in. In a
        // view a, k, k, m it stops on a; in k, k, m it runs off the top.
        for (bool on = rs.IsOnRow() ? rs.MoveNext() : rs.MoveFirst(); on && InKeyGroup(rs, m_key); on = rs.MoveNext())
            if (SameKey(rs, m_key)) classify();
    } else {
        // Nobody logged in and no view: the rows of the key wherever they are, through the filter in force.
        for (bool on = rs.MoveFirst(true); on; on = rs.MoveNext(true))
            if (SameKey(rs, m_key)) classify();
    }
    for (int i = 0; i < 3; ++i)
        if (outs[i]) *outs[i] = found[i];
    return !found[0].IsEmpty() || !found[1].IsEmpty() || !found[2].IsEmpty();
}

bool CSettingValue::SeekRow(bool userRowOnly) {
    CBookmark global, representative, user;
    if (!FindLayers(&global, &representative, &user)) return false;
    CRecordsetMaster& rs = SettingsRecordset();
    // Finds the user's row even where a server row takes precedence over it for reading.
    if (userRowOnly) return !user.IsEmpty() && rs.SetBookmark(user);
    const CBookmark& effective = !representative.IsEmpty() ? representative : !global.IsEmpty() ? global : user;
    return rs.SetBookmark(effective);
}

bool CSettingValue::SeekRowForWrite() {
    CRecordsetMaster& rs = SettingsRecordset();
    CBookmark global, representative, user;
    if (FindLayers(&global, &representative, &user)) {
        // A row the server filled fixes the key.
        if (!representative.IsEmpty()) return (void)rs.SetBookmark(representative), false;
        if (!global.IsEmpty()) return (void)rs.SetBookmark(global), false;
        return rs.SetBookmark(user);
    }
    if (!FitsTable()) return false;
    const CString aid = replication::CurrentUserAID();
    if (aid.IsEmpty() || !rs.Table() || !rs.Table()->IsOpen()) return false;
    if (rs.CurrentView() != 0) return false;  // the view is built whenever someone is logged in
    // Found again through the walk of the appended rows: a key map would keep pointing at a
    // deleted row of the key.
    if (!rs.AddNew()) return false;
    // Only the columns that identify the row are filled here; the caller still has to set the
    // value and call Update.
    rs.GetField(kAid).SetText(aid.Text());  // as the stamp sets it, also where nothing stamps
    rs.GetField(kUserUid).SetText(replication::CurrentUserUID().Text());
    rs.GetField(kKeyName).SetText(m_key.Text());
    return true;
}

// True with an empty text when the row exists but both columns are empty. Such a row still hides
// the registry value, as GetString looks there only on false.
bool CSettingValue::ReadRowText(CString& out) {
    if (!SeekRow(false)) return false;
    CRecordsetMaster& rs = SettingsRecordset();
    out = rs.GetField(kValue).GetText();
    if (out.IsEmpty()) out = rs.GetField(kLongValue).GetText();
    return true;
}

bool CSettingValue::ReadRegistryText(CString& out) {
    CRegValue value;
    OpenRegistryValue(value);
    CString* text = value.GetString();
    if (!text) return false;
    // Copied before the error is checked, so out may change although the answer is false;
    // GetString ignores the answer and returns the text as it stands.
    out = *text;
    return value.LastError() == ERROR_SUCCESS;
}

bool CSettingValue::Exists() {
    if (FindLayers(nullptr, nullptr, nullptr)) return true;
    if (!m_registryFallback) return false;
    CRegValue value;
    OpenRegistryValue(value);
    // Asking for neither type, data nor size only tests that the value exists, whatever its type.
    return RegQueryValueExW(value.Key(), value.Name().Text(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

CString CSettingValue::GetString() {
    CString text;
    if (ReadRowText(text)) return text;
    if (m_registryFallback) (void)ReadRegistryText(text);
    return text;
}

int CSettingValue::GetInt() {
    if (SeekRow(false)) return SettingsRecordset().GetField(kValue).GetInt();
    if (!m_registryFallback) return 0;
    CRegValue value;
    OpenRegistryValue(value);
    return static_cast<int>(value.GetDword());
}

bool CSettingValue::ReadInt(int& out, int defaultValue) {
    if (SeekRow(false)) {
        out = SettingsRecordset().GetField(kValue).GetInt();
        return true;
    }
    if (!m_registryFallback) {
        out = defaultValue;
        return false;
    }
    CRegValue value;
    OpenRegistryValue(value);
    DWORD dword = 0;
    // The default passes through DWORD and back unchanged: -1 goes in as 0xFFFFFFFF and comes out
    // as -1.
    const bool found = value.ReadDword(dword, static_cast<DWORD>(defaultValue));
    out = static_cast<int>(dword);
    return found;
}

bool CSettingValue::GetShortText(wchar_t* buffer) {
    if (!buffer) return false;
    const CString text = GetString();
    const int n = text.Length() < 8 ? text.Length() : 8;
    std::wmemcpy(buffer, text.Text(), static_cast<size_t>(n));
    // Written for an empty text too, so the buffer is a valid empty string when the answer is
    // false.
    buffer[n] = L'\0';
    return n > 0;
}

bool CSettingValue::GetBinary(void* buffer, int capacity, int* length) {
    if (length) *length = 0;
    if (!buffer || capacity < 0) return false;
    CString text;
    if (ReadRowText(text)) {
        // An empty row ends the search: the registry is not asked once a row exists.
        if (text.IsEmpty()) return false;
        const int n = HexTextToBytes(text.Text(), static_cast<BYTE*>(buffer), capacity);
        if (length) *length = n;
        return true;
    }
    if (!m_registryFallback) return false;
    CRegValue value;
    OpenRegistryValue(value);
    // Goes in as the room in the buffer and comes back as the bytes stored. A value larger than
    // the room makes the query fail, and the length stays 0.
    DWORD size = static_cast<DWORD>(capacity);
    if (RegQueryValueExW(value.Key(), value.Name().Text(), nullptr, nullptr, static_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS)
        return false;
    if (length) *length = static_cast<int>(size);
    return true;
}

// ---------------------------------------------------------------------------
// Writing

bool CSettingValue::StoreRow(const wchar_t* text, const int* number) {
    CRecordsetMaster& rs = SettingsRecordset();
    // Must be asked before SeekRowForWrite, which may append the row; asked later, the new row
    // could pass for an old one and would stay behind after a failed Update.
    const bool created = !FindLayers(nullptr, nullptr, nullptr);
    if (!SeekRowForWrite()) return false;
    if (number) {
        rs.GetField(kValue).SetInt(*number);
        rs.GetField(kLongValue).SetText(L"");
    } else {
        // If Value were 50 wide, a text of 50 characters would go there and one of 51 to
        // LongValue. The other column is emptied each time: ReadRowText turns to LongValue only
        // when Value is empty, so an old short text would hide a new long one.
        const bool fits = static_cast<int>(std::wcslen(text)) <= ColumnWidth(rs, kValue);
        rs.GetField(kValue).SetText(fits ? text : L"");
        rs.GetField(kLongValue).SetText(fits ? L"" : text);
    }
    if (rs.Update()) return true;
    if (created) (void)rs.Delete();  // no row without its value
    return false;
}

bool CSettingValue::SetString(const wchar_t* text) {
    if (!text) text = L"";
    if (!FitsTable()) return false;
    // What the key reads from the table alone: writing that again changes nothing.
    if (std::wcscmp(CSettingValue(L"", m_key.Text(), false).GetString().Text(), text) == 0) return true;
    return StoreRow(text, nullptr);
}

bool CSettingValue::SetInt(int value) {
    if (!FitsTable()) return false;
    // The fallback is off, so a number that only the registry holds does not count as stored. A
    // number equal to the one a server row fixes succeeds here without a write, while a different
    // one is refused in SeekRowForWrite.
    if (CSettingValue(L"", m_key.Text(), false).GetInt() == value) return true;
    return StoreRow(nullptr, &value);
}

bool CSettingValue::SetBinary(const void* bytes, int count) {
    if (!bytes || count < 0) return false;
    const CString text = BytesToHexText(static_cast<const BYTE*>(bytes), count);
    // No text for a positive count means the conversion failed; going on would store an empty
    // value and report success. A count of 0 does store the empty text, which GetBinary reports as
    // nothing stored.
    if (count > 0 && text.IsEmpty()) return false;
    return SetString(text.Text());
}

// ---------------------------------------------------------------------------
// Registry

void CSettingValue::OpenRegistryValue(CRegValue& value) {
    RegistryKeys& keys = Keys();
    if (m_key.Length() > kMaxRegistryKey) {
        value.Reset(nullptr, m_key.Text());  // no such value: every read fails
        return;
    }
    // The last backslash, one at the very start not counting.
    int split = -1;
    for (int i = 1; i < m_key.Length(); ++i)
        if (m_key[i] == L'\\') split = i;
    // "Forms\X\Cols" splits at 7 into subkey "Forms\X" and value "Cols". "Cols" and "\Cols" have
    // no split, and the whole key names a value directly in the program key.
    if (split < 0) {
        keys.program->GetValue(value, m_key.Text());
        return;
    }
    const CString subkey(m_key.Text(), split);
    // Successive lookups below one path use the same open subkey. A lookup below another path
    // closes it, so callers finish with their value before starting the next lookup.
    if (!keys.kept || std::wcscmp(keys.kept->Name().Text(), subkey.Text()) != 0) {
        keys.kept.reset();  // closed before the next one opens
        keys.kept = std::make_unique<CRegKey>(keys.program->Handle(), subkey.Text());
    }
    keys.kept->GetValue(value, m_key.Text() + split + 1);
}
