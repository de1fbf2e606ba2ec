// What a new user sees before he reads a word: every item of the module pane and of the settings
// pane shows its picture, and every picture button of a toolbar (the exchange form's, the map's)
// shows its picture, not a blank square; the exchange form's "Nastavení" menu button keeps its
// label. The panes, the exchange form and the map's toolbar are pictured (artifacts\module_pane.bmp,
// settings_pane.bmp, exchange_toolbar.bmp, map_toolbar.bmp) for a person to look at.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "tests/support/DemoSession.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr int kExchangeSettings = 75;  // the exchange form's picture button
constexpr int kZoomIn = 81;            // the map's first button

std::string Ascii(const std::wstring& text) {
    std::string ascii;
    for (wchar_t c : text) ascii.push_back(c < 128 ? static_cast<char>(c) : '?');
    return ascii;
}

RECT OnScreen(HWND window, RECT r) {
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Waits until the rectangle of the window, pictured as a person sees it, passes the test; the last
// picture is kept under the name.
bool PicturedAs(HWND window, const RECT& area, const wchar_t* name, const std::function<bool(const Screenshot&, const RECT&)>& test) {
    const RECT screen = OnScreen(window, area);
    return WaitFor([&] {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        return test(WindowDriver().SaveScreenshot(GetAncestor(window, GA_ROOT), name), screen);
    }, 3000);
}

// An item's picture: something drawn on the list's background.
bool Drawn(const Screenshot& shot, const RECT& screen) { return shot.DistinctColoursIn(screen) > 1; }
// A button's picture: a shape of several colours that leaves most of the button the bar's colour (a
// picture that is a filled square, as a disabled button without a mask shows, is none).
bool Shaped(const Screenshot& shot, const RECT& screen) {
    const uint32_t bar = shot.At({screen.left + 1, screen.top + 1});
    size_t all = 0, background = 0;
    for (LONG y = screen.top; y < screen.bottom; ++y)
        for (LONG x = screen.left; x < screen.right; ++x, ++all) background += shot.At({x, y}) == bar;
    return shot.DistinctColoursIn(screen) > 2 && background * 10 >= all * 6;
}
bool Lettered(const Screenshot& shot, const RECT& screen) { return shot.DarkPixelsIn(screen) > 5; }

// Every item of the pane's list has an image of its own, and a person sees it drawn.
void ExpectEveryItemPictured(const PalvorProcess& palvor, HWND list, const wchar_t* name) {
    const int items = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    ASSERT_GT(items, 3);
    for (int i = 0; i < items; ++i) {
        const std::string caption = Ascii(palvor.ListItemText(list, i));
        LVITEMW item = {};
        item.mask = LVIF_IMAGE;
        item.iItem = i;
        ASSERT_TRUE(palvor.Ask(list, LVM_GETITEMW, 0, &item, sizeof item)) << caption;
        EXPECT_GE(item.iImage, 0) << caption;
        SendMessageW(list, LVM_ENSUREVISIBLE, i, FALSE);
        RECT icon = {};
        icon.left = LVIR_ICON;
        ASSERT_TRUE(palvor.Ask(list, LVM_GETITEMRECT, i, &icon, sizeof icon)) << caption;
        EXPECT_TRUE(PicturedAs(list, icon, name, Drawn))
            << caption << " shows no picture at " << icon.left << "," << icon.top << " " << icon.right << "," << icon.bottom;
    }
    SendMessageW(list, LVM_ENSUREVISIBLE, 0, FALSE);
    (void)WindowDriver().SaveScreenshot(GetAncestor(list, GA_ROOT), name);
}

// The shown toolbar below the frame: every picture button shows its picture, every text button its
// text; the number of each.
struct ToolbarCount {
    int pictures = 0;
    int texts = 0;
};
ToolbarCount ExpectEveryButtonPictured(const PalvorProcess& palvor, HWND toolbar, const wchar_t* name) {
    ToolbarCount count;
    const int buttons = static_cast<int>(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < buttons; ++i) {
        TBBUTTON button = {};
        RECT area = {};
        if (!palvor.Ask(toolbar, TB_GETBUTTON, i, &button, sizeof button) ||
            !palvor.Ask(toolbar, TB_GETITEMRECT, i, &area, sizeof area)) {
            ADD_FAILURE() << "button " << i << " could not be read";
            continue;
        }
        if ((button.fsStyle & BTNS_SEP) || (button.fsState & TBSTATE_HIDDEN)) continue;
        if (button.iBitmap == I_IMAGENONE) {
            ++count.texts;
            EXPECT_TRUE(PicturedAs(toolbar, area, name, Lettered)) << "command " << button.idCommand << " shows no text";
        } else {
            ++count.pictures;
            EXPECT_GE(button.iBitmap, 0) << "command " << button.idCommand;
            EXPECT_TRUE(PicturedAs(toolbar, area, name, Shaped)) << "command " << button.idCommand << " is a blank square";
        }
    }
    return count;
}

// The shown toolbar below the frame with a button for the command.
HWND ShownToolbar(HWND frame, int command) {
    return WaitUntilFound([&] {
        return FindVisibleChild(frame, TOOLBARCLASSNAMEW,
                                [&](HWND w) { return SendMessageW(w, TB_COMMANDTOINDEX, command, 0) >= 0; });
    });
}

TEST(IconsEndToEnd, EveryPaneItemAndToolbarButtonShowsItsPicture) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();

    {
        SCOPED_TRACE("module pane");
        // Today's activities come over the pane after the login: Zpět leaves them.
        HWND modules = FindWindowExW(frame, nullptr, WC_LISTVIEWW, nullptr);
        ASSERT_TRUE(modules);
        HWND today = WaitUntilFound([&] {
            return FindVisibleChild(frame, WC_LISTVIEWW, [&](HWND w) { return GetParent(w) != frame; });
        }, 5000);
        if (today) PostMessageW(GetParent(today), WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(modules) && !(today && IsWindowVisible(today)); }));
        ExpectEveryItemPictured(palvor, modules, L"module_pane.bmp");
    }
    {
        SCOPED_TRACE("settings pane");
        ASSERT_TRUE(palvor.OpenModule(frame, L"Nastavení"));
        HWND settings = palvor.WaitForListHolding(frame, L"Mapa");
        ASSERT_TRUE(settings);
        ExpectEveryItemPictured(palvor, settings, L"settings_pane.bmp");
        PostMessageW(GetParent(settings), WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(settings); }));
    }
    {
        SCOPED_TRACE("exchange");
        ASSERT_TRUE(palvor.OpenModule(frame, L"Komunikace"));
        HWND toolbar = ShownToolbar(frame, kExchangeSettings);
        ASSERT_TRUE(toolbar);
        const ToolbarCount count = ExpectEveryButtonPictured(palvor, toolbar, L"exchange_toolbar.bmp");
        EXPECT_EQ(1, count.pictures) << "the button that opens the exchange settings";
        EXPECT_GE(count.texts, 1) << "the \"Nastavení\" menu button";
        PostMessageW(GetParent(toolbar), WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(toolbar); }));
    }
    {
        SCOPED_TRACE("map");
        ASSERT_TRUE(palvor.OpenModule(frame, L"Mapy"));
        HWND toolbar = ShownToolbar(frame, kZoomIn);
        ASSERT_TRUE(toolbar);
        const ToolbarCount count = ExpectEveryButtonPictured(palvor, toolbar, L"map_toolbar.bmp");
        EXPECT_EQ(7, count.pictures) << "zoom in and out, four directions, the centre";
    }
    EXPECT_EQ(0, palvor.CloseAnsweringYes());
}

}  // namespace
