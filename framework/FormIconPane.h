// CFormIconPane: a switch form whose pages are the items of an icon or report
// view, a pane of big buttons, one per module or settings page, suited to
// touch use. The command bar offers the view modes (large icons, small icons,
// details); the pane remembers the view it was left in ("Style"), lays its
// items out again when entered, and hands system setting changes on to the
// form being shown.
#pragma once
#include <windows.h>

#include "framework/FormSwitchWnd.h"

class CFormIconPane : public CFormSwitchWnd {
public:
    // Commands of the view buttons (the standard view images 0, 1 and 3).
    static constexpr int kCmdLargeIcons = 40;
    static constexpr int kCmdSmallIcons = 41;
    static constexpr int kCmdDetails = 43;
    static constexpr const wchar_t* kStyleSetting = L"Style";

    explicit CFormIconPane(SwitchPageTable* table);

    LRESULT OnCreate(CREATESTRUCTW* create) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int Deactivate(CFormWnd* next) override;

private:
    void AddViewButtons();
    // The view the pane was last left in, for a list of pages.
    void RestoreView();
    void SetView(DWORD view);
};
