// A client table filled through a master, and the walks that read a view back.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/Recordset.h"
#include "database/RecordsetMaster.h"
#include "tests/database/TestTables.h"

namespace testtables {

using Ids = std::vector<std::wstring>;

inline std::wstring Text(CRecordset& rs, int column) {
    const CString& s = rs.GetField(column).GetText();
    return std::wstring(s.Text(), static_cast<size_t>(s.Length()));
}

// A distinct ROWID per number.
inline CUuid RowIdOf(int n) {
    GUID g = {};
    g.Data1 = 0x1000u + static_cast<unsigned>(n);
    g.Data4[7] = 1;
    return CUuid(g);
}

class MasterRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.File(L"client.dbf");
        ASSERT_EQ(S_OK, table.Open(path.c_str(), -1));
        master.Attach(&table);
    }
    void TearDown() override { master.Attach(nullptr); }

    // Appends a row through the master; columns given as {column, text}.
    void Add(const std::wstring& id, std::vector<std::pair<int, std::wstring>> values = {}) {
        ASSERT_TRUE(master.AddNew());
        master.GetField(kRowId).SetGuid(RowIdOf(++rows));
        master.GetField(kIdClient).SetText(id.c_str());
        for (auto& [column, text] : values) master.GetField(column).SetText(text.c_str());
        ASSERT_TRUE(master.Update());
    }
    // The IdClient texts met walking forward through the current view.
    Ids Walk(CRecordset& rs, bool filter = false) {
        Ids seen;
        for (bool on = rs.MoveFirst(filter); on; on = rs.MoveNext(filter)) seen.push_back(Text(rs, kIdClient));
        return seen;
    }
    Ids Walk() { return Walk(master); }
    // Stands on the row with the IdClient, in natural order.
    void Reach(const wchar_t* id) {
        master.SelectSortSlot(CRecordsetMaster::kNaturalOrder);
        ASSERT_TRUE(master.Find(id, kIdClient)) << std::wstring(id).c_str();
    }

    FixedClock clock;
    ScratchDir dir;
    std::wstring path;
    TABLE_DEFINITION def = ClientDefinition();
    CDatabaseFileDBF table{&def};
    CRecordsetMaster master;
    int rows = 0;
};

}  // namespace testtables
