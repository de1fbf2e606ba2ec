// The card's "Ceníky" page: the client's price list, and below it the
// products with the net unit price this client gets from that list (or from
// its organisation's, when the client has none of its own), naming the list
// where each price was found. Two boxes choose whether the base lists and the
// unit products count when the list is searched; a third keeps the list to
// the client's listed products. The prices come from the price engine, which
// registers its queries at start-up; until then the cells stay empty and
// every product is listed.
#pragma once
#include <vector>

#include "database/RecordsetMaster.h"
#include "framework/FormRecordsetFilter.h"

class CFormClientPriceLists : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    // Grid columns (string 219).
    enum Column : int { kColFoundList = 0, kColFoundListName, kColId, kColName, kColNickname, kColUnitPrice, kColCount };

    CFormClientPriceLists();
    ~CFormClientPriceLists() override;

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int ExchangeData(int direction) override;
    void EnableControls(int enable) override;
    void SetModeFlags(unsigned value, unsigned mask) override;
    void ResetFilter() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void SortByColumn(int position, int mode, int sortType) override;

    // The IDProduct shown on list row n (empty beyond the rows).
    CString RowProductId(int row);

    // Taken at the last rebuild of the list.
    CString m_idClient;
    CString m_priceList;  // the client's, else the nearest organisation's up the chain

private:
    int DescriptorColumn(int position) const;
    void FillPriceListCombo();
    // The price of the product for the cells of one row (asked once per row drawn).
    void PriceOf(const CString& idProduct);

    CRecordsetMaster m_products;
    CRecordsetMaster m_lists;  // every price list, for the name of the list a price was found in
    std::vector<CString> m_listCodes;  // IDPriceList per combo item
    struct {
        CString product;
        CString list;
        bool found = false;
        double price = 0;
        CString foundIn;
    } m_price;
};
