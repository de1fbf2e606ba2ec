// CFormReclaimList: the reclamations, either all of them (the global list)
// or those of one visit and client (the list a visit shows as a page). Its
// detail holds the general page of one reclamation: client, product,
// quantity, warranty and settlement, date and note.
#pragma once
#include "foundation/String.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSwitchWnd.h"

class CFormReclaimList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    // The general page of a reclamation.
    class CFormReclaim : public CFormWnd {
        DECLARE_CLASS_RECORD()
    public:
        explicit CFormReclaim(CFormReclaimList* list);
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        int ExchangeData(int direction) override;
        void* const* GetDependentTable(int kind) override;

        void ChooseClient();
        void ChooseProduct();
        // The serial numbers or batches of the reclamation, in their grid.
        void ChooseItems();
        // Takes a chosen product: the old tracked product's items go when it changes.
        void SetProduct(const wchar_t* idProduct);

    private:
        CFormReclaimList* m_list;
    };

    // The detail: the general page and the revaluation page as tabs.
    class CFormDetail : public CFormSwitchWnd {
        DECLARE_CLASS_RECORD()
    public:
        // The revaluation page: the reclaimed pieces sold at a new price, and up to two
        // replacements with their prices and quantities. Its totals follow half a second after
        // the last keystroke, timed by the program's clock.
        class CFormReval : public CFormWnd {
            DECLARE_CLASS_RECORD()
        public:
            static constexpr UINT_PTR kTotalsTimer = 100;
            static constexpr int kTotalsDelayMs = 500;

            CFormReval();
            INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
            LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
            void OnTimer(UINT_PTR id) override;
            int ExchangeData(int direction) override;

            // Shows both totals from the edits as typed.
            void RecalculateTotals();
            // A product check box: unticked clears its product, ticked on none picks one and its price.
            void OnProductBox(int productColumn, int priceColumn);
            // Takes a chosen product for a product column, with its price for the client.
            void SetProduct(int productColumn, int priceColumn, const wchar_t* idProduct);

        private:
            ULONGLONG m_totalsDue = 0;  // the clock's milliseconds when the totals are next due; 0 none
        };

        // flavour 0: the global list's detail, 1: a visit's.
        CFormDetail(CFormReclaimList* list, int flavour);
        ~CFormDetail() override;
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        int Validate() override;

        CFormReclaim m_general;
        CFormReval m_reval;
    };

    // styleFlags are or-ed into the list's style; oneClient 1 leaves the client columns out.
    CFormReclaimList(unsigned styleFlags, int oneClient);

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ResetFilter() override;
    void InitNewRecord() override;
    void GetCellStyle(const wchar_t* text, int position, CellStyle* style) override;
    void* const* GetDependentTable(int kind) override;
    // Opens the global list on the visit and client of the reclamation with this IDReclaim;
    // 0 when there is none.
    int ShowRecord(const wchar_t* idReclaim) override;

    // The visit (its ROWID as text) and client the list is limited to; empty: any.
    CString m_idVisit;
    CString m_idClient;
    CFormDetail m_detail;
};

extern CFormReclaimList g_formReclaimList;
