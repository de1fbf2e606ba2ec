// CWaitCursor: shows the hourglass for the life of a scope (or until Restore).
#pragma once
#include <windows.h>

class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor() { Restore(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    // Puts back the cursor that was current before, once; later calls do nothing.
    void Restore();

private:
    HCURSOR m_previous = nullptr;
};
