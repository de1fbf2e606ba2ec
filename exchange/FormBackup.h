// The backup form: the file the device's backup goes to, a button to choose
// it and one to back up now. Two instances share its setting: the module one
// backs up as soon as it is activated and goes back; the settings-pane one
// waits for the button.
#pragma once
#include "framework/FormWnd.h"

class CFormBackup : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    static constexpr unsigned kStyle = 0x800A001;

    explicit CFormBackup(bool autoStart);

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Load: the stored file into the edit; save: the edit into the setting.
    int ExchangeData(int direction) override;

    // The save dialog for the backup file, starting from the stored one (or
    // "Palvor.bkp"); a confirmed choice is stored and shown.
    void ChooseBackupFile(const wchar_t* settingName);
    // Backs up to the stored file; without one only asks for it.
    void RunBackup();

    const bool m_autoStart;
};

// The module that backs up at once, and the settings-pane page.
CFormBackup& FormBackupModule();
CFormBackup& FormBackupPage();
