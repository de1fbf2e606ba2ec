/*
 * Defines the shared state with values usable before start-up fills them in, and wraps two shell
 * hooks so callers need no null test.
 */
#include "framework/FrameworkState.h"

HINSTANCE g_hInstance = GetModuleHandleW(nullptr);
unsigned g_screenDpi = 96;
unsigned g_dpiPercent = 100;
HFONT g_uiFont = nullptr;

HWND g_activeDialog = nullptr;
HWND g_lastActiveDialog = nullptr;
CFormWnd* g_activeForm = nullptr;
CFormWnd* g_previousForm = nullptr;
void* g_formParameter = nullptr;
CFormWnd* g_mainFrameForm = nullptr;

FormActivationCheck g_pfnCheckFormActivation = nullptr;
TouchKeyboardUpdate g_pfnUpdateTouchKeyboard = nullptr;
UserRightsTest g_pfnUserHasRights = nullptr;

void UpdateTouchKeyboard() {
    if (g_pfnUpdateTouchKeyboard) g_pfnUpdateTouchKeyboard();
}

int FrameworkUserHasRights(const wchar_t* letters) {
    if (g_pfnUserHasRights) return g_pfnUserHasRights(letters);
    // Without a hook, null or empty letters give 1, while a text such as "A" gives 0.
    return !letters || !*letters ? 1 : 0;
}
