/*
 * Keeps a sound choice for each of five events in the registry and plays it. The table kEvents
 * ties an event's registry value to its four controls and its play method; ExchangeData and
 * OnCommand both walk it, so the form has no separate code per event. Playing reads the registry
 * afresh instead of the edits, so it needs no open window, and a choice made by browsing or
 * silencing counts at once. Every sound goes out through the g_playSound pointer.
 */
#include "app/FormSoundSettings.h"

#include <mmsystem.h>

#include "app/CommandBarButtons.h"
#include "foundation/FileDialog.h"
#include "framework/FrameworkState.h"
#include "platform/ScopedWin.h"
#include "resources/GridIds.h"
#include "resources/SoundIds.h"

DEFINE_CLASS_RECORD(CFormSoundSettings, CFormWnd);

CFormSoundSettings g_formSoundSettings;

namespace {

constexpr unsigned kSoundFormStyle = 0x900A001;
// What a silenced event stores: the number whose bytes read as the text "X".
constexpr DWORD kSilenceNumber = 88;
// The longest value text read; a longer one is not a usable path anyway.
constexpr DWORD kMaxValueChars = 1024;

// One event's row on the form. Adding an event takes a row here, its controls in the dialog and a
// play method that names the built-in resource.
struct SoundEvent {
    const wchar_t* value;
    int edit;
    int browse;
    int play;
    int silence;
    void (CFormSoundSettings::*playEvent)();
};

const SoundEvent kEvents[] = {
    {CFormSoundSettings::kScanValue, IDC_SOUND_SCAN, IDC_SOUND_SCAN_BROWSE, IDC_SOUND_SCAN_PLAY,
     IDC_SOUND_SCAN_SILENCE, &CFormSoundSettings::PlayGetScanCode},
    {CFormSoundSettings::kNoScanValue, IDC_SOUND_NOSCAN, IDC_SOUND_NOSCAN_BROWSE,
     IDC_SOUND_NOSCAN_PLAY, IDC_SOUND_NOSCAN_SILENCE, &CFormSoundSettings::PlayNotGetScanCode},
    {CFormSoundSettings::kAttentionValue, IDC_SOUND_ATTENTION, IDC_SOUND_ATTENTION_BROWSE,
     IDC_SOUND_ATTENTION_PLAY, IDC_SOUND_ATTENTION_SILENCE, &CFormSoundSettings::PlayAttention},
    {CFormSoundSettings::kConfirmValue, IDC_SOUND_CONFIRM, IDC_SOUND_CONFIRM_BROWSE,
     IDC_SOUND_CONFIRM_PLAY, IDC_SOUND_CONFIRM_SILENCE, &CFormSoundSettings::PlayConfirm},
    {CFormSoundSettings::kRestrictValue, IDC_SOUND_RESTRICT, IDC_SOUND_RESTRICT_BROWSE,
     IDC_SOUND_RESTRICT_PLAY, IDC_SOUND_RESTRICT_SILENCE, &CFormSoundSettings::PlayRestrict},
};

BOOL SystemPlaySound(const wchar_t* sound, HMODULE module, DWORD flags) { return PlaySoundW(sound, module, flags); }

PlaySoundCall g_playSound = SystemPlaySound;

}  // namespace

void SetPlaySoundCall(PlaySoundCall call) { g_playSound = call ? call : SystemPlaySound; }

// There are three cases. The text "X" returns without a call, so a sound already playing goes on;
// other text is played as a file name; empty text, which ReadValue also gives on failure, leads to
// the built-in resource.
void PlaySoundSetting(CFormSoundSettings* form, const wchar_t* valueName, const wchar_t* resourceName) {
    const CString value = form->ReadValue(valueName);
    if (value.Length() > 0) {
        if (lstrcmpW(value.Text(), CFormSoundSettings::kSilence) == 0) return;
        // A file that cannot be played is the system's to answer: without the
        // no-default option it plays its default sound.
        (void)g_playSound(value.Text(), nullptr, SND_FILENAME | SND_ASYNC);
        return;
    }
    // Resource names are stored in capitals; the lookup ignores case.
    HMODULE module = g_hInstance ? g_hInstance : GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, resourceName, L"WAV");
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) {
        (void)g_playSound(nullptr, nullptr, 0);
        return;
    }
    // The resource stays mapped for the module's life, so the sound may go on
    // playing after this returns.
    (void)g_playSound(static_cast<const wchar_t*>(data), nullptr, SND_MEMORY | SND_ASYNC);
}

CFormSoundSettings::CFormSoundSettings() : CFormWnd(IDD_SOUND_SETTINGS, kSoundFormStyle, IDM_BACK_OK_BAR) {
    StampClassRecord();
    m_contextName = "form_sound_settings";
}

CString CFormSoundSettings::SettingsKeyPath() {
    CString* path = GetSettingsPath();
    return path ? *path : CString();
}

// Empty text stands for every failure: no key, no value, or data over 1024 characters, which
// RegQueryValueExW refuses with ERROR_MORE_DATA. PlaySoundSetting then falls back to the built-in
// sound.
CString CFormSoundSettings::ReadValue(const wchar_t* valueName) {
    CString text;
    const CString keyPath = SettingsKeyPath();
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.Text(), 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS) return text;
    ScopedRegKey key(raw);
    // Read as bytes whatever the type: the silencing number's bytes are "X".
    wchar_t buffer[kMaxValueChars + 1] = {};
    // The size leaves out the buffer's last element, which is kept for the terminator: registry
    // text need not end in a null.
    DWORD size = kMaxValueChars * sizeof(wchar_t);
    if (RegQueryValueExW(key.Get(), valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS)
        return text;
    // The size now holds the bytes read. The number 88 gives 4 bytes, 58 00 00 00, which are the
    // characters "X" and null; 4 / 2 = 2 puts the terminator after them.
    buffer[size / sizeof(wchar_t)] = L'\0';
    text = buffer;
    return text;
}

bool CFormSoundSettings::WriteText(const wchar_t* valueName, const wchar_t* text) {
    const CString keyPath = SettingsKeyPath();
    HKEY raw = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.Text(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw, nullptr) !=
        ERROR_SUCCESS)
        return false;
    ScopedRegKey key(raw);
    // REG_SZ data is measured in bytes and counts its terminating null: "X" takes (1 + 1) * 2 = 4.
    const DWORD bytes = static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(wchar_t));
    return RegSetValueExW(key.Get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) ==
           ERROR_SUCCESS;
}

void CFormSoundSettings::PlayGetScanCode() { PlaySoundSetting(this, kScanValue, L"GetScanCode.wav"); }
void CFormSoundSettings::PlayNotGetScanCode() { PlaySoundSetting(this, kNoScanValue, L"NotGetScanCode.wav"); }
void CFormSoundSettings::PlayAttention() { PlaySoundSetting(this, kAttentionValue, L"Attention.wav"); }
void CFormSoundSettings::PlayConfirm() { PlaySoundSetting(this, kConfirmValue, L"Confirm.wav"); }
void CFormSoundSettings::PlayRestrict() { PlaySoundSetting(this, kRestrictValue, L"Restrict.wav"); }

void CFormSoundSettings::BrowseSound(const wchar_t* valueName) {
    static const wchar_t kFilter[] = L"WAV files (*.wav)\0*.wav\0";
    CString path;
    // Without a chosen file the value is left alone. A pick is written at once instead of at OK,
    // so leaving the form with Cancel keeps it.
    if (!ChooseOpenFile(m_hWnd, path, kFilter)) return;
    (void)WriteText(valueName, path.Text());
    ExchangeData(0);
}

// ReadValue gives "X" for both forms of silence, the number 88 and the text, so either is ended by
// writing empty text, which selects the built-in sound. Silencing overwrites a chosen file's path,
// so a second toggle does not bring that file back.
void CFormSoundSettings::ToggleSilence(const wchar_t* valueName) {
    if (lstrcmpW(ReadValue(valueName).Text(), kSilence) == 0) {
        (void)WriteText(valueName, L"");
    } else {
        const CString keyPath = SettingsKeyPath();
        HKEY raw = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.Text(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw,
                            nullptr) == ERROR_SUCCESS) {
            ScopedRegKey key(raw);
            const DWORD number = kSilenceNumber;
            (void)RegSetValueExW(key.Get(), valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                 sizeof(number));
        }
    }
    ExchangeData(0);
}

int CFormSoundSettings::ExchangeData(int direction) {
    if (!m_hWnd) return 1;
    for (const SoundEvent& event : kEvents) {
        HWND edit = GetDlgItem(m_hWnd, event.edit);
        if (!edit) continue;
        if (direction == 0) {
            SetWindowTextW(edit, ReadValue(event.value).Text());
        } else {
            // Saving a silenced event writes the "X" shown in its edit as text, in place of the
            // number. ReadValue gives the same result for both, so the event stays silent.
            const int length = GetWindowTextLengthW(edit);
            CString text;
            // The request includes room for the terminator. If the buffer cannot be had, this
            // event keeps its stored value and the loop goes on with the next.
            if (!text.GetBuffer(length + 1)) continue;
            GetWindowTextW(edit, text.Buffer(), length + 1);
            text.ReleaseBuffer(-1);
            (void)WriteText(event.value, text.Text());
        }
    }
    return 1;
}

INT_PTR CFormSoundSettings::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    ExchangeData(0);
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, 0, 0, 0);
    return result;
}

LRESULT CFormSoundSettings::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int command = LOWORD(wParam);
    switch (command) {
        case IDOK:
            ExchangeData(1);
            [[fallthrough]];
        case IDCANCEL:
            if (g_mainFrameForm) g_mainFrameForm->Navigate(kBack, kNavKeepActiveData, nullptr);
            return 0;
        default:
            break;
    }
    for (const SoundEvent& event : kEvents) {
        if (command == event.browse) BrowseSound(event.value);
        else if (command == event.play) (this->*event.playEvent)();
        else if (command == event.silence) ToggleSilence(event.value);
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

void PlayProgramSound(const wchar_t* resource) {
    if (!resource) {
        (void)g_playSound(nullptr, nullptr, 0);
        return;
    }
    // SND_NODEFAULT keeps a missing resource silent; a file played by PlaySoundSetting goes
    // without that flag and can end in the system's default sound.
    HMODULE module = g_hInstance ? g_hInstance : GetModuleHandleW(nullptr);
    (void)g_playSound(resource, module, SND_RESOURCE | SND_ASYNC | SND_NODEFAULT);
}
