// Tiny owners for Win32 resources, so that no failure path can leak a handle
// and business code never closes one by hand.
#pragma once
#include <windows.h>

#include <type_traits>
#include <utility>

template <class H, class Traits>
class ScopedWinHandle {
public:
    ScopedWinHandle() = default;
    explicit ScopedWinHandle(H h) : m_h(h) {}
    ~ScopedWinHandle() { Reset(); }
    ScopedWinHandle(const ScopedWinHandle&) = delete;
    ScopedWinHandle& operator=(const ScopedWinHandle&) = delete;
    ScopedWinHandle(ScopedWinHandle&& o) noexcept : m_h(std::exchange(o.m_h, Traits::Invalid())) {}
    ScopedWinHandle& operator=(ScopedWinHandle&& o) noexcept {
        if (this != &o) Reset(std::exchange(o.m_h, Traits::Invalid()));
        return *this;
    }

    H Get() const { return m_h; }
    bool IsValid() const { return m_h != Traits::Invalid(); }
    explicit operator bool() const { return IsValid(); }
    // For out-parameters: closes what is held and hands out the slot.
    H* Receive() {
        Reset();
        return &m_h;
    }
    H Release() { return std::exchange(m_h, Traits::Invalid()); }
    // Closes what is held now; false when the close itself failed (a written file's last data).
    bool Close() {
        const H h = Release();
        if (h == Traits::Invalid()) return true;
        if constexpr (std::is_void_v<decltype(Traits::Close(h))>) {
            Traits::Close(h);
            return true;
        } else {
            return Traits::Close(h);
        }
    }
    void Reset(H h = Traits::Invalid()) {
        if (m_h != Traits::Invalid()) Traits::Close(m_h);
        m_h = h;
    }

private:
    H m_h = Traits::Invalid();
};

struct FileHandleTraits {  // CreateFile: INVALID_HANDLE_VALUE means none
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool Close(HANDLE h) { return CloseHandle(h) != FALSE; }
};
struct KernelHandleTraits {  // threads, events, mappings: null means none
    static HANDLE Invalid() { return nullptr; }
    static bool Close(HANDLE h) { return CloseHandle(h) != FALSE; }
};
struct FindHandleTraits {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool Close(HANDLE h) { return FindClose(h) != FALSE; }
};
struct RegKeyTraits {
    static HKEY Invalid() { return nullptr; }
    static bool Close(HKEY h) { return RegCloseKey(h) == ERROR_SUCCESS; }
};
struct GdiObjectTraits {
    static HGDIOBJ Invalid() { return nullptr; }
    static bool Close(HGDIOBJ h) { return DeleteObject(h) != FALSE; }
};
struct MapViewTraits {
    static const void* Invalid() { return nullptr; }
    static bool Close(const void* p) { return UnmapViewOfFile(p) != FALSE; }
};

using ScopedFile = ScopedWinHandle<HANDLE, FileHandleTraits>;
using ScopedHandle = ScopedWinHandle<HANDLE, KernelHandleTraits>;
using ScopedFind = ScopedWinHandle<HANDLE, FindHandleTraits>;
using ScopedRegKey = ScopedWinHandle<HKEY, RegKeyTraits>;
using ScopedGdiObject = ScopedWinHandle<HGDIOBJ, GdiObjectTraits>;
using ScopedMapView = ScopedWinHandle<const void*, MapViewTraits>;

struct GlobalMemoryTraits {  // GlobalAlloc; Release() when a stream takes it over
    static HGLOBAL Invalid() { return nullptr; }
    static bool Close(HGLOBAL h) { return GlobalFree(h) == nullptr; }
};
using ScopedGlobalMemory = ScopedWinHandle<HGLOBAL, GlobalMemoryTraits>;
struct LocalMemoryTraits {  // memory a system call allocated with LocalAlloc for the caller
    static HLOCAL Invalid() { return nullptr; }
    static bool Close(HLOCAL h) { return LocalFree(h) == nullptr; }
};
using ScopedLocalMemory = ScopedWinHandle<HLOCAL, LocalMemoryTraits>;
struct LibraryTraits {  // LoadLibrary
    static HMODULE Invalid() { return nullptr; }
    static bool Close(HMODULE h) { return FreeLibrary(h) != FALSE; }
};
using ScopedLibrary = ScopedWinHandle<HMODULE, LibraryTraits>;

// A window's device context from GetDC (the screen's for a null window), released on scope exit.
class ScopedWindowDc {
public:
    explicit ScopedWindowDc(HWND window) : m_window(window), m_dc(GetDC(window)) {}
    ~ScopedWindowDc() {
        if (m_dc) ReleaseDC(m_window, m_dc);
    }
    ScopedWindowDc(const ScopedWindowDc&) = delete;
    ScopedWindowDc& operator=(const ScopedWindowDc&) = delete;
    HDC Get() const { return m_dc; }
    explicit operator bool() const { return m_dc != nullptr; }

private:
    HWND m_window;
    HDC m_dc;
};

struct DcTraits {  // CreateDC, CreateCompatibleDC
    static HDC Invalid() { return nullptr; }
    static bool Close(HDC h) { return DeleteDC(h) != FALSE; }
};
using ScopedDc = ScopedWinHandle<HDC, DcTraits>;
using ScopedMemoryDc = ScopedDc;

// Selects an object into a device context and puts the previous one back on scope exit.
class ScopedSelectObject {
public:
    // A null object selects nothing (and restores nothing).
    ScopedSelectObject(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(object ? SelectObject(dc, object) : nullptr) {}
    ~ScopedSelectObject() {
        if (m_previous && m_previous != HGDI_ERROR) SelectObject(m_dc, m_previous);
    }
    ScopedSelectObject(const ScopedSelectObject&) = delete;
    ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};
