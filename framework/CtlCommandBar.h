// The command bar of a form: a toolbar with image buttons from the system's
// and the program's image strips, and text buttons from a menu resource (a
// top-level item with a submenu becomes a drop-down button).
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "framework/CtlControl.h"

class CtlCommandBar : public CtlControl {
    DECLARE_CLASS_RECORD()
public:
    // Image button codes: the image set's bit plus the image index i. The
    // command of a button is 21 + i (standard), 40 + i (view), 60 + i (own).
    enum : WORD {
        kStandardImage = 0x100,
        kViewImage = 0x200,
        kOwnImage = 0x400,
        kSeparator = 0x800,
    };
    static constexpr int kFirstStandardCommand = 21;
    static constexpr int kFirstViewCommand = 40;
    static constexpr int kFirstOwnCommand = 60;
    static constexpr int kMaxCodes = 128;
    static constexpr int kOwnImageCount = 29;
    static constexpr int kOwnBitmap = 54;       // 16 x 16 images
    static constexpr int kOwnLargeBitmap = 59;  // 24 x 24 images, from 150 % on

    CtlCommandBar() { StampClassRecord(); }
    // Destroys the menu; the toolbar window goes with its parent or DestroyToolbar.
    ~CtlCommandBar() override;

    // A flat list-style toolbar with tooltips, a child of parent; null on
    // failure (also without a parent: a toolbar lives inside a window).
    HWND CreateToolbar(HWND parent);
    // One image button per code, a separator for kSeparator; the list ends
    // with 0 and is read up to kMaxCodes codes. The image sets the codes use
    // are added to the toolbar once.
    void AddButtons(const WORD* codes);
    // One text button per top-level item of the menu resource: its command
    // id, or for a submenu a drop-down button whose command is the item's
    // position. False when there is no toolbar or no such menu.
    bool InsertMenuBar(int menuId);
    // TBN_DROPDOWN: shows the submenu of the button under it; the chosen
    // command goes to target as WM_COMMAND. Returns 0.
    LRESULT TrackSubMenu(HWND target, const NMTOOLBARW* notification);
    // Height of the toolbar window; 0 without one.
    int Height() const;
    void DestroyToolbar();

    HMENU m_hMenu = nullptr;  // the loaded menu of the text buttons

private:
    int m_firstStandardImage = -1;  // index of each set's first image, -1 until added
    int m_firstViewImage = -1;
    int m_firstOwnImage = -1;
};
