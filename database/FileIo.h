// Whole-buffer reads and writes of table and memo files. Every write goes
// through the write seam, so that tests can fail any one of them.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace fileio {

// Writes all size bytes at the current position; false unless all were written.
[[nodiscard]] bool WriteAll(HANDLE file, const void* data, size_t size);
[[nodiscard]] bool WriteAt(HANDLE file, uint64_t offset, const void* data, size_t size);
// Reads exactly size bytes at offset; false on error or a short read.
[[nodiscard]] bool ReadAt(HANDLE file, uint64_t offset, void* data, DWORD size);
[[nodiscard]] bool GetSize(HANDLE file, uint64_t* size);

// The HRESULT of the calling thread's last Win32 error, E_FAIL when there is none.
HRESULT LastErrorResult();

}  // namespace fileio
