// The engine's side of the commit benchmark, one round in a process of its
// own, so that its peak working set is that of the commits alone:
//
//     bench_commit_engine DATA_FOLDER RESULT_FILE ROUND MEMO_COLUMN CODE:COLUMN:ROWS x5
//
// Opens every catalogue table, then commits, each timed: one changed row of
// the first table, 100 rows appended to it with memo texts, a few changed rows
// in each of the five tables as one set, and the close of every table with
// nothing changed (whose files must keep their bytes and times). Writes one
// line per row ("name seconds") and the working sets into RESULT_FILE.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/DatabaseFileDBF.h"
#include "tables/TableCatalogue.h"
#include "tools/bench/BenchData.h"

namespace {

struct Target {
    CDatabaseFileDBF* table = nullptr;
    int column = 0;
    int rows = 0;
};

// The row a round changes; the SQLite side picks the same (as rowid - 1).
int Pick(int round, int salt, int rows) { return int((uint64_t(round) * 7919 + uint64_t(salt) * 104729 + 13) % rows); }

void PutText(CDatabaseFile& t, BYTE* row, int column, const std::string& text) {
    const BYTE* data = nullptr;
    int length = 0;
    if (!row || !t.LocateField(column, row, &data, &length)) return;
    BYTE* at = const_cast<BYTE*>(data);
    std::memset(at, ' ', size_t(length));
    std::memcpy(at, text.data(), std::min<size_t>(text.size(), size_t(length)));
}

size_t WorkingSet(bool peak) {
    PROCESS_MEMORY_COUNTERS c{};
    c.cb = sizeof c;
    GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
    return peak ? c.PeakWorkingSetSize : c.WorkingSetSize;
}

// Every file of the folder: its name, size, last write time and a hash of its bytes, read through one buffer.
std::string FolderState(const std::wstring& folder) {
    std::string state;
    std::vector<BYTE> buffer(1 << 20);
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return state;
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        uint64_t hash = 1469598103934665603ull;
        HANDLE f = CreateFileW((folder + fd.cFileName).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD got = 0;
        while (f != INVALID_HANDLE_VALUE && ReadFile(f, buffer.data(), DWORD(buffer.size()), &got, nullptr) && got)
            for (DWORD i = 0; i < got; ++i) hash = (hash ^ buffer[i]) * 1099511628211ull;
        if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
        char line[128];
        std::snprintf(line, sizeof line, " %lu %lu %lu %llx\n", fd.nFileSizeLow, fd.ftLastWriteTime.dwLowDateTime,
                      fd.ftLastWriteTime.dwHighDateTime, static_cast<unsigned long long>(hash));
        state += benchkit::Utf8(fd.cFileName) + line;
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    return state;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 10) return 2;
    const std::wstring data = std::wstring(argv[1]) + L"\\";  // the data folder, given without its last separator
    const int round = _wtoi(argv[3]);
    const int memoColumn = _wtoi(argv[4]);
    if (!OpenAllTables(data.c_str())) return 3;
    Target targets[5];
    CDatabaseFile* set[5];
    for (int i = 0; i < 5; ++i) {
        const std::wstring spec = argv[5 + i];
        const size_t colon = spec.find(L':');
        if (colon == std::wstring::npos ||
            std::swscanf(spec.c_str() + colon + 1, L"%d:%d", &targets[i].column, &targets[i].rows) != 2)
            return 4;
        targets[i].table = static_cast<CDatabaseFileDBF*>(FindTableByName(spec.substr(0, colon).c_str()));
        if (!targets[i].table || targets[i].rows <= 0) return 5;
        set[i] = targets[i].table;
    }
    std::string out;
    auto report = [&](const char* name, double seconds) {
        char line[96];
        std::snprintf(line, sizeof line, "%s %.6f\n", name, seconds);
        out += line;
    };
    const std::string tag = std::to_string(round);
    const size_t before = WorkingSet(false);

    Target& lines = targets[0];
    CDatabaseFile* first = lines.table;
    PutText(*first, first->GetRecordPtr(Pick(round, 0, lines.rows), CDatabaseFile::kRowWritable), lines.column,
            "O" + tag);
    double start = benchkit::Now();
    if (FAILED(CommitTables(&first, 1))) return 6;
    report("one_row", benchkit::Now() - start);

    start = benchkit::Now();
    const size_t length = lines.table->RecordLength();
    for (int i = 0; i < 100; ++i) {
        std::vector<BYTE> model(length);
        std::memcpy(model.data(), lines.table->GetRecordPtr(0, CDatabaseFile::kRowCurrent), length);
        BYTE** slot = lines.table->AppendRecord();
        if (!slot) return 7;
        std::memcpy(*slot, model.data(), length);
        PutText(*first, *slot, memoColumn, "");  // a memo of its own, not the model row's
        PutText(*first, *slot, lines.column, "A" + tag + "-" + std::to_string(i));
        const std::wstring memo = L"Poznámka k řádku " + std::to_wstring(i) + L" kola " + std::to_wstring(round);
        (void)lines.table->Memo()->Store({lines.table->LastAppendedIndex(), memoColumn}, CString(memo.c_str()),
                                         CDatabaseMemo::kStoreDeferred);
    }
    if (FAILED(CommitTables(&first, 1))) return 8;
    report("append_100", benchkit::Now() - start);

    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 3; ++k)
            PutText(*targets[i].table,
                    targets[i].table->GetRecordPtr(Pick(round, k + 1, targets[i].rows), CDatabaseFile::kRowWritable),
                    targets[i].column, "F" + tag + "-" + std::to_string(k));
    start = benchkit::Now();
    if (FAILED(CommitTables(set, 5))) return 9;
    report("five_tables", benchkit::Now() - start);
    const size_t peak = WorkingSet(true);

    const std::string unchanged = FolderState(data);
    start = benchkit::Now();
    if (!CloseAllTables()) return 10;
    report("close_unchanged", benchkit::Now() - start);
    out += "files_kept " + std::string(FolderState(data) == unchanged ? "1" : "0") + "\n";
    out += "working_set_before " + std::to_string(before) + "\nworking_set_peak " + std::to_string(peak) + "\n";

    FILE* f = _wfopen(argv[2], L"wb");
    if (!f) return 11;
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    return 0;
}
