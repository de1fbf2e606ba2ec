/*
 * Takes run-time columns through one cycle: Reserve makes room, AddColumn fills one slot per call,
 * Open hands the slots to the table and the form, and Close takes them back. A column lives under
 * the same index in three parallel vectors and as a pair of elements in m_spec. Open passes raw
 * pointers into those vectors, so they must keep their size until Close has unbound them.
 */
#include "framework/DynamicReportContext.h"

#include <commctrl.h>

// The owner keeps pointers to members of this object, so the context must stay at the same address
// for as long as the form uses them.
CFormRecordsetFilter::CDynamicReportContext::CDynamicReportContext(CFormRecordsetFilter* owner) : m_form(owner) {
    m_table.SetFlags(m_table.Flags() & ~CDatabaseFile::kFlagStampRows);
    m_descriptor.style = kDefaultStyle;
    m_descriptor.templateId = kTemplate;
    m_descriptor.menuId = kMenu;
    m_descriptor.listControlId = kListControl;
    m_definition.creationDisposition = 0;  // never a file
    m_definition.sortColumn = -1;
    m_definition.defaultAlignment = FT_ALIGN_LEFT;
    if (!owner) return;
    owner->m_descriptor = &m_descriptor;
    owner->m_columns.m_descriptor = &m_descriptor;
    owner->m_master = &m_master;
    owner->SetStyle(kDefaultStyle | CFormWnd::kStyleNoTabControl);
    owner->m_templateId = static_cast<int>(kTemplate);
    owner->SetCommandBarMenu(kMenu);
}

// A master that someone else has given the form since then stays in place.
CFormRecordsetFilter::CDynamicReportContext::~CDynamicReportContext() {
    Close();
    if (m_form && m_form->m_master == &m_master) m_form->m_master = nullptr;
}

// Closes first, so columns of an earlier round are gone. The vectors get their full size here and
// AddColumn only writes into them, which keeps their addresses stable. A negative n counts as 0.
int CFormRecordsetFilter::CDynamicReportContext::Reserve(int n) {
    Close();
    if (n < 0) n = 0;
    m_capacity = n;
    m_count = 0;
    m_types.assign(static_cast<size_t>(n), 0);
    m_widths.assign(static_cast<size_t>(n), 0);
    m_columns.assign(static_cast<size_t>(n), GridColumn{});
    return 1;
}

int CFormRecordsetFilter::CDynamicReportContext::AddColumn(const wchar_t* caption, int width, uint16_t field,
                                                          uint16_t keyColumn, uint16_t flags, uintptr_t extra, int tableWidth,
                                                          uint16_t internalType) {
    if (m_count >= m_capacity) return 0;
    if (!caption) caption = L"";
    CString* joined = m_spec.Join();
    if (!joined || joined->Length() + lstrlenW(caption) > kColumnListLimit) {
        // With 7 columns the capacity becomes 6, so the first test refuses later calls, even for a
        // short caption.
        m_capacity = m_count - 1;  // nothing more fits
        return 0;
    }
    CString widthText;
    widthText.Format(L"%d", width);
    // Width and caption alternate: the third column, with m_count 2, fills elements 4 and 5.
    m_spec.ElementAt(2 * m_count) = widthText;
    m_spec.ElementAt(2 * m_count + 1) = caption;
    GridColumn& column = m_columns[static_cast<size_t>(m_count)];
    column = GridColumn{};
    column.field = field;
    column.keyColumn = keyColumn;
    column.flags = flags;
    column.extra = extra;
    m_widths[static_cast<size_t>(m_count)] = static_cast<uint16_t>(tableWidth > 0 ? tableWidth : kColumnWidth);
    m_types[static_cast<size_t>(m_count)] = internalType;
    ++m_count;
    return 1;
}

void CFormRecordsetFilter::CDynamicReportContext::Open() {
    m_definition.fieldCount = static_cast<uint16_t>(m_count);
    m_definition.types = m_types.data();
    m_definition.layout.widths = m_widths.data();
    m_table.BindDefinition(&m_definition);
    m_master.Attach(&m_table);
    m_descriptor.columnCount = static_cast<short>(m_count);
    m_descriptor.columns = m_columns.data();
    m_descriptor.defaultOrder = nullptr;
    if (!m_form) return;
    m_form->m_master = &m_master;
    m_form->m_cursor.Attach(&m_master, &m_table);
    CString* joined = m_spec.Join();
    m_form->SaveColumnNames(joined ? joined->Text() : L"");
    m_form->AttachList(&m_descriptor);
    if (m_form->FormContextName() && m_form->m_list.m_hWnd) m_form->m_list.LoadColumnWidths(m_form->WidthsPath().Text());
}

void CFormRecordsetFilter::CDynamicReportContext::Close() {
    // With nothing reserved only the counters are zeroed, so a repeated Close is harmless.
    if (!m_types.empty() || m_capacity > 0) {
        if (m_form) {
            if (m_form->m_list.m_hWnd) {
                SendMessageW(m_form->m_list.m_hWnd, LVM_SETITEMCOUNT, 0, 0);
                // Columns go from the last to the first; a refused deletion ends the loop, which
                // would otherwise never finish.
                while (m_form->m_list.ColumnCount() > 0 &&
                       SendMessageW(m_form->m_list.m_hWnd, LVM_DELETECOLUMN, m_form->m_list.ColumnCount() - 1, 0)) {
                }
            }
            m_form->m_cursor.Attach(nullptr, nullptr);
        }
        m_master.Attach(nullptr);
        (void)m_table.DiscardChanges();  // the rows go with the columns
        // The definition points into the vectors, so it is unbound before they are cleared.
        m_table.BindDefinition(nullptr);
        m_descriptor.columnCount = 0;
        m_descriptor.columns = nullptr;
        m_types.clear();
        m_widths.clear();
        m_columns.clear();
        m_spec.RemoveAll();
    }
    m_capacity = 0;
    m_count = 0;
}
