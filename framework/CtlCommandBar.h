// The command bar of a form: a toolbar whose text buttons come from a menu
// resource (a top-level item with a submenu becomes a drop-down button).
// Only what the form window needs: create, fill from the menu, drop a
// submenu down, measure, destroy.
#pragma once
#include <windows.h>
#include <commctrl.h>

class CtlCommandBar {
public:
    CtlCommandBar() = default;
    // Destroys the menu; the toolbar window goes with its parent or Destroy.
    ~CtlCommandBar();
    CtlCommandBar(const CtlCommandBar&) = delete;
    CtlCommandBar& operator=(const CtlCommandBar&) = delete;

    // A flat list-style toolbar along the parent's top edge; null on failure
    // (also without a parent: a toolbar lives inside a window).
    HWND CreateToolbar(HWND parent);
    // One text button per top-level item of the menu resource: its command
    // id, or for a submenu a drop-down button that TrackSubMenu opens. False
    // when there is no toolbar or no such menu.
    bool InsertMenuBar(int menuId);
    // TBN_DROPDOWN: shows the submenu of the button under it; the chosen
    // command goes to target as WM_COMMAND. Returns TBDDRET_DEFAULT when it
    // showed a menu, TBDDRET_NODEFAULT otherwise.
    LRESULT TrackSubMenu(const NMTOOLBARW* header, HWND target);
    // Height of the toolbar window; 0 without one.
    int Height() const;
    void DestroyToolbar();

    HWND m_hWnd = nullptr;   // the toolbar window
    HMENU m_hMenu = nullptr; // the loaded menu of the text buttons

private:
    static constexpr int kFirstDropDownId = 0xE000;  // ids of drop-down buttons
};
