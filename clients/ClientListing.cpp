/*
 * Chooses the listing rows shown for a client and works out the text of each grid cell. FilterRows
 * turns the two switches into a criterion on IDClient with the help of ShownOwners; CellText then
 * serves the row the recordset stands on, through ProductCell when Number is empty and through
 * GroupCell otherwise. The look-ups move the shared product, group and VAT recordsets and do not
 * put them back, so a caller must not count on their positions afterwards.
 */
#include "clients/ClientListing.h"

#include <memory>
#include <utility>

#include "database/Criteria.h"
#include "tables/ClientTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedLookups.h"
#include "tables/SharedRecordsets.h"

namespace clientlisting {

namespace {

constexpr int kGroupId = 7;
constexpr int kGroupName = 8;
// Product columns shown.
constexpr int kProductNickname = 20;
constexpr int kProductPackaging = 14;
constexpr int kProductEndPrice = 22;

constexpr wchar_t kNotFound[] = L"N/A";

// Null for a level outside 1 to 4; GroupName tests for it, while GroupCell calls this only with a
// level it has already checked.
CRecordsetMaster* GroupTable(int level) {
    switch (level) {
        case 1: return &g_rsGroup1;
        case 2: return &g_rsGroup2;
        case 3: return &g_rsGroup3;
        case 4: return &g_rsGroup4;
        default: return nullptr;
    }
}

// The name of a product group; empty for an empty code, "N/A" when the group is not there.
CString GroupName(int level, const CString& code) {
    if (code.IsEmpty()) return CString();
    CRecordsetMaster* groups = GroupTable(level);
    if (!groups || !groups->Find(code.Text(), ColumnKey(kGroupId))) return CString(kNotFound);
    return groups->GetField(kGroupName).GetText();
}

CString VatText(const CString& idVat) {
    if (idVat.IsEmpty()) return CString();
    if (!g_rsVAT.Find(idVat.Text(), ColumnKey(CDbfVAT::kIdVat))) return CString(kNotFound);
    // A copy, so that trimming changes the shown text and not the field of the shared VAT
    // recordset.
    CString percent = g_rsVAT.GetField(CDbfVAT::kPercentVat).GetText();
    percent.TrimNumber();
    return percent;
}

CString ProductCell(const CString& idProduct, int column) {
    if (!FindSharedProduct(idProduct.Text())) return CString(kNotFound);
    CRecordset& product = SharedProductCursor;
    switch (column) {
        case kName: return product.GetField(CDbfProduct::kName).GetText();
        case kNickname: return product.GetField(kProductNickname).GetText();
        case kPackaging: return product.GetField(kProductPackaging).GetText();
        case kVat: return VatText(product.GetField(CDbfProduct::kIdVat).GetText());
        case kEndPrice: return product.GetField(kProductEndPrice).GetText();
        case kBarCode: return product.GetField(CDbfProduct::kCode).GetText();
        // Only the group columns get here, because CellText answers kId itself and refuses columns
        // out of range. For kGroup2 the level is 8 - 7 + 1 = 2, which reads the product column
        // kGroup1 + 1 and looks the code up in g_rsGroup2.
        default: {
            const int level = column - kGroup1 + 1;
            return GroupName(level, product.GetField(CDbfProduct::kGroup1 + level - 1).GetText());
        }
    }
}

CString GroupCell(const CString& number, const CString& idGroup, int column) {
    // Only a Number of exactly one character from 1 to 4 names a level: "3" gives 3, while "12" or
    // "x" gives 0.
    const int level = number.Length() == 1 && number[0] >= L'1' && number[0] <= L'4' ? number[0] - L'0' : 0;
    const bool ownColumn = column == kName || column == kGroup1 + level - 1;
    // Level 0 has to leave here: ownColumn would compare with kGroup1 - 1, which is kBarCode, and
    // GroupTable(0) is null.
    if (!level) return column == kName ? CString(kNotFound) : CString();
    if (!ownColumn) return CString();
    CRecordsetMaster* groups = GroupTable(level);
    if (!groups->Find(idGroup.Text(), ColumnKey(kGroupId))) return CString(kNotFound);
    return groups->GetField(kGroupName).GetText();
}

}  // namespace

std::vector<CString> ShownOwners(const wchar_t* idClient, const wchar_t* idParent, bool productList, bool globalList) {
    std::vector<CString> owners;
    if (productList) {
        owners.emplace_back(idClient ? idClient : L"");
        if (idParent && *idParent) owners.emplace_back(idParent);
    }
    if (globalList) owners.emplace_back(L"");
    return owners;
}

void FilterRows(CRecordsetMaster& rows, const wchar_t* idClient, const wchar_t* idParent, bool productList,
                bool globalList) {
    // Clears the earlier criteria first, so that rows chosen for another client or other switches
    // do not narrow the new choice.
    rows.SetCriteria(-1, nullptr, 0, true);
    const std::vector<CString> owners = ShownOwners(idClient, idParent, productList, globalList);
    if (owners.empty()) {
        // No listing switched on: no row at all (a criterion that every text fails).
        rows.SetCriteria(CDbfProductList::kIdClient, std::make_unique<CCriteriaString>(L"*", CCriteria::kNotMatches), 0,
                         true);
        return;
    }
    // The criteria form a chain of alternatives, each new one taking over the chain built so far.
    // Owners "C1", "P1" and "" end as "" followed by "P1" and then "C1", and a row passes when its
    // IDClient equals one of them.
    std::unique_ptr<CCriteria> anyOwner;
    for (const CString& owner : owners)
        anyOwner = std::make_unique<CCriteriaString>(owner.Text(), CCriteria::kEqual, 0, std::move(anyOwner));
    rows.SetCriteria(CDbfProductList::kIdClient, std::move(anyOwner), 0, true);
}

CString CellText(CRecordset& row, int column) {
    if (!row.IsOnRow() || column < 0 || column >= kColumnCount) return CString();
    const CString key = row.GetField(CDbfProductList::kIdProduct).GetText();
    // Answered before any look-up, so the stored code still shows when its product or group is not
    // found.
    if (column == kId) return key;
    const CString number = row.GetField(CDbfProductList::kNumber).GetText();
    return number.IsEmpty() ? ProductCell(key, column) : GroupCell(number, key, column);
}

}  // namespace clientlisting
