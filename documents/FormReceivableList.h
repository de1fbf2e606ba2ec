// The receivables: the list of every client's receivables (a page of the
// receivables frame) and the one-client list that the client card and the
// visit show, with their detail page; the frame beside the not-paying
// clients; and the question the login asks whether to open the frame.
#pragma once
#include "clients/FormNotPayingClientList.h"
#include "documents/ClientLinkedDetail.h"
#include "documents/KeyLookup.h"
#include "documents/ReceivableRules.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSwitchWnd.h"

class CFormReceivableList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kCmdIncludeBranches = 22;
    static constexpr int kCmdApplyFilter = 71;

    class CFormDetail : public CClientLinkedDetail {
    public:
        explicit CFormDetail(CFormReceivableList* owner);
        int Activate(CFormWnd* previous, unsigned flags) override;
        int ExchangeData(int direction) override;

    private:
        CRecordsetMaster m_paymentTypes;
    };

    // oneClient 0: every client's receivables ("form_receivable_listM"); 1: one client's ("form_receivable_listS").
    explicit CFormReceivableList(int oneClient, unsigned extraStyle = 0);

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ResetFilter() override;
    int ApplyColumnFilters(bool resort) override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void GetCellStyle(const wchar_t* text, int position, CellStyle* style) override;
    void InitNewRecord() override;
    void PersistSettings(int direction) override;
    int ExchangeData(int direction) override;
    // Shows the detail of the receivable of the invoice; 0 when there is none.
    int ShowRecord(const wchar_t* idOrder) override;

    // The filter the boxes and radios (or, without a window, the last ones known) and the keys make.
    // Consumes ShowOverdueOnce: while it is set, the boxes count as "Po splatnosti" alone.
    receivables::Filter TakeFilter();
    // The boxes and radios, also without a window (the window shows them when it comes).
    void SetBoxes(const bool (&status)[receivables::kStatusCount], receivables::Acknowledgement ack);
    const CString& TotalsLine() const { return m_totals; }
    bool IsOneClient() const { return m_oneClient != 0; }

    CString m_visitKey;
    CString m_clientKey;
    CString m_parentKey;
    int m_includeBranches = 0;
    int m_showOverdueOnce = 0;

protected:
    void ReadBoxes();
    void ShowBoxes();

    int m_oneClient;
    receivables::Filter m_boxes;   // status boxes and radios as last read or set
    receivables::Filter m_applied;  // the filter of the apply in progress
    static constexpr int kClientRowsSlot = 1;  // the client's rows the list picks from (the view is slot 0)
    bool m_applying = false;
    CString m_totals;
    CKeyLookup m_clients;
    CKeyLookup m_paymentTypes;
    CFormDetail m_detail;
};

// The receivables of every client beside the clients marked as not paying.
class CFormReceivableFrame : public CFormSwitchWnd {
    DECLARE_CLASS_RECORD()
public:
    CFormReceivableFrame();
    ~CFormReceivableFrame() override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

    CFormReceivableList m_list{0};
    CFormNotPayingClientList m_notPaying;
};

extern CFormReceivableFrame g_formReceivableFrame;

// After a login: true when the frame's list is set to show the overdue receivables after the
// next login ("ShowNext") and at least one is overdue; the list then opens on those rows.
bool HasReceivablesToShowAtLogin();
