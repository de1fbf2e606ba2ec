// The steps of the exchange form that follow an accepted upload: each runs on
// the form's transport with the form as its view.
#include "exchange/FormDataXchg.h"
#include "exchange/XchgConfigPackage.h"
#include "exchange/XchgTime.h"
#include "exchange/XchgUpdate.h"

bool CFormDataXchg::SynchronizeTime() {
    PrepareTransport();
    return ::SynchronizeTime(m_transport, *this);
}

bool CFormDataXchg::UpdateProgram() {
    PrepareTransport();
    return ::UpdateProgram(m_transport, *this);
}

bool CFormDataXchg::ReceiveConfiguration() {
    PrepareTransport();
    return ::ReceiveConfiguration(m_transport, *this);
}
