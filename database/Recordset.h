// CRecordset: the cursor through which the program reads and writes the rows
// of a table file. It stands on one row of its master's current view (natural
// order or a sort slot), keeps one lazily loaded value per column, finds rows
// by key text and writes changed values back, telling every other recordset
// of the table so that they all see the same bytes.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "database/Bookmark.h"
#include "database/Field.h"
#include "foundation/DX.h"
#include "foundation/Object.h"
#include "foundation/String.h"

class CDatabaseFile;
class CPropertyString;
class CRecordset;
class CRecordsetMaster;

// A dialog control bound to a column of the current row.
struct ControlColumn {
    uint16_t controlId;
    uint16_t column;
};

// A key: one column, or a list of columns whose texts run together without separator.
struct ColumnKey {
    int column = -1;
    std::vector<int16_t> list;  // without its -1 end marker

    ColumnKey() = default;
    ColumnKey(int oneColumn) : column(oneColumn) {}  // NOLINT: a column number is a key
    // A list of column numbers ended by -1.
    static ColumnKey List(const int16_t* columns);

    bool IsList() const { return !list.empty(); }
    bool IsNone() const { return column < 0 && list.empty(); }
    bool operator==(const ColumnKey& other) const = default;
};

// Told after every row that a recordset has written (the binding of the table's user-defined fields).
class IRowWrittenListener {
public:
    virtual void OnEntityRowWritten(CRecordset* recordset) = 0;

protected:
    ~IRowWrittenListener() = default;
};

class CRecordset : public CObject {
    DECLARE_CLASS_RECORD()
public:
    // Find: search in sort slot (flags >> 16) & 15, building and sorting it by the key when needed.
    static constexpr uint32_t kFindInSlot = 0x100000;
    // Memo texts take part in keys with their first characters only.
    static constexpr int kMemoKeyLength = 31;

    CRecordset();
    // Attached to the master and its table.
    explicit CRecordset(CRecordsetMaster* master);
    // Attached to the master and the given table (the master's when null).
    CRecordset(CRecordsetMaster* master, CDatabaseFile* table);
    ~CRecordset() override;
    CRecordset(const CRecordset&) = delete;
    CRecordset& operator=(const CRecordset&) = delete;

    // With a master: attached, off any row (before-first). Without: detached.
    void Attach(CRecordsetMaster* master, CDatabaseFile* table);

    CDatabaseFile* Table() const { return m_table; }
    CRecordsetMaster* Master() const { return m_master; }
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    // The value of column i of the current row, reloaded first when stale.
    CField& GetField(int i);
    // The value as it stands, without reloading (for the table's loading of values).
    CField& FieldAt(int i) { return m_fields[static_cast<size_t>(i)]; }

    bool IsOnRow() const { return !m_beforeFirst && !m_afterLast && !m_noRecord; }
    bool IsBeforeFirst() const { return m_beforeFirst; }
    bool IsAfterLast() const { return m_afterLast; }
    bool IsNoRecord() const { return m_noRecord; }
    // Set while Find tests its current row against the filter (lookups count as passed then).
    bool IsFinding() const { return m_finding; }
    void SetAfterLast() { m_afterLast = true; }
    int Position() const { return m_position; }
    BYTE* Record() const { return m_record; }
    void SetRecord(BYTE* record) { m_record = record; }
    uint32_t Stamp() const { return m_stamp; }
    // The table record index of the current position.
    int RecordIndex() const;

    // The text of a column, or the texts of a column list run together; memo texts cut to 31 characters.
    CString GetKeyText(const ColumnKey& key);
    // Rows of the current view, appended rows included.
    int GetCount() const;

    // All moves return true when the recordset ends on a row.
    bool Move(int position);
    bool MoveFirst(bool applyFilter = false);
    bool MoveNext(bool applyFilter = false);
    bool MoveLast();
    bool MovePrev();
    // 0 when off any row (before-first or after-last) or detached.
    CBookmark GetBookmark() const;
    bool SetBookmark(const CBookmark& bookmark);

    bool Find(const wchar_t* text, const ColumnKey& key, uint32_t flags = 0, int typeHint = 0);
    // The current row's key against a text, by the value type (0: the key column's own): -1, 0 or 1.
    // Column lists compare as text, case-sensitively.
    int CompareKeyWithText(const ColumnKey& key, const wchar_t* text, int type);

    // Writes the modified values of the current row; false when off a row, when a value cannot be
    // stored or when the table gives no writable record (nothing is written then).
    [[nodiscard]] bool Update();
    // Deletes the current row (called on masters): refused while another table refers to it, or
    // when the record-change hook turns it into a change. After a delete the recordset stands on no record.
    bool Delete();
    // Every value stale, and back to the current bookmark (or off any row without one).
    void Requery();
    // Saves the table; every recordset of the table ends off any row in natural order. -1 when not open.
    [[nodiscard]] HRESULT SaveTable();
    // Saves the tables as one set (CommitTables): all of them new, or, on failure, all of them as
    // they were with every change pending. Every recordset of each table ends off any row in
    // natural order. Only kinds that can take part in a set commit belong here.
    [[nodiscard]] static HRESULT SaveTables(CDatabaseFile* const* tables, size_t count);
    // Drops the table's unsaved changes; every recordset of the table ends off any row, views kept.
    HRESULT DiscardTableChanges();

    // The table's notice that a record buffer (null: every buffer and the file view) goes away.
    void ReleaseRecord(const BYTE* record);

    // Exchanges between dialog controls and the columns of the current row
    // (RecordsetDX.cpp). Loading off a row clears the control (the edit
    // members also disable it); saving off a row does nothing. Saving puts a
    // changed value into the column's cache and sets the context's changed mark.
    void ExchangeInt(CDX& dx, int& value, int column);
    void ExchangeInt64(CDX& dx, int64_t& value, int column);
    // Changes smaller than the column's last decimal are not changes.
    void ExchangeDouble(CDX& dx, double& value, int column);
    void ExchangeString(CDX& dx, CString& value, int column);
    void ExchangeEditText(CDX& dx, HWND window, int column);
    // Edits with a number; an empty edit empties the column.
    void ExchangeIntControl(CDX& dx, int controlId, int column);
    void ExchangeInt64Control(CDX& dx, int controlId, int column);
    void ExchangeDoubleControl(CDX& dx, int controlId, int column);
    // A group of radio buttons, one per letter, from firstId on; disables all off a row.
    void ExchangeRadioLetters(CDX& dx, int firstId, int column, const wchar_t* letters);
    // Checked when the column is not empty; unchecking empties it.
    void ExchangeCheckNotEmpty(CDX& dx, int controlId, int column);
    // Check boxes for the letters of a flag text (as CDX::ExchangeCheckFlags from position 0).
    void ExchangeCheckLetters(CDX& dx, int column, const CDX::FlagEntry* pairs, int count);
    // A check box with the states 0, 1, 2 as the column's integer.
    void ExchangeCheckInt(CDX& dx, int controlId, int column);
    // A three-state box over a one-letter column of '0', '1', '2' (empty reads as '0').
    void ExchangeCheck012(CDX& dx, int controlId, int column);
    // A date-time picker over a date column, read and written as a date of the given kind (< 0: the
    // column's own). Off a row the picker shows no date in either direction.
    void ExchangeDateTimePicker(CDX& dx, HWND picker, int column, int kind);
    // Shows the text column of the lookup row whose key equals this column; disabled when there is none.
    void ShowLookupText(CDX& dx, int controlId, int column, CRecordset& lookup, int lookupKeyColumn,
                        int lookupTextColumn);
    // A combo of texts; the placeholder item (string-table text, 0 for none) stands for the empty
    // text. The selected index, or -1.
    int ExchangeComboText(CDX& dx, HWND combo, int column, UINT placeholderId);
    // A combo filled from the lookup recordset: the column holds the key of the chosen lookup row.
    void ExchangeComboByKey(CDX& dx, HWND combo, int column, CRecordset& lookup, int lookupKeyColumn);
    // A combo over a code list (display text, code, display text, code, ...): the column holds the
    // chosen code. The selected index, or -1.
    int ExchangeComboOptions(CDX& dx, HWND combo, int column, CPropertyString& options);
    // A combo filled from this recordset: the item of the current row, and back to the chosen row
    // (off any row without a choice or with the placeholder).
    void ExchangeComboBookmark(CDX& dx, HWND combo);

    enum : int {
        kFillEmptyFirst = 1,   // empties the combo first
        kFillDistinct = 2,     // skips empty texts and texts already listed
        kFillFilterAlways = 4  // applies the filter in every view (else only in natural order)
    };
    // Adds the placeholder (0 for none; selected) and the column's text of every row, each with the row's
    // bookmark as item data; the recordset stays on its row. The number of items added.
    int FillCombo(CDX& dx, HWND combo, int column, UINT placeholderId, int flags);
    // Fills the combo with one item per row that passes the filter, built from up to three columns of a
    // list ended by -1: each text padded to the next stop of the widths (null: one space after each).
    // Blank and repeated items are left out. The number of items added.
    int FillComboColumns(CDX& dx, int controlId, const int16_t* columns, const int* widths);
    // Limits each edit to its column's display width.
    void LimitEditLengths(CDX& dx, const ControlColumn* pairs, int count);
    // Exchanges every pair by a value type code: texts and memos, whole numbers, decimal numbers,
    // 64-bit numbers, dates (the code is the picker's kind), or 255 for each column's own type.
    void ExchangeControls(CDX& dx, const ControlColumn* pairs, int count, int type);

    // After a save exchange: writes the row once when anything changed, then clears the mark.
    // False, with the mark kept, when the row could not be written.
    [[nodiscard]] bool UpdateIfExchanged(CDX& dx);

    CRecordset* m_next = nullptr;  // the table's list of attached recordsets
    IRowWrittenListener* m_userFieldBinding = nullptr;

protected:
    // Before a save: every recordset of the table lets go of its view and row.
    static void ReleaseViewsOf(CDatabaseFile* table);
    // Sets the column's text and the changed mark when the text differs.
    void SetColumnText(CDX& dx, int column, const CString& text);
    void SetOffRow() {
        m_beforeFirst = true;
        m_afterLast = true;
    }
    void MakeStale();
    // The lowest valid position of the current view: its lowest negative one, or 0 without appended rows.
    int LowestPosition() const;
    // Positions 0 .. limit-1 of the current view hold its sorted (or file) rows.
    int PositionLimit() const;
    int ValueType(const ColumnKey& key, int typeHint) const;

    CDatabaseFile* m_table = nullptr;
    CRecordsetMaster* m_master = nullptr;
    BYTE* m_record = nullptr;
    std::vector<CField> m_fields;
    uint32_t m_stamp = 0;
    int m_position = 0;
    bool m_beforeFirst = false;
    bool m_afterLast = false;
    bool m_noRecord = false;
    bool m_finding = false;
};

// A combo filled from the lookup recordset, bound to a text variable that holds the key of the
// chosen lookup row (empty without one). Saving sets no changed mark.
void ExchangeLookupCombo(CDX& dx, HWND combo, CString& value, CRecordset& lookup, int lookupKeyColumn);
