// CFormCatalogue: the products as HTML pages that the form writes itself
// from the user's templates in the catalogue folder (the page engine,
// CataloguePages.h) and shows in the HTML view. Above the page: a full-text
// search applied a second or two after typing stops, a chooser of the
// level-1 product groups as a drop-down tree, a box that picks a product
// user field as a flag, the page indicator with its slider, the paging
// buttons and the switches that hide products without stock or without a
// price. With an open document the links of a page add products to it.
// One instance is the catalogue of the module pane; the order lines grid
// builds another for one modal run over the main window.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <vector>

#include "database/RecordsetMaster.h"
#include "foundation/String.h"
#include "framework/FormWnd.h"
#include "orders/CataloguePages.h"

class CFormCatalogue : public CFormWnd, public ICataloguePageView {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kCmdClearSearch = 64;
    static constexpr int kCmdRecalculate = 73;
    static constexpr int kCmdHideUnavailable = 76;
    static constexpr int kCmdHideNotInPriceList = 77;
    static constexpr UINT_PTR kSearchTimer = 1;
    static constexpr int kAllGroups = -1;

    // dialogId 0: the page of the module pane; centralStock: the lines grid's, may be null (not owned).
    CFormCatalogue(int dialogId, CRecordsetMaster* centralStock);
    ~CFormCatalogue() override;

    void OnTimer(UINT_PTR id) override;
    LRESULT OnNotify(WPARAM wParam, NMHDR* header) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int ExchangeData(int direction) override;
    void PersistSettings(int direction) override;
    void* const* GetDependentTable(int kind) override;

    // The page engine's view.
    void ShowPage(const CString& path) override;
    void ShowPagePosition(int page, int pages, int tick) override;
    void AddProduct(const CString& idProduct) override;

    // Rebuilds the product list from the search text, group, flag field and order context, goes to
    // the first page and writes it.
    void ApplyFilter();
    // The product list of the filter in its page order (no page written); the number of products.
    int FilterProducts();
    // The groups under the parent (null: the top level and the group box) into the tree.
    void FillGroupTree(const CString* parent, HTREEITEM parentItem);
    // The group of a tree item's value (kAllGroups: every group); filters when it changed.
    void SelectGroup(LPARAM value);
    void ToggleGroupTree();
    // Recomputes the open document and commits what the catalogue changed.
    void Recalculate();
    // Runs the form modally over the main window; its result.
    INT_PTR RunModalOverMainWindow(CFormWnd* owner);

    CCataloguePages& Pages() { return m_pages; }
    CRecordsetMaster& Products() { return m_products; }
    const CString& GroupFilter() const { return m_groupFilter; }
    const CString& FlagField() const { return m_flagField; }
    HWND View() const { return m_mainControl; }
    HWND Tree() const { return GetDlgItem(m_hWnd, 1000); }

private:
    void PlaceSlider();
    void CreateBarControls();
    void FillFlagBox();
    void ShowToggles();
    void ToggleHideSwitch(int command);
    static LRESULT CALLBACK GroupBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR data);
    static LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                    DWORD_PTR data);

    CString m_homeTemplate;
    CString m_groupFilter;
    CString m_flagField;
    CString m_stockClient;  // the client the stock criterion asks for (it must outlive the criterion)
    int m_searchPending = 0;
    CRecordsetMaster m_products;
    CRecordsetMaster m_values;  // the flag field's value rows while the filter is built
    CCataloguePages m_pages;
    CRecordsetMaster* m_central;
    HWND m_pageIndicator = nullptr;
    HWND m_search = nullptr;
    HWND m_groupBox = nullptr;
    HWND m_flagBox = nullptr;
    int m_pageCount = 0;
    std::vector<CString> m_treeGroups;  // IDGroup of each tree item's value
    std::vector<CString> m_flagFields;  // IDField of each flag box item after the first
};

// The catalogue of the module pane.
extern CFormCatalogue g_formCatalogue;
