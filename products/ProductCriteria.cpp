/*
 * Judges a product field by first finding the product's row and then testing that row, not the
 * field itself. Both Test overrides go through ProductRow and reject a value whose product is
 * unknown. One then decides by letters in the flags and the current order type, the other compares
 * ID, name and code until one matches. A test may move the shared product cursor, so a caller must
 * not rely on where that cursor stood before.
 */
#include "products/ProductCriteria.h"

#include <cwchar>

#include "database/Field.h"
#include "database/Recordset.h"
#include "products/OrderTypeOptions.h"
#include "tables/ProductTables.h"
#include "tables/SharedLookups.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CCriteriaProductCategory, CCriteria);
DEFINE_CLASS_RECORD(CCriteriaProductFulltext, CCriteria);

namespace {

// The row of the product the field names: the tested recordset's own row when it is a product
// table standing on that product, else the shared cursor found on it; null for an unknown product.
CRecordset* ProductRow(CField& value, CRecordset* recordset) {
    const CString& key = value.GetText();
    // IsOnRow is checked before the ID is read, and the comparison is exact, so an ID differing
    // only in case goes to the shared cursor.
    if (recordset && recordset->Table() && recordset->Table()->IsKindOf("CDbfProduct") && recordset->IsOnRow() &&
        std::wcscmp(recordset->GetField(CDbfProduct::kIdProduct).GetText().Text(), key.Text()) == 0)
        return recordset;
    const CString id(key);  // the lookup reloads the field the key came from when it is the shared cursor's
    return FindSharedProduct(id.Text()) ? &SharedProductCursor : nullptr;
}

bool HasFlag(CRecordset& product, wchar_t letter) {
    return std::wcschr(product.GetField(CDbfProduct::kFlags).GetText().Text(), letter) != nullptr;
}

bool Holds(int op, int order) {
    switch (op) {
    case CCriteria::kLess: return order < 0;
    case CCriteria::kLessOrEqual: return order <= 0;
    case CCriteria::kGreater: return order > 0;
    case CCriteria::kGreaterOrEqual: return order >= 0;
    case CCriteria::kEqual: return order == 0;
    case CCriteria::kNotEqual: return order != 0;
    default: return false;
    }
}

}  // namespace

CCriteriaProductCategory::CCriteriaProductCategory() : CCriteria(kEqual) { StampClassRecord(); }

bool CCriteriaProductCategory::Test(CField& value, CRecordset* recordset) {
    CRecordset* product = ProductRow(value, recordset);
    if (!product) return false;
    // The order of the tests decides: T passes whatever the order type. With both options on, a
    // product with C fails, because the O branch returns before B is looked at.
    if (HasFlag(*product, L'T')) return true;
    const uint32_t options = CurrentOrderTypeFlags();
    if (options & kOrderTypeOptionO) return !HasFlag(*product, L'C');
    if (options & kOrderTypeOptionB) return HasFlag(*product, L'C');
    return false;
}

CCriteriaProductFulltext::CCriteriaProductFulltext(const wchar_t* text)
    : CCriteria(kMatches), m_text(text ? text : L"") {
    StampClassRecord();
}

bool CCriteriaProductFulltext::CompareText(CField& field) {
    const CString& f = field.GetText();
    switch (m_operator) {
    case kMatches: return MatchWildcard(f.Text(), m_text.Text());
    case kNotMatches: return !MatchWildcard(f.Text(), m_text.Text());
    case kBeginsWith: return MatchMaskPrefix(f.Text(), m_text.Text());
    // The direction is reversed here: the field's text is sought inside m_text, so one text can
    // list several values.
    case kOccursIn: return m_text.Find(f.Text()) != -1;
    // lstrcmpW orders by the user's locale, and Holds turns its sign into the answer. An operator
    // Holds does not know matches nothing.
    default: return Holds(m_operator, lstrcmpW(f.Text(), m_text.Text()));
    }
}

bool CCriteriaProductFulltext::Test(CField& value, CRecordset* recordset) {
    CRecordset* product = ProductRow(value, recordset);
    if (!product) return false;
    return CompareText(product->GetField(CDbfProduct::kIdProduct)) ||
           CompareText(product->GetField(CDbfProduct::kName)) || CompareText(product->GetField(CDbfProduct::kCode));
}
