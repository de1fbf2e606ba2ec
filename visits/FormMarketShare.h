// CFormMarketShareList: the market share page of a visit. It lists the product
// groups 2 that carry a market share; a group opens its shelf: the facings the
// visit's research results counted for the group's products and, one level
// down, for its subgroups (each of which opens in turn), the client's shelf
// length for the group and the length its market share recommends.
#pragma once
#include <windows.h>

#include <memory>

#include "framework/FormRecordsetFilter.h"
#include "visits/MarketShare.h"

class CFormMarketShareList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    // The shelf of one group, over the work table rebuilt at each filter reset.
    class CFormDetail : public CFormRecordsetFilter {
        DECLARE_CLASS_RECORD()
    public:
        CFormDetail();
        ~CFormDetail() override;

        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        void Layout(int x, int y, int width, int height) override;
        int ExchangeData(int direction) override;
        void ResetFilter() override;
        void OpenDetailForm(int row) override;
        CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;

        // What the detail shows: set by the list or the detail that opens it.
        void Open(const CString& idVisit, const CString& idClient, const CString& idGroup, const CString& idParent,
                  const CString& name, double share);

        CString m_idVisit, m_idClient, m_idGroup, m_idParent, m_name;
        double m_share = 0;
        int m_shelfLength = 0;
        int m_facingSum = 0;

    private:
        void ShowRecommended();
        // The client's user field that keeps the shelf length; empty when none.
        CString ShelfField();

        CRecordsetMaster m_rows;
        std::unique_ptr<CFormDetail> m_lower;
        bool m_loading = false;
    };

    CFormMarketShareList();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ResetFilter() override;
    void OpenDetailForm(int row) override;
    void* const* GetDependentTable(int kind) override;

    CString m_idVisit, m_idClient;
    CRecordsetMaster m_groups;
    CFormDetail m_detail;
};

extern CFormMarketShareList g_formMarketShareList;
