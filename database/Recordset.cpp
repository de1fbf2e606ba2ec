/*
 * Moves over the rows of a table in file order or in the order of a sort slot, and loads, compares
 * and writes their values. Positions from 0 up are file or sorted rows, negative ones are appended
 * rows. Move sets the position, the state flags, the record pointer and the stamp, and the other
 * moves and SetBookmark go through it. GetField loads a value again when its stamp differs from
 * the recordset's. The recordsets of one table form a list, which Update, saving and discarding
 * walk so that none keeps outdated values.
 */
#include "database/Recordset.h"

#include <cstdlib>

#include "database/DatabaseFile.h"
#include "database/RecordsetMaster.h"
#include "foundation/DateTime.h"

DEFINE_CLASS_RECORD(CRecordset, CObject);

namespace {
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
template <class T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}
}  // namespace

ColumnKey ColumnKey::List(const int16_t* columns) {
    ColumnKey key;
    // A null list gives a key without column or list, for which IsNone is true and Find returns
    // false.
    for (const int16_t* c = columns; c && *c != -1; ++c) key.list.push_back(*c);
    return key;
}

CRecordset::CRecordset() { StampClassRecord(); }

CRecordset::CRecordset(CRecordsetMaster* master) : CRecordset(master, nullptr) {}

CRecordset::CRecordset(CRecordsetMaster* master, CDatabaseFile* table) {
    StampClassRecord();
    Attach(master, table);
}

CRecordset::~CRecordset() { Attach(nullptr, nullptr); }

void CRecordset::Attach(CRecordsetMaster* master, CDatabaseFile* table) {
    if (m_table) {
        // Out of the table's list first: a recordset is in one list at most.
        for (CRecordset** link = &m_table->m_recordsets; *link; link = &(*link)->m_next) {
            // link is the address of the pointer that leads to the entry, the table's head or a
            // neighbour's m_next, so the first entry needs no case of its own.
            if (*link == this) {
                *link = m_next;
                break;
            }
        }
        m_next = nullptr;
        m_fields.clear();
        m_table = nullptr;
        m_master = nullptr;
        m_record = nullptr;
    }
    // A null master ends here with the recordset detached, which is how the destructor leaves the
    // table's list.
    if (!master) return;
    if (!table) table = master->Table();
    if (!table) return;
    m_stamp = UINT32_MAX;
    m_position = 0;
    m_record = nullptr;
    // Start with MoveFirst: the position is already 0, so MoveNext from here would go to position
    // 1.
    m_beforeFirst = true;
    m_afterLast = false;
    m_noRecord = false;
    m_master = master;
    m_table = table;
    m_next = table->m_recordsets;
    table->m_recordsets = this;
    const int n = table->Definition() ? table->Definition()->fieldCount : 0;
    m_fields.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        m_fields[static_cast<size_t>(i)].Bind(table, i, static_cast<uint16_t>(table->GetFieldInfo(i, CDatabaseFile::kInfoType)),
                                              static_cast<uint16_t>(table->GetFieldInfo(i, CDatabaseFile::kInfoDecimals)));
}

int CRecordset::RecordIndex() const { return m_master ? m_master->GetRecordIndex(m_position) : m_position; }

CField& CRecordset::GetField(int i) {
    CField& field = m_fields[static_cast<size_t>(i)];
    if (field.Stamp() != m_stamp && m_table) {
        // The table let go of the row's buffer (a save, a discard, a close): find the row again.
        if (!m_record && IsOnRow()) m_record = m_table->GetRecordPtr(RecordIndex(), CDatabaseFile::kRowCurrent);
        m_table->LoadField(this, i, true);
    }
    return field;
}

void CRecordset::MakeStale() {
    // SetBookmark accepts only negative values as rows, so a stamp of 0 matches no row and
    // GetField loads the value again.
    for (CField& f : m_fields) f.SetStamp(0);
}

void CRecordset::ReleaseRecord(const BYTE* record) {
    if (!record) {
        // Every buffer goes away, so the stamps are cleared too and the next GetField finds the
        // row again from its position.
        m_record = nullptr;
        for (CField& f : m_fields) {
            f.ClearLocation();
            f.SetStamp(0);
        }
        return;
    }
    // A recordset that stands on another record is not touched.
    if (m_record != record) return;
    // A deleted row: the values read so far stay; what was not read reads as empty.
    m_record = nullptr;
    for (CField& f : m_fields) f.ClearLocation();
}

CString CRecordset::GetKeyText(const ColumnKey& key) {
    CString text;
    auto append = [&](int column) {
        if (column < 0 || column >= FieldCount()) return;
        CField& f = GetField(column);
        const CString& t = f.GetText();
        if (f.Type() == FT_MEMO && t.Length() > kMemoKeyLength) text.AppendText(t.Text(), kMemoKeyLength);
        else text.AppendString(t);
    };
    // The texts are joined without a separator, so "AB" with "C" and "A" with "BC" give the same
    // key. Columns outside the table add nothing.
    if (key.IsList()) {
        for (int16_t c : key.list) append(c);
    } else {
        append(key.column);
    }
    return text;
}

int CRecordset::PositionLimit() const {
    const int view = m_master->CurrentView();
    if (view < 0) return m_table->FileRowCount();
    const int count = m_master->Slot(view).count;
    return count < 0 ? 0 : count;
}

int CRecordset::LowestPosition() const {
    const int view = m_master->CurrentView();
    return view < 0 ? m_table->LastAppendedIndex() : -m_master->Slot(view).appendedCount;
}

// With 10 sorted and 2 appended rows the positions run from -2 to 9, and the count is 10 - (-2) =
// 12.
int CRecordset::GetCount() const { return PositionLimit() - LowestPosition(); }

// ---------------------------------------------------------------------------
// Moves

bool CRecordset::Move(int position) {
    // A move beyond either end leaves m_position as it was. From position 9 of 10 rows, MoveNext
    // sets after-last and keeps 9, so a following MovePrev goes to 8.
    m_beforeFirst = m_afterLast = m_noRecord = false;
    const int view = m_master->CurrentView();
    if (position < 0) {
        if (position < LowestPosition()) {
            m_beforeFirst = true;
            return false;
        }
    } else {
        if (view < 0 && !m_table->IsOpen()) {
            SetOffRow();
            return false;
        }
        if (position >= PositionLimit()) {
            m_afterLast = true;
            return false;
        }
    }
    m_position = position;
    m_record = m_table->GetRecordPtr(m_master->GetRecordIndex(position), CDatabaseFile::kRowCurrent);
    if (!m_record) {
        // The position is taken although it has no record. MoveNext and MovePrev tell this case
        // from an end of the view and step on.
        m_noRecord = true;
        return false;
    }
    // The bookmark needs the new position and cleared flags, so it is taken last. As the stamp it
    // makes values loaded for another position or view stale without touching them.
    m_stamp = static_cast<uint32_t>(GetBookmark().Value());
    return true;
}

bool CRecordset::MoveFirst(bool applyFilter) {
    if (GetCount() == 0) return false;
    // Natural order is always filtered, a sort slot only when the caller asks for it.
    const bool filter = applyFilter || m_master->CurrentView() < 0;
    const int lowest = LowestPosition();
    // Appended rows come first: with two of them the walk runs -2, -1, 0, 1 and so on.
    Move(lowest < 0 ? lowest : 0);
    while (!(IsOnRow() && (!filter || m_master->IsMatch(this)))) {
        // Only after-last ends the search; a position without a record is passed over.
        if (!Move(m_position + 1) && m_afterLast) return false;
    }
    return true;
}

bool CRecordset::MoveNext(bool applyFilter) {
    const bool filter = applyFilter || m_master->CurrentView() < 0;
    for (;;) {
        if (!Move(m_position + 1)) {
            if (m_afterLast || m_beforeFirst) return false;
            continue;
        }
        if (!filter || m_master->IsMatch(this)) return true;
    }
}

bool CRecordset::MoveLast() {
    if (GetCount() == 0) return false;
    const bool filter = m_master->CurrentView() < 0;
    // The walk goes down from the highest file or sorted row and reaches the appended rows last.
    // Without file rows the limit is 0 and it starts at -1.
    Move(PositionLimit() - 1);
    while (!(IsOnRow() && (!filter || m_master->IsMatch(this)))) {
        if (!Move(m_position - 1) && m_beforeFirst) return false;
    }
    return true;
}

bool CRecordset::MovePrev() {
    const bool filter = m_master->CurrentView() < 0;
    for (;;) {
        if (!Move(m_position - 1)) {
            if (m_beforeFirst || m_afterLast) return false;
            continue;
        }
        if (!filter || m_master->IsMatch(this)) return true;
    }
}

CBookmark CRecordset::GetBookmark() const {
    // A position without a record still has a bookmark, so Requery can try the same place again.
    if (!m_master || m_beforeFirst || m_afterLast) return CBookmark(0);
    return CBookmark(m_master->CurrentView(), m_position);
}

bool CRecordset::SetBookmark(const CBookmark& bookmark) {
    if (bookmark.Value() >= 0 || !m_master) {
        SetOffRow();
        return false;
    }
    // The slot comes first because Move reads the position in the master's current view. For the
    // sign, the 28-bit 0xFFFFFFE shifted left and back by four bits gives -2.
    m_master->SelectSortSlot(bookmark.SortSlot());
    // A 28-bit position: negative positions of appended rows come back with their sign.
    const int position = static_cast<int>(static_cast<uint32_t>(bookmark.Position()) << 4) >> 4;
    return Move(position);
}

// ---------------------------------------------------------------------------
// Search

int CRecordset::ValueType(const ColumnKey& key, int typeHint) const {
    if (key.IsList()) return FT_TEXT;
    if (typeHint & 0xFF) return typeHint & 0xFF;
    return static_cast<int>(m_table->GetFieldInfo(key.column, CDatabaseFile::kInfoType) & 0xFF);
}

int CRecordset::CompareKeyWithText(const ColumnKey& key, const wchar_t* text, int type) {
    if (!text) text = L"";
    if (key.IsList()) return Sign(lstrcmpW(GetKeyText(key).Text(), text));
    // A column outside the table compares as lower, never as equal, so a row-by-row search finds
    // nothing for it.
    if (key.column < 0 || key.column >= FieldCount()) return -1;
    CField& field = GetField(key.column);
    switch (type) {
    case FT_INTEGER:
    case FT_FLAG:
    case FT_INT32:
        // Text that does not begin with a number converts to 0, so an empty text equals a row
        // value of 0.
        return Order(field.GetInt(), _wtoi(text));
    case FT_INT64:
        return Order(field.GetInt64(), _wtoi64(text));
    case FT_DECIMAL:
    case FT_MONEY: {
        // The parser is handed the buffer of a copy, so the caller's text stays unchanged.
        CString copy(text);
        return Order(field.GetDouble(), ParseDouble(copy.Buffer()));
    }
    case FT_DATE_TEXT:
    case FT_TIME_TEXT:
    case FT_DATETIME_TEXT_18:
    case FT_DATETIME_ISO:
    case FT_DATETIME: {
        // The searched date is a day: the row's time of day takes no part.
        CDateTime wanted;
        wanted.SetKind(CDateTime::kDate);
        (void)wanted.Parse(text);
        // The comparison runs from the wanted day to the row's, so its sign is turned to give the
        // row against the text, as in the other cases.
        return -Sign(wanted.Compare(field.GetDateTime()));
    }
    default: {
        // Text, identifiers, memo texts and every other type compare as their texts.
        CField probe;
        // The probe takes the column, type and decimals of the search, so the text is converted as
        // a value of that column before the two are compared.
        probe.Bind(m_table, key.column, static_cast<uint16_t>(type), static_cast<uint16_t>(field.Decimals()));
        probe.SetText(text);
        return field.Compare(probe);
    }
    }
}

bool CRecordset::Find(const wchar_t* text, const ColumnKey& key, uint32_t flags, int typeHint) {
    if (!m_master || !m_table || key.IsNone()) return false;
    if (!text) text = L"";

    // 1. The current row first.
    if (IsOnRow()) {
        if (key.IsList()) {
            if (lstrcmpW(GetKeyText(key).Text(), text) == 0) return true;
        } else if (key.column < FieldCount()) {
            CField& field = GetField(key.column);
            CField current(field);
            CField wanted;
            wanted.Bind(m_table, key.column, field.InternalType(), static_cast<uint16_t>(field.Decimals()));
            wanted.SetText(text);
            // IsMatch may ask IsFinding, so the mark must surround exactly this call and be
            // cleared before any return.
            m_finding = true;
            const bool found = current.Compare(wanted) == 0 && m_master->IsMatch(this);
            m_finding = false;
            if (found) return true;
        }
    }

    // 2. A slot asked for: reused when keyed on this key, else built and sorted by it.
    if (flags & kFindInSlot) {
        // Slot 3 is asked for with 0x130000: shifted by 16 it is 0x13, and the mask removes the
        // kFindInSlot bit and leaves 3.
        const int s = static_cast<int>((flags >> 16) & 15);
        if (s < CRecordsetMaster::kSlotCount) {
            const SortSlot& slot = m_master->Slot(s);
            if (slot.key == key && slot.IsValid()) {
                m_master->SelectSortSlot(s);
            } else {
                m_master->BuildSortSlot(s, CRecordsetMaster::kNaturalOrder);
                m_master->SortSlotByColumn(s, key, 0);
            }
        }
    }

    const int type = ValueType(key, typeHint);
    // The view is read only now, since the step before may have selected another slot.
    const int view = m_master->CurrentView();

    // 3. A view sorted on this key: binary search, then the rows appended since it was sorted.
    if (view >= 0 && m_master->Slot(view).key == key) {
        const SortSlot& slot = m_master->Slot(view);
        if (slot.count > 0) {
            int found = 0;
            // The search must know the direction the slot was sorted in, or it would halve towards
            // the wrong side.
            const uint32_t sortFlags = static_cast<uint32_t>(type) | (slot.flags & CRecordsetMaster::kDescending);
            if (m_master->SearchSortSlot(view, text, key, sortFlags, static_cast<int>(flags & 0xFFFF), m_position,
                                         &found))
                return Move(found);
        }
        if (slot.keyMap) {
            // A key missing from the map returns false without a move, so the recordset can still
            // stand on its former row. Callers must go by the result, as FindLookupRow does.
            const int* position = m_master->FindAppendedKey(view, text);
            return position ? Move(*position) : false;
        }
        // Without a map the appended rows are compared one by one, by their key texts, from the
        // lowest position up to -1.
        for (int p = -slot.appendedCount; p <= -1; ++p) {
            if (Move(p) && lstrcmpW(GetKeyText(key).Text(), text) == 0) return true;
        }
        SetOffRow();
        return false;
    }

    // 4. Every other view: row by row.
    if (!MoveFirst(false)) return false;
    const bool natural = view < 0;
    for (;;) {
        if (IsOnRow() && (!natural || m_master->IsMatch(this)) && CompareKeyWithText(key, text, type) == 0) return true;
        if (!Move(m_position + 1) && m_afterLast) return false;
    }
}

// ---------------------------------------------------------------------------
// Writing

bool CRecordset::Update() {
    if (!IsOnRow() || !m_table) return false;
    auto storable = [this] {
        // Only values with the current stamp belong to this row; the others were not loaded for it
        // and are neither checked nor written.
        for (CField& f : m_fields)
            if (f.Stamp() == m_stamp && !f.IsStorable()) return false;
        return true;
    };
    if (!storable()) return false;
    if (m_master && m_master->m_recordChange) {
        m_table->OnRecordChange(this, 1);
        // The record-change hook is handed this recordset and may have set values, so they are
        // checked again before a record is prepared.
        if (!storable()) return false;
    }
    BYTE* record = m_table->PrepareRecordForWrite(this, RecordIndex());
    if (!record) return false;
    // The writable record may be another buffer than the one read from, so it is taken over before
    // the values are written.
    m_record = record;
    for (CField& f : m_fields)
        if (f.Stamp() == m_stamp) f.WriteToRecord();
    // The listener is told before the loop below makes this recordset's values stale.
    if (m_userFieldBinding) m_userFieldBinding->OnEntityRowWritten(this);
    // This recordset is in the list too, so it also reads its row afresh.
    for (CRecordset* rs = m_table->m_recordsets; rs; rs = rs->m_next) rs->Requery();
    return true;
}

void CRecordset::Requery() {
    const CBookmark bookmark = GetBookmark();
    // Returning to the same bookmark gives the same stamp, so without this the old values would
    // still pass as current.
    MakeStale();
    if (bookmark.IsEmpty() || !m_master) {
        SetOffRow();
        return;
    }
    SetBookmark(bookmark);
}

void CRecordset::ReleaseViewsOf(CDatabaseFile* table) {
    for (CRecordset* rs = table->m_recordsets; rs; rs = rs->m_next) {
        // Saving renumbers the file's rows: no view survives it.
        if (rs->m_master) rs->m_master->FreeSortSlot(-1);
        rs->Requery();
        // Requery may have found a buffer again; it is dropped so that no recordset keeps a
        // pointer to it through the save.
        rs->m_record = nullptr;
        rs->SetOffRow();
    }
}

HRESULT CRecordset::SaveTable() {
    if (!m_table || !m_table->IsOpen()) return -1;
    ReleaseViewsOf(m_table);
    return m_table->Save();
}

HRESULT CRecordset::SaveTables(CDatabaseFile* const* tables, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // All tables are checked before any view is released, so a refusal leaves every recordset
        // where it stood.
        if (!tables[i] || !tables[i]->IsOpen()) return -1;
    }
    for (size_t i = 0; i < count; ++i) ReleaseViewsOf(tables[i]);
    return CommitTables(tables, count);
}

HRESULT CRecordset::DiscardTableChanges() {
    if (!m_table) return -1;
    for (CRecordset* rs = m_table->m_recordsets; rs; rs = rs->m_next) {
        const CBookmark bookmark = rs->GetBookmark();
        rs->MakeStale();
        // SetBookmark is used to select the bookmark's slot; the row it finds is let go right
        // after, before the table drops its changes.
        if (!bookmark.IsEmpty() && rs->m_master) rs->SetBookmark(bookmark);
        rs->m_record = nullptr;
        rs->SetOffRow();
    }
    return m_table->DiscardChanges();
}
