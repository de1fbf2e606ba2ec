// CFormProductDetail: the product detail. A switch form of tab pages over the
// row the product list's recordset stands on: the main data with the flag
// boxes, the base unit and quantities, the four groups, the bar codes, the
// picture from the synchronised files, the comment, the stock rows and the
// price-list rows of the product; the "Sada" page for sets, macro cards and
// related goods, and the user-defined fields when the product has any. It
// titles the main window with the product's name, steps through the list's
// products and checks ID and name before it closes.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/FormUserField.h"
#include "database/RecordsetMaster.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSwitchWnd.h"

class CPictureLibrary;

class CFormProductDetail : public CFormSwitchWnd {
    DECLARE_CLASS_RECORD()
public:
    // Places of the page table (the number of each page's "PageAccess" setting).
    enum Page : int {
        kPageDetail = 0, kPageUnit, kPageGroup, kPageBarCode, kPagePicture, kPageComment, kPageStock, kPagePriceList,
        kPageCount
    };
    static constexpr int kSetPageOrder = 35;
    static constexpr int kUserFieldPageOrder = 90;

    // "Detail": ID, names, packaging, VAT, validity and the flag boxes.
    class CFormDetail : public CFormWnd {
    public:
        CFormDetail();
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        int ExchangeData(int direction) override;
        void EnableControls(int enable) override;

        // The flag boxes' state as bits of productdetail::Box.
        unsigned CheckedBoxes() const;
        void ShowBoxes(unsigned checked, bool enableI, bool enableX);

    private:
        std::vector<CString> m_vatCodes;  // IDVAT of each item of the VAT choice
    };
    // "Jednotka": the base unit, package size, allowed quantities, step, weight and price switches.
    class CFormUnit : public CFormWnd {
    public:
        CFormUnit();
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        int ExchangeData(int direction) override;
        // Makes the product the base unit of the shown product and writes the row.
        void TakeUnit(const wchar_t* idUnit);
    };
    // "Skupiny": the product's four groups.
    class CFormGroup : public CFormWnd {
    public:
        CFormGroup();
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        int ExchangeData(int direction) override;

    private:
        std::vector<CString> m_codes[4];  // IDGroup of each item, per level
    };
    // "Čárové kódy": the main bar code and the product's additional codes.
    class CFormBarCode : public CFormRecordsetFilter {
    public:
        CFormBarCode();
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        int ExchangeData(int direction) override;
        void ResetFilter() override;
        void InitNewRecord() override;
        // A scanned code goes into the focused EAN edit or cell editor; true when it went somewhere.
        bool TakeScannedCode(const wchar_t* text);

        CRecordsetMaster m_codes;
    };
    // "Obrázek": the product's picture, fitted into the page.
    class CFormPicture : public CFormWnd {
    public:
        CFormPicture();
        ~CFormPicture() override;
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        int ExchangeData(int direction) override;
        void Layout(int x, int y, int width, int height) override;

        // The picture control's paint: white, then the picture fitted in.
        void Paint(HWND control, HDC dc);
        bool HasPicture() const;
        // The file the picture was loaded from (empty when none was).
        const std::wstring& LoadedPath() const { return m_path; }

    private:
        std::unique_ptr<CPictureLibrary> m_picture;
        std::wstring m_path;
    };
    // "Komentář".
    class CFormComment : public CFormWnd {
    public:
        CFormComment();
        int ExchangeData(int direction) override;
    };
    // "Sklad": the stock rows of the product, valued by the stock forms' price list.
    class CFormStock : public CFormRecordsetFilter {
    public:
        CFormStock();
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        void ResetFilter() override;
        CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;

        CRecordsetMaster m_rows;
        CRecordsetMaster m_stocks;
    };
    // "Ceník": the product's rows in every price list, with their first five tiers.
    class CFormPriceList : public CFormRecordsetFilter {
    public:
        CFormPriceList();
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        void ResetFilter() override;
        CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;

        CRecordsetMaster m_rows;
        CRecordsetMaster m_lists;
        CRecordsetMaster m_packages;

    private:
        struct Tiers {
            CString key;  // IDPriceList, tab, package
            CString cells[15];
        };
        std::vector<Tiers> m_tiers;
    };

    CFormProductDetail();
    ~CFormProductDetail() override;

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    int Validate() override;
    int ShowRecord(const wchar_t* key) override;
    void* const* GetDependentTable(int kind) override;

    // Takes the "Sada" page out and, when show, puts it in again at its order.
    void UpdateSetPage(bool show);
    // The page's tab index, -1 when it has no tab.
    int FindPageTab(const CFormWnd* form);
    bool CanChange() const { return (m_mode & kModeChange) != 0; }

    CFormDetail m_detail;
    CFormUnit m_unit;
    CFormGroup m_group;
    CFormBarCode m_barCode;
    CFormPicture m_picture;
    CFormComment m_comment;
    CFormStock m_stock;
    CFormPriceList m_priceList;
    CFormUserField m_userFields;
};

extern CFormProductDetail g_formProductDetail;

// The price list the stock forms value stock by (setting IDPricelist of Forms\form_stock_detail).
CString& StockValuationPriceList();
