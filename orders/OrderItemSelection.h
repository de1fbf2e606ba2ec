// The serial numbers or batches of one product in an order, as the serial and
// batch form offers them: the items already in the document (ticked, with
// their counts) and the product's items still on stock; ticking, typed
// counts cut to the remainder and to the stock, numbers typed in, and the
// write-back into the document's item rows. Every entry keeps its whole
// IDItem (the form's work table shows only what fits).
#pragma once
#include <windows.h>

#include <vector>

#include "foundation/DateTime.h"
#include "foundation/String.h"

class COrderItemSelection {
public:
    struct Entry {
        CString idItem;     // whole
        CString rowId;      // its ORDI row; empty for an item not yet in the document
        bool ticked = false;
        double count = 0;
        double stock = 0;   // on stock (0 when not there)
        bool onStock = false;
        CDateTime expiration;
    };

    // maximum < 0: no limit.
    COrderItemSelection(const wchar_t* idOrder, const wchar_t* idProduct, double maximum, bool addAllowed);

    // The document's items of the product, then (editable) the product's items still on stock.
    void Load(bool editable);
    // Ticks or unticks an entry; true when the entry's count should be typed (an untracked product).
    bool Toggle(size_t entry);
    // A typed count, rounded to the allowed quantities and cut to the remainder and the stock.
    void SetCount(size_t entry, const wchar_t* text);
    // A typed number with a typed count; false when nothing was added (told with the window).
    bool Add(HWND window, const wchar_t* countText, const wchar_t* number);
    // Every ticked batch of an expiring product has its expiration; told with the window.
    bool Validate(HWND window) const;
    // Writes the choice into the document's item rows.
    void Save();

    const std::vector<Entry>& Entries() const { return m_entries; }
    Entry& At(size_t entry) { return m_entries[entry]; }
    double Total() const { return m_total; }
    double Maximum() const { return m_maximum; }
    bool Unlimited() const { return m_maximum >= 999999; }
    bool CanAdd(bool editable) const { return m_addAllowed && editable && m_maximum > m_total; }
    bool IsSerial() const { return m_serial; }
    bool IsBatch() const { return m_batch; }
    bool Expires() const { return m_expires; }
    const CString& Product() const { return m_idProduct; }

private:
    // Cuts a count to what may still be taken and, where the stock binds, to the entry's stock.
    double Cut(const Entry& entry, double count) const;
    bool StockBinds() const;

    CString m_idOrder, m_idProduct;
    double m_maximum;
    double m_total = 0;
    bool m_addAllowed;
    bool m_serial, m_batch, m_expires, m_ignoresStock;
    std::vector<Entry> m_entries;
};
