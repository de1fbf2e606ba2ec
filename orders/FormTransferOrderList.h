// CFormTransferOrderList: the documents that carry a transfer client, all of
// them or one client's transfers not yet invoiced, with the order list's
// columns; and its detail, the grid of a transfer document's lines.
#pragma once
#include "database/RecordsetMaster.h"
#include "foundation/String.h"
#include "framework/FormRecordsetFilter.h"

class CFormTransferOrderDetail : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    explicit CFormTransferOrderDetail(CRecordsetMaster* headers);

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ResetFilter() override;

    CRecordsetMaster m_lines;

private:
    CRecordsetMaster* m_headers;
};

class CFormTransferOrderList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    CFormTransferOrderList();

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ResetFilter() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;

    // Empty: every document with a transfer client; else that client's transfers not yet invoiced.
    CString m_idClient;
    CRecordsetMaster m_orders;
    CFormTransferOrderDetail m_detail;
};

extern CFormTransferOrderList g_formTransferOrderList;
