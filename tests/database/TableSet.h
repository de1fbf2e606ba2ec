// A set of three client-like tables with memo files, edited generation by
// generation, and an independent check of their files: the structure of each
// table and memo file, and whether the set is one generation throughout.
#pragma once
#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/database/TestTables.h"

namespace tableset {

using namespace testtables;

inline const wchar_t* const kNames[3] = {L"a.dbf", L"b.dbf", L"c.dbf"};

// The memo text of a row: its length varies, so chains grow, shrink and move.
inline std::string MemoText(int generation, int id) {
    std::string s = "gen " + std::to_string(generation) + " row " + std::to_string(id) + ":";
    size_t length = 20 + size_t(generation * 37 + id * 11) % 400;
    while (s.size() < length) s += char('a' + s.size() % 26);
    return s;
}

inline void Remember(CDatabaseFileDBF& t, int row, int generation, int id) {
    std::string text = MemoText(generation, id);
    (void)t.Memo()->Store({row, kNote}, CString(std::wstring(text.begin(), text.end()).c_str()),
                          CDatabaseMemo::kStoreDeferred);
}

// One generation's edit of a table: row 0 names the generation and gets a new
// memo text, a row is appended, and the oldest other row goes when there are
// more than six.
inline void EditGeneration(CDatabaseFileDBF& t, int generation) {
    std::wstring gen = L"gen " + std::to_wstring(generation);
    if (t.LiveRowCount() == 0) {
        PutText(t, *t.AppendRecord(), kIdClient, L"0");
        PutText(t, t.GetRecordPtr(-1, CDatabaseFile::kRowWritable), kName, gen.c_str());
        Remember(t, -1, generation, 0);
        return;
    }
    PutText(t, t.GetRecordPtr(0, CDatabaseFile::kRowWritable), kName, gen.c_str());
    Remember(t, 0, generation, 0);
    if (t.LiveRowCount() > 6) (void)t.DeleteRecord(1);
    PutText(t, *t.AppendRecord(), kIdClient, std::to_wstring(generation).c_str());
    Remember(t, t.LastAppendedIndex(), generation, generation);
}

struct Row {
    std::string id, name, memo;
};

// Reads a table and its memo file on its own terms and checks their
// structure: whole rows, chains inside the file that neither loop nor share a
// block, full blocks before the last, a last block with text, a free list
// apart from every chain, and no block that is neither used nor free.
// Empty when sound, else what is wrong.
inline std::string ReadChecked(const std::wstring& path, std::vector<Row>* rows = nullptr) {
    std::vector<unsigned char> t = ReadFileBytes(path), m = ReadFileBytes(CDatabaseMemo::MemoPathOf(path.c_str()).Text());
    if (t.size() < 33 + 53 * kColumns) return "table too short";
    uint32_t count;
    uint16_t rowLength;
    std::memcpy(&count, &t[4], 4);
    std::memcpy(&rowLength, &t[10], 2);
    const size_t start = 33 + 53 * kColumns;
    if (t[start - 1] != 0x0D || rowLength != kRowLength) return "table header";
    if (t.size() != start + size_t(count) * rowLength) return "table size " + std::to_string(t.size()) + " for " +
                                                              std::to_string(count) + " rows";
    if (m.size() < 128 || m.size() % 128) return "memo size " + std::to_string(m.size());
    const uint32_t blocks = uint32_t(m.size() / 128);
    auto word = [&](uint32_t block, int i) {
        uint32_t v;
        std::memcpy(&v, &m[size_t(block) * 128 + 4 * i], 4);
        return v;
    };
    if (word(0, 1) != 128) return "memo block size";
    std::vector<int> owner(blocks, 0);
    owner[0] = -1;
    size_t offsets[kColumns];
    for (size_t c = 0, at = 1; c < kColumns; ++c) at += (offsets[c] = at, kClientFields[c].length);
    auto trim = [](std::string s) {
        s.erase(0, s.find_first_not_of(' '));
        return s;
    };
    for (uint32_t r = 0; r < count; ++r) {
        const unsigned char* row = &t[start + size_t(r) * rowLength];
        Row out{trim(std::string((const char*)row + offsets[kIdClient], 10)),
                trim(std::string((const char*)row + offsets[kName], 30)), ""};
        uint32_t block;
        std::memcpy(&block, row + offsets[kNote], 4);
        if (block == 0x20202020) block = 0;
        while (block != 0) {
            if (block >= blocks) return "row " + std::to_string(r) + ": chain leaves the file";
            if (owner[block]) return "row " + std::to_string(r) + ": block " + std::to_string(block) + " used twice";
            owner[block] = int(r) + 1;
            uint32_t next = word(block, 0), used = word(block, 1);
            if (used == 0 || used > 120 || (next != 0 && used != 120))
                return "row " + std::to_string(r) + ": block " + std::to_string(block) + " holds " +
                       std::to_string(used) + " bytes";
            out.memo.append((const char*)&m[size_t(block) * 128 + 8], used);
            block = next;
        }
        if (rows) rows->push_back(out);
    }
    for (uint32_t block = word(0, 0); block != 0; block = word(block, 0)) {
        if (block >= blocks) return "free list leaves the file";
        if (owner[block]) return "free list reaches block " + std::to_string(block) + " in use";
        owner[block] = -2;
    }
    for (uint32_t b = 1; b < blocks; ++b)
        if (!owner[b]) return "block " + std::to_string(b) + " neither used nor free";
    return "";
}

// The generation of one table, or an explanation of why it holds none: row 0
// names it, every memo text and the appended rows' keys agree with it.
inline std::string GenerationOf(const std::wstring& path, int* generation) {
    std::vector<Row> rows;
    std::string fault = ReadChecked(path, &rows);
    if (!fault.empty()) return fault;
    if (rows.empty()) return (*generation = 0), "";
    if (rows[0].id != "0" || rows[0].name.rfind("gen ", 0) != 0) return "row 0 is " + rows[0].id + "|" + rows[0].name;
    *generation = std::atoi(rows[0].name.c_str() + 4);
    if (rows[0].memo != MemoText(*generation, 0)) return "row 0 memo of another generation: " + rows[0].memo;
    for (size_t i = 1; i < rows.size(); ++i) {
        int id = std::atoi(rows[i].id.c_str());
        if (id > *generation || rows[i].memo != MemoText(id, id))
            return "row " + rows[i].id + " memo: " + rows[i].memo.substr(0, 30) + " in generation " +
                   std::to_string(*generation);
    }
    return "";
}

// Empty when every table of the set in folder is sound and of one generation
// (given back in generation).
inline std::string CheckSet(const std::wstring& folder, int* generation) {
    int first = -1;
    for (const wchar_t* name : kNames) {
        int g = -1;
        std::string fault = GenerationOf(folder + L"\\" + name, &g);
        std::string n(name, name + wcslen(name));
        if (!fault.empty()) return n + ": " + fault;
        if (first >= 0 && g != first)
            return n + " is generation " + std::to_string(g) + ", a.dbf " + std::to_string(first);
        first = g;
    }
    *generation = first;
    return "";
}

}  // namespace tableset
