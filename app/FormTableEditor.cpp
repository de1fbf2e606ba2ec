#include "app/FormTableEditor.h"

#include "app/CommandBarButtons.h"
#include "database/DatabaseFile.h"
#include "database/TableDefinition.h"
#include "foundation/Context.h"
#include "resources/GridIds.h"
#include "resources/ListFormIds.h"

DEFINE_CLASS_RECORD(CFormTableEditor, CFormRecordsetFilter);

namespace {

constexpr unsigned kEditorStyle = 0x98FA000;
// Own images 1 to 4 (add, delete, filter row, clear filters) and 13 (export),
// separators before the third and the fifth button.
constexpr unsigned kButtons = 0x201E;
constexpr unsigned kSeparators = 0x14;

int FieldCount(const CDatabaseFile* table) {
    const TABLE_DEFINITION* definition = table ? table->Definition() : nullptr;
    return definition ? definition->fieldCount : 0;
}

// One text column per field, in field order; the descriptor points at the columns.
GridDescriptor* FillLayout(CDatabaseFile* table, std::vector<GridColumn>& columns, GridDescriptor& descriptor) {
    const int count = FieldCount(table);
    columns.assign(static_cast<size_t>(count > 0 ? count : 1), GridColumn{});
    for (int i = 0; i < count; ++i) {
        columns[static_cast<size_t>(i)].field = static_cast<uint16_t>(i);
        columns[static_cast<size_t>(i)].flags = GridColumn::kKindEditText;
    }
    descriptor = GridDescriptor{0, static_cast<short>(count), columns.data(), nullptr, kEditorStyle, IDD_LIST_FORM,
                                IDM_BACK_OK_BAR, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 0, 0};
    return &descriptor;
}

// Cells edit on a single click and a single click opens a row: the grid's
// click and detail bits of the mode are replaced by these.
constexpr unsigned kEditorClickMode = CFormGrid::kModeEditSingleClick | CFormGrid::kModeOpenSingleClick;

}  // namespace

CFormTableEditor::CFormTableEditor(CDatabaseFile* table) : CFormTableEditor(table, std::make_unique<Layout>()) {}

CFormTableEditor::CFormTableEditor(CDatabaseFile* table, std::unique_ptr<Layout> layout)
    : CFormRecordsetFilter(FillLayout(table, layout->columns, layout->descriptor), nullptr),
      m_layout(std::move(layout)),
      m_tableMaster(table) {
    StampClassRecord();
    m_master = &m_tableMaster;
    m_cursor.Attach(&m_tableMaster, table);
    const TABLE_DEFINITION* definition = table ? table->Definition() : nullptr;
    if (definition && definition->code) m_code = definition->code;
    m_contextCode.assign(m_code.begin(), m_code.end());  // codes are ASCII
    m_contextName = m_contextCode.c_str();
    m_mode = (m_mode & ~CFormGrid::kModeClickMask) | kEditorClickMode;
}

CFormTableEditor::~CFormTableEditor() {
    if (m_hWnd) Destroy();
    // The layout goes before the bases: they must not look at it after this.
    m_descriptor = nullptr;
    m_columns.m_descriptor = nullptr;
}

CString CFormTableEditor::ColumnSpec() const {
    CString spec;
    CDatabaseFile* table = m_tableMaster.Table();
    const int count = FieldCount(table);
    // DBF tables name their fields; a table of another kind numbers them.
    const bool named = table && table->IsKindOf("CDatabaseFileDBF");
    for (int i = 0; i < count; ++i) {
        spec.AppendText(L"40;");
        wchar_t name[40] = {};
        const auto* field = named ? reinterpret_cast<const FIELD_DESCRIPTOR*>(
                                        table->GetFieldInfo(i, CDatabaseFile::kInfoDescriptor))
                                  : nullptr;
        if (field && field->name[0]) {
            for (int c = 0; c < 32 && field->name[c]; ++c) name[c] = static_cast<unsigned char>(field->name[c]);
        } else {
            swprintf(name, 40, L"F%d", i);
        }
        spec.AppendText(name);
        spec.AppendChar(L';');
    }
    return spec;
}

INT_PTR CFormTableEditor::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    // The headers are the field names: stored as the grid's column names so
    // the column model finds them, unless the user's own names fit the table.
    CPropertyString* names = m_columns.GetColumnSpec();
    if (!names || names->GetCount() != 2 * FieldCount(m_tableMaster.Table())) SaveColumnNames(ColumnSpec().Text());
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    return result;
}

LRESULT CFormTableEditor::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int command = LOWORD(wParam);
    if (command == IDOK || command == IDCANCEL) {
        (void)CloseListForm(this, command == IDOK ? 1 : 2);
        return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

CString* CFormTableEditor::GetSettingsPath() {
    CString* path = NewTempStringCopy(kProgramRegistryKey);
    if (!path) return nullptr;
    path->AppendText(L"\\TableEditor\\");
    path->AppendText(m_code.c_str());
    return path;
}
