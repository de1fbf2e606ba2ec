// CListFilterResults: the rows that a list form's last few filters kept, taken
// from its kept sorted whole. A filter that can only keep fewer rows than one
// of them (the user typed on: a longer text holding the earlier one) tests only
// that filter's rows, and a filter met again (the user erased back) finds its
// own rows, so a keystroke does not test every row of a large table. The rows
// are record indexes in the order of the sorted whole; the form forgets them
// whenever it forgets that whole (rows changed, other fixed criteria, another
// sort).
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/String.h"

class CListFilterResults {
public:
    // One column's filter as the user gave it.
    struct Term {
        uintptr_t column = 0;  // the column it filters (its descriptor entry)
        CString text;         // as typed or picked, never empty
        bool picked = false;  // picked from the drop-down: equal, else a pattern of the filter type
    };
    struct Filter {
        int filterType = 0;
        std::vector<Term> terms;  // in list position order
    };

    // True when every row that narrower keeps is kept by wider too, whatever the rows hold.
    static bool Narrows(const Filter& narrower, const Filter& wider);

    // The fewest remembered rows among the filters that filter narrows (itself included); null: none.
    const std::vector<int32_t>* SmallestSuperset(const Filter& filter) const;
    // Keeps the rows a filter kept (the oldest of too many are forgotten). An empty filter is not kept:
    // its rows are the whole.
    void Remember(const Filter& filter, const int32_t* rows, int count);
    void Clear() { m_entries.clear(); }
    bool IsEmpty() const { return m_entries.empty(); }

    static constexpr size_t kMaxEntries = 8;

private:
    struct Entry {
        Filter filter;
        std::vector<int32_t> rows;
    };
    std::vector<Entry> m_entries;  // oldest first
};
