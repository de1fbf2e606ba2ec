/*
 * Tries the recordset's Update and, only when that fails, loads the refusal text, shows it over
 * the owner window and returns false.
 */
#include "framework/UpdateOrTell.h"

#include "database/Recordset.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "foundation/String.h"
#include "framework/FrameworkState.h"
#include "resources/StringIds.h"

bool UpdateOrTell(CRecordset& rows, HWND owner) {
    if (rows.Update()) return true;
    CString text;
    text.LoadResourceText(g_hInstance, IDS_ROW_CHANGE_REFUSED);
    seams::ShowMessageBox(owner, text.Text(), GetApplicationName(), MB_OK | MB_ICONERROR);
    return false;
}
