// The command bar of the module list and choosing forms, built from bit masks:
// the program's own images by number, separators where the second mask says,
// and the extra buttons of the flags (new, properties, print, export...).
#pragma once
#include <windows.h>

#include <vector>

class CFormWnd;

// The button codes (zero-terminated) for the masks; at most 73 codes.
std::vector<WORD> CommandBarCodes(unsigned imageMask, unsigned separatorMask, unsigned extraFlags);
// Adds those buttons to the form's command bar; nothing when it has none.
void SetCommandBarButtons(CFormWnd* form, unsigned imageMask, unsigned separatorMask, unsigned extraFlags);
