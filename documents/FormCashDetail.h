// CFormCashDetail: one cash document: income or expense, the amount (digits
// and a point only), its reference, purpose and comment, the other party as
// free text or as a client of the client table. Booking closes the document
// and moves the desk's balance; an income of a client with an active credit
// may raise that client's credit. The receipt is printed from here.
#pragma once
#include "database/RecordsetMaster.h"
#include "framework/FormWnd.h"

class CFormCashDetail : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kCmdPrint = 74;

    CFormCashDetail();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    void* const* GetDependentTable(int kind) override;
    // Finds the document by IDDoc and shows the form; 0 when there is none.
    int ShowRecord(const wchar_t* idDoc) override;

    // Books the current document: 1 when booked (or booked before), 0 when refused.
    int CloseDocument();
    // "(max: <the desk's balance>)" beside the amount of an open expense; hidden otherwise.
    void UpdateMaxLabel();
    // The client's "ID,Name,Street,City" when the client table holds it; otherwise the text stays.
    void SetClientText(const wchar_t* idClient);
    // The document the shared recordset stands on is open (ROWSTAT "N").
    static bool IsOpenDocument();

private:
    bool ExpenseSelected() const;
    // A new number of the selected direction, when it differs from the last one numbered here.
    void OnDirection();
    void OnClientBox();
    // Asks 1627 for an open document: false when it stays open (No) ; booking refusals give false too.
    bool AskAndBook(bool* refused);

    CRecordsetMaster m_clients;  // the client table: the client's credit
    CString m_clientText;
    unsigned m_activation = 0;
    int m_numberedExpense = -1;  // the direction last numbered here: 1 expense, 0 income, -1 none
    void* m_recordsets[4];
};

extern CFormCashDetail g_formCashDetail;
