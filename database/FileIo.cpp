/*
 * Moves whole buffers through a file handle and reports a short transfer as failure. The
 * positioned calls seek first and so move the handle's one file pointer, which a later WriteAll
 * continues from.
 */
#include "database/FileIo.h"

#include "foundation/Seams.h"

namespace fileio {

bool WriteAll(HANDLE file, const void* data, size_t size) {
    const BYTE* p = static_cast<const BYTE*>(data);
    while (size > 0) {
        // The byte count is a DWORD, so larger buffers go out in pieces: 0x10000001 bytes take two
        // writes, the second of one byte.
        DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!seams::WriteFileData(file, p, chunk, &written) || written != chunk) return false;
        p += chunk;
        size -= chunk;
    }
    return true;
}

bool WriteAt(HANDLE file, uint64_t offset, const void* data, size_t size) {
    LARGE_INTEGER pos;
    pos.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file, pos, nullptr, FILE_BEGIN)) return false;
    return WriteAll(file, data, size);
}

bool ReadAt(HANDLE file, uint64_t offset, void* data, DWORD size) {
    LARGE_INTEGER pos;
    pos.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file, pos, nullptr, FILE_BEGIN)) return false;
    DWORD got = 0;
    return ReadFile(file, data, size, &got, nullptr) && got == size;
}

bool GetSize(HANDLE file, uint64_t* size) {
    LARGE_INTEGER s;
    if (!GetFileSizeEx(file, &s)) return false;
    *size = static_cast<uint64_t>(s.QuadPart);
    return true;
}

HRESULT LastErrorResult() {
    DWORD e = GetLastError();
    // HRESULT_FROM_WIN32(0) is S_OK, which would report a failure as success.
    return e ? HRESULT_FROM_WIN32(e) : E_FAIL;
}

}  // namespace fileio
