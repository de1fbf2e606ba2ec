#include "app/Scanner.h"

#include "app/SocketScanner.h"
#include "app/SocketScanner10.h"
#include "framework/FormSettings.h"
#include "framework/FormWnd.h"
#include "framework/FrameworkState.h"

std::unique_ptr<CScanner> g_scanner;

void DestroyScanner() { g_scanner.reset(); }

bool CreateScanner(HWND window) {
    DestroyScanner();
    int type = kScannerNone;
    if (!FormSettings().ReadInt(kScannerSettingsPath, kScannerTypeSetting, type)) type = kScannerNone;
    if (type == kScannerSocketChs)
        g_scanner = std::make_unique<CSocketScanner>(window);
    else if (type == kScannerSocketChs10)
        g_scanner = std::make_unique<CSocketScanner10>(window);
    else
        return false;
    if (!g_scanner->Open()) {
        DestroyScanner();
        return false;
    }
    return true;
}

bool DeliverScannedText(WPARAM wParam, LPARAM lParam) {
    if (!g_scanner) return false;
    wchar_t text[kScanTextCapacity] = {};
    int length = kScanTextCapacity;
    if (!g_scanner->GetData(text, length, wParam, lParam)) return false;
    text[kScanTextCapacity - 1] = 0;
    if (g_activeForm) g_activeForm->OnCommand(CFormWnd::kCmdScannedText, reinterpret_cast<LPARAM>(text));
    return true;
}
