// CArchive: a file read whole through a read-only memory mapping, or written
// as Windows-1250 text. The first write failure is kept and returned by every
// later write, so a caller may write a whole file and check once, at the end,
// whether it is complete.
#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/Object.h"
#include "platform/ScopedWin.h"

class CArchive : public CObject {
    DECLARE_CLASS_RECORD()
public:
    CArchive() { StampClassRecord(); }
    ~CArchive() override { Close(); }
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    // access 0: read, sharing read, with the whole file mapped (an empty file
    // gets no view: Data() null, Size() 0). GENERIC_READ and/or GENERIC_WRITE:
    // that access, sharing read, no mapping. Closes what was open first and
    // starts with no stored failure. Returns and keeps the result.
    [[nodiscard]] HRESULT Open(DWORD access, const wchar_t* fileName, DWORD creation);
    void Close();

    // Narrows through the Windows-1250 table and writes; length < 0 takes the
    // text up to its terminator. Returns the stored failure at once when there
    // is one; a failed write becomes the stored failure.
    HRESULT WriteText(const wchar_t* text, int length = -1);
    // Writes 8-bit text unchanged, same failure rule.
    HRESULT WriteAnsi(const char* text);

    // The mapped file (access 0 only) and its size; readers stay within Size().
    const unsigned char* Data() const { return static_cast<const unsigned char*>(m_view.Get()); }
    uint64_t Size() const { return m_size; }
    // S_OK or the first failure of Open or of a write.
    HRESULT Result() const { return m_result; }
    DWORD Access() const { return m_access; }
    HANDLE File() const { return m_file.Get(); }

private:
    HRESULT WriteBytes(const void* bytes, size_t count);

    ScopedFile m_file;
    ScopedHandle m_mapping;
    ScopedMapView m_view;
    uint64_t m_size = 0;
    HRESULT m_result = S_OK;
    DWORD m_access = 0;
};
