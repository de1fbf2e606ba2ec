// The window part of every window object: the handle of its window, null
// while no window exists. Only ever the base of CDialog.
#pragma once
#include <windows.h>

#include "foundation/Object.h"

class CWnd : public CObject {
    DECLARE_CLASS_RECORD()
public:
    HWND m_hWnd = nullptr;  // cleared when the window is destroyed

protected:
    CWnd() { StampClassRecord(); }
};
