// The stock module's document building and postings: a stock document's
// lines and items move into or out of a stock, and the document keeps what
// the stock held before. Nothing here saves or discards a table; the caller
// commits the whole set of tables or discards it.
#include <cmath>
#include <cwchar>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/StPreserve.h"
#include "foundation/AppName.h"
#include "foundation/DateTime.h"
#include "foundation/Seams.h"
#include "products/ProductServices.h"
#include "resources/StockIds.h"
#include "stock/ModStock.h"
#include "stock/ModStockItemsDocument.h"
#include "stock/StockItemEntry.h"
#include "tables/ProductTables.h"
#include "tables/SharedLookups.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"

namespace {

using Item = StockItemColumns;
// A stock's and a document's product rows keep these columns in the same places.
using Line = CDbfStockIODetail;

// Unit chains come from the server: a walk longer than this is taken for a loop.
constexpr int kMaxChainSteps = 16;
// The slot of DetailCursor that AddDocumentLinesFrom and DocumentLineRows rebuild and sort by
// IDProduct. ProductRows builds its view in another slot.
constexpr int kDetailSlot = 0;
// The view slot in which a posting reads every row of the stock once.
constexpr int kScanSlot = 3;

// Totals and quantities are summed and rounded by the rules of StockPostingParams, so the local
// totals of a posting and the totals kept in its params follow the same arithmetic.
double Add(double total, double quantity) { return StockPostingParams::AddQuantity(total, quantity); }
double Round(double q) { return StockPostingParams::RoundQuantity(q); }

// Stands a cursor without criteria on the row of this record index. The natural order reaches
// every row at its index (appended rows below zero), so no view of the table is built per row.
bool StandOn(CRecordsetMaster& rs, int32_t row) {
    rs.SelectSortSlot(CRecordsetMaster::kNaturalOrder);
    // The index is compared after the move, so a move that lands on another record counts as a
    // miss and no caller writes to the wrong row. Callers skip the row or fail the posting on
    // false.
    return rs.Move(row) && rs.RecordIndex() == row;
}

CString TextOf(CRecordset& rs, int column) { return rs.GetField(column).GetText(); }
double NumberOf(CRecordset& rs, int column) { return rs.GetField(column).GetDouble(); }

std::unique_ptr<CCriteria> Equals(const wchar_t* text) {
    return std::make_unique<CCriteriaString>(text ? text : L"", CCriteria::kEqual);
}

// The rows of the stock's (or document's) products by IDProduct: record indexes, so that a row
// stays found while others are written, added or deleted. Looked up by the text as it is.
struct TextHash {
    using is_transparent = void;
    // Together with the transparent equality this lets find() take a view of a CString without
    // building a std::wstring for each look-up. The standard library hashes a string and a view of
    // the same text alike, so both reach the same key.
    size_t operator()(std::wstring_view text) const { return std::hash<std::wstring_view>()(text); }
};
using RowsByKey = std::unordered_map<std::wstring, int32_t, TextHash, std::equal_to<>>;

// Borrows the text: the view holds only while the CString lives and is not changed.
std::wstring_view ViewOf(const CString& text) { return {text.Text(), static_cast<size_t>(text.Length())}; }

// What a posting asks of a line's product, read in one look-up: a service moves no goods, and a
// product with serial numbers or batches moves its items too.
struct ProductKind {
    bool service = false;
    bool tracked = false;
};

ProductKind KindOf(const CString& product) {
    // The look-up moves the shared product cursor, which other code also uses, so its place is
    // kept for the length of this function. A product that is not found keeps both flags false and
    // is posted as plain goods without items.
    StPreserveBookmark keep(&SharedProductCursor);
    ProductKind kind;
    if (!FindSharedProduct(product.Text())) return kind;
    const wchar_t* flags = SharedProductCursor.GetField(CDbfProduct::kFlags).GetText().Text();
    kind.service = std::wcschr(flags, L'V') != nullptr;
    kind.tracked = std::wcschr(flags, L'S') != nullptr || std::wcschr(flags, L'B') != nullptr;
    return kind;
}

// Maps each IDProduct in the cursor's rows to its record index. The caller sets the criteria
// beforehand. If a product occurs twice, emplace keeps the first row met and ignores the later
// ones.
RowsByKey ProductRows(CRecordsetMaster& cursor) {
    RowsByKey rows;
    // A view of its own in natural order: the map is the index, so the rows need no sorting (the
    // module's sorted view is built again when it is next asked, as after any change of the rows).
    (void)cursor.BuildSortSlot(kScanSlot, CRecordsetMaster::kNaturalOrder);
    // The count is tested before the cast, since a negative one would turn into a huge
    // reservation.
    rows.reserve(static_cast<size_t>(cursor.GetCount() > 0 ? cursor.GetCount() : 0));
    for (bool on = cursor.MoveFirst(); on; on = cursor.MoveNext())
        rows.emplace(std::wstring(TextOf(cursor, Line::kIdProduct).Text()), cursor.RecordIndex());
    return rows;
}

// Follows the product's unit products until the stock holds one; the quantity is converted on
// the way. A chain that meets a product again, or grows too long, finds nothing.
RowsByKey::const_iterator FindThroughUnits(const RowsByKey& rows, CString& product, double& quantity) {
    // On success product and quantity name the goods the stock really holds: if a pack is not on
    // the stock and 2 of it convert to 24 of its unit product, the caller gets the unit product
    // and 24. On failure both may already have been changed, so a caller that still needs the
    // line's own values must keep copies.
    auto found = rows.find(ViewOf(product));
    std::vector<std::wstring> met;
    while (found == rows.end()) {
        met.emplace_back(product.Text());
        // The product is noted before it is converted, so at most sixteen conversions are made;
        // the seventeenth round gives up. A product without a unit product ends the walk here as
        // well.
        if (static_cast<int>(met.size()) > kMaxChainSteps || !ConvertToBaseUnit(product, quantity)) return rows.end();
        // Compares the new product with those already tried. A chain from A to B and back to A
        // stops on its second conversion instead of converting the quantity again and again.
        for (const std::wstring& earlier : met)
            if (earlier == product.Text()) return rows.end();
        found = rows.find(ViewOf(product));
    }
    return found;
}

}  // namespace

// The list of columns ends at the first negative number, and a null list copies nothing. The same
// index is used on both sides, so source and target must keep these columns in the same places.
// The fields are only assigned; the caller still has to update the target row.
void CopyColumns(CRecordset& source, CRecordset& target, const int* columns) {
    for (const int* column = columns; column && *column >= 0; ++column)
        target.GetField(*column).Assign(source.GetField(*column));
}

// ---- Building a document ------------------------------------------------------------------

int CModStock::EnsureDocumentHeader(const wchar_t* idStock, const wchar_t* idDoc, const wchar_t* label, int typeIndex,
                                    int stateIndex, const wchar_t* comment) {
    (void)SelectStock(idStock, 1);
    const CString doc(idDoc ? idDoc : L"");
    // A document that is already there is left as it is, label and comment included. The result is
    // 1 only when both its type and its state are those asked for, so a caller can tell that it
    // would be filling a document of another kind.
    if (SelectDocument(doc.Text())) {
        const CString type = TextOf(HeaderCursor, CDbfStockIO::kType);
        const CString state = TextOf(HeaderCursor, CDbfStockIO::kState);
        return TypeIndex(type.Text()) == typeIndex && type.Text()[0] == kTypeLetters[typeIndex] &&
                       StateIndex(state.Text()) == stateIndex && state.Text()[0] == kStateLetters[stateIndex]
                   ? 1
                   : 0;
    }
    // The indexes pick letters from the two letter strings below, so they are checked against the
    // lengths first. AddNew stands last in the condition: an index out of range returns 0 without
    // starting a row.
    if (typeIndex < 0 || typeIndex >= static_cast<int>(std::wcslen(kTypeLetters)) || stateIndex < 0 ||
        stateIndex >= static_cast<int>(std::wcslen(kStateLetters)) || !HeaderCursor.AddNew())
        return 0;
    const wchar_t type[2] = {kTypeLetters[typeIndex], 0};
    const wchar_t state[2] = {kStateLetters[stateIndex], 0};
    HeaderCursor.GetField(CDbfStockIO::kIdStock).SetText(CurrentStock.Text());
    HeaderCursor.GetField(CDbfStockIO::kIdDoc).SetText(doc.Text());
    HeaderCursor.GetField(CDbfStockIO::kType).SetText(type);
    HeaderCursor.GetField(CDbfStockIO::kState).SetText(state);
    HeaderCursor.GetField(CDbfStockIO::kLabel).SetText(label ? label : L"");
    HeaderCursor.GetField(CDbfStockIO::kDate).SetDateTime(CDateTime::Now());
    if (comment) HeaderCursor.GetField(CDbfStockIO::kComment).SetText(comment);
    return HeaderCursor.Update() ? 1 : 0;
}

int CModStock::AddDocumentLinesFrom(const wchar_t* idDoc, CRecordset& source, int productColumn, int quantityColumn,
                                    int targetColumn) {
    // Limits the lines to this document before they are indexed, so a product found in the map is
    // a line of this document and not of another one.
    SetRecordsetKeyCriterion(DetailCursor, CurrentStock.Text());
    DetailCursor.SetCriteria(Line::kIdDoc, Equals(idDoc), 0, false);
    RowsByKey lines = ProductRows(DetailCursor);
    // Taken before the loop adds to the map. The result says whether the document had lines
    // beforehand, not whether any were added.
    const int hadLines = lines.empty() ? 0 : 1;
    // The source first: it may be a cursor over this very table.
    std::vector<std::pair<CString, double>> wanted;
    for (bool on = source.MoveFirst(); on; on = source.MoveNext()) {
        const CString product = TextOf(source, productColumn);
        if (!product.IsEmpty()) wanted.emplace_back(product, NumberOf(source, quantityColumn));
    }
    // The writes go through a cursor of their own without criteria, so that StandOn reaches each
    // row by its index and DetailCursor's view is not walked while rows are appended.
    CRecordsetMaster line(DetailCursor.Table());
    for (const auto& [product, quantity] : wanted) {
        if (IsServiceProduct(product.Text())) continue;
        const auto found = lines.find(ViewOf(product));
        if (found != lines.end() && StandOn(line, found->second)) {
            // An existing line grows by the quantity. Only the target column is touched; the other
            // quantities of the line stay.
            line.GetField(targetColumn).SetDouble(Round(NumberOf(line, targetColumn) + quantity));
        } else {
            if (!line.AddNew()) continue;
            line.GetField(Line::kIdStock).SetText(CurrentStock.Text());
            line.GetField(Line::kIdDoc).SetText(idDoc ? idDoc : L"");
            line.GetField(Line::kIdProduct).SetText(product.Text());
            line.GetField(targetColumn).SetDouble(quantity);
        }
        // The new row enters the map at once, so a source that names a product twice merges into
        // one line: quantities 2 and 3 first add a line with 2 and then raise it to 5.
        if (line.Update()) lines[std::wstring(product.Text())] = line.RecordIndex();
    }
    (void)DetailCursor.BuildSortSlot(kDetailSlot, CRecordsetMaster::kNaturalOrder);
    // Lines were appended through the other cursor, so the module's view is built anew before it
    // is sorted; without this the forms and later walks would work from the view made before.
    DetailCursor.SortSlotByColumn(kDetailSlot, Line::kIdProduct, 0);
    return hadLines;
}

void CModStock::CopyDocumentItemsTo(CModStock& target) {
    CRecordsetMaster rows(ItemCursor.Table());
    rows.SetCriteria(Item::kIdStock, Equals(CurrentStock.Text()), 0, true);
    rows.SetCriteria(Item::kIdDoc, Equals(CurrentDocument.Text()), 0, false);
    // The row indexes are gathered before anything is appended, so the copies cannot join the walk
    // even if both modules work on the same table.
    std::vector<int32_t> indexes;
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true)) indexes.push_back(rows.RecordIndex());
    CRecordsetMaster from(ItemCursor.Table()), to(target.ItemCursor.Table());
    // OldStPcs is not copied: PostItemRows writes it when the copy is posted, from the stock
    // concerned.
    static const int kCopied[] = {Item::kIdProduct, Item::kIdItem, Item::kReqPcs, Item::kStockPcs, Item::kExpiration, -1};
    for (int32_t index : indexes) {
        if (!StandOn(from, index) || !to.AddNew()) continue;
        to.GetField(Item::kIdStock).SetText(target.CurrentStock.Text());
        to.GetField(Item::kIdDoc).SetText(target.CurrentDocument.Text());
        CopyColumns(from, to, kCopied);
        (void)to.Update();
    }
}

int CModStock::FillDocumentFromStock(int withItems) {
    // The header must already stand on the document to be filled, since the new rows take their
    // stock and document from it. The quantities are read from the stock in CurrentStock.
    const CString idStock = TextOf(HeaderCursor, CDbfStockIO::kIdStock);
    const CString idDoc = TextOf(HeaderCursor, CDbfStockIO::kIdDoc);
    CModStock& stocks = StockModule();
    (void)stocks.SelectStock(CurrentStock.Text(), 0);
    CRecordsetMaster quantities(stocks.DetailCursor.Table());
    quantities.SetCriteria(CDbfStockDetail::kIdStock, Equals(CurrentStock.Text()), 0, true);
    // Rows at zero or below give no line, so the document lists only goods the stock holds.
    quantities.SetCriteria(CDbfStockDetail::kStockPcs, std::make_unique<CCriteriaDouble>(0, CCriteria::kGreater), 0, false);
    CRecordsetMaster line(DetailCursor.Table());
    static const int kProduct[] = {Line::kIdProduct, -1};
    for (bool on = quantities.MoveFirst(true); on; on = quantities.MoveNext(true)) {
        if (!line.AddNew()) continue;
        const double pcs = NumberOf(quantities, CDbfStockDetail::kStockPcs);
        CopyColumns(quantities, line, kProduct);
        line.GetField(Line::kIdStock).SetText(idStock.Text());
        line.GetField(Line::kIdDoc).SetText(idDoc.Text());
        // A line begins with nothing entered: 7 on the stock gives StockPcs 0, ReqPcs 7 and
        // OldStockPcs 7. The items further down begin the other way round, with the stock's
        // quantity in StockPcs already.
        line.GetField(Line::kStockPcs).SetDouble(0);
        line.GetField(Line::kReqPcs).SetDouble(pcs);
        line.GetField(Line::kOldStockPcs).SetDouble(pcs);
        (void)line.Update();
    }
    if (withItems) {
        CRecordsetMaster items(stocks.ItemCursor.Table());
        items.SetCriteria(Item::kIdStock, Equals(CurrentStock.Text()), 0, true);
        items.SetCriteria(Item::kStockPcs, std::make_unique<CCriteriaDouble>(0, CCriteria::kGreater), 0, false);
        CRecordsetMaster row(ItemCursor.Table());
        static const int kCopied[] = {Item::kIdProduct, Item::kIdItem, Item::kComment, Item::kExpiration, -1};
        for (bool on = items.MoveFirst(true); on; on = items.MoveNext(true)) {
            if (!row.AddNew()) continue;
            const double pcs = NumberOf(items, Item::kStockPcs);
            row.GetField(Item::kIdStock).SetText(idStock.Text());
            row.GetField(Item::kIdDoc).SetText(idDoc.Text());
            CopyColumns(items, row, kCopied);
            row.GetField(Item::kStockPcs).SetDouble(pcs);
            row.GetField(Item::kOldStPcs).SetDouble(pcs);
            (void)row.Update();
        }
    }
    return 1;
}

std::vector<int32_t> CModStock::DocumentLineRows() {
    SetRecordsetKeyCriterion(DetailCursor, CurrentStock.Text());
    DetailCursor.SetCriteria(Line::kIdDoc, Equals(CurrentDocument.Text()), 0, false);
    (void)DetailCursor.BuildSortSlot(kDetailSlot, CRecordsetMaster::kNaturalOrder);
    DetailCursor.SortSlotByColumn(kDetailSlot, Line::kIdProduct, 0);
    // Returning record indexes lets the callers write or delete lines through a second cursor
    // while they loop. They get the lines in IDProduct order, and a row that has gone in the
    // meantime is skipped when StandOn fails.
    std::vector<int32_t> rows;
    for (bool on = DetailCursor.MoveFirst(); on; on = DetailCursor.MoveNext()) rows.push_back(DetailCursor.RecordIndex());
    return rows;
}

// Copies the required quantities over the entered ones, first in the lines and then in the item
// rows. The stock is not asked here; LimitDocumentToStock is the method that lowers lines to what
// is available.
int CModStock::TakeAllItems() {
    CRecordsetMaster line(DetailCursor.Table());
    for (int32_t index : DocumentLineRows()) {
        if (!StandOn(line, index)) continue;
        // A line without a requirement (picked or scanned) keeps what was entered.
        if (TextOf(line, Line::kReqPcs).IsEmpty()) continue;
        line.GetField(Line::kStockPcs).SetDouble(NumberOf(line, Line::kReqPcs));
        (void)line.Update();
    }
    CRecordsetMaster items(ItemCursor.Table());
    items.SetCriteria(Item::kIdStock, Equals(CurrentStock.Text()), 0, true);
    items.SetCriteria(Item::kIdDoc, Equals(CurrentDocument.Text()), 0, false);
    for (bool on = items.MoveFirst(true); on; on = items.MoveNext(true)) {
        items.GetField(Item::kStockPcs).SetDouble(NumberOf(items, Item::kReqPcs));
        (void)items.Update();
    }
    return 1;
}

// The lines stay in the document with quantity 0, but its item rows are deleted, so serial numbers
// or batches have to be entered again.
int CModStock::ZeroAllItems() {
    CRecordsetMaster line(DetailCursor.Table());
    for (int32_t index : DocumentLineRows()) {
        if (!StandOn(line, index)) continue;
        line.GetField(Line::kStockPcs).SetDouble(0);
        (void)line.Update();
    }
    CRecordsetMaster items(ItemCursor.Table());
    items.SetCriteria(Item::kIdStock, Equals(CurrentStock.Text()), 0, true);
    items.SetCriteria(Item::kIdDoc, Equals(CurrentDocument.Text()), 0, false);
    // Gathered first and deleted afterwards through another cursor, so that the deletions do not
    // shift the view being walked.
    std::vector<int32_t> rows;
    for (bool on = items.MoveFirst(true); on; on = items.MoveNext(true)) rows.push_back(items.RecordIndex());
    CRecordsetMaster row(ItemCursor.Table());
    for (int32_t index : rows)
        if (StandOn(row, index)) (void)row.Delete();
    return 1;
}

// Lines are lowered and not raised: with 6 available a line of 10 becomes 6 and a line of 4 stays.
// The item rows are left alone; CheckDocumentItems brings those into line with the stock.
int CModStock::LimitDocumentToStock() {
    CModStock& stocks = StockModule();
    CRecordsetMaster line(DetailCursor.Table());
    for (int32_t index : DocumentLineRows()) {
        if (!StandOn(line, index)) continue;
        const CString product = TextOf(line, Line::kIdProduct);
        const double available = stocks.GetAvailablePcs(product.Text(), nullptr);
        if (NumberOf(line, Line::kStockPcs) > available) {
            line.GetField(Line::kStockPcs).SetDouble(available);
            (void)line.Update();
        }
    }
    return 1;
}

int CModStock::CheckDocumentItems(const wchar_t* idStock, const wchar_t* idDoc) {
    (void)SelectStock(idStock, 0);
    // The result is 0 when the document is not found or a line's items cannot be loaded or
    // validated, which ends the check at that line. Kinds other than the four tested below return
    // 1 without looking at any item.
    if (!SelectDocument(idDoc)) return 0;
    const int kind = TypeIndex(TextOf(HeaderCursor, CDbfStockIO::kType).Text());
    CModStock& stocks = StockModule();
    (void)stocks.SelectStock(idStock, 0);
    if (kind != kTypeStockIn && kind != kTypeStockOut && kind != kTypeMove && kind != kTypeMoveReceipt) return 1;
    CRecordsetMaster line(DetailCursor.Table());
    for (int32_t index : DocumentLineRows()) {
        if (!StandOn(line, index)) continue;
        const CString product = TextOf(line, Line::kIdProduct);
        if (!ProductHasSerialsOrBatches(product.Text())) continue;
        CModStockItemsDocument items(&ItemCursor);
        // Products without items were skipped above, so a 0 here is a failure. The last argument
        // makes the list not strict: the items need not add up to the line's quantity, they only
        // have to fit the stock.
        if (!items.OpenForProduct(product.Text(), CurrentDocument.Text(), CurrentStock.Text(),
                                  NumberOf(line, Line::kStockPcs), 0) ||
            !items.LoadItems(*this, stocks))
            return 0;
        // Loading works with this module's own cursors, so ItemCursor is put back on the rows of
        // this product in this document before Validate goes through them.
        SelectProductItems(product.Text(), CurrentDocument.Text(), 1, 1, 1);
        int asked = 1;  // corrected without a question
        // With asked preset to 1, failOnMisfit 0 and quiet 1, misfits are lowered or removed
        // without any message.
        if (!items.Validate(nullptr, &asked, 0, 1)) return 0;
    }
    return 1;
}

// ---- Postings -----------------------------------------------------------------------------

double CModStock::PostItems(ItemVariant variant, HWND owner, CModStock& target, const CString& product,
                            double quantity, StockPostingParams& params) {
    // Loads the product's items, validates them, lets the user enter them where the total is not
    // covered, and then posts them through PostItemRows. The result is the quantity the items
    // moved, which may differ from the one asked for; the callers carry it into the line and the
    // stock row.
    if (!ProductHasSerialsOrBatches(product.Text())) return 0;
    // The -1 only marks failure and is no quantity. Callers have to consult params after the call,
    // before the value reaches a row.
    const auto fail = [&params] {
        params.Failed = 1;
        return -1.0;
    };
    // The header stands on the document: the items read its kind from it. Selecting the document
    // again rebuilds its views, so only where the header has moved.
    const bool onHeader = HeaderCursor.IsOnRow() &&
                          TextOf(HeaderCursor, CDbfStockIO::kIdDoc).Equals(CurrentDocument.Text()) &&
                          TextOf(HeaderCursor, CDbfStockIO::kIdStock).Equals(CurrentStock.Text());
    if (!onHeader && !SelectDocument(CurrentDocument.Text())) return fail();
    SelectProductItems(product.Text(), CurrentDocument.Text(), 1, 1, 1);
    CModStockItemsDocument items(&ItemCursor);
    // The list is strict unless any total is accepted. HasQuantityMismatch reports only on a
    // strict list, so with AcceptAnyItemTotal a differing total does not by itself open the entry
    // form.
    if (!items.OpenForProduct(product.Text(), CurrentDocument.Text(), CurrentStock.Text(), quantity,
                              params.AcceptAnyItemTotal ? 0 : 1) ||
        !items.LoadItems(*this, target))
        return fail();
    // The item view is selected again before each step that reads it, because loading, validation
    // and the entry form may move the cursor or change the document's item rows.
    SelectProductItems(product.Text(), CurrentDocument.Text(), 1, 1, 1);
    int asked = 0;
    // A quiet posting fails at the first misfit; otherwise the user is asked once and the rows are
    // lowered or removed. Validate's own messages are silenced except when goods come in.
    if (!items.Validate(owner, &asked, params.Quiet, variant == ItemVariant::kIn ? 0 : 1)) return fail();
    SelectProductItems(product.Text(), CurrentDocument.Text(), 1, 1, 1);
    if (params.AlwaysAskItems || items.HasQuantityMismatch()) {
        // A quiet posting does not open the form for a mismatch but fails. AlwaysAskItems outranks
        // Quiet: with both set, the form still opens.
        if (params.Quiet && !params.AlwaysAskItems) return fail();
        IStockItemEntry* entry = StockItemEntry();
        const IStockItemEntry::Variant shown = variant == ItemVariant::kIn    ? IStockItemEntry::Variant::kIn
                                               : variant == ItemVariant::kOut ? IStockItemEntry::Variant::kOut
                                                                              : IStockItemEntry::Variant::kInventory;
        if (!entry || !entry->EnterItems(shown, items, CurrentStock.Text())) return fail();
        SelectProductItems(product.Text(), CurrentDocument.Text(), 1, 1, 1);
        const double total = items.GetTotalQuantity();
        // If the line wants 10 and 8 are entered, the posting fails, unless any total is accepted;
        // then 8 replaces the line's quantity from here on. Both sides are rounded so that tiny
        // binary differences do not count as a mismatch.
        if (!params.AcceptAnyItemTotal && Round(total) != Round(quantity)) return fail();
        quantity = total;
    }
    return PostItemRows(variant, target, product, quantity, params);
}

double CModStock::PostItemRows(ItemVariant variant, CModStock& target, const CString& product, double quantity,
                               StockPostingParams& params) {
    SelectProductItems(product.Text(), CurrentDocument.Text(), 1, 1, 1);
    std::vector<int32_t> documentRows;
    for (bool on = ItemCursor.MoveFirst(); on; on = ItemCursor.MoveNext()) documentRows.push_back(ItemCursor.RecordIndex());
    target.SelectProductItems(product.Text(), nullptr, 0, 1, 1);
    RowsByKey stockRows;
    // Keeps the stock's items in the order of the view, which the hash map does not. Only the
    // inventory pass at the end uses it, and it names just the rows that were there before
    // posting.
    std::vector<std::pair<std::wstring, int32_t>> stockOrder;
    for (bool on = target.ItemCursor.MoveFirst(); on; on = target.ItemCursor.MoveNext()) {
        std::wstring item(TextOf(target.ItemCursor, Item::kIdItem).Text());
        if (stockRows.emplace(item, target.ItemCursor.RecordIndex()).second)
            stockOrder.emplace_back(item, target.ItemCursor.RecordIndex());
    }

    const bool ignoresStock = ProductIgnoresStock(product.Text());
    const bool serials = ProductHasSerialNumbers(product.Text());
    const double wanted = Round(quantity);
    CRecordsetMaster doc(ItemCursor.Table()), stock(target.ItemCursor.Table());
    std::set<std::wstring> counted;
    double posted = 0;
    for (int32_t index : documentRows) {
        // Goods in and out stop once the quantity is reached: with 5 wanted and rows of 3, 2 and
        // 4, the third row is left untouched, and a quantity of 0 moves nothing. An inventory has
        // to read every row, because an item not counted is taken off the stock afterwards.
        if (variant != ItemVariant::kInventory && posted >= wanted) break;
        if (!StandOn(doc, index)) continue;
        const std::wstring item(TextOf(doc, Item::kIdItem).Text());
        const double d = NumberOf(doc, Item::kStockPcs);
        counted.insert(item);
        const auto found = stockRows.find(item);
        double s = 0;
        if (found != stockRows.end() && StandOn(stock, found->second)) {
            s = NumberOf(stock, Item::kStockPcs);
        } else {
            // An item the stock does not know cannot leave it, so the posting fails. A product
            // that ignores the stock gets a row at 0 instead and goes below zero: taking out 2
            // leaves -2.
            if (variant == ItemVariant::kOut && !ignoresStock) {
                params.Failed = 1;
                return -1;
            }
            if (!stock.AddNew()) {
                params.Failed = 1;
                return -1;
            }
            const CString& idStock = variant == ItemVariant::kInventory ? CurrentStock : target.CurrentStock;
            stock.GetField(Item::kIdStock).SetText(idStock.Text());
            stock.GetField(Item::kIdProduct).SetText(product.Text());
            stock.GetField(Item::kIdItem).SetText(item.c_str());
            stock.GetField(Item::kExpiration).Assign(doc.GetField(Item::kExpiration));
            stock.GetField(Item::kStockPcs).SetDouble(0);
            // The new row is stored with 0 first, so that it has a record index and the arithmetic
            // below can treat it like a row that was there before, with s at 0.
            if (!stock.Update()) {
                params.Failed = 1;
                return -1;
            }
            // A further document row with the same item then adds to this row instead of creating
            // a second one.
            stockRows[item] = stock.RecordIndex();
        }
        // Must be set from s before the stock row is changed; this is the document's record of
        // what the stock held.
        doc.GetField(Item::kOldStPcs).SetDouble(s);
        // Tells the end of the loop that the stock row was deleted and must not be updated. If the
        // deletion fails the flag stays false.
        bool stockRowGone = false;
        switch (variant) {
        case ItemVariant::kIn:
            stock.GetField(Item::kStockPcs).SetDouble(Round(s + d));
            posted = Add(posted, d);
            break;
        case ItemVariant::kOut:
            // With more on the stock than asked, or a product that ignores the stock, the full
            // quantity leaves. Otherwise only what is there counts as posted: with 3 on the stock
            // and 5 in the document, posted grows by 3.
            if (s > d || ignoresStock) {
                stock.GetField(Item::kStockPcs).SetDouble(Round(s - d));
                posted = Add(posted, d);
            } else {
                posted = Add(posted, s);
                // A used-up serial number loses its stock row, and its map entry goes too so that
                // no later row looks for the deleted record. A used-up batch keeps its row at 0.
                if (serials) {
                    stockRowGone = stock.Delete();
                    stockRows.erase(item);
                } else {
                    stock.GetField(Item::kStockPcs).SetDouble(0);
                }
            }
            break;
        case ItemVariant::kInventory:
            // The document's count becomes ReqPcs and the change becomes StockPcs. Counting 8
            // where the stock held 10 gives ReqPcs 8, StockPcs -2 and OldStPcs 10, and the stock
            // row is set to 8. A difference below 0.001 leaves the stock quantity as it is.
            doc.GetField(Item::kReqPcs).SetDouble(d);
            doc.GetField(Item::kStockPcs).SetDouble(Round(d - s));
            if (std::fabs(d - s) >= 0.001) stock.GetField(Item::kStockPcs).SetDouble(d);
            posted = Add(posted, d);
            break;
        }
        (void)doc.Update();
        if (!stockRowGone) (void)stock.Update();
    }

    if (variant == ItemVariant::kInventory) {
        // What the count did not name has gone: the inventory records it leaving the stock.
        for (const auto& [item, index] : stockOrder) {
            if (counted.count(item) || !StandOn(stock, index)) continue;
            const double q = NumberOf(stock, Item::kStockPcs);
            // Rows at zero or below have nothing to record and stay on the stock. The document row
            // is started before the stock row is deleted, so an item whose row cannot be added
            // keeps its stock.
            if (q <= 0 || !doc.AddNew()) continue;
            doc.GetField(Item::kIdStock).SetText(CurrentStock.Text());
            doc.GetField(Item::kIdDoc).SetText(CurrentDocument.Text());
            doc.GetField(Item::kIdProduct).SetText(product.Text());
            doc.GetField(Item::kIdItem).SetText(item.c_str());
            doc.GetField(Item::kExpiration).Assign(stock.GetField(Item::kExpiration));
            doc.GetField(Item::kComment).Assign(stock.GetField(Item::kComment));
            // An item that held 4 and was not counted is recorded as OldStPcs 4, ReqPcs 0 and
            // StockPcs -4. The posted total is not changed by it, since it sums what was counted.
            doc.GetField(Item::kOldStPcs).SetDouble(q);
            doc.GetField(Item::kReqPcs).SetDouble(0);
            doc.GetField(Item::kStockPcs).SetDouble(-q);
            (void)doc.Update();
            (void)stock.Delete();
        }
    }
    return posted;
}

void CModStock::PostStockOut(CModStock& target, StockPostingParams& params) {
    const ItemIndexScope indexed(target), documentIndexed(*this);
    const std::vector<int32_t> lines = DocumentLineRows();
    RowsByKey stockRows = ProductRows(target.DetailCursor);
    CRecordsetMaster line(DetailCursor.Table()), row(target.DetailCursor.Table());
    // Gathered locally and added to params only after the last line, so a posting that returns
    // early adds nothing to the totals there.
    double requested = 0, posted = 0;
    for (int32_t index : lines) {
        if (!StandOn(line, index)) continue;
        const CString lineProduct = TextOf(line, Line::kIdProduct);
        const ProductKind lineKind = KindOf(lineProduct);
        if (lineKind.service) continue;
        const double linePcs = NumberOf(line, Line::kStockPcs);
        double q = linePcs;
        if (q < 0) continue;
        // Here the flag means that lines with quantity 0 are deleted from the document;
        // PostStockIn reads the same flag as a sign of an inventory.
        if (Round(q) == 0 && params.ZeroLinesOrInventory) {
            (void)line.Delete();
            continue;
        }
        // A copy, because the unit walk overwrites product and q while the line's own values are
        // still needed below.
        CString product = lineProduct;
        const auto found = FindThroughUnits(stockRows, product, q);
        if (found == stockRows.end() || !StandOn(row, found->second)) {
            // Nothing on the stock matches, not even through units. The line's own quantity is
            // counted, not the converted q, and only as requested, so the two totals differ by it.
            // The other lines are still posted.
            requested = Add(requested, linePcs);
            continue;
        }
        const int32_t stockRow = found->second;
        const double s = NumberOf(row, CDbfStockDetail::kStockPcs);
        double t = q;
        // With 3 on the stock and 5 asked, AllowNegative takes 5 and leaves -2, ShortageFails
        // marks the posting as failed and takes nothing, and otherwise the line is lowered to 3.
        if (s < q && !params.AllowNegative) {
            if (params.ShortageFails) {
                params.Failed = 1;
                t = 0;
            } else {
                t = s;
            }
        }
        if (params.HasDifferenceAbove()) return;
        // The unit walk may have moved the line to another product.
        if (product.Equals(lineProduct.Text()) ? lineKind.tracked : KindOf(product).tracked) {
            t = PostItems(ItemVariant::kOut, nullptr, target, product, t, params);
            if (params.HasDifferenceAbove()) return;
            // Items were posted in between, so both cursors are placed again before anything is
            // written; if either row cannot be reached the posting fails.
            if (!StandOn(line, index) || !StandOn(row, stockRow)) {
                params.Failed = 1;
                return;
            }
        }
        line.GetField(Line::kOldStockPcs).SetDouble(s);
        // The line now names the product that actually left the stock, with the quantity in that
        // product's unit. OldStockPcs refers to the same stock row, so the three values belong
        // together.
        line.GetField(Line::kIdProduct).SetText(product.Text());
        line.GetField(Line::kStockPcs).SetDouble(t);
        (void)line.Update();
        const double n = Round(s - t);
        if (!params.AllowNegative && params.DropEmptyStockRows && n < 0.001) {
            (void)row.Delete();
            // Without its map entry, a later line for the same product counts as not on the stock
            // instead of pointing at a deleted row. The iterator is still valid because nothing is
            // inserted into the map in this method.
            stockRows.erase(found);
        } else {
            row.GetField(CDbfStockDetail::kStockPcs).SetDouble(n);
            (void)row.Update();
        }
        // A tracked line counts what its items moved, in both totals alike.
        requested = Add(requested, t);
        posted = Add(posted, t);
    }
    params.RequestedTotal = Add(params.RequestedTotal, requested);
    params.PostedTotal = Add(params.PostedTotal, posted);
}

void CModStock::PostStockIn(HWND owner, CModStock& target, StockPostingParams& params, int createMissing) {
    const ItemIndexScope indexed(target), documentIndexed(*this);
    const std::vector<int32_t> lines = DocumentLineRows();
    RowsByKey stockRows = ProductRows(target.DetailCursor);
    // For an inventory the line's quantity is what was counted and replaces the stock's; otherwise
    // it is added to it.
    const bool inventory = params.ZeroLinesOrInventory != 0;
    CRecordsetMaster line(DetailCursor.Table()), row(target.DetailCursor.Table());
    double requested = 0, posted = 0;
    for (int32_t index : lines) {
        if (!StandOn(line, index)) continue;
        const CString product = TextOf(line, Line::kIdProduct);
        const ProductKind kind = KindOf(product);
        if (kind.service) continue;
        const bool tracked = kind.tracked;
        const double lineQ = NumberOf(line, Line::kStockPcs);
        double q = lineQ;
        if (q < 0) continue;
        // Counted in full first and corrected once the items are known: a line of 10 whose items
        // move 8 adds 10 and then -2, so requested and posted both come to 8.
        requested = Add(requested, q);
        // Looked up by the line's own product only. Unlike in PostStockOut, no unit products are
        // followed: goods come in under the product that the line names.
        const auto found = stockRows.find(ViewOf(product));
        if (found != stockRows.end()) {
            const int32_t stockRow = found->second;
            if (tracked) {
                q = PostItems(inventory ? ItemVariant::kInventory : ItemVariant::kIn, owner, target, product, q, params);
                requested = Add(requested, q - lineQ);
                if (params.HasDifference()) return;
            }
            if (!StandOn(line, index) || !StandOn(row, stockRow)) {
                params.Failed = 1;
                return;
            }
            const double s = NumberOf(row, CDbfStockDetail::kStockPcs);
            line.GetField(Line::kOldStockPcs).SetDouble(s);
            // With 10 on the stock and 8 in the line, an inventory sets the stock to 8 and the
            // line to ReqPcs 8 and StockPcs -2. A receipt leaves 8 in the line and raises the
            // stock to 18.
            if (inventory) {
                row.GetField(CDbfStockDetail::kStockPcs).SetDouble(q);
                line.GetField(Line::kReqPcs).SetDouble(q);
                line.GetField(Line::kStockPcs).SetDouble(Round(q - s));
            } else {
                line.GetField(Line::kStockPcs).SetDouble(q);
                row.GetField(CDbfStockDetail::kStockPcs).SetDouble(Round(s + q));
            }
            posted = Add(posted, q);
            (void)line.Update();
            (void)row.Update();
            continue;
        }
        // Lines before this one have already been written when the posting stops here. Failed
        // tells the caller, who commits or discards the tables as a whole.
        if (!createMissing) {
            CString text, format;
            format.LoadResourceText(GetModuleHandleW(nullptr), IDS_PRODUCT_NOT_ON_STOCK);
            text.Format(format.Text(), product.Text());
            (void)seams::ShowMessageBox(owner, text.Text(), GetApplicationName(), MB_OK | MB_ICONERROR);
            params.Failed = 1;
            return;
        }
        if (tracked) {
            // The new stock row, the line and the totals take what the items moved.
            q = PostItems(ItemVariant::kIn, owner, target, product, q, params);
            requested = Add(requested, q - lineQ);
            if (params.HasDifference()) return;
            if (!StandOn(line, index)) {
                params.Failed = 1;
                return;
            }
            // Has to be written before the columns are copied below, because the new stock row
            // takes its quantity from the line.
            line.GetField(Line::kStockPcs).SetDouble(q);
        }
        if (!row.AddNew()) {
            params.Failed = 1;
            return;
        }
        static const int kCopied[] = {Line::kIdProduct, Line::kStockPcs, -1};
        CopyColumns(line, row, kCopied);
        row.GetField(CDbfStockDetail::kIdStock).SetText(target.CurrentStock.Text());
        line.GetField(Line::kOldStockPcs).SetDouble(0);
        posted = Add(posted, q);
        (void)row.Update();
        (void)line.Update();
        // A further line with the same product then finds this row and adds to it.
        stockRows[std::wstring(product.Text())] = row.RecordIndex();
    }
    params.RequestedTotal = Add(params.RequestedTotal, requested);
    params.PostedTotal = Add(params.PostedTotal, posted);
}
