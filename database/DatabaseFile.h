// The table file base: binds a table definition, maps the file read-only and
// keeps every change in memory until Save (private row copies, removal marks,
// appended rows under negative indexes).
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "database/CollationKeys.h"
#include "database/CommitJournal.h"
#include "database/TableDefinition.h"
#include "foundation/Object.h"
#include "foundation/String.h"
#include "platform/ScopedWin.h"

class CRecordset;
class CDatabaseFile;

// What the tables of a set commit write: new files to put in place of old
// ones, and bytes to write over files in place.
struct CommitWork {
    std::vector<ReplacedFile> replaced;
    std::vector<commitjournal::PatchedFile> patched;
};

// The process-wide record stamping function, called by the record-change hook
// of tables that stamp their rows; null until the stamping layer sets it.
using StampRecordFn = int (*)(CRecordset* recordset, int action);
extern StampRecordFn g_stampRecord;

// One appended row: a record buffer owned for the row's lifetime.
class CAppendRecord {
public:
    explicit CAppendRecord(size_t length);
    ~CAppendRecord();
    CAppendRecord(const CAppendRecord&) = delete;
    CAppendRecord& operator=(const CAppendRecord&) = delete;
    CAppendRecord(CAppendRecord&& other) noexcept;

    BYTE* Data() const { return m_data; }
    BYTE** Slot() { return &m_data; }

private:
    BYTE* m_data;
};

// A file row's own version once it was written or removed: its changed bytes,
// or the mark that it is gone. An empty one leaves the file's row standing.
class CPrivateRow {
public:
    BYTE* Data() const { return m_bytes.get(); }
    bool IsRemoved() const { return m_removed; }
    bool IsSet() const { return m_bytes || m_removed; }
    // Holds a copy of the row's bytes; false when memory runs out.
    bool Copy(const BYTE* row, size_t length);
    void Remove() {
        m_bytes.reset();
        m_removed = true;
    }

private:
    std::unique_ptr<BYTE[]> m_bytes;
    bool m_removed = false;
};

class CDatabaseFile : public CObject {
    DECLARE_CLASS_RECORD()
public:
    enum : uint32_t { kFlagChanged = 1, kFlagStampRows = 2 };
    // GetRecordPtr modes
    enum { kRowAsInFile = 0, kRowCurrent = 1, kRowWritable = 2 };
    // GetFieldInfo attributes
    enum { kInfoLength = 0, kInfoType = 1, kInfoDecimals = 2, kInfoDescriptor = 3, kInfoDisplayWidth = 4 };

    // Files up to this size are read whole at the open; larger ones are mapped.
    static constexpr uint64_t kReadWholeLimit = 256 * 1024;
    // The limit in force (tests lower it to have small files mapped).
    static inline uint64_t s_readWholeLimit = kReadWholeLimit;

    explicit CDatabaseFile(const TABLE_DEFINITION* definition = nullptr);
    ~CDatabaseFile() override;
    CDatabaseFile(const CDatabaseFile&) = delete;
    CDatabaseFile& operator=(const CDatabaseFile&) = delete;

    // Stores the definition and registers its foreign keys with the referenced
    // tables; null clears this table's own list of referencing keys.
    void BindDefinition(const TABLE_DEFINITION* definition);

    // Virtual operations, in slot order after the destructor.
    [[nodiscard]] virtual HRESULT CreateEmptyFile(DWORD disposition);
    // The writable copy of a row for a recordset's update; when it is a new buffer the recordset's
    // values loaded for its current row are pointed at it. Null when the row cannot be written.
    virtual BYTE* PrepareRecordForWrite(CRecordset* recordset, int index);
    // The slot of a new appended row's record buffer; null when out of memory.
    virtual BYTE** AppendRecord() = 0;
    // 1, or 0 when the row does not exist or the row index cannot be allocated.
    virtual int DeleteRecord(int index);
    // True when a row of a referencing table holds the key of this record.
    [[nodiscard]] virtual bool IsReferenced(const BYTE* record);
    virtual BYTE* GetRecordPtr(int index, int mode);
    virtual int OnRecordChange(CRecordset* recordset, int action);
    // Points the recordset's value of a column at its bytes in the recordset's current record
    // (reset clears its cached state) and stamps it with the recordset's row stamp, which it returns.
    virtual uint32_t LoadField(CRecordset* recordset, int column, bool reset);
    // Where a column of the given record lies; 1 when found.
    virtual int LocateField(int column, const BYTE* record, const BYTE** data, int* length) const = 0;
    // Phase 0 (no header): flush what the rows refer to; 1: stamp the header
    // about to be written with today's date and the live row count; 2: after the rows.
    [[nodiscard]] virtual HRESULT UpdateHeader(std::vector<BYTE>* header, int phase);
    [[nodiscard]] virtual HRESULT Save() = 0;
    [[nodiscard]] virtual HRESULT DiscardChanges() = 0;
    virtual intptr_t GetFieldInfo(int column, int attribute) const;
    // disposition -1 = the definition's.
    [[nodiscard]] virtual HRESULT Open(const wchar_t* path, int disposition);
    // Unmaps and closes the file; pending changes are dropped.
    virtual void Close();
    virtual BOOL DeleteFile();

    // A save in steps, so that a set of tables can replace their files as one
    // (CommitTables). PrepareCommit writes the new files beside the old ones
    // and adds them to files, changing nothing the table shows; AbortCommit
    // drops what it prepared. ReleaseForCommit lets go of the files that are
    // replaced, keeping the changes aside; CompleteCommit reopens them, with
    // the changes written (replaced) or pending again as they were. A table
    // written in place keeps its files open throughout. Kinds that cannot
    // take part return E_NOTIMPL from PrepareCommit.
    [[nodiscard]] virtual HRESULT PrepareCommit(std::vector<ReplacedFile>& files);
    // The table's part in a set commit, whichever way costs less: bytes
    // written in place or a whole new file, added to work. S_FALSE when there
    // is nothing to write (the table is then not released or reopened).
    [[nodiscard]] virtual HRESULT PlanCommit(CommitWork& work);
    virtual void AbortCommit() {}
    virtual void ReleaseForCommit() {}
    [[nodiscard]] virtual HRESULT CompleteCommit(bool replaced);

    bool IsOpen() const { return m_file.IsValid(); }
    bool IsChanged() const { return (m_flags & kFlagChanged) != 0; }
    // Whether a save may have anything to write: a row handed out for writing, removed or appended (even
    // where the changed flag was cleared since) or, for kinds with a memo file, a pending memo text.
    virtual bool HasPendingChanges() const { return IsChanged() || !m_privateCopies.empty() || !m_appended.empty(); }
    uint32_t Flags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    const TABLE_DEFINITION* Definition() const { return m_definition; }
    const CString& Path() const { return m_path; }
    uint64_t FileSize() const { return m_fileSize; }
    // The file's bytes as opened (null when empty): a small file is read whole, a larger one mapped.
    const BYTE* FileBytes() const { return m_fileBytes; }
    // True when those bytes are a mapped view of the file (a large file), not a copy read whole.
    bool IsFileMapped() const { return m_view.Get() != nullptr; }
    // The length of every file row, for kinds whose rows have one; 0 for the others.
    size_t FileRowLength() const { return RowLength(); }
    // Copies file rows first.. (at most count) as they stand in the file, not as changed since, into
    // buffer (room for count rows of FileRowLength()); the number of whole rows copied, 0 when the
    // kind has no fixed-length rows or the read fails.
    int CopyFileRows(int first, int count, BYTE* buffer) const;
    int FileRowCount() const { return m_fileRowCount; }
    int LiveRowCount() const { return m_liveRowCount; }
    int LastAppendedIndex() const { return m_lastAppended; }
    // Counts the changes of the rows the table shows (a row handed out for writing, appended or
    // removed, the changes dropped, the file read again): while it stays, so do the rows.
    uint64_t ChangeCount() const { return m_changeCount; }
    // The live rows in natural order: file rows that are not removed, then the appended rows.
    std::vector<int> LiveRowIndexes() const;
    bool IsRowRemoved(int index) const;
    const std::vector<_FOREIGN_KEY>& ForeignKeys() const { return m_foreignKeys; }
    uint16_t InternalType(int column) const;

    // Deletes the user-defined-field values of the row the recordset stands on (the rows of the
    // value table with the row's AID whose RecROWID is the row's key column text); the value table's
    // own record-change hook may keep some. Nothing without a value table.
    void DeleteUserFieldRows(CRecordset* recordset);

    // Sort keys of the texts met by sorts of this table, kept until it closes.
    CCollationKeys& CollationKeys() { return m_collationKeys; }

    CRecordset* m_recordsets = nullptr;   // head of the attached recordsets' list
    // Set by the user-defined-field binding of the table's entity: the column whose text keys the
    // row's values, and the table of the values.
    int m_userFieldKeyColumn = -1;
    CDatabaseFile* m_userFieldTable = nullptr;

private:
    CCollationKeys m_collationKeys;

protected:
    // The file rows with a version of their own. Kept by index, not one slot per file row: a few edits of
    // a large table cost memory for those rows only.
    using PrivateRows = std::map<int, CPrivateRow>;
    // The changes a save must keep when it cannot replace the file.
    struct PendingChanges {
        PrivateRows privateCopies;
        std::map<int, CAppendRecord> appended;
        int lastAppended = 0;
        int fileRowCount = 0;
        int liveRowCount = 0;
        uint32_t changedFlag = 0;
    };
    PendingChanges TakeChanges();
    void RestoreChanges(PendingChanges&& changes);
    static void FreePrivateCopies(PrivateRows& copies);

    // The bytes of a file row as in the file, and the length of every row; kinds with rows override.
    virtual const BYTE* FileRow(int index) const;
    virtual size_t RowLength() const { return 0; }
    // The current version of a row (private copy or file row); null when removed or absent.
    const BYTE* CurrentRow(int index) const;
    void DropChanges();
    // Appends a row buffer of the given length filled with spaces.
    BYTE** AppendBlankRow(size_t length);
    // Keeps a new appended row under the next negative index and counts it; its slot, or null
    // when memory runs out (the row is then dropped).
    BYTE** KeepAppended(CAppendRecord&& record);
    void MarkChanged() {
        m_flags |= kFlagChanged;
        ++m_changeCount;
    }
    // The file's bytes read again through the open handle, whole when small, else mapped (any
    // earlier bytes let go of first); the kind then lays its rows over them.
    [[nodiscard]] HRESULT LoadFileBytes();
    // Lets go of the file's bytes (the attached recordsets first), keeping the file open.
    void LetGoOfFileBytes();
    // Tells the attached recordsets that a record buffer (null: every buffer and the view) goes away.
    void ReleaseRecordsetRows(const BYTE* record);

    uint32_t m_flags = 0;
    uint64_t m_changeCount = 0;
    const TABLE_DEFINITION* m_definition = nullptr;
    CString m_path;
    ScopedFile m_file;
    ScopedHandle m_mapping;
    ScopedMapView m_view;
    std::unique_ptr<BYTE[]> m_readBytes;  // a small file's bytes, read at the open
    const BYTE* m_fileBytes = nullptr;    // the mapped view or the bytes read
    uint64_t m_fileSize = 0;
    int m_fileRowCount = 0;
    int m_liveRowCount = 0;
    PrivateRows m_privateCopies;  // only the rows written or removed, by file row index
    std::vector<_FOREIGN_KEY> m_foreignKeys;
    int m_lastAppended = 0;
    std::map<int, CAppendRecord> m_appended;  // keyed by the negative index
};

// Base of the kinds whose rows have one fixed length (DBF and fixed-record).
class CDatabaseFileFixedBase : public CDatabaseFile {
    DECLARE_CLASS_RECORD()
public:
    explicit CDatabaseFileFixedBase(const TABLE_DEFINITION* definition = nullptr);

    // Writes the compacted table beside the file and replaces the file with it
    // (and a DBF table's memo file with its copy) as one set; on any failure
    // the files and every pending change stay.
    [[nodiscard]] HRESULT Save() override;
    void Close() override;
    [[nodiscard]] HRESULT PrepareCommit(std::vector<ReplacedFile>& files) override;
    [[nodiscard]] HRESULT PlanCommit(CommitWork& work) override;
    void AbortCommit() override;
    void ReleaseForCommit() override;
    [[nodiscard]] HRESULT CompleteCommit(bool replaced) override;

    // Changes that overwrite at most this many bytes of a table, or an eighth
    // of it, are written in place; larger ones replace the file whole.
    static inline uint64_t s_inPlaceFloor = 256 * 1024;

    size_t RecordLength() const { return m_recordLength; }
    const BYTE* DataStart() const { return m_dataStart; }
    // The source row of each position of the file a save writes (before the appended rows).
    std::vector<int> CompactionOrder() const;
    // The places of removed rows that a save fills, each with the row moved there (in CompactionOrder's
    // way), and the count of file rows it keeps.
    struct Compaction {
        std::vector<std::pair<int, int>> moves;  // (place, source row)
        int kept = 0;
    };
    Compaction PlanCompaction() const;

protected:
    const BYTE* FileRow(int index) const override;
    size_t RowLength() const override { return m_recordLength; }
    [[nodiscard]] HRESULT WriteCompactedCopy(const wchar_t* path);
    // Whether the pending changes are few enough to be written in place; a
    // table rewritten in large part is cheaper replaced whole.
    bool SuitsInPlace() const;
    // The header and the rows that differ from the file, as written in place
    // (removed rows' places taken as a save compacts, appended rows after the
    // kept ones). S_FALSE when no byte of the table would change, unless the
    // header is to be written anyway (its memo file changes).
    [[nodiscard]] HRESULT PlanRowWrites(commitjournal::PatchedFile& out, bool withHeader);
    // The kind's rows laid over the file's bytes once they were read again; false when they do not fit.
    virtual bool LayOutRows() = 0;
    // The whole-file way: let go of the files keeping the changes aside, then open them again with the
    // changes written (replaced) or pending again as they were.
    virtual void ReleaseFiles();
    [[nodiscard]] virtual HRESULT ReopenFiles(bool replaced);
    // After an in-place commit, for what a kind writes beside its rows (a DBF table's memo blocks).
    virtual void SettleInPlace(bool /*committed*/) {}
    // How the planned commit writes this table: the file stays open when it is written in place.
    enum class CommitWay { kNone, kReplaced, kInPlace };
    // Notes the in-place way of a planned commit and the length the file will end at.
    void PlanInPlace(uint64_t newLength);
    // Removes the copy an interrupted whole-file save may have left beside a file ("<file>.tmp"). A name
    // that cannot be cleared fails the commit before any file is touched, whichever way it was to take.
    [[nodiscard]] static HRESULT ClearStaleCopy(const CString& path);

    size_t m_recordLength = 0;
    const BYTE* m_dataStart = nullptr;
    PendingChanges m_released;  // the changes while the files are being replaced
    CommitWay m_commitWay = CommitWay::kNone;
    uint64_t m_commitLength = 0;         // the length an in-place commit leaves the file at
    bool m_commitDropsView = false;  // a mapped file changing length: its view goes during the commit
};

// Saves the tables as one set: afterwards every one of them holds its changes
// in its files, or, when anything failed, every file is as it was and every
// change is still pending. The first error is returned. A table with nothing
// pending is left alone: its files are neither written nor reopened.
[[nodiscard]] HRESULT CommitTables(CDatabaseFile* const* tables, size_t count);
