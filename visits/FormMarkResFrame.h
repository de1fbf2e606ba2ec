// CFormMarkResFrame: one research definition in four pages: its detail, its
// addressees (clients and client groups), its products and its questions. The
// products and questions are put in order by the numbering mode, which can
// put the former order back.
#pragma once
#include <windows.h>

#include <vector>

#include "framework/FormRecordsetFilter.h"
#include "framework/FormSwitchWnd.h"
#include "visits/ResearchDefinitions.h"

class CFormMarkResFrame : public CFormSwitchWnd {
    DECLARE_CLASS_RECORD()
public:
    class CFormDetail : public CFormWnd {
        DECLARE_CLASS_RECORD()
    public:
        CFormDetail();
        int ExchangeData(int direction) override;

    private:
        std::vector<CString> m_visitTypes;  // IDVisitType of each item of 1017 (the first: none)
    };

    class CFormClientList : public CFormRecordsetFilter {
        DECLARE_CLASS_RECORD()
    public:
        CFormClientList();
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        void ResetFilter() override;
        CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
        // Command 61: the marketing client chooser; after OK the research's addressees follow it.
        void ChooseClients();
    };

    // The products (type "P") or the questions ("Q") of the research.
    class CFormItemList : public CFormRecordsetFilter {
        DECLARE_CLASS_RECORD()
    public:
        explicit CFormItemList(bool products);
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        int Activate(CFormWnd* previous, unsigned flags) override;
        void ResetFilter() override;
        void InitNewRecord() override;
        CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
        void ToggleCheckCell(int row, int position) override;

        // Command 61 of the products: the research product chooser; the ticked products join.
        void ChooseProducts();
        // Command 1500: numbering on or off (off asks whether to put the former order back).
        void ToggleNumbering();
        bool IsNumbering() const { return m_numbering.IsOn(); }

    private:
        void StopNumbering(bool ask);
        void ShowNumberingColumn(bool checks);

        research::CResearchNumbering m_numbering;
        bool m_products;
    };

    CFormMarkResFrame();
    ~CFormMarkResFrame() override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void* const* GetDependentTable(int kind) override;

    // The research the frame shows (the research cursor's row); empty off a row.
    static CString CurrentResearch();

    CFormDetail m_detail;
    CFormClientList m_clients;
    CFormItemList m_products{true};
    CFormItemList m_questions{false};
};

extern CFormMarkResFrame g_formMarkResFrame;
