// CFormGrid: a form built around one list view whose columns a grid
// descriptor describes. It owns the user's column model (CColumnManager) and
// offers the column menu on the header, the column manager dialog, in-place
// editing of cells with one editor shared by all grids, keyboard movement
// from cell to cell, and the activation of a row (its detail form). List
// forms derive from it and bind the list to a recordset; other grids fill
// their list themselves.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "foundation/DateTime.h"
#include "foundation/String.h"
#include "framework/ColumnManager.h"
#include "framework/CtlListView.h"
#include "framework/FormWnd.h"
#include "framework/GridDescriptor.h"
#include "framework/PropertyFrame.h"

class CFormGrid : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    // One list column as the list reports it.
    class CColumnInfo : public CObject {
    public:
        CString caption;
        int width = 0;
        int format = 0;
    };

    static constexpr int kCmdColumnManager = 4077;
    static constexpr int kCmdProperties = 75;
    static constexpr int kCmdFirstColumn = 40;   // column menu: 40 + descriptor column
    static constexpr int kColumnMenuId = 80;
    static constexpr int kContextMenuId = 88;
    static constexpr UINT kMsgKeypadMode = WM_USER + 100;
    // Bits 12-13 of the mode: how editable cells start editing.
    static constexpr unsigned kModeEditMask = 0x3000;
    static constexpr unsigned kModeEditSingleClick = 0x1000;
    static constexpr unsigned kModeEditDoubleClick = 0x2000;
    // Bits 16-17 of the mode: which click opens the detail form.
    static constexpr unsigned kModeOpenSingleClick = 0x10000;
    static constexpr unsigned kModeOpenDoubleClick = 0x20000;
    // Bits 12-19 of the mode: how clicks edit cells and open rows, and which rows open the detail form.
    static constexpr unsigned kModeClickMask = 0xFF000;

    CFormGrid(GridDescriptor* descriptor, CFormWnd* detailForm = nullptr);
    ~CFormGrid() override;

    // CFormWnd slots the grid overrides.
    LRESULT OnNotify(WPARAM wParam, NMHDR* header) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Destroy() override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int Deactivate(CFormWnd* next) override;
    void EnableControls(int enable) override;
    int EnumDependents(int kind, void** out, int extra) override;

    // The grid's own slots.
    // Non-zero swallows the message the cell editor was about to get.
    virtual LRESULT FilterEditChar(HWND editor, UINT message, WPARAM wParam, LPARAM lParam);
    // Sees the list's messages first; non-zero skips the grid's handling.
    virtual LRESULT OnListMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
    // 1 when the editor (null: the descriptor's edit control) is open on the cell.
    virtual int BeginCellEdit(int row, int position, HWND editor);
    virtual void ActivateCell(int row, int position, int doubleClick);
    virtual void OpenDetailForm(int row);
    // A temporary copy of the cell text (at most 128 characters).
    virtual CString* GetCellText(int row, int position, int flags);
    virtual void SetCellDateTime(int row, int position, const CDateTime& value);
    virtual void SetCellText(int row, int position, const wchar_t* text);
    virtual int GetRowCount();
    // State image of a check column: 0 none, 1 unchecked, 2 checked.
    virtual int GetCellCheckState(int row, int position);
    // menu 0: the grid's context menu; negative: none.
    virtual void ShowContextMenu(POINT point, int menu);

    // Attaches the descriptor's list (or detaches with null).
    void AttachList(GridDescriptor* descriptor);
    // Opens the column manager on the page (0: the first); 1 when it ended with OK.
    INT_PTR RunColumnManager(int page);
    void SetSortMark(int position, bool descending);
    void ClearSelection();
    // A temporary: caption, width and format of the list column at the position.
    CColumnInfo* GetColumnInfo(int position);
    void SaveColumnNames(const wchar_t* spec);
    void ResetSavedWidths();
    // Ends an open cell editor of this grid.
    void EndCellEdit(bool commit);
    // Moves the current cell by the key (VK_TAB, VK_LEFT, VK_UP, ...).
    void MoveCell(UINT key, bool control);
    // The settings path of the form as the list's width store takes it.
    CString WidthsPath();
    // Where a menu asked for from the keyboard opens, in screen coordinates: below the
    // selected row when it is in sight, else at the top of the rows.
    static POINT KeyboardMenuPoint(HWND list);

    // The column page made for this grid's property frame.
    static CFormWnd* NewListPage();

    int m_firstPage = 0;
    GridDescriptor* m_descriptor = nullptr;
    CFormWnd* m_detailForm = nullptr;
    CColumnManager m_columns;
    CtlListView m_list;
    int m_menuTracking = 0;
    WNDPROC m_listProc = nullptr;  // the list's procedure before the grid's
    PageDescriptor m_pageDescriptor = {};

    // The one cell editor of all grids.
    struct CellEditorState {
        HWND editor = nullptr;
        int row = -1;
        int position = -1;
        CFormGrid* grid = nullptr;
        bool dropDownOpen = false;
        int keypadNumeric = 0;
        POINT pressed = {-1, -1};
        HBRUSH yellowBrush = nullptr;
    };
    static CellEditorState s_cell;
};

// The grid that owns a window (a form's window or a control in it); null when none.
CFormGrid* GridOfWindow(HWND window);
