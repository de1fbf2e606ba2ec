// The update step of the exchange: the device asks the server ('W', dated
// with its program file) for a newer program. An installer that came whole
// and carries a signature Windows trusts is stored as "Palvor.msi" in the
// download folder and started, and the program quits for it.
#pragma once
#include <windows.h>

#include <string>

#include "exchange/XchgStepView.h"

// The date the update query carries: the program file's last write as the
// file system stores it (not turned into local time); 1 January 1980 when
// the file cannot be found.
SYSTEMTIME ProgramFileDate(const wchar_t* programPath);

// Writes "Update" under the program's key: 1 while an installer is being
// started, else 0. Its absence means no exchange reached the update yet.
void WriteUpdateFlag(bool updating);

// Asks for a newer program on a connection of its own. True when its
// installer was started and the program is quitting: the run then stops.
// False when there was none or it was refused (the run goes on). The
// transport must have its server and device.
bool UpdateProgram(CXchgTransport& transport, IXchgStepView& view);
