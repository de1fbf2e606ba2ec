// The "Organizace" page of the client card: the organisation fields of the
// client the card shows, its address type, the list of its branches (an
// organisation) or of its organisation (a branch), a new branch or
// organisation, and a listed client opened in the same card with a way back.
#pragma once
#include "clients/ClientGrid.h"
#include "clients/FormClientDetail.h"
#include "clients/OrganisationRules.h"
#include "framework/FormRecordsetFilter.h"

class CFormClientDetail::CFormParent : public CFormRecordsetFilter {
public:
    // The card's navigation flags for a new client: a command, the first tab, the data kept.
    static constexpr unsigned kNavShowNew = 4225;

    CFormParent();
    ~CFormParent() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    void EnableControls(int enable) override;
    void ResetFilter() override;
    void OpenDetailForm(int row) override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;

    // "Fakturační adresa": no organisation above, the client is one itself.
    void ChooseBilling();
    // "Dodací adresa": the client chooser names the organisation; cancelled, IDParent stays.
    void ChooseDelivery();
    // "Kopírovat": the client's own non-empty address into the organisation fields.
    void CopyOwnAddress();
    // A new branch (of an organisation) or a new organisation (above a branch), shown in the card.
    // False when no identifier could be given (nothing is created then).
    bool NewClient();
    // The client of a list row in the card; false while another one is pending.
    bool OpenClient(int row);
    // At the card's activation: the card moves to the pending client, if any.
    void OnCardActivated();

    CRecordsetMaster m_clients;
    organisation::ReturnPath m_path;
    clientgrid::CellSources m_cells;

private:
    void SaveFields();
    void Refresh();
    CString CurrentAddressType();
};

extern CFormClientDetail::CFormParent g_formClientParent;
