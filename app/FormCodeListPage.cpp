/*
 * Shows one code-list table as a two-column list edited in place and gives new rows their
 * identifier. The constructor only prepares the grid descriptor; the recordset is attached by
 * Rows(), which the overrides call before they or the base class need the data. The rights rule is
 * applied at each successful activation.
 */
#include "app/FormCodeListPage.h"

#include "app/AccessRights.h"
#include "app/CommandBarButtons.h"
#include "database/DatabaseFile.h"
#include "database/IdGenerator.h"
#include "foundation/Resource.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "resources/GridIds.h"
#include "resources/ListFormIds.h"

DEFINE_CLASS_RECORD(CFormCodeListPage, CFormRecordsetFilter);

namespace {

// A list page with its own command bar, anchored to the page area, its window made when first shown.
constexpr unsigned kPageStyle = 0x98FA000;

// Runs between the construction of the two bases: the parts already exist, and
// CFormRecordsetFilter needs the finished descriptor in its constructor.
CodeListPageParts& Prepare(CodeListPageParts& parts, short gridStringId) {
    for (int i = 0; i < CodeListPageParts::kColumnCount; ++i) {
        parts.columns[i] = {};
        // Grid column 0 shows table column 7, the other one table column 8.
        parts.columns[i].field = static_cast<uint16_t>(i == 0 ? CFormCodeListPage::kIdGroupColumn
                                                              : CFormCodeListPage::kNameColumn);
        parts.columns[i].flags = GridColumn::kKindEditText;
    }
    parts.grid = {gridStringId, CodeListPageParts::kColumnCount, parts.columns, nullptr, kPageStyle, IDD_LIST_FORM,
                  IDM_BACK_OK_BAR, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};
    return parts;
}

}  // namespace

CFormCodeListPage::CFormCodeListPage(const Definition& definition)
    : CodeListPageParts(),
      CFormRecordsetFilter(&Prepare(*this, definition.gridStringId).grid, &rows),
      m_definition(definition) {
    StampClassRecord();
    m_contextName = definition.contextName;
    m_columns.SetDescriptor(&grid);
    m_mode |= kModeEditSingleClick;
}

CFormCodeListPage::~CFormCodeListPage() = default;

// Once attached, later calls only return the recordset. With a null table nothing is attached and
// the next call tries again.
CRecordsetMaster& CFormCodeListPage::Rows() {
    // Attached on first use: the page may be built before the table object.
    if (!rows.Table() && m_definition.table) {
        rows.Attach(m_definition.table);
        // The list's cursor is attached to the same recordset, so both must be set up together.
        m_cursor.Attach(&rows, m_definition.table);
    }
    return rows;
}

CString CFormCodeListPage::DefaultTemplate() const {
    CString pattern;
    pattern.LoadResourceText(g_hInstance, m_definition.templateStringId);
    CString text;
    // The resource text serves as the format itself, so it may hold one integer placeholder and no
    // other.
    text.Format(pattern.Text(), m_definition.level);
    return text;
}

INT_PTR CFormCodeListPage::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    (void)Rows();
    // The recordset is attached before this call so that the base sets up its list on a usable
    // table. The buttons follow afterwards; bits 1 and 2 become two image codes without
    // separators.
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    // Nový, Odstranit.
    SetCommandBarButtons(this, (1u << 1) | (1u << 2), 0, 0);
    return result;
}

int CFormCodeListPage::Activate(CFormWnd* previous, unsigned flags) {
    (void)Rows();
    // A refused activation stops here and leaves the mode as it was.
    if (!CFormRecordsetFilter::Activate(previous, flags)) return 0;
    if (m_definition.rights == Rights::kAdministratorOnly) {
        const bool administrator = UserHasRights(L"A") != 0;
        // The mask 15 replaces all four mode bits together, so none set earlier survives. It has
        // to follow the base's activation to have the last word on the mode.
        SetModeFlags(administrator ? (kModeAdd | kModeDelete | kModeChange | kModeMove) : kModeMove, 15);
        // The mode has just changed after the activation, so the bar must be refreshed to match.
        UpdateCommandBarButtons();
    }
    return 1;
}

int CFormCodeListPage::ExchangeData(int direction) {
    (void)Rows();
    return CFormRecordsetFilter::ExchangeData(direction);
}

void CFormCodeListPage::ResetFilter() {
    Rows().SetCriteria(-1, nullptr, 0, true);
}

// Gives the master's new row its key and writes it. The identifier is generated before the field
// is touched, so a failure can remove the row without a half-filled key being stored.
void CFormCodeListPage::InitNewRecord() {
    CRecordsetMaster& master = Rows();
    CString id;
    const CString fallback = DefaultTemplate();
    if (FAILED(GenerateIdForForm(this, m_definition.table, kIdGroupColumn, fallback.Text(), &id))) {
        // Every identifier of the template is taken: no row without a key.
        (void)master.Delete();
        MessageBeep(0);
        return;
    }
    // The key must be in the field before the update writes the row.
    master.GetField(kIdGroupColumn).SetText(id.Text());
    UpdateOrTell(master, m_hWnd);
}
