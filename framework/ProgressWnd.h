// The progress window: a modeless dialog over the form that runs a long
// operation, with a percentage bar, a text line, the program's version line
// and, when the caller polls for it, a Cancel button.
#pragma once
#include <windows.h>

#include "foundation/ProgressSink.h"
#include "framework/Dialog.h"

class CFormWnd;

// What a long operation of the framework and above reports to.
class CProgress : public CProgressSink {
public:
    virtual void SetCaption(const wchar_t* text) = 0;
    // Shows the display over the owner; cancel (may be null) is set to 1
    // when the user cancels. 1 when it is shown.
    virtual int Open(CFormWnd* owner, int* cancel) = 0;
    virtual void Close() = 0;
};

class CProgressWnd : public CProgress, public CDialog {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kIdCancel = 1002;
    static constexpr int kIdVersion = 1003;
    static constexpr int kIdBar = 1055;
    static constexpr int kIdText = 1056;
    static constexpr const wchar_t* kVersionText = L"ver 9.8.56 Win32";
    static constexpr const wchar_t* kBuildDate = L"Dec 22 2014";

    // The dialog template holds whichever of the controls above it wants.
    explicit CProgressWnd(int templateId);
    ~CProgressWnd() override;

    // A negative position steps by one, back to 0 at maximum - minimum; the
    // bar shows the position as a percentage of minimum..maximum.
    void SetPos(int position) override;
    // Kept for SetPos; the bar itself always runs 0..100.
    void SetRange(int minimum, int maximum) override;
    void SetText(const wchar_t* text) override;
    void SetCaption(const wchar_t* text) override;
    int Open(CFormWnd* owner, int* cancel) override;
    void Close() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;

    int Position() const { return m_position; }

    int m_position = 0;
    int m_maximum = 100;
    int m_minimum = 0;
    int* m_cancel = nullptr;  // the caller's flag, polled by the caller

private:
    void Repaint();
};
