/*
 * Opens a file either as a read-only memory mapping (access 0) or as a plain handle with the given
 * access, to which text is written in code page 1250. The outcome is kept in m_result: after a
 * failure WriteText and WriteAnsi return it and write nothing until Open starts afresh.
 */
#include "foundation/Archive.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "foundation/Cp1250.h"
#include "foundation/Seams.h"

DEFINE_CLASS_RECORD(CArchive, CObject);

namespace {

// The last error as an HRESULT; never a success, even when the error code was lost.
HRESULT LastErrorResult() {
    DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

}  // namespace

HRESULT CArchive::Open(DWORD access, const wchar_t* fileName, DWORD creation) {
    Close();
    m_result = S_OK;
    if (access == 0) {
        m_file.Reset(CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, creation, FILE_ATTRIBUTE_NORMAL,
                                 nullptr));
        LARGE_INTEGER size = {};
        if (!m_file || !GetFileSizeEx(m_file.Get(), &size)) {
            m_result = LastErrorResult();
        } else if (size.QuadPart > 0) {
            // Windows refuses to map an empty file, so one of size 0 skips this branch and opens
            // with S_OK, no view and m_size 0.
            if (static_cast<uint64_t>(size.QuadPart) > SIZE_MAX) {
                m_result = HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
            } else {
                m_mapping.Reset(CreateFileMappingW(m_file.Get(), nullptr, PAGE_READONLY | SEC_COMMIT, 0, 0, nullptr));
                if (m_mapping) m_view.Reset(MapViewOfFile(m_mapping.Get(), FILE_MAP_READ, 0, 0, 0));
                if (!m_view) m_result = LastErrorResult();
                else m_size = static_cast<uint64_t>(size.QuadPart);
            }
        }
    } else {
        m_file.Reset(CreateFileW(fileName, access, FILE_SHARE_READ, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!m_file) m_result = LastErrorResult();
    }
    if (FAILED(m_result)) {
        // Nothing half-open stays behind; the failure stays stored for later writes.
        m_view.Reset();
        m_mapping.Reset();
        m_file.Reset();
        m_size = 0;
    } else {
        m_access = access;
    }
    return m_result;
}

void CArchive::Close() {
    // Released in the reverse order of creation. m_result is left alone, so a stored failure
    // outlives the close.
    m_view.Reset();
    m_mapping.Reset();
    m_file.Reset();
    m_size = 0;
}

HRESULT CArchive::WriteBytes(const void* bytes, size_t count) {
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        // WriteFile counts in a DWORD, so large data goes in pieces of at most 1 GiB: 2.5 GiB
        // takes three writes.
        DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!seams::WriteFileData(m_file.Get(), p, chunk, &written)) return m_result = LastErrorResult();
        // Success with nothing written would repeat forever, so it is reported as a full disk.
        if (written == 0) return m_result = HRESULT_FROM_WIN32(ERROR_HANDLE_DISK_FULL);
        p += written;
        count -= written;
    }
    return m_result;
}

HRESULT CArchive::WriteText(const wchar_t* text, int length) {
    if (FAILED(m_result)) return m_result;
    // A negative length means up to the terminator; a null text counts as empty.
    const size_t count = !text ? 0 : length < 0 ? std::wcslen(text) : static_cast<size_t>(length);
    if (count == 0) return m_result;
    char stackBuffer[2048];
    char* buffer = stackBuffer;
    // Code page 1250 has one byte per character, so count bytes are enough. Up to 2047 characters
    // use the stack, 2048 or more the heap.
    if (count >= sizeof stackBuffer) {
        buffer = static_cast<char*>(std::malloc(count));
        if (!buffer) return m_result = E_OUTOFMEMORY;
    }
    size_t bytes = cp1250::NarrowInto(text, static_cast<ptrdiff_t>(count), buffer);
    HRESULT hr = WriteBytes(buffer, bytes);
    if (buffer != stackBuffer) std::free(buffer);
    return hr;
}

HRESULT CArchive::WriteAnsi(const char* text) {
    if (FAILED(m_result)) return m_result;
    const size_t count = text ? std::strlen(text) : 0;
    // The bytes go out as they are, without conversion.
    return count ? WriteBytes(text, count) : m_result;
}
