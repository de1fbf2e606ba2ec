// What the kill soak's helper does over and over and what the test checks
// after each kill: the OK of a reclamation form, one generation g at a time.
// Generation g sets the reclamation's quantity and both items' counts to g,
// draws counter g, adds a sent item "X<g>" and deletes the sent item
// "X<g-1>" (which leaves a deletion record). A whole set shows one g.
#pragma once
#include <windows.h>

#include <string>

#include "database/Criteria.h"
#include "database/IdGenerator.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "database/SystemTables.h"
#include "framework/FormWnd.h"
#include "tables/DocumentTables.h"

namespace reclaimgen {

// A form whose dependents are a reclamation cursor and an item cursor, as the reclamation detail's.
class Form : public CFormWnd {
public:
    Form() : CFormWnd(0, 0, 0) {
        m_contextName = "test_reclaim_detail";
        m_dependents[0] = &reclaims;
        m_dependents[1] = &items;
    }
    void* const* GetDependentTable(int kind) override { return kind == kRecordsets ? m_dependents : nullptr; }

    CRecordsetMaster reclaims{&g_dbfReclaim};
    CRecordsetMaster items{&g_dbfReclaimItem};
    void* m_dependents[3] = {};
};

inline std::wstring ExtraItem(int generation) { return L"X" + std::to_wstring(generation); }

inline bool SetCount(CRecordsetMaster& items, const wchar_t* item, double count) {
    if (!items.Find(item, ColumnKey(CDbfReclaimItem::kIdItem))) return false;
    items.GetField(CDbfReclaimItem::kCount).SetDouble(count);
    return items.Update();
}

// The changes of generation g, pending in the form's tables; generation 0 makes the rows.
inline bool Edit(Form& form, int g) {
    if (g == 0) {
        if (!form.reclaims.AddNew()) return false;
        form.reclaims.GetField(CDbfReclaim::kIdReclaim).SetText(L"RE1");
        if (!form.reclaims.Update()) return false;
        for (const wchar_t* item : {L"A", L"B"}) {
            if (!form.items.AddNew()) return false;
            form.items.GetField(CDbfReclaimItem::kIdReclaim).SetText(L"RE1");
            form.items.GetField(CDbfReclaimItem::kIdItem).SetText(item);
            if (!form.items.Update()) return false;
        }
        return true;
    }
    if (!form.reclaims.Find(L"RE1", ColumnKey(CDbfReclaim::kIdReclaim))) return false;
    form.reclaims.GetField(CDbfReclaim::kReclaimPcs).SetDouble(g);
    if (!form.reclaims.Update()) return false;
    if (!SetCount(form.items, L"A", g) || !SetCount(form.items, L"B", g)) return false;
    // The new item as the server already has it, without the stamping that would mark it new.
    CRecordsetMaster sent(&g_dbfReclaimItem);
    sent.m_recordChange = false;
    if (!sent.AddNew()) return false;
    sent.GetField(CDbfReclaimItem::kIdReclaim).SetText(L"RE1");
    sent.GetField(CDbfReclaimItem::kIdItem).SetText(ExtraItem(g).c_str());
    sent.GetField(CDbfReclaimItem::kCount).SetDouble(g);
    sent.GetField(replication::kSyncState).SetText(L"S");
    if (!sent.Update()) return false;
    if (g > 1) {
        if (!form.items.Find(ExtraItem(g - 1).c_str(), ColumnKey(CDbfReclaimItem::kIdItem))) return false;
        if (!form.items.Delete()) return false;
    }
    return ModIDGenerator().NextCounter(L"RECL", L"RE") == g;
}

// The generation the open tables show; an empty text when they show one throughout.
inline std::string Check(int* generation) {
    const int g = ModIDGenerator().ReadCounter(L"RECL", L"RE");
    *generation = g;
    CRecordsetMaster reclaims(&g_dbfReclaim);
    if (!reclaims.Find(L"RE1", ColumnKey(CDbfReclaim::kIdReclaim))) return g == 0 ? "" : "no reclamation";
    if (reclaims.GetField(CDbfReclaim::kReclaimPcs).GetDouble() != g) return "the reclamation is of another generation";
    CRecordsetMaster items(&g_dbfReclaimItem);
    int extra = 0;
    for (bool on = items.MoveFirst(); on; on = items.MoveNext()) {
        const CString item = items.GetField(CDbfReclaimItem::kIdItem).GetText();
        if (items.GetField(CDbfReclaimItem::kCount).GetDouble() != g) return "an item of another generation";
        if (item.Text()[0] == L'X') {
            ++extra;
            if (!item.Equals(ExtraItem(g).c_str())) return "the new item of another generation";
        }
    }
    if (extra != (g > 0 ? 1 : 0)) return "new items: " + std::to_string(extra);
    CRecordsetMaster log(&g_dbfObject);
    int deleted = 0;
    for (bool on = log.MoveFirst(); on; on = log.MoveNext()) ++deleted;
    if (deleted != (g > 1 ? g - 1 : 0)) return "deletion records: " + std::to_string(deleted);
    return "";
}

}  // namespace reclaimgen
