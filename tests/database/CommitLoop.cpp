// Helper program of the kill test: commits the set of three tables in the
// given folder, one generation after another, until it is ended.
#include <windows.h>

#include <memory>
#include <string>

#include "tests/database/TableSet.h"

using namespace tableset;

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const std::wstring folder = argv[1];
    // Set after every commit, so that the test knows the loop is under way.
    ScopedHandle committed(OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]));
    if (!committed) return 5;
    TABLE_DEFINITION def = ClientDefinition();
    std::unique_ptr<CDatabaseFileDBF> tables[3];
    CDatabaseFile* list[3];
    for (int i = 0; i < 3; ++i) {
        tables[i] = std::make_unique<CDatabaseFileDBF>(&def);
        list[i] = tables[i].get();
        if (FAILED(tables[i]->Open((folder + L"\\" + kNames[i]).c_str(), -1))) return 3;
    }
    int generation = 0;
    const uint64_t inPlaceFloor = CDatabaseFileFixedBase::s_inPlaceFloor;
    if (tables[0]->LiveRowCount() > 0) {
        std::string name = GetRaw(*tables[0], tables[0]->GetRecordPtr(0, CDatabaseFile::kRowCurrent), kName);
        size_t at = name.find("gen ");
        if (at != std::string::npos) generation = std::atoi(name.c_str() + at + 4);
    }
    for (;;) {
        ++generation;
        // Most commits write the tables in place; every third replaces the files of the tables changed in
        // large part, and every fourth also shrinks the tables.
        CDatabaseFileFixedBase::s_inPlaceFloor = generation % 3 == 0 ? 0 : inPlaceFloor;
        for (auto& t : tables) {
            EditGeneration(*t, generation);
            if (generation % 4 == 0 && t->LiveRowCount() > 3) (void)t->DeleteRecord(2);
        }
        if (FAILED(CommitTables(list, 3))) return 4;
        SetEvent(committed.Get());
    }
}
