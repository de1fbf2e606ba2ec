/*
 * Keeps the serial numbers or batches of one document line: a working list tells where each item
 * is known from, and the rows under Bound hold the quantities entered. OpenForProduct comes first,
 * as it sets the product, document, stock and serial mode that LoadItems uses to fill the list
 * from the stock rows and then the document rows. The checks read that list and not the stock
 * itself, so they judge by the state at loading plus the entries made since. SetEntryQuantity
 * changes Bound and the list together, and Validate walks Bound and corrects what CheckItem
 * refuses.
 */
#include "stock/ModStockItemsDocument.h"

#include <cmath>
#include <cwchar>
#include <set>
#include <vector>

#include "database/StPreserve.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "products/ProductServices.h"
#include "resources/StockIds.h"
#include "tables/StockTables.h"

namespace {

using Item = StockItemColumns;

// Item quantities are N 10.3: sums and comparisons are made to 3 decimals.
double RoundQuantity(double q) { return std::floor(q * 1000 + 0.5) / 1000; }
constexpr double kQuantityTolerance = 0.001;

CString TextOf(CRecordset& rs, int column) { return rs.GetField(column).GetText(); }

}  // namespace

// Two cursors share the list table: ListCursor carries the views and adds rows, while m_lookup
// jumps to single entries, so that a lookup does not move ListCursor.
CModStock::CModStockItemsDocument::CModStockItemsDocument(CRecordsetMaster* bound)
    : Bound(bound), m_list(std::make_unique<CDbfStockItemList>()) {
    ListCursor.Attach(m_list.get());
    m_lookup.Attach(m_list.get());
}

CModStock::CModStockItemsDocument::~CModStockItemsDocument() {
    // The entries are discarded through ListCursor, so this comes before the cursors are detached;
    // both are detached before the member m_list destroys the table under them.
    DiscardEntries();
    ListCursor.Attach(nullptr);
    m_lookup.Attach(nullptr);
}

void CModStock::CModStockItemsDocument::DiscardEntries() {
    ListCursor.FreeSortSlot(-1);
    ListCursor.SetCriteria(-1, nullptr, 0, false);
    (void)ListCursor.DiscardTableChanges();
    // The map holds record indexes of the rows just discarded, so it must be emptied together with
    // them.
    m_entries.clear();
    Filtered = 0;
}

// ---- Entries ------------------------------------------------------------------------------

bool CModStock::CModStockItemsDocument::FindEntry(const wchar_t* idItem) {
    // A null item is looked up as the empty text. On success m_lookup stands on the entry, and
    // callers read and write the entry there.
    const auto found = m_entries.find(idItem ? idItem : L"");
    if (found == m_entries.end()) return false;
    return m_lookup.Move(found->second);
}

// Leaves ListCursor on the new row with only the tag and item set; the caller fills in the rest
// and calls Update. The item must not be in the list yet, since the map keeps one record index per
// item and a second entry would replace it.
bool CModStock::CModStockItemsDocument::NewEntry(const CString& idItem) {
    if (!ListCursor.AddNew(idItem.Text())) return false;
    ListCursor.GetField(kTag).SetInt(0);
    ListCursor.GetField(kIdItem).SetText(idItem.Text());
    m_entries[std::wstring(idItem.Text())] = ListCursor.RecordIndex();
    return true;
}

// Joins two findings about the same item by rank: on stock, then other document, then refused,
// then this document. An item found both in this document and in another one therefore counts as
// the other document's, and one that is on stock stays on stock whatever documents name it.
int CModStock::CModStockItemsDocument::MergeItemMode(int a, int b) const {
    if (a == b) return a;
    if (!KindIsValid()) return kNotListed;
    for (int mode : {kOnStock, kOtherDocument, kRefused, kThisDocument})
        if (a == mode || b == mode) return mode;
    return kNotListed;
}

void CModStock::CModStockItemsDocument::AddEntry(const wchar_t* idItem, const wchar_t* location, int mode,
                                                 const CDateTime* date) {
    CRecordset* entry = &m_lookup;
    if (FindEntry(idItem)) {
        // A known entry keeps its location and quantity; only the mode is merged. An item on stock
        // that is entered in this document thus still shows the stock quantity that CheckItem
        // compares with.
        m_lookup.GetField(kMode).SetInt(MergeItemMode(mode, m_lookup.GetField(kMode).GetInt()));
    } else {
        if (!NewEntry(CString(idItem ? idItem : L""))) return;
        entry = &ListCursor;
        ListCursor.GetField(kLocation).SetText(location ? location : L"");
        ListCursor.GetField(kMode).SetInt(mode);
        if (WithExpiration && date && date->IsValid()) ListCursor.GetField(kExpiration).SetDateTime(*date);
    }
    // The tag marks use in this document separately from the mode, because the merged mode may
    // well say on stock instead.
    if (mode == kThisDocument) entry->GetField(kTag).SetInt(1);
    (void)entry->Update();
}

// Enters the stock rows. The quantity kept for an item is that of a single row, not a sum over
// several.
void CModStock::CModStockItemsDocument::TagFromRecordset(CRecordset& stockRows) {
    for (bool on = stockRows.MoveFirst(); on; on = stockRows.MoveNext()) {
        const CString idItem = TextOf(stockRows, Item::kIdItem);
        const CString stock = TextOf(stockRows, Item::kIdStock);
        const double pcs = stockRows.GetField(Item::kStockPcs).GetDouble();
        if (FindEntry(idItem.Text())) {
            // An entry known only from elsewhere is turned into a stock entry. One already on
            // stock is overwritten only by a row of the line's own stock: with Stock = B, rows A
            // then B end at B, and B then A also stay at B.
            if (m_lookup.GetField(kMode).GetInt() != kOnStock) {
                if (!KindIsValid()) continue;
                m_lookup.GetField(kTag).SetInt(0);
                m_lookup.GetField(kMode).SetInt(kOnStock);
            } else if (Stock.IsEmpty() || !Stock.Equals(stock.Text())) {
                continue;
            }
            m_lookup.GetField(kLocation).SetText(stock.Text());
            m_lookup.GetField(kQuantity).SetDouble(pcs);
            (void)m_lookup.Update();
            continue;
        }
        if (!NewEntry(idItem)) continue;
        ListCursor.GetField(kMode).SetInt(kOnStock);
        ListCursor.GetField(kLocation).SetText(stock.Text());
        ListCursor.GetField(kQuantity).SetDouble(pcs);
        ListCursor.GetField(kExpiration).Assign(stockRows.GetField(Item::kExpiration));
        (void)ListCursor.Update();
    }
}

// Adds the document rows to what the stock rows gave, so LoadItems calls it after
// TagFromRecordset. Existing entries keep the location and quantity of the stock; new ones get the
// document as location and no quantity is written for them.
void CModStock::CModStockItemsDocument::MergeFromRecordset(CRecordset& documentRows) {
    for (bool on = documentRows.MoveFirst(); on; on = documentRows.MoveNext()) {
        const CString idItem = TextOf(documentRows, Item::kIdItem);
        const CString document = TextOf(documentRows, Item::kIdDoc);
        const bool here = Document.Equals(document.Text());
        const int b = here ? kThisDocument : kOtherDocument;
        if (FindEntry(idItem.Text())) {
            const int mode = m_lookup.GetField(kMode).GetInt();
            m_lookup.GetField(kMode).SetInt(mode != b ? MergeItemMode(mode, b) : b);
            // The tag is only ever set here, so a later row of another document does not take it
            // away again.
            if (here) m_lookup.GetField(kTag).SetInt(1);
            (void)m_lookup.Update();
            continue;
        }
        if (!NewEntry(idItem)) continue;
        ListCursor.GetField(kTag).SetInt(here ? 1 : 0);
        ListCursor.GetField(kMode).SetInt(b);
        ListCursor.GetField(kLocation).SetText(document.Text());
        ListCursor.GetField(kExpiration).Assign(documentRows.GetField(Item::kExpiration));
        (void)ListCursor.Update();
    }
}

// Builds the filtered view beside the full one and answers its number of entries. The full view
// stays selected; SelectFilteredView switches over and EndListUpdate drops the filter again.
int CModStock::CModStockItemsDocument::ApplyListFilter() {
    const CString current = ListCursor.IsOnRow() ? TextOf(ListCursor, kIdItem) : CString();
    ListCursor.SetCriteria(-1, nullptr, 0, false);
    auto onStock = std::make_unique<CCriteriaInt>(kOnStock, CCriteria::kEqual);
    auto here = std::make_unique<CCriteriaInt>(kThisDocument, CCriteria::kEqual);
    // The mode may be this document or on stock, and the location must be the line's stock or
    // document, so items lying on another stock are left out.
    here->m_or = std::move(onStock);
    ListCursor.SetCriteria(kMode, std::move(here), 0, false);
    ListCursor.SetCriteria(kLocation,
                           std::make_unique<CCriteriaString>(Stock.Text(), CCriteria::kEqual, 0,
                                                             std::make_unique<CCriteriaString>(Document.Text())),
                           0, false);
    const int count = ListCursor.BuildSortSlot(kFilteredSlot, kAllEntriesSlot);
    ListCursor.SortSlotByColumn(kFilteredSlot, kIdItem, 0);
    Filtered = kFilteredSlot;
    ListCursor.SelectSortSlot(kAllEntriesSlot);
    // Building and selecting views moves the cursor, so the item it stood on before is searched
    // again by its text.
    if (!current.IsEmpty()) {
        ListCursor.SetAfterLast();
        (void)ListCursor.Find(current.Text(), kIdItem);
    }
    return count;
}

void CModStock::CModStockItemsDocument::SelectFilteredView() {
    ListCursor.SelectSortSlot(Filtered ? Filtered : kAllEntriesSlot);
}

void CModStock::CModStockItemsDocument::EndListUpdate() {
    ListCursor.FreeSortSlot(kFilteredSlot);
    ListCursor.SetCriteria(-1, nullptr, 0, false);
    Filtered = 0;
    ListCursor.SelectSortSlot(kAllEntriesSlot);
}

// ---- The line -----------------------------------------------------------------------------

int CModStock::CModStockItemsDocument::OpenForProduct(const wchar_t* idProduct, const wchar_t* idDoc,
                                                      const wchar_t* idStock, double required, int strict) {
    // A product without serial numbers or batches answers 0 before anything is touched, so the
    // previous line's settings and entries remain.
    if (!ProductHasSerialsOrBatches(idProduct)) return 0;
    SerialMode = ProductHasSerialNumbers(idProduct) ? 1 : 0;
    WithExpiration = ProductHasExpiration(idProduct) ? 1 : 0;
    DiscardEntries();
    Product = idProduct ? idProduct : L"";
    Document = idDoc ? idDoc : L"";
    Stock = idStock ? idStock : L"";
    Required = required;
    Strict = strict;
    return 1;
}

// Fills the list for the line that OpenForProduct set up. The answer is 0 when the documents of
// the stock have to be read but the kind is not valid; the stock rows are in the list by then.
int CModStock::CModStockItemsDocument::LoadItems(CModStock& documents, CModStock& stocks) {
    const bool headerOnRow = documents.HeaderCursor.IsOnRow();
    Kind = headerOnRow ? TypeIndex(TextOf(documents.HeaderCursor, CDbfStockIO::kType).Text()) : kTypeNone;
    const bool closed = headerOnRow && StateIndex(TextOf(documents.HeaderCursor, CDbfStockIO::kState).Text()) == kStateClosed;
    const bool optionO = GetItemIOOptions(Kind).FindChar(L'O') >= 0;

    // Products that ignore the stock also load rows without a positive quantity; for the others
    // only rows with something on them count as on stock.
    stocks.SelectProductItems(Product.Text(), nullptr, ProductIgnoresStock(Product.Text()) ? 0 : 1, 0, 1);
    DiscardEntries();
    (void)ListCursor.BuildSortSlot(kAllEntriesSlot, CRecordsetMaster::kNaturalOrder);
    TagFromRecordset(stocks.ItemCursor);

    // Batches, and serial numbers when the kind has option O, are compared with all open documents
    // that move goods the same way. A closed document, or serial numbers without that option,
    // needs only the document's own rows.
    if ((!SerialMode || optionO) && !closed) {
        if (!KindIsValid()) return 0;
        // The open documents of the stock that move goods the same way as this one.
        const wchar_t* sameWay = GoesOut() ? L"OM" : L"IVC";
        // Separate cursors over the same tables leave the module's own header and item cursors,
        // and the document selected on them, where they are.
        CRecordsetMaster headers(documents.HeaderCursor.Table());
        headers.SetCriteria(CDbfStockIO::kIdStock, std::make_unique<CCriteriaString>(documents.CurrentStock.Text()), 0, true);
        std::set<std::wstring> open;
        for (bool on = headers.MoveFirst(true); on; on = headers.MoveNext(true)) {
            const CString type = TextOf(headers, CDbfStockIO::kType);
            if (type.IsEmpty() || !std::wcschr(sameWay, type.Text()[0])) continue;
            if (StateIndex(TextOf(headers, CDbfStockIO::kState).Text()) == kStateClosed) continue;
            open.insert(TextOf(headers, CDbfStockIO::kIdDoc).Text());
        }
        CRecordsetMaster rows(documents.ItemCursor.Table());
        rows.SetCriteria(Item::kIdStock, std::make_unique<CCriteriaString>(documents.CurrentStock.Text()), 0, true);
        rows.SetCriteria(Item::kIdProduct, std::make_unique<CCriteriaString>(Product.Text()), 0, false);
        std::vector<int32_t> inOpen;
        // The flag must be tested first: without an index ItemCandidates answers an empty list
        // meaning every row, which would build an empty view here.
        if (documents.m_indexItems) {
            // Within a posting the document items are indexed by product: only the product's rows are read.
            const std::vector<int32_t> candidates = documents.ItemCandidates(Product.Text());
            (void)rows.BuildSortSlotFromRows(0, candidates.data(), static_cast<int>(candidates.size()));
            for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
                if (open.count(TextOf(rows, Item::kIdDoc).Text())) inOpen.push_back(rows.RecordIndex());
        } else {
            for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true))
                if (open.count(TextOf(rows, Item::kIdDoc).Text())) inOpen.push_back(rows.RecordIndex());
        }
        (void)rows.BuildSortSlotFromRows(0, inOpen.data(), static_cast<int>(inOpen.size()));
        // The view now holds only rows of open documents. This document's own rows are among them
        // when its header passed the same tests, and MergeFromRecordset tells them apart by IDDoc.
        MergeFromRecordset(rows);
    } else {
        documents.SelectProductItems(Product.Text(), Document.Text(), 1, 0, 1);
        MergeFromRecordset(documents.ItemCursor);
    }

    (void)ListCursor.BuildSortSlot(kAllEntriesSlot, CRecordsetMaster::kNaturalOrder);
    // The full view was first built while the list was empty, so it is built again over the loaded
    // entries and then sorted by item.
    ListCursor.SortSlotByColumn(kAllEntriesSlot, kIdItem, 0);
    return 1;
}

// ---- Quantities ---------------------------------------------------------------------------

bool CModStock::CModStockItemsDocument::FindBoundRow(const wchar_t* idItem) {
    if (!Bound) return false;
    // A plain walk through the current view that leaves Bound on the row found; SetEntryQuantity
    // deletes or writes that row directly afterwards.
    for (bool on = Bound->MoveFirst(); on; on = Bound->MoveNext())
        if (TextOf(*Bound, Item::kIdItem).Equals(idItem)) return true;
    return false;
}

double CModStock::CModStockItemsDocument::BoundQuantity(const wchar_t* idItem) {
    // Puts Bound back on its row, so that asking for a quantity does not disturb the caller's
    // position.
    StPreserveBookmark keep(Bound);
    return FindBoundRow(idItem) ? Bound->GetField(Item::kStockPcs).GetDouble() : 0;
}

// Sets the quantity of an item, not an increase. The answer is 1 only when a row was added; a
// changed or removed row, no Bound and a failed AddNew all give 0.
int CModStock::CModStockItemsDocument::SetEntryQuantity(const wchar_t* idItem, double quantity, const CDateTime* date) {
    if (!Bound) return 0;
    const CString item(idItem ? idItem : L"");
    if (quantity <= 0) {
        if (FindBoundRow(item.Text())) (void)Bound->Delete();
        if (FindEntry(item.Text())) {
            // An entry known only from this document disappears with its row, and its map entry
            // must go too or FindEntry would move to a deleted record. An entry known from
            // elsewhere stays in the list and only loses its tag.
            if (m_lookup.GetField(kMode).GetInt() == kThisDocument) {
                (void)m_lookup.Delete();
                m_entries.erase(std::wstring(item.Text()));
            } else {
                m_lookup.GetField(kTag).SetInt(0);
                (void)m_lookup.Update();
            }
        }
        return 0;
    }
    int added = 0;
    // A serial number or batch has one row in a document; a second entry of it changes that row.
    if (!FindBoundRow(item.Text())) {
        if (!Bound->AddNew()) return 0;
        Bound->GetField(Item::kIdItem).SetText(item.Text());
        if (WithExpiration && date && date->IsValid()) Bound->GetField(Item::kExpiration).SetDateTime(*date);
        AddEntry(item.Text(), Document.Text(), kThisDocument, date);
        added = 1;
    }
    // Bound stands on the found or the newly added row here, so both cases share the writing of
    // the quantities.
    Bound->GetField(Item::kStockPcs).SetDouble(quantity);
    Bound->GetField(Item::kReqPcs).SetDouble(quantity);
    (void)Bound->Update();
    return added;
}

// The increase may be negative: 2.5 entered and -2.5 added gives 0, which removes the row.
int CModStock::CModStockItemsDocument::AddItemQuantity(const wchar_t* idItem, double quantity, const CDateTime* date) {
    const double now = BoundQuantity(idItem);
    return SetEntryQuantity(idItem, RoundQuantity(now + quantity), date);
}

// Rounding after each addition keeps binary fractions from piling up over many rows.
double CModStock::CModStockItemsDocument::GetTotalQuantity() {
    if (!Bound) return 0;
    StPreserveBookmark keep(Bound);
    double sum = 0;
    for (bool on = Bound->MoveFirst(); on; on = Bound->MoveNext())
        sum = RoundQuantity(sum + Bound->GetField(Item::kStockPcs).GetDouble());
    return sum;
}

// Only a strict line can mismatch: with 3 required and 2 entered the answer is 1 when Strict is
// set, otherwise 0.
int CModStock::CModStockItemsDocument::HasQuantityMismatch() {
    return Strict && std::fabs(RoundQuantity(Required) - GetTotalQuantity()) >= kQuantityTolerance ? 1 : 0;
}

// ---- Checks -------------------------------------------------------------------------------

HWND CModStock::CModStockItemsDocument::MessageOwner(HWND owner) const {
    // A given owner wins; otherwise the stored window is used, but only while it is visible, since
    // a message box owned by a hidden window could be missed.
    if (owner) return owner;
    return OwnerWindow && IsWindowVisible(OwnerWindow) ? OwnerWindow : nullptr;
}

void CModStock::CModStockItemsDocument::Tell(HWND owner, int quiet, UINT id, const wchar_t* first,
                                             const wchar_t* second) {
    if (quiet) return;
    CString format;
    format.LoadResourceText(GetModuleHandleW(nullptr), id);
    CString text;
    text.Format(format.Text(), first, second);
    (void)seams::ShowMessageBox(MessageOwner(owner), text.Text(), GetApplicationName(), MB_OK | MB_ICONERROR);
}

// Answers 1 when the item may have this total quantity in the document. On a refusal, available
// tells Validate what would still fit, and 0 means that the row has to go.
int CModStock::CModStockItemsDocument::CheckItem(const wchar_t* idItem, double quantity, double* available, int quiet,
                                                 HWND owner) {
    if (available) *available = 0;
    if (quantity < 0) return 0;
    int b = kNotListed;
    double d = 0;
    CString location;
    if (FindEntry(idItem)) {
        b = m_lookup.GetField(kMode).GetInt();
        d = m_lookup.GetField(kQuantity).GetDouble();
        location = TextOf(m_lookup, kLocation);
    }
    if (!KindIsValid()) return 0;
    const bool ignoresStock = ProductIgnoresStock(Product.Text());
    const double x = RoundQuantity(quantity);

    if (!SerialMode) {
        if (ignoresStock) return 1;
        // Set before the tests so that a refusal reports it: with 4 on stock and 5 asked, the
        // answer is 0 with 4 available, and Validate lowers the row to 4.
        if (available) *available = d;
        if (!GoesOut()) return 1;
        if (b != kOnStock) {
            Tell(owner, quiet, IDS_BATCH_NOT_ON_STOCK, idItem);
            return 0;
        }
        if (x > RoundQuantity(d)) {
            CString format;
            format.LoadResourceText(GetModuleHandleW(nullptr), IDS_BATCH_QUANTITY_TOO_HIGH);
            CString text;
            // The message counts whole pieces.
            text.Format(format.Text(), static_cast<int>(quantity), static_cast<int>(d));
            if (!quiet)
                (void)seams::ShowMessageBox(MessageOwner(owner), text.Text(), GetApplicationName(), MB_OK | MB_ICONERROR);
            return 0;
        }
        return 1;
    }

    // A serial number stands for one piece, so more than 1 is refused without a message and with
    // nothing available.
    if (x > 1) return 0;
    if (GoesOut()) {
        if (b == kOnStock && location.Equals(Stock.Text())) {
            if (available) *available = d;
            if (x <= RoundQuantity(d) || ignoresStock) return 1;
            // Taken back because a serial number that does not fit is to be removed, not lowered
            // to a part.
            if (available) *available = 0;
        } else if (b == kOnStock || b == kThisDocument) {
            // A serial number on another stock, or known only from this document, passes only with
            // quantity 0 or when the product ignores the stock.
            if (x == 0 || ignoresStock) return 1;
        }
        Tell(owner, quiet, IDS_SERIAL_NOT_ON_STOCK, idItem);
        return 0;
    }
    // A count may find any serial number, so the tests for incoming goods below do not apply to
    // it.
    if (Kind == kTypeInventory) return 1;
    // Stock-in and the receipt of a move.
    if (b == kOnStock && d != 0 && !ignoresStock) {
        Tell(owner, quiet, IDS_SERIAL_ALREADY_ON_STOCK, idItem, location.Text());
        return 0;
    }
    // LoadItems lists serial numbers of other open documents when the kind has option O, which is
    // what lets this test find them.
    if (b == kOtherDocument) {
        Tell(owner, quiet, IDS_SERIAL_ENTERED_ELSEWHERE, idItem);
        return 0;
    }
    if (b == kRefused) {
        Tell(owner, quiet, IDS_SERIAL_REFUSED, idItem);
        return 0;
    }
    return 1;
}

// Checks the total after the addition, so it has to run before AddItemQuantity: with 3 entered and
// 2 to add it tests 5, and running it afterwards would count the 2 twice.
int CModStock::CModStockItemsDocument::CheckAddedQuantity(const wchar_t* idItem, double quantity) {
    return CheckItem(idItem, RoundQuantity(BoundQuantity(idItem) + quantity), nullptr, 0, nullptr);
}

// Moves Bound without restoring it: after a 0 it stands on the row that did not fit. The quiet
// flag silences the messages of CheckItem but not the question about correcting.
int CModStock::CModStockItemsDocument::Validate(HWND owner, int* asked, int failOnMisfit, int quiet) {
    if (!Bound) return 1;
    for (bool on = Bound->MoveFirst(); on; on = Bound->MoveNext()) {
        const CString item = TextOf(*Bound, Item::kIdItem);
        double available = 0;
        if (CheckItem(item.Text(), Bound->GetField(Item::kStockPcs).GetDouble(), &available, quiet, owner)) continue;
        if (failOnMisfit) return 0;
        // One yes covers all further rows, and further calls sharing the same asked; a caller that
        // passes it already set gets the corrections without a question. With a null pointer each
        // misfit asks again.
        if (!asked || !*asked) {
            CString question;
            question.LoadResourceText(GetModuleHandleW(nullptr), IDS_ITEMS_CORRECT_QUESTION);
            if (seams::ShowMessageBox(MessageOwner(owner), question.Text(), GetApplicationName(),
                                      MB_YESNO | MB_ICONERROR) != IDYES)
                return 0;
            if (asked) *asked = 1;
        }
        // Only StockPcs is lowered; the requested quantity of the row stays as it was.
        if (available > 0) {
            Bound->GetField(Item::kStockPcs).SetDouble(available);
            (void)Bound->Update();
        } else {
            (void)Bound->Delete();
        }
    }
    return 1;
}
