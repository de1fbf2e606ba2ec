// What a step of the exchange run needs of the form that runs it, beyond the
// transport's view: the step bar, the connection-failure message, the
// download folder, the exchange password and the logout. The exchange form
// implements it; tests give their own.
#pragma once
#include <string>

#include "exchange/XchgTransport.h"

class IXchgStepView : public IXchgView {
public:
    // Shows step n of the step list and clears the file progress.
    virtual void SetStep(int n) = 0;
    // The connection-failure message with the transport's last error.
    virtual void ShowConnectionFailure() = 0;
    // The download folder, ending with a separator, made sure to exist; empty
    // when it cannot be made ready (the user has then been told why).
    virtual std::wstring ReadyDownloadFolder() = 0;
    // The key of the enciphered archives.
    virtual std::wstring ExchangePassword() = 0;
    // Sends 'O' on a connection of its own; true when the connection could be made.
    virtual bool Logout(bool showSteps) = 0;

protected:
    ~IXchgStepView() = default;
};

// How a step's download of one file ended.
enum class StepDownload { kNoConnection, kNoFolder, kFailed, kArrived };

// The common start of a step that asks the server for one file: shows the step, connects
// (telling the user when it cannot), sends the command with the stamp and receives the
// file into the download folder. The connection is closed whatever happens; *file is
// the received file's path when it arrived (a broken transfer's remains are the caller's).
StepDownload ReceiveStepFile(CXchgTransport& transport, IXchgStepView& view, int step, wchar_t command,
                             const SYSTEMTIME& stamp, std::wstring* file);
