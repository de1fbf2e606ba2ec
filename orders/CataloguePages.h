// CCataloguePages: the page engine of the HTML product catalogue. It writes
// "index.htm" in the catalogue folder from the user's template files
// ("header.htm", the product template, "footer.htm"), filling the
// placeholders ($Name$, $Group1.Name$, $order.OrderPcs$, ...) of each
// product of the current page, pages through the filtered product list and
// carries out the application links the pages hold (addProduct?,
// setTemplate?, goto?). It needs no window: what it shows goes to a view
// interface, which the catalogue form implements and tests record.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "database/RecordsetMaster.h"
#include "foundation/String.h"

class CModOrder;

class ICataloguePageView {
public:
    // The written page is to be shown.
    virtual void ShowPage(const CString& path) = 0;
    // The page indicator and the slider: page of pages, the slider's tick step.
    virtual void ShowPagePosition(int page, int pages, int tick) = 0;
    // The add dialog for the product of an "addProduct?" link (a document is open).
    virtual void AddProduct(const CString& idProduct) = 0;

protected:
    ~ICataloguePageView() = default;
};

class CCataloguePages {
public:
    static constexpr int kMaxPageSize = 1000;

    // products: the filtered product list, its sort slot 0 the page order (not owned).
    CCataloguePages(CModOrder& order, CRecordsetMaster& products);

    // Makes the file the current template and takes the page size from its name; the page start
    // stays aligned to it. 1.
    int SetTemplate(const CString& name);
    // Writes "index.htm" for the current page and shows it; 1 when the file was written.
    int BuildPage();
    // Clamps the position to the list, aligns it to the page size and writes the page.
    int GotoPosition(int64_t position);
    // Carries out a link of the application scheme (the first four characters are the scheme).
    void OnAppLink(const wchar_t* url);
    // The value of one placeholder for the product cursor's current row; none leaves it as written.
    std::optional<CString> GetPlaceholderValue(const CString& name);
    // Fills the placeholders of one line (8-bit template text, without its line end).
    std::string SubstitutePlaceholders(const std::string& line);
    // A template name may be read: relative and, made full, inside the catalogue folder.
    bool IsTemplateNameSafe(const CString& name) const;
    // The number of products in the list.
    int ProductCount();

    CString Folder;           // empty: nothing is written
    CString Template;         // the current product template
    int PageStart = 0;
    int PageSize = 1;
    CRecordsetMaster* CentralStock = nullptr;  // STDE rows of the central stock, may be null; not owned
    ICataloguePageView* View = nullptr;        // not owned
    HWND Owner = nullptr;                      // owner of the message boxes

private:
    // Copies one template file into the page with its placeholders filled; false when unreadable.
    bool AppendTemplateFile(std::string& page, const CString& name);
    void SetTemplateLink(const CString& argument);
    void GotoLink(const CString& argument);
    void UnknownOperation();
    bool DocumentOpen() const;
    // The product's line in the open document; false without a document or a line.
    bool FindLine(const CString& idProduct);
    void SelectCentralStockWithoutDocument();
    CString StockText(const CString& idProduct);

    CModOrder& m_order;
    CRecordsetMaster& m_products;
};

// The text of the named field in the recordset's current row; none when the table has no such field.
std::optional<CString> GetRecordsetFieldText(CRecordset& recordset, const wchar_t* name);
// The slider's tick step for a page count: a round step giving at most a few dozen ticks.
int CatalogueSliderTick(int pages);
// The run of decimal digits at the start of the text, saturating at 2^31 - 1 (none: 0).
int64_t SaturatedDigits(const wchar_t* text);
// A value made safe for HTML text and attributes: & < > " ' as character references.
CString EscapeHtmlValue(const CString& text);
