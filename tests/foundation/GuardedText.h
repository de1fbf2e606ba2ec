// Test text placed right before a page that may not be read, so that any
// read past the text's end faults instead of passing unnoticed.
#pragma once
#include <windows.h>

#include <cstring>

template <class Char>
class GuardedText {
public:
    GuardedText(const Char* text, size_t count) {
        const size_t page = 4096, bytes = count * sizeof(Char);
        const size_t span = (bytes + page - 1) / page * page + page;
        m_base = static_cast<unsigned char*>(VirtualAlloc(nullptr, span, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(m_base + span - page, page, PAGE_NOACCESS, &old);
        m_begin = reinterpret_cast<Char*>(m_base + span - page - bytes);
        if (count) std::memcpy(m_begin, text, bytes);
        m_end = m_begin + count;
    }
    ~GuardedText() { VirtualFree(m_base, 0, MEM_RELEASE); }
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    const Char* Begin() const { return m_begin; }
    const Char* End() const { return m_end; }

private:
    unsigned char* m_base;
    Char* m_begin;
    Char* m_end;
};
