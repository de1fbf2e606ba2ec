/*
 * Limits plan rows to one user by a criterion with two alternatives, the logged-in user or an
 * empty user, and can rebuild it after a full reset.
 */
#include "visits/PlanRows.h"

#include <memory>

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"

void SetPlanUserCriteria(CRecordsetMaster& rows, int userColumn) {
    auto everyUser = std::make_unique<CCriteriaString>(L"", CCriteria::kEqual);
    rows.SetCriteria(userColumn,
                     std::make_unique<CCriteriaString>(replication::CurrentUserUID().Text(), CCriteria::kEqual, 0,
                                                       std::move(everyUser)),
                     0, false);
}

void ResetPlanRowCriteria(CRecordsetMaster& rows, int userColumn) {
    // The reset must come first, as it would also remove the user criterion.
    replication::ResetRecordsetCriteria(rows, true);
    SetPlanUserCriteria(rows, userColumn);
}
