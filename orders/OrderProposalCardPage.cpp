/*
 * Puts the order proposal list on the client card: one static list is the page's form, a small
 * static page object hands the card's client ID to it, and registering stores that object's
 * address under the card's proposals page.
 */
#include "orders/OrderProposalCardPage.h"

#include "clients/FormClientDetail.h"
#include "orders/FormOrderProposalList.h"

namespace {

// The list on the card follows the card's mode; the card's own commands go to the card.
class CCardProposals : public CFormOrderProposalList {
public:
    CCardProposals() : CFormOrderProposalList(&g_formClientDetail, 0) {}
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override {
        // The card is asked first, so a command it claims does not reach the list's own handler.
        if (CFormClientDetail::IsCardCommand(wParam)) return g_formClientDetail.OnCommand(wParam, lParam);
        return CFormOrderProposalList::OnCommand(wParam, lParam);
    }
};

CCardProposals g_cardProposals;

class CProposalPage : public IClientCardPage {
public:
    CFormWnd* PageForm() override { return &g_cardProposals; }
    void SetClient(const wchar_t* idClient, const wchar_t*) override { g_cardProposals.SetClient(idClient); }
};

CProposalPage g_proposalPage;

}  // namespace

void RegisterOrderProposalCardPage() { RegisterClientCardPage(CFormClientDetail::kPageProposals, &g_proposalPage); }

// Withdrawing the page means registering null under the same page number; both static objects stay
// alive.
void UnregisterOrderProposalCardPage() { RegisterClientCardPage(CFormClientDetail::kPageProposals, nullptr); }

CFormOrderProposalList& ClientCardProposals() { return g_cardProposals; }
