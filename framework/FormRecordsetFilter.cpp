// The list form's data side: cells through the own cursor or the master,
// lookup columns, the filters, sorting, the keypad search, and adding and
// deleting rows. Windows, notifications and drawing: FormRecordsetFilterUi.cpp.
#include "framework/FormRecordsetFilter.h"

#include <algorithm>

#include "database/Criteria.h"
#include "database/DatabaseFile.h"
#include "database/LookupTable.h"
#include "database/SortContext.h"
#include "foundation/AppName.h"
#include "foundation/GarbageCollector.h"
#include "foundation/Seams.h"
#include "foundation/WaitCursor.h"
#include "framework/FrameworkState.h"
#include "framework/ListFilter.h"
#include "framework/RowRules.h"
#include "resources/StringIds.h"

DEFINE_CLASS_RECORD(CFormRecordsetFilter, CFormGrid);

namespace {

// Counts the terminating zero, so a filter has at most 255 characters; a column's filterText must
// have room for all 256.
constexpr int kFilterTextMax = 256;

// A filter on a column whose text the form makes (computed, check-box and internal
// columns): each row's shown text is tested as a text column's would be.
class CCriteriaUDF : public CCriteria {
    DECLARE_CLASS_RECORD()
public:
    // The position is a place in the form's column order, and the form is held by a plain pointer:
    // the form must outlive the criterion, and the filters are built again from the columns on
    // each run.
    CCriteriaUDF(const wchar_t* text, CFormRecordsetFilter* form, int position, int op)
        : CCriteria(op), m_test(text, op), m_form(form), m_position(position) {
        StampClassRecord();
    }
    // The field passed in is not used, because the shown text can depend on the whole row. Without
    // a recordset there is no row to format and the test fails.
    bool Test(CField&, CRecordset* recordset) override {
        if (!recordset) return false;
        CRecordset* value = m_form->GetLookupRecordset(recordset, m_position);
        return m_test.TestText(m_form->FormatCellText(recordset, value, m_position));
    }

private:
    CCriteriaString m_test;
    CFormRecordsetFilter* m_form;
    int m_position;
};

DEFINE_CLASS_RECORD(CCriteriaUDF, CCriteria);

// Orders two rows by the text the form shows in a computed column.
int CompareShownTexts(CSortContextCmpFn* context, CRecordset* a, CRecordset* b) {
    auto* form = static_cast<CFormRecordsetFilter*>(context->m_data);
    const int position = static_cast<int>(context->m_value);
    // The first text is copied before the second row is looked up, since both lookups can move the
    // same lookup recordset.
    const CString ta = form->FormatCellText(a, form->GetLookupRecordset(a, position), position);
    const CString tb = form->FormatCellText(b, form->GetLookupRecordset(b, position), position);
    // CompareStringW answers 1, 2 or 3 for less, equal and greater; taking off CSTR_EQUAL, which
    // is 2, gives the -1, 0 or 1 a comparison needs.
    return CompareStringW(LOCALE_USER_DEFAULT, 0, ta.Text(), ta.Length(), tb.Text(), tb.Length()) - CSTR_EQUAL;
}

bool IsRightAlignedType(int type) {
    switch (type) {
    case FT_INTEGER:
    case FT_DECIMAL:
    case FT_MONEY:
    case FT_INT64:
    case FT_INT32: return true;
    default: return false;
    }
}

}  // namespace

// ---- Construction -----------------------------------------------------------

CFormRecordsetFilter::CFormRecordsetFilter(GridDescriptor* descriptor, CRecordsetMaster* master,
                                           CDatabaseFile* cursorTable, CFormWnd* detailForm)
    : CFormGrid(descriptor, detailForm), m_master(master) {
    StampClassRecord();
    // The cursor is a second position over the same master, so cells can be read for the list
    // without moving the master's own row. A form without a master leaves it unattached.
    if (master) m_cursor.Attach(master, cursorTable ? cursorTable : master->Table());
}

CFormRecordsetFilter::~CFormRecordsetFilter() = default;

// A null out only counts. Otherwise the master takes the first place and the base class fills the
// places after it: with two entries from the base, the result is 3 and out needs three places.
int CFormRecordsetFilter::EnumDependents(int kind, void** out, int extra) {
    if (kind != kRecordsets || !m_master) return CFormGrid::EnumDependents(kind, out, extra);
    if (out) out[0] = m_master;
    return CFormGrid::EnumDependents(kind, out ? out + 1 : nullptr, extra) + 1;
}

// ---- Rows and cells ---------------------------------------------------------

bool CFormRecordsetFilter::MoveToRow(CRecordset* recordset, int row) {
    if (!recordset || !recordset->Master() || row < 0) return false;
    CRecordsetMaster* master = recordset->Master();
    const int view = master->CurrentView();
    int limit = 0;
    if (view >= 0) limit = std::max(master->Slot(view).count, 0);
    else if (recordset->Table()) limit = recordset->Table()->FileRowCount();
    // Rows beyond the view's own count are passed on as negative numbers, counted from -1. With a
    // limit of 10, row 9 goes in as 9, row 10 as -1 and row 12 as -3.
    return recordset->Move(row < limit ? row : -(row - limit + 1));
}

int CFormRecordsetFilter::GetRowCount() { return m_master ? m_master->GetCount() : 0; }

// Tells which recordset a column belongs to without moving any row, which is enough for types and
// existence; GetLookupRecordset is the one to use for a value. The bits above the low eight of a
// lookup field word name the entry, so 0x0203 names entry 2.
CRecordset* CFormRecordsetFilter::GetColumnRecordset(CRecordset* recordset, int position) {
    GridColumn* column = m_columns.GetColumn(position);
    if (!column || !IsLookupFieldWord(column->field)) return recordset;
    const LookupEntry* entry = GetLookupEntry(column->field >> 8);
    return entry ? entry->recordset : nullptr;
}

CRecordset* CFormRecordsetFilter::GetLookupRecordset(CRecordset* recordset, int position) {
    GridColumn* column = m_columns.GetColumn(position);
    if (!column) return recordset;
    return ResolveLookupRow(recordset, column->field, column->keyColumn);
}

// Here the column is an index into the descriptor, not a place in the displayed order as in
// GetLookupRecordset.
CRecordset* CFormRecordsetFilter::GetLookupRecordsetByColumn(CRecordset* recordset, int column) {
    if (!m_descriptor || column < 0 || column >= m_descriptor->columnCount) return recordset;
    const GridColumn& c = m_descriptor->columns[column];
    if (!IsLookupFieldWord(c.field)) return recordset;
    const LookupEntry* entry = GetLookupEntry(c.field >> 8);
    if (!entry || !entry->recordset) return nullptr;
    if (recordset && recordset->IsOnRow() && c.keyColumn < recordset->FieldCount() && entry->keyField >= 0) {
        // The outcome of Find is ignored: the caller gets the lookup recordset whether or not the
        // key was found.
        const CString key = recordset->GetField(c.keyColumn).GetText();
        (void)entry->recordset->Find(key.Text(), ColumnKey(entry->keyField));
    }
    return entry->recordset;
}

// The value recordset holds the shown field: it is the row itself for an own column, the lookup
// row for a lookup column, and null when the lookup found nothing. Neither recordset is moved
// here, so the caller must have placed both.
CString CFormRecordsetFilter::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    GridColumn* column = m_columns.GetColumn(position);
    if (!column) return CString();
    if (!value) {
        if (column->Kind() & 1) return CString();
        // A lookup whose key finds nothing: "N/A"; an empty key shows nothing.
        if (!recordset || !recordset->IsOnRow() || column->keyColumn >= recordset->FieldCount()) return CString();
        return recordset->GetField(column->keyColumn).GetText().IsEmpty() ? CString() : CString(L"N/A");
    }
    if (!value->IsOnRow()) return CString();
    const int field = LookupShownField(column->field);
    if (field >= value->FieldCount()) return CString();
    CField& f = value->GetField(field);
    if (column->flags & GridColumn::kFlagTrimZeros) {
        CString text = f.GetText();
        // Only a text with a point or comma goes to TrimNumber, so a whole number such as 100 is
        // returned as it stands.
        if (text.FindChar(L'.') >= 0 || text.FindChar(L',') >= 0) text.TrimNumber();
        return text;
    }
    const unsigned kind = column->Kind();
    if (kind == GridColumn::kKindDate || kind == GridColumn::kKindTime) {
        CDateTime date = f.GetDateTime();
        // An empty or unreadable date shows as an empty cell. The kind set next decides whether
        // the date or the time of the same value is formatted.
        if (!date.IsValid()) return CString();
        date.SetKind(kind == GridColumn::kKindDate ? CDateTime::kDate : CDateTime::kTime);
        CString* text = date.Format();
        return text ? CString(*text) : CString();
    }
    return CString(f.GetText());
}

// Bit 1 of the flags reads through the cursor; without it the master itself moves to the row,
// which callers that depend on the master's place must allow for. A row that cannot be reached
// gives "####". The result is a temporary string and can be null.
CString* CFormRecordsetFilter::GetCellText(int row, int position, int flags) {
    CRecordset* recordset = (flags & 1) ? static_cast<CRecordset*>(&m_cursor) : m_master;
    if (!MoveToRow(recordset, row)) return NewTempStringCopy(L"####");
    const CString text = FormatCellText(recordset, GetLookupRecordset(recordset, position), position);
    return NewTempStringCopy(text.Text());
}

// The result is a DT_ alignment value. The column's own flags come first, right before left; after
// them the type of the shown field decides, with numbers on the right.
int CFormRecordsetFilter::GetColumnKind(int position) {
    GridColumn* column = m_columns.GetColumn(position);
    if (column && (column->flags & GridColumn::kFlagRight)) return DT_RIGHT;
    if (column && (column->flags & GridColumn::kFlagLeft)) return DT_LEFT;
    CRecordset* recordset = GetColumnRecordset(m_master, position);
    if (!recordset || !recordset->Table() || !column) return DT_RIGHT;
    const int field = LookupShownField(column->field);
    if (field >= recordset->FieldCount()) return DT_LEFT;
    return IsRightAlignedType(FieldTypeCode(recordset->Table()->InternalType(field))) ? DT_RIGHT : DT_LEFT;
}

// Only the exact texts "0" and "1" have a box; an empty cell, "N/A" and "####" have none.
int CFormRecordsetFilter::GetCellCheckState(int row, int position) {
    CString* text = GetCellText(row, position, 1);
    if (!text) return kCheckNone;
    if (text->Equals(L"0")) return kCheckOff;
    if (text->Equals(L"1")) return kCheckOn;
    return kCheckNone;
}

void CFormRecordsetFilter::ToggleCheckCell(int row, int position) {
    if (!(m_mode & kModeChange)) return;
    CString* text = GetCellText(row, position, 0);
    // Anything but "1" turns into "1", so an empty cell becomes checked at the first click.
    SetCellText(row, position, text && text->Equals(L"1") ? L"0" : L"1");
}

// The table would not take the value (it does not fit its column): the cell
// shows the stored value again, and the user is told why the edit is gone.
void CFormRecordsetFilter::ReportRefusedCell(const wchar_t* text) {
    CString format, message, caption;
    format.LoadResourceText(g_hInstance, IDS_CELL_VALUE_REFUSED);
    message.Format(format.Text(), text ? text : L"");
    caption.LoadResourceText(g_hInstance, IDS_ERROR_CAPTION);
    seams::ShowMessageBox(m_hWnd, message.Text(), caption.Text(), MB_OK | MB_ICONERROR);
}

// Edits go through the master, which moves to the row. For a lookup column the value is written
// into the row of the lookup table, so other rows with the same key show the change as well; a key
// that finds nothing leaves nothing to edit.
void CFormRecordsetFilter::SetCellText(int row, int position, const wchar_t* text) {
    if (!(m_mode & kModeChange) || !m_master || !MoveToRow(m_master, row)) return;
    CRecordset* value = GetLookupRecordset(m_master, position);
    GridColumn* column = m_columns.GetColumn(position);
    if (!value || !column) return;
    const int field = LookupShownField(column->field);
    if (field >= value->FieldCount()) return;
    CField& f = value->GetField(field);
    const int type = f.Type();
    if (type == FT_DECIMAL || type == FT_MONEY) {
        // ParseDouble takes a writable buffer, so it works on a copy of the caller's text.
        CString number(text ? text : L"");
        f.SetDouble(ParseDouble(number.Buffer() ? number.Buffer() : const_cast<wchar_t*>(L"")));
    } else {
        f.SetText(text ? text : L"");
    }
    if (!value->Update()) ReportRefusedCell(text);
    // A changed value may belong elsewhere in the sorted copy, so that copy is given up and built
    // anew by the next sorted filter run. This also happens after a refusal, when the requery
    // brings back the stored value.
    ForgetSortedSource();
    m_cursor.Requery();
}

// Follows the same path as SetCellText but hands the date over as a value, so it does not depend
// on how a date is written as text.
void CFormRecordsetFilter::SetCellDateTime(int row, int position, const CDateTime& value) {
    if (!(m_mode & kModeChange) || !m_master || !MoveToRow(m_master, row)) return;
    CRecordset* target = GetLookupRecordset(m_master, position);
    GridColumn* column = m_columns.GetColumn(position);
    if (!target || !column) return;
    const int field = LookupShownField(column->field);
    if (field >= target->FieldCount()) return;
    CField& f = target->GetField(field);
    f.SetDateTime(value);
    if (!target->Update()) ReportRefusedCell(f.GetText().Text());
    ForgetSortedSource();
    m_cursor.Requery();
}

// The style is taken from the row the cursor stands on, so the caller must have moved the cursor
// there first. The rules run from weak to strong: link, then row state, then a row that is not the
// form's own, each replacing the text colour before it.
void CFormRecordsetFilter::GetCellStyle(const wchar_t*, int position, CellStyle* style) {
    style->font = ListFont();
    style->background = 0;
    style->text = 0;
    if (!m_cursor.IsOnRow()) return;
    GridColumn* column = m_columns.GetColumn(position);
    if (column && (column->flags & GridColumn::kFlagLink)) {
        style->font = LinkFont();
        // Colours are in COLORREF order, blue in the highest byte: 0xFF0000 is blue, 0x00A000
        // green and 0xA00000 a dark blue.
        style->text = 0xFF0000;
    }
    // A state column of 0 means there is none, so column 0 itself cannot serve as one.
    const int rowState = m_descriptor ? m_descriptor->rowStateColumn : 0;
    if (rowState > 0 && rowState < m_cursor.FieldCount()) {
        const CString state = m_cursor.GetField(rowState).GetText();
        if (!state.IsEmpty() && state[0] == L'B') style->text = 0x00A000;
    }
    if (!IsOwnRow(m_cursor)) style->text = 0xA00000;
}

// ---- Filters and sorting -----------------------------------------------------

void CFormRecordsetFilter::ResetFilter() {
    if (m_master) m_master->SetCriteria(-1, nullptr, 0, true);
}

HWND CFormRecordsetFilter::FilterCombo(int position) const { return m_filterRow.Combo(position); }

// Gives the slot of the sorted copy, or -1 when it no longer fits: another sort column or
// direction, rows appended, or a slot that has since been rebuilt, seen from a changed row array
// or count.
int CFormRecordsetFilter::SortedSourceSlot() {
    const bool descending = (m_mode & kModeDescending) != 0;
    const SortedSource& s = m_sortedSource;
    if (!s.valid || s.position != m_sortPosition || s.descending != descending) return -1;
    const SortSlot& slot = m_master->Slot(s.slot);
    if (slot.positions != s.positions || slot.count != s.count || slot.appendedCount) return -1;
    return s.slot;
}

// Collects the rows that pass all column filters into the sort slot, shows that slot in the list
// and returns the row count. With resort false the rows come in the order of the source slot, even
// if a sort column is set.
int CFormRecordsetFilter::ApplyColumnFilters(bool resort) {
    if (!m_master) return 0;
    CWaitCursor wait;
    const bool sorted = resort && m_sortPosition >= 0;
    // A sorted view is collected from the whole view kept sorted in a slot of its own: typing a
    // filter then only picks rows in order, and the sort runs once, not at every keystroke.
    int source = m_sourceSlot;
    if (sorted) {
        source = SortedSourceSlot();
        if (source < 0) {
            const int spare = SpareSlot();
            const bool descending = (m_mode & kModeDescending) != 0;
            if (BuildSortedWhole(spare, m_sortPosition, descending) >= 0) {
                const SortSlot& slot = m_master->Slot(spare);
                m_sortedSource = {true, spare, m_sortPosition, descending, slot.positions, slot.count};
                // Remembered results hold rows in the order of the old sorted copy, so they are
                // useless once a new one is built.
                m_filterResults.Clear();
                source = spare;
            } else {
                source = m_sourceSlot;
            }
        }
    }
    // Rows taken from the sorted whole can come from the remembered rows of an earlier filter.
    const bool fromSortedWhole = sorted && m_sortedSource.valid && source == m_sortedSource.slot;
    if (!fromSortedWhole) m_filterResults.Clear();
    ResetFilter();
    const int filterType = FilterTypeFromSetting(GetSettingInt(L"FilterType"));
    CListFilterResults::Filter typed;
    typed.filterType = filterType;
    for (int i = 0; i < m_columns.m_count; ++i) {
        GridColumn* column = m_columns.GetColumn(i);
        if (!column) continue;
        HWND combo = FilterCombo(i);
        if (combo) {
            // A column without a combo box keeps the filter text it already has, so its filter
            // still applies.
            GetWindowTextW(combo, column->filterText, kFilterTextMax);
            column->filterText[kFilterTextMax - 1] = 0;
        }
        if (!column->filterText[0]) continue;
        // A current selection means the text was picked from the list and not typed. This goes
        // into the filter and also into the remembered terms, so the two cases are kept apart.
        const bool picked = combo && SendMessageW(combo, CB_GETCURSEL, 0, 0) != CB_ERR;
        const ColumnFilterSpec spec = MakeColumnFilter(column->filterText, picked, filterType);
        // The term is keyed by the column's address and not by its place, so remembered results
        // stay right when columns change order.
        typed.terms.push_back({reinterpret_cast<uintptr_t>(column), CString(column->filterText), picked});
        if (column->Kind() & 4) {
            m_master->SetCriteria(0, std::make_unique<CCriteriaUDF>(spec.text.Text(), this, i, spec.op), 1, false);
        } else if (IsLookupFieldWord(column->field)) {
            const LookupEntry* entry = GetLookupEntry(column->field >> 8);
            if (entry && entry->recordset && entry->keyField >= 0)
                AddLookupColumnFilter(*m_master, column->keyColumn, entry->recordset->Table(), entry->keyField,
                                      LookupShownField(column->field), spec);
        } else {
            AddOwnColumnFilter(*m_master, LookupShownField(column->field), spec);
        }
    }
    int count;
    if (fromSortedWhole) {
        // If an earlier filter is known to contain every row of this one, only its rows are
        // tested: after "a" has left 40 of 5000 rows, "ab" may need 40 tests. Both sources are
        // already sorted, and the rows picked keep that order.
        const std::vector<int32_t>* earlier = m_filterResults.SmallestSuperset(typed);
        const SortSlot& whole = m_master->Slot(source);
        count = earlier ? m_master->BuildSortSlotFromRows(m_sortSlot, earlier->data(), static_cast<int>(earlier->size()))
                        : m_master->BuildSortSlotFromRows(m_sortSlot, whole.positions, std::max(whole.count, 0));
    } else {
        count = m_master->BuildSortSlot(m_sortSlot, source);
    }
    // Remembered before a negative count is turned into 0, so that a failed build is not kept as
    // an empty result.
    if (fromSortedWhole && count >= 0) m_filterResults.Remember(typed, m_master->Slot(m_sortSlot).positions, count);
    if (count < 0) count = 0;
    // Reached when the sorted copy could not be built: the filtered rows are then sorted
    // themselves. The direction is passed along, and -1 leaves the sort type to the column.
    if (sorted && source == m_sourceSlot) SortByColumn(m_sortPosition, (m_mode & kModeDescending) ? 1 : 0, -1);
    if (m_master->CurrentView() != m_sortSlot) {
        m_master->SetAfterLast();
        m_master->SelectSortSlot(m_sortSlot);
    }
    SetItemCount(count);
    m_cursor.Requery();
    if (m_list.m_hWnd) m_list.RedrawItems(-1);
    return count;
}

// Clears the criteria so that the slot receives every row of the source. The caller has to add its
// filters afterwards, as ApplyColumnFilters does. A negative result means that the slot was not
// built.
int CFormRecordsetFilter::BuildSortedWhole(int slot, int position, bool descending) {
    ResetFilter();
    const int count = m_master->BuildSortSlot(slot, m_sourceSlot);
    if (count >= 0) SortSlotByPosition(slot, position, descending, -1);
    return count;
}

void CFormRecordsetFilter::SortByColumn(int position, int mode, int sortType) {
    if (!m_master) return;
    if (!GetColumnRecordset(m_master, position) || !m_columns.GetColumn(position)) return;
    CWaitCursor wait;
    bool descending = (m_mode & kModeDescending) != 0;
    if (mode == kSortAscending) descending = false;
    else if (mode == kSortDescending) descending = true;
    else if (position == m_sortPosition) descending = !descending;
    m_sortPosition = static_cast<short>(position);
    SetModeFlags(descending ? kModeDescending : 0, kModeDescending);
    SetSortMark(position, descending);

    // A slot that is already built is sorted as it stands, so the active filters remain in force.
    if (!m_master->Slot(m_sortSlot).IsValid()) m_master->BuildSortSlot(m_sortSlot, m_sourceSlot);
    SortSlotByPosition(m_sortSlot, position, descending, sortType);
    if (m_master->CurrentView() != m_sortSlot) m_master->SelectSortSlot(m_sortSlot);
    m_cursor.Requery();
    if (m_list.m_hWnd) m_list.RedrawItems(-1);
    SetModeFlags(kModeSorted, kModeSorted);
    m_columns.m_sortColumn = position;
    // An unfiltered view sorted now is the sorted whole: keep a copy as the source of the
    // filters typed next, so that the first keystroke does not sort everything again.
    bool filtered = false;
    for (int i = 0; i < m_columns.m_count && !filtered; ++i) {
        GridColumn* c = m_columns.GetColumn(i);
        filtered = c && c->filterText[0];
    }
    const SortSlot& sortedView = m_master->Slot(m_sortSlot);
    // The sorted copy records column and direction but no sort type, so only a sort by the
    // column's own type may be kept as one.
    if (!filtered && sortType == -1 && sortedView.IsValid() && !sortedView.appendedCount) {
        const int spare = SpareSlot();
        if (m_master->BuildSortSlot(spare, m_sortSlot) >= 0) {
            const SortSlot& copy = m_master->Slot(spare);
            m_sortedSource = {true, spare, position, descending, copy.positions, copy.count};
            m_filterResults.Clear();
        }
        m_master->SetAfterLast();
        m_master->SelectSortSlot(m_sortSlot);
        m_cursor.Requery();
    }
}

// Picks the highest slot that is neither shown nor the source, as building a copy there would
// destroy rows in use. If both of these are at the top, the third from the top is returned.
int CFormRecordsetFilter::SpareSlot() const {
    int spare = CRecordsetMaster::kSlotCount - 1;
    while (spare == m_sortSlot || spare == m_sourceSlot) --spare;
    return spare;
}

void CFormRecordsetFilter::SortSlotByPosition(int slot, int position, bool descending, int sortType) {
    CRecordset* recordset = GetColumnRecordset(m_master, position);
    GridColumn* column = m_columns.GetColumn(position);
    if (!recordset || !column) return;
    const int field = LookupShownField(column->field);
    const bool computed = column->Kind() == GridColumn::kKindComputed;
    uint32_t type = 0;
    // An explicit type wins; -1 takes the low byte of extra for a computed column and the type of
    // the shown field for the others.
    if (sortType != -1) type = static_cast<uint32_t>(sortType);
    else if (computed) type = static_cast<uint32_t>(column->extra & 0xFF);
    else if (recordset->Table() && field < recordset->FieldCount()) type = FieldTypeCode(recordset->Table()->InternalType(field));
    if (descending) type |= CRecordsetMaster::kDescending;

    if (computed) {
        // Numbers are tried first, because as texts "10" would come before "9". If this fails the
        // slot is still in its old order, and the shown texts are compared instead.
        if (SortSlotByNumbers(slot, position, descending)) return;
        m_master->SortSlotByCallback(slot, type, &CompareShownTexts, this, position);
    } else if (IsLookupFieldWord(column->field)) {
        const LookupEntry* entry = GetLookupEntry(column->field >> 8);
        if (entry && entry->recordset)
            m_master->SortSlotByLookup(slot, column->keyColumn, entry->recordset, entry->keyField, field, type);
    } else {
        m_master->SortSlotByColumn(slot, ColumnKey(field), type);
    }
}

// All or nothing: one row that cannot be read or has no number ends the attempt. The slot is
// rewritten only after every number is known, and the view selected before is selected again on
// each way out.
bool CFormRecordsetFilter::SortSlotByNumbers(int slot, int position, bool descending) {
    const SortSlot& built = m_master->Slot(slot);
    if (built.count <= 0 || !built.positions || built.appendedCount) return false;
    std::vector<std::pair<double, int32_t>> keyed;
    keyed.reserve(static_cast<size_t>(built.count));
    const int view = m_master->CurrentView();
    // Natural order reaches every row by its record index.
    m_master->SelectSortSlot(CRecordsetMaster::kNaturalOrder);
    // A recordset of its own walks the rows, so neither the master nor the list's cursor loses its
    // place.
    CRecordset row(m_master, m_master->Table());
    for (int i = 0; i < built.count; ++i) {
        const int32_t record = built.positions[i];
        double value = 0;
        if (!row.Move(record) || !ComputedSortNumber(&row, position, &value)) {
            m_master->SelectSortSlot(view);
            return false;
        }
        keyed.emplace_back(value, record);
    }
    // The stable sort keeps rows with equal numbers in their earlier order in both directions:
    // records 7, 8 and 9 with values 3, 1 and 3 come out descending as 7, 9, 8.
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
        return descending ? a.first > b.first : a.first < b.first;
    });
    std::vector<int32_t> rows;
    rows.reserve(keyed.size());
    for (const auto& k : keyed) rows.push_back(k.second);
    const bool sorted = m_master->BuildSortSlotFromRows(slot, rows.data(), static_cast<int>(rows.size())) >= 0;
    m_master->SelectSortSlot(view);
    return sorted;
}

// ---- Keypad ----------------------------------------------------------------

CString CFormRecordsetFilter::KeypadRowText(int row) {
    // The search compares the texts of the sort column, since only these are in order. The read
    // goes through the master and moves it.
    CString* text = GetCellText(row, m_sortPosition, 0);
    return text ? CString(*text) : CString();
}

void CFormRecordsetFilter::KeypadSearch(wchar_t letter) {
    // The search needs a sorted column, so an unsorted list is first sorted by its first one.
    if (m_sortPosition < 0) SortByColumn(0, kSortToggle, -1);
    const int row = KeypadSearchRow(GetRowCount(), letter, (m_mode & kModeDescending) != 0, *this);
    if (row < 0 || !m_list.m_hWnd) return;
    // The row becomes the top row: scroll past it to the end, then back to it.
    SendMessageW(m_list.m_hWnd, LVM_ENSUREVISIBLE, GetRowCount() - 1, FALSE);
    SendMessageW(m_list.m_hWnd, LVM_ENSUREVISIBLE, row, FALSE);
    SelectOnly(row);
}

// ---- Adding and deleting rows ------------------------------------------------

void CFormRecordsetFilter::AddNewRow(bool stay) {
    // Both rights are needed, as a new row that may not be changed could not be filled in.
    if (!m_master || (m_mode & (kModeAdd | kModeChange)) != (kModeAdd | kModeChange)) {
        MessageBeep(0);
        return;
    }
    // An open cell edit belongs to the current row, so it ends before AddNew moves the master to
    // the new one.
    EndCellEdit(true);
    if (!m_master->AddNew()) {
        MessageBeep(0);
        return;
    }
    InitNewRecord();
    // The new row is not in the sorted copy, so the copy is given up. In the list the row stands
    // last, at count - 1, whatever the sort order.
    ForgetSortedSource();
    const int count = GetRowCount();
    SetItemCount(count);
    m_cursor.Requery();
    const int row = count - 1;
    if (m_list.m_hWnd) SendMessageW(m_list.m_hWnd, LVM_ENSUREVISIBLE, row, FALSE);
    SelectOnly(row);
    if (stay) return;
    const unsigned editMode = m_mode & kModeEditMask;
    if ((m_mode & kModeNewRowOpensDetail) && m_detailForm && g_mainFrameForm) {
        g_mainFrameForm->Navigate(m_detailForm, 129, nullptr);
    } else if (editMode == kModeEditSingleClick || editMode == kModeEditDoubleClick) {
        // The cell state is shared by all grids, so its column counts only if it belongs to this
        // one. Editing begins at the first text column from there on; if none follows, the row is
        // just selected.
        const int from = s_cell.grid == this && s_cell.position >= 0 ? s_cell.position : 0;
        for (int p = from; p < m_columns.m_count; ++p) {
            GridColumn* column = m_columns.GetColumn(p);
            if (column && column->Kind() == GridColumn::kKindEditText) {
                BeginCellEdit(row, p, nullptr);
                break;
            }
        }
    } else if ((m_mode & kModeRowsOpenDetail) && m_detailForm && g_mainFrameForm) {
        g_mainFrameForm->Navigate(m_detailForm, 2, nullptr);
    }
}

void CFormRecordsetFilter::DeleteRows(int row) {
    if (row != -1) {
        DeleteRow(row);
        return;
    }
    // From here on the row is -1, which stands for the whole selection.
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || (m_mode & (kModeDelete | kModeChange)) != (kModeDelete | kModeChange)) {
        MessageBeep(0);
        return;
    }
    const CString question = DeleteQuestion(static_cast<int>(rows.size()));
    if (seams::ShowMessageBox(m_hWnd, question.Text(), GetApplicationName(), MB_YESNO | MB_ICONQUESTION) == IDNO) return;
    CWaitCursor wait;
    // The row numbers were collected before the first deletion. They hold through the loop because
    // the view is rebuilt only after it.
    for (int r : rows) DeleteRow(r);
    // Must come before the filter run, which would otherwise pick its rows from a sorted copy that
    // still lists the deleted ones.
    ForgetSortedSource();
    // Deleted rows leave the view rather than stand in it as rows that are not there.
    ApplyColumnFilters((m_mode & kModeSorted) != 0);
}

void CFormRecordsetFilter::DeleteRow(int row) {
    if (!m_master || !MoveToRow(m_master, row)) return;
    // A row whose state forbids deletion is passed over without a message. When the table itself
    // refuses, the user is told, once for each such row.
    if (!MayDeleteRow(*m_master, m_descriptor ? m_descriptor->rowStateColumn : 0)) return;
    if (m_master->Delete()) {
        SetItemCount(GetRowCount());
        m_cursor.Requery();
        return;
    }
    CString text;
    text.LoadResourceText(g_hInstance, IDS_DELETE_REFERENCED);
    seams::ShowMessageBox(m_hWnd, text.Text(), GetApplicationName(), MB_OK | MB_ICONERROR);
}

// ---- CSV ---------------------------------------------------------------------

int CFormRecordsetFilter::CsvColumnCount() { return m_list.m_hWnd ? m_list.ColumnCount() : m_columns.m_count; }

CString CFormRecordsetFilter::CsvCaption(int position) {
    CColumnInfo* info = GetColumnInfo(position);
    return info ? CString(info->caption) : CString();
}

int CFormRecordsetFilter::CsvRowCount() { return GetRowCount(); }

// Rows are those of the master's current view, so an export follows the filters and the sort order
// on screen. A missing text becomes an empty cell.
CString CFormRecordsetFilter::CsvCellText(int row, int position) {
    CString* text = GetCellText(row, position, 0);
    return text ? CString(*text) : CString();
}

// The form itself supplies captions and cells through its Csv methods. The leading :: is needed:
// without it the name would find this member, which takes no arguments.
bool CFormRecordsetFilter::ExportCsv() { return ::ExportCsv(m_hWnd, *this); }
