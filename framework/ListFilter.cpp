/*
 * Turns the text of a filter into a pattern with an operator and hangs it on a master's criteria.
 * MakeColumnFilter builds the spec, and the two Add functions take it either straight to a column
 * or through a second master over a lookup table.
 */
#include "framework/ListFilter.h"

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"

// The code '1' is 49, and 49 - 48 gives kFilterBeginsWith; a setting of 0 gives -48 and becomes
// kFilterContains.
int FilterTypeFromSetting(int value) {
    const int type = value - L'0';
    if (type < kFilterContains) return kFilterContains;
    if (type > kFilterWhole) return kFilterWhole;
    return type;
}

// Typed "ab" becomes "*ab*", "ab*" or "ab" by filter type; a picked "ab" returns early, unchanged
// and with kEqual.
ColumnFilterSpec MakeColumnFilter(const wchar_t* text, bool picked, int filterType) {
    ColumnFilterSpec spec;
    if (!text) text = L"";
    if (picked) {
        spec.text = text;
        spec.op = CCriteria::kEqual;
        return spec;
    }
    switch (filterType) {
    case kFilterBeginsWith: spec.text.Format(L"%s*", text); break;
    case kFilterWhole: spec.text = text; break;
    default: spec.text.Format(L"*%s*", text); break;
    }
    spec.op = CCriteria::kMatches;
    return spec;
}

void AddOwnColumnFilter(CRecordsetMaster& master, int field, const ColumnFilterSpec& filter) {
    master.SetCriteria(field, std::make_unique<CCriteriaString>(filter.text.Text(), filter.op), 1, false);
}

void AddLookupColumnFilter(CRecordsetMaster& master, int keyColumn, CDatabaseFile* lookupTable, int lookupKeyField,
                           int shownField, const ColumnFilterSpec& filter) {
    if (!lookupTable) return;
    auto occurs = std::make_unique<CCriteriaRecordset>(lookupTable, ColumnKey(lookupKeyField));
    // This master belongs to occurs, so it is filtered and sorted before occurs is moved away.
    CRecordsetMaster& matching = *occurs->m_ownMaster;
    matching.SetCriteria(shownField, std::make_unique<CCriteriaString>(filter.text.Text(), filter.op), 0, false);
    // Sorted by the key, each row's lookup is a binary search.
    matching.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    matching.SortSlotByColumn(0, ColumnKey(lookupKeyField), 0);
    master.SetCriteria(keyColumn, std::move(occurs), 1, false);
}
