// The memo file beside a DBF table: a 128-byte header with the head of the
// free-block list, then 128-byte blocks chained per text. Changes wait in a
// cache until the table is saved, so unsaved edits can still be dropped.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <vector>

#include "database/CommitJournal.h"
#include "foundation/String.h"
#include "platform/ScopedWin.h"

// A memo column of one row: the row index of its table and the column.
struct MemoSlot {
    int row;
    int column;
};

// Gives the memo file the 4-byte block-number slot of a row's memo column
// at the moment it is needed (rows move between buffers until a save).
class IMemoRowSource {
public:
    // For reading: may point into the table's read-only view.
    virtual const BYTE* ReadableMemoSlot(const MemoSlot& slot) = 0;
    // For writing: the row's private copy (made when needed); null when the row is gone.
    virtual BYTE* WritableMemoSlot(const MemoSlot& slot) = 0;

protected:
    ~IMemoRowSource() = default;
};

class CDatabaseMemo {
public:
    static constexpr uint32_t kBlockSize = 128;
    static constexpr uint32_t kBlockText = kBlockSize - 8;
    static constexpr int kMaxText = 8000;
    enum { kStoreDeferred = 0, kStoreNow = 1, kRelease = 2 };

    // The memo path of a table: its final ".dbf" (any case) becomes ".dbt", else ".dbt" is appended.
    static CString MemoPathOf(const wchar_t* tablePath);

    CDatabaseMemo(const wchar_t* tablePath, IMemoRowSource* rows);
    ~CDatabaseMemo();
    CDatabaseMemo(const CDatabaseMemo&) = delete;
    CDatabaseMemo& operator=(const CDatabaseMemo&) = delete;

    // False when the file cannot be opened or read, or is not of 128-byte blocks.
    [[nodiscard]] bool Open();
    // Writes the header and closes; pending entries are dropped.
    void Close();
    [[nodiscard]] bool CloseAndDelete();
    bool IsOpen() const { return m_file.IsValid(); }
    const CString& Path() const { return m_path; }

    // Mode 0 caches the text for the next flush; mode 2 (the row goes away)
    // drops what is pending for the slot and releases the chain the row holds
    // at the next flush; mode 1 writes now. Result: the slot's block number,
    // -1 when a mode 1 write failed.
    int64_t Store(const MemoSlot& slot, const CString& text, int mode);
    // The pending text of the slot, else its chain; false when a block cannot be read.
    [[nodiscard]] bool ReadMemo(const MemoSlot& slot, CString& out);
    // Reads one chain from the file.
    [[nodiscard]] bool ReadChain(uint32_t first, CString& out);
    // Writes the cache in order of addition; what fails stays cached. False on any failure.
    [[nodiscard]] bool Flush();
    // The save's way: a copy of the memo file at temporaryPath with the cache
    // written into it, flushed; the rows' block numbers are set for the copy.
    // This file and the cache stay as they are. S_FALSE when nothing is
    // pending (no copy is made). On failure the copy is gone and the rows'
    // block numbers are back.
    [[nodiscard]] HRESULT PrepareCommit(const CString& temporaryPath);
    // The in-place way: the blocks the cache changes (and the header), as
    // they are to be written over this file, and its new length; the rows'
    // block numbers are set for them. This file and the cache stay as they
    // are. S_FALSE when nothing is pending; on failure the rows' block
    // numbers are back.
    [[nodiscard]] HRESULT PrepareInPlace(commitjournal::PatchedFile& out);
    // The rows' block numbers as they were before PrepareCommit, when the new
    // files did not get in.
    void UndoPreparedSlots();
    // The blocks PrepareInPlace planned are in the file now: its length and
    // free list are theirs, and the cache is written.
    void CommittedInPlace();
    // The open file, for a commit that writes it in place through this handle.
    HANDLE Handle() const { return m_file.Get(); }
    // Closes the file for the files' replacement, keeping the cache.
    void ReleaseFile();
    // Takes over the pending cache of the memo object that was released.
    void AdoptCache(CDatabaseMemo& released) { m_cache.swap(released.m_cache); }
    void DiscardCache() { m_cache.clear(); }
    size_t PendingCount() const { return m_cache.size(); }
    uint32_t FreeListHead() const { return m_freeHead; }

    // A slot's block number: 0 or four spaces mean none.
    static uint32_t BlockNumberOf(const BYTE* slot);

private:
    struct Block {
        uint32_t next;
        uint32_t used;
        BYTE text[kBlockText];
    };
    static_assert(sizeof(Block) == kBlockSize);

    struct CacheEntry {
        MemoSlot slot;
        CString text;
        bool release;
        uint32_t heldBlock;  // a release frees the chain the row held when it was released
    };

    bool WriteHeader();
    uint64_t BlockCount() const { return m_fileSize / kBlockSize; }
    bool IsBlockInFile(uint32_t block) const { return block != 0 && block < BlockCount(); }
    bool ReadBlock(uint32_t block, Block& out);
    bool WriteBlock(uint32_t block, const Block& data);
    // A zeroed block, from the free list or appended; 0 on failure.
    uint32_t AllocBlock();
    // Chains the blocks from first onto the free list; blocks in keep are never freed.
    bool FreeChain(uint32_t first, const std::vector<uint32_t>& keep = {});
    bool WriteText(BYTE* slot, const CString& text);
    // Writes the cache as a flush would, remembering each row slot it sets; the
    // free list and size are back as they were afterwards. False on any failure.
    bool WritePrepared();

    // A row's block-number slot as it was before a prepared save wrote it.
    struct SlotUndo {
        BYTE* slot;
        BYTE before[4];
    };

    CString m_path;
    std::vector<SlotUndo> m_preparedSlots;
    IMemoRowSource* m_rows;
    ScopedFile m_file;
    uint64_t m_fileSize = 0;
    uint32_t m_freeHead = 0;
    std::vector<CacheEntry> m_cache;
    // The file's length and free list once the planned in-place blocks are written.
    uint64_t m_plannedSize = 0;
    uint32_t m_plannedFreeHead = 0;
    // Set by a write to the file, cleared by its flush: a file only read is never flushed.
    bool m_written = false;
    // While set, block writes land here instead of in the file, and reads see them.
    std::map<uint32_t, Block>* m_overlay = nullptr;
};
