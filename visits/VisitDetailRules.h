// What the visit detail's own pages decide from the tables, without their
// windows: the visit type's page values, the ratings a visit is offered and
// whether the main and rating pages let today's visit close.
#pragma once
#include <vector>

#include "foundation/String.h"
#include "visits/VisitPagePlan.h"

namespace visitdetail {

// The page values of the visit type (all 0 when the type is empty or not found; an empty field
// counts as 0).
visitpages::TypeValues TypeValuesOf(const wchar_t* idVisitType);

// The detail's page keys as the settings hold them (defaults where a key is missing).
visitpages::Priorities LoadPriorities();
void SavePriorities(const visitpages::Priorities& priorities);

struct Choice {
    CString code;  // IDVisitType / IDGroup
    CString name;
};
// The visit types in table order.
std::vector<Choice> VisitTypes();
// The ratings offered for a visit of the type: those meant for it (IDParent) and those meant
// for every type (empty IDParent), ordered by IDGroup.
std::vector<Choice> OfferedRatings(const wchar_t* idVisitType);

// The main page refuses (174) while visit types exist and the visit has none.
bool TypeMissing(const wchar_t* idVisitType);
// The rating page refuses (175) only while its combo offers a rating and none is chosen: when every
// rating belongs to another visit type, a visit of this type can close without one.
bool RatingMissing(const wchar_t* idVisitType, const wchar_t* idRating);

}  // namespace visitdetail
