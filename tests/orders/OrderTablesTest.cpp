// What a deleted order header or line takes with it: the document's lines and
// serial/batch rows, a line's component lines, and the serial/batch rows of a
// product only with the last line of that product; rows the server knew leave
// deletion records. Read back from the saved files by the independent reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "database/SystemTables.h"
#include "tables/OrderTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;
using Keys = std::vector<std::string>;

std::string Trimmed(const std::string& field) {
    std::string text = field.size() >= 2 ? field.substr(1, field.size() - 2) : field;
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The rows of a file as "column|column|..." of the named columns, sorted.
Keys KeysOf(const Rows& rows, std::initializer_list<int> columns) {
    Keys keys;
    for (const auto& row : rows) {
        std::string key;
        for (int c : columns) key += (key.empty() ? "" : "|") + Trimmed(row[static_cast<size_t>(c)]);
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

void SaveOrderTables() {
    for (CDatabaseFile* table : {static_cast<CDatabaseFile*>(&g_dbfOrder), static_cast<CDatabaseFile*>(&g_dbfOrderDetail),
                                 static_cast<CDatabaseFile*>(&g_dbfOrderDetailItem), static_cast<CDatabaseFile*>(&g_dbfObject)}) {
        CRecordsetMaster save(table);
        ASSERT_EQ(S_OK, save.SaveTable());
    }
}

// Marks every row of the order tables as already sent to the server, without stamping.
void MarkAllSent() {
    const StampRecordFn stamping = g_stampRecord;
    g_stampRecord = nullptr;
    for (CDatabaseFile* table : {static_cast<CDatabaseFile*>(&g_dbfOrder), static_cast<CDatabaseFile*>(&g_dbfOrderDetail),
                                 static_cast<CDatabaseFile*>(&g_dbfOrderDetailItem)}) {
        CRecordsetMaster rows(table);
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
            rows.GetField(replication::kSyncState).SetText(L"S");
            ASSERT_TRUE(rows.Update());
        }
    }
    g_stampRecord = stamping;
    SaveOrderTables();
}

std::string RowIdOfLine(int line) {
    CRecordsetMaster lines(&g_dbfOrderDetail);
    for (bool on = lines.MoveFirst(); on; on = lines.MoveNext())
        if (lines.GetField(CDbfOrderDetail::kLine).GetInt() == line) {
            const CString id = lines.GetField(replication::kRowId).GetText();
            return std::string(id.Text(), id.Text() + id.Length());
        }
    return {};
}

void Line(SalesData& data, const wchar_t* order, const wchar_t* product, const wchar_t* line,
          const wchar_t* related = L"") {
    data.Row(g_dbfOrderDetail, {{"IDOrder", order}, {"IDProduct", product}, {"Line", line}});
    if (*related) {
        const std::string id = RowIdOfLine(_wtoi(related));
        CRecordsetMaster lines(&g_dbfOrderDetail);
        for (bool on = lines.MoveFirst(); on; on = lines.MoveNext())
            if (lines.GetField(CDbfOrderDetail::kLine).GetInt() == _wtoi(line)) {
                lines.GetField(CDbfOrderDetail::kIdRelated).SetText(std::wstring(id.begin(), id.end()).c_str());
                ASSERT_TRUE(lines.Update());
            }
    }
}

// Order O1: line 1 of P with its component line 2 (Q), whose own component is line 3 (R); line 4,
// a second line of P; line 5 of S. Order O2: line 6 of P. Serial rows of P (three) and S in O1,
// of P in O2, and one of a document number of 15 characters.
void Fixture(SalesData& data) {
    for (const wchar_t* product : {L"P", L"Q", L"R", L"S"}) data.Product(product);
    data.Row(g_dbfOrder, {{"IDOrder", L"O1"}});
    data.Row(g_dbfOrder, {{"IDOrder", L"O2"}});
    data.Commit();
    Line(data, L"O1", L"P", L"1");
    Line(data, L"O1", L"Q", L"2", L"1");
    Line(data, L"O1", L"R", L"3", L"2");
    Line(data, L"O1", L"P", L"4");
    Line(data, L"O1", L"S", L"5");
    Line(data, L"O2", L"P", L"6");
    for (const wchar_t* item : {L"SN1", L"SN2", L"SN3"})
        data.Row(g_dbfOrderDetailItem, {{"IDOrder", L"O1"}, {"IDProduct", L"P"}, {"IDItem", item}});
    data.Row(g_dbfOrderDetailItem, {{"IDOrder", L"O1"}, {"IDProduct", L"S"}, {"IDItem", L"B1"}});
    data.Row(g_dbfOrderDetailItem, {{"IDOrder", L"O2"}, {"IDProduct", L"P"}, {"IDItem", L"SN9"}});
    data.Row(g_dbfOrderDetailItem, {{"IDOrder", L"ABCDEFGHIJKLMNO"}, {"IDProduct", L"P"}, {"IDItem", L"L15"}});
    data.Commit();
    MarkAllSent();
}

void DeleteLine(int line) {
    CRecordsetMaster lines(&g_dbfOrderDetail);
    bool deleted = false;
    for (bool on = lines.MoveFirst(); on && !deleted; on = lines.MoveNext())
        if (lines.GetField(CDbfOrderDetail::kLine).GetInt() == line) deleted = lines.Delete();
    ASSERT_TRUE(deleted) << line;
    SaveOrderTables();
}

struct Files {
    Keys headers, lines, items, deletions;
};

Files Read(const SalesData& data) {
    return {KeysOf(SalesData::ReadBack(data.File(L"order.dbf")), {9}),
            KeysOf(SalesData::ReadBack(data.File(L"order_detail.dbf")), {7, 27}),
            KeysOf(SalesData::ReadBack(data.File(L"order_detail_item.dbf")), {7, 8, 9}),
            KeysOf(SalesData::ReadBack(data.File(L"object.dbf")), {replication::kObjectTableCode})};
}

TEST(OrderTables, ADeletedHeaderTakesItsLinesAndItemsWithDeletionRecords) {
    MessageBoxRecorder boxes;
    SalesData data;
    Fixture(data);
    CRecordsetMaster headers(&g_dbfOrder);
    ASSERT_TRUE(headers.Find(L"O1", CDbfOrder::kIdOrder));
    ASSERT_TRUE(headers.Delete());
    SaveOrderTables();
    const Files files = Read(data);
    EXPECT_EQ(Keys({"O2"}), files.headers);
    EXPECT_EQ(Keys({"O2|6"}), files.lines);
    // The 15-character document number is kept whole (the header's holds 13).
    EXPECT_EQ(Keys({"ABCDEFGHIJKLMNO|P|L15", "O2|P|SN9"}), files.items);
    // One record per row the server knew: the header, five lines, four serial rows.
    Keys expected = {"ORDR"};
    expected.insert(expected.end(), 5, "ORDD");
    expected.insert(expected.end(), 4, "ORDI");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, files.deletions);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(OrderTables, ALineTakesItsComponentsAndItsProductsItemsOnlyWhenItIsTheLastLineOfIt) {
    const struct Case {
        const char* what;
        std::vector<int> deleted;  // lines deleted in turn
        Keys lines, items;
    } cases[] = {
        {"line 1 of P: components 2 and 3 go, P's rows stay with line 4", {1},
         {"O1|4", "O1|5", "O2|6"},
         {"ABCDEFGHIJKLMNO|P|L15", "O1|P|SN1", "O1|P|SN2", "O1|P|SN3", "O1|S|B1", "O2|P|SN9"}},
        {"both lines of P: the last takes P's rows of its own document", {4, 1},
         {"O1|5", "O2|6"},
         {"ABCDEFGHIJKLMNO|P|L15", "O1|S|B1", "O2|P|SN9"}},
        {"the component line 2 takes its own component 3", {2},
         {"O1|1", "O1|4", "O1|5", "O2|6"},
         {"ABCDEFGHIJKLMNO|P|L15", "O1|P|SN1", "O1|P|SN2", "O1|P|SN3", "O1|S|B1", "O2|P|SN9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxRecorder boxes;
        SalesData data;
        Fixture(data);
        for (int line : c.deleted) DeleteLine(line);
        const Files files = Read(data);
        EXPECT_EQ(c.lines, files.lines);
        EXPECT_EQ(c.items, files.items);
        EXPECT_EQ(Keys({"O1", "O2"}), files.headers);
    }
}

}  // namespace
