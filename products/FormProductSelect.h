// CFormProductSelect: the one product picker. A caller builds it on its stack
// with seven options, runs it modally over the main window and reads the
// result. The single picker lists products and ends at the first click; the
// multiple picker lists a selection file with one row per product, in which
// the user ticks products (and, with quantities, types them); the caller
// loads the products its own table holds before the run and gets the ticks
// written back into that table after OK. The filters (the client's listing,
// stock, price list, order type, groups, search text) decide what may be sold.
#pragma once
#include <vector>

#include "database/Recordset.h"
#include "database/RecordsetMaster.h"
#include "foundation/String.h"
#include "framework/FormRecordsetFilter.h"

class CFormProductSelect : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    // Fills the caller's fields of the target row from the product (the picker saves the row).
    using FillCallback = void (*)(CFormWnd* caller, CRecordset* target, CRecordset* product, CRecordset* selection);

    static constexpr int kTemplateId = 101;
    static constexpr int kMenuId = 79;
    static constexpr int kListId = 1115;
    static constexpr int kGroupComboFirst = 1111;  // levels 1-4: 1111-1114
    static constexpr int kCmdMarkAll = 69;
    static constexpr int kCmdUnmarkAll = 70;
    static constexpr int kCmdHideUnavailable = 76;
    static constexpr int kCmdHideNotInPriceList = 77;
    static constexpr int kGroupLevels = 4;

    // Columns of the selection file.
    enum SelectionColumn : int {
        kSelProduct = 1, kSelRow = 2, kSelTicked = 3, kSelQuantity = 4, kSelVat = 5, kSelGroup1 = 6, kSelUnit = 10,
    };
    static constexpr int kSelectionGroupWidth = 10;

    // idClient is referred to, not copied: it must outlive the picker. idStock is copied.
    CFormProductSelect(const wchar_t* idClient, int single, const wchar_t* idStock, int toggles, int withQuantity,
                       int includeServices, int category);
    ~CFormProductSelect() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int ExchangeData(int direction) override;
    void PersistSettings(int direction) override;
    void ActivateCell(int row, int position, int doubleClick) override;
    int BeginCellEdit(int row, int position, HWND editor) override;
    void SetCellText(int row, int position, const wchar_t* text) override;
    void ResetFilter() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void GetCellStyle(const wchar_t* text, int position, CellStyle* style) override;
    int ApplyColumnFilters(bool resort) override;
    void SortByColumn(int position, int mode, int sortType) override;
    void ForgetSortedSource() override;
    int BuildSortedWhole(int slot, int position, bool descending) override;

    // Multiple pickers, before the run: one selection row per product the filters allow, ticked
    // (with the quantity of quantityColumn unless it is -1) when the caller's recordset holds it
    // in keyColumn.
    void LoadSelection(CRecordset* callerRows, int keyColumn, int quantityColumn, int serialQuantity);
    // 1 OK, 2 Cancel, over the main window's rectangle with parent as the owner when there is no main window.
    INT_PTR RunModalOverMainWindowFor(CFormWnd* parent);
    // Multiple pickers, after OK: rows of unticked products go, ticked products get a row (or,
    // with quantities, their row filled again) through the callback. Products are found by IDProduct.
    void ApplySelection(CFormWnd* caller, FillCallback fill, CRecordsetMaster* target, int keyColumn);
    // The same over the rows of the current price list; a kept row is never filled again.
    void ApplySelectionToPriceList(CFormWnd* caller);

    // What a choice in a group combo does: selects the group of the level (empty: all) and, in
    // hierarchical mode, narrows the next level's groups to its sub-groups.
    void SelectGroup(int level, const wchar_t* idGroup);
    // Decides once per run which levels filter Group1 (hierarchical groups: the second group
    // table is empty) and fills the level recordsets accordingly.
    void SetupGroupLevels();
    // The product column a level (1-4) filters.
    int LevelColumn(int level) const;
    // The groups a level's combo offers, in order (IDGroup of each).
    CRecordsetMaster& LevelGroups(int level) { return m_groups[level - 1]; }
    bool IsHierarchical(int level) const { return level >= 2 && level <= 3 && m_hierarchical[level - 2]; }

    CRecordsetMaster& Products() { return m_products; }
    CRecordsetMaster& Selection() { return m_selection; }
    bool IsSingle() const { return m_single != 0; }

    // Search inputs, set before the run: a wildcard pattern on a product column, and the
    // row the single picker selects and scrolls to.
    int m_searchColumn = -1;
    CString m_searchText;
    CString m_locateText;
    CString m_preselectedGroup[kGroupLevels];
    int m_chosenRow = -1;

private:
    void AddToggleCriteria(CRecordsetMaster& master, int column);
    // The single picker's criteria of the chosen groups, deepest level first; primary unless primarySet.
    void AddGroupCriteria(bool primarySet);
    bool AnyGroupChosen() const;
    // Keeps rows (sorted by position) as the single picker's sorted whole before its groups.
    void KeepUngrouped(const int32_t* rows, int count, int position, bool descending);
    void FillGroupCombo(int level);
    void OnGroupComboChange(int level);
    void RestartFilterTimer();
    void MarkAll(bool tick);
    void Locate();
    void ChooseRow(int row);
    void SetupToggleButtons();
    // Stands m_productRow's master on the product; false when it is gone.
    bool PositionProduct(const CString& idProduct);
    void CaptionColumns();
    void RestrictStocks();
    // The descriptor column shown at a list position; -1 none.
    int DescriptorColumn(int position) const;

    const wchar_t* m_idClient;
    int m_single;
    CString m_idStock;
    int m_toggles;
    int m_withQuantity;
    int m_includeServices;
    int m_category;
    int m_serialQuantity;

    CRecordsetMaster m_products;
    CRecordset m_productRow;
    CRecordsetMaster m_selection;
    CRecordsetMaster m_groups[kGroupLevels];
    CString m_selectedGroup[kGroupLevels];
    bool m_hierarchical[2] = {};  // levels 2 and 3 filter Group1
    CRecordsetMaster m_mainStock;
    CRecordsetMaster m_mobileStock;
    bool m_groupsReady = false;
    bool m_stocksReady = false;
    bool m_sourcePassedFixed = false;  // the list is built from rows that passed the fixed criteria
    // The single picker's sorted whole before its groups (listing, switches, search, category), kept
    // so that choosing a group tests only the group on its rows.
    struct Ungrouped {
        bool valid = false;
        int position = -1;
        bool descending = false;
        std::vector<int32_t> rows;
    } m_ungrouped;
    bool m_leaveOutGroups = false;  // ResetFilter installs no group criteria
    std::vector<CString> m_comboIds[kGroupLevels];  // IDGroup of each combo item after the first

public:
    int m_locatedRow = -1;  // the row the locate text found; -1 none
};
