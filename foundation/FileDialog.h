// The common Open and Save dialogs, filled into a CString. They run through
// the file-dialog seams, so tests answer them without a window.
#pragma once
#include <windows.h>

#include "foundation/String.h"

// filter: pairs of description and pattern, each zero-terminated, the list
// ended by an extra zero; the first pair is selected and its pattern's
// extension is the default one.

// Empties path; on OK path is the chosen existing file and the result true.
// Cancel and errors alike give false with path empty.
[[nodiscard]] bool ChooseOpenFile(HWND owner, CString& path, const wchar_t* filter);
// Starts from path's text and asks before overwriting; on OK path is the
// chosen file and the result true, else false with path unchanged.
[[nodiscard]] bool ChooseSaveFile(HWND owner, CString& path, const wchar_t* filter);
