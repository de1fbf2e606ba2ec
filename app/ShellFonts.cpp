#include "app/ShellFonts.h"

#include "app/Configuration.h"
#include "database/SettingValue.h"
#include "framework/FrameworkState.h"
#include "platform/ScopedWin.h"

HFONT g_fixedFont = nullptr;
HFONT g_listFont = nullptr;
HFONT g_listFontUnderline = nullptr;
HFONT g_listFontBold = nullptr;

namespace {

HFONT MakeFont(const wchar_t* face, int points, bool underline, int weight) {
    LOGFONTW font = {};
    font.lfHeight = PointsToLogicalHeight(points, g_dpiPercent);
    font.lfWeight = weight;
    font.lfUnderline = underline ? TRUE : FALSE;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

// The setting when it exists, else the configuration's column 2, else the default.
int HeightSetting(const wchar_t* name, int kind, int defaultPoints) {
    CSettingValue setting(L"", name);
    if (setting.Exists()) return setting.GetInt();
    return GetConfigInt(kind, defaultPoints, 2);
}

// The fonts made here, each kept until the fonts are made again or deleted;
// the program-wide handles point at them.
enum { kFixed, kUi, kList, kListUnderline, kListBold, kFontCount };
ScopedGdiObject g_madeFonts[kFontCount];

HFONT Keep(int slot, HFONT font) {
    g_madeFonts[slot].Reset(font);
    return font;
}

}  // namespace

int PointsToLogicalHeight(int points, unsigned dpiPercent) {
    return -((points * static_cast<int>(dpiPercent) * 96 / 72 + 50) / 100);
}

bool CreateShellFonts() {
    DeleteShellFonts();
    int fixedPoints = 8;
    (void)CSettingValue(L"", L"FontHeightFixed").ReadInt(fixedPoints, 8);
    g_fixedFont = Keep(kFixed, MakeFont(L"Courier New", fixedPoints, false, FW_NORMAL));

    const CString uiFace(GetConfigValue(kConfigFont, L"Tahoma", 1));
    g_uiFont = Keep(kUi, MakeFont(uiFace.Text(), HeightSetting(L"FontHeight", kConfigFont, 8), false, FW_NORMAL));

    const CString listFace(GetConfigValue(kConfigFontRecordset, L"Tahoma", 1));
    const int listPoints = HeightSetting(L"FontHeightRecordset", kConfigFontRecordset, 10);
    g_listFont = Keep(kList, MakeFont(listFace.Text(), listPoints, false, FW_NORMAL));
    g_listFontUnderline = Keep(kListUnderline, MakeFont(listFace.Text(), listPoints, true, FW_NORMAL));
    g_listFontBold = Keep(kListBold, MakeFont(listFace.Text(), listPoints, false, FW_BOLD));
    return g_fixedFont && g_uiFont && g_listFont && g_listFontUnderline && g_listFontBold;
}

void DeleteShellFonts() {
    g_fixedFont = g_uiFont = g_listFont = g_listFontUnderline = g_listFontBold = nullptr;
    for (ScopedGdiObject& font : g_madeFonts) font.Reset();
}
