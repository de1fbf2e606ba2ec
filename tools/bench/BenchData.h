// What the benchmarks beside SQLite share beyond the clock: the median and
// worst of rounds, texts and whole tables for the SQL that loads SQLite, and
// the large demo data set written by the generator of the build tree.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "database/DatabaseFile.h"
#include "database/RecordsetMaster.h"
#include "tools/bench/BenchKit.h"

namespace benchkit {

using bench::Now;

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double Worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

inline std::string Utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// A text as an SQL string literal.
inline std::string Sql(const wchar_t* text) {
    std::string out = "'";
    for (char c : Utf8(text)) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Every column of every row of a table into the SQL that loads SQLite, as a table of the given name
// whose columns are c0, c1, ...: numbers as numbers, everything else as text.
inline void DumpTable(CDatabaseFile& table, const std::string& name, std::string& sql) {
    const int columns = table.Definition()->fieldCount;
    std::vector<bool> numeric(size_t(columns), false);
    sql += "CREATE TABLE \"" + name + "\" (";
    for (int c = 0; c < columns; ++c) {
        auto* d = reinterpret_cast<const FIELD_DESCRIPTOR*>(table.GetFieldInfo(c, CDatabaseFile::kInfoDescriptor));
        numeric[size_t(c)] = d->type == 'N';
        sql += (c ? ", c" : "c") + std::to_string(c);
    }
    sql += ");\n";
    CRecordsetMaster m(&table);
    for (bool on = m.MoveFirst(); on; on = m.MoveNext()) {
        sql += "INSERT INTO \"" + name + "\" VALUES (";
        for (int c = 0; c < columns; ++c) {
            const wchar_t* text = m.GetField(c).GetTextPtr();
            if (c) sql += ",";
            const bool number = numeric[size_t(c)] && *text && wcsspn(text, L"-0123456789.") == wcslen(text);
            sql += number ? Utf8(text) : Sql(text);
        }
        sql += ");\n";
    }
}

// The folder of this program's build tree that holds the given tool folder (tools\<name>).
inline std::wstring ToolsFolder() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring tools = self;
    tools = tools.substr(0, tools.rfind(L'\\'));  // ...\tools\bench
    return tools.substr(0, tools.rfind(L'\\'));
}

// Runs a program of the build tree and waits for it; its exit code, -1 when it cannot start.
inline int RunProgram(std::wstring command) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

// Writes the large data set with the demo data generator of the build tree.
inline bool Generate(const std::wstring& folder) {
    return RunProgram(L"\"" + ToolsFolder() + L"\\demodata\\palvor_demo_data.exe\" \"" + folder + L"\" --large") == 0;
}

// One table's rows written through a master of its own; failed counts the rows it could not write.
struct RowWriter {
    CRecordsetMaster rs;
    int failed = 0;
    explicit RowWriter(CDatabaseFile& table) : rs(&table) {}
    void Row(std::initializer_list<std::pair<int, std::wstring>> values) {
        if (!rs.AddNew()) {
            ++failed;
            return;
        }
        for (const auto& [column, text] : values) rs.GetField(column).SetText(text.c_str());
        if (!rs.Update()) ++failed;
    }
};

}  // namespace benchkit
