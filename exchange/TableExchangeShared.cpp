/*
 * Gives the export and the import their common ground: a table's definition becomes that of its
 * text file, a directory row becomes a checked path, and failures become messages. For a directory
 * row, both runs pass TableFilePath before they build a FileDefinition and open the file, while a
 * TemporaryScope bounds the temporary objects made in their row loops. The host, the lookup and
 * the set of refused codes are process-wide and taken without a lock, so registration and exchange
 * belong on one thread.
 */
#include "exchange/TableExchangeShared.h"

#include <set>
#include <string>

#include "database/RecordsetMaster.h"
#include "exchange/TableExchange.h"
#include "foundation/GarbageCollector.h"
#include "foundation/Seams.h"
#include "framework/FormWnd.h"
#include "framework/FrameworkState.h"
#include "foundation/AppName.h"
#include "resources/ExchangeRunIds.h"
#include "resources/StringIds.h"
#include "tables/TableCatalogue.h"

namespace {
// Borrowed: nothing here deletes the host, so whoever registers it must clear it before the host
// goes away.
ITableExchangeHost* g_host = nullptr;
ExchangeTableLookup g_lookup = nullptr;
std::set<std::wstring> g_refusedNames;  // table codes told this run

constexpr size_t kMaxTableFileName = 200;

// Windows reads a device name as the device even with an extension, so everything from the first
// dot and any spaces before it are dropped: "nul .old" becomes "NUL" and matches. COM and LPT
// match with a single digit 1 to 9, so "COM10" passes.
bool IsDeviceBaseName(const wchar_t* name) {
    std::wstring base(name);
    const size_t dot = base.find(L'.');
    if (dot != std::wstring::npos) base.resize(dot);
    while (!base.empty() && base.back() == L' ') base.pop_back();
    if (!base.empty()) CharUpperBuffW(base.data(), static_cast<DWORD>(base.size()));
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"})
        if (base == device) return true;
    return base.size() == 4 && (base.rfind(L"COM", 0) == 0 || base.rfind(L"LPT", 0) == 0) && base[3] >= L'1' &&
           base[3] <= L'9';
}

std::wstring FullPathOf(const std::wstring& path) {
    wchar_t buffer[MAX_PATH * 2];
    const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 2, buffer, nullptr);
    // A result of the buffer's size or more is the length needed, not text written; like 0 it
    // gives an empty string, which makes TableFilePath refuse the name.
    return n == 0 || n >= MAX_PATH * 2 ? std::wstring() : std::wstring(buffer, n);
}

}  // namespace

bool IsPlainTableFileName(const wchar_t* name) {
    if (!name || !*name || wcslen(name) >= kMaxTableFileName) return false;
    if (!wcscmp(name, L".") || !wcscmp(name, L"..")) return false;
    for (const wchar_t* c = name; *c; ++c)
        if (*c < 0x20 || wcschr(L"\\/:*?\"<>|", *c)) return false;
    return !IsDeviceBaseName(name);
}

void ForgetRefusedTableNames() { g_refusedNames.clear(); }

void SetTableExchangeHost(ITableExchangeHost* host) { g_host = host; }
void SetExchangeTableLookup(ExchangeTableLookup lookup) { g_lookup = lookup; }

namespace tableexchange {

// m_definition points into m_types, so the vector is filled first and must not change afterwards.
// Both callers declare this object before the file that uses it, so it outlives the file.
FileDefinition::FileDefinition(const TABLE_DEFINITION& table) : m_definition() {
    m_types.reserve(table.fieldCount);
    for (int c = 0; c < table.fieldCount; ++c) {
        // A table without a type list has all its columns treated as text.
        const uint16_t type = table.types ? table.types[c] : static_cast<uint16_t>(FT_TEXT);
        uint16_t mapped = FieldTypeCode(type);
        switch (mapped) {
        case FT_GUID: mapped = FT_GUID_TEXT; break;
        case FT_INT64:
        case FT_INT32: mapped = FT_TEXT; break;
        case FT_DATETIME: mapped = FT_DATETIME_ISO; break;
        default: break;
        }
        m_types.push_back(mapped);
    }
    m_definition.fieldCount = table.fieldCount;
    m_definition.creationDisposition = OPEN_ALWAYS;
    m_definition.sortColumn = -1;
    m_definition.code = table.code;
    m_definition.types = m_types.data();
    m_definition.quote = '"';
    m_definition.defaultAlignment = FT_ALIGN_LEFT;
    m_definition.foreignKeys = nullptr;
    m_definition.layout.separator = ',';
    m_definition.option = 1;  // backslash escapes
}

ITableExchangeHost* Host() { return g_host; }

CDatabaseFile* FindTable(const wchar_t* code) { return g_lookup ? g_lookup(code) : FindTableByName(code); }

HWND MainWindow() { return g_mainFrameForm ? g_mainFrameForm->m_hWnd : nullptr; }

int Tell(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    return seams::ShowMessageBox(owner, text ? text : L"", caption, type);
}

// The order of the two texts must suit the format string: the export passes code then path, the
// import path then code.
bool AskToGoOn(UINT formatId, const wchar_t* first, const wchar_t* second) {
    CString format;
    format.LoadResourceText(GetModuleHandleW(nullptr), formatId);
    CString caption;
    caption.LoadResourceText(GetModuleHandleW(nullptr), IDS_ERROR_CAPTION);
    CString text;
    text.Format(format.Text(), first ? first : L"", second ? second : L"");
    // Any answer but IDNO goes on, including a 0 from a box that could not be shown.
    return seams::ShowMessageBox(MainWindow(), text.Text(), caption.Text(), MB_YESNO) != IDNO;
}

void Progress(CFormWnd* form, int kind, INT_PTR value) {
    if (form) form->ShowProgress(kind, value);
}

// On refusal *path is left untouched.
bool TableFilePath(const CString& folder, const CString& code, const CString& name, CString* path) {
    CString built(folder);
    built.AppendString(name);
    built.AppendText(L".txt");
    // The file system's own reading of the path must put it straight into the folder.
    bool plain = IsPlainTableFileName(name.Text());
    if (plain) {
        std::wstring root = FullPathOf(folder.Text());
        // With folder "C:\Up" and name "per" the built path is "C:\Upper.txt"; the added separator
        // makes the prefix comparison fail there, so a neighbour of the folder is not taken for
        // its content.
        if (!root.empty() && root.back() != L'\\') root += L'\\';
        const std::wstring full = FullPathOf(built.Text());
        // The size test comes first because the comparison reads root.size() characters of full.
        // Case is ignored, and a further backslash after the root would mean a subfolder.
        plain = !root.empty() && full.size() > root.size() &&
                CompareStringOrdinal(full.c_str(), static_cast<int>(root.size()), root.c_str(),
                                     static_cast<int>(root.size()), TRUE) == CSTR_EQUAL &&
                full.find(L'\\', root.size()) == std::wstring::npos;
    }
    if (plain) {
        *path = built;
        return true;
    }
    // Keyed by table code, so a second bad name for the same table stays silent until
    // ForgetRefusedTableNames.
    if (g_refusedNames.insert(code.Text()).second) {
        CString format;
        format.LoadResourceText(GetModuleHandleW(nullptr), IDS_XCHG_TABLE_NAME_INVALID);
        CString text;
        text.Format(format.Text(), code.Text());
        Tell(MainWindow(), text.Text(), GetApplicationName());
    }
    return false;
}

// Also used on the deletion log by MarkRowsSent, and called again by ImportTables once the
// directory itself has been imported.
void ResetDirectory(CRecordsetMaster& directory) {
    directory.FreeSortSlot(-1);
    directory.SetCriteria(-1, nullptr, 0, false);
    directory.m_primaryFilterColumn = 0;
}

TemporaryScope::TemporaryScope() : m_count(g_garbageCollector.Count()) {}

// The mark stays where the constructor set it, so repeated calls return to the same level: built
// at 40 with 1064 now, 1024 are collected. Pointers to temporaries made since are invalid
// afterwards.
void TemporaryScope::FreeMadeSince() {
    const int made = g_garbageCollector.Count() - m_count;
    if (made > 0) g_garbageCollector.Collect(made);
}

}  // namespace tableexchange
