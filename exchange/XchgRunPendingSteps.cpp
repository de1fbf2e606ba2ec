// Placeholders for the time, update and configuration steps until they land.
#include "exchange/FormDataXchg.h"

bool CFormDataXchg::SynchronizeTime() { return false; }
bool CFormDataXchg::UpdateProgram() { return false; }
bool CFormDataXchg::ReceiveConfiguration() { return false; }
