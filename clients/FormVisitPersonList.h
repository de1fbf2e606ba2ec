// CFormVisitPersonList: the contact persons of a visit's client, with a check
// column telling whom the representative met at this visit. One click on the
// check marks a person as met (a visit-person row) or takes the mark away; a
// person met for the first time is added in a modal detail.
#pragma once
#include <set>
#include <string>

#include "framework/FormRecordsetFilter.h"

class CFormVisitPersonList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kMetPosition = 0;  // the check column's descriptor column

    CFormVisitPersonList();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ResetFilter() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void SetCellText(int row, int position, const wchar_t* text) override;

    // Command 61: a new person of the client in the modal detail; met at this visit when kept.
    void AddMetPerson();
    // Whether the person is marked as met at this visit; marks or unmarks (one visit-person row).
    bool IsMet(const wchar_t* idCPerson) const;
    void SetMet(const wchar_t* idCPerson, bool met);

    CString m_idClient;  // the visit's client
    CString m_idVisit;   // the visit's ROWID as text

private:
    void LoadMet();
    std::set<std::wstring> m_met;  // IDCPerson of the persons met at this visit
};
