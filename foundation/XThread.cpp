/*
 * Runs a derived class's Run on a Win32 thread and joins it; the held thread handle, not
 * m_running, decides whether Start creates a thread and Stop has one to wait for.
 */
#include "foundation/XThread.h"

bool CXThread::Start() {
    if (m_thread) return true;
    // Cleared before the thread exists, since a restarted object still carries the last stop
    // request.
    m_stop.store(false, std::memory_order_release);
    m_thread.Reset(CreateThread(nullptr, 0, &CXThread::ThreadStart, this, 0, &m_threadId));
    if (!m_thread) m_threadId = 0;
    return m_thread.IsValid();
}

DWORD CXThread::Stop() {
    if (!m_thread) return 0;
    m_stop.store(true, std::memory_order_release);
    // The worker must not call Stop itself: it would wait for its own end.
    WaitForSingleObject(m_thread.Get(), INFINITE);
    m_running.store(false, std::memory_order_release);
    DWORD exitCode = 0;
    if (!GetExitCodeThread(m_thread.Get(), &exitCode)) exitCode = 0;
    m_thread.Reset();
    m_threadId = 0;
    return exitCode;
}

DWORD WINAPI CXThread::ThreadStart(void* param) {
    auto* self = static_cast<CXThread*>(param);
    self->m_running.store(true, std::memory_order_release);
    DWORD exitCode = static_cast<DWORD>(-1);
    try {
        exitCode = self->Run();
    } catch (...) {
        // Nothing may unwind out of a thread start routine; the owner sees -1 from Stop.
    }
    self->m_running.store(false, std::memory_order_release);
    return exitCode;
}
