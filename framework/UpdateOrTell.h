// A row a form writes at once (a page's field, a tick, a new row's key): when
// the table refuses it, the user hears so instead of the change vanishing.
#pragma once
#include <windows.h>

class CRecordset;

// The recordset's Update; when it is refused, "Změnu záznamu nelze uložit."
// on owner (captioned with the application's name). The result of Update.
bool UpdateOrTell(CRecordset& rows, HWND owner);
