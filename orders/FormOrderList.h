// CFormOrderList: the order documents over the shared order-header cursor,
// all of them (the multi list of the main pane) or one client's (a single
// list). It starts new documents (with a visit of their own when the
// settings ask for one), copies the selected ones and opens a document in
// the order document form, editable or read-only as the list's edit mode
// says. The only-one-open-document rule that every road to a new or retyped
// document passes lives here too.
#pragma once
#include <windows.h>

#include "foundation/String.h"
#include "framework/FormRecordsetFilter.h"

class CFormOrderList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    // Columns of the column definition that the list computes.
    enum : int {
        kColumnTotalBase = 25, kColumnTotal = 26, kColumnSent = 28, kColumnFirstUserField = 30,
        kColumnLastUserField = 39, kColumnCount = 40,
    };

    // style is added to the form's style; single limits the list to the client given by SetClient.
    CFormOrderList(unsigned style, int single, int editMode);

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    void ResetFilter() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void GetCellStyle(const wchar_t* text, int position, CellStyle* style) override;
    int ApplyColumnFilters(bool resort) override;
    void SortByColumn(int position, int mode, int sortType) override;
    // The two totals sort as the numbers they are.
    bool ComputedSortNumber(CRecordset* row, int position, double* value) override;
    void OpenDetailForm(int row) override;
    void* const* GetDependentTable(int kind) override;

    // The document context of the list: all three empty clears it. The module takes it at once.
    void SetClient(const wchar_t* idVisit, const wchar_t* idClient, const wchar_t* idParent);
    // Creates a new document for the client and opens it; false when nothing was created.
    bool CreateDocument(const wchar_t* idClient, const wchar_t* idParent);

    const CString& ClientFilter() const { return m_idClient; }
    const CString& NewDocumentVisit() const { return m_idVisitNew; }
    int EditMode() const { return m_editMode; }
    void SetEditMode(int mode) { m_editMode = mode; }

private:
    // Commits what is pending and empties the view; false when the commit was refused.
    bool CommitPending();
    void CopySelected();
    void NewDocument();
    void OnScannedCode(const wchar_t* code);
    // The column of the definition that a list position shows; -1 when none.
    int SpecColumn(int position);
    // Captions 30-39 become the order user fields' names.
    void NameUserFieldColumns();

    CString m_idVisit;     // the visit of the context
    CString m_idVisitNew;  // the visit new documents join
    CString m_idClient;
    CString m_idParent;
    int m_editMode;
    int m_single;
};

// The editable multi list of the main pane (and of the client forms) and the read-only one of the
// report pane.
extern CFormOrderList g_formOrderList;
extern CFormOrderList g_formOrderListReadOnly;

class IOrderListLink;
// The link the client forms reach the editable order list through (registered at start-up).
IOrderListLink& OrderListLinkOfForms();

// The column table of the order lists (the 40 columns of the column definition string).
GridColumn* OrderListColumns();

// The text of a computed cell of the order list's column definition for the header row the
// recordset stands on; empty for the other columns.
CString OrderListCellText(CRecordset& header, int column);
// The number of the totals columns (25, 26) for the header row; false for the other columns.
bool OrderListCellNumber(CRecordset& header, int column, double* number);

// The only-one-open-document rule. mode 0: a new document of the type; 1: the current document
// (idOrder) changes to the type. True when refused: string 1668 was shown over the window.
bool CheckOnlyOneOpenDocument(const wchar_t* idOrder, const wchar_t* orderType, HWND window, int mode);
