// Reclamations and their items on a scratch database: a deleted reclamation
// takes only its own items, and a form's OK that changes the reclamation,
// its items, the deletion records and the ID counters writes them as one set
// whichever file operation fails (the form then stays open with every change
// pending, and a retried OK makes them all new).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "database/Criteria.h"
#include "database/IdGenerator.h"
#include "database/Replication.h"
#include "database/SystemTables.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormWnd.h"
#include "tables/DocumentTables.h"
#include "tests/database/TestTables.h"
#include "tests/documents/ReclaimGenerations.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

// Every file of the folder with its bytes.
std::map<std::wstring, std::vector<unsigned char>> FolderFiles(const std::wstring& folder) {
    std::map<std::wstring, std::vector<unsigned char>> files;
    WIN32_FIND_DATAW fd;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files[fd.cFileName] = ReadFileBytes(folder + L"\\" + fd.cFileName);
    } while (FindNextFileW(search, &fd));
    FindClose(search);
    return files;
}

// The items of a reclamation as "IDItem=Count" in file order.
std::vector<std::wstring> Items(const wchar_t* idReclaim) {
    CRecordsetMaster items(&g_dbfReclaimItem);
    items.SetCriteria(CDbfReclaimItem::kIdReclaim, std::make_unique<CCriteriaString>(idReclaim, CCriteria::kEqual), 0, true);
    std::vector<std::wstring> out;
    for (bool on = items.MoveFirst(true); on; on = items.MoveNext()) {
        CString count;
        FormatFixed(3, 0, items.GetField(CDbfReclaimItem::kCount).GetDouble(), count);
        count.TrimNumber();
        out.push_back(std::wstring(items.GetField(CDbfReclaimItem::kIdItem).GetText().Text()) + L"=" + count.Text());
    }
    return out;
}

int DeletionRecords(const wchar_t* tableCode) {
    CRecordsetMaster log(&g_dbfObject);
    int n = 0;
    for (bool on = log.MoveFirst(); on; on = log.MoveNext())
        n += wcscmp(log.GetField(replication::kObjectTableCode).GetText().Text(), tableCode) == 0;
    return n;
}

// Two reclamations with items; the items already sent, so that deleting one leaves a deletion record.
void TwoReclamations(SalesData& data) {
    data.Row(g_dbfReclaim, {{"IDReclaim", L"RE1"}, {"ReclaimPcs", L"6"}});
    data.Row(g_dbfReclaim, {{"IDReclaim", L"RE2"}, {"ReclaimPcs", L"1"}});
    for (const wchar_t* item : {L"A", L"B", L"C"})
        data.Row(g_dbfReclaimItem, {{"IDReclaim", L"RE1"}, {"IDProduct", L"P"}, {"IDItem", item}, {"Count", L"2"}});
    data.Row(g_dbfReclaimItem, {{"IDReclaim", L"RE2"}, {"IDProduct", L"P"}, {"IDItem", L"Z"}, {"Count", L"1"}});
    data.Commit();
    CRecordsetMaster items(&g_dbfReclaimItem);
    items.m_recordChange = false;
    for (bool on = items.MoveFirst(); on; on = items.MoveNext()) {
        items.GetField(replication::kSyncState).SetText(L"S");
        ASSERT_TRUE(items.Update());
    }
    data.Touch(g_dbfReclaimItem);
    data.Commit();
}

// The reclamation form of the soak, with the changes of one OK.
class ReclaimForm : public reclaimgen::Form {
public:
    // The OK of an edit: a new quantity, two items changed, the third deleted, a counter drawn.
    void Edit() {
        ASSERT_TRUE(reclaims.Find(L"RE1", ColumnKey(CDbfReclaim::kIdReclaim)));
        reclaims.GetField(CDbfReclaim::kReclaimPcs).SetDouble(4.5);
        ASSERT_TRUE(reclaims.Update());
        for (const auto& [item, count] : {std::pair{L"A", 1.5}, std::pair{L"B", 3.0}}) {
            ASSERT_TRUE(items.Find(item, ColumnKey(CDbfReclaimItem::kIdItem)));
            items.GetField(CDbfReclaimItem::kCount).SetDouble(count);
            ASSERT_TRUE(items.Update());
        }
        ASSERT_TRUE(items.Find(L"C", ColumnKey(CDbfReclaimItem::kIdItem)));
        ASSERT_TRUE(items.Delete());
        ASSERT_EQ(1, ModIDGenerator().NextCounter(L"RECL", L"RE"));
    }
};

}  // namespace

TEST(ReclaimTables, ADeletedReclamationTakesOnlyItsOwnItems) {
    MessageBoxRecorder boxes;
    SalesData data;
    TwoReclamations(data);
    CRecordsetMaster reclaims(&g_dbfReclaim);
    ASSERT_TRUE(reclaims.Find(L"RE1", ColumnKey(CDbfReclaim::kIdReclaim)));
    ASSERT_TRUE(reclaims.Delete());
    EXPECT_TRUE(Items(L"RE1").empty());
    EXPECT_EQ((std::vector<std::wstring>{L"Z=1"}), Items(L"RE2"));
    // Each sent item leaves its deletion record; the reclamation itself was never sent.
    EXPECT_EQ(3, DeletionRecords(L"RECI"));
    EXPECT_EQ(0, DeletionRecords(L"RECL"));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ReclaimTables, AFormsOkWritesItsTablesDeletionRecordsAndCountersAsOneSet) {
    // The steps of the commit, counted on a save that succeeds.
    int steps = 0;
    {
        SalesData data;
        TwoReclamations(data);
        ReclaimForm form;
        form.Edit();
        testtables::FailingWrites counting(0);
        ASSERT_EQ(1, CloseDetailForm(&form, 1));
        steps = testtables::FailingWrites::Count();
    }
    ASSERT_GE(steps, 8);  // journal, four tables written and flushed, the journal removed

    for (int failAt = 1; failAt <= steps; ++failAt) {
        SCOPED_TRACE("failing step " + std::to_string(failAt));
        MessageBoxRecorder boxes;
        SalesData data;
        TwoReclamations(data);
        ReclaimForm form;
        const auto before = FolderFiles(data.Dir().Path());
        form.Edit();
        {
            testtables::FailingWrites failing(failAt);
            EXPECT_EQ(0, CloseDetailForm(&form, 1)) << "the form stays open";
        }
        ASSERT_EQ(1u, boxes.Shown().size());
        EXPECT_EQ(std::wstring(g_dbfReclaim.Path().Text()) + L"\n" + g_dbfReclaimItem.Path().Text(),
                  boxes.Shown()[0].text);
        EXPECT_EQ(before, FolderFiles(data.Dir().Path())) << "every file as it was";
        for (CDatabaseFile* table : {static_cast<CDatabaseFile*>(&g_dbfReclaim), static_cast<CDatabaseFile*>(&g_dbfReclaimItem),
                                     static_cast<CDatabaseFile*>(&g_dbfObject), static_cast<CDatabaseFile*>(&g_dbfIDGenerator)})
            EXPECT_TRUE(table->HasPendingChanges()) << table->Path().Text();

        // OK again: everything new, as reopening the folder shows.
        boxes.Clear();
        ASSERT_EQ(1, CloseDetailForm(&form, 1));
        EXPECT_TRUE(boxes.Shown().empty());
        ASSERT_TRUE(CloseAllTables());
        ASSERT_TRUE(OpenAllTables((data.Dir().Path() + L"\\").c_str()));
        CRecordsetMaster reclaims(&g_dbfReclaim);
        ASSERT_TRUE(reclaims.Find(L"RE1", ColumnKey(CDbfReclaim::kIdReclaim)));
        EXPECT_DOUBLE_EQ(4.5, reclaims.GetField(CDbfReclaim::kReclaimPcs).GetDouble());
        EXPECT_EQ((std::vector<std::wstring>{L"A=1.5", L"B=3"}), Items(L"RE1"));
        EXPECT_EQ(1, DeletionRecords(L"RECI"));
        EXPECT_EQ(1, ModIDGenerator().ReadCounter(L"RECL", L"RE"));
    }
}
