// The two choosers of the research frame: the marketing client chooser, which
// offers every client and every client group 1 and 2 as addressees, and the
// research product chooser, which offers the marketing products not yet in the
// research with a row of obligation boxes.
#pragma once
#include <windows.h>

#include "clients/FormClientSelect.h"
#include "framework/FormRecordsetFilter.h"

class CFormMarketingClientSelect : public CFormClientSelect {
    DECLARE_CLASS_RECORD()
public:
    CFormMarketingClientSelect();
    void ResetFilter() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;

    // Every client, then every client group 1 and 2, ticked when the research names it.
    void Load(const wchar_t* idResearch);
    // After OK: unticked entries lose their row of the research, ticked ones without a row get one.
    void Apply(const wchar_t* idResearch);
};

class CFormMarketingDetailProductSelect : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kCmdMarkAll = 69;
    static constexpr int kCmdUnmarkAll = 70;
    static constexpr int kBoxCount = 7;

    CFormMarketingDetailProductSelect();
    ~CFormMarketingDetailProductSelect() override;

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Layout(int x, int y, int width, int height) override;
    int ExchangeData(int direction) override;
    void ResetFilter() override;

    // The marketing products not in the research, none ticked.
    void Load(const wchar_t* idResearch);
    // After OK: the ticked products join the research with the next numbers.
    void Apply(const wchar_t* idResearch, int& next);

    // The letters of the obligation boxes (the configured template when it has seven) and the
    // letters of the ticked ones.
    CString m_letters;
    CString m_ticked;

private:
    void ShowObligations();
    void EndChoice(INT_PTR result);

    CRecordsetMaster m_selection;
};
