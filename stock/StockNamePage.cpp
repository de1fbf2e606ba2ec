/*
 * Serves three dialog templates with one page class, each template paired with the context name
 * its factory passes. The base class does the exchange; this class only adds a letter before
 * storing.
 */
#include "stock/StockNamePage.h"

#include <iterator>
#include <new>

#include "resources/StockForms2Ids.h"

namespace {

constexpr CDX::FlagEntry kFlags[] = {{IDC_STOCK_PAGE_TITLE, L'F'}, {IDC_STOCK_PAGE_SHOWN, L'P'}};

}  // namespace

CStockNamePage::CStockNamePage(int templateId, const char* contextName)
    : CPropertyPageBase(templateId, contextName,
                        {IDC_STOCK_PAGE_NAME, IDC_STOCK_PAGE_TITLE, kFlags, static_cast<int>(std::size(kFlags))}) {}

void CStockNamePage::PersistSettings(int direction) {
    // Done before the base call so that the letter is part of what gets stored. The search keeps
    // it single: "F" becomes "FC", and "FC" stays as it is.
    if (direction == 1 && m_options.FindChar(L'C') < 0) m_options.AppendText(L"C");
    CPropertyPageBase::PersistSettings(direction);
}

CFormWnd* CStockNamePage::NewPanePage() { return new (std::nothrow) CStockNamePage(IDD_STOCK_PANE_PAGE, "stock_pane_property"); }
CFormWnd* CStockNamePage::NewOutListPage() {
    return new (std::nothrow) CStockNamePage(IDD_STOCK_OUT_LIST_PAGE, "stock_out_list_property");
}
// The move list's page goes by the stock-out list page's name; it edits the move list.
CFormWnd* CStockNamePage::NewMoveListPage() {
    return new (std::nothrow) CStockNamePage(IDD_STOCK_MOVE_LIST_PAGE, "stock_out_list_property");
}
