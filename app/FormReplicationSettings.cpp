#include "app/FormReplicationSettings.h"

#include "app/CommandBarButtons.h"
#include "database/Replication.h"
#include "foundation/String.h"
#include "framework/ComboFill.h"
#include "resources/GridIds.h"
#include "resources/ListFormIds.h"
#include "resources/SettingsIds.h"

DEFINE_CLASS_RECORD(CFormReplicationSettings, CFormRecordsetFilter);

namespace {

// tables.dbf columns.
enum : uint16_t { kNickname = 7, kAging = 8, kInitSyncStat = 9, kReplace = 10, kExport = 11, kClear = 12,
                  kImport = 13, kName = 14 };

constexpr unsigned kListStyle = 0x98FA000;
// Own-image buttons 1 to 4 (add, delete, filter row, clear filters), a separator before the third.
constexpr unsigned kButtons = 0x1E;
constexpr unsigned kSeparators = 0x4;

// The headers speak from the device's side: "Imp" is what the device takes
// in, which tables.dbf calls Export, and "Exp" what it sends, its Import.
GridColumn g_columns[] = {
    GridColumnOf(kNickname, GridColumn::kKindText),    GridColumnOf(kAging, GridColumn::kKindEditText),
    GridColumnOf(kInitSyncStat, GridColumn::kKindEditText), GridColumnOf(kReplace, GridColumn::kKindCheck),
    GridColumnOf(kExport, GridColumn::kKindCheck),     GridColumnOf(kClear, GridColumn::kKindCheck),
    GridColumnOf(kImport, GridColumn::kKindCheck),     GridColumnOf(kName, GridColumn::kKindText),
};

GridDescriptor g_grid = {IDS_REPLICATION_COLUMNS, 8, g_columns, nullptr, kListStyle, IDD_LIST_FORM, IDM_BACK_OK_BAR,
                         IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 0, 0};

}  // namespace

CFormReplicationSettings g_formReplicationSettings;

void SetSettingsGridMode(CFormRecordsetFilter& form) {
    form.SetMode((form.Mode() | 0x11000u) & ~0xEE000u);
}

// The shared recordset is attached when the window is first made: at this
// object's construction the table it belongs to may not exist yet.
CFormReplicationSettings::CFormReplicationSettings() : CFormRecordsetFilter(&g_grid, nullptr) {
    StampClassRecord();
    m_contextName = "form_replication_settings";
    SetSettingsGridMode(*this);
}

INT_PTR CFormReplicationSettings::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    if (!m_master) {
        m_master = &replication::TablesRecordset();
        m_cursor.Attach(m_master, m_master->Table());
    }
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    if (HWND choices = GetDlgItem(m_hWnd, IDC_LIST_CELL_PICK)) {
        SendMessageW(choices, CB_RESETCONTENT, 0, 0);
        if (CString* text = LoadTempString(IDS_INIT_SYNC_CHOICES)) (void)FillComboFromList(choices, text->Text());
    }
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    return result;
}

int CFormReplicationSettings::BeginCellEdit(int row, int position, HWND editor) {
    const GridColumn* column = m_columns.GetColumn(position);
    if (column && column->field == kInitSyncStat) editor = GetDlgItem(m_hWnd, IDC_LIST_CELL_PICK);
    return CFormRecordsetFilter::BeginCellEdit(row, position, editor);
}
