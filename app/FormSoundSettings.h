// CFormSoundSettings: the sounds of five events (a scanned code recognised or
// not, attention, confirmation, a refused action) and the form that chooses
// them. Each event plays its built-in WAV resource unless the user picked a
// WAV file for it or silenced it. The one global form object also plays the
// sounds for the rest of the program; playing never waits for the sound and
// never reports anything, so a machine without audio simply stays quiet.
#pragma once
#include <windows.h>

#include "foundation/String.h"
#include "framework/FormWnd.h"

class CFormSoundSettings : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    // Registry values of the events (under the form's settings key) and their built-in resources.
    static constexpr const wchar_t* kScanValue = L"GetScanCodeSoundPath";
    static constexpr const wchar_t* kNoScanValue = L"NotGetScanCodeSoundPath";
    static constexpr const wchar_t* kAttentionValue = L"AttentionPath";
    static constexpr const wchar_t* kConfirmValue = L"ConfirmPath";
    static constexpr const wchar_t* kRestrictValue = L"RestrictPath";
    // The value's text that silences its event.
    static constexpr const wchar_t* kSilence = L"X";

    CFormSoundSettings();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    // 0: the five values into their edits; 1: the edits back into the values.
    int ExchangeData(int direction) override;

    void PlayGetScanCode();
    void PlayNotGetScanCode();
    void PlayAttention();
    void PlayConfirm();
    void PlayRestrict();

    // Lets the user pick a WAV file for the event; stored as its value.
    void BrowseSound(const wchar_t* valueName);
    // Silences the event, or gives a silenced one its built-in sound back.
    void ToggleSilence(const wchar_t* valueName);

    // The value's text whatever its registry type ("X" for the silencing
    // number this form stores); empty when absent.
    CString ReadValue(const wchar_t* valueName);
    [[nodiscard]] bool WriteText(const wchar_t* valueName, const wchar_t* text);
    // HKEY_CURRENT_USER path of the form's settings key.
    CString SettingsKeyPath();
};

extern CFormSoundSettings g_formSoundSettings;

// Plays one event's sound: the value's file, nothing for "X", the built-in
// resource for an empty or absent value (and stops any sound when the
// program has no such resource).
void PlaySoundSetting(CFormSoundSettings* form, const wchar_t* valueName, const wchar_t* resourceName);

// The call that plays, as PlaySoundW; tests put a recorder here. Null puts
// the system's back.
using PlaySoundCall = BOOL (*)(const wchar_t* sound, HMODULE module, DWORD flags);
void SetPlaySoundCall(PlaySoundCall call);

// Plays a WAVE resource of the program without waiting (null stops any sound playing), through
// the same call as the event sounds.
void PlayProgramSound(const wchar_t* resource);
