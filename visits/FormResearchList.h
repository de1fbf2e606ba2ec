// CFormResearchList: the research results at the shelf. A visit's research
// page lists the results of one research at the visit (pre-created on the
// visit day, cleaned up when left, the client's previous result shown beside
// an untouched row); the global list shows every result. A result opens in
// the detail whose entry page takes a price as a cash register does and
// counts as small sums.
#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/FormUserField.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSwitchWnd.h"
#include "visits/ResearchResults.h"

class CFormResearchList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    // The entry page of a result.
    class CFormGeneral : public CFormWnd {
        DECLARE_CLASS_RECORD()
    public:
        CFormGeneral();
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
        int ExchangeData(int direction) override;

        // The total of the four counts as typed (819).
        void ShowTotal();

    private:
        void OnEditChange(int id);
        void OnEditLeave(int id);
        void OnEditEnter(int id);
        bool IsMandatoryEdit(int id) const;

        research::Mandatory m_mandatory;
        bool m_typing = false;  // the price edit is being rewritten
    };

    // The detail of a result: the entry page and the research's user-defined fields.
    class CFormDetail : public CFormSwitchWnd {
        DECLARE_CLASS_RECORD()
    public:
        CFormDetail();
        ~CFormDetail() override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        int Activate(CFormWnd* previous, unsigned flags) override;
        void* const* GetDependentTable(int kind) override;

        CFormGeneral m_general;
        CFormUserField m_userFields;
    };

    // Descriptor positions of the columns the list computes or edits.
    enum Column : int {
        kColPrice = 0, kColPcs1 = 1, kColFaces = 2, kColPcs2 = 3, kColPcs3 = 4, kColPcs4 = 5, kColVisit = 6,
        kColClient = 7, kColClientName = 8, kColFound = 9, kColProduct = 10, kColProductName = 11, kColAction = 12,
        kColTotal = 13, kColLastPrice = 14, kColLastPcs1 = 15, kColLastPcs4 = 18, kColGroup1 = 19, kColGroup2 = 20,
        kColumnCount = 21,
    };
    static constexpr COLORREF kUntouchedColour = RGB(0, 0, 224);
    static constexpr COLORREF kMandatoryColour = RGB(255, 0, 0);

    // page: a visit's page ("form_research_listS"); else the global list ("form_research_listM").
    explicit CFormResearchList(bool page);
    ~CFormResearchList() override;

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Layout(int x, int y, int width, int height) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    void ResetFilter() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void GetCellStyle(const wchar_t* text, int position, CellStyle* style) override;
    void SetCellText(int row, int position, const wchar_t* text) override;
    void ToggleCheckCell(int row, int position) override;

    // Called by the visit detail once the visit, client and research are set: names the count
    // columns after the research, sets the filter and, with create, first makes the missing product
    // rows. True when the page has a row (only then does the visit show it).
    bool FillResearchPage(bool create);
    // The leaving clean-up (OK, back, or the visit detail closing).
    int LeavePage();
    // A scanned code: the marketing product with that EAN joins the page.
    research::CResearchResults::ScanOutcome AddScanned(const wchar_t* code);
    // The marketing product chooser over the list; after OK the page follows its marks.
    void ChooseProducts();

    research::CResearchResults& Results() { return m_results; }
    // Reads the copy switches from the form's settings (1 where none is stored).
    void LoadCopySwitches();

    // The detail shared by every instance.
    static CFormDetail& Detail();

private:
    int SpecColumn(int position);
    // The column captions: the research's count names, and "... naposled" after them.
    void NameColumns();
    void FillGroupCombos();
    CString GroupCode(int comboId);
    research::Mandatory MandatoryOf(const CString& product);

    research::CResearchResults m_results;
    std::vector<CString> m_group1Codes, m_group2Codes;
    std::map<std::wstring, research::Mandatory> m_mandatory;  // by product, for this week
    bool m_page;
};

extern CFormResearchList g_formResearchListM;

// Start-up: the visit detail gets its research pages from here.
void RegisterResearchForms();
