/*
 * Answers questions about a single product from its row in SharedProductCursor: name, flag
 * letters, base unit and allowed quantities. Each function finds the row by ID first, and those
 * that hold a StPreserveBookmark give the cursor back on every return path. The quantity code
 * compares with a tolerance, so that values which differ only in floating-point noise count as
 * equal. RoundToAllowedQuantity picks the allowed value first and only then decides whether the
 * user is asked.
 */
#include "products/ProductServices.h"

#include <cmath>
#include <cwchar>
#include <vector>

#include "database/StPreserve.h"
#include "foundation/AppName.h"
#include "foundation/PropertyString.h"
#include "foundation/Seams.h"
#include "resources/StringIds.h"
#include "tables/ProductTables.h"
#include "tables/SharedLookups.h"
#include "tables/SharedRecordsets.h"

namespace {

bool HasAnyFlag(const wchar_t* idProduct, const wchar_t* letters) {
    // Declared before the lookup so that it remembers the position the caller had, and restores it
    // on both returns.
    StPreserveBookmark keep(&SharedProductCursor);
    if (!FindSharedProduct(idProduct)) return false;
    const wchar_t* flags = SharedProductCursor.GetField(CDbfProduct::kFlags).GetText().Text();
    for (const wchar_t* l = letters; *l; ++l)
        if (std::wcschr(flags, *l)) return true;
    return false;
}

// Quantities are N 10.3: two that agree to 3 decimals are the same quantity.
constexpr double kQuantityTolerance = 0.001;
bool SameQuantity(double a, double b) { return std::fabs(a - b) < kQuantityTolerance; }
// The counterpart of SameQuantity: 6.0005 is not above 6, but 6.002 is.
bool Above(double a, double b) { return a - b >= kQuantityTolerance; }
// Rounds to three decimals with halves going up: 2.3456 becomes 2.346.
double RoundQuantity(double q) { return std::floor(q * 1000 + 0.5) / 1000; }

// Keeps a division that should be whole (0.3 / 0.1) from landing just below it.
constexpr double kWholeSlack = 1e-9;

double ReadEntry(const CString& entry) {
    // The parser is given the buffer of a copy, so the caller's entry stays untouched. An empty
    // entry reads as 0.
    CString copy(entry);
    return copy.IsEmpty() ? 0 : ParseDouble(copy.Buffer());
}

}  // namespace

CString GetProductName(const wchar_t* idProduct) {
    if (!FindSharedProduct(idProduct)) return CString();
    return SharedProductCursor.GetField(CDbfProduct::kName).GetText();
}

bool ProductHasBatches(const wchar_t* idProduct) { return HasAnyFlag(idProduct, L"B"); }
bool ProductHasSerialNumbers(const wchar_t* idProduct) { return HasAnyFlag(idProduct, L"S"); }
bool ProductHasSerialsOrBatches(const wchar_t* idProduct) { return HasAnyFlag(idProduct, L"SB"); }
bool ProductIgnoresStock(const wchar_t* idProduct) { return HasAnyFlag(idProduct, L"I"); }
bool ProductHasExpiration(const wchar_t* idProduct) { return HasAnyFlag(idProduct, L"X"); }
bool IsServiceProduct(const wchar_t* idProduct) { return HasAnyFlag(idProduct, L"V"); }
bool IsSetProduct(const wchar_t* idProduct) { return HasAnyFlag(idProduct, L"T"); }

bool ConvertToBaseUnit(CString& idProduct, double& quantity) {
    StPreserveBookmark keep(&SharedProductCursor);
    if (!FindSharedProduct(idProduct.Text())) return false;
    // Taken into a string of its own, since it is still needed for the lookup that moves the
    // cursor away from this row.
    const CString unit = SharedProductCursor.GetField(CDbfProduct::kIdUnit).GetText();
    if (unit.IsEmpty() ||
        std::wcscmp(unit.Text(), SharedProductCursor.GetField(CDbfProduct::kIdProduct).GetText().Text()) == 0)
        return false;
    const double pcsPerUnit = SharedProductCursor.GetField(CDbfProduct::kPcsPerUnit).GetDouble();
    idProduct = unit;
    // With 12 pieces per unit a quantity of 3 becomes 36. A factor of 1 or less, 0 included,
    // leaves the quantity alone instead of shrinking or clearing it.
    if (pcsPerUnit > 1.0) quantity *= pcsPerUnit;
    return FindSharedProduct(unit.Text());
}

bool RoundToAllowedQuantity(HWND parent, const wchar_t* idProduct, double& quantity, bool roundDown) {
    StPreserveBookmark keep(&SharedProductCursor);
    const double typed = quantity;
    if (!FindSharedProduct(idProduct)) return true;
    CString list = SharedProductCursor.GetField(CDbfProduct::kPcsPerOrder).GetText();
    list.TrimLeft();
    list.TrimRight();
    if (list.IsEmpty()) return true;
    // Closes the last entry like the others. The message further down is given this same text,
    // closing ";" included.
    if (list[list.Length() - 1] != L';') list.AppendChar(L';');
    const CString roundPcs = SharedProductCursor.GetField(CDbfProduct::kRoundPcs).GetText();

    CPropertyString items;
    items.Parse(list.Text());
    const int n = items.GetCount();
    if (n == 0) return true;
    // Two readings of the list are kept: entry is used for comparing and dividing, read for the
    // step that a quantity is rounded up to.
    std::vector<double> read(static_cast<size_t>(n));   // as each entry reads
    std::vector<double> entry(static_cast<size_t>(n));  // with 0 counted as 1
    for (int i = 0; i < n; ++i) {
        read[static_cast<size_t>(i)] = ReadEntry(items[i]);
        // Counting 0 as 1 keeps the division by the last entry defined; a list of just "0"
        // therefore allows whole numbers, and 2.4 becomes 2.
        entry[static_cast<size_t>(i)] = read[static_cast<size_t>(i)] == 0 ? 1 : read[static_cast<size_t>(i)];
    }

    const double q = quantity;
    const double last = entry.back();
    double result;
    if (!Above(std::fabs(last), q)) {
        // At or above the last entry: a multiple of it.
        const double ratio = q / std::fabs(last);
        // With "6;12;24" a quantity of 30 gives the ratio 1.25 and so 24, while 36 gives 1.5 and
        // so 48. With roundDown, or with "-24" as last entry, 36 also gives 24.
        const double k = (last < 0 || roundDown) ? std::floor(ratio + kWholeSlack) : std::floor(ratio + 0.5 + kWholeSlack);
        // A quantity within the tolerance below the last entry also gets here: 5.9995 against 6,
        // rounded down, gives k = 0, and the entry itself is the answer.
        result = k < 1 ? std::fabs(last) : std::fabs(k * last);
    } else {
        // Below it: one of the entries; a negative entry rounds down at its step.
        result = std::fabs(entry.front());
        bool listed = false;
        // A listed quantity is kept before any rounding, so 12 in "6;12;24" is not moved to
        // another step.
        for (double e : entry) listed = listed || SameQuantity(q, std::fabs(e));
        if (listed) {
            result = q;
        } else {
            // Searches downwards for the nearest entry below q; the last one is left out because q
            // is known to be below it. For "6;12;24" and 15 it stops at 12 and answers 24, or 12
            // when rounding down. A quantity below every entry keeps the first one as its answer.
            for (int i = n - 2; i >= 0; --i) {
                const double e = entry[static_cast<size_t>(i)];
                if (!Above(q, std::fabs(e))) continue;
                result = (e < 0 || roundDown) ? std::fabs(e) : std::fabs(read[static_cast<size_t>(i) + 1]);
                // A next entry that reads 0 must not pull the answer under the step: with "0.5;0"
                // and 0.7 the result goes back to 0.5.
                if (result < std::fabs(e)) result = std::fabs(e);
                break;
            }
        }
    }
    // The answer is always the allowed quantity itself: a typed one that only comes near it is no multiple.
    result = RoundQuantity(result);
    // Set before the checks below, so the rounded value holds on each way out except a Yes, which
    // puts the typed quantity back. A typed 6.0004 becomes 6 without a message.
    quantity = result;
    if (SameQuantity(result, typed)) return true;
    if (!parent || roundPcs.IsEmpty() || roundPcs.Equals(L"A")) return true;

    const bool refuse = roundPcs.Equals(L"N");
    CString format;
    format.LoadResourceText(GetModuleHandleW(nullptr),
                            roundPcs.Equals(L"W") ? IDS_ALLOWED_QUANTITY_KEEP : IDS_ALLOWED_QUANTITY);
    CString text;
    text.Format(format.Text(), list.Text());
    const int answer =
        seams::ShowMessageBox(parent, text.Text(), GetApplicationName(), refuse ? MB_OK : MB_YESNO);
    if (refuse) return false;
    if (answer == IDYES) quantity = typed;
    return true;
}
