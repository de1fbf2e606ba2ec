// What the message loops, the dialogs and the forms share: the module
// instance, the display scale, which window and form the user works in, and
// the few hooks by which the framework reaches up into the application shell.
// All of it belongs to the user-interface thread; the references never own.
#pragma once
#include <windows.h>

class CFormWnd;  // every form is one (a CDialog underneath)

// The program's instance handle: every resource load and window creation uses it.
extern HINSTANCE g_hInstance;

// Horizontal pixels per inch of the screen, measured at start-up (96 until then).
extern unsigned g_screenDpi;
// Percentage every DPI-dependent size is scaled by: screen DPI x 100 / 96 as
// measured, or what the application shell's setting replaces it with.
extern unsigned g_dpiPercent;
// 96 DPI gives 100, 120 gives 125, 144 gives 150 (integer division).
constexpr unsigned DpiPercentFor(unsigned dpi) { return dpi * 100 / 96; }

// The UI font the application shell made for dialogs and command bars; null
// until it makes one (controls then keep their own font).
extern HFONT g_uiFont;

// The dialog window that gets keyboard navigation in the message loops; null when none.
extern HWND g_activeDialog;
// The last dialog window that was activated; deactivation leaves it alone.
extern HWND g_lastActiveDialog;
// The form the user works in now, and the one before the last navigation.
extern CFormWnd* g_activeForm;
extern CFormWnd* g_previousForm;
// Opaque value handed to the form being shown (a switch page's entry, a property page's descriptor).
extern void* g_formParameter;
// The main frame: top of every owner chain, shown when the history is empty.
extern CFormWnd* g_mainFrameForm;

// Timer of forms that run modally: it checks whether the on-screen keyboard should show.
constexpr UINT_PTR kTouchKeyboardTimer = 99999;

// Set by the application shell. The form-activation check decides whether a
// form may be shown (form, previous form, navigation flags) and returns 0 to
// refuse; while it is null every form activates unchecked.
using FormActivationCheck = int (*)(CFormWnd* form, CFormWnd* previous, unsigned flags);
extern FormActivationCheck g_pfnCheckFormActivation;
// Shows or hides the on-screen keyboard for the focused control; null: nothing to do.
using TouchKeyboardUpdate = void (*)();
extern TouchKeyboardUpdate g_pfnUpdateTouchKeyboard;

// Runs the on-screen keyboard check when the shell has set one.
void UpdateTouchKeyboard();

// Set by the application shell: 1 when the logged-in user has every access
// letter of the text (case counts), 0 otherwise.
using UserRightsTest = int (*)(const wchar_t* letters);
extern UserRightsTest g_pfnUserHasRights;
// The shell's test when it is set. Until then nobody is logged in: only the
// empty text passes, so nothing reserved for a right shows.
int FrameworkUserHasRights(const wchar_t* letters);
