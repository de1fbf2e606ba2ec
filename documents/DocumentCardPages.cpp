/*
 * Plugs a receivable list and a delivery list into the client card as two pages. Each page object
 * hands the card a form to show, and its SetClient writes the card's client into that same form as
 * the list's filter. Registration passes plain pointers to file-level objects, so nothing is
 * allocated or freed, and the two accessors return the very lists that the card shows.
 */
#include "documents/DocumentCardPages.h"

#include "clients/FormClientDetail.h"
#include "documents/FormDeliveryList.h"
#include "documents/FormReceivableList.h"

namespace {

// A list on the card: it follows the card's mode, and the card's own commands go to the card.
template <class List>
class CCardList : public List {
public:
    CCardList() : List(1) { this->m_mode |= CFormWnd::kModeFollowParent; }
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (CFormClientDetail::IsCardCommand(wParam)) return g_formClientDetail.OnCommand(wParam, lParam);
        return List::OnCommand(wParam, lParam);
    }
};

CCardList<CFormReceivableList> g_cardReceivables;
CCardList<CFormDeliveryList> g_cardDeliveries;

class CReceivablesPage : public IClientCardPage {
public:
    CFormWnd* PageForm() override { return &g_cardReceivables; }
    void SetClient(const wchar_t* idClient, const wchar_t* idParent) override {
        // A null key is stored as an empty string, so a filter left from the previous client does
        // not survive.
        g_cardReceivables.m_clientKey = idClient ? idClient : L"";
        g_cardReceivables.m_parentKey = idParent ? idParent : L"";
        g_cardReceivables.m_visitKey.Empty();
        g_cardReceivables.m_includeBranches = 1;
    }
};

class CDeliveriesPage : public IClientCardPage {
public:
    CFormWnd* PageForm() override { return &g_cardDeliveries; }
    // The parent is ignored and the order passed empty: deliveries are listed by the client alone.
    void SetClient(const wchar_t* idClient, const wchar_t*) override { g_cardDeliveries.SetClientAndOrder(idClient, L""); }
};

CReceivablesPage g_receivablesPage;
CDeliveriesPage g_deliveriesPage;

}  // namespace

void RegisterDocumentCardPages() {
    RegisterClientCardPage(CFormClientDetail::kPageReceivables, &g_receivablesPage);
    RegisterClientCardPage(CFormClientDetail::kPageDeliveries, &g_deliveriesPage);
}

void UnregisterDocumentCardPages() {
    RegisterClientCardPage(CFormClientDetail::kPageReceivables, nullptr);
    RegisterClientCardPage(CFormClientDetail::kPageDeliveries, nullptr);
}

CFormReceivableList& ClientCardReceivables() { return g_cardReceivables; }
CFormDeliveryList& ClientCardDeliveries() { return g_cardDeliveries; }
