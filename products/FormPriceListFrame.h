// CFormPriceListFrame: the module form of the price lists. Three list pages
// over SharedPriceListFormCursor (price lists, discount lists, actions), each
// opening its kind's detail form; the options pages of the three lists; and
// the reload that prepares the shared price-list cursors the order module,
// the client pages and the price engine look lists up in.
#pragma once
#include "framework/DefaultPropertyPages.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSwitchWnd.h"

class CFormPriceListFrame : public CFormSwitchWnd {
    DECLARE_CLASS_RECORD()
public:
    // A list page of one kind (the IDType letter).
    class CListPage : public CFormRecordsetFilter {
        DECLARE_CLASS_RECORD()
    public:
        CListPage(GridDescriptor* descriptor, CFormWnd* detail, wchar_t kind, const char* contextName);
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        void ResetFilter() override;
        void InitNewRecord() override;
        void* const* GetDependentTable(int kind) override;
        wchar_t Kind() const { return m_kind; }
        // The lists were read again: the page's sorted view is built anew.
        void ForgetView() { ForgetSortedSource(); }

    private:
        wchar_t m_kind;
    };
    class CPriceList : public CListPage {
    public:
        CPriceList();
    };
    class CDiscountList : public CListPage {
    public:
        CDiscountList();
    };
    class CActionList : public CListPage {
    public:
        // The action list's options: the default list options and "Globální akce" (the price
        // engine's "G": actions without a base list apply to every document's list).
        class CPropertyPageList : public CPropertyPageBase {
        public:
            CPropertyPageList();
            int ExchangeData(int direction) override;
            void PersistSettings(int direction) override;

            CString m_engineOptions;  // Options of Forms\mod_price_list
        };
        CActionList();
    };

    CFormPriceListFrame();
    ~CFormPriceListFrame() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int Reload() override;
    void* const* GetDependentTable(int kind) override;

    CPriceList m_priceLists;
    CDiscountList m_discountLists;
    CActionList m_actions;
};

extern CFormPriceListFrame g_formPriceListFrame;
