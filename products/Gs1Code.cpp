#include "products/Gs1Code.h"

#include <cstdint>
#include <string_view>

#include "tables/SharedRecordsets.h"

namespace {

constexpr wchar_t kGroupSeparator = 29;
// The columns the lookups read: Code and IDProduct of the products, Code, IDProduct and Pcs of the barcodes.
constexpr int kProductIdColumn = 7;
constexpr int kProductCodeColumn = 13;
constexpr int kBarcodeProductColumn = 7;
constexpr int kBarcodeCodeColumn = 8;
constexpr int kBarcodePcsColumn = 9;
// Both lookups search their table's sort slot 3 by Code, the product check slot 0 by IDProduct.
constexpr uint32_t kFindInSlot3 = CRecordset::kFindInSlot | (3u << 16);
constexpr uint32_t kFindInSlot0 = CRecordset::kFindInSlot;

using View = std::wstring_view;

double ParseNumber(View text) {
    CString copy(text.data(), static_cast<int>(text.size()));
    return ParseDouble(copy.Buffer() ? copy.Buffer() : const_cast<wchar_t*>(L""));
}

// A net weight "310d": the value divided by 10 to the power d.
double NetWeight(View value, wchar_t decimals) {
    double q = ParseNumber(value);
    for (int d = decimals - L'0'; d > 0; --d) q /= 10;
    return q;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

void SetText(CString& out, View value) { out = CString(value.data(), static_cast<int>(value.size())); }

// Groups "(AI)value", as the scanner driver writes them.
void SplitParenthesized(View text, Gs1Fields& out) {
    size_t open = text.find(L'(');
    while (open != View::npos) {
        const size_t aiStart = open + 1;
        const size_t close = text.find(L')', aiStart);
        if (close == View::npos) break;
        const View ai = text.substr(aiStart, close - aiStart);
        open = text.find(L'(', close + 1);
        const View value = text.substr(close + 1, (open == View::npos ? text.size() : open) - close - 1);
        if (ai == L"01" || ai == L"02") {
            SetText(out.productKey, value);
        } else if (ai == L"10" || ai == L"21") {
            SetText(out.batch, value);
            out.hasBatch = true;
        } else if (ai == L"15" || ai == L"17") {
            SetText(out.dateText, value);
            out.hasDate = true;
        } else if (ai == L"37" || ai == L"30") {
            out.quantity = ParseNumber(value);
            out.hasQuantity = true;
        } else if (ai.size() == 4 && ai.substr(0, 3) == L"310" && IsDigit(ai[3])) {
            out.quantity = NetWeight(value, ai[3]);
            out.hasQuantity = true;
        }
    }
}

// The whole length (identifier included) of the element strings whose
// identifier starts with the two digits, when it is fixed; 0 when the value
// runs to the next group separator.
size_t PredefinedLength(View ai2) {
    if (ai2.size() < 2 || !IsDigit(ai2[0]) || !IsDigit(ai2[1])) return 0;
    const int n = (ai2[0] - L'0') * 10 + (ai2[1] - L'0');
    if (n == 0) return 20;
    if (n >= 1 && n <= 3) return 16;
    if (n == 4) return 18;
    if (n >= 11 && n <= 19) return 8;
    if (n == 20) return 4;
    if (n >= 31 && n <= 36) return 10;
    if (n == 41) return 16;
    return 0;
}

// A raw element string: identifiers and values run together, variable-length
// values end at a group separator.
void SplitRaw(View text, Gs1Fields& out) {
    size_t i = 0;
    const size_t n = text.size();
    // Up to the next group separator (or the end) from p; i moves past the separator.
    auto variable = [&](size_t p) {
        size_t end = text.find(kGroupSeparator, p);
        if (end == View::npos) end = n;
        i = end < n ? end + 1 : n;
        return text.substr(p, end - p);
    };
    // count characters from p, fewer at the end of the text.
    auto fixed = [&](size_t p, size_t count) {
        const View value = text.substr(p, count);
        i = p + value.size();
        return value;
    };
    while (i < n) {
        const View rest = text.substr(i);
        if (rest.starts_with(L"]C1")) {
            i += 3;
        } else if (rest.starts_with(L"01")) {
            SetText(out.productKey, fixed(i + 2, 14));
        } else if (rest.starts_with(L"10") || rest.starts_with(L"21")) {
            SetText(out.batch, variable(i + 2));
            out.hasBatch = true;
        } else if (rest.starts_with(L"250")) {
            variable(i + 3);
        } else if (rest.starts_with(L"15") || rest.starts_with(L"17")) {
            SetText(out.dateText, fixed(i + 2, 6));
            out.hasDate = true;
        } else if (rest.starts_with(L"37") || rest.starts_with(L"30")) {
            out.quantity = ParseNumber(variable(i + 2));
            out.hasQuantity = true;
        } else if (rest.starts_with(L"310") && rest.size() > 3 && IsDigit(rest[3])) {
            out.quantity = NetWeight(fixed(i + 4, 6), rest[3]);
            out.hasQuantity = true;
        } else if (const size_t length = PredefinedLength(rest.substr(0, 2))) {
            // An identifier not used here is skipped with its value, so that its
            // digits are never taken for identifiers of their own.
            fixed(i, length);
        } else {
            variable(i);
        }
    }
}

// The sorted search compares by the collation, which passes over characters
// that print nothing (a soft hyphen, a non-character): a scanned code names a
// product only by its exact text, so each row the search finds equal is checked.
bool FindExact(CRecordset& rs, const CString& key, int column, uint32_t flags) {
    if (!rs.Find(key.Text(), column, flags)) return false;
    const std::wstring_view wanted(key.Text(), static_cast<size_t>(key.Length()));
    do {
        const CString text = rs.GetField(column).GetText();
        std::wstring_view found(text.Text(), static_cast<size_t>(text.Length()));
        while (!found.empty() && found.back() == L' ') found.remove_suffix(1);
        if (found == wanted) return true;
    } while (rs.MoveNext() && rs.CompareKeyWithText(column, key.Text(), 0) == 0);
    return false;
}

}  // namespace

void SplitGs1Code(const wchar_t* text, Gs1Fields& out) {
    out = Gs1Fields();
    if (!text || !*text) return;
    const View view(text);
    // Until an identifier names another, the product key is the whole text.
    out.productKey = CString(text);
    if (view[0] == L'(')
        SplitParenthesized(view, out);
    else if (view.size() > 15 && (view.starts_with(L"01") || view.starts_with(L"]C1")))
        SplitRaw(view, out);
    // A GTIN-14 with a leading 0 is its 13-digit EAN; short codes are stored without their zeros.
    const wchar_t* key = out.productKey.Text();
    int zeros = 0;
    while (key[zeros] == L'0') ++zeros;
    if (zeros) out.productKey = CString(key + zeros);
}

int ParseGs1Code(const wchar_t* text, CString& productCode, double& quantity, CString& batch, CDateTime& date) {
    quantity = 0;
    if (!text || !*text) return 0;
    productCode.Empty();

    Gs1Fields fields;
    SplitGs1Code(text, fields);
    if (fields.hasQuantity) quantity = fields.quantity;
    if (fields.hasBatch) batch = fields.batch;
    if (fields.hasDate) {
        date.SetKind(CDateTime::kShortCompactDate);
        (void)date.Parse(fields.dateText.Text());  // a damaged date leaves the value invalid
    }

    // A key of zeros only names no product: a product without a Code must not match it.
    if (fields.productKey.IsEmpty()) return 0;
    if (FindExact(g_rsProductCode, fields.productKey, kProductCodeColumn, kFindInSlot3)) {
        productCode = g_rsProductCode.GetField(kProductIdColumn).GetText();
    } else if (FindExact(g_rsBarCode, fields.productKey, kBarcodeCodeColumn, kFindInSlot3)) {
        productCode = g_rsBarCode.GetField(kBarcodeProductColumn).GetText();
        quantity = g_rsBarCode.GetField(kBarcodePcsColumn).GetDouble();
    }
    if (!productCode.IsEmpty() && !g_rsProductById.Find(productCode.Text(), kProductIdColumn, kFindInSlot0))
        productCode.Empty();
    return productCode.Length();
}
