// The program's shared fonts, made at start-up from the settings and the
// configuration file and scaled by the DPI percentage: the UI font of dialogs
// and the main frame, a fixed-pitch font for print previews, and the list
// font with its underlined and bold variants.
#pragma once
#include <windows.h>

extern HFONT g_fixedFont;
extern HFONT g_listFont;
extern HFONT g_listFontUnderline;
extern HFONT g_listFontBold;

// A height in points as a logical font height at the DPI percentage:
// -((points x percent x 96 / 72 + 50) / 100), rounded half up.
int PointsToLogicalHeight(int points, unsigned dpiPercent);

// Makes every font (the UI font into the framework's g_uiFont); fonts made
// before are deleted first. False when one could not be made.
[[nodiscard]] bool CreateShellFonts();
void DeleteShellFonts();
