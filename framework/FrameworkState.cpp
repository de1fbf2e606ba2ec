#include "framework/FrameworkState.h"

HINSTANCE g_hInstance = GetModuleHandleW(nullptr);
unsigned g_screenDpi = 96;
unsigned g_dpiPercent = 100;

HWND g_activeDialog = nullptr;
HWND g_lastActiveDialog = nullptr;
CFormWnd* g_activeForm = nullptr;
CFormWnd* g_previousForm = nullptr;
void* g_formParameter = nullptr;
CFormWnd* g_mainFrameForm = nullptr;

FormActivationCheck g_pfnCheckFormActivation = nullptr;
TouchKeyboardUpdate g_pfnUpdateTouchKeyboard = nullptr;

void UpdateTouchKeyboard() {
    if (g_pfnUpdateTouchKeyboard) g_pfnUpdateTouchKeyboard();
}
