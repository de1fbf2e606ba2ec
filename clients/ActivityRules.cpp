/*
 * Decides which activities a list shows, which visit a saved activity keeps and which types it may
 * have. The two filter functions first clear the master's criteria and then add their own, one of
 * them CCriteriaActivityVisit; the remaining functions work on their arguments alone.
 */
#include "clients/ActivityRules.h"

#include <memory>

#include "database/Field.h"
#include "database/RecordsetMaster.h"

DEFINE_CLASS_RECORD(CCriteriaActivityVisit, CCriteria);

CCriteriaActivityVisit::CCriteriaActivityVisit(const wchar_t* visitKey) : CCriteria(kEqual), m_key(visitKey ? visitKey : L"") {
    StampClassRecord();
}

// With the key "V1", a row of visit "V1" passes, and a row of "V2" passes only while its DueDate
// is empty. Without a recordset the date cannot be read, so only the visit's own rows pass.
bool CCriteriaActivityVisit::Test(CField& value, CRecordset* recordset) {
    if (m_key.IsEmpty()) return true;
    if (value.GetText().Equals(m_key.Text())) return true;
    return recordset && recordset->GetField(activity::kDueDate).GetText().IsEmpty();
}

namespace activity {

void SetListFilter(CRecordsetMaster& activities, const wchar_t* clientKey, const wchar_t* visitKey, bool showAll) {
    // Column -1 with no criterion clears them all, so an empty key below really means no
    // restriction from an earlier call.
    activities.SetCriteria(-1, nullptr, 0, false);
    if (clientKey && *clientKey)
        activities.SetCriteria(kIdClient, std::make_unique<CCriteriaString>(clientKey), 0, true);
    if (visitKey && *visitKey && !showAll)
        activities.SetCriteria(kIdVisit, std::make_unique<CCriteriaActivityVisit>(visitKey), 0, false);
}

void SetStartListFilter(CRecordsetMaster& activities, const wchar_t* clientKey, const CDateTime& today) {
    activities.SetCriteria(-1, nullptr, 0, false);
    activities.SetCriteria(kReminderDate, std::make_unique<CCriteriaDate>(today), 0, true);
    if (clientKey && *clientKey)
        activities.SetCriteria(kIdClient, std::make_unique<CCriteriaString>(clientKey), 0, false);
}

// A done activity keeps its own visit even when the detail works for another one; visitKey only
// fills the gap.
CString VisitOnSave(bool done, const wchar_t* idVisit, const wchar_t* visitKey) {
    if (!done) return CString();
    if (idVisit && *idVisit) return CString(idVisit);
    return CString(visitKey ? visitKey : L"");
}

std::vector<size_t> OfferedTypes(const std::vector<TypeChoice>& types, const wchar_t* visitType, bool visitFound,
                                 const wchar_t* currentType) {
    std::vector<size_t> offered;
    for (size_t i = 0; i < types.size(); ++i) {
        // A null visitType counts as empty, so a found visit without a type is offered only the
        // types without a parent.
        if (visitFound && !types[i].parent.IsEmpty() && !types[i].parent.Equals(visitType ? visitType : L""))
            continue;
        offered.push_back(i);
    }
    if (!currentType || !*currentType) return offered;
    // With parents "", "X" and "Y" and the visit type "X", indexes 0 and 1 are offered. If the
    // current type is the third one, the result is index 2 alone; if it is in no row at all, the
    // result is empty.
    for (size_t i : offered)
        if (types[i].id.Equals(currentType)) return offered;
    // Its own type is not allowed here: that type alone, so the combo still shows it.
    offered.clear();
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i].id.Equals(currentType)) {
            offered.push_back(i);
            break;
        }
    return offered;
}

}  // namespace activity
