/*
 * Keeps the navigation steps in a block array, with m_position marking the current step and
 * m_count bounding the live ones. Recording moves the position forward, writes the entry and cuts
 * off what followed; removal closes the gap and steps back. Storage can hold more entries than the
 * count says, and Save and Restore carry those along too. The free functions at the end pass their
 * calls to the single shared history.
 */
#include "framework/FormHistory.h"

#include "framework/FrameworkState.h"

// The pointer leads into the array's blocks, so it must not be kept across a call that empties
// them, such as Clear or Restore.
FormHistoryEntry* CFormHistory::GetEntry(int index) {
    FormHistoryEntry* entry = &m_entries.ElementAt(index);
    if (index >= m_count) m_count = index + 1;
    return entry;
}

void CFormHistory::Clear() {
    m_entries.RemoveAll();
    m_count = 0;
    m_position = -1;
}

void CFormHistory::SetCount(int count) {
    // The block array only grows; the history's own count says which entries
    // are live, and an empty history gives its blocks back.
    if (count <= 0) {
        m_entries.RemoveAll();
        m_count = 0;
    } else {
        m_count = count;
    }
}

// At position 2 with count 5 the count becomes 3, while entries 3 and 4 stay stored and can still
// be read through Peek.
void CFormHistory::DropAhead() { SetCount(m_position + 1); }

void CFormHistory::Record(CFormWnd* host, CFormWnd* shown) {
    ++m_position;
    FormHistoryEntry* entry = GetEntry(m_position);
    entry->host = host;
    entry->shown = shown;
    SetCount(m_position + 1);
}

bool CFormHistory::Contains(const CFormWnd* form) {
    for (int i = 0; i <= m_position && i < m_count; ++i)
        if (Peek(i).shown == form) return true;
    return false;
}

int CFormHistory::Remove(const CFormWnd* form, CFormWnd* mainFrame) {
    if (m_position < 0) return 0;
    int found = -1;
    // Searches backwards so that the latest visit goes. With A, B, A, C and position 3, removing A
    // finds index 2, moves C down to it and leaves A, B, C at position 2.
    for (int i = m_position; i >= 0; --i) {
        if (GetEntry(i)->shown == form) {
            found = i;
            break;
        }
    }
    if (found < 0) return 0;
    if (m_position > 0) {
        for (int i = found; i < m_position; ++i) *GetEntry(i) = *GetEntry(i + 1);
        --m_position;
    } else {
        // The only entry: the history then leads back to the main frame.
        FormHistoryEntry* entry = GetEntry(0);
        entry->host = mainFrame;
        entry->shown = mainFrame;
    }
    SetCount(m_position + 1);
    return 1;
}

CFormHistory::Snapshot CFormHistory::Save() {
    Snapshot s;
    s.position = m_position;
    s.count = m_count;
    // Takes the array's own count rather than m_count, and reads through Peek because GetEntry
    // would raise m_count during the copy.
    const int stored = m_entries.GetCount();
    s.entries.reserve(static_cast<size_t>(stored));
    for (int i = 0; i < stored; ++i) s.entries.push_back(Peek(i));
    return s;
}

void CFormHistory::Restore(const Snapshot& snapshot) {
    m_entries.RemoveAll();
    for (size_t i = 0; i < snapshot.entries.size(); ++i) m_entries.ElementAt(static_cast<int>(i)) = snapshot.entries[i];
    // Set directly, since SetCount would free the blocks just filled if the saved count were 0.
    m_count = snapshot.count;
    m_position = snapshot.position;
}

CFormHistory& FormHistory() {
    static CFormHistory history;
    return history;
}

int RemoveFromHistory(CFormWnd* form) { return FormHistory().Remove(form, g_mainFrameForm); }

bool IsInHistory(const CFormWnd* form) { return FormHistory().Contains(form); }

void ClearFormHistory() { FormHistory().Clear(); }

FormHistoryEntry* GetHistoryEntry(int index) { return FormHistory().GetEntry(index); }
