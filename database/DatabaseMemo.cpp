/*
 * Stores memo texts as chains of fixed-size blocks in a .dbt file next to the table, where a row's
 * 4-byte slot holds the number of its chain's first block. Block 0 is the header and holds the
 * head of a list of free blocks, which AllocBlock uses up before it lengthens the file. Store
 * either writes at once or queues the change in m_cache, which ReadMemo consults before the file.
 * The queue is written by Flush, or prepared for a commit as a changed copy of the file or as a
 * set of patched blocks.
 */
#include "database/DatabaseMemo.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>

#include "database/FileIo.h"
#include "foundation/Cp1250.h"
#include "foundation/Seams.h"

namespace {
constexpr uint32_t kNeverWritten = 0x20202020;  // four spaces: a row whose memo was never stored

bool Contains(const std::vector<uint32_t>& v, uint32_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }
}  // namespace

CString CDatabaseMemo::MemoPathOf(const wchar_t* tablePath) {
    std::wstring p = tablePath ? tablePath : L"";
    size_t name = p.find_last_of(L"\\/");
    name = name == std::wstring::npos ? 0 : name + 1;
    size_t dot = p.rfind(L'.');
    if (dot != std::wstring::npos && dot >= name && p.size() - dot == 4) {
        std::wstring ext = p.substr(dot);
        for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towlower(c));
        if (ext == L".dbf") p.resize(dot);
    }
    p += L".dbt";
    return CString(p.c_str());
}

// Copied with memcpy because a slot inside a row need not be aligned. 0 means no memo.
uint32_t CDatabaseMemo::BlockNumberOf(const BYTE* slot) {
    if (!slot) return 0;
    uint32_t n;
    std::memcpy(&n, slot, 4);
    return n == kNeverWritten ? 0 : n;
}

CDatabaseMemo::CDatabaseMemo(const wchar_t* tablePath, IMemoRowSource* rows)
    : m_path(MemoPathOf(tablePath)), m_rows(rows) {}

CDatabaseMemo::~CDatabaseMemo() { Close(); }

bool CDatabaseMemo::Open() {
    Close();
    ScopedFile file(CreateFileW(m_path.Text(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    uint64_t size = 0;
    if (!fileio::GetSize(file.Get(), &size)) return false;
    m_file = std::move(file);
    m_fileSize = size;
    // A file shorter than one block has no full header, so it is started afresh with an empty free
    // list.
    if (size < kBlockSize) {  // a new file
        m_freeHead = 0;
        if (!WriteHeader()) {
            m_file.Reset();
            return false;
        }
        m_fileSize = std::max<uint64_t>(m_fileSize, kBlockSize);
        return true;
    }
    // WriteHeader stores the free list's head in next and the block size in used; they are read
    // back here in that order.
    uint32_t header[2];
    if (!fileio::ReadAt(m_file.Get(), 0, header, sizeof header) || header[1] != kBlockSize) {
        // Another block size would not fit the block buffer: never read such a file.
        m_file.Reset();
        return false;
    }
    m_freeHead = header[0];
    return true;
}

bool CDatabaseMemo::WriteHeader() {
    Block header = {};
    header.next = m_freeHead;
    header.used = kBlockSize;
    // While an overlay is set the header goes there, and the file stays untouched.
    if (m_overlay) return (*m_overlay)[0] = header, true;
    m_written = true;
    return fileio::WriteAt(m_file.Get(), 0, &header, sizeof header);
}

// Queued changes are dropped with the cache, so Flush has to come first if they are to be kept.
void CDatabaseMemo::Close() {
    if (!m_file) return;
    // The header is written on every change of the free list; this only makes it durable.
    if (m_written) seams::FlushFile(m_file.Get());
    m_written = false;
    m_file.Reset();
    m_cache.clear();
    m_fileSize = 0;
}

bool CDatabaseMemo::CloseAndDelete() {
    Close();
    return ::DeleteFileW(m_path.Text()) != FALSE;
}

// Overlay blocks take precedence, so a planned chain reads back as it was just written.
bool CDatabaseMemo::ReadBlock(uint32_t block, Block& out) {
    if (!IsBlockInFile(block)) return false;
    if (m_overlay) {
        auto it = m_overlay->find(block);
        if (it != m_overlay->end()) return out = it->second, true;
    }
    return fileio::ReadAt(m_file.Get(), static_cast<uint64_t>(block) * kBlockSize, &out, kBlockSize);
}

// Block 0 is refused because it is the header. The size grows under an overlay too, otherwise
// later steps would take the newly planned blocks for ones outside the file.
bool CDatabaseMemo::WriteBlock(uint32_t block, const Block& data) {
    if (block == 0) return false;
    uint64_t end = (static_cast<uint64_t>(block) + 1) * kBlockSize;
    if (m_overlay) {
        (*m_overlay)[block] = data;
    } else {
        m_written = true;
        if (!fileio::WriteAt(m_file.Get(), end - kBlockSize, &data, kBlockSize)) return false;
    }
    m_fileSize = std::max(m_fileSize, end);
    return true;
}

// Returns 0 on failure, which can never be a valid result since block 0 is the header.
uint32_t CDatabaseMemo::AllocBlock() {
    uint32_t block = 0;
    if (m_freeHead != 0) {
        Block head;
        if (IsBlockInFile(m_freeHead)) {
            if (!ReadBlock(m_freeHead, head)) return 0;
            block = m_freeHead;
            m_freeHead = IsBlockInFile(head.next) ? head.next : 0;
        } else {
            m_freeHead = 0;  // a list head outside the file: the list is lost, never followed
        }
        // The list on disk lets go of the block before anything is written into it.
        if (!WriteHeader()) return 0;
    }
    if (block == 0) {
        // Rounds up, so a partial block at the end counts as taken: two and a half blocks give the
        // new number 3. The minimum of 1 protects the header.
        uint64_t count = (m_fileSize + kBlockSize - 1) / kBlockSize;
        if (count > 0xFFFFFFFFull) return 0;
        block = static_cast<uint32_t>(std::max<uint64_t>(count, 1));
    }
    // A block from the free list still links to the next free one. WriteText reads the block back
    // and would follow that link as part of the text.
    Block zero = {};
    return WriteBlock(block, zero) ? block : 0;
}

// Moves a whole chain to the front of the free list by changing only its last block and the
// header. Freeing 5, 6 while the list starts at 9 sets 6's link to 9 and the head to 5, giving 5,
// 6, 9. Blocks in keep are still in use and must not get onto the list.
bool CDatabaseMemo::FreeChain(uint32_t first, const std::vector<uint32_t>& keep) {
    if (!IsBlockInFile(first) || Contains(keep, first)) return true;
    // Find the chain's last block; a chain that loops, leaves the file or runs
    // into blocks still in use ends at the block before that.
    std::vector<uint32_t> seen;
    uint32_t tail = first;
    Block b;
    for (uint64_t steps = 0; steps <= BlockCount(); ++steps) {
        if (!ReadBlock(tail, b)) return false;
        seen.push_back(tail);
        uint32_t next = b.next;
        if (next == 0 || !IsBlockInFile(next) || Contains(seen, next) || Contains(keep, next)) break;
        tail = next;
    }
    if (b.next != m_freeHead) {
        b.next = m_freeHead;
        if (!WriteBlock(tail, b)) return false;
    }
    // The head changes only after the tail links to the old list, so a failed write leaves the old
    // list in place.
    m_freeHead = first;
    return WriteHeader();
}

// Reuses the slot's existing chain block by block, then allocates more or frees the rest. A text
// of two blocks over the chain 4, 7, 8 is written into 4 and 7, and 8 is freed.
bool CDatabaseMemo::WriteText(BYTE* slot, const CString& text) {
    std::string bytes = cp1250::Narrow(text.Text(), text.Length());
    uint32_t first = BlockNumberOf(slot);
    if (first != 0 && !IsBlockInFile(first)) first = 0;  // a number pointing outside the file holds nothing
    if (bytes.empty()) {
        if (first != 0 && !FreeChain(first)) return false;
        uint32_t none = 0;
        std::memcpy(slot, &none, 4);
        return true;
    }
    if (first == 0 && (first = AllocBlock()) == 0) return false;

    // Over the old chain where it lasts; blocks already written in this text are never followed again.
    std::vector<uint32_t> written;
    uint32_t block = first;
    size_t pos = 0;
    for (;;) {
        Block b;
        if (!ReadBlock(block, b)) return false;
        written.push_back(block);
        uint32_t n = static_cast<uint32_t>(std::min<size_t>(bytes.size() - pos, kBlockText));
        std::memcpy(b.text, bytes.data() + pos, n);
        // Bytes of an older, longer text may remain behind this length; ReadChain stops at used.
        b.used = n;
        pos += n;
        uint32_t next = b.next;
        bool validNext = IsBlockInFile(next) && !Contains(written, next);
        if (pos < bytes.size()) {
            // The next block is settled before the current one is written, because its number is
            // stored in it.
            if (!validNext && (next = AllocBlock()) == 0) return false;
        } else {
            if (validNext && !FreeChain(next, written)) return false;
            next = 0;
        }
        b.next = next;
        if (!WriteBlock(block, b)) return false;
        if (next == 0) break;
        block = next;
    }
    // The slot changes last, so a new chain is named only once it is complete.
    std::memcpy(slot, &first, 4);
    return true;
}

// Returns the slot's block number, which for a queued change is still the old one, or -1 if an
// immediate store fails.
int64_t CDatabaseMemo::Store(const MemoSlot& slot, const CString& text, int mode) {
    BYTE* writable = mode == kStoreNow && m_rows ? m_rows->WritableMemoSlot(slot) : nullptr;
    const BYTE* bytes = mode == kStoreNow ? writable : (m_rows ? m_rows->ReadableMemoSlot(slot) : nullptr);
    uint32_t held = BlockNumberOf(bytes);
    auto sameSlot = [&](const CacheEntry& e) { return e.slot.row == slot.row && e.slot.column == slot.column; };
    switch (mode) {
    case kStoreNow:
        if (!writable || !IsOpen()) return -1;
        if (!WriteText(writable, text)) return -1;
        return BlockNumberOf(writable);
    case kRelease:
        // The row goes away: what was to be stored in it never will be.
        std::erase_if(m_cache, [&](const CacheEntry& e) { return sameSlot(e) && !e.release; });
        if (held != 0) m_cache.push_back({slot, CString(), true, held});
        return held;
    default:
        // A slot may be queued several times. Flush applies the entries in order, so the last one
        // wins.
        m_cache.push_back({slot, text, false, held});
        return held;
    }
}

bool CDatabaseMemo::ReadMemo(const MemoSlot& slot, CString& out) {
    // Searched from the newest entry, so the latest queued value is seen before it reaches the
    // file.
    for (auto it = m_cache.rbegin(); it != m_cache.rend(); ++it) {
        if (it->slot.row != slot.row || it->slot.column != slot.column) continue;
        out = it->release ? CString() : it->text;
        return true;
    }
    const BYTE* bytes = m_rows ? m_rows->ReadableMemoSlot(slot) : nullptr;
    return ReadChain(BlockNumberOf(bytes), out);
}

// Gives the text up to kMaxText bytes, cut at the first zero byte. On failure out stays empty.
bool CDatabaseMemo::ReadChain(uint32_t first, CString& out) {
    out.Empty();
    if (first == 0) return true;
    if (!IsOpen()) return false;
    std::string text;
    text.reserve(kMaxText);
    uint32_t block = first;
    // A chain can hold no more blocks than the file: a longer one loops.
    for (uint64_t steps = 0; steps < BlockCount() && text.size() < static_cast<size_t>(kMaxText); ++steps) {
        Block b;
        if (!ReadBlock(block, b)) return false;
        if (b.next == block) break;  // a block naming itself ends the chain without its bytes
        // A damaged length must not read past the block's text.
        uint32_t used = std::min(b.used, kBlockText);
        used = static_cast<uint32_t>(std::min<size_t>(used, kMaxText - text.size()));
        text.append(reinterpret_cast<const char*>(b.text), used);
        if (b.next == 0) break;
        block = b.next;
    }
    size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    std::wstring wide = cp1250::Widen(text.data(), static_cast<ptrdiff_t>(text.size()));
    out = CString(wide.c_str(), static_cast<int>(wide.size()));
    return true;
}

// Applies the queue in order and stops at the first failure. Finished entries are removed and the
// failed one stays in front, so the next call resumes there. A closed file succeeds only with an
// empty queue.
bool CDatabaseMemo::Flush() {
    if (!IsOpen()) return m_cache.empty();
    size_t done = 0;
    bool ok = true;
    for (; done < m_cache.size(); ++done) {
        CacheEntry& e = m_cache[done];
        if (e.release) {
            // Uses the block number noted by Store, as the row may no longer exist.
            ok = FreeChain(e.heldBlock);
        } else {
            BYTE* slot = m_rows ? m_rows->WritableMemoSlot(e.slot) : nullptr;
            ok = !slot || WriteText(slot, e.text);  // a row gone since holds nothing to write
        }
        if (!ok) break;
    }
    m_cache.erase(m_cache.begin(), m_cache.begin() + static_cast<ptrdiff_t>(done));
    if (ok && !seams::FlushFile(m_file.Get())) ok = false;
    if (ok) m_written = false;
    return ok;
}

// Builds the file as it will be in a temporary copy. S_FALSE means nothing is queued and no copy
// was made. After success the row slots already hold the new block numbers while the queue is
// kept; UndoPreparedSlots takes the numbers back.
HRESULT CDatabaseMemo::PrepareCommit(const CString& temporaryPath) {
    m_preparedSlots.clear();
    if (m_cache.empty()) return S_FALSE;
    if (!IsOpen()) return E_FAIL;
    ScopedFile copy(CreateFileW(temporaryPath.Text(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!copy) return fileio::LastErrorResult();
    bool ok = true;
    {
        std::vector<BYTE> piece(64 * 1024);
        for (uint64_t at = 0; ok && at < m_fileSize; at += piece.size()) {
            DWORD n = static_cast<DWORD>(std::min<uint64_t>(piece.size(), m_fileSize - at));
            ok = fileio::ReadAt(m_file.Get(), at, piece.data(), n) && fileio::WriteAll(copy.Get(), piece.data(), n);
        }
    }
    // The cache goes into the copy exactly as a flush would write it here.
    const bool written = m_written;  // the copy's writes are not this file's
    // With the handles swapped, the usual block writes land in the copy.
    std::swap(m_file, copy);
    if (ok) ok = WritePrepared();
    if (ok) ok = seams::FlushFile(m_file.Get()) != FALSE;
    // Read before the cleanup below can change the last error.
    HRESULT hr = ok ? S_OK : fileio::LastErrorResult();
    std::swap(m_file, copy);
    m_written = written;
    // The copy was opened without sharing, so it must be closed before it can be deleted.
    copy.Reset();
    if (!ok) {
        UndoPreparedSlots();
        ::DeleteFileW(temporaryPath.Text());
    }
    return hr;
}

// Applies the queue without giving it up. The resulting size and free list head are kept as
// planned values, and the current ones return even after a failure, since the real file has not
// changed.
bool CDatabaseMemo::WritePrepared() {
    const uint64_t size = m_fileSize;
    const uint32_t freeHead = m_freeHead;
    bool ok = true;
    for (size_t i = 0; ok && i < m_cache.size(); ++i) {
        const CacheEntry& e = m_cache[i];
        if (e.release) {
            ok = FreeChain(e.heldBlock);
            continue;
        }
        BYTE* slot = m_rows ? m_rows->WritableMemoSlot(e.slot) : nullptr;
        if (!slot) continue;  // a row gone since holds nothing to write
        // Saved before WriteText, which overwrites the slot.
        SlotUndo undo{slot, {}};
        std::memcpy(undo.before, slot, 4);
        m_preparedSlots.push_back(undo);
        ok = WriteText(slot, e.text);
    }
    m_plannedSize = m_fileSize;
    m_plannedFreeHead = m_freeHead;
    m_fileSize = size;
    m_freeHead = freeHead;
    return ok;
}

// Collects the changed blocks in memory and hands them over as patches, so the memo file itself is
// not written here.
HRESULT CDatabaseMemo::PrepareInPlace(commitjournal::PatchedFile& out) {
    m_preparedSlots.clear();
    if (m_cache.empty()) return S_FALSE;
    if (!IsOpen()) return E_FAIL;
    std::map<uint32_t, Block> blocks;
    m_overlay = &blocks;
    const uint64_t size = m_fileSize;
    bool ok = WritePrepared();
    uint64_t newSize = size;
    for (const auto& [block, data] : blocks) newSize = std::max<uint64_t>(newSize, (uint64_t(block) + 1) * kBlockSize);
    // The map is local, so the pointer must not outlive this call.
    m_overlay = nullptr;
    if (!ok) {
        UndoPreparedSlots();
        return E_FAIL;
    }
    out.path = m_path;
    out.newLength = newSize;
    out.writes.clear();
    for (const auto& [block, data] : blocks) {
        const uint64_t at = uint64_t(block) * kBlockSize;
        const BYTE* bytes = reinterpret_cast<const BYTE*>(&data);
        // The map is ordered by block number, so neighbours join into one write: blocks 0, 3 and 4
        // become two writes, the second two blocks long.
        if (out.writes.empty() || out.writes.back().offset + out.writes.back().bytes.size() != at)
            out.writes.push_back({at, {}});
        out.writes.back().bytes.insert(out.writes.back().bytes.end(), bytes, bytes + kBlockSize);
    }
    return S_OK;
}

// To be called only once the patches are in the file, as it adopts the planned size and free list
// and forgets the queue.
void CDatabaseMemo::CommittedInPlace() {
    m_fileSize = m_plannedSize;
    m_freeHead = m_plannedFreeHead;
    m_cache.clear();
    m_preparedSlots.clear();
    m_written = false;  // the commit flushed the file
}

void CDatabaseMemo::UndoPreparedSlots() {
    // Backwards, so that a slot changed twice ends at its oldest value: with 5 and then 0 saved, 0
    // is restored first and 5 last.
    for (auto it = m_preparedSlots.rbegin(); it != m_preparedSlots.rend(); ++it) std::memcpy(it->slot, it->before, 4);
    m_preparedSlots.clear();
}

// Unlike Close, this neither flushes nor drops the queued changes.
void CDatabaseMemo::ReleaseFile() {
    m_file.Reset();
    m_written = false;
    m_fileSize = 0;
}
