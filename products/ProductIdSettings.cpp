/*
 * Keeps one set of product ID options for the whole program and applies them to IDs.
 * LoadProductIdSettings fills the shared object from the form settings store,
 * StoreProductIdSettings writes it back, and PadProductId and ProductIdSortType read whatever it
 * holds at the time of the call. Before any load it holds the defaults: text sorting and no
 * padding.
 */
#include "products/ProductIdSettings.h"

#include "database/TableDefinition.h"
#include "framework/FormSettings.h"

namespace {

constexpr wchar_t kNumericKey[] = L"IDProductNumeric";
constexpr wchar_t kLengthKey[] = L"IDProductLength";
constexpr wchar_t kPaddingKey[] = L"IDProductWS";

}  // namespace

ProductIdSettings& ProductIdOptions() {
    static ProductIdSettings settings;
    return settings;
}

int ClampProductIdLength(int length) {
    return length > ProductIdSettings::kMaxLength ? ProductIdSettings::kMaxLength : length;
}

void LoadProductIdSettings() {
    ProductIdSettings& s = ProductIdOptions();
    IFormSettings& store = FormSettings();
    if (!store.ReadInt(kProductListSettingsPath, kNumericKey, s.numeric)) s.numeric = 0;
    if (!store.ReadInt(kProductListSettingsPath, kLengthKey, s.length)) s.length = 0;
    // Just the upper end is clamped: a stored 45 becomes 30, while 0 or a negative length stays
    // and means no padding.
    s.length = ClampProductIdLength(s.length);
    if (!store.ReadText(kProductListSettingsPath, kPaddingKey, s.padding)) s.padding.Empty();
}

bool StoreProductIdSettings() {
    ProductIdSettings& s = ProductIdOptions();
    s.length = ClampProductIdLength(s.length);
    IFormSettings& store = FormSettings();
    CString number;
    number.Format(L"%d", s.numeric ? 1 : 0);
    bool stored = store.WriteText(kProductListSettingsPath, kNumericKey, number.Text());
    number.Format(L"%d", s.length);
    // The write stands before "&& stored", so a refused earlier value does not keep this one from
    // being written.
    stored = store.WriteText(kProductListSettingsPath, kLengthKey, number.Text()) && stored;
    stored = store.WriteText(kProductListSettingsPath, kPaddingKey, s.padding.Text()) && stored;
    return stored;
}

CString PadProductIdWith(const CString& id, int length, const CString& padding) {
    // "A/7" at length 6 with "0" has n = 3 and count = 4, which gives "A" + "0000" + "7" =
    // "A00007". With no padding character the fill stays empty and the result is "A7".
    const int n = id.Length();
    if (length <= 0 || n >= length) return id;
    const int slash = id.FindChar(L'/');
    CString result;
    CString fill;
    if (!padding.IsEmpty()) {
        // With a "/" the padding replaces it, so one more character is needed.
        const int count = slash >= 0 ? length - n + 1 : length - n;
        for (int i = 0; i < count; ++i) fill.AppendChar(padding[0]);
    }
    if (slash >= 0) {
        result.AppendText(id.Text(), slash);
        result.AppendString(fill);
        result.AppendText(id.Text() + slash + 1);
    } else {
        result.AppendString(fill);
        result.AppendString(id);
    }
    return result;
}

CString PadProductId(const CString& id) {
    const ProductIdSettings& s = ProductIdOptions();
    return PadProductIdWith(id, s.length, s.padding);
}

uint32_t ProductIdSortType() { return ProductIdOptions().numeric ? FT_DECIMAL : 0; }
