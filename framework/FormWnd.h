// CFormWnd: every screen of the program. A dialog from a template (or a
// plain window of the program's class without one) with a command bar, a
// context name for its settings and help, an access mode, one main control
// anchored to its edges, scrolling of its contents, caption buttons, and
// activation and deactivation as navigation shows and hides it. Forms are
// global objects built once; their windows come and go: a form with
// kStyleOnDemand gives its window back six minutes after it was hidden
// unless the navigation history still lists it.
#pragma once
#include <windows.h>

#include "foundation/Context.h"
#include "foundation/String.h"
#include "framework/CtlCommandBar.h"
#include "framework/Dialog.h"
#include "framework/FormHistory.h"

// Objects other parts of the program reach through a form: the recordsets
// to commit or roll back with it, the pages of its property frame.
class IDependentObjects {
public:
    enum Kind { kRecordsets = 0, kPropertyPages = 1 };

    // Copies the form's list of the kind into out (when given) and returns
    // how many there are; extra is kept for the form to read meanwhile.
    virtual int EnumDependents(int kind, void** out, int extra);
    // The form's null-terminated list of the kind, or null (none).
    virtual void* const* GetDependentTable(int kind);

    int m_enumExtra = 0;  // the extra value of the last EnumDependents

protected:
    ~IDependentObjects() = default;
};

class CFormWnd : public CDialog, public IDependentObjects, public IContext {
    DECLARE_CLASS_RECORD()
public:
    using FORM_HISTORY_BUFFER = FormHistoryEntry;

    // Style bits.
    enum : unsigned {
        kStyleShiftChildren = 0x1,        // children moved below the command bar after creation
        kStyleMainFrameRect = 0x4,        // given the main frame's window rectangle after creation
        kStylePagesCoverForm = 0x80,      // list switch form: a page covers the whole form
        kStyleCloseButton = 0x100,        // caption button close (id 2)
        kStyleHelpButton = 0x200,         // caption button help (id 9)
        kStyleOkButton = 0x400,           // caption button OK (id 20)
        kStyleCommandBar = 0x1000,        // the form has a command bar
        kStyleBelowCommandBar = 0x2000,   // main control's top edge below the command bar
        kStyleHosted = 0x4000,            // lives inside its owner form
        kStyleOwnToolbar = 0x8000,        // creates its own toolbar from its menu id
        kStyleAnchorLeft = 0x10000,
        kStyleAnchorTop = 0x20000,
        kStyleAnchorBottom = 0x40000,
        kStyleAnchorRight = 0x80000,
        kStyleAnchors = 0xF0000,
        kStyleNoTabControl = 0x100000,    // main control is not a tab control
        kStyleListSingleClick = 0x200000,
        kStyleListDoubleClick = 0x400000,
        kStyleListForm = 0x800000,
        kStyleRefit = 0x1000000,          // embedded again each time it is shown
        kStyleFirstPage = 0x2000000,      // navigation to it adds flag 0x80
        kStyleAutoExchange = 0x4000000,   // data exchange after creation and on IDOK
        kStyleOnDemand = 0x8000000,       // window made when shown, destroyed 6 min after hiding
        kStyleHScrollMessages = 0x10000000,
        kStyleVScrollMessages = 0x20000000,
        kStyleHScroll = 0x40000000,
        kStyleVScroll = 0x80000000,
    };
    // Mode bits.
    enum : unsigned {
        kModeAdd = 0x1,
        kModeDelete = 0x2,
        kModeChange = 0x4,
        kModeMove = 0x8,
        kModeFollowParent = 0x10,
        kModeNoAccessCheck = 0x20,
        kModeActivationFlags = 0xF00,
        kModeOkToOwner = 0x100000,
        kModeScrolling = 0x4000000,
    };
    // Navigation flags.
    enum : unsigned {
        kNavQuery = 0x10,
        kNavClearHistory = 0x20,
        kNavNoRecord = 0x40,
        kNavFirstPage = 0x80,
        kNavLeaveActive = 0x100,
        kNavKeepActiveData = 0x1000,
        kNavNoLoad = 0x2000,
    };
    // Navigation targets besides a form.
    static inline CFormWnd* const kBack = reinterpret_cast<CFormWnd*>(1);
    static inline CFormWnd* const kForward = reinterpret_cast<CFormWnd*>(2);

    static constexpr UINT kMsgHide = WM_USER + 200;
    static constexpr UINT kMsgShow = WM_USER + 201;
    static constexpr UINT_PTR kDestroyTimer = 10;
    static constexpr UINT kDestroyDelayMs = 360000;
    static constexpr int kCaptionButtonSize = 23;
    static constexpr int kCaptionButtonStep = 29;
    static constexpr int kIdCaptionClose = 2;
    static constexpr int kIdCaptionHelp = 9;
    static constexpr int kIdCaptionOk = 20;
    static constexpr int kIdProgressBar = 1055;
    static constexpr int kIdProgressText = 1056;
    static constexpr WPARAM kCmdScannedText = 4069;
    // The command bar's record steps (DetailCommand.h reads them).
    static constexpr int kCmdFirstRecord = 65;
    static constexpr int kCmdPreviousRecord = 66;
    static constexpr int kCmdNextRecord = 67;
    static constexpr int kCmdLastRecord = 68;

    CFormWnd(int templateId = 0, unsigned style = 0, int commandBarMenuId = 0);
    ~CFormWnd() override;

    // Window messages.
    LRESULT OnCreate(CREATESTRUCTW* create) override;
    void OnTimer(UINT_PTR id) override;
    LRESULT OnNotify(WPARAM wParam, NMHDR* header) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Destroy() override;
    BOOL Show(int command) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;

    // mode := (value AND mask) OR (mode AND NOT mask)
    virtual void SetModeFlags(unsigned value, unsigned mask);
    virtual int Reserved(int, int) { return 0; }
    // Lays the form out in the area; width -1 means the client area.
    virtual void Layout(int x, int y, int width, int height);
    // 1 when shown, 0 when the activation check refused.
    virtual int Activate(CFormWnd* previous, unsigned flags);
    // 1 when hidden; 0 keeps the form shown (navigation gives up).
    virtual int Deactivate(CFormWnd* next);
    // 0: data to controls, 1: controls to data.
    virtual int ExchangeData(int direction);
    // 0: load, 1: store.
    virtual void PersistSettings(int direction);
    virtual void EnableControls(int enable);
    virtual int Validate();
    virtual int ShowProgress(int kind, INT_PTR value);
    virtual int Reload();
    // Shows target (a form, kBack or kForward) and records the step; 1 when shown.
    virtual int Navigate(CFormWnd* target, unsigned flags, void* parameter);
    // Shows this form in the main frame; detail forms position on the key first.
    virtual int ShowRecord(const wchar_t* key);

    CString* GetSettingsPath() override;

    // Command bar, placement, caption buttons, layout, settings, data: once the window exists.
    void CreateChrome();
    // Runs the form modally over the owner (optionally in the rectangle); the dialog result.
    INT_PTR DoModalForm(CFormWnd* owner, RECT* rect);
    // Places child into this form's page area; 1 (or the SetWindowPos result) when it is there.
    int EmbedChild(CFormWnd* child);
    // Union of the children's window rectangles (screen), the toolbar left out; empty when none.
    void GetChildrenBounds(RECT* out);
    // Mode 0 hides every child but the toolbar; otherwise moves them by (dx, dy), mode 5 also shows them.
    void ScrollChildren(int dx, int dy, int mode);
    // The setting (null key: "Options") under the form's path; null when it does not exist.
    CString* GetSettingText(const wchar_t* key);
    // The integer setting under the form's path; 0 when missing.
    int GetSettingInt(const wchar_t* key);
    // Adds ("R" appended) or removes (first "R") the mark in "ClrProposal".
    void MarkClrProposal(int flag);
    // Sets the record-operation mode bits (A D C N) to the letters of the
    // form's "Options" setting; nothing for a form that follows its parent,
    // has no context name or has no such setting.
    static void ApplyOptionLetters(CFormWnd* form);
    // Enables the toolbar's record commands by the access mode.
    void UpdateCommandBarButtons();
    // The settings path below the program key: "Forms\<context name>"; empty without a name.
    CString SettingsStorePath() const;
    // The layout area (width -1: the client area, given back in the four values)
    // and the main control moved to follow its anchored edges.
    void AnchorMainControl(int& x, int& y, int& width, int& height);
    // Height of the command bar laid out with this form: its own toolbar's, or
    // while another hosted form is active, that form's.
    int CommandBarHeight() const;
    bool HasOwnToolbar() const { return m_commandBar.m_hWnd && IsWindow(m_commandBar.m_hWnd); }
    bool IsHosted() const { return (m_style & kStyleHosted) != 0; }

    // The name the form's settings and help topic go by; null: none.
    const char* FormContextName() const { return m_contextName; }
    void SetContextName(const char* name) { m_contextName = name; }
    unsigned Style() const { return m_style; }
    void SetStyle(unsigned style) { m_style = style; }
    unsigned Mode() const { return m_mode; }
    // The mode bits as given, without the form's own answer to a change (that is SetModeFlags).
    void SetMode(unsigned mode) { m_mode = mode; }
    void SetCommandBarMenu(int menuId) { m_commandBarMenuId = menuId; }
    CtlCommandBar& CommandBar() { return m_commandBar; }
    HWND MainControl() const { return m_mainControl; }
    // The list position the rows are sorted by; -1: none.
    int SortPosition() const { return m_sortPosition; }
    void SetSortPosition(int position) { m_sortPosition = static_cast<short>(position); }
    // How far the contents are scrolled down.
    int ScrollOffsetY() const { return m_offsetY; }

protected:
    const char* m_contextName = nullptr;  // static, not owned; null: no settings, no own help topic
    int m_commandBarMenuId = 0;
    CtlCommandBar m_commandBar;
    unsigned m_style = 0;
    unsigned m_mode = 15;
    short m_sortPosition = -1;
    HWND m_mainControl = nullptr;
    int m_repositioning = 0;

private:
    HWND m_focusKept = nullptr;  // the control that had the keyboard when the window was deactivated
    int m_offsetX = 0;
    int m_offsetY = 0;

    LRESULT OnScroll(int bar, WPARAM wParam, LPARAM lParam);
    void UpdateScrollRange(int bar, const RECT& client, const RECT& bounds);
    LRESULT OnHelp(WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
};

// A form a command is passing through: a hosted form does not hand the
// command back up to a form on the chain, nor a form down to one, so a
// command neither handles cannot go round forever. Lives on the stack.
class CommandHopGuard {
public:
    explicit CommandHopGuard(const CFormWnd* form);
    ~CommandHopGuard();
    CommandHopGuard(const CommandHopGuard&) = delete;
    CommandHopGuard& operator=(const CommandHopGuard&) = delete;

    static bool IsOnChain(const CFormWnd* form);

private:
    const CFormWnd* m_form;
    const CommandHopGuard* m_next;
};

// Drives the form's progress bar (1055) and text (1056): 0 shows both, 1 range
// 0..value, 2 text (value is a wide text), 3 position, 4 repaint, 5 and 6 hide.
int UpdateFormProgress(CFormWnd* form, int kind, INT_PTR value);

// The full path of the help viewer: the program's folder, else the Windows
// folder; empty when neither holds it (a viewer found elsewhere is not started).
CString FindHelpViewer();
