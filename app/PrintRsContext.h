// The table printer of a text printout: prints the rows of a recordset as a
// table of the page grid: columns as wide as their widest text (or fitted to
// the line), a row wrapped over several lines where the page is too narrow,
// the header and its rule at the top of every page the table continues on.
// The user chooses the columns, their order and the sort column on the
// columns page; their settings live under "Printing\<layout name>".
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/PrintContextText.h"
#include "database/Recordset.h"
#include "foundation/Context.h"
#include "foundation/PropertyString.h"
#include "framework/ColumnManager.h"
#include "framework/GridDescriptor.h"

class CRecordsetMaster;

class CPrintContextText::CPrintRsContext : public CObject, public IContext {
    DECLARE_CLASS_RECORD()
public:
    explicit CPrintRsContext(CPrintContextText* owner);
    ~CPrintRsContext() override;

    CString* GetSettingsPath() override;

    // Binds the table to the rows of the master and the columns of the
    // descriptor, loads the settings and measures the columns. A null
    // descriptor detaches. E_FAIL when the layout text is empty.
    [[nodiscard]] HRESULT Attach(const char* layoutName, CRecordsetMaster* master, GridDescriptor* descriptor);
    // Column widths from the captions and every row's texts; a fit width
    // other than 0 packs the columns into lines of exactly that width.
    void CalcColumnWidths(int fitWidth);
    // Orders the rows by the sort column chosen on the columns page and
    // stands on the first one.
    void Sort(int sortFlags);
    // Prints header, rule and rows from the current line on; 1 when rows
    // remain for the next page, 0 when the table is done.
    int PrintRows();
    // Where a descriptor column lands within a wrapped row; false when it is not shown.
    bool LocateColumn(int column, int* x, int* lineOffset, int* width, wchar_t* alignment);
    // The recordset that holds the column's value for the row; null for a
    // lookup whose row is missing.
    CRecordset* GetColumnRecordset(CRecordset* row, int position);
    // The base text of a cell (the print context's GetCellText).
    CString* DefaultCellText(CRecordset* recordset, CColumnManager* columns, int position);

    // The layout's alignment letter and caption of a descriptor column.
    wchar_t Alignment(int column);
    const wchar_t* Caption(int column);
    // Lines one row takes with the current widths (1 at least).
    int RowLineCount();

    bool m_detailsPending = false;
    CRecordsetMaster* m_master = nullptr;
    CColumnManager m_columns;
    CRecordset m_rows;
    CPropertyString m_layout;
    GridDescriptor* m_descriptor = nullptr;
    CPrintContextText* m_context;
    std::vector<int16_t> m_widths;  // per descriptor column
    int m_totalWidth = 0;
    int m_spacing = 1;

private:
    bool PageFull() const;
    int RightEdge() const;
    // The text a cell prints: diacritics removed, "####" off a row.
    CString CellText(int position);
};
