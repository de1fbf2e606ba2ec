// Thin wrappers over the common controls the forms share. A wrapper never
// owns its window: it is built around an existing control (on the stack or
// inside a form) and forgets the handle when it goes.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "foundation/Object.h"

class CtlControl : public CObject {
    DECLARE_CLASS_RECORD()
public:
    explicit CtlControl(HWND window = nullptr) : m_hWnd(window) { StampClassRecord(); }
    ~CtlControl() override = default;
    CtlControl(const CtlControl&) = delete;
    CtlControl& operator=(const CtlControl&) = delete;

    // A row of the control is being deleted (list views: LVN_DELETEITEM).
    virtual void OnItemDeleted(NMHDR* notification);

    HWND m_hWnd = nullptr;
};

class CtlTab : public CtlControl {
    DECLARE_CLASS_RECORD()
public:
    explicit CtlTab(HWND tab = nullptr) : CtlControl(tab) { StampClassRecord(); }

    // Appends the icon resource, 16 pixels scaled by the display, to the
    // tab control's image list (made when missing); its index, -1 on failure.
    int AddIcon(int iconId);
};

class CtlMonthCal : public CtlControl {
    DECLARE_CLASS_RECORD()
public:
    explicit CtlMonthCal(HWND calendar = nullptr) : CtlControl(calendar) { StampClassRecord(); }
};

class CtlUpDown : public CtlControl {
    DECLARE_CLASS_RECORD()
public:
    explicit CtlUpDown(HWND upDown = nullptr) : CtlControl(upDown) { StampClassRecord(); }
};

// An icon resource of the program at size x size pixels, or null. The caller
// destroys it (DestroyIcon) once an image list has copied it.
HICON LoadProgramIcon(int iconId, int size);
// size (a 100 % pixel count) scaled by the display's percentage.
int ScaleByDpi(int size);
