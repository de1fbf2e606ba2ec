// The shelf of a product group 2 at a visit: the facings counted in the
// visit's research results for the group's own products and, one level down,
// for each of its subgroups, with the facing lengths summed in whole
// centimetres after every addition; and the client's shelf length for the
// group, kept in the client's user-defined field named after the group (else
// after its parent group).
#pragma once
#include <vector>

#include "app/ModUserField.h"
#include "foundation/String.h"

namespace research {

struct ShelfRow {
    CString id, name;
    CString faceSize;  // a product's facing width as stored; empty for a subgroup
    int faces = 0;     // whole facings
    double length = 0; // facing centimetres (a subgroup's in whole centimetres)
    CString share;     // a subgroup's market share text; empty for a product
    bool subgroup = false;
};

struct Shelf {
    std::vector<ShelfRow> rows;
    int facingSum = 0;  // whole centimetres
};

// The rows of a group's shelf at a visit: its own products' results, then its subgroups in table order.
Shelf FillShelf(const wchar_t* idVisit, const wchar_t* idGroup);
// The market share text of a group as a number ("," taken as ".").
double ShareValue(const wchar_t* text);
// Recommended shelf centimetres: share percent of the shelf length.
double RecommendedLength(double share, int shelfLength);

// The client user field that keeps the shelf length of a group: the one named after the group,
// else after its parent, the first for which the binding (standing on the client) provides a value
// row; empty when neither does.
CString ShelfLengthField(CModUserField& clientFields, const wchar_t* idGroup, const wchar_t* idParent);

}  // namespace research
