// The data exchange form: where the user starts an exchange with the central
// server and follows its steps, and the object every exchange operation runs
// on (the transport, the settings, the progress of steps and files). Its
// settings form edits the connection settings. The main frame opens the form
// through FormDataXchg(); a first run with valid settings starts a full
// initialisation from the server as soon as the form shows.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "exchange/FormProgress.h"
#include "exchange/TableExchange.h"
#include "exchange/XchgPackage.h"
#include "foundation/ProgressSink.h"
#include "exchange/XchgSettings.h"
#include "exchange/XchgStepView.h"
#include "exchange/XchgTransport.h"
#include "framework/FormWnd.h"

class CFormDataXchgSettings;

class CFormDataXchg : public CFormWnd, public IXchgStepView, public CProgressSink {
    DECLARE_CLASS_RECORD()
public:
    static constexpr unsigned kStyle = 0x900A001;
    static constexpr int kStepCount = 18;

    CFormDataXchg();
    ~CFormDataXchg() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    void PersistSettings(int direction) override;
    CString* GetSettingsPath() override;

    // True when the settings allow a connection; with messages each fault is
    // asked about (Yes opens the settings form). Sets the enables of the start
    // button and the initialisation options.
    bool CheckSettings(bool showMessages);
    // Before a login: with "Use RAS" other than '0' and '1' a test connection
    // to the server is opened and closed again (nothing is dialled).
    void CheckDialUp();
    // The overall step: name n of the step list on the step bar, file progress cleared.
    void SetStep(int n) override;
    // The connection-failure message: the last error, the server's address and port.
    void ShowConnectionFailure() override;
    // The run of an exchange (the start button).
    virtual void Run();

    // IXchgView: the file progress, the server's texts, the message pump.
    void ResetFileProgress(int maximum, const wchar_t* text) override;
    void SetFileProgress(int position) override;
    void ShowServerText(const wchar_t* text) override;
    void PumpMessages() override;
    HWND OwnerWindow() override { return m_hWnd; }

    // IXchgStepView: the download folder made ready, the archives' key.
    std::wstring ReadyDownloadFolder() override;
    std::wstring ExchangePassword() override { return m_settings.password; }

    // The steps after the upload, each on a connection of its own: the
    // server's time set as the clock (true when set), a newer program
    // installed (true when its installer was started and the program is
    // quitting: the run stops), the server's settings applied (true when a
    // package was read). The others' failures never stop the run.
    bool SynchronizeTime();
    bool UpdateProgram();
    bool ReceiveConfiguration();

    // Backup and restore of the device (the data folder and the program's
    // registry tree in one archive keyed by the exchange password). The
    // backup shows how it went and returns true when written whole. The
    // restore asks for the file and ends the program whatever came of it
    // (the result is for tests): its data folder and values change only when
    // the whole backup read back intact.
    [[nodiscard]] bool BackupData(const wchar_t* path);
    void ChooseAndBackup();
    bool RestoreData();
    // The data folder (the "DataDir" value of the exchange key, else the configuration's).
    std::wstring DataFolder();

    // Copies the settings into the transport (host, port, device ID, export timeout).
    void PrepareTransport();

    // CProgressSink: packing and unpacking report on the file progress.
    void SetPos(int position) override { m_file.SetPos(position); }
    void SetRange(int low, int high) override { m_file.SetRange(low, high); }
    void SetText(const wchar_t* text) override { m_file.SetText(text); }

    // The login and the logout. Login: true when the device may go on with
    // the upload; otherwise the transport's last error says why (the server's
    // refusal and a reply that is no login answer are codes 99995-99999).
    // The request exists on disk only enciphered, the reply is read in memory.
    [[nodiscard]] bool Login();
    // Sends 'O' and keeps the server's farewell text; true when the connection could be made.
    bool Logout(bool showSteps) override;

    // The data package: the upload packed from the upload work folder (the
    // header 'I' and the local file are set for the upload), the server's
    // package received ('E', 'F' for a full initialisation) and unpacked into
    // the download work folder, and the purge of old packages.
    [[nodiscard]] bool PackUpload();
    [[nodiscard]] bool DownloadData(bool full);
    // False when the package could not be unpacked; m_unpackDamaged then says
    // whether the package itself was at fault (cut, damaged, wrongly keyed).
    [[nodiscard]] bool UnpackDownload();
    void PurgeHistory(bool afterUpload);

    // The two halves of a run. The upload: the local changes exported,
    // packed, sent after a login, and marked sent only once the server
    // reported its import done; true when it was. The download: the server's
    // package received, unpacked and imported, the forms refreshed.
    // The download is true when its package arrived and unpacked.
    bool SendData(bool fullUpload);
    bool ReceiveData(bool fullDownload);
    // After a full initialisation from the server: the program starts afresh on the new data.
    void RestartProgram();

    // File synchronisation: the device's tree of external files (the sync
    // folder) against the server's, by the server's listing. False when the
    // listing did not come or a local folder cannot be made. Paths below are
    // relative to the sync folder; the listing's paths are checked to stay inside it.
    bool SynchronizeFiles();
    // Fetches one file; true only when it came whole and replaced the local copy.
    [[nodiscard]] bool GetFile(const std::wstring& localPath, const std::wstring& serverPath);
    // Announces a folder or sends a file; a request the server refuses counts as handled.
    bool PutFile(const std::wstring& localPath, const std::wstring& serverPath, bool isFolder, const FILETIME& time);
    // Sends a local folder's contents, folders recursively.
    bool PutDirectory(const std::wstring& localPath, const std::wstring& serverPath);
    // Asks the server to delete one file; the result of the request upload.
    bool DeleteServerFile(const std::wstring& serverPath);
    // Deletes the files of a folder (and below) dated more than days back that
    // this synchronisation may drop: listed by the server or sent in this run.
    void PurgeOldFiles(const std::wstring& localFolder, int days);
    // The sync folder, ending with a separator.
    std::wstring GetSyncDir();

    // The exchange folders (each ends with a separator).
    std::wstring UploadFolder();
    std::wstring UploadWorkFolder();
    std::wstring DownloadFolder();
    std::wstring DownloadWorkFolder();

    // Login result codes, kept as the last error.
    enum : int {
        kLoginNotXml = 99995,
        kLoginOtherDocument = 99996,
        kLoginNoState = 99997,
        kLoginRefused = 99999,
    };

    XchgSettings m_settings;
    CXchgTransport m_transport;
    bool m_fullInit = false;
    wchar_t m_direction = L'M';  // 'S' device to server, 'M' server to device
    bool m_syncFiles = false;
    bool m_autoStart = false;
    CFormProgress m_overall;     // steps: text 1058, bar 1057
    CFormProgress m_file;        // file: text 1056, bar 1055

    CXchgPackage m_package;
    bool m_unpackDamaged = false;
    std::wstring m_stepText;     // the text the step bar shows last

private:
    void EnableInitOptions(bool valid);
    // How a file-synchronisation request went.
    enum class SyncRequest { kNotSent, kRefused, kSent };
    // Writes a request of the command (these bytes, named by its header) into the download
    // folder and uploads it on a new connection; the request file is deleted again, its path
    // is *request. Not sent: nothing is left open; refused or sent: the connection stays open.
    SyncRequest SendSyncRequest(wchar_t command, const void* bytes, DWORD size, std::wstring* request);
    // What the table exchange needs of the form: its folders and its option.
    class TableHost : public ITableExchangeHost {
    public:
        explicit TableHost(CFormDataXchg& form) : m_form(form) {}
        CString UploadWorkFolder() override;
        CString DownloadWorkFolder() override;
        CString DataFolder() override;
        void RequestFullInitialisation() override;

    private:
        CFormDataXchg& m_form;
    };
    TableHost m_tableHost{*this};
    // The state of one file synchronisation (what the listing holds, what was sent).
    struct FileSyncRun* m_syncRun = nullptr;
    std::vector<std::wstring> m_stepNames;
};

// The two global forms of the exchange.
CFormDataXchg& FormDataXchg();
CFormDataXchgSettings& FormDataXchgSettings();

// How the run makes every module form reload after a download (the shell's
// RefreshAllForms, registered at start-up); null: nothing to reload.
using RefreshAllFormsFn = int (*)();
void SetRefreshAllForms(RefreshAllFormsFn refresh);

// True when the program has never been updated (no "Update" value under the program key): a first run.
bool IsFirstRun();
