/*
 * Swaps in the wait cursor and puts the earlier one back once.
 */
#include "foundation/WaitCursor.h"

CWaitCursor::CWaitCursor() : m_previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}

void CWaitCursor::Restore() {
    if (!m_previous) return;
    SetCursor(m_previous);
    m_previous = nullptr;
}
