// The page on which the user chooses a column model's shown columns and their
// order and, in the list variant, how typed filters match and whether the
// keypad buttons show, or in the print variant the column a printout is
// sorted by. It edits the CColumnManager its page descriptor names.
#pragma once
#include <windows.h>

#include "framework/ColumnManager.h"
#include "framework/CtlListView.h"
#include "framework/FormWnd.h"

class CColumnManager::CPropertyPage : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kListTemplate = 105;
    static constexpr int kPrintTemplate = 106;
    static constexpr int kIdUseNButtons = 1000;
    static constexpr int kIdSortCombo = 1001;
    static constexpr int kIdColumns = 1002;
    static constexpr int kIdContext = 1003;
    static constexpr int kIdMoveUp = 1004;
    static constexpr int kIdMoveDown = 1005;
    static constexpr int kIdFilterAnywhere = 1006;  // "0"; 1007 "1", 1008 "2"
    static constexpr int kStringNoSort = 87;

    explicit CPropertyPage(int variant);

    static CFormWnd* NewListPage();
    static CFormWnd* NewPrintPage();

    LRESULT OnNotify(WPARAM wParam, NMHDR* header) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    void Layout(int x, int y, int width, int height) override;
    int ExchangeData(int direction) override;
    void PersistSettings(int direction) override;

    CColumnManager* Manager() const { return m_manager; }

    CtlListView m_list;
    HWND m_columnList = nullptr;
    int m_buttonGap = 0;    // between the column list and the move buttons
    int m_rightMargin = 0;  // between the move buttons and the page's right edge
    int m_variant;          // 0 list page, 1 print page
    int m_filling = 0;      // set while the page fills its controls
    wchar_t m_filterType = L'0';
    CColumnManager* m_manager = nullptr;

private:
    void MoveSelected(int step);
    void AddSortChoice(int column, const wchar_t* caption);
};
