// CColumnManager: the per-user column model of a grid or of a printed table.
// Which descriptor columns are shown and in which order, their captions and
// widths (the column list "width;caption;..."), the sort column and the keypad choice,
// kept in the owning context's settings "ColOrder", "ColCount", "ColNames",
// "UseNButtons", "SortColumn" (the list widths in "Cols").
//
// Position p of the list (0 = leftmost) shows descriptor column order[p];
// without an order, position p shows column p; a negative position -c names
// column c directly. The descriptor's default order is never written: a change
// is always made in a private copy.
#pragma once
#include <windows.h>

#include <vector>

#include "foundation/Context.h"
#include "foundation/PropertyString.h"
#include "foundation/String.h"
#include "framework/GridDescriptor.h"

class CFormGrid;

class CColumnManager {
public:
    // The page on which the user edits the model (list and print variants).
    class CPropertyPage;

    CColumnManager(GridDescriptor* descriptor = nullptr, IContext* owner = nullptr);
    ~CColumnManager();
    CColumnManager(const CColumnManager&) = delete;
    CColumnManager& operator=(const CColumnManager&) = delete;

    // With a descriptor: keeps a private order, else takes the default order
    // (or the identity of all columns). Null frees the private order.
    void SetDescriptor(GridDescriptor* descriptor);
    // 0: load from the owner's settings; 1: store.
    void PersistSettings(int store);

    // Position of a shown column; -1 when hidden.
    int FindPosition(int column) const;
    // The descriptor column at a position (negative: -column).
    int PositionToColumn(int position) const;
    // The column entry at the position; an out-of-range position gives column 0.
    GridColumn* GetColumn(int position) const;
    // Pairs of width and caption per descriptor column: "ColNames" when it holds
    // exactly one pair per column, else the descriptor's default. A temporary.
    CPropertyString* GetColumnSpec() const;
    // The caption of a descriptor column in the spec ("" when missing).
    static const wchar_t* SpecCaption(CPropertyString* spec, int column);
    static int SpecWidth(CPropertyString* spec, int column);

    // Order editing; each first makes the order private.
    void ResizeOrder(int n);
    void InsertColumnAt(int position, int column);
    void RemovePosition(int position);
    void SetOrder(const std::vector<unsigned char>& columns);
    // Back to the default order (no private copy).
    void DropPrivateOrder();
    bool HasPrivateOrder() const { return m_ownsOrder; }

    // The list view side (the grid's list; kept apart in FormGridColumns.cpp).
    void SyncWithListView(CFormGrid* form, int save);
    void InsertListColumn(CFormGrid* form, int position, CPropertyString* spec);
    void ShowColumnMenu(CFormGrid* form, POINT point, int headerIndex);

    // Settings below the owner's settings path (the path without the program key).
    CString SettingsPath() const;
    bool ReadIntSetting(const wchar_t* key, int& out) const;
    void WriteIntSetting(const wchar_t* key, int value) const;
    void DeleteSetting(const wchar_t* key) const;
    void SaveColumnNames(const wchar_t* spec) const;

    GridDescriptor* m_descriptor = nullptr;
    const unsigned char* m_order = nullptr;  // the descriptor's default order or a private copy; null: identity
    IContext* m_owner = nullptr;
    int m_count = 0;
    int m_sortColumn = -1;
    int m_useNButtons = 0;

private:
    bool m_ownsOrder = false;
    void MakePrivate();
    void FreePrivate();
};

// Length of a default order (bytes before the end mark).
int DefaultOrderLength(const unsigned char* order);
