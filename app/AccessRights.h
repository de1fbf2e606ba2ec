// Who may open what. Every form passes CheckFormActivation before it shows:
// the device must not be out of memory, and the logged-in user must hold the
// access letters that the program's SETTINGS resource demands for the form.
// UserHasRights is the one letter test, also used wherever code asks for the
// administrator's "A" by itself.
#pragma once
#include <windows.h>

#include "foundation/String.h"

class CFormWnd;

// The SETTINGS resource: type "SETTINGS", id 105 of the program's module.
constexpr int kAccessTableId = 105;
// Loads it (resources live as long as their module); false when it is
// missing, and start-up then stops.
[[nodiscard]] bool LoadAccessTable(HMODULE module);

// 1 when every letter of the text occurs in the logged-in user's letters (in
// any order, case counts), 0 as soon as one is missing. The empty text gives
// 1; with nobody logged in any other text gives 0.
int UserHasRights(const wchar_t* letters);

// The letters the access table demands for a form's context name: false when
// the table has no line for it (the form is open to everybody).
bool FindRequiredLetters(const unsigned char* table, size_t size, const wchar_t* contextName, CString& letters);
bool FindRequiredLetters(const char* contextName, CString& letters);

// 1 while the system's memory load is below 95 %; otherwise says that the
// program ends (owned by owner), posts the quit message and returns 0.
int CheckMemoryLoad(HWND owner);
// Where the memory load comes from (percent in use); tests replace it, null restores the system's.
using MemoryLoadSource = int (*)();
void SetMemoryLoadSource(MemoryLoadSource source);

// The gate in front of every form (the framework calls it through its hook):
// 1 when the form may be shown. A refusal shows which letters were missing
// and changes nothing. On success it sets the main window's title, lets the
// form load its settings (unless flags has 0x2000), applies its option
// letters and refreshes its command bar.
int CheckFormActivation(CFormWnd* form, CFormWnd* previous, unsigned flags);
