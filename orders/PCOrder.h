// CFormOrderDetail::CPCOrder: the order document as the client gets it on
// paper or by e-mail. A fixed-pitch text printout of the document the order
// form stands on: the title on every page, on the first page the supplier,
// issuer, customer, recipient, date and payment boxes, the order texts and
// the comment; the lines in one of three layouts (no prices, no VAT, full)
// with their serial numbers, batches and bonus products under them; after
// the last line the delivery and distribution rows, the discount, the VAT
// recapitulation, the rounding and the totals (and the second currency),
// the counts, the paid and delivered notices, the signature box and the
// footer lines. Every text goes on the page without diacritics.
#pragma once
#include <vector>

#include "app/PrintContextText.h"
#include "database/RecordsetMaster.h"
#include "orders/FormOrderDetail.h"

class CModOrder;

class CFormOrderDetail::CPCOrder : public CPrintContextText {
    DECLARE_CLASS_RECORD()
public:
    // The order text page of the printout's settings.
    class CPropertyPage;

    // Layout columns whose texts the printout computes or places itself.
    enum Column : int {
        kColLine = 0, kColId = 1, kColName = 2, kColComment = 3, kColNickname = 4, kColQuantity = 5, kColUnit = 6,
        kColNote = 7, kColPackage = 8, kColCode = 9, kColEuPrice = 10, kColUnitPrice = 11, kColUnitPriceGross = 12,
        kColBase = 13, kColPiecePrice = 14, kColVatPercent = 15, kColVat = 16, kColDiscounts = 17, kColTotal = 18,
        kColTotalVat = 19, kColUnitPriceVat = 20, kColumnCount = 21,
    };

    // The document the order form's header cursor stands on, as the module's context names it;
    // proposal: an open document printed without being closed.
    CPCOrder(CFormOrderDetail* form, int proposal, CModOrder& module);
    ~CPCOrder() override;

    void BeginRowDetails(CRecordset* row) override;
    int PrintRowDetails() override;
    int GetSortFlags() override;
    CString* GetCellText(CRecordset* row, CColumnManager* columns, int position) override;
    int RenderPage() override;
    void* const* GetDependentTable(int kind) override;

    CString BuildTitle();
    void RenderHeader(int continuation);
    // 1 when the rest of the end block must go on the next page.
    int RenderEndBlock();
    // Whether the layout could be attached (the preview is not shown otherwise).
    HRESULT AttachResult() const { return m_attached; }

    CModOrder& Module() { return m_module; }

private:
    int Left() const { return m_leftMargin; }
    int Width() const { return m_width - m_leftMargin - m_rightMargin; }
    int Half() const { return Width() >= 50 ? Width() / 2 : Width(); }
    bool Narrow() const { return Width() < 50; }
    bool Option(wchar_t letter) const;
    CString Label(size_t index) const;
    // The text without diacritics on the page; a centred text is cut to its cell.
    void Put(const CString& text, int line, int column, int width, wchar_t alignment);
    // A text in a table column on the line (or the line its column wraps to); the lines it took.
    int PutInColumn(int column, const CString& text, int line, int shorten);
    double HeaderValue(int column);
    CString HeaderText(int column);
    // The printed quantity of a line; a quantity near 0 counts as 1.
    double LineQuantity(CRecordset& line, bool forDivision);
    void PrintChargeRow(double base, double vat, CDatabaseFile& types, int typeColumn);
    void PrintCounts();
    void PrintSignatureBox();
    void PrintFooterLines();

    CFormOrderDetail* m_form;
    CModOrder& m_module;
    int m_proposal;
    std::vector<CString> m_labels;
    CString m_options;
    bool m_endBlock = false;   // the money part of the end block is printed
    bool m_chargesDone = false;
    bool m_countsDone = false;
    HRESULT m_attached = E_FAIL;
    CRecordsetMaster m_products;
    // The line whose serial numbers, batches and bonus are printed under it.
    CString m_itemCaption;
    CString m_itemUnit;
    bool m_itemBatches = false;
    bool m_itemExpiry = false;
    CString m_bonusProduct;
    double m_bonusPcs = 0;
    bool m_bonusPending = false;
};

// The order text page: which parts the printout prints (PrintOptions F S T E O C), the order
// text and the footer lines, kept under the order form's settings.
class CFormOrderDetail::CPCOrder::CPropertyPage : public CFormWnd {
public:
    CPropertyPage();
    int ExchangeData(int direction) override;
};

// The texts the printout reads beside its own: the order text and the footer lines (the
// setting under the order form's path, else the configuration's values), each ended by ";".
CString OrderPrintText();
CString OrderPrintFooter();
