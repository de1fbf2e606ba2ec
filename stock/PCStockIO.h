// CPCStockIO: the printout of a stock document handed over with the goods:
// the document's title, state, stock and date (a move: both stocks, who
// issued it, and the parties the stocks belong to), the table of its lines
// each followed by its serial numbers or batches, and the two signature
// lines.
#pragma once
#include <vector>

#include "stock/PCStockBase.h"

class CPCStockIO : public CPCStockBase {
    DECLARE_CLASS_RECORD()
public:
    // The document the stock-documents module's header cursor stands on; its lines are the rows
    // the table is attached to.
    explicit CPCStockIO(CModStock& documents);

    int RenderPage() override;

private:
    void PrintHeader();
    // The client the stock belongs to (else the order module's supplier) with its address and
    // registration numbers; nothing when there is neither.
    void PrintPartyBlock(bool target, const CString& idStock);

    CModStock& m_documents;
    std::vector<CString> m_labels;
    bool m_tableDone = false;
    bool m_signed = false;
};
