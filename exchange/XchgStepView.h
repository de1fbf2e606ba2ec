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
