// The detail page of a list of rows that name a client (a receivable, a
// delivery): closing closes the owning list, the record steps move through
// its rows, and a "Klient:" box shows the client's address and lets the
// representative choose the client or let it go.
#pragma once
#include "database/RecordsetMaster.h"
#include "foundation/DX.h"
#include "framework/FormRecordsetFilter.h"

class CClientLinkedDetail : public CFormWnd {
public:
    struct ClientControls {
        int box;            // "Klient:" check box
        int address;        // the client's address block
        int clientColumn;   // the row's IDClient
    };

    CClientLinkedDetail(int templateId, const char* contextName, CRecordsetMaster* rows, ClientControls client);

    // The list whose detail this is; its client key (empty: every client) decides whether the client may change.
    void SetOwner(CFormRecordsetFilter* owner, const CString* clientKey) {
        m_owner = owner;
        m_clientKey = clientKey;
    }

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void* const* GetDependentTable(int kind) override;

    // Ticked: the save lets the client go when the box was unticked; unticked: the single client chooser.
    void OnClientBox();
    // Re-applies the owning list's filters, stands on the first row whose column holds key and
    // shows this page in the main frame; 1 when shown, 0 when the row is not listed.
    int ShowListedRow(int column, const wchar_t* key);

protected:
    // The box and the address block on load; the box's meaning on save (unticked empties IDClient).
    void ExchangeClient(CDX& dx);

    CRecordsetMaster* m_rows;
    ClientControls m_client;
    CFormRecordsetFilter* m_owner = nullptr;
    const CString* m_clientKey = nullptr;
    void* m_recordsets[2];
};

// The first row of the table whose column holds key, among the representative's rows and the
// shared ones; found stands on it. False when there is none.
bool FindVisibleRow(CDatabaseFile* table, int column, const wchar_t* key, CRecordsetMaster& found);
