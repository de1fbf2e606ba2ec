// CFormRecordsetFilter: the list form. A grid form whose list is an
// owner-data, owner-drawn report over a recordset master: the rows are the
// master's sort slot, filters typed into a row of combo boxes over the header
// become criteria of the master, a header click sorts, nine keypad buttons
// jump to the rows beginning with a letter, rows are added, deleted, edited
// in place, opened in a detail form or exported as CSV text. Each cell text
// is made when the row is drawn, through the form's own cursor, so drawing
// never moves the master. Nearly every list of the program derives from it.
#pragma once
#include <windows.h>

#include <vector>

#include "database/Recordset.h"
#include "database/RecordsetMaster.h"
#include "framework/CsvExport.h"
#include "framework/FormGrid.h"
#include "framework/KeypadSearch.h"
#include "framework/ListFilterResults.h"
#include "framework/ListFilterRow.h"
#include "framework/ListKeypad.h"
#include "platform/ScopedWin.h"

class CFormRecordsetFilter : public CFormGrid, public ICsvSource, public IKeypadRows {
    DECLARE_CLASS_RECORD()
public:
    // Run-time columns over an in-memory table (DynamicReportContext.h).
    class CDynamicReportContext;

    // How a cell is drawn.
    struct CellStyle {
        COLORREF background = 0;  // 0: none
        COLORREF text = 0;
        HFONT font = nullptr;
    };

    // Commands.
    static constexpr int kCmdAdd = 61;
    static constexpr int kCmdDelete = 62;
    static constexpr int kCmdFilter = 63;
    static constexpr int kCmdClearFilter = 64;
    static constexpr int kCmdExport = 73;
    static constexpr int kCmdOpenDetail = 90;
    static constexpr int kFirstFilterCombo = CListFilterRow::kFirstId;  // combo of list position i: 32 + i
    static constexpr int kMaxFilterCombos = CListFilterRow::kMaxCombos;
    // Timers: typed filter text (after a pause), a picked one (at once).
    static constexpr UINT_PTR kTimerTypedFilter = 1;
    static constexpr UINT_PTR kTimerPickedFilter = 2;
    static constexpr UINT kTypedFilterDelayMs = 1800;
    // Deferred single and double clicks on a cell (row, position).
    static constexpr UINT kMsgCellClick = WM_USER + 300;
    static constexpr UINT kMsgCellDoubleClick = WM_USER + 301;
    // Mode bits.
    static constexpr unsigned kModeRowsOpenDetail = 0x4000;
    static constexpr unsigned kModeNewRowOpensDetail = 0x8000;
    static constexpr unsigned kModeLeaveDropsView = 0x200000;
    static constexpr unsigned kModeSorted = 0x400000;
    static constexpr unsigned kModeDescending = 0x800000;
    static constexpr unsigned kModeFilterBuilt = 0x1000000;
    static constexpr unsigned kModeFilterShown = 0x2000000;
    // Style bits.
    static constexpr unsigned kStyleNoKeypad = 0x800;
    static constexpr unsigned kStyleHeaderSorts = 0x800000;
    // Sorting modes.
    enum { kSortAscending = 0, kSortDescending = 1, kSortToggle = 2 };
    // Cell check states (state-image indexes).
    enum { kCheckNone = 0, kCheckOff = 1, kCheckOn = 2, kCheckInactive = 3 };

    CFormRecordsetFilter(GridDescriptor* descriptor, CRecordsetMaster* master, CDatabaseFile* cursorTable = nullptr,
                         CFormWnd* detailForm = nullptr);
    ~CFormRecordsetFilter() override;

    // CFormWnd and CFormGrid slots.
    void OnTimer(UINT_PTR id) override;
    LRESULT OnNotify(WPARAM wParam, NMHDR* header) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnInitMenuPopup(HMENU menu, UINT index) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Destroy() override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    void Layout(int x, int y, int width, int height) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int Deactivate(CFormWnd* next) override;
    int ExchangeData(int direction) override;
    void EnableControls(int enable) override;
    int EnumDependents(int kind, void** out, int extra) override;
    LRESULT FilterEditChar(HWND editor, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnListMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam) override;
    int BeginCellEdit(int row, int position, HWND editor) override;
    void ActivateCell(int row, int position, int doubleClick) override;
    void OpenDetailForm(int row) override;
    // flags bit 0: through the own cursor (drawing), else the master. "####" for a row that is not there.
    CString* GetCellText(int row, int position, int flags) override;
    void SetCellDateTime(int row, int position, const CDateTime& value) override;
    void SetCellText(int row, int position, const wchar_t* text) override;
    void ReportRefusedCell(const wchar_t* text);
    int GetRowCount() override;
    int GetCellCheckState(int row, int position) override;

    // The list form's own slots.
    // Removes every criterion; list forms put their fixed criteria here.
    virtual void ResetFilter();
    // DrawText alignment of a position: DT_RIGHT or DT_LEFT.
    virtual int GetColumnKind(int position);
    // The recordset a position's values come from: a lookup column's table recordset, else the given one.
    virtual CRecordset* GetColumnRecordset(CRecordset* recordset, int position);
    // The text of a cell: recordset stands on the list row, value on the row holding the value (or null).
    virtual CString FormatCellText(CRecordset* recordset, CRecordset* value, int position);
    virtual void ToggleCheckCell(int row, int position);
    virtual int CreateKeypadButtons();
    virtual void RemoveKeypadButtons();
    // Called after a row was added; list forms fill its keys.
    virtual void InitNewRecord() {}
    // Positions the recordset on list row n of the form's view (appended rows after the view's rows).
    virtual bool MoveToRow(CRecordset* recordset, int row);
    virtual void GetCellStyle(const wchar_t* text, int position, CellStyle* style);
    virtual void OpenColumnLink(int row, int position);
    // Rebuilds the view from the filters; sorts it again when asked and a sort position is set. The row count.
    virtual int ApplyColumnFilters(bool resort);
    // mode: kSortAscending, kSortDescending or kSortToggle; sortType -1: the column's own.
    virtual void SortByColumn(int position, int mode, int sortType);
    // A computed column's value of the row as a number to sort by; false (the default): the column
    // sorts by the text it shows.
    virtual bool ComputedSortNumber(CRecordset* row, int position, double* value) {
        (void)row;
        (void)position;
        (void)value;
        return false;
    }

    // The recordset holding a position's value for the row the recordset stands on (null: none).
    CRecordset* GetLookupRecordset(CRecordset* recordset, int position);
    // The same by descriptor column; for a lookup column always the entry's recordset.
    CRecordset* GetLookupRecordsetByColumn(CRecordset* recordset, int column);

    void ShowFilterRow(bool show);
    // Enter in a filter combo filters at once; Esc empties that combo and filters.
    void OnFilterComboKey(int position, UINT key);
    void ClearColumnFilters(bool show);
    void KeypadSearch(wchar_t letter);
    void AddNewRow(bool stay);
    void DeleteRows(int row);
    HWND FilterCombo(int position) const;
    bool ExportCsv();
    // Runs the list as a modal chooser over the main window: 1 OK (the master stands on the
    // chosen row), 2 Cancel.
    INT_PTR RunModalOverMainWindow();
    // The first row from start on (round to the top again when wrap) whose text in the sorted
    // column (unsorted: the first) begins with typed, letter case ignored; -1 when none.
    int FindRowStartingWith(const wchar_t* typed, int start, bool wrap);
    // A text too wide for its cell: the fit characters but one (at least one), then dots up to fit + 2.
    static CString CutCellText(const wchar_t* text, int fit);

    // ICsvSource and IKeypadRows.
    int CsvColumnCount() override;
    CString CsvCaption(int position) override;
    int CsvRowCount() override;
    CString CsvCellText(int row, int position) override;
    CString KeypadRowText(int row) override;

    CRecordsetMaster* Master() const { return m_master; }
    CRecordset& Cursor() { return m_cursor; }
    bool HasKeypad() const { return m_keypad.IsShown(); }

protected:
    void OnFilterComboCommand(int position, int code, HWND combo);
    void FillFilterDropDown(int position, HWND combo);
    // Lays the filter row over the header.
    void PlaceFilterCombos();
    void DrawRow(const DRAWITEMSTRUCT* item);
    void DrawCell(HDC dc, int row, int position, const RECT& cell, bool selected);
    void DeleteRow(int row);
    void SetItemCount(int count);
    void SelectOnly(int row);
    // Selects, shows and focuses the first row whose column, read through cursor, holds exactly
    // text (a scanned code's product, say); the row, or -1 when none does.
    int SelectRowHolding(CRecordset& cursor, int column, const wchar_t* text);
    std::vector<int> SelectedRows() const;
    HFONT ListFont() const;
    HFONT LinkFont();
    // Rows between the anchor and the row under the point become the selection.
    void DragSelect(LPARAM point);

    // Orders a built slot of the master by a position's values.
    void SortSlotByPosition(int slot, int position, bool descending, int sortType);
    // Orders a built slot by the numbers the form gives for a computed position, each read once;
    // false (nothing changed) when the form gives none or the slot holds appended rows.
    bool SortSlotByNumbers(int slot, int position, bool descending);
    // The slot that keeps the whole view (fixed criteria only) sorted by the sort position,
    // so that typing a filter only picks rows from it in order; -1 when it must be built.
    int SortedSourceSlot();
    // The slot kept for the sorted whole: the last one that is neither the view's nor its source's.
    int SpareSlot() const;
    virtual void ForgetSortedSource() {
        m_sortedSource.valid = false;
        m_filterResults.Clear();
    }
    // Builds the sorted whole into a slot: the rows of the source slot that pass the fixed criteria,
    // sorted by a position. The number of rows, or -1. Forms that can keep part of the work between
    // two builds do it here.
    virtual int BuildSortedWhole(int slot, int position, bool descending);

    struct SortedSource {
        bool valid = false;
        int slot = -1;
        int position = -1;
        bool descending = false;
        const int32_t* positions = nullptr;  // the slot's rows when built: a rebuild by others shows
        int count = 0;
    } m_sortedSource;
    // The rows the last filters took from the sorted whole; they hold while it does.
    CListFilterResults m_filterResults;

    CRecordset m_cursor;  // the list's own cursor, for drawing and styling
    CRecordsetMaster* m_master = nullptr;
    // The slot the view's rows are picked from (natural order: -1); a form that keeps a narrower
    // source of its own sets it before each apply.
    void SetSourceSlot(int slot) { m_sourceSlot = static_cast<short>(slot); }

private:
    CListFilterRow m_filterRow;
    CListKeypad m_keypad;
    int m_dragAnchor = -1;  // the row a drag selection started on; -1: none
    ScopedGdiObject m_linkFont;  // the list's font underlined, for link columns
    HFONT m_linkFontBase = nullptr;
    short m_sortSlot = 0;     // the master's slot the list shows
    short m_sourceSlot = -1;  // the slot the view's rows are picked from
};

// The hook by which the framework reads the configuration file's value for a form
// (the administrator's switch that makes OK discard); false when there is none.
using FormConfigLookup = bool (*)(const char* formName, CString* value);
extern FormConfigLookup g_pfnFormConfigValue;

// Closing and stepping helpers of detail and list forms. how: 0 or 1 OK, 2 Cancel.
// 1 when the form was closed, 0 when anything refused (it stays open with its changes).
int CloseDetailForm(CFormWnd* form, int how);
int CloseListForm(CFormRecordsetFilter* form, int how);
int CommitListChanges(int mode, CFormRecordsetFilter* form, CRecordsetMaster* master);
// mode 0 discards, 1 saves, any other value is the string id of a Yes/No/Cancel question.
// A table that cannot be saved is reported with its path and stops the save: 0.
int CommitDependentChanges(int mode, CFormWnd* form, CRecordsetMaster* master);
// letter "A" first, "B" previous, "C" next, "D" last.
void MoveDetailRecord(CFormWnd* form, CRecordset* recordset, wchar_t letter);
