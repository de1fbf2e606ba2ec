/*
 * Judges the current row of a list by its own fields: whose it is, whether it may be deleted,
 * whether it is marked deleted. MayDeleteRow asks IsOwnRow first and looks at the row state only
 * for the user's rows. Both state checks read a single character through FirstChar, so a column
 * that is missing or empty matches no state.
 */
#include "framework/RowRules.h"

#include "database/DatabaseFile.h"
#include "database/Recordset.h"
#include "database/Replication.h"
#include "foundation/String.h"
#include "resources/StringIds.h"

namespace {

wchar_t FirstChar(CRecordset& row, int column) {
    if (column <= 0 || column >= row.FieldCount()) return 0;
    const CString text = row.GetField(column).GetText();
    return text.IsEmpty() ? 0 : text[0];
}

}  // namespace

CString DeleteQuestion(int count) {
    // Czech plurals need three wordings: 1 takes the first, 2 to 4 the second, 5 and more the
    // third.
    const UINT id = count <= 1 ? IDS_DELETE_ONE_QUESTION
                  : count <= 4 ? IDS_DELETE_FEW_QUESTION
                               : IDS_DELETE_MANY_QUESTION;
    CString format;
    format.LoadResourceText(GetModuleHandleW(nullptr), id);
    CString text;
    text.Format(format.Text(), count);
    return text;
}

bool IsOwnRow(CRecordset& row) {
    CDatabaseFile* table = row.Table();
    if (!table || !(table->Flags() & CDatabaseFile::kFlagStampRows)) return true;
    if (row.FieldCount() <= replication::kOwner || !row.IsOnRow()) return true;
    CString owner = row.GetField(replication::kOwner).GetText();
    // Both names lose trailing blanks before the comparison, so padding cannot make a user's own
    // row look foreign.
    owner.TrimRight();
    if (owner.Equals(replication::kSharedOwner)) return true;
    CString user = replication::CurrentUserAID();
    user.TrimRight();
    return owner.Equals(user.Text());
}

bool MayDeleteRow(CRecordset& row, int rowStateColumn) {
    if (!IsOwnRow(row)) return false;
    if (rowStateColumn > 0 && FirstChar(row, rowStateColumn) != replication::kStateNew) return false;
    return true;
}

bool IsRowMarkedDeleted(CRecordset& row, int syncStateColumn) {
    return FirstChar(row, syncStateColumn) == replication::kStateDeleted;
}
