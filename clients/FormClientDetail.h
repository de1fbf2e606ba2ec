// CFormClientDetail: the client card. A switch form of tab pages over the
// current row of the client list's recordset: it decides the card's edit mode
// (the form's options, the row's state and owner), keeps the FormLocks
// letters the pages obey, titles the main window with the client's address,
// steps through the clients, opens the client's orders and checks the row
// before the card closes. Pages of later subsystems join through providers
// they register; a page nobody provides has no tab.
#pragma once
#include "app/FormUserField.h"
#include "clients/ClientCardPages.h"
#include "clients/ClientCardRules.h"
#include "clients/FormClientBlocked.h"
#include "clients/FormClientProduct.h"
#include "clients/FormContactPersonList.h"
#include "clients/FormClientPriceLists.h"
#include "framework/FormSwitchWnd.h"

// A page of another subsystem on the card (proposals, receivables, deliveries, visit history).
class IClientCardPage {
public:
    virtual CFormWnd* PageForm() = 0;
    // The client the card shows, at every load of the card.
    virtual void SetClient(const wchar_t* idClient, const wchar_t* idParent) = 0;

protected:
    ~IClientCardPage() = default;
};

// The stock module's pages on the card: the client's own stock and its transfer document. Each
// call adds the page to the card when the client has what it shows, and removes it otherwise.
class IClientStockPages {
public:
    virtual void ShowClientStock(CFormSwitchWnd* card, const wchar_t* idClient) = 0;
    virtual void ShowClientTransfer(CFormSwitchWnd* card, const wchar_t* idClient) = 0;

protected:
    ~IClientStockPages() = default;
};

class CFormClientDetail : public CFormSwitchWnd {
    DECLARE_CLASS_RECORD()
public:
    // Places of the page table (the number of each page's "PageAccess" setting).
    enum Page : int {
        kPageContact = 0, kPagePersons, kPageAddress, kPageOrganisation, kPageBilling, kPagePriceLists,
        kPageHours, kPageComment, kPageActivities, kPageProposals, kPageBlocked, kPageListed, kPageReceivables,
        kPageDeliveries, kPageHistory, kPageCount
    };
    static constexpr int kCmdClientOrders = 72;
    // Closing, stepping through the clients and the orders: the card's, whichever page has them.
    static bool IsCardCommand(WPARAM wParam);

    class CFormParent;    // "Organizace" (FormClientParent.h)
    class CFormActivity;  // "Aktivity" (FormActivityList.h)

    // The visiting hours (six texts in the one OpenHrs field).
    class CFormHours : public CFormWnd {
    public:
        CFormHours();
        int ExchangeData(int direction) override;
        void EnableControls(int enable) override;
    };
    // The client's comment.
    class CFormComment : public CFormWnd {
    public:
        CFormComment();
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        int ExchangeData(int direction) override;
        void EnableControls(int enable) override;
    };

    // "Možnosti": the FormLocks letters as check boxes and the price list of new clients.
    class CPropertyPage : public CFormWnd {
    public:
        CPropertyPage();
        int ExchangeData(int direction) override;
        void PersistSettings(int direction) override;

    private:
        std::vector<CString> m_listCodes;
    };

    CFormClientDetail();
    ~CFormClientDetail() override;

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    void PersistSettings(int direction) override;
    int Validate() override;
    int ShowRecord(const wchar_t* key) override;
    void* const* GetDependentTable(int kind) override;

    // The card's mode for the client the list's recordset stands on.
    unsigned ComputeEditMode();
    // What the card's locks and the current row leave enabled for a control group.
    bool IsControlEnabled(clientcard::Control control);

    CString m_formLocks;    // FormLocks
    CString m_idPriceList;  // IDPriceList: the price list of clients made in the client list
    CString m_states;       // State: the client states offered, when set
    CFormClientName m_name;
    CFormClientAddress m_address;
    CFormClientBilling m_billing;
    CFormHours m_hours;
    CFormComment m_comment;
    CFormContactPersonList m_persons{true};
    CFormClientBlocked m_blocked;
    CFormClientProduct m_listed;
    CFormClientPriceLists m_priceLists;
    CFormUserField m_userFields;

private:
    void DropAbsentPages();
    // The pages that depend on the client shown: its own stock, its transfer, its user fields.
    void UpdateClientPages();
    bool m_cancelling = false;
};

extern CFormClientDetail g_formClientDetail;

// Null removes the page (it then has no tab).
void RegisterClientCardPage(int page, IClientCardPage* provider);
// Null: no stock pages on the card.
void RegisterClientStockPages(IClientStockPages* pages);
