// The application name: the caption of the program's message boxes. The
// application object sets it at start-up; the foundation only reads it.
#pragma once

// Empty until set.
const wchar_t* GetApplicationName();
void SetApplicationName(const wchar_t* name);
