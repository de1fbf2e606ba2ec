// The rules of the activities that need no window: the columns of an
// activity row, the criterion that gives a visit its activities, the filters
// of the activity lists, the visit an activity keeps when it is saved, and the
// activity types a visit offers.
#pragma once
#include <vector>

#include "database/Criteria.h"
#include "foundation/DateTime.h"
#include "foundation/String.h"

class CRecordsetMaster;

namespace activity {

enum Column : int {
    kIdClient = 7, kType = 8, kIdProduct = 9, kCreatedDate = 10, kDueDate = 11, kValidUntil = 12,
    kReminderDate = 13, kComment = 14, kIdVisit = 15,
};
// Columns of an activity type (a code list row).
enum TypeColumn : int { kTypeId = 7, kTypeName = 8, kTypeParent = 10 };

// The activities of the client list (client key), of a visit (visit key; showAll is the pressed
// toggle that shows every activity of the client), replacing every criterion of the master.
void SetListFilter(CRecordsetMaster& activities, const wchar_t* clientKey, const wchar_t* visitKey, bool showAll);
// The activities whose reminder falls on the day of today (the time of day does not count),
// of one client when the key is given.
void SetStartListFilter(CRecordsetMaster& activities, const wchar_t* clientKey, const CDateTime& today);

// The IDVisit an activity keeps when saved: an open one (no DueDate) none, a done one its own
// visit, else the visit the detail works for.
CString VisitOnSave(bool done, const wchar_t* idVisit, const wchar_t* visitKey);

// An activity type as the detail's combo offers it.
struct TypeChoice {
    CString id;
    CString name;
    CString parent;  // the visit type it belongs to; empty: every visit
};
// The types offered: all of them without a visit type; with one, those of that visit type and
// those of none. An activity whose own type is not among them sees only that type (so it
// never loses it by being shown). The indexes into types, in their order.
std::vector<size_t> OfferedTypes(const std::vector<TypeChoice>& types, const wchar_t* visitType, bool visitFound,
                                 const wchar_t* currentType);

}  // namespace activity

// A visit's activities, on column IDVisit: with an empty key every row; otherwise the rows done
// at this visit and every open row (no DueDate), whatever visit they name.
class CCriteriaActivityVisit : public CCriteria {
    DECLARE_CLASS_RECORD()
public:
    explicit CCriteriaActivityVisit(const wchar_t* visitKey);
    bool Test(CField& value, CRecordset* recordset) override;

    CString m_key;
};
