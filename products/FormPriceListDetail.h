// The detail forms of a price list, a discount list and an action: switch
// forms over the current list of SharedPriceListFormCursor with a header
// page (identifier, name, base list, coefficient, offset, validity) and, for
// price lists and actions, the list's product rows with their first five
// quantity tiers. A row opens on the item page, which edits its price,
// package and tiers. The header of a price list runs the virtual price-list
// update. Changes stay pending until the detail form closes.
#pragma once
#include <vector>

#include "foundation/String.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSwitchWnd.h"

class CFormPriceListDetailBase : public CFormSwitchWnd {
    DECLARE_CLASS_RECORD()
public:
    // The product rows of the list.
    class CFormList : public CFormRecordsetFilter {
        DECLARE_CLASS_RECORD()
    public:
        // Descriptor columns with a rule of their own.
        enum : int { kColManual = 0, kColProduct = 1, kColPrice = 6, kColFirstTier = 8, kTierColumns = 15 };

        CFormList();
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        void ResetFilter() override;
        CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
        void SetCellText(int row, int position, const wchar_t* text) override;
        void* const* GetDependentTable(int kind) override;

        // Command 61: the products of the list ticked in the picker; unticked ones lose their rows.
        void ChooseProducts();
        // The list row of the scanned product, selected and focused; -1 when the list has none.
        int SelectScannedProduct(const wchar_t* text);
    };

    // One product row: its price, VAT flag, package and tiers 1-5.
    class CFormItem : public CFormWnd {
        DECLARE_CLASS_RECORD()
    public:
        CFormItem();
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        int ExchangeData(int direction) override;
        void* const* GetDependentTable(int kind) override;

    private:
        void FillPackages();
        std::vector<CString> m_packages;  // IDPriceListPackage of each combo item
    };

    // The header page of every kind; kind is the IDType letter.
    class CFormHeader : public CFormWnd {
        DECLARE_CLASS_RECORD()
    public:
        CFormHeader(int templateId, wchar_t kind, const char* contextName);
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        int ExchangeData(int direction) override;

        wchar_t Kind() const { return m_kind; }
        // Undoes a base-list choice that names the list itself (message 1555); true when it did.
        bool RefuseSelfBase();
        // The IDPriceList of the base combo's choice; empty for none.
        CString ChosenBase() const;

    private:
        void FillBaseLists();
        void SelectBase(const CString& id);
        wchar_t m_kind;
        std::vector<CString> m_bases;  // IDPriceList of each combo item (the first: no base)
    };

    CFormPriceListDetailBase(SwitchPageTable* table, CFormHeader* header, CFormList* rows);
    ~CFormPriceListDetailBase() override;

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void* const* GetDependentTable(int kind) override;

    CFormHeader* Header() const { return m_header; }
    CFormList* Rows() const { return m_rows; }

private:
    CFormHeader* m_header;
    CFormList* m_rows;
};

class CFormPriceListDetail : public CFormPriceListDetailBase {
    DECLARE_CLASS_RECORD()
public:
    class CFormDetail : public CFormHeader {
    public:
        CFormDetail();
    };
    CFormPriceListDetail();
    CFormDetail m_detail;
    CFormList m_list;
};

class CFormDiscountDetail : public CFormPriceListDetailBase {
    DECLARE_CLASS_RECORD()
public:
    class CFormDetail : public CFormHeader {
    public:
        CFormDetail();
    };
    CFormDiscountDetail();
    CFormDetail m_detail;
};

class CFormActionDetail : public CFormPriceListDetailBase {
    DECLARE_CLASS_RECORD()
public:
    class CFormDetail : public CFormHeader {
    public:
        CFormDetail();
    };
    CFormActionDetail();
    CFormDetail m_detail;
    CFormList m_list;
};

extern CFormPriceListDetail g_formPriceListDetail;
extern CFormDiscountDetail g_formDiscountDetail;
extern CFormActionDetail g_formActionDetail;
extern CFormPriceListDetailBase::CFormItem g_formPriceListItem;
