// The process entry: runs the program's application object.
#include <windows.h>

#include "program/PalvorApp.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int showMode) {
    return RunApplication(g_palvorApp, instance, commandLine, showMode);
}
