// The process entry: drives the program's application object.
#include <windows.h>

#include "framework/App.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int showMode) {
    return g_pApp ? RunApplication(*g_pApp, instance, commandLine, showMode) : 0;
}
