// The base of every window object of the program: dialogs made from the
// dialog templates in the resources (modal or modeless) and, through
// CFormWnd, every form. The window keeps a pointer to its object; window
// messages become calls of the virtual operations below.
#pragma once
#include <windows.h>

#include "framework/Wnd.h"

class CDialog;

// Handed to the dialog procedure with WM_INITDIALOG.
struct DialogCreation {
    CDialog* object;
    RECT* rect;         // where to put the dialog, or null
    HWND insertAfter;   // for SetWindowPos
    UINT flags;         // SetWindowPos flags; SWP_NOSIZE or SWP_NOMOVE open it maximised
};

class CDialog : public CWnd {
    DECLARE_CLASS_RECORD()
public:
    explicit CDialog(int templateId = 0);
    ~CDialog() override;
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // WM_CREATE of a plain window of the program's class: 0 goes on, -1 stops the creation.
    virtual LRESULT OnCreate(CREATESTRUCTW* create);
    virtual void OnTimer(UINT_PTR id);
    virtual LRESULT OnNotify(WPARAM wParam, NMHDR* header);
    virtual LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    // Goes on to the owner form when there is one.
    virtual void OnInitMenuPopup(HMENU menu, UINT index);
    // Sees every message first; for a dialog, a non-zero result ends its handling.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void Destroy();
    virtual BOOL Show(int command);
    virtual INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation);

    // Runs the dialog of the template modally over the owner form; returns what
    // EndDialog was given, -1 when the dialog could not be made. A modal dialog
    // over a maximised owner opens maximised and ignores the rectangle.
    INT_PTR DoModal(CDialog* owner, RECT* rect = nullptr, HWND insertAfter = nullptr, UINT flags = 0);
    // Makes the dialog of the template as a modeless window (child of the
    // owner's window when there is an owner); null on failure.
    HWND CreateModeless(CDialog* owner, RECT* rect = nullptr);
    // A top-level window of the program's class "HalverdinePalvorCls" bound to
    // this object (the main frame uses it); null on failure.
    HWND CreateMainWindow(const wchar_t* title);

    CDialog* m_pOwner = nullptr;  // the form that owns the dialog window
    int m_modal = 0;              // 1 while a form runs modally
    int m_templateId = 0;         // RT_DIALOG resource; 0: a plain window without template
};

// The dialog procedure of every template-based window of the program.
INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
