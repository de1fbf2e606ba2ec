// CFormCommit: what a form changed in its tables, saved or thrown away
// together. The changes are those of the recordsets the form names as its
// dependents, one recordset per changed table. A save checks the form first,
// writes the shared deletion records and ID counters, then each table, and
// stops at the first one that cannot be written: it is reported with its
// path and the form stays open with its changes.
#pragma once
#include <windows.h>

#include <vector>

class CFormWnd;
class CRecordset;
class CString;

class CFormCommit {
public:
    // Collects the form's changed tables as they are now.
    explicit CFormCommit(CFormWnd* form);
    CFormCommit(const CFormCommit&) = delete;
    CFormCommit& operator=(const CFormCommit&) = delete;

    bool HasChanges() const { return !m_changed.empty(); }
    // mode 0 discards, 1 saves, any other value is the string id of a Yes/No/Cancel question
    // (a form without the change right discards without asking). False when the question was
    // cancelled or the save failed; true also when there was nothing to do.
    bool Run(int mode);

private:
    enum class Decision { kSave, kDiscard, kCancel };
    Decision Decide(int mode) const;
    bool Save() const;
    void Discard() const;
    // A shared system table with changes is written first; false (reported) when it cannot be.
    bool SaveSystemTable(CRecordset& recordset) const;
    void ReportFailure(const CString& path) const;

    CFormWnd* m_form;
    std::vector<CRecordset*> m_changed;
};
