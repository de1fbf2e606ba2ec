// CFormUserField: the page entity detail forms insert when the shown row has
// user-defined fields. One line per field with its caption, value and
// comment; the value is edited in place by the field's type (text, number,
// choice, date, time, check box) or through the client chooser or product
// picker; read-only references open the referenced record. Changes go to the
// binding and are written at once while the entity row is the bound one.
#pragma once
#include "app/ModUserField.h"
#include "framework/FormRecordsetFilter.h"

class CFormSwitchWnd;

class CFormUserField : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kValueColumn = 1;  // descriptor column of the value
    static constexpr int kOrderColumn = 3;

    explicit CFormUserField(CModUserField* binding);
    ~CFormUserField() override;

    // Shown by an entity detail form for its current row: the page is inserted (with the caption,
    // string 199 when none) when fields apply and removed when none do. True when fields apply.
    bool UpdatePage(CFormSwitchWnd* switchForm, int order, const wchar_t* idKeyList, const wchar_t* caption);

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    void SetModeFlags(unsigned value, unsigned mask) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    int Validate() override;
    int BeginCellEdit(int row, int position, HWND editor) override;
    void SetCellDateTime(int row, int position, const CDateTime& value) override;
    void SetCellText(int row, int position, const wchar_t* text) override;
    void ResetFilter() override;
    int ApplyColumnFilters(bool resort) override;
    CRecordset* GetColumnRecordset(CRecordset* recordset, int position) override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void ToggleCheckCell(int row, int position) override;
    void OpenColumnLink(int row, int position) override;

    CModUserField* Binding() const { return m_binding; }
    // Set: leaving the page checks the mandatory fields.
    int m_validate = 1;

private:
    bool IsValueColumn(int position);
    // The master on the row, and the row's field; false when there is none.
    bool PositionRow(int row, CString& idField);
    void SetValueKind(wchar_t type);
    void StoreValue(const wchar_t* idField, const CString& value);
    void EnsureAttached();

    GridColumn m_columnDefs[4];
    GridDescriptor m_gridDescriptor;
    CRecordsetMaster m_definitions;
    CModUserField* m_binding;
    CString m_rememberedRow;  // ROWID of the entity row to find again after a linked form
};
