// The event sounds: what each setting plays (the built-in resource, a file,
// nothing), and the settings form's buttons, with the play call recorded.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>

#include <string>
#include <vector>

#include "app/FormSoundSettings.h"
#include "foundation/Context.h"
#include "foundation/Seams.h"
#include "framework/App.h"
#include "framework/FrameworkState.h"
#include "resources/SoundIds.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/WindowDriver.h"

namespace {

struct PlayCall {
    // Kept for comparing addresses; it is not read after the call.
    const void* sound;
    std::wstring file;  // for file plays
    DWORD flags;
};
// Global because the play call is a plain function pointer and carries no context; SetUp empties
// it.
std::vector<PlayCall> g_plays;

BOOL RecordPlay(const wchar_t* sound, HMODULE, DWORD flags) {
    // The pointer is read as text for file plays alone. For a memory play it points at sound data,
    // and copying that as a string could run past its end.
    g_plays.push_back({sound, (flags & SND_FILENAME) && sound ? std::wstring(sound) : std::wstring(), flags});
    return TRUE;
}

const wchar_t kKey[] = L"Software\\Dravenkol\\Halverdine\\Forms\\form_sound_settings";

void SetValue(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    // The key is created when needed, since SetUp deletes it.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr));
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size));
    RegCloseKey(key);
}
void SetText(const wchar_t* name, const std::wstring& text) {
    // The registry takes the size in bytes, with the terminating zero: "X" is (1 + 1) * 2 = 4
    // bytes and an empty text is 2.
    SetValue(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}
// Type and bytes of a stored value; type 0 when absent.
DWORD StoredType(const wchar_t* name, std::vector<BYTE>* bytes = nullptr) {
    BYTE data[512] = {};
    DWORD type = 0, size = sizeof(data);
    // A value of more than 512 bytes fails here too and is then reported as absent. On success,
    // size holds the number of bytes actually read.
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, name, RRF_RT_ANY, &type, data, &size) != ERROR_SUCCESS) return 0;
    if (bytes) bytes->assign(data, data + size);
    return type;
}

// The program's own resource of that name (stored in capitals).
const void* BuiltIn(const wchar_t* upperName) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, upperName, L"WAV");
    // The resource is part of the loaded module, so its address stays the same from call to call
    // and nothing has to be freed. That lets tests compare pointers.
    return found ? LockResource(LoadResource(module, found)) : nullptr;
}

class Sounds : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests use the real registry, so the key is removed to make each value start out
        // absent; the first pass of the loop over the events depends on it.
        RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
        g_plays.clear();
        SetPlaySoundCall(RecordPlay);
    }
    void TearDown() override {
        // Removes the recorder, so that later tests do not write to g_plays.
        SetPlaySoundCall(nullptr);
        RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
    }
};

TEST_F(Sounds, EachSettingPlaysWhatItSays) {
    using Play = void (CFormSoundSettings::*)();
    // Member pointers let one loop put the five events through the same checks.
    const struct {
        Play play;
        const wchar_t* value;
        const wchar_t* resource;
    } events[] = {
        {&CFormSoundSettings::PlayGetScanCode, CFormSoundSettings::kScanValue, L"GETSCANCODE.WAV"},
        {&CFormSoundSettings::PlayNotGetScanCode, CFormSoundSettings::kNoScanValue, L"NOTGETSCANCODE.WAV"},
        {&CFormSoundSettings::PlayAttention, CFormSoundSettings::kAttentionValue, L"ATTENTION.WAV"},
        {&CFormSoundSettings::PlayConfirm, CFormSoundSettings::kConfirmValue, L"CONFIRM.WAV"},
        {&CFormSoundSettings::PlayRestrict, CFormSoundSettings::kRestrictValue, L"RESTRICT.WAV"},
    };
    for (const auto& e : events) {
        SCOPED_TRACE(testing::Message() << std::string(e.value, e.value + lstrlenW(e.value)));
        const void* builtIn = BuiltIn(e.resource);
        ASSERT_NE(nullptr, builtIn);
        EXPECT_EQ(0, memcmp(builtIn, "RIFF", 4));

        // Absent and empty: the built-in sound, from memory, without waiting.
        for (int empty = 0; empty < 2; ++empty) {
            // The first pass leaves the value absent, the second stores an empty string.
            if (empty) SetText(e.value, L"");
            g_plays.clear();
            (g_formSoundSettings.*e.play)();
            // An assertion rather than an expectation, because the next lines index the first
            // element.
            ASSERT_EQ(1u, g_plays.size());
            // The same address means that the resource itself is played, not a copy. An
            // asynchronous play goes on reading after the call returns, so its memory must last
            // longer than the call.
            EXPECT_EQ(builtIn, g_plays[0].sound);
            EXPECT_EQ(static_cast<DWORD>(SND_MEMORY | SND_ASYNC), g_plays[0].flags);
        }
        // A file, even a missing one, is played as a file and never replaced by
        // the built-in sound; the system may play its default for it.
        SetText(e.value, L"C:\\nowhere\\missing.wav");
        g_plays.clear();
        (g_formSoundSettings.*e.play)();
        ASSERT_EQ(1u, g_plays.size());
        EXPECT_EQ(L"C:\\nowhere\\missing.wav", g_plays[0].file);
        EXPECT_EQ(static_cast<DWORD>(SND_FILENAME | SND_ASYNC), g_plays[0].flags);
        // Silenced.
        SetText(e.value, L"X");
        g_plays.clear();
        (g_formSoundSettings.*e.play)();
        // A silenced event makes no play call at all, so a sound already running is not cut off.
        EXPECT_TRUE(g_plays.empty());
    }
    // No such resource: whatever plays is stopped.
    g_plays.clear();
    PlaySoundSetting(&g_formSoundSettings, L"NoSuchValue", L"NoSuch.wav");
    ASSERT_EQ(1u, g_plays.size());
    // A null sound with no flags is the system's way to stop the current sound, which sets a
    // missing resource apart from a silenced event.
    EXPECT_EQ(nullptr, g_plays[0].sound);
    EXPECT_EQ(0u, g_plays[0].flags);
}

TEST_F(Sounds, WithoutAnAudioDeviceNothingBlocksOrComplains) {
    // Without the recorder the plays go past the test's own function. Scan and restrict have no
    // value and use their built-in sounds, while attention names a missing file.
    SetPlaySoundCall(nullptr);
    MessageBoxRecorder boxes;
    SetText(CFormSoundSettings::kAttentionValue, L"C:\\nowhere\\missing.wav");
    g_formSoundSettings.PlayGetScanCode();
    g_formSoundSettings.PlayAttention();
    g_formSoundSettings.PlayRestrict();
    // Stops what the asynchronous plays may have left running.
    PlaySoundW(nullptr, nullptr, 0);
    EXPECT_TRUE(boxes.Shown().empty());
}

std::wstring g_pickedFile;
BOOL PickFile(OPENFILENAMEW* ofn) {
    // nMaxFile includes the terminating zero, so a path of 18 characters needs room for at least
    // 19. One that does not fit counts as cancelled.
    if (g_pickedFile.empty() || ofn->nMaxFile <= g_pickedFile.size()) return FALSE;
    lstrcpyW(ofn->lpstrFile, g_pickedFile.c_str());
    return TRUE;
}

class SoundForm : public Sounds {
protected:
    void SetUp() override {
        // The base goes first, so the key is empty and the recorder in place before a form can
        // open.
        Sounds::SetUp();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        // The frame starts as the active form, which gives OK a form to return to.
        g_activeForm = &frame;
        seams::Current().openFileDialog = PickFile;
    }
    void TearDown() override {
        seams::Current().openFileDialog = seams::Win32().openFileDialog;
        // The form is a global shared by the tests, so its window is destroyed here, before the
        // frame it was opened from.
        g_formSoundSettings.Destroy();
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        DiscardPendingMessages();
        // The frame is a member and dies with the fixture, while the history and the two form
        // pointers are global; they are emptied so that nothing refers to it afterwards.
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        Sounds::TearDown();
    }
    // Calls the handler directly with the wParam of a button click, so the result is there when it
    // returns.
    void Press(int id) { g_formSoundSettings.OnCommand(MAKEWPARAM(id, BN_CLICKED), 0); }
    std::wstring Edit(int id) { return driver.Text(g_formSoundSettings.m_hWnd, id); }

    CApp app;
    CFormWnd frame;
    WindowDriver driver;
};

TEST_F(SoundForm, SilenceBrowseAndPlayButtons) {
    // Stored before the form opens, because the edits are filled from the settings at that point.
    SetText(CFormSoundSettings::kConfirmValue, L"D:\\zvuky\\ok.wav");
    ASSERT_EQ(1, frame.Navigate(&g_formSoundSettings, 0, nullptr));
    PumpPendingMessages();
    ASSERT_NE(nullptr, g_formSoundSettings.m_hWnd);
    EXPECT_EQ(L"", Edit(IDC_SOUND_SCAN));
    EXPECT_EQ(L"D:\\zvuky\\ok.wav", Edit(IDC_SOUND_CONFIRM));

    // "X" silences: stored as the number whose bytes read "X", shown as "X".
    Press(IDC_SOUND_SCAN_SILENCE);
    std::vector<BYTE> bytes;
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), StoredType(CFormSoundSettings::kScanValue, &bytes));
    // 88 is the character code of "X", lowest byte first. Read as wide text, 88 0 is the letter
    // and 0 0 ends it.
    EXPECT_EQ((std::vector<BYTE>{88, 0, 0, 0}), bytes);
    EXPECT_EQ(L"X", Edit(IDC_SOUND_SCAN));
    Press(IDC_SOUND_SCAN_PLAY);
    EXPECT_TRUE(g_plays.empty());
    // Pressed again: back to the built-in sound.
    Press(IDC_SOUND_SCAN_SILENCE);
    // The number gives way to an empty string, which plays the built-in sound just as an absent
    // value does.
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), StoredType(CFormSoundSettings::kScanValue));
    EXPECT_EQ(L"", Edit(IDC_SOUND_SCAN));
    Press(IDC_SOUND_SCAN_PLAY);
    ASSERT_EQ(1u, g_plays.size());
    EXPECT_EQ(BuiltIn(L"GETSCANCODE.WAV"), g_plays[0].sound);

    // Browsing stores the chosen file; cancelling keeps what was there.
    g_pickedFile = L"E:\\zvuky\\zakaz.wav";
    Press(IDC_SOUND_RESTRICT_BROWSE);
    EXPECT_EQ(L"E:\\zvuky\\zakaz.wav", Edit(IDC_SOUND_RESTRICT));
    g_pickedFile.clear();
    Press(IDC_SOUND_RESTRICT_BROWSE);
    EXPECT_EQ(L"E:\\zvuky\\zakaz.wav", Edit(IDC_SOUND_RESTRICT));
    g_plays.clear();
    Press(IDC_SOUND_RESTRICT_PLAY);
    ASSERT_EQ(1u, g_plays.size());
    EXPECT_EQ(L"E:\\zvuky\\zakaz.wav", g_plays[0].file);

    // OK writes the edits back and returns to the previous form.
    SetWindowTextW(GetDlgItem(g_formSoundSettings.m_hWnd, IDC_SOUND_ATTENTION), L"X");
    // The edit was changed without pressing any of its buttons, so the new text can reach the
    // settings through OK alone.
    Press(IDOK);
    PumpPendingMessages();
    EXPECT_EQ(L"X", std::wstring(g_formSoundSettings.ReadValue(CFormSoundSettings::kAttentionValue).Text()));
    EXPECT_EQ(&frame, g_activeForm);
}

}  // namespace
