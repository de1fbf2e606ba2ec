// The program-wide navigation history: which form was shown in which host,
// so that back and forward steps can retrace the user's way. It refers to
// forms (global objects as a rule) and never owns them.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/Array.h"

class CFormWnd;

// One step of the history.
struct FormHistoryEntry {
    CFormWnd* host;    // the form the shown form was placed into
    CFormWnd* shown;   // the form the step shows
    uintptr_t extra;   // not written by navigation; travels with the entry
};

class CFormHistory {
public:
    static constexpr int kBlock = 64;

    // What a navigation step puts back when the form it leaves or the one it
    // shows refuses: position, count and every entry ever written.
    struct Snapshot {
        int position = -1;
        int count = 0;
        std::vector<FormHistoryEntry> entries;
    };

    int Position() const { return m_position; }
    int Count() const { return m_count; }
    bool IsEmpty() const { return m_position < 0; }

    // Entry index, its block made when missing and the count raised to index + 1.
    FormHistoryEntry* GetEntry(int index);
    // Entry index as it is, the count left alone. Entries past the count keep
    // their contents until the history is emptied: that is how a forward step
    // finds again the form a back step left.
    const FormHistoryEntry& Peek(int index) { return m_entries.ElementAt(index); }
    // The entry at the current position; null with an empty history.
    FormHistoryEntry* Current() { return m_position >= 0 ? GetEntry(m_position) : nullptr; }

    // Every block freed, count 0, position -1.
    void Clear();
    // Drops every entry after the current position (all of them at -1).
    void DropAhead();
    // Position up by one and that entry := (host, shown); later entries are dropped.
    void Record(CFormWnd* host, CFormWnd* shown);
    // Sets the current position; the count is left as it is.
    void SetPosition(int position) { m_position = position; }

    // True when an entry from 0 to the current position shows the form.
    bool Contains(const CFormWnd* form);
    // Takes out the last entry up to the current position that shows the form;
    // the only entry left is replaced by (mainFrame, mainFrame) instead. 1 when
    // an entry was removed, 0 when the form is not in the history.
    int Remove(const CFormWnd* form, CFormWnd* mainFrame);

    Snapshot Save();
    void Restore(const Snapshot& snapshot);

private:
    void SetCount(int count);

    CArray<FormHistoryEntry, kBlock> m_entries;
    int m_count = 0;
    int m_position = -1;
};

// The one history of the program.
CFormHistory& FormHistory();

// Navigation's view of it: the form's last entry removed (1) or not found (0);
// whether an entry up to the current position shows the form; emptied; entry
// index (made when missing).
int RemoveFromHistory(CFormWnd* form);
bool IsInHistory(const CFormWnd* form);
void ClearFormHistory();
FormHistoryEntry* GetHistoryEntry(int index);
