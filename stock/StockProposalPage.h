// The settings page of the stock proposals' number series: the ID templates
// of the proposed stock-ins, of the proposed moves and of the transfer
// documents that the order close writes. The order close makes the page only
// to read the last of them.
#pragma once
#include "foundation/String.h"
#include "framework/FormWnd.h"
#include "stock/StockProposal.h"

class CModStock::CStockProposal::CPropertyPage : public CFormWnd {
public:
    static constexpr int kTemplateId = 122;
    enum : int { kIdStockIn = 1077, kIdMove = 1078, kIdMoveOrder = 1091 };

    CPropertyPage();

    // Load: the three settings into the members and, once the page has its window, into the edits.
    // Save: the edits (when shown) into the members, then the members into the settings; 0 when a
    // setting could not be written.
    int ExchangeData(int direction) override;

    // The transfer documents' template as stored (empty when missing), also kept in the page.
    CString GetTemplateStockMoveOrder(CString& out);

    CString m_templateStockIn;
    CString m_templateStockMove;
    CString m_templateStockMoveOrder;
};

// A new settings page, which the caller deletes; null when memory runs out.
CModStock::CStockProposal::CPropertyPage* NewStockProposalPropertyPage();
