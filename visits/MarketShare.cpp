/*
 * Works out how much shelf length a product group takes at one visit and what it should take.
 * ForEachCounted joins the visit's research results to their products, and FillShelf runs it once
 * for the group itself and once more for each direct subgroup, adding both to the same total. The
 * other functions are independent helpers that turn share texts into numbers, apply a percentage
 * and choose the field that holds the client's shelf length.
 */
#include "visits/MarketShare.h"

#include <cwchar>
#include <memory>
#include <string>

#include "database/Criteria.h"
#include "tables/DbfGroup.h"
#include "tables/MarketingTables.h"
#include "visits/ResearchResults.h"

namespace research {

namespace {

constexpr int kGroupId = 7, kGroupName = 8, kGroupValue = 9, kGroupParent = 10;

// Adds each result of the visit whose product belongs to the group 2 code and has facings counted.
template <typename Each>
void ForEachCounted(const wchar_t* idVisit, const CString& group, Each each) {
    CRecordsetMaster results(&g_dbfResearch);
    results.SetCriteria(kResIdVisit, std::make_unique<CCriteriaString>(idVisit ? idVisit : L""), 0, true);
    CRecordsetMaster products(&g_dbfProductMarketing);
    for (bool on = results.MoveFirst(true); on; on = results.MoveNext(true)) {
        const CString faces = results.GetField(kResFaces).GetText();
        // Only an empty text means not counted. A stored "0" passes and gives a product row of
        // length 0.
        if (faces.IsEmpty()) continue;
        products.SetCriteria(kPrmkId, std::make_unique<CCriteriaString>(results.GetField(kResProduct).GetText().Text()),
                             0, true);
        // A result whose product is not in the product table has no group and no facing width, so
        // it is left out.
        if (!products.MoveFirst(true)) continue;
        if (!products.GetField(kPrmkGroup2).GetText().Equals(group.Text())) continue;
        each(results, products);
    }
}

}  // namespace

Shelf FillShelf(const wchar_t* idVisit, const wchar_t* idGroup) {
    Shelf shelf;
    const CString group(idGroup ? idGroup : L"");
    ForEachCounted(idVisit, group, [&](CRecordset& result, CRecordset& product) {
        const double faces = result.GetField(kResFaces).GetDouble();
        const double size = product.GetField(kPrmkFaceSize).GetDouble();
        // The fraction is cut after each addition, so the order of sums matters: two products of 3
        // facings at 7.5 give 22, then 44, not 45. The product's own row keeps 22.5.
        shelf.facingSum = static_cast<int>(shelf.facingSum + faces * size);
        ShelfRow row;
        row.id = product.GetField(kPrmkId).GetText();
        row.name = product.GetField(kPrmkName).GetText();
        row.faceSize = product.GetField(kPrmkFaceSize).GetText();
        row.faces = static_cast<int>(faces);
        row.length = faces * size;
        shelf.rows.push_back(row);
    });
    CRecordsetMaster subgroups(&g_dbfGroup2);
    subgroups.SetCriteria(kGroupParent, std::make_unique<CCriteriaString>(group.Text()), 0, true);
    // The empty test comes first, so without a group code no subgroup rows are looked up.
    for (bool on = !group.IsEmpty() && subgroups.MoveFirst(true); on; on = subgroups.MoveNext(true)) {
        ShelfRow row;
        row.subgroup = true;
        row.id = subgroups.GetField(kGroupId).GetText();
        row.name = subgroups.GetField(kGroupName).GetText();
        row.share = subgroups.GetField(kGroupValue).GetText();
        // A subgroup sums into its own whole number, cut after each result, and joins the shelf
        // total once, after its products are done.
        int length = 0;
        ForEachCounted(idVisit, row.id, [&](CRecordset& result, CRecordset& product) {
            const double faces = result.GetField(kResFaces).GetDouble();
            row.faces += static_cast<int>(faces);
            length = static_cast<int>(length + faces * product.GetField(kPrmkFaceSize).GetDouble());
        });
        row.length = length;
        shelf.facingSum += length;
        shelf.rows.push_back(row);
    }
    return shelf;
}

// Reading stops at the first character that is not part of a number: "12,5 %" gives 12.5, and an
// empty or null text gives 0.
double ShareValue(const wchar_t* text) {
    std::wstring value(text ? text : L"");
    for (wchar_t& c : value)
        if (c == L',') c = L'.';
    return std::wcstod(value.c_str(), nullptr);
}

double RecommendedLength(double share, int shelfLength) { return share * shelfLength / 100.0; }

CString ShelfLengthField(CModUserField& clientFields, const wchar_t* idGroup, const wchar_t* idParent) {
    // The group comes before its parent, so a field of its own wins over the inherited one. Null
    // and empty codes are skipped.
    for (const wchar_t* id : {idGroup, idParent})
        if (id && *id && clientFields.EnsureValueRow(id)) return CString(id);
    return CString();
}

}  // namespace research
