// CPCStockBase: what the two stock printouts share: the page width, the
// label lists, the owner's address line, the footer, and under each printed
// line of a table its serial numbers or batches (with quantity, unit and
// expiry date), wrapped over as many lines as they need, each starting with
// the label again. Every text goes on the page without diacritics.
#pragma once
#include <vector>

#include "app/PrintContextText.h"
#include "database/RecordsetMaster.h"
#include "framework/GridDescriptor.h"

class CDateTime;
class CModStock;

class CPCStockBase : public CPrintContextText {
    DECLARE_CLASS_RECORD()
public:
    // Where the printouts read their footer, and the order module's settings they share.
    static constexpr const wchar_t* kPrintSettingsPath = L"Printing\\print_stockIO";
    static constexpr const wchar_t* kOrderSettingsPath = L"Forms\\form_order_detail";

    // module: the module whose item table holds the lines' serial numbers and batches.
    explicit CPCStockBase(CModStock& module);

    // Stands on the first item of the line the row stands on (same stock, document and product).
    void BeginRowDetails(CRecordset* row) override;
    // The item lines of the current line; 1 when the page filled before the last one.
    int PrintRowDetails() override;

    // Binds the table printer to the rows of the master in the grid's columns, laid out as the
    // grid's print settings say.
    HRESULT AttachTable(const char* layoutName, CRecordsetMaster* rows, GridDescriptor* grid);

protected:
    int Left() const { return m_leftMargin; }
    int Width() const { return m_width - m_leftMargin - m_rightMargin; }
    // The text without diacritics on the page.
    void Put(const CString& text, int line, int column, int width, wchar_t alignment);
    // The element of a label list; empty past its end.
    static CString Label(const std::vector<CString>& labels, size_t index);
    static std::vector<CString> LoadLabels(UINT id);
    // "Name,Street,ZIP City" of the client the recordset stands on.
    static CString AddressText(CRecordset& client);
    // The footer text with the page number: on the last line above the bottom margin, or on
    // endless paper (only once the document is complete) on the current line.
    void PrintFooter(bool complete);
    // A dashed line across the page on the current line, then an empty line.
    void DashedLine();
    // The label of a stock's row in STCK; empty when it is not there.
    static CString StockLabel(const CString& idStock);
    // Positions the recordset on the client that owns the stock (its IDDoc); false when none does.
    static bool FindStockOwner(const CString& idStock, CRecordsetMaster& clients);
    // The date part of a date-time, as the page shows it.
    static CString DateText(const CDateTime& value);

    CRecordsetMaster m_items;

private:
    CString m_itemLabel;
    CString m_unit;
    bool m_batches = false;
    bool m_expiry = false;
};
