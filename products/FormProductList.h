// CFormProductList: the product catalogue's list, one global form over the
// product list's recordset (on which the product detail and the product user
// fields work). It owns the settings of product identifiers (numeric sorting,
// minimum length, padding character), edited on its options page; colours
// rows by their groups, shows the stock of the central and the own stock,
// names new products from the ID template and finds scanned products.
#pragma once
#include "database/RecordsetMaster.h"
#include "framework/FormRecordsetFilter.h"
#include "products/ProductRowStyle.h"

class CFormProductList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    // The options page of the product IDs.
    class CPropertyPage : public CFormWnd {
        DECLARE_CLASS_RECORD()
    public:
        static constexpr int kTemplateId = 104;
        enum : int { kIdNumeric = 1131, kIdLength = 1132, kIdPadding = 1133 };

        CPropertyPage();
        int ExchangeData(int direction) override;
        // Takes what was typed on the page (the length as text, signed) into the settings in
        // force, the length kept to the ID column's width, and stores them.
        static bool TakeTypedOptions(bool numeric, const wchar_t* lengthText, const wchar_t* padding);
    };

    static constexpr int kMenuId = 79;
    // Sort slots of the list's recordset kept by Reload.
    static constexpr int kSlotById = 1;
    static constexpr int kSlotByCode = 3;

    CFormProductList();
    ~CFormProductList() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    void PersistSettings(int direction) override;
    int Reload() override;
    void ResetFilter() override;
    int ApplyColumnFilters(bool resort) override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void InitNewRecord() override;
    void GetCellStyle(const wchar_t* text, int position, CellStyle* style) override;
    void SortByColumn(int position, int mode, int sortType) override;
    int EnumDependents(int kind, void** out, int extra) override;

    // The list row of the scanned product, selected and scrolled into view; -1 (nothing
    // changes) for a code that names no product of the list.
    int LocateScannedCode(const wchar_t* text);
    // The descriptor column shown at a list position; -1 none.
    int DescriptorColumn(int position) const;

    CRecordsetMaster m_mainStock;
    CRecordsetMaster m_mobileStock;

private:
    bool m_sourcePassedFixed = false;  // the list is built from rows that passed the rows-in-sight criterion
    // The colours of the row drawn last: every cell of a row asks for them. They hold while the row
    // and the product and group tables stay as they were.
    struct RowColours {
        int record = 0;
        uint64_t changes[3] = {};
        bool valid = false;
        ProductColours colours;
    } m_rowColours;
};

extern CFormProductList g_formProductList;
