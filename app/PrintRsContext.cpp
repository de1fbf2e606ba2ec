/*
 * Prints the rows of a recordset as a text table on the character grid of the owning print
 * context. Attach ties the table to its rows and columns, loads the settings and the layout, and
 * measures the column widths; Sort then orders the rows, and PrintRows is called page by page,
 * going on from where m_rows stands. The text of a cell comes from the document's GetCellText,
 * both for measuring and for printing, so the widths fit what is drawn. Columns that pass the
 * right edge wrap onto further lines, and the methods that place columns repeat the same wrap
 * rule, so a change to it must be made in each of them.
 */
#include "app/PrintRsContext.h"

#include <algorithm>

#include "database/DatabaseFile.h"
#include "database/LookupTable.h"
#include "database/RecordsetMaster.h"
#include "database/SortContext.h"
#include "database/TableDefinition.h"
#include "foundation/DateTime.h"
#include "foundation/WaitCursor.h"

DEFINE_CLASS_RECORD_NAMED(CPrintContextText::CPrintRsContext, CObject, "CPrintContextText::CPrintRsContext");

namespace {

using CPrintRsContext = CPrintContextText::CPrintRsContext;

// Orders two rows by the text a computed column prints, by the sort kind in the low byte of the flags.
int CompareCellTexts(CSortContextCmpFn* context, CRecordset* a, CRecordset* b) {
    // Sort passes the table as m_data and the column's list position as m_value. A null cell text
    // counts as empty.
    auto* table = static_cast<CPrintRsContext*>(context->m_data);
    const int position = static_cast<int>(context->m_value);
    CString* ta = table->m_context->GetCellText(a, &table->m_columns, position);
    CString* tb = table->m_context->GetCellText(b, &table->m_columns, position);
    CString left(ta ? ta->Text() : L"");
    CString right(tb ? tb->Text() : L"");
    // Kinds 0, 1 and 6 compare as text, 2 and 5 as integers, 3 and 4 as parsed numbers cut to
    // whole ones, so 2.9 and 2.1 rank as equal. An unknown kind makes every pair equal.
    switch (context->m_flags & 0xFF) {
    case 0:
    case 1:
    case 6: return lstrcmpW(left.Text(), right.Text());
    case 2:
    case 5: return _wtoi(left.Text()) - _wtoi(right.Text());
    case 3:
    case 4: {
        // Whole numbers only: the printout's order, never an amount.
        const int x = static_cast<int>(ParseDouble(left.Buffer() ? left.Buffer() : const_cast<wchar_t*>(L"")));
        const int y = static_cast<int>(ParseDouble(right.Buffer() ? right.Buffer() : const_cast<wchar_t*>(L"")));
        return x - y;
    }
    default: return 0;
    }
}

}  // namespace

CPrintRsContext::CPrintRsContext(CPrintContextText* owner) : IContext(""), m_columns(nullptr, this), m_context(owner) {
    StampClassRecord();
}

// Detaches m_rows from the master and clears the column data while the members still exist.
CPrintRsContext::~CPrintRsContext() { (void)Attach(nullptr, nullptr, nullptr); }

CString* CPrintRsContext::GetSettingsPath() { return BuildRegistryPath("Printing"); }

// A null descriptor detaches: widths and layout are cleared and the result is S_OK. With a
// descriptor, an empty layout text gives E_FAIL and leaves the widths at zero.
HRESULT CPrintRsContext::Attach(const char* layoutName, CRecordsetMaster* master, GridDescriptor* descriptor) {
    m_contextName = layoutName ? layoutName : "";
    m_master = master;
    if (master) m_rows.Attach(master, master->Table());
    else m_rows.Attach(nullptr, nullptr);
    m_descriptor = descriptor;
    m_columns.SetDescriptor(descriptor);
    if (!descriptor) {
        m_widths.clear();
        m_totalWidth = 0;
        m_layout.RemoveAll();
        return S_OK;
    }
    m_columns.PersistSettings(0);
    // The settings must be loaded before CalcColumnWidths, which takes the page width, the margins
    // and the line limit from the context.
    m_context->ExchangeSettings(0);
    const CString name = CString::FromAnsi(m_contextName.c_str());
    // The layout set under the layout's name wins; otherwise the descriptor's string-table entry
    // is used.
    const CString layout = GetPrintingText(static_cast<UINT>(descriptor->columnSpecId), name.Text());
    m_layout.RemoveAll();
    // One width per descriptor column, not per shown position; hidden columns keep 0. A negative
    // column count is taken as 0.
    m_widths.assign(static_cast<size_t>(std::max<short>(descriptor->columnCount, 0)), 0);
    if (layout.IsEmpty()) return E_FAIL;
    m_layout.Parse(layout.Text());
    CalcColumnWidths(0);
    return S_OK;
}

// The layout holds two items per descriptor column: the alignment at 2 * column and the caption at
// 2 * column + 1. For column 3 these are items 6 and 7. A missing or empty alignment means left.
wchar_t CPrintRsContext::Alignment(int column) {
    if (2 * column >= m_layout.GetCount()) return L'L';
    const CString& item = m_layout[2 * column];
    return item.IsEmpty() ? L'L' : item[0];
}

// The pointer leads into m_layout, so it must not be kept across a new Attach.
const wchar_t* CPrintRsContext::Caption(int column) {
    if (2 * column + 1 >= m_layout.GetCount()) return L"";
    return m_layout[2 * column + 1].Text();
}

// Expects the recordset the column's value lives in, as GetColumnRecordset finds it, not always
// the table's own row. A computed column has no field to read, so it gives "N/A" here, and a
// document with such columns must supply their text itself.
CString* CPrintRsContext::DefaultCellText(CRecordset* recordset, CColumnManager* columns, int position) {
    GridColumn* column = columns ? columns->GetColumn(position) : nullptr;
    if (!recordset || !column || column->Kind() == GridColumn::kKindComputed) return NewTempStringCopy(L"N/A");
    if (!recordset->IsOnRow()) return NewTempStringCopy(L"");
    // For a lookup column this is the field within the looked-up table, which is why the recordset
    // must already be the resolved one.
    const int field = LookupShownField(column->field);
    if (field >= recordset->FieldCount()) return NewTempStringCopy(L"");
    CField& f = recordset->GetField(field);
    if (column->flags & GridColumn::kFlagTrimZeros) {
        CString text = f.GetText();
        text.TrimNumber();
        return NewTempStringCopy(text.Text());
    }
    if ((column->flags & 0xE) == GridColumn::kKindDate) {
        CDateTime date = f.GetDateTime();
        if (!date.IsValid()) return NewTempStringCopy(L"");
        date.SetKind(CDateTime::kDate);
        return date.Format();
    }
    return NewTempStringCopy(f.GetText().Text());
}

// An ordinary column reads the row itself; a lookup column reads the row of the other table that
// its key column leads to.
CRecordset* CPrintRsContext::GetColumnRecordset(CRecordset* row, int position) {
    GridColumn* column = m_columns.GetColumn(position);
    if (!column || !IsLookupFieldWord(column->field)) return row;
    return ResolveLookupRow(row, column->field, column->keyColumn);
}

// A lookup that ends off a row prints as "####". A null recordset is still handed to GetCellText,
// where DefaultCellText would answer "N/A".
CString CPrintRsContext::CellText(int position) {
    CRecordset* value = GetColumnRecordset(&m_rows, position);
    if (value && !value->IsOnRow()) return CString(L"####");
    CString* text = m_context->GetCellText(value, &m_columns, position);
    CString plain(text ? text->Text() : L"");
    plain.RemoveDiacritics();
    return plain;
}

int CPrintRsContext::RightEdge() const { return m_context->m_width - m_context->m_rightMargin; }

bool CPrintRsContext::PageFull() const {
    const CPrintContextText& c = *m_context;
    return c.m_height > 0 && c.m_line >= c.m_height - c.m_bottomMargin - 3;
}

// A column starts as wide as its caption, grows to its longest cell and gets one blank as spacing.
// The result is then shrunk to the line limit and, when fitWidth is positive, stretched so that
// each printed line is fitWidth wide.
void CPrintRsContext::CalcColumnWidths(int fitWidth) {
    if (!m_descriptor) return;
    const int shown = m_columns.m_count;
    std::fill(m_widths.begin(), m_widths.end(), 0);
    for (int p = 0; p < shown; ++p) {
        const int c = m_columns.PositionToColumn(p);
        if (c < 0 || c >= static_cast<int>(m_widths.size())) continue;
        m_widths[c] = static_cast<int16_t>(lstrlenW(Caption(c)));
        const wchar_t a = 2 * c < m_layout.GetCount() && !m_layout[2 * c].IsEmpty() ? m_layout[2 * c][0] : 0;
        // A layout without a valid alignment letter gets one from the column's flags: right for
        // numeric columns, else left.
        if (a != L'L' && a != L'R') {
            const bool numeric = (m_descriptor->columns[c].flags & GridColumn::kFlagRight) != 0;
            m_layout[2 * c] = numeric ? L"R" : L"L";
        }
    }
    if (m_master && m_rows.Master()) {
        // Reads every row, so it takes time on a large table, and it leaves m_rows past the last
        // one; PrintRows goes back to the first row on page 1.
        for (bool on = m_rows.MoveFirst(); on; on = m_rows.MoveNext()) {
            for (int p = 0; p < shown; ++p) {
                const int c = m_columns.PositionToColumn(p);
                if (c < 0 || c >= static_cast<int>(m_widths.size())) continue;
                const int length = CellText(p).Length();
                if (length > m_widths[c]) m_widths[c] = static_cast<int16_t>(std::min(length, 0x7FFF));
            }
        }
    }
    m_spacing = 1;
    std::vector<int> order;  // the shown descriptor columns, in order
    for (int p = 0; p < shown; ++p) {
        const int c = m_columns.PositionToColumn(p);
        if (c >= 0 && c < static_cast<int>(m_widths.size())) order.push_back(c);
    }
    auto total = [&] {
        int sum = 0;
        for (int c : order) sum += m_widths[c];
        return sum;
    };
    for (int c : order) {
        m_widths[c] = static_cast<int16_t>(m_widths[c] + m_spacing);
        if (fitWidth > 0 && m_widths[c] > fitWidth) m_widths[c] = static_cast<int16_t>(fitWidth);
    }
    m_totalWidth = total();

    const CPrintContextText& ctx = *m_context;
    // The characters one record may take over m_maxLines lines. A limit of 0, as with m_maxLines
    // 0, turns the shrinking off.
    const int limit = (ctx.m_width - ctx.m_rightMargin - ctx.m_leftMargin) * ctx.m_maxLines;
    if (limit != 0) {
        bool changed = true;
        // Takes one character per pass from each column wider than 15, so wide columns give up
        // space evenly. Widths 40 and 20 with limit 50 end after five passes at 35 and 15. When no
        // column is above 15 the loop stops, even if the total is still over the limit.
        while (m_totalWidth > limit && changed) {
            changed = false;
            for (int c : order) {
                if (m_totalWidth <= limit) break;
                if (m_widths[c] > 15) {
                    --m_widths[c];
                    --m_totalWidth;
                    changed = true;
                }
            }
        }
    }

    if (fitWidth > 0 && !order.empty()) {
        // Scales the columns [first, last] so that they fill one line exactly.
        auto scale = [&](size_t first, size_t last, int sum) {
            if (sum <= 0) return;
            int used = 0;
            for (size_t i = first; i <= last; ++i) {
                const int w = m_widths[order[i]] * fitWidth / sum;
                m_widths[order[i]] = static_cast<int16_t>(w);
                used += w;
            }
            // The last column takes what the integer division dropped. Widths 10, 20, 30 scaled to
            // 80 become 13, 26, 40, which is 79, so the last one gets 41.
            m_widths[order[last]] = static_cast<int16_t>(m_widths[order[last]] + fitWidth - used);
        };
        size_t lineStart = 0;
        int lineSum = 0;
        // Groups the columns into lines as printing would, and scales a group once the next column
        // no longer fits. A last column left alone on its line simply gets the full width.
        for (size_t i = 0; i < order.size(); ++i) {
            const int w = m_widths[order[i]];
            const bool last = i + 1 == order.size();
            if (lineSum + w > fitWidth) {
                if (i > lineStart) scale(lineStart, i - 1, lineSum);
                lineStart = i;
                lineSum = w;
                if (last) m_widths[order[i]] = static_cast<int16_t>(fitWidth);
            } else {
                lineSum += w;
                if (last) scale(lineStart, i, lineSum);
            }
        }
        m_totalWidth = total();
    }
}

void CPrintRsContext::Sort(int sortFlags) {
    if (!m_master) return;
    // Slot 3 is built from the natural order, so that view is selected first; without a valid sort
    // column it also stays the printed order.
    if (m_master->CurrentView() != CRecordsetMaster::kNaturalOrder) m_master->SelectSortSlot(CRecordsetMaster::kNaturalOrder);
    const int sortColumn = m_columns.m_sortColumn;
    if (m_descriptor && sortColumn >= 0 && sortColumn < m_descriptor->columnCount) {
        m_master->FreeSortSlot(3);
        m_master->BuildSortSlot(3, CRecordsetMaster::kNaturalOrder);
        // The column's list position; a hidden column is named by its negative number.
        int position = m_columns.FindPosition(sortColumn);
        if (position < 0) position = -sortColumn;
        const GridColumn& column = m_descriptor->columns[sortColumn];
        CRecordset* value = IsLookupFieldWord(column.field) ? nullptr : m_master;
        const LookupEntry* entry = IsLookupFieldWord(column.field) ? GetLookupEntry(column.field >> 8) : nullptr;
        if (entry) value = entry->recordset;
        if (value) {
            CWaitCursor wait;
            const int field = LookupShownField(column.field);
            const bool computed = column.Kind() == GridColumn::kKindComputed;
            uint32_t flags = static_cast<uint32_t>(sortFlags);
            // A sort kind given by the caller in the low byte wins. With 0 the kind comes from the
            // column's extra value when it is computed, else from the type of the field; the
            // higher flag bits are kept.
            if ((flags & 0xFF) == 0) {
                if (computed) flags |= static_cast<uint32_t>(column.extra & 0xFF);
                else if (value->Table() && field < value->FieldCount())
                    flags |= static_cast<uint32_t>(FieldTypeCode(value->Table()->InternalType(field)));
            }
            // Computed is tested first, since such a column has no stored field to sort by and
            // must be compared through its cell texts.
            if (computed) m_master->SortSlotByCallback(3, flags, &CompareCellTexts, this, position);
            else if (entry) m_master->SortSlotByLookup(3, column.keyColumn, entry->recordset, entry->keyField, field, flags);
            else m_master->SortSlotByColumn(3, ColumnKey(field), flags);
        }
    }
    // m_rows has to pick up the new order before it is moved to the first row.
    m_rows.Requery();
    (void)m_rows.MoveFirst();
}

// How many page lines one record takes. With left margin 10, right edge 80 and widths 30, 30, 20,
// the third column would end at 90, so it wraps and the result is 2. The first column never wraps,
// however wide it is.
int CPrintRsContext::RowLineCount() {
    int lines = 1;
    int x = m_context->m_leftMargin;
    for (int p = 0; p < m_columns.m_count; ++p) {
        const int c = m_columns.PositionToColumn(p);
        if (c < 0 || c >= static_cast<int>(m_widths.size())) continue;
        if (p > 0 && x + m_widths[c] > RightEdge()) {
            ++lines;
            x = m_context->m_leftMargin;
        }
        x += m_widths[c];
    }
    return lines;
}

// Prints the header and as many rows as the page holds, starting at m_line. Returns 1 while rows
// remain, with m_rows on the next one to print, so nothing else may move m_rows between pages.
int CPrintRsContext::PrintRows() {
    CPrintContextText& ctx = *m_context;
    if (!m_descriptor || !m_master) return 0;
    if (ctx.m_page == 1) (void)m_rows.MoveFirst();
    if (!m_rows.IsOnRow()) return 0;
    const int rowLines = RowLineCount();
    const bool atTop = ctx.m_line <= ctx.m_topMargin;
    // Header and rule need their lines and room for one line below them;
    // otherwise the table continues, header and all, on the next page. Only a
    // page too short for the header even at its top ends the table.
    if (ctx.IsPageFull(rowLines + 1)) return atTop ? 0 : 1;

    const int shown = m_columns.m_count;
    int x = ctx.m_leftMargin;
    bool wrapped = false;
    std::vector<int> starts(static_cast<size_t>(std::max(shown, 0)), 0);
    for (int p = 0; p < shown; ++p) {
        const int c = m_columns.PositionToColumn(p);
        if (c < 0 || c >= static_cast<int>(m_widths.size())) continue;
        if (p > 0 && x + m_widths[c] > RightEdge()) {
            ++ctx.m_line;
            wrapped = true;
            x = ctx.m_leftMargin;
        }
        CString caption(Caption(c));
        caption.RemoveDiacritics();
        // The width includes the spacing blank, so the text gets one character less and never
        // touches the next column.
        ctx.PutText(caption.Text(), ctx.m_line, x, m_widths[c] - 1, Alignment(c));
        starts[static_cast<size_t>(p)] = x;
        x += m_widths[c];
    }
    ++ctx.m_line;
    // Captions on several lines share one rule across the page, because separate rules would
    // overlap. Otherwise each column is underlined without its spacing: a column at 10 with width
    // 11 gets a rule from 10 to 19.
    if (wrapped) {
        ctx.DrawHLine(ctx.m_line, ctx.m_leftMargin, RightEdge());
    } else {
        for (int p = 0; p < shown; ++p) {
            const int c = m_columns.PositionToColumn(p);
            if (c < 0 || c >= static_cast<int>(m_widths.size())) continue;
            ctx.DrawHLine(ctx.m_line, starts[static_cast<size_t>(p)], starts[static_cast<size_t>(p)] + m_widths[c] - m_spacing - 1);
        }
    }
    ++ctx.m_line;

    m_detailsPending = false;
    bool firstRow = true;
    while (!PageFull()) {
        if (m_detailsPending) m_detailsPending = ctx.PrintRowDetails() != 0;
        // A wrapped row is not split over a page end (unless no page could hold it).
        if (!firstRow && ctx.IsPageFull(rowLines - 1)) break;
        firstRow = false;
        x = ctx.m_leftMargin;
        for (int p = 0; p < shown; ++p) {
            const int c = m_columns.PositionToColumn(p);
            if (c < 0 || c >= static_cast<int>(m_widths.size())) continue;
            if (p > 0 && x + m_widths[c] > RightEdge()) {
                ++ctx.m_line;
                x = ctx.m_leftMargin;
            }
            const CString text = CellText(p);
            ctx.PutText(text.Text(), ctx.m_line, x, m_widths[c] - 1, Alignment(c));
            x += m_widths[c];
        }
        ++ctx.m_line;
        // The details are given m_rows itself, not a copy, so they must start before MoveNext
        // leaves the row just printed.
        ctx.BeginRowDetails(&m_rows);
        m_detailsPending = ctx.PrintRowDetails() != 0;
        if (!m_rows.MoveNext()) break;
    }
    return m_rows.IsOnRow() ? 1 : 0;
}

// Tells where PrintRows puts a descriptor column within a record, so that detail lines can align
// with it: x is absolute, lineOffset counts from the record's first line, and width leaves out the
// spacing. Null outputs are skipped; for a column that is not shown the result is false and the
// outputs stay untouched.
bool CPrintRsContext::LocateColumn(int column, int* x, int* lineOffset, int* width, wchar_t* alignment) {
    int at = m_context->m_leftMargin;
    int line = 0;
    for (int p = 0; p < m_columns.m_count; ++p) {
        const int c = m_columns.PositionToColumn(p);
        if (c < 0 || c >= static_cast<int>(m_widths.size())) continue;
        if (p > 0 && at + m_widths[c] > RightEdge()) {
            ++line;
            at = m_context->m_leftMargin;
        }
        if (c == column) {
            if (x) *x = at;
            if (lineOffset) *lineOffset = line;
            if (width) *width = m_widths[c] - 1;
            if (alignment) *alignment = Alignment(c);
            return true;
        }
        at += m_widths[c];
    }
    return false;
}
