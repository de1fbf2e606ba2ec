// The marketing products: the articles watched on the shelf, kept apart from
// the products of the price lists. Their list and detail (a scanned EAN finds
// the product in the list and fills the EAN in the detail), and the chooser
// with which a visit's research page adds and drops products.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/FormRecordsetFilter.h"
#include "visits/ResearchResults.h"

class CFormProductMarketingList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    class CFormDetail : public CFormWnd {
        DECLARE_CLASS_RECORD()
    public:
        CFormDetail();
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        int ExchangeData(int direction) override;
        void* const* GetDependentTable(int kind) override;

    private:
        std::vector<CString> m_manufacturers;  // IDGroup of each item of 738
    };

    CFormProductMarketingList();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ResetFilter() override;
    void InitNewRecord() override;
    int ShowRecord(const wchar_t* idProduct) override;

    // A scanned code: the one product with that EAN becomes the only selected row; -1 when none.
    int SelectScanned(const wchar_t* ean);
};

// The chooser of marketing products over a research page: every product, ticked while the page
// has its result; the manufacturer box hides the others without forgetting their ticks.
class CFormProductMarketingSelect : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kCmdMarkAll = 69;
    static constexpr int kCmdUnmarkAll = 70;

    CFormProductMarketingSelect();
    ~CFormProductMarketingSelect() override;

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Layout(int x, int y, int width, int height) override;
    void ResetFilter() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void ToggleCheckCell(int row, int position) override;

    // Every product, ticked when the page lists a result of it.
    void Load(const research::CResearchResults& page);
    // Picks the manufacturer of 781 (empty: all) and filters again.
    void SetManufacturer(const wchar_t* idManufacturer);
    // Ticks or unticks the products the filter passes.
    void MarkAll(bool mark);
    // Every product with its tick, in the table's order, the hidden ones too.
    std::vector<std::pair<CString, bool>> Marks();
    bool IsMarked(const wchar_t* product) const;

    CRecordsetMaster m_products;

private:
    void FillManufacturers();
    void EndChoice(INT_PTR result);

    std::map<std::wstring, bool> m_marks;
    std::vector<std::wstring> m_order;  // every product in the table's order
    std::vector<CString> m_manufacturers;  // IDGroup of each item of 781 (the first: all)
    CString m_idManufacturer;
};

// The list of manufacturers, edited in place.
class CFormManufacturerList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    CFormManufacturerList();
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ResetFilter() override;
    void InitNewRecord() override;
};

extern CFormProductMarketingList g_formProductMarketingList;
extern CFormManufacturerList g_formManufacturerList;

// Runs the marketing product chooser modally for a research page; after OK marks holds every
// product with its tick. False when the chooser was cancelled.
bool ChooseMarketingProducts(CFormWnd* over, const research::CResearchResults& page,
                             std::vector<std::pair<CString, bool>>& marks);
