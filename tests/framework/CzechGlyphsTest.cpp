// Every Czech letter as the program's dialogs and captions draw it: the dialog font of the
// resources, the caption font and the configured Tahoma, regular and bold. A font that lacks a
// letter draws the missing-glyph box in its place, or only the letter under the accent.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "tests/support/WindowDriver.h"

namespace {

constexpr wchar_t kLetters[] = L"áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ";
constexpr wchar_t kBases[] = L"acdeeinorstuuyzACDEEINORSTUUYZ";

// One letter drawn black on white: which pixels are ink.
struct Ink {
    static constexpr int kSize = 48;
    std::vector<bool> pixels = std::vector<bool>(kSize * kSize);
    bool At(int x, int y) const { return pixels[static_cast<size_t>(y * kSize + x)]; }
    int Count() const {
        int n = 0;
        for (bool p : pixels) n += p ? 1 : 0;
        return n;
    }
    // A hollow rectangle: every pixel on the border of the inked area is ink, none inside it.
    bool IsBox() const {
        int left = kSize, top = kSize, right = -1, bottom = -1;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (At(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right - left < 2 || bottom - top < 2) return false;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                const bool border = x == left || x == right || y == top || y == bottom;
                if (At(x, y) != border) return false;
            }
        return true;
    }
};

Ink Draw(HFONT font, wchar_t letter) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = Ink::kSize;
    info.bmiHeader.biHeight = -Ink::kSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all = {0, 0, Ink::kSize, Ink::kSize};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 8, 8, &letter, 1);
    GdiFlush();
    Ink ink;
    const auto* pixels = static_cast<const uint32_t*>(bits);
    for (int i = 0; i < Ink::kSize * Ink::kSize; ++i) ink.pixels[static_cast<size_t>(i)] = (pixels[i] & 0xFF) < 0xE0;  // any grey of a smoothed edge counts
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return ink;
}

// The letters a font cannot draw: nothing or a box in their place, the plain letter without its
// accent, or a garbled one whose plain letter is not where the font draws it alone.
std::wstring Undrawn(HFONT font) {
    std::wstring undrawn;
    for (size_t i = 0; kLetters[i]; ++i) {
        const Ink letter = Draw(font, kLetters[i]);
        const Ink base = Draw(font, kBases[i]);
        int kept = 0, accent = 0;
        for (size_t p = 0; p < letter.pixels.size(); ++p) {
            if (base.pixels[p] && letter.pixels[p]) ++kept;
            if (!base.pixels[p] && letter.pixels[p]) ++accent;
        }
        if (letter.Count() == 0 || letter.IsBox() || accent == 0 || kept * 20 < base.Count() * 19) undrawn += kLetters[i];
    }
    return undrawn;
}

std::string Utf8(const std::wstring& text) {
    std::string out(text.size() * 3 + 1, '\0');
    out.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                                        out.data(), static_cast<int>(out.size()), nullptr, nullptr)));
    return out;
}

// A dialog as the resources describe theirs (FONT 8, "MS Shell Dlg"), with the letters in a label.
HWND MakeDialog() {
    struct Template {
        DLGTEMPLATE dialog;
        WORD menu, windowClass, title;
        WORD points;
        wchar_t face[13];
    };
    alignas(4) Template t = {};
    t.dialog.style = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_VISIBLE;
    t.dialog.cx = 300;
    t.dialog.cy = 60;
    t.points = 8;
    wcscpy(t.face, L"MS Shell Dlg");
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &t.dialog, nullptr,
                                             [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    if (!dialog) return nullptr;
    SetWindowTextW(dialog, kLetters);
    HWND label = CreateWindowW(L"Static", kLetters, WS_CHILD | WS_VISIBLE, 8, 8, 560, 24, dialog, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    SendMessageW(label, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), TRUE);
    return dialog;
}

TEST(CzechGlyphs, EveryLetterIsDrawnInDialogsAndCaptions) {
    HWND dialog = MakeDialog();
    ASSERT_TRUE(dialog);
    WindowDriver driver;
    EXPECT_GT(driver.SaveScreenshot(dialog, L"czech_letters_dialog.bmp").DistinctColours(), 2u);

    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    auto tahoma = [](int weight) {
        LOGFONTW logical = {};
        logical.lfHeight = -11;  // 8 points at 96 dpi, as the configuration's "Font;Tahoma;8"
        logical.lfWeight = weight;
        logical.lfCharSet = DEFAULT_CHARSET;
        wcscpy(logical.lfFaceName, L"Tahoma");
        return CreateFontIndirectW(&logical);
    };
    struct Case {
        const char* what;
        HFONT font;
        bool owned;
    } cases[] = {
        {"the dialog font", reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), false},
        {"the caption font", CreateFontIndirectW(&metrics.lfCaptionFont), true},
        {"Tahoma", tahoma(FW_NORMAL), true},
        {"Tahoma bold", tahoma(FW_BOLD), true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.font) << c.what;
        EXPECT_EQ("", Utf8(Undrawn(c.font))) << c.what << " cannot draw these";
        if (c.owned) DeleteObject(c.font);
    }
    DestroyWindow(dialog);
}

}  // namespace
