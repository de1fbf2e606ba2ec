// Editing a research definition on the device: its addressees chosen among the
// clients and both client group tables, its products chosen among the
// marketing products not yet in it, and the numbering mode that sets the
// order of its products or questions and can put the former order back.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "database/RecordsetMaster.h"
#include "foundation/String.h"
#include "visits/RowNumbering.h"

namespace research {

// One entry of the marketing client chooser.
struct AddresseeEntry {
    CString id;
    CString type;  // empty: a client; "1" or "2": a client group
    int position = 0;  // the source row's position in its table
    bool marked = false;
};

// Every client, then every client group 1, then every client group 2; marked when one of the
// research's addressee rows names the identifier (whatever its type).
std::vector<AddresseeEntry> LoadAddressees(const wchar_t* idResearch);
// The chooser's answer: a row whose entry is unmarked is deleted, a marked entry without a row gets
// one (identifier, type, research). Rows are written, not saved.
void ApplyAddressees(const wchar_t* idResearch, const std::vector<AddresseeEntry>& entries);

// The marketing products not among the research's product rows, in natural order.
std::vector<CString> OfferedProducts(const wchar_t* idResearch);
// Appends a product row per product with the next number (counted on from next). Written, not saved.
void AddResearchProducts(const wchar_t* idResearch, const std::vector<CString>& products, int& next);

// The numbering mode of a research's product or question rows (a master carrying the list's
// criteria), by their Number.
class CResearchNumbering : public CRowNumbering {
public:
    CResearchNumbering();
};

}  // namespace research
