// CXThread: base of a worker thread. The body runs in Run and must return
// soon after StopRequested() turns true; Stop joins it and hands back Run's
// result as the thread's exit code.
#pragma once
#include <windows.h>

#include <atomic>

#include "platform/ScopedWin.h"

class CXThread {
public:
    CXThread() = default;
    // A derived class must call Stop in its own destructor: by the time this
    // one runs, the derived part that Run uses is already gone.
    virtual ~CXThread() { Stop(); }
    CXThread(const CXThread&) = delete;
    CXThread& operator=(const CXThread&) = delete;

    // Starts the thread unless it has been started and not stopped; false
    // when the thread cannot be created.
    [[nodiscard]] bool Start();
    // Asks the body to end, waits for it without a time limit and returns its
    // exit code; 0 when the thread was never started.
    DWORD Stop();

    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
    DWORD ThreadId() const { return m_threadId; }

protected:
    // The thread body; its result is the thread's exit code.
    virtual DWORD Run() = 0;
    bool StopRequested() const { return m_stop.load(std::memory_order_acquire); }

private:
    static DWORD WINAPI ThreadStart(void* param);

    std::atomic<bool> m_stop{false};
    ScopedHandle m_thread;
    DWORD m_threadId = 0;
    std::atomic<bool> m_running{false};
};
