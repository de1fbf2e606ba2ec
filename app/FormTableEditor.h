// CFormTableEditor: a maintenance grid over every column of one table, in
// which an administrator views, filters, adds, deletes, edits and exports
// rows directly. It knows nothing of the table's meaning: its columns are
// the table's fields in order, headed by their names. Each table keeps its
// own column layout and filters (settings under "TableEditor\<code>").
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "database/RecordsetMaster.h"
#include "framework/FormRecordsetFilter.h"

class CFormTableEditor : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    explicit CFormTableEditor(CDatabaseFile* table);
    ~CFormTableEditor() override;

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    CString* GetSettingsPath() override;

    const std::wstring& Code() const { return m_code; }
    // "40;<field>;" for every field of the table.
    CString ColumnSpec() const;

private:
    // The grid's descriptor and its columns, one per field. It is made before
    // the base that keeps a pointer to it, handed in through the constructor
    // below, and outlives the base's use of it.
    struct Layout {
        std::vector<GridColumn> columns;
        GridDescriptor descriptor;
    };
    CFormTableEditor(CDatabaseFile* table, std::unique_ptr<Layout> layout);

    std::unique_ptr<Layout> m_layout;
    CRecordsetMaster m_tableMaster;
    std::wstring m_code;
    std::string m_contextCode;  // the code as the context name
};
