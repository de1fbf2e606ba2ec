// A whole program on the framework's entry function, for the tests of how
// the process ends: its command line names what it does.
//   quit7     posts PostQuitMessage(7) once running
//   initfail  fails its initialisation (after posting a quit of 9 that must never be seen)
#include <windows.h>

#include <cwchar>

#include "framework/App.h"

namespace {

class CProbeApp : public CApp {
public:
    int InitInstance(HINSTANCE instance, const wchar_t* commandLine, int showMode) override {
        if (!CApp::InitInstance(instance, commandLine, showMode)) return 0;
        const wchar_t* mode = m_commandLine ? m_commandLine : L"";
        if (std::wcsstr(mode, L"initfail")) {
            PostQuitMessage(9);
            return 0;
        }
        if (std::wcsstr(mode, L"quit7")) PostQuitMessage(7);
        return 1;
    }
};

CProbeApp g_probeApp;

}  // namespace
