// The shell's side of the hooks by which the lower layers reach up: the
// framework's rights test, form-activation gate and form configuration
// lookup, the current user behind record stamping and the settings store,
// the lookup recordsets of the lists, and the application name that captions
// every message box. Start-up registers them all through here.
#pragma once
#include "foundation/String.h"

// Registers every hook (idempotent).
void RegisterShellServices();
// The application name for message-box captions everywhere (kept by the shell).
void SetShellApplicationName(const wchar_t* name);
const CString& ShellApplicationName();
