// CFormCommit: what a form changed in its tables, saved or thrown away
// together. The changes are those of the recordsets the form names as its
// dependents, one recordset per changed table. A save checks the form first,
// then writes the changed tables with the shared deletion records and ID
// counters as one set: all new, or, when anything fails, all as they were.
// A failure is reported with the tables' paths and the form stays open with
// every change pending.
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
    void ReportFailure(const CString& path) const;

    CFormWnd* m_form;
    std::vector<CRecordset*> m_changed;
};
