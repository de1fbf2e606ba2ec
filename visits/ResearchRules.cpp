/*
 * Decides which researches apply to a visit and whether a value is mandatory in a given week.
 * ResearchesOfVisit walks the research table, lets IsCandidate discard a definition by status,
 * period or visit type, and then reads the addressee rows of the remaining ones until
 * AddresseeMatches accepts one. The week rules work on single bits: WeekBit yields one, MaskCovers
 * tests it against a mask and IsMandatory joins up to three masks. Nothing here writes to a table
 * or keeps state between calls.
 */
#include "visits/ResearchRules.h"

#include <algorithm>
#include <memory>

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "tables/MarketingTables.h"
#include "visits/Recurrence.h"

namespace research {

namespace {

bool Same(const CString& a, const wchar_t* b) { return a.Equals(b ? b : L""); }

}  // namespace

uint64_t WeekBit(const CDateTime& day) {
    SYSTEMTIME date = {};
    // Only year, month and day are copied, so the time of day cannot influence the week count.
    date.wYear = day.Time().wYear;
    date.wMonth = day.Time().wMonth;
    date.wDay = day.Time().wDay;
    SYSTEMTIME newYear = {};
    newYear.wYear = date.wYear;
    newYear.wMonth = 1;
    newYear.wDay = 1;
    const int week = CDateTime::FromSystemTime(date).WeeksSince(newYear);
    // Week 2 gives the bit value 4. A week outside 0 to 63 would make the shift undefined, so it
    // yields 0, a bit that no mask covers.
    return week < 0 || week > 63 ? 0 : uint64_t{1} << week;
}

uint64_t CurrentWeekBit() { return WeekBit(CDateTime::Now()); }

bool MaskCovers(int64_t mask, uint64_t weekBit) {
    // Mask 6 holds weeks 1 and 2: with bit 4 the result is 4 and true, with bit 8 it is 0 and
    // false.
    return static_cast<int64_t>(static_cast<uint64_t>(mask) & weekBit) > 0;
}

bool IsMandatory(uint64_t weekBit, int64_t researchMask, const int64_t* detailMask, const int64_t* productMask) {
    return MaskCovers(researchMask, weekBit) || (detailMask && MaskCovers(*detailMask, weekBit)) ||
           (productMask && MaskCovers(*productMask, weekBit));
}

bool IsCandidate(const Definition& research, const VisitFacts& visit) {
    const int day = DayKey(visit.start);
    // Both ends of the period count, so a research that starts or ends on the visit's own day
    // still passes.
    return research.status.Equals(L"A") && DayKey(research.dateStart) <= day && DayKey(research.dateEnd) >= day &&
           (research.idVisitType.IsEmpty() || research.idVisitType.Equals(visit.idVisitType.Text()));
}

bool AddresseeMatches(const wchar_t* idClient, const wchar_t* idType, const VisitFacts& visit) {
    const CString id(idClient ? idClient : L"");
    const CString type(idType ? idType : L"");
    if (Same(visit.idClient, id.Text())) return true;
    // The parent, group and plan codes are checked for emptiness first, because an empty one would
    // equal an addressee row whose IDClient is blank.
    if (!visit.idParent.IsEmpty() && Same(visit.idParent, id.Text())) return true;
    if (!visit.group1.IsEmpty() && type.Equals(L"1") && Same(visit.group1, id.Text())) return true;
    if (!visit.group2.IsEmpty() && type.Equals(L"2") && Same(visit.group2, id.Text())) return true;
    return !visit.planEntry.IsEmpty() && type.Equals(L"P") && Same(visit.planEntry, id.Text());
}

bool PromotionAddresseeMatches(const wchar_t* idClient, const VisitFacts& client) {
    const wchar_t* id = idClient ? idClient : L"";
    for (const CString* code : {&client.idClient, &client.idParent, &client.group1, &client.group2})
        if (!code->IsEmpty() && Same(*code, id)) return true;
    return false;
}

std::vector<Applying> ResearchesOfVisit(const VisitFacts& visit) {
    using Research = CDbfMarketingResearch;
    using Addressee = CDbfMarketingClient;
    std::vector<Applying> applying;
    CRecordsetMaster researches(&g_dbfMarketingResearch), addressees(&g_dbfMarketingClient);
    for (bool on = researches.MoveFirst(); on; on = researches.MoveNext()) {
        Definition definition;
        definition.idResearch = researches.GetField(Research::kIdResearch).GetText();
        definition.status = researches.GetField(Research::kStatus).GetText();
        definition.dateStart = researches.GetField(Research::kDateStart).GetDateTime();
        definition.dateEnd = researches.GetField(Research::kDateEnd).GetDateTime();
        definition.idVisitType = researches.GetField(Research::kIdVisitType).GetText();
        // Tested before the addressees are queried, so a discarded research costs no second table
        // scan.
        if (!IsCandidate(definition, visit)) continue;
        addressees.SetCriteria(Addressee::kIdResearch,
                               std::make_unique<CCriteriaString>(definition.idResearch.Text(), CCriteria::kEqual), 0,
                               true);
        bool matches = false;
        // Stops at the first matching row, so a research is added once even when several addressee
        // rows name the visit.
        for (bool row = addressees.MoveFirst(true); row && !matches; row = addressees.MoveNext(true)) {
            const CString id = addressees.GetField(Addressee::kIdClient).GetText();
            const CString type = addressees.GetField(Addressee::kIdType).GetText();
            matches = AddresseeMatches(id.Text(), type.Text(), visit);
        }
        if (!matches) continue;
        Applying a;
        a.idResearch = definition.idResearch;
        a.priority = researches.GetField(Research::kPriority).GetInt();
        // Only the value 1 hides a page. A research with both pages hidden still enters the
        // result, with both flags false.
        a.resultPage = researches.GetField(Research::kHideResearch).GetInt() != 1;
        a.questionPage = researches.GetField(Research::kHideQuestionaire).GetInt() != 1;
        const CString name = researches.GetField(Research::kName).GetText();
        a.resultCaption = researches.GetField(Research::kResearchTabName).GetText();
        if (a.resultCaption.IsEmpty()) a.resultCaption = name;
        a.questionCaption = researches.GetField(Research::kQuestionTabName).GetText();
        if (a.questionCaption.IsEmpty()) a.questionCaption = name;
        applying.push_back(a);
    }
    // The stable sort keeps table order within a priority: A(2), B(1), C(2) becomes B, A, C.
    std::stable_sort(applying.begin(), applying.end(),
                     [](const Applying& x, const Applying& y) { return x.priority < y.priority; });
    return applying;
}

}  // namespace research
