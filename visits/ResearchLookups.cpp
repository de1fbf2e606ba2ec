/*
 * Reads single values out of tables for the forms, with an empty text or a zero width as the
 * answer when nothing is found.
 */
#include "visits/ResearchLookups.h"

#include <memory>

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"

namespace research {

namespace {
constexpr int kGroupId = 7, kGroupName = 8;
}  // namespace

CString LookUpField(CDatabaseFile& table, int keyColumn, const CString& key, int column) {
    // An empty key is refused before the search, since it could otherwise match rows whose key
    // column is empty.
    if (key.IsEmpty() || !table.IsOpen()) return CString();
    CRecordsetMaster rows(&table);
    rows.SetCriteria(keyColumn, std::make_unique<CCriteriaString>(key.Text(), CCriteria::kEqual), 0, true);
    return rows.MoveFirst(true) ? rows.GetField(column).GetText() : CString();
}

CString CodeName(CDatabaseFile& codeList, const CString& code) {
    return LookUpField(codeList, kGroupId, code, kGroupName);
}

int FieldWidth(CDatabaseFile& table, int column) {
    const TABLE_DEFINITION* d = table.Definition();
    return d && column < d->fieldCount ? d->layout.descriptors[column].length : 0;
}

}  // namespace research
