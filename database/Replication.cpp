#include "database/Replication.h"

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "database/SystemTables.h"
#include "foundation/Seams.h"

namespace replication {

namespace {
const ICurrentUser* g_currentUser = nullptr;
}

StampPlan PlanStamp(int action, wchar_t currentState) {
    StampPlan plan;
    switch (action) {
    case kInsert:
        plan.syncState = kStateNew;
        plan.newIdentity = true;
        plan.touch = true;
        break;
    case kUpdate:
        // A row the server has not seen stays new; a deletion record stays one.
        if (currentState != kStateDeleted && currentState != kStateNew) plan.syncState = kStateChanged;
        plan.touch = true;
        break;
    case kDelete:
        // Rows never sent leave no trace, and a deletion is logged once.
        plan.logDeletion = currentState == kStateChanged || currentState == kStateSent;
        break;
    default:
        break;
    }
    return plan;
}

void SetCurrentUser(const ICurrentUser* user) { g_currentUser = user; }
const ICurrentUser* CurrentUser() { return g_currentUser; }
CString CurrentUserAID() { return g_currentUser ? g_currentUser->UserAID() : CString(); }
CString CurrentUserUID() { return g_currentUser ? g_currentUser->UserUID() : CString(); }


CRecordsetMaster& ObjectRecordset() {
    // Built on first use, after the object table, and destroyed before it.
    static CRecordsetMaster recordset(&g_dbfObject);
    return recordset;
}

CRecordsetMaster& TablesRecordset() {
    static CRecordsetMaster recordset(&g_dbfTables);
    return recordset;
}

namespace {

void LogDeletion(CRecordset& deleted) {
    CRecordsetMaster& log = ObjectRecordset();
    // The object table's own hook leaves the new row unstamped.
    if (!log.Table() || !log.AddNew()) return;
    for (int column : {kRowId, kRowState, kOwner, kWriter}) log.GetField(column).Assign(deleted.GetField(column));
    const wchar_t state[2] = {kStateDeleted, 0};
    log.GetField(kSyncState).SetText(state);
    const TABLE_DEFINITION* definition = deleted.Table()->Definition();
    log.GetField(kObjectTableCode).SetText(definition && definition->code ? definition->code : L"");
    // Written into the object table only; it is saved with the exchange and at shut-down. The
    // row was just given out and takes the header values of a row of the same layout.
    (void)log.Update();
}

}  // namespace

int StampRecord(CRecordset* recordset, int action) {
    if (!recordset || !recordset->Table() || recordset->FieldCount() < kHeaderColumns) return 0;
    CField& state = recordset->GetField(kSyncState);
    const CString& current = state.GetText();
    const StampPlan plan = PlanStamp(action, current.IsEmpty() ? 0 : current.Text()[0]);
    if (plan.logDeletion) LogDeletion(*recordset);
    if (plan.newIdentity) {
        GUID guid = {};
        if (FAILED(seams::NewGuid(&guid))) guid = GUID{};
        recordset->GetField(kRowId).SetGuid(CUuid(guid));
        recordset->GetField(kRowState).SetText(L"N");
        recordset->GetField(kOwner).SetText(CurrentUserAID().Text());
        recordset->GetField(kCreated).SetNow();
    }
    if (plan.syncState) {
        const wchar_t text[2] = {plan.syncState, 0};
        state.SetText(text);
    }
    if (plan.touch) {
        recordset->GetField(kWriter).SetText(CurrentUserUID().Text());
        recordset->GetField(kChanged).SetNow();
    }
    return 0;
}

void ResetRecordsetCriteria(CRecordsetMaster& master, bool dropSorting) {
    if (dropSorting) master.FreeSortSlot(-1);
    master.SetCriteria(-1, nullptr, 0, false);
    SetOwnerCriteria(master);
}

void SetOwnerCriteria(CRecordsetMaster& master) {
    auto shared = std::make_unique<CCriteriaString>(kSharedOwner, CCriteria::kEqual);
    master.SetCriteria(kOwner, std::make_unique<CCriteriaString>(CurrentUserAID().Text(), CCriteria::kEqual, 0, std::move(shared)), 0, false);
}

void InstallRecordStamping() { g_stampRecord = StampRecord; }

}  // namespace replication
