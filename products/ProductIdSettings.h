// The three settings of product identifiers that the product list owns and
// every list of products reads: whether IDs sort by their numeric value, the
// minimum length a typed ID is padded to, and the padding character. They
// live under the product list's settings path.
#pragma once
#include <cstdint>

#include "foundation/String.h"

struct ProductIdSettings {
    static constexpr int kMaxLength = 30;  // the width of IDProduct

    int numeric = 0;  // IDProductNumeric
    int length = 0;   // IDProductLength; 0 or below: no padding
    CString padding;  // IDProductWS; its first character pads, empty: none
};

// The product list's settings path.
inline constexpr const wchar_t kProductListSettingsPath[] = L"Forms\\form_product_list";

// The settings in force (loaded by the product list, read by every product list and picker).
ProductIdSettings& ProductIdOptions();
// Reads the three settings (missing ones take their defaults).
void LoadProductIdSettings();
// Writes the three settings; false when the store refused any of them.
[[nodiscard]] bool StoreProductIdSettings();
// A typed minimum length kept within the width of the ID column.
int ClampProductIdLength(int length);

// The ID brought to the minimum length with the padding character: in front of it, or in place
// of the first "/" when it holds one (the "/" marks where the padding goes and is always removed
// from a shorter ID). An ID at least that long stays as it is.
CString PadProductIdWith(const CString& id, int length, const CString& padding);
// The same with the settings in force.
CString PadProductId(const CString& id);

// The sort value type of product ID columns: decimal numbers when IDs sort numerically, else 0
// (the column's own, text).
uint32_t ProductIdSortType();
