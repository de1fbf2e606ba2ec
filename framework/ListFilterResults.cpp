#include "framework/ListFilterResults.h"

#include <cwchar>

#include "framework/ListFilter.h"

namespace {

bool StartsWith(const CString& text, const CString& prefix) {
    return text.Length() >= prefix.Length() && std::wcsncmp(text.Text(), prefix.Text(), static_cast<size_t>(prefix.Length())) == 0;
}

// True when each row whose column passes n passes w too. A typed text becomes a mask of the filter
// type; a mask holding the other's whole text (wildcards and all) where the type puts "*" around
// it can only match fewer texts, letter case or not.
bool Implies(const CListFilterResults::Term& n, const CListFilterResults::Term& w, int filterType) {
    if (n.column != w.column || n.picked != w.picked) return false;
    if (n.picked) return n.text.Equals(w.text.Text());
    switch (filterType) {
    case kFilterContains: return std::wcsstr(n.text.Text(), w.text.Text()) != nullptr;
    case kFilterBeginsWith: return StartsWith(n.text, w.text);
    default: return n.text.Equals(w.text.Text());
    }
}

}  // namespace

bool CListFilterResults::Narrows(const Filter& narrower, const Filter& wider) {
    if (narrower.filterType != wider.filterType) return false;
    for (const Term& w : wider.terms) {
        bool implied = false;
        for (const Term& n : narrower.terms) {
            if (Implies(n, w, narrower.filterType)) {
                implied = true;
                break;
            }
        }
        if (!implied) return false;
    }
    return true;
}

const std::vector<int32_t>* CListFilterResults::SmallestSuperset(const Filter& filter) const {
    const std::vector<int32_t>* best = nullptr;
    for (const Entry& e : m_entries) {
        if ((!best || e.rows.size() < best->size()) && Narrows(filter, e.filter)) best = &e.rows;
    }
    return best;
}

void CListFilterResults::Remember(const Filter& filter, const int32_t* rows, int count) {
    if (filter.terms.empty() || count < 0 || (count > 0 && !rows)) return;
    // The same filter again replaces its rows.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (Narrows(filter, it->filter) && Narrows(it->filter, filter)) {
            m_entries.erase(it);
            break;
        }
    }
    if (m_entries.size() >= kMaxEntries) m_entries.erase(m_entries.begin());
    m_entries.push_back(Entry{filter, std::vector<int32_t>(rows, rows + count)});
}
