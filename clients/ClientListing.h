// What the card's "Zalistováno" page shows of the listing rows: the stored
// rows of the client and of its organisation when the client's own listing
// is switched on, the common rows (no client) when the global listing is,
// and for each row the product's or the product group's texts.
#pragma once
#include <vector>

#include "database/RecordsetMaster.h"
#include "foundation/String.h"

namespace clientlisting {

// Grid columns of the page.
enum Column : int {
    kId = 0, kName, kNickname, kPackaging, kVat, kEndPrice, kBarCode, kGroup1, kGroup2, kGroup3, kGroup4, kColumnCount
};

// The IDClient values of the rows shown (the common rows have an empty one); none when neither
// switch is set.
std::vector<CString> ShownOwners(const wchar_t* idClient, const wchar_t* idParent, bool productList, bool globalList);

// Replaces the criteria of a recordset over the listing table by the rows the page shows.
void FilterRows(CRecordsetMaster& rows, const wchar_t* idClient, const wchar_t* idParent, bool productList,
                bool globalList);

// The text of a grid column for the listing row the recordset stands on: a product row shows the
// product's texts, a group row (Number 1-4) the group's name in Název and in its own level's
// column; "N/A" where the product or group is not found, or the Number names no level.
CString CellText(CRecordset& row, int column);

}  // namespace clientlisting
