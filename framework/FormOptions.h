// The option letters of a form (its setting "Options"): which record
// operations it allows (A add, D delete, C change, N move between records),
// F its "Name" is the main window's title, P stored only, I it follows its
// parent form. Read at activation time.
#pragma once
#include "foundation/String.h"

class CFormWnd;

// The text of the form's "Options" under the settings path (a full path under
// the program key or a relative one) when the setting exists, even empty;
// otherwise the letters of the form's mode bits: A 0x1, D 0x2, C 0x4, N 0x8,
// I 0x10. A temporary string; null when the pool is out of memory.
CString* GetFormOptions(CFormWnd* form, const wchar_t* settingsPath);

// The main window's title for the form: the "Name" of the first form up the
// owner chain (null: the main frame form) whose options contain F; a tab
// switch form ends the walk with null. Past the main frame: the application
// name, or the empty text. A temporary string, or null (the title stays).
CString* GetFormTitle(CFormWnd* form);
