// CScanner: the barcode scanner driver. One driver at a time, chosen by the
// scanner settings, reports to the main window with private messages; the
// main frame opens and closes the device and hands scanned text to the
// active form as command 4069.
#pragma once
#include <windows.h>

#include <memory>

// Messages to the window the driver was created for.
constexpr UINT kMsgScannerTrigger = WM_USER;             // a soft trigger (a second instance starting)
constexpr UINT kMsgScannerArrived = WM_USER + 1;         // lParam: the device (driver-specific)
constexpr UINT kMsgScannerRemoved = WM_USER + 2;
constexpr UINT kMsgScannerData = WM_USER + 3;            // decoded data are waiting
constexpr UINT kMsgScannerRestart = WM_USER + 4;         // build the driver again (CreateScanner)
// The main frame's buffer for one scan, terminator included.
constexpr int kScanTextCapacity = 256;

// Scanner types of the setting "ScannerType".
enum ScannerType : int { kScannerNone = 0, kScannerSocketChs = 7, kScannerSocketChs10 = 9 };
// Where the setting lives in the settings store.
constexpr const wchar_t* kScannerSettingsPath = L"Forms\\scanner_settings";
constexpr const wchar_t* kScannerTypeSetting = L"ScannerType";

class CScanner {
public:
    virtual ~CScanner() = default;
    // Loads the library or opens the kit; false leaves nothing open.
    [[nodiscard]] virtual bool Open() = 0;
    virtual void Close() = 0;
    // The device named by the arrival message's lParam.
    virtual void OpenDevice(LPARAM device) = 0;
    virtual void CloseDevice() = 0;
    virtual bool Trigger() = 0;
    virtual void Abort() = 0;
    // The waiting scan as text into text (capacity in length, in characters, terminator
    // included); false when there is none or it cannot be read.
    [[nodiscard]] virtual bool GetData(wchar_t* text, int& length, WPARAM wParam, LPARAM lParam) = 0;
};

// The running driver; null when none.
extern std::unique_ptr<CScanner> g_scanner;

// Replaces the driver by the one the setting chooses for window; true when a driver runs.
bool CreateScanner(HWND window);
// Closes and deletes the driver (shut-down).
void DestroyScanner();
// The main frame's handling of the data message: the scan as text to the active form
// (command 4069, lParam the text). False when no text was delivered.
bool DeliverScannedText(WPARAM wParam, LPARAM lParam);
