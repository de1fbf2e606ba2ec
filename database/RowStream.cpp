#include "database/RowStream.h"

#include <psapi.h>

#include <algorithm>
#include <memory>
#include <new>

namespace {

// Kept for the thread's life: fresh memory costs as much to touch as the mapped pages it stands
// in for.
thread_local std::unique_ptr<BYTE[]> t_buffer;
thread_local bool t_bufferTaken = false;

// The thread's buffer for one pass, or null when it is taken or cannot be had.
BYTE* TakeThreadBuffer() {
    if (t_bufferTaken) return nullptr;
    if (!t_buffer) t_buffer.reset(new (std::nothrow) BYTE[CRowStream::kBufferBytes]);
    if (t_buffer) t_bufferTaken = true;
    return t_buffer.get();
}

}  // namespace

CRowStream::CRowStream(CDatabaseFile& table) : m_table(table) {
    m_length = table.FileRowLength();
    if (!table.IsFileMapped() || m_length == 0 || m_length > kBufferBytes || table.FileRowCount() <= 0) return;
    m_buffer = TakeThreadBuffer();
    if (!m_buffer) return;
    m_room = static_cast<int>(kBufferBytes / m_length);
    // Whether each span of the view is in the working set, told by its middle page (the first one
    // may hold only the header, read at the open): a pass that read the table in place (a sort)
    // leaves every page there, a pass through the buffer none. Unknown: read through the buffer.
    const BYTE* view = table.FileBytes();
    const uint64_t size = table.FileSize();
    const size_t spans = static_cast<size_t>((size + kBufferBytes - 1) / kBufferBytes);
    try {
        std::vector<PSAPI_WORKING_SET_EX_INFORMATION> pages(spans);
        for (size_t i = 0; i < spans; ++i)
            pages[i].VirtualAddress = const_cast<BYTE*>(view + std::min<uint64_t>(i * kBufferBytes + kBufferBytes / 2, size - 1));
        m_resident.assign(spans, false);
        if (QueryWorkingSetEx(GetCurrentProcess(), pages.data(),
                              static_cast<DWORD>(spans * sizeof(PSAPI_WORKING_SET_EX_INFORMATION))))
            for (size_t i = 0; i < spans; ++i) m_resident[i] = pages[i].VirtualAttributes.Valid != 0;
    } catch (const std::bad_alloc&) {
        m_resident.clear();
    }
}

CRowStream::~CRowStream() {
    if (m_buffer) t_bufferTaken = false;
}

const BYTE* CRowStream::Row(int index) {
    const BYTE* current = m_table.GetRecordPtr(index, CDatabaseFile::kRowCurrent);
    if (!current || !m_buffer || index < 0) return current;
    // Only a row the file holds unchanged is the file's; comparing the addresses reads neither.
    const BYTE* inFile = m_table.GetRecordPtr(index, CDatabaseFile::kRowAsInFile);
    if (current != inFile) return current;
    if (index >= m_first && index < m_first + m_count) return m_buffer + static_cast<size_t>(index - m_first) * m_length;
    const size_t span = static_cast<size_t>(inFile - m_table.FileBytes()) / kBufferBytes;
    if (span < m_resident.size() && m_resident[span]) return current;
    m_first = index;
    m_count = m_table.CopyFileRows(index, m_room, m_buffer);
    if (m_count <= 0) {
        m_count = 0;
        return current;  // the read failed: the mapped row answers
    }
    return m_buffer;
}
