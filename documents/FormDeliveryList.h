// The shipments of the representative's orders: the list of every client's
// deliveries and the one-client list that the client card, the order and
// the visit show, with the detail page. Deliveries come from the server:
// nobody adds or deletes them here.
#pragma once
#include <vector>

#include "documents/ClientLinkedDetail.h"
#include "documents/KeyLookup.h"
#include "framework/FormRecordsetFilter.h"

namespace deliveries {

struct Filter {
    CString clientKey;  // empty: every client
    CString orderKey;   // empty: every order
    CString stateCode;  // empty: every state; else the states that begin with it
    CDateTime deliveredFrom;  // invalid: no date criterion; else delivered on that day or later
};
// Replaces every criterion of the deliveries with the visibility criteria and the filter's.
void ApplyFilter(CRecordsetMaster& deliveries, const Filter& filter);

}  // namespace deliveries

class CFormDeliveryList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    class CFormDetail : public CClientLinkedDetail {
    public:
        explicit CFormDetail(CFormDeliveryList* owner);
        int Activate(CFormWnd* previous, unsigned flags) override;
        int ExchangeData(int direction) override;

    private:
        CRecordsetMaster m_states;
    };

    // oneClient 0: every client's deliveries ("form_Delivery_listM"); 1: one client's ("form_Delivery_listS").
    explicit CFormDeliveryList(int oneClient, unsigned extraStyle = 0);

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnNotify(WPARAM wParam, NMHDR* header) override;
    void SetModeFlags(unsigned value, unsigned mask) override;
    void ResetFilter() override;
    int ExchangeData(int direction) override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    // Shows the detail of a shipment of the order; 0 when there is none.
    int ShowRecord(const wchar_t* idOrder) override;

    // The client and the order whose deliveries the next filter lists (empty: all).
    void SetClientAndOrder(const wchar_t* idClient, const wchar_t* idOrder);
    // The state and date choices as the list's controls hold them now.
    deliveries::Filter CurrentFilter();

    CString m_clientKey;
    CString m_orderKey;

protected:
    int m_oneClient;
    std::vector<CString> m_stateCodes;  // the codes of the state combo's items ("" first: every state)
    CKeyLookup m_clients;
    CKeyLookup m_states;
    CFormDetail m_detail;
};

extern CFormDeliveryList g_formDeliveryList;
