/*
 * Builds one icon page for each catalogue entry that has a table when the pane's window is set up,
 * each page owning an editor grid for its table. OnInitDialog walks the catalogue, and
 * TableEditPageText makes each page's text, looking up the table's name in tables.dbf.
 */
#include "app/FormTableEditPane.h"

#include <memory>

#include "app/FormTableEditor.h"
#include "database/Replication.h"
#include "resources/GridIds.h"
#include "resources/SettingsIds.h"
#include "tables/TableCatalogue.h"

DEFINE_CLASS_RECORD(CFormTableEditPane, CFormIconPane);

CFormTableEditPane g_formTableEditPane;

namespace {

constexpr unsigned kPaneStyle = 0x93FA080;
constexpr int kTableIcon = 1702;
// tables.dbf: the table code and its name.
constexpr int kTablesNickname = 7;
constexpr int kTablesName = 14;

// No static pages: they are made from the catalogue.
SwitchPageTable g_editorPane = {
    kPaneStyle, IDD_ICON_PANE, IDM_BACK_OK_BAR, IDC_ICON_PANE_LIST, IDS_TABLE_EDITOR_COLUMNS, 0, 0, 0, nullptr,
};

}  // namespace

CString TableEditPageText(const wchar_t* code, const char* fileName) {
    CString text(code);
    text.AppendChar(L';');
    CRecordsetMaster& tables = replication::TablesRecordset();
    bool named = false;
    // The search moves the recordset that replication hands out and leaves it on the matching row,
    // so its earlier position does not survive this call. Stored text is trimmed first, since
    // trailing blanks would make the comparison fail.
    for (bool on = tables.MoveFirst(true); on; on = tables.MoveNext(true)) {
        CString nickname = tables.GetField(kTablesNickname).GetText();
        nickname.TrimRight();
        if (nickname.Equals(code)) {
            CString name = tables.GetField(kTablesName).GetText();
            name.TrimRight();
            text.AppendString(name);
            named = true;
            break;
        }
    }
    if (!named) text.AppendText(code);
    text.AppendChar(L';');
    // The cast through unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes U+00E9, not
    // 0xFFE9. A null file name leaves the third part empty.
    for (const char* c = fileName; c && *c; ++c) text.AppendChar(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    return text;
}

CFormTableEditPane::CFormTableEditPane() : CFormIconPane(&g_editorPane) {
    StampClassRecord();
    m_contextName = "form_table_editor";
}

INT_PTR CFormTableEditPane::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormIconPane::OnInitDialog(wParam, creation);
    // Pages of equal order are listed in the reverse of their insertion, so
    // the catalogue goes in from its last table to its first.
    for (int i = kCatalogueSize - 1; i >= 0; --i) {
        const CatalogueEntry& entry = g_tableCatalogue[i];
        if (!entry.table) continue;
        auto editor = std::make_unique<CFormTableEditor>(entry.table);
        // The text is made before the editor is moved into the page, because the pointer is null
        // after the move.
        const CString text = TableEditPageText(editor->Code().c_str(), entry.fileName);
        (void)InsertOwnedPage(kTableIcon, text.Text(), std::move(editor), nullptr, 0);
    }
    return result;
}
