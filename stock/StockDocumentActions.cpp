/*
 * Carries out the commands of a stock document on its tables: numbering a new one, closing it,
 * adding a scanned product and booking an amount on a line. Closing looks up the rule for the kind
 * and state, posts the quantities between the documents and stocks modules, and only then writes
 * the new state and date. Most functions work on whatever document the passed module has selected,
 * so CloseDocument keeps the IDs and selects again after posting instead of relying on the
 * selection to survive it.
 */
#include "stock/StockDocumentActions.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

#include "app/FormSoundSettings.h"
#include "database/IdGenerator.h"
#include "database/Recordset.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "framework/FrameworkState.h"
#include "products/Gs1Code.h"
#include "products/ProductServices.h"
#include "resources/StockIds.h"
#include "stock/StockDocRules.h"
#include "tables/StockTables.h"

namespace stockdoc {

namespace {

using Header = CDbfStockIO;
using Line = CDbfStockIODetail;

CString TextOf(CRecordset& rs, int column) { return rs.GetField(column).GetText(); }

std::unique_ptr<CCriteria> Equals(const wchar_t* text) {
    return std::make_unique<CCriteriaString>(text ? text : L"", CCriteria::kEqual);
}

}  // namespace

bool PostingSucceeded(int kind, const StockPostingParams& params) {
    return kind == kOut || kind == kMove ? !params.HasDifferenceAbove() : !params.HasDifference();
}

namespace {

// Serves stock-in and inventory alike; PostingSucceeded gets kIn for both because they share the
// same strict test.
bool PostStockIn(CModStock& docs, CModStock& stocks, const CString& options, int inventory, int addAny) {
    StockPostingParams params;
    params.InitForStockIn(options.Text());
    params.AcceptAnyItemTotal = 1;
    if (inventory) params.ZeroLinesOrInventory = 1;
    docs.PostStockIn(nullptr, stocks, params, addAny);
    return PostingSucceeded(kIn, params);
}

// Also posts the source side of a move, which therefore gets the stock-out's tolerance for a
// shortage.
bool PostStockOut(CModStock& docs, CModStock& stocks, const CString& options, const StockDocStateRule& rule) {
    StockPostingParams params;
    params.InitForStockOut(options.Text());
    params.DropEmptyStockRows = (rule.listFlags & kListDropEmptyRows) ? 1 : 0;
    params.ZeroLinesOrInventory = (rule.listFlags & kListZeroLines) ? 1 : 0;
    docs.PostStockOut(stocks, params);
    return PostingSucceeded(kOut, params);
}

// The closed receipt of a move in its target stock, posted into that stock.
bool MakeMoveReceipt(CModStock& docs, CModStock& stocks, const CString& options, HWND owner) {
    // The IDs are copied before other documents and stocks are selected. The target stock's ID is
    // held in the header's label field.
    const CString source = docs.CurrentStock;
    const CString move = docs.CurrentDocument;
    const CString target = TextOf(docs.HeaderCursor, Header::kLabel);
    const CString comment = TextOf(docs.HeaderCursor, Header::kComment);
    const CString receipt = MoveReceiptId(move.Text());
    CModStock::CModStockOnStock into(docs, target.Text());
    // A header of that number that is not a closed receipt must not take the move's lines.
    if (!into.EnsureDocumentHeader(target.Text(), receipt.Text(), source.Text(), CModStock::kTypeMoveReceipt,
                                   CModStock::kStateClosed, comment.Text()))
        return false;
    // StockPcs is passed for both quantity columns, so the receipt is built on what was moved, not
    // on what was required.
    CRecordsetMaster lines(docs.DetailCursor.Table());
    lines.SetCriteria(Line::kIdStock, Equals(source.Text()), 0, true);
    lines.SetCriteria(Line::kIdDoc, Equals(move.Text()), 0, false);
    (void)into.AddDocumentLinesFrom(receipt.Text(), lines, Line::kIdProduct, Line::kStockPcs, Line::kStockPcs);
    docs.CopyDocumentItemsTo(into);
    CModStock::CModStockOnStock targetStock(stocks, target.Text());
    (void)into.SelectDocument(receipt.Text());
    StockPostingParams params;
    params.InitForStockIn(options.Text());
    params.AcceptAnyItemTotal = 0;
    params.Quiet = 1;
    // The last argument lets the target take products it does not hold yet.
    into.PostStockIn(owner, targetStock, params, 1);
    return !params.HasDifference();
}

}  // namespace

CString NewDocument(CModStock& docs, int kind, int state, const wchar_t* idStock) {
    CString id;
    const CString idTemplate = StockDocIdTemplate(kind);
    if (FAILED(GenerateId(docs.HeaderCursor.Table(), Header::kIdDoc, idTemplate.Text(), &id)) || id.IsEmpty())
        return CString();
    if (!docs.EnsureDocumentHeader(idStock, id.Text(), nullptr, kind, state, nullptr)) return CString();
    return id;
}

// "SM0012" becomes "SC0012". An ID shorter than two characters comes back unchanged, and null
// gives an empty one.
CString MoveReceiptId(const wchar_t* idMove) {
    CString id(idMove ? idMove : L"");
    if (id.Length() >= 2) id.Buffer()[1] = L'C';
    return id;
}

// The state passed in picks the rule and is not compared with the header's own, so the two must
// agree. It must lie in 0 to 4, because a state outside the table is its own follow-up and that
// value indexes kStateLetters.
CloseResult CloseDocument(CModStock& docs, CModStock& stocks, int kind, int state, int addAnyProduct, HWND owner) {
    const StockDocStateRule rule = GetStockDocStateRule(kind, state);
    const CString idStock = docs.CurrentStock;
    const CString idDoc = docs.CurrentDocument;
    if (idDoc.IsEmpty() || !docs.SelectDocument(idDoc.Text())) return CloseResult::kFailed;
    // Closing a draft approves it: it is posted when it is closed again as unprocessed.
    const bool approval = rule.followUp == kUnprocessed;
    // Only a stock-in draft has kUnprocessed as its follow-up. Drafts of stock-outs and moves lead
    // to kWaiting, so closing them does post.
    if (!approval) {
        (void)stocks.SelectStock(idStock.Text(), 1);
        const CString options = GetItemIOOptions(kind);
        bool posted = true;
        switch (kind) {
        case kIn: posted = PostStockIn(docs, stocks, options, 0, addAnyProduct); break;
        case kInventory: posted = PostStockIn(docs, stocks, options, 1, addAnyProduct); break;
        case kOut: posted = PostStockOut(docs, stocks, options, rule); break;
        case kMove:
            // The order matters: the goods leave the source first, and the move is selected again
            // because MakeMoveReceipt reads its ID, target and comment from the current selection.
            // The chain stops at the first failure, so a move that did not post gets no receipt.
            posted = PostStockOut(docs, stocks, options, rule) && docs.SelectDocument(idDoc.Text()) &&
                     MakeMoveReceipt(docs, stocks, options, owner);
            break;
        default: break;
        }
        if (!posted) return CloseResult::kFailed;
        (void)docs.SelectStock(idStock.Text(), 1);
        // State and date are written through HeaderCursor, so it has to stand on this document
        // again.
        if (!docs.SelectDocument(idDoc.Text())) return CloseResult::kFailed;
    }
    const wchar_t letter[2] = {CModStock::kStateLetters[rule.followUp], 0};
    docs.HeaderCursor.GetField(Header::kState).SetText(letter);
    docs.HeaderCursor.GetField(Header::kDate).SetDateTime(CDateTime::Now());
    if (!docs.HeaderCursor.Update()) return CloseResult::kFailed;
    return approval ? CloseResult::kApproved : CloseResult::kPosted;
}

ScanResult AddScannedCode(CModStock& docs, CModStock& stocks, const wchar_t* text, int addAnyProduct, HWND owner) {
    CString product, batch;
    double count = 0;
    CDateTime expiry;
    if (!text || ParseGs1Code(text, product, count, batch, expiry) == 0 || product.IsEmpty()) {
        g_formSoundSettings.PlayNotGetScanCode();
        return ScanResult::kNoProduct;
    }
    // Sounds as soon as the code is readable, before the stock check, so a product refused below
    // has already been confirmed by sound.
    g_formSoundSettings.PlayGetScanCode();
    const CString name = GetProductName(product.Text());
    (void)stocks.SelectStock(docs.CurrentStock.Text(), 1);
    if (!addAnyProduct && stocks.GetAvailablePcs(product.Text(), nullptr) == 0) {
        CString format, message;
        format.LoadResourceText(g_hInstance, IDS_PRODUCT_NOT_ON_STOCK);
        message.Format(format.Text(), name.Text());
        seams::ShowMessageBox(owner, message.Text(), GetApplicationName(), MB_OK | MB_ICONERROR);
        return ScanResult::kNotOnStock;
    }
    CRecordsetMaster line(docs.DetailCursor.Table());
    line.SetCriteria(Line::kIdStock, Equals(docs.CurrentStock.Text()), 0, true);
    line.SetCriteria(Line::kIdDoc, Equals(docs.CurrentDocument.Text()), 0, false);
    line.SetCriteria(Line::kIdProduct, Equals(product.Text()), 0, false);
    const bool found = line.MoveFirst(true);
    // The new row gets the same three keys the search used, so the next scan of the product finds
    // it instead of adding a second line.
    if (!found) {
        if (!line.AddNew()) return ScanResult::kNoProduct;
        line.GetField(Line::kIdStock).SetText(docs.CurrentStock.Text());
        line.GetField(Line::kIdDoc).SetText(docs.CurrentDocument.Text());
        line.GetField(Line::kIdProduct).SetText(product.Text());
        line.GetField(Line::kStockPcs).SetEmpty();
        line.GetField(Line::kReqPcs).SetEmpty();  // no requirement: take all keeps what was scanned
    }
    if (std::fabs(count) < 0.001) count = 1;
    const double pcs = line.GetField(Line::kStockPcs).GetDouble();
    line.GetField(Line::kStockPcs).SetDouble(StockPostingParams::AddQuantity(pcs, count));
    (void)line.Update();
    return found ? ScanResult::kAddedToLine : ScanResult::kNewLine;
}

// Apart from spaces around it, the whole text must be a number: " 12 " gives 12 and "-3" gives -3,
// while "2.5" and "12x" leave characters over and give 0.
int ParseItemAmount(const wchar_t* text) {
    if (!text) return 0;
    while (*text == L' ') ++text;
    wchar_t* end = nullptr;
    const long value = std::wcstol(text, &end, 10);
    if (end == text) return 0;
    while (*end == L' ') ++end;
    return *end ? 0 : static_cast<int>(value);
}

// The new quantity is tested before anything is written. With 4 held and 5 required, adding 3
// gives 7 and is refused unless kDetailAboveRequired is set; cancelling 5 gives -1 and is refused
// in any case. A refusal beeps, while a missing row or failed update returns 0 silently.
int ApplyItemAmount(CRecordset& line, int amount, bool cancel, unsigned detailFlags) {
    if (!line.IsOnRow()) return 0;
    const double delta = cancel ? -amount : amount;
    const double current = line.GetField(Line::kStockPcs).GetDouble();
    const double required = StockPostingParams::RoundQuantity(line.GetField(Line::kReqPcs).GetDouble());
    const double next = StockPostingParams::AddQuantity(current, delta);
    if ((next > required && !(detailFlags & kDetailAboveRequired)) || next < 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return 0;
    }
    line.GetField(Line::kStockPcs).SetDouble(next);
    return line.Update() ? 1 : 0;
}

CString DecimalText(double value, int decimals) {
    wchar_t text[64] = {};
    swprintf(text, 64, L"%.*f", decimals, value);
    return CString(text);
}

// Rounding comes before the sign test, so a tiny floating-point rest does not count as extra. 5
// required and 7 entered give "2.00" with extra set; 5 and 2.5 give "2.50" with it cleared.
CString RemainingText(double required, double entered, bool* extra) {
    const double remaining = StockPostingParams::RoundQuantity(required - entered);
    if (extra) *extra = remaining < 0;
    return DecimalText(remaining < 0 ? -remaining : remaining, 2);
}

}  // namespace stockdoc
