// The rules of field research that several forms share: the week masks that make
// a shelf price or the counts mandatory in chosen weeks of the year, which
// researches a visit gets, and which clients a promotion is meant for.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/String.h"

namespace research {

// The bit of a day's week in a week mask: weeks begin on Monday and are counted from the week
// that holds 1 January (week 0, however short).
uint64_t WeekBit(const CDateTime& day);
// The bit of this week (today by the clock).
uint64_t CurrentWeekBit();
// True when the mask, read as a signed number, has the week's bit.
bool MaskCovers(int64_t mask, uint64_t weekBit);
// A value is mandatory in the week when the research's mask, the research's mask for the product
// or the product's own mask covers it; a mask that is missing (null) covers nothing.
bool IsMandatory(uint64_t weekBit, int64_t researchMask, const int64_t* detailMask, const int64_t* productMask);

// What the rules read of a visit and its client.
struct VisitFacts {
    CDateTime start;
    CString idVisitType;
    CString idClient, idParent, group1, group2;
    CString planEntry;  // the text of the visit's calendar entry identifier; empty for an unplanned visit
};

// What the rules read of a research definition.
struct Definition {
    CString idResearch;
    CString status;
    CDateTime dateStart, dateEnd;
    CString idVisitType;
};

// Active, its period holding the visit's day, and meant for the visit's type (or every type).
bool IsCandidate(const Definition& research, const VisitFacts& visit);
// Whether one addressee row of a research (its IDClient and IDType) names the visit: the client
// itself or its head office whatever the type, a client group by type "1" or "2", the visit's
// calendar entry by type "P".
bool AddresseeMatches(const wchar_t* idClient, const wchar_t* idType, const VisitFacts& visit);
// Whether an addressee row of a promotion names the client: its own code, its head office or one
// of its groups, whatever the row's type.
bool PromotionAddresseeMatches(const wchar_t* idClient, const VisitFacts& client);

// A research that applies to a visit, with the pages it asks for.
struct Applying {
    CString idResearch;
    int priority = 0;
    bool resultPage = false, questionPage = false;
    CString resultCaption, questionCaption;  // the tab names, or the research's name
};
// The researches that apply to the visit, read from the research definitions and their
// addressees, in ascending priority (rows of one priority in the table's order).
std::vector<Applying> ResearchesOfVisit(const VisitFacts& visit);

}  // namespace research
