// Promotions as the server sends them, shown read-only: the list of all
// promotions with its four-page detail (general, products, addressees,
// comment), and the visit detail's page of the promotional products that
// apply to the visited client today.
#pragma once
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSwitchWnd.h"

class CFormPromoList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    class CFormDetail : public CFormSwitchWnd {
        DECLARE_CLASS_RECORD()
    public:
        class CFormGeneral : public CFormWnd {
        public:
            CFormGeneral();
            int ExchangeData(int direction) override;
        };
        class CFormProductList : public CFormRecordsetFilter {
        public:
            CFormProductList();
            void ResetFilter() override;
            CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
        };
        class CFormClientList : public CFormRecordsetFilter {
        public:
            CFormClientList();
            void ResetFilter() override;
            CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
        };
        class CFormComment : public CFormWnd {
        public:
            CFormComment();
            int ExchangeData(int direction) override;
        };

        CFormDetail();
        ~CFormDetail() override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        // Opens the promotion with this IDPromo; 0 when there is none.
        int ShowRecord(const wchar_t* idPromo) override;
        void* const* GetDependentTable(int kind) override;

        CFormGeneral m_general;
        CFormProductList m_products;
        CFormClientList m_clients;
        CFormComment m_comment;
    };

    CFormPromoList();
    CFormDetail m_detail;
};

// The promotional products that apply to the visited client today.
class CFormPromoProductList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    CFormPromoProductList();
    void ResetFilter() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void OpenColumnLink(int row, int position) override;
    // Whether the page would show a row for its client today.
    bool HasPromoProducts();

    CString m_idClient;
};

extern CFormPromoList g_formPromoList;
