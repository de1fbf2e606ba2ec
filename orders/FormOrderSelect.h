// CFormOrderSelect: product picking for the open document, a modal frame of
// two pages. "Doklady" lists every product with the columns of its line in
// the document beside its own, so that typing a quantity into a product's
// row creates or sets its line; group drop-downs (a tree of level-1 groups
// when there is no level-2 table) and a filter text narrow the list, two
// switches hide products without stock or without a price, rows take the
// colours of their groups, and a scanned code adds as in the lines grid.
// "Transfery" lists the transfer orders addressed to the document's client:
// ticking one takes its lines over into the document, unticking gives them
// back.
#pragma once
#include <windows.h>

#include <vector>

#include "database/RecordsetMaster.h"
#include "foundation/String.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSwitchWnd.h"

class CFormOrderSelect : public CFormSwitchWnd {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kTotalFieldId = 1640;

    class CFormList : public CFormRecordsetFilter {
    public:
        static constexpr int kColumnCount = 44;
        static constexpr int kCmdColumns = 75;
        static constexpr int kCmdHideUnavailable = 76;
        static constexpr int kCmdHideNotInPriceList = 77;
        static constexpr int kGroupFirst = 1111;  // the drop-downs of levels 1-4
        static constexpr int kDiscountCombo = 1074;

        CFormList();

        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        int ExchangeData(int direction) override;
        void PersistSettings(int direction) override;
        void ResetFilter() override;
        int ApplyColumnFilters(bool resort) override;
        CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
        void GetCellStyle(const wchar_t* text, int position, CellStyle* style) override;
        int BeginCellEdit(int row, int position, HWND editor) override;
        void SetCellText(int row, int position, const wchar_t* text) override;
        void ActivateCell(int row, int position, int doubleClick) override;
        void SortByColumn(int position, int mode, int sortType) override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        void* const* GetDependentTable(int kind) override;

        // The barcode entry; 1 when a line was added to.
        int OnScannedCode(const wchar_t* text);
        // The text of a descriptor column for the product the recordset stands on.
        CString CellText(CRecordset& product, int column);
        // The text and background colours of a product's row; 0 where none is given.
        void RowColours(CRecordset& product, COLORREF& text, COLORREF& background);
        // The row of the product in the list; -1 when it is not listed.
        int RowOf(const wchar_t* idProduct);
        // A new choice in a group drop-down (level 1-4; item 0 is every group).
        void ChooseGroup(int level, int item);
        void UpdateTotalField();
        bool Hierarchical() const { return m_hierarchical; }
        // IDGroup of each item of a drop-down after the first.
        const std::vector<CString>& GroupItems(int level) const { return m_groupIds[level - 1]; }
        CRecordsetMaster& Products() { return m_products; }
        int LocatedRow() const { return m_locatedRow; }

    private:
        void FillGroupCombo(int level);
        void SetupToggleButtons();
        // The product row and its line (the module's line cursor on it); false when it has no line.
        bool PositionLine(const CString& idProduct);
        bool MakeCurrent(int row);
        void RedrawAfterEdit(int row);

        CRecordsetMaster m_products;
        CString m_locateText;
        std::vector<CString> m_groupIds[4];
        CString m_parentFilter[4];  // hierarchy mode: the parent IDGroup levels 2 and 3 offer
        bool m_hierarchical = false;
        int m_locatedRow = -1;
        HWND m_total = nullptr;
        CRecordsetMaster m_priceLists;
    };

    class CFormTransfer : public CFormRecordsetFilter {
    public:
        explicit CFormTransfer(const wchar_t* idClient);

        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        void ResetFilter() override;
        CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
        void ToggleCheckCell(int row, int position) override;

        // Takes the transfer order's lines over into the open document (accept) or out of it.
        void TakeOverTransfer(const wchar_t* idOrder, bool accept);
        CRecordsetMaster& Orders() { return m_orders; }

    private:
        CString m_idClient;
        CRecordsetMaster m_orders;
    };

    explicit CFormOrderSelect(const wchar_t* idClient);
    ~CFormOrderSelect() override;

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Runs the frame modally over the main window: 1 OK, 2 back.
    INT_PTR RunModalOverMainWindow(CFormWnd* owner);

    CFormList m_list;
    CFormTransfer m_transfer;
};

// The picking list's sort, kept from one run of the frame to the next while the program runs.
struct OrderSelectSort {
    short position = -1;
    bool descending = false;
};
OrderSelectSort& RememberedOrderSelectSort();
