// A client-like test table with one column of every stored kind, and small
// helpers to put raw values into rows and to run the independent format tool.
#pragma once
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "database/DatabaseFileDBF.h"
#include "database/SystemTables.h"
#include "foundation/Cp1250.h"
#include "foundation/Seams.h"
#include "tests/support/TestFiles.h"

namespace testtables {

enum Column { kRowId, kIdClient, kName, kQty, kPrice, kRate, kActive, kVisits, kTotal, kCreated, kNote, kColumns };

inline const FIELD_DESCRIPTOR kClientFields[kColumns] = {
    {"ROWID", 'B', {}, 16, 0, {}},   {"IDClient", 'C', {}, 10, 0, {}}, {"Name", 'C', {}, 30, 0, {}},
    {"Qty", 'N', {}, 6, 0, {}},      {"Price", 'N', {}, 10, 2, {}},    {"Rate", 'N', {}, 8, 3, {}},
    {"Active", 'N', {}, 1, 0, {}},   {"Visits", 'B', {}, 4, 0, {}},    {"Total", 'B', {}, 8, 0, {}},
    {"Created", 'B', {}, 7, 0, {}},  {"Note", 'M', {}, 4, 0, {}},
};
inline const uint16_t kClientTypes[kColumns] = {FT_GUID, FT_TEXT,  FT_TEXT,  FT_INTEGER, FT_MONEY, FT_DECIMAL,
                                                 FT_FLAG, FT_INT32, FT_INT64, FT_DATETIME, FT_MEMO};
constexpr int kRowLength = 1 + 16 + 10 + 30 + 6 + 10 + 8 + 1 + 4 + 8 + 7 + 4;

inline TABLE_DEFINITION ClientDefinition(uint32_t option = 1) {
    TABLE_DEFINITION d = {kColumns, OPEN_ALWAYS, -1, L"TST", kClientTypes, 0, FT_ALIGN_RIGHT, nullptr, {}, option};
    d.layout.descriptors = kClientFields;
    return d;
}

inline BYTE* Field(CDatabaseFile& t, BYTE* record, int column, int* length = nullptr) {
    const BYTE* data = nullptr;
    int len = 0;
    if (!record || !t.LocateField(column, record, &data, &len)) return nullptr;
    if (length) *length = len;
    return const_cast<BYTE*>(data);
}

// Text right-aligned in its field, as the DBF tables store it.
inline void PutText(CDatabaseFile& t, BYTE* record, int column, const wchar_t* text) {
    int len = 0;
    BYTE* p = Field(t, record, column, &len);
    std::string bytes = cp1250::Narrow(text);
    if ((int)bytes.size() > len) bytes = bytes.substr(bytes.size() - len);
    std::memset(p, ' ', len);
    std::memcpy(p + len - bytes.size(), bytes.data(), bytes.size());
}

inline std::string GetRaw(CDatabaseFile& t, const BYTE* record, int column) {
    int len = 0;
    BYTE* p = Field(t, const_cast<BYTE*>(record), column, &len);
    return p ? std::string(reinterpret_cast<char*>(p), len) : std::string();
}

inline void PutBytes(CDatabaseFile& t, BYTE* record, int column, const void* data, size_t size) {
    std::memcpy(Field(t, record, column), data, size);
}

// A fixed local time, so header dates are known.
inline void FixedTime(SYSTEMTIME* out) {
    *out = {};
    out->wYear = 2026;
    out->wMonth = 12;
    out->wDay = 17;
    out->wHour = 10;
}

class FixedClock {
public:
    FixedClock() : m_previous(seams::Current().localTime) { seams::Current().localTime = FixedTime; }
    ~FixedClock() { seams::Current().localTime = m_previous; }

private:
    seams::LocalTimeFn m_previous;
};

inline std::string FormatTool() {
    const char* src = std::getenv("PALVOR_TEST_SOURCE");
    return std::string("python3 '") + (src ? src : ".") + "/tests/database/dbf_format.py'";
}

// "dump" of a table file by the independent reader; its exit code in code.
inline std::string Dump(const std::wstring& path, int* code = nullptr) {
    std::string out;
    int rc = RunHostCommand(FormatTool() + " dump '" + UnixPathOf(path) + "'", &out);
    if (code) *code = rc;
    return out;
}

// Writes a table (and memo) file by the independent writer from a JSON spec; "path" is filled in.
inline bool WriteBySpec(const ScratchDir& dir, const std::wstring& path, const std::string& specBody) {
    std::string spec = "{\"path\": \"" + UnixPathOf(path) + "\", " + specBody + "}";
    std::wstring specFile = dir.File(L"spec.json");
    if (!WriteFileBytes(specFile, spec.data(), spec.size())) return false;
    return RunHostCommand(FormatTool() + " write '" + UnixPathOf(specFile) + "'") == 0;
}

// The fields of the client table as the writer's JSON.
inline std::string ClientFieldsJson() {
    std::string s = "\"fields\": [";
    for (int i = 0; i < kColumns; ++i) {
        const FIELD_DESCRIPTOR& f = kClientFields[i];
        s += std::string(i ? ", " : "") + "{\"name\": \"" + f.name + "\", \"type\": \"" + f.type +
             "\", \"length\": " + std::to_string(f.length) + ", \"decimals\": " + std::to_string(f.decimals) + "}";
    }
    return s + "]";
}

// One row of settings.dbf as the server fills it; the key is the whole settings key.
struct SettingsRow {
    std::string aid;
    std::string userUid;
    std::string key;
    std::string value;
    int memoBlock = 0;
};

// The settings table's fields and these rows as the writer's JSON.
inline std::string SettingsTableJson(const std::vector<SettingsRow>& rows) {
    auto quoted = [](const std::string& text) {
        std::string out = "\"";
        for (char c : text) {
            if (c == '\\' || c == '"') out += '\\';
            out += c;
        }
        return out + "\"";
    };
    std::string json = "\"fields\": [";
    for (int i = 0; i < CDbfSettings::s_definition.fieldCount; ++i) {
        const FIELD_DESCRIPTOR& f = CDbfSettings::s_definition.layout.descriptors[i];
        json += std::string(i ? ", " : "") + "{\"name\": \"" + f.name + "\", \"type\": \"" + f.type +
                "\", \"length\": " + std::to_string(f.length) + "}";
    }
    json += "], \"rows\": [";
    int n = 0;
    for (const SettingsRow& r : rows) {
        char rowId[40];
        std::snprintf(rowId, sizeof rowId, "5e770000-0000-4000-8000-%012d", ++n);
        json += std::string(n > 1 ? ", " : "") + "[\"" + rowId + "\", \"S\", \"N\", " + quoted(r.aid) +
                ", \"ADM\", null, null, " + quoted(r.key) + ", " + quoted(r.userUid) + ", " + quoted(r.value) + ", " +
                std::to_string(r.memoBlock) + "]";
    }
    return json + "]";
}

inline std::vector<unsigned char> Bytes(const std::wstring& path) { return ReadFileBytes(path); }

inline bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace testtables

namespace testtables {

// Fails the Nth write, flush or rename of a file (counting from 1), or every
// one from the Nth on; counts them all. Installed for its lifetime.
class FailingWrites {
public:
    explicit FailingWrites(int failAt, bool failOnwards = false) {
        s_failAt = failAt;
        s_onwards = failOnwards;
        s_count = 0;
        m_saved = seams::Current();
        seams::Current().writeFile = [](HANDLE f, const void* d, DWORD n, DWORD* w) -> BOOL {
            if (Fails()) {
                // A short write, as on a full disk.
                if (n > 1) WriteFile(f, d, n / 2, w, nullptr);
                SetLastError(ERROR_DISK_FULL);
                return FALSE;
            }
            return WriteFile(f, d, n, w, nullptr);
        };
        seams::Current().flushFile = [](HANDLE f) -> BOOL {
            if (Fails()) return SetLastError(ERROR_DISK_FULL), FALSE;
            return FlushFileBuffers(f);
        };
        seams::Current().moveFile = [](const wchar_t* from, const wchar_t* to, DWORD flags) -> BOOL {
            if (Fails()) return SetLastError(ERROR_ACCESS_DENIED), FALSE;
            return MoveFileExW(from, to, flags);
        };
        seams::Current().setEndOfFile = [](HANDLE f) -> BOOL {
            if (Fails()) return SetLastError(ERROR_DISK_FULL), FALSE;
            return SetEndOfFile(f);
        };
    }
    ~FailingWrites() { seams::Current() = m_saved; }
    static int Count() { return s_count; }

private:
    static bool Fails() {
        ++s_count;
        return s_onwards ? s_count >= s_failAt : s_count == s_failAt;
    }
    static inline int s_failAt = 0;
    static inline bool s_onwards = false;
    static inline int s_count = 0;
    seams::Table m_saved;
};

// The client table's rows for the writer, all columns empty but IDClient and the memo block.
inline std::string RowsJson(const std::vector<std::pair<std::string, int>>& rows) {
    std::string s = "\"rows\": [";
    for (size_t i = 0; i < rows.size(); ++i)
        s += std::string(i ? ", " : "") + "[null, \"" + rows[i].first +
             "\", null, null, null, null, null, null, null, null, " +
             (rows[i].second < 0 ? std::string("null") : std::to_string(rows[i].second)) + "]";
    return s + "]";
}

inline std::string Tail(const std::string& dump, size_t lines) {
    size_t pos = dump.size();
    for (size_t i = 0; i <= lines && pos != std::string::npos && pos > 0; ++i) pos = dump.rfind('\n', pos - 1);
    return pos == std::string::npos ? dump : dump.substr(pos + 1);
}

}  // namespace testtables
