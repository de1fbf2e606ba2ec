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
        // Takes a chosen product: the old tracked product's items go when it changes.
        void SetProduct(const wchar_t* idProduct);

    private:
        CFormReclaimList* m_list;
    };

    // The detail: the general page as a tab.
    class CFormDetail : public CFormSwitchWnd {
        DECLARE_CLASS_RECORD()
    public:
        // flavour 0: the global list's detail, 1: a visit's.
        CFormDetail(CFormReclaimList* list, int flavour);
        ~CFormDetail() override;
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        int Validate() override;

        CFormReclaim m_general;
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
