#include "app/ShellFonts.h"

#include "app/Configuration.h"
#include "database/SettingValue.h"
#include "framework/FrameworkState.h"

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

void Delete(HFONT& font) {
    if (font) DeleteObject(font);
    font = nullptr;
}

}  // namespace

int PointsToLogicalHeight(int points, unsigned dpiPercent) {
    return -((points * static_cast<int>(dpiPercent) * 96 / 72 + 50) / 100);
}

bool CreateShellFonts() {
    DeleteShellFonts();
    int fixedPoints = 8;
    (void)CSettingValue(L"", L"FontHeightFixed").ReadInt(fixedPoints, 8);
    g_fixedFont = MakeFont(L"Courier New", fixedPoints, false, FW_NORMAL);

    const CString uiFace(GetConfigValue(kConfigFont, L"Tahoma", 1));
    g_uiFont = MakeFont(uiFace.Text(), HeightSetting(L"FontHeight", kConfigFont, 8), false, FW_NORMAL);

    const CString listFace(GetConfigValue(kConfigFontRecordset, L"Tahoma", 1));
    const int listPoints = HeightSetting(L"FontHeightRecordset", kConfigFontRecordset, 10);
    g_listFont = MakeFont(listFace.Text(), listPoints, false, FW_NORMAL);
    g_listFontUnderline = MakeFont(listFace.Text(), listPoints, true, FW_NORMAL);
    g_listFontBold = MakeFont(listFace.Text(), listPoints, false, FW_BOLD);
    return g_fixedFont && g_uiFont && g_listFont && g_listFontUnderline && g_listFontBold;
}

void DeleteShellFonts() {
    Delete(g_fixedFont);
    Delete(g_uiFont);
    Delete(g_listFont);
    Delete(g_listFontUnderline);
    Delete(g_listFontBold);
}
