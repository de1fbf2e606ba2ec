// CFormOrderDetail: the one window in which a sales document is seen and
// worked on. A tabbed switch form over the shared order-header cursor: the
// header (in two layouts), the client's addresses, the totals, the lines,
// the comments, the client's proposals and deliveries and the document's
// user fields. The form owns the document commands (OK, Back, record moves,
// print, copy, close or cancel, repricing, import, options), the state of
// its menu, the opening of a document by number and the loading and storing
// of the order module's settings. Every change of the document itself goes
// through the order module.
#pragma once
#include <windows.h>

#include "app/FormUserField.h"
#include "clients/FormClientDetail.h"
#include "database/RecordsetMaster.h"
#include "documents/FormDeliveryList.h"
#include "documents/KeyLookup.h"
#include "foundation/String.h"
#include "framework/FormSwitchWnd.h"
#include "orders/FormOrderLines.h"
#include "orders/FormOrderProposalList.h"

class CModOrder;

class CFormOrderDetail : public CFormSwitchWnd {
    DECLARE_CLASS_RECORD()
public:
    enum Page : int {
        kPageHeader = 0, kPageClient = 1, kPageSummary = 2, kPageLines = 3, kPageComment = 4,
        kPageClientComment = 5, kPageCategories = 6, kPageProposals = 7, kPageDeliveries = 8,
        kPageHeaderClient = 9, kPageCount = 10,
    };

    // The header page: number, type, dates, price and discount lists, payment, delivery,
    // distribution, cost centre and the short totals.
    class CFormDetail : public CFormWnd {
        DECLARE_CLASS_RECORD()
    public:
        explicit CFormDetail(int templateId = 0);
        LRESULT OnNotify(WPARAM wParam, NMHDR* header) override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        void OnInitMenuPopup(HMENU menu, UINT index) override;
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        int Activate(CFormWnd* previous, unsigned flags) override;
        int ExchangeData(int direction) override;
        // Each control as the document's state, its type's options and the settings allow.
        void EnableControls(int enable) override;
        virtual void FillPaymentTypes();

        void OnPaymentTypeChanged();
        void OnOrderTypeChanged();
        void OnPriceListChanged();
        void OnDiscountChanged();
        // The order type last applied, put back into the combo when a change is refused.
        const CString& AppliedOrderType() const { return m_appliedType; }
        // The payment types offered, in the combo's order.
        CRecordsetMaster& PaymentTypes() { return m_payTypes; }

    protected:
        bool Editable() const;
        void FillCombos();
        void FillDiscountCombo(bool refill);
        void WriteTotals();
        void ReloadDates();
        void EnableVatDate();
        void SelectOrderType(const CString& type);

        CString m_appliedType;
        CRecordsetMaster m_payTypes;
        CRecordsetMaster m_priceLists;
        CRecordsetMaster m_deliveryTypes;
        CRecordsetMaster m_distrTypes;
        CRecordsetMaster m_costCentres;
    };

    // The header page with the client's address block on top.
    class CFormDetailClient : public CFormDetail {
        DECLARE_CLASS_RECORD()
    public:
        CFormDetailClient();
        int ExchangeData(int direction) override;
    };

    // The delivery, invoicing and transfer addresses.
    class CFormClient : public CFormWnd {
        DECLARE_CLASS_RECORD()
    public:
        CFormClient();
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        void OnInitMenuPopup(HMENU menu, UINT index) override;
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        int ExchangeData(int direction) override;
    };

    // The document's totals broken down.
    class CFormSummary : public CFormWnd {
        DECLARE_CLASS_RECORD()
    public:
        CFormSummary();
        void OnInitMenuPopup(HMENU menu, UINT index) override;
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        int ExchangeData(int direction) override;
    };

    // The document's comment.
    class CFormComment : public CFormWnd {
        DECLARE_CLASS_RECORD()
    public:
        CFormComment();
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        int ExchangeData(int direction) override;
    };

    // The lines page.
    using CFormList = CFormOrderLines;

    // The "Listovací položky" page: the document's lines summed per product family (the product's
    // IDUnit, or the product itself without one), and with button 78 pressed per family and code
    // prefix: ordered and delivered quantities, the value without VAT, the VAT and both together. A
    // set product counts as its components. The rows go into the category work table that the
    // category report shares; the page computes them afresh whenever it is shown.
    class CFormCategoryCount : public CFormRecordsetFilter {
        DECLARE_CLASS_RECORD()
    public:
        static constexpr int kCmdByCode = 78;
        static constexpr int kCountFieldId = 600;
        // Columns of the work table.
        enum Column : int { kGroup = 0, kCode = 1, kOrdered = 2, kDelivered = 3, kBase = 4, kVat = 5, kTotal = 6 };
        static constexpr int kCodePrefix = 13;

        CFormCategoryCount();

        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        void ResetFilter() override;
        CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;

        // Fills the work table (through rows) with the sums of the module's document; the rows written.
        static int Compute(CRecordsetMaster& rows, CModOrder& module, bool byCode);

        bool GroupsByCode() const { return m_byCode; }
        CRecordsetMaster m_rows;

    private:
        void BindWorkTable();

        bool m_byCode = false;
        HWND m_count = nullptr;
        CKeyLookup m_products;
    };

    // A page whose own form is not part of this program yet: it says so.
    class CFormPending : public CFormWnd {
    public:
        CFormPending();
    };

    // The options pages (shown in a property frame; they edit the module's settings).
    class CPropertyPageSettings;
    class CRoundingPage;
    class CPropertyPage;
    // The printout of the document (PCOrder.h).
    class CPCOrder;

    CFormOrderDetail();
    ~CFormOrderDetail() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnNotify(WPARAM wParam, NMHDR* header) override;
    void OnInitMenuPopup(HMENU menu, UINT index) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    // Every page whose window exists (the base exchanges the shown page only).
    int ExchangeData(int direction) override;
    void PersistSettings(int direction) override;
    int ShowRecord(const wchar_t* key) override;
    void* const* GetDependentTable(int kind) override;
    // Opens the document with the number; 1 when shown, 0 when no header has it.
    virtual int OpenOrder(const wchar_t* idOrder, int editable);

    void UpdateUserFieldPage();
    // Closes an open document or cancels a closed one; 1 done.
    int CloseCommand();
    // Loads (0) or stores (1) every page.
    void ReloadPages() { (void)ExchangeData(0); }
    void StorePages() { (void)ExchangeData(1); }
    // Mode 15 for an open document opened for editing, else 8 (read-only).
    void ApplyModeFlags();
    // The state of the menu items for the popup (the close item's text and state, import, reprice).
    void UpdateMenu(HMENU menu);

    int Editable() const { return m_editable; }
    void SetEditable(int editable) { m_editable = editable; }
    // The header page whose window exists (the client-block variant when only it has one).
    CFormDetail* HeaderPage();

    CFormDetail m_detail;
    CFormDetailClient m_detailClient;
    CFormClient m_client;
    CFormSummary m_summary;
    CFormOrderLines m_lines;
    CFormComment m_comment;
    CFormClientDetail::CFormComment m_clientComment;
    CFormCategoryCount m_categories;
    CFormOrderProposalList m_proposals;
    CFormDeliveryList m_deliveries;
    CFormUserField m_userFields;

private:
    void Ok();
    int Back();
    void Move(int command);
    void Print();
    void Copy();
    void Reprice();
    void Import();
    void ShowOptions();
    // The client cursor, the deliveries page on the document's client and order.
    void FollowDocument();

    int m_editable = 0;
};

extern CFormOrderDetail g_formOrderDetail;

// The property pages of the order form's options, null-ended: "Možnosti" and "Položky" for every
// user, then rounding, own client and the stock documents for the administrator.
void* const* OrderOptionPages();

// The summary page's text for the shared header row; empty off a row.
CString OrderSummaryText();
// The shared header row's ROWSTAT ("N" open, "B" closed, "S" cancelled); empty off a row.
CString OrderRowState();
