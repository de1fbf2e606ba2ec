// The rules of a reclamation that need no window: the check before it is
// saved, the colour of its list row, the items dropped when its product
// changes, and the sum of its items.
#pragma once
#include <windows.h>

#include <vector>

#include "foundation/String.h"

class CDateTime;
class CRecordsetMaster;

namespace reclaim {

// What the check before a save finds.
enum class Check {
    kValid,
    kNoQuantity,   // a product without a reclaimed quantity
    kItemsDiffer,  // the serial numbers or batches do not add up to the quantity
};

// A reclamation without a product is always valid; with one it needs a quantity of at least
// 0.001, and for a tracked product the items' counts must add up to it (to 3 decimals).
Check CheckReclamation(const wchar_t* idReclaim, const wchar_t* idProduct, double reclaimPcs);

// Points the item cursor at the items of a reclamation and a product (any previous criteria and
// sort dropped); the sum of their counts, rounded to 3 decimals after each addition.
double SelectItems(CRecordsetMaster& items, const wchar_t* idReclaim, const wchar_t* idProduct);

// Before the product of a reclamation changes: the items of the old product go when it is
// tracked and differs from the new one. The number of items deleted.
int DropItemsOfOldProduct(const wchar_t* idReclaim, const wchar_t* oldProduct, const wchar_t* newProduct);

// The text colour of a list row: settled rows keep the base colour (false); open ones are blue
// without warranty, and with warranty red once the date lies more than 30 days before now,
// else orange.
bool RowColour(int complete, int warranty, const CDateTime& date, const CDateTime& now, COLORREF* colour);

// The price of a product for a reclamation's client at quantity 1, from the client's price list,
// else from its parent's. False (price untouched) without a client, a list or a price.
bool FetchReclaimPrice(const wchar_t* idProduct, const wchar_t* idClient, double* price);

// The revaluation total (the price difference over the revalued pieces) and the replacements' total.
double RevaluationTotal(double priceOriginal, double priceRevalue, double pieces);
double ReplacementTotal(double price1, double pieces1, double price2, double pieces2);

constexpr COLORREF kColourNoWarranty = RGB(0, 0, 255);
constexpr COLORREF kColourOverdue = RGB(255, 0, 0);
constexpr COLORREF kColourWarranty = RGB(255, 165, 0);

// The serial numbers or batches of a reclamation to choose from: the ones already reclaimed
// (ticked) and every one of the product on stock (not ticked). Each entry keeps the full IDItem
// and the ROWID of the item row it came from, so that saving finds the row whatever the grid
// showed or sorted meanwhile. The ticked quantities never add up to more than the total.
class CItemSelection {
public:
    struct Entry {
        CString idItem;    // the whole serial number or batch
        CString rowId;     // the item row it came from; empty for none yet
        bool ticked = false;
        double quantity = 0;
    };

    CItemSelection(double total, const wchar_t* idReclaim, const wchar_t* idProduct);

    // The reclaimed items sorted by IDItem, then the product's stock items not among them.
    void Load();
    // A click on the tick: a ticked entry is cleared; another one takes one piece of a serial
    // product or what remains of a batch product, unless nothing remains. True when it was
    // ticked and its quantity may be edited.
    bool Toggle(size_t index);
    // A typed quantity ("," or "."), cut to what remains; below 0.001 it clears the tick.
    void SetQuantity(size_t index, const wchar_t* text);
    // A typed number with its quantity: added to a listed entry with that number, or a new
    // entry. False when the number or quantity is missing or nothing remains.
    bool Insert(const wchar_t* number, const wchar_t* quantity);
    // Writes the choice into the item table (pending, not saved): ticked entries with a quantity
    // are written, cleared ones that came from a row delete it. False when a row was refused.
    bool Save();

    const std::vector<Entry>& Entries() const { return m_entries; }
    double Total() const { return m_total; }
    double Selected() const { return m_selected; }
    bool CanInsert() const { return m_total > m_selected; }
    bool IsSerial() const { return m_serial; }

private:
    void Add(double quantity);

    double m_total;
    double m_selected = 0;
    CString m_idReclaim;
    CString m_idProduct;
    bool m_serial;
    std::vector<Entry> m_entries;
};

}  // namespace reclaim
