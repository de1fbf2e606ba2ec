// CFormOrderProposalList: a client's order proposal (ORDP), the goods and
// quantities a later document of the client is offered. The list shows and
// edits the rows of one client: products are added through the multiple
// product picker or a scanned code, quantities, prices, the discount list and
// the comment are edited in place or in the detail form. As a page of the
// order document (the take-over flag) it also takes the proposal over into
// the open document; on the client card it only shows and edits it. The
// settings page decides whether a take-over empties the proposal.
#pragma once
#include <windows.h>

#include "foundation/String.h"
#include "framework/FormRecordsetFilter.h"

class CFormOrderProposalList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kColumnCount = 11;
    enum Column : int {
        kColProduct = 0, kColName = 1, kColNickname = 2, kColPcs = 3, kColDiscount = 4, kColUnitPrice = 5,
        kColInclVat = 6, kColEndPrice = 7, kColComment = 8, kColDateStart = 9, kColDateEnd = 10,
    };
    static constexpr int kCmdTakeOver = 1060;
    // Where the list's settings are stored (the settings page writes ClrProposal there).
    static constexpr const wchar_t* kSettingsPath = L"Forms\\form_order_proposal";

    // One proposal row: product, quantity, price, discount list and comment; A-D step through the rows.
    class CFormDetail : public CFormWnd {
        DECLARE_CLASS_RECORD()
    public:
        CFormDetail();
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        int ExchangeData(int direction) override;
        void EnableControls(int enable) override;
        void* const* GetDependentTable(int kind) override;

        // The discount list chosen in the combo; refused (told) it goes back to the one before.
        void OnDiscountChosen();

        CString IDClient;  // the client whose discount limits hold

    private:
        void FillDiscountCombo();
        int m_shownDiscount = 0;  // the combo item shown before the last choice
    };

    // "Smazat návrh po přenosu do dokladu": letter R of ClrProposal.
    class CPropertyPage : public CFormWnd {
    public:
        CPropertyPage();
        int ExchangeData(int direction) override;
        void PersistSettings(int direction) override;

        CString m_clrProposal;
    };

    // takeOver: 1 as the order document's page (the proposal goes into the document), 0 on the client card.
    CFormOrderProposalList(CFormWnd* owner, int takeOver);

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    void ResetFilter() override;
    void InitNewRecord() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    int BeginCellEdit(int row, int position, HWND editor) override;
    void SetCellText(int row, int position, const wchar_t* text) override;
    void ToggleCheckCell(int row, int position) override;
    void SortByColumn(int position, int mode, int sortType) override;
    void OpenDetailForm(int row) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void* const* GetDependentTable(int kind) override;

    // The client whose proposal is shown.
    void SetClient(const wchar_t* idClient);
    // Command 61: the client's proposal edited in the multiple product picker.
    void AddProducts();
    // Command 1060: every row of the client's proposal added to the open document (asked first).
    // 1 when taken over.
    int TakeOver();
    // Command 4069: the scanned product's row grows by the scanned (or the default) quantity. 1 when added.
    int OnScannedCode(const wchar_t* text);

    // Whether a take-over empties the client's proposal (letter R of ClrProposal).
    static bool ClearsAfterTakeOver();
    // Prices and discount lists may be changed (the order setting DisablePriceChange is off).
    static bool PricesEditable();

    CString IDClient;
    int m_takeOver;
    CFormDetail m_detail;

private:
    void RefreshRows();
};

// The order document form's proposal page.
CFormOrderProposalList& OrderProposalPage();
