#include "database/Replication.h"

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

}  // namespace replication
