/*
 * Prints one stock document page by page: header, rows, then a signature block, with RenderPage
 * returning 1 while rows or signatures are still due. The header is printed again on each page
 * from the module's HeaderCursor, and a move gets a different layout from the other kinds, with up
 * to two party blocks. m_tableDone and m_signed remember between pages what is finished and are
 * cleared on page 1, where the column widths are also computed.
 */
#include "stock/PCStockIO.h"

#include "app/CurrentUser.h"
#include "app/PrintRsContext.h"
#include "foundation/DateTime.h"
#include "framework/FrameworkState.h"
#include "framework/FormSettings.h"
#include "resources/StockForms2Ids.h"
#include "stock/ModStock.h"
#include "stock/StockDocRules.h"
#include "tables/ClientTables.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CPCStockIO, CPCStockBase);

namespace {

using Header = CDbfStockIO;
constexpr int kClientIco = 30;
constexpr int kClientDic = 31;

// Labels of the document page.
enum : size_t { kDocument = 0, kToStock, kFromStock, kState, kDate, kIssuedBy, kTaken, kHanded, kBelongsTo, kIco, kDic };

CString Text(UINT id) {
    CString text;
    text.LoadResourceText(g_hInstance, id);
    return text;
}

CString Joined(std::initializer_list<CString> parts) {
    CString out;
    for (const CString& part : parts) out.AppendString(part);
    return out;
}

}  // namespace

CPCStockIO::CPCStockIO(CModStock& documents)
    : CPCStockBase(documents), m_documents(documents), m_labels(LoadLabels(IDS_STOCK_PRINT_DOC_LABELS)) {
    StampClassRecord();
}

void CPCStockIO::PrintPartyBlock(bool target, const CString& idStock) {
    CRecordsetMaster clients(&g_dbfClient);
    // A stock without an owner falls back to the supplier client named in the order settings. When
    // that is missing too, the block prints nothing and m_line stays put.
    if (!FindStockOwner(idStock, clients)) {
        CString supplier;
        if (!FormSettings().ReadText(kOrderSettingsPath, L"IDSupplier", supplier) || supplier.IsEmpty() ||
            !clients.Find(supplier.Text(), ColumnKey(CDbfClient::kIdClient)))
            return;
    }
    CString lead = Label(m_labels, target ? kToStock : kFromStock);
    if (target) lead.AppendText(L" ");
    lead = Joined({lead, idStock, CString(L" "), Label(m_labels, kBelongsTo)});
    // Diacritics go before the length is taken, so the column is measured on the text that Put
    // will print and the second line starts right under the address. With Left() at 5 and a lead
    // of 30 it starts at 35, and a width of 80 leaves 50.
    lead.RemoveDiacritics();
    Put(Joined({lead, AddressText(clients)}), m_line, Left(), Width(), L'L');
    ++m_line;
    const int column = Left() + lead.Length();
    Put(Joined({Label(m_labels, kIco), clients.GetField(kClientIco).GetText(), CString(L" "), Label(m_labels, kDic),
                clients.GetField(kClientDic).GetText()}),
        m_line, column, Left() + Width() - column, L'L');
    ++m_line;
}

void CPCStockIO::PrintHeader() {
    CRecordsetMaster& header = m_documents.HeaderCursor;
    const bool on = header.IsOnRow();
    // Without a current row each field reads as empty, so the header still prints with blanks.
    auto field = [&](int column) { return on ? header.GetField(column).GetText() : CString(); };
    const CString idDoc = field(Header::kIdDoc);
    const CString idStock = field(Header::kIdStock);
    const CString label = field(Header::kLabel);
    const CString date = on ? DateText(header.GetField(Header::kDate).GetDateTime()) : CString();
    const int kind = CModStock::TypeIndex(field(Header::kType).Text());
    const int state = CModStock::StateIndex(field(Header::kState).Text());
    const int L = Left();
    const int W = Width();

    if (kind == stockdoc::kMove) {
        // The move's Label names the stock the goods go to.
        CString targetLabel = StockLabel(label);
        if (!targetLabel.IsEmpty()) targetLabel.AppendText(L" ");
        Put(Joined({Text(IDS_STOCK_PRINT_MOVE), CString(L" "), Label(m_labels, kDocument), idDoc, CString(L" "),
                    Label(m_labels, kToStock), label, CString(L" "), targetLabel, Label(m_labels, kFromStock), idStock,
                    CString(L" "), StockLabel(idStock)}),
            m_line, L, W, L'L');
        ++m_line;
        Put(Joined({Label(m_labels, kState), StockDocStateName(stockdoc::kMove, state), CString(L" "),
                    Label(m_labels, kDate), date, CString(L" "), Label(m_labels, kIssuedBy), g_currentUser.m_name}),
            m_line, L, W, L'L');
        ++m_line;
        CRecordsetMaster clients(&g_dbfClient);
        // Party blocks appear only when at least one of the two stocks has an owner; the other may
        // then show the supplier. The recordset here serves just this test, as PrintPartyBlock
        // looks up its own client.
        if (FindStockOwner(idStock, clients) || FindStockOwner(label, clients)) {
            PrintPartyBlock(false, idStock);
            PrintPartyBlock(true, label);
        }
        return;
    }
    // Other kinds leave the title at 0, and the heading is then just the document number and
    // label.
    UINT title = 0;
    if (kind == stockdoc::kIn) title = IDS_STOCK_PRINT_IN;
    else if (kind == stockdoc::kOut) title = IDS_STOCK_PRINT_OUT;
    else if (kind == stockdoc::kInventory) title = IDS_STOCK_PRINT_INVENTORY;
    const CString heading = title ? Joined({Text(title), CString(L" "), idDoc, CString(L" "), label})
                                  : Joined({idDoc, CString(L" "), label});
    Put(heading, m_line, L, 3 * W / 8, L'L');
    Put(StockDocStateName(kind <= stockdoc::kMove ? kind : stockdoc::kStock, state), m_line, L + 3 * W / 8, W / 4, L'L');
    Put(Joined({Text(IDS_STOCK_TAB), CString(L": "), idStock, CString(L" "), StockLabel(idStock)}), m_line, L + W / 2,
        W / 4, L'L');
    Put(Joined({Text(IDS_STOCK_PRINT_DATE), CString(L": "), date}), m_line, L + 3 * W / 4, W / 4, L'R');
    ++m_line;
}

int CPCStockIO::RenderPage() {
    if (m_page == 1) {
        m_tableDone = m_signed = false;
        if (m_table) m_table->CalcColumnWidths(Width());
    }
    PrintHeader();
    DashedLine();
    // A missing table counts as finished, and finished rows are skipped on a page opened only for
    // the signatures.
    if (!m_tableDone) m_tableDone = !m_table || m_table->PrintRows() == 0;
    DashedLine();
    if (m_tableDone && !m_signed) {
        // The signatures go on the page only with room for them; else on a page of their own.
        if (!(m_height > 0 && m_line + 6 >= m_height - m_bottomMargin - 3)) {
            m_line += 5;
            Put(Joined({Label(m_labels, kTaken), CString(L" "), Label(m_labels, kHanded)}), m_line, Left(), Width(), L'L');
            ++m_line;
            m_signed = true;
        }
    }
    PrintFooter(m_tableDone && m_signed);
    return m_tableDone && m_signed ? 0 : 1;
}
