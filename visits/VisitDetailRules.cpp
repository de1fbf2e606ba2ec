/*
 * Supplies the visit detail with its settings and choices: the page values of a visit type, the
 * page priorities, the lists of types and ratings, and the checks for a missing type or rating.
 * Table codes pass through Code before they are compared or offered, so column padding does not
 * matter. Priorities are loaded and saved through one shared key table, and RatingMissing relies
 * on the same filter that builds the rating list. Only SavePriorities writes anything.
 */
#include "visits/VisitDetailRules.h"

#include <algorithm>

#include "database/RecordsetMaster.h"
#include "framework/FormSettings.h"
#include "tables/DbfGroup.h"
#include "tables/VisitTables.h"
#include "visits/VisitStart.h"

namespace visitdetail {

namespace {

// Visit type columns.
enum : int {
    kTypeId = 7, kTypeName = 8, kTypeUserFieldsClient = 9, kTypeOrders = 10, kTypeReceivables = 11,
    kTypeReclaims = 12, kTypeActivity = 13, kTypeHistory = 14, kTypeComment = 15, kTypeRating = 16,
    kTypeVisitPerson = 17, kTypeUserFieldsVisit = 18, kTypePhoto = 19, kTypeDelivery = 20,
};
// Code-list columns (the ratings).
enum : int { kGroupId = 7, kGroupName = 8, kGroupParent = 10 };

// A code as stored, without the padding of its column.
CString Code(CField& field) {
    CString text = field.GetText();
    text.TrimRight();
    text.TrimLeft();
    return text;
}

// On success the master is left standing on the found row, and TypeValuesOf reads its columns from
// there. An empty code is refused without a scan.
bool FindType(CRecordsetMaster& types, const wchar_t* idVisitType) {
    if (!idVisitType || !*idVisitType) return false;
    for (bool on = types.MoveFirst(); on; on = types.MoveNext())
        if (Code(types.GetField(kTypeId)).Equals(idVisitType)) return true;
    return false;
}

// Ties a setting's name to the member that holds it, so that loading and saving can loop over one
// table.
struct PriorityKey {
    const wchar_t* key;
    int visitpages::Priorities::*value;
};
// A priority without an entry here is neither loaded nor saved and keeps its default.
const PriorityKey kPriorityKeys[] = {
    {L"PriorityVisitPerson", &visitpages::Priorities::visitPerson},
    {L"PriorityUserFields", &visitpages::Priorities::userFields},
    {L"PriorityPromo", &visitpages::Priorities::promo},
    {L"PriorityOrders", &visitpages::Priorities::orders},
    {L"PriorityReceivables", &visitpages::Priorities::receivables},
    {L"PriorityDelivery", &visitpages::Priorities::delivery},
    {L"PriorityReclaims", &visitpages::Priorities::reclaims},
    {L"PriorityActivity", &visitpages::Priorities::activity},
    {L"PriorityHistory", &visitpages::Priorities::history},
    {L"PriorityPhoto", &visitpages::Priorities::photo},
    {L"PriorityComment", &visitpages::Priorities::comment},
    {L"PriorityUserFieldsVisit", &visitpages::Priorities::userFieldsVisit},
    {L"PriorityRating", &visitpages::Priorities::rating},
    {L"PriorityMarketShare", &visitpages::Priorities::marketShare},
};

}  // namespace

visitpages::TypeValues TypeValuesOf(const wchar_t* idVisitType) {
    visitpages::TypeValues values;
    CRecordsetMaster types(&g_dbfVisitType);
    // An empty or unknown type yields the defaults of TypeValues, not an error.
    if (!FindType(types, idVisitType)) return values;
    auto read = [&types](int column) { return static_cast<int>(types.GetField(column).GetInt()); };
    values.visitPerson = read(kTypeVisitPerson);
    values.userFieldsClient = read(kTypeUserFieldsClient);
    values.userFieldsVisit = read(kTypeUserFieldsVisit);
    values.orders = read(kTypeOrders);
    values.receivables = read(kTypeReceivables);
    values.delivery = read(kTypeDelivery);
    values.reclaims = read(kTypeReclaims);
    values.activity = read(kTypeActivity);
    values.history = read(kTypeHistory);
    values.photo = read(kTypePhoto);
    values.comment = read(kTypeComment);
    values.rating = read(kTypeRating);
    return values;
}

visitpages::Priorities LoadPriorities() {
    visitpages::Priorities priorities;
    for (const PriorityKey& key : kPriorityKeys) {
        // Starts from the default, which stays in force unless ReadInt reports success.
        int value = priorities.*key.value;
        if (FormSettings().ReadInt(visitstart::kSettingsPath, key.key, value)) priorities.*key.value = value;
    }
    return priorities;
}

void SavePriorities(const visitpages::Priorities& priorities) {
    for (const PriorityKey& key : kPriorityKeys) {
        // Sixteen characters are enough for a 32-bit number: the longest, "-2147483648", takes 11
        // and the terminator one more.
        wchar_t text[16];
        swprintf(text, 16, L"%d", priorities.*key.value);
        (void)FormSettings().WriteText(visitstart::kSettingsPath, key.key, text);
    }
}

std::vector<Choice> VisitTypes() {
    std::vector<Choice> choices;
    CRecordsetMaster types(&g_dbfVisitType);
    for (bool on = types.MoveFirst(); on; on = types.MoveNext())
        choices.push_back({Code(types.GetField(kTypeId)), Code(types.GetField(kTypeName))});
    return choices;
}

std::vector<Choice> OfferedRatings(const wchar_t* idVisitType) {
    std::vector<Choice> choices;
    const CString type(idVisitType ? idVisitType : L"");
    CRecordsetMaster ratings(&g_dbfVisitRating);
    for (bool on = ratings.MoveFirst(); on; on = ratings.MoveNext()) {
        const CString parent = Code(ratings.GetField(kGroupParent));
        // A rating without a parent is offered for every visit type, one with a parent only for
        // that type. With a null or empty type, only the ratings without a parent remain.
        if (!parent.IsEmpty() && !parent.Equals(type.Text())) continue;
        choices.push_back(
            {Code(ratings.GetField(kGroupId)), Code(ratings.GetField(kGroupName))});
    }
    // Codes are ordered as text, not as numbers, so "10" comes before "2". Equal codes keep their
    // table order.
    std::stable_sort(choices.begin(), choices.end(),
                     [](const Choice& a, const Choice& b) { return wcscmp(a.code.Text(), b.code.Text()) < 0; });
    return choices;
}

bool TypeMissing(const wchar_t* idVisitType) {
    if (idVisitType && *idVisitType) return false;
    CRecordsetMaster types(&g_dbfVisitType);
    // A type counts as missing only when the table has a row to choose from; with an empty table
    // the user could not supply one.
    return types.MoveFirst();
}

bool RatingMissing(const wchar_t* idVisitType, const wchar_t* idRating) {
    if (idRating && *idRating) return false;
    // With no rating offered for this type, an empty one is accepted. A rating that is set returns
    // earlier and is not compared with the offered ones.
    return !OfferedRatings(idVisitType).empty();
}

}  // namespace visitdetail
