// The serial numbers and batches that matter for one line of a stock
// document: those on the document's stock, those entered in this document
// and those entered in other open documents, kept as entries of an in-memory
// item list. The selection forms show the entries; the postings and the forms
// enter quantities through it into the document's item rows (the bound
// cursor) and judge what was entered against the stock.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "database/RecordsetMaster.h"
#include "database/WorkTables.h"
#include "foundation/DateTime.h"
#include "foundation/String.h"
#include "stock/ModStock.h"

class CModStock::CModStockItemsDocument {
public:
    // The columns of an entry.
    enum Column : int { kTag = 0, kMode = 1, kIdItem = 2, kLocation = 3, kQuantity = 4, kExpiration = 5 };
    // Where an entry was met: on the document's stock, in another open document, in this document;
    // refused; not listed.
    enum Mode : int { kOnStock = 0, kOtherDocument = 1, kThisDocument = 2, kRefused = 3, kNotListed = 4 };
    static constexpr int kAllEntriesSlot = 0;
    static constexpr int kFilteredSlot = 1;

    // bound: the document's item rows (a module's item cursor).
    explicit CModStockItemsDocument(CRecordsetMaster* bound);
    virtual ~CModStockItemsDocument();
    CModStockItemsDocument(const CModStockItemsDocument&) = delete;
    CModStockItemsDocument& operator=(const CModStockItemsDocument&) = delete;

    // Merges the item rows of a stock (the cursor's current view).
    virtual void TagFromRecordset(CRecordset& stockRows);
    // Merges the item rows of documents (the cursor's current view).
    virtual void MergeFromRecordset(CRecordset& documentRows);
    // Adds an entry, or merges the mode into the one there; mode 2 marks it as this document's.
    virtual void AddEntry(const wchar_t* idItem, const wchar_t* location, int mode, const CDateTime* date);
    // Builds the filtered view (entries on the stock or in this document, at the document's stock or
    // the document itself) beside the whole list; the number of entries in it.
    virtual int ApplyListFilter();
    // Drops the filtered view; the whole list is current again.
    virtual void EndListUpdate();
    // Adds the quantity to what the document holds of the item.
    virtual int AddItemQuantity(const wchar_t* idItem, double quantity, const CDateTime* date);
    // What the document's item rows hold, summed to 3 decimals.
    virtual double GetTotalQuantity();
    // Fills the list for the line; 0 when the document's kind is not one the items can move with.
    virtual int LoadItems(CModStock& documents, CModStock& stocks);
    // Strict, and the items do not cover the required quantity to 3 decimals.
    virtual int HasQuantityMismatch();
    // Sets up the line: 0 for a product without serial numbers or batches. Empties the list.
    virtual int OpenForProduct(const wchar_t* idProduct, const wchar_t* idDoc, const wchar_t* idStock, double required,
                               int strict);
    // Sets the document's quantity of the item; a quantity <= 0 removes the item from the document.
    // 1 when a row was added to the document (its caller fills IDStock, IDDoc and IDProduct).
    virtual int SetEntryQuantity(const wchar_t* idItem, double quantity, const CDateTime* date);
    // Checks every item of the document against the stock; misfits fail at once, or (asked once)
    // are lowered to what is available or removed. 1 when the document may stay as it is now.
    virtual int Validate(HWND owner, int* asked, int failOnMisfit, int quiet);
    // Whether the document's quantity of the item may grow by the quantity (with messages).
    virtual int CheckAddedQuantity(const wchar_t* idItem, double quantity);
    // Whether the quantity of the item may be entered in this document; available (may be null)
    // receives what may be entered at most.
    virtual int CheckItem(const wchar_t* idItem, double quantity, double* available, int quiet, HWND owner);

    // Makes the filtered view the list's current view (the whole list when there is none).
    void SelectFilteredView();
    // The mode an entry met from two sources takes.
    int MergeItemMode(int a, int b) const;
    // The entry of the item (the list's lookup cursor then stands on it); false when there is none.
    bool FindEntry(const wchar_t* idItem);

    CString Product;
    CString Document;
    CString Stock;
    int Kind = 0;          // the document's type index; 1 to 5 are valid
    int SerialMode = 0;    // serial numbers (S wins over B); else batches
    int WithExpiration = 0;
    CRecordsetMaster ListCursor;  // the entries: slot 0 all by IDItem, slot 1 the filtered view
    CRecordsetMaster* Bound;      // not owned
    int Strict = 0;
    double Required = 0;
    int Filtered = 0;  // slot of the filtered view, 0 when none
    HWND OwnerWindow = nullptr;

private:
    bool KindIsValid() const { return Kind >= kTypeStockIn && Kind <= kTypeMoveReceipt; }
    bool GoesOut() const { return Kind == kTypeStockOut || Kind == kTypeMove; }
    // Appends a fresh entry through the list cursor (so its current view shows it).
    bool NewEntry(const CString& idItem);
    void DiscardEntries();
    // Stands the bound cursor on the document's row of the item; false when there is none.
    bool FindBoundRow(const wchar_t* idItem);
    double BoundQuantity(const wchar_t* idItem);
    // Shows a message about an item unless quiet.
    void Tell(HWND owner, int quiet, UINT id, const wchar_t* first, const wchar_t* second = nullptr);
    HWND MessageOwner(HWND owner) const;

    // Every entry's record, by IDItem; entries are found through the lookup cursor in natural order.
    std::unique_ptr<CDbfStockItemList> m_list;
    CRecordsetMaster m_lookup;
    std::unordered_map<std::wstring, int> m_entries;
};
