/*
 * Admits or refuses a form by two tests in a row: the memory load against a limit, then the
 * letters a table demands against those in g_currentUser. CheckFormActivation runs both and
 * touches the form only after both have passed. The table is resource data that LoadAccessTable
 * has to load first, as the lookup by a narrow name reads it from there.
 */
#include "app/AccessRights.h"

#include <string>

#include "app/CurrentUser.h"
#include "foundation/AppName.h"
#include "foundation/Resource.h"
#include "foundation/Seams.h"
#include "foundation/Section.h"
#include "framework/FormOptions.h"
#include "framework/FormWnd.h"
#include "framework/FrameworkState.h"
#include "resources/ShellIds.h"

namespace {

CResource g_accessTable;

int SystemMemoryLoad() {
    MEMORYSTATUSEX status = {};
    // The call fails unless the structure's size is filled in beforehand.
    status.dwLength = sizeof(status);
    // A failed query counts as load 0, so CheckMemoryLoad then lets the form through.
    return GlobalMemoryStatusEx(&status) ? static_cast<int>(status.dwMemoryLoad) : 0;
}

MemoryLoadSource g_memoryLoad = SystemMemoryLoad;

constexpr int kMemoryLoadLimit = 95;

}  // namespace

bool LoadAccessTable(HMODULE module) {
    return g_accessTable.Load(module, MAKEINTRESOURCEW(kAccessTableId), L"SETTINGS");
}

// Null demands nothing and gives 1, as the empty text does. A repeated letter needs to be held
// only once: "AA" passes for a user holding "A".
int UserHasRights(const wchar_t* letters) {
    if (!letters) return 1;
    const CString& held = g_currentUser.m_letters;
    for (const wchar_t* p = letters; *p; ++p) {
        bool found = false;
        for (int i = 0; i < held.Length() && !found; ++i) found = held[i] == *p;
        if (!found) return 0;
    }
    return 1;
}

// The letters are the field after the name on the matching line. The output text is written only
// on success, so a false result leaves the caller's text as it was.
bool FindRequiredLetters(const unsigned char* table, size_t size, const wchar_t* contextName, CString& letters) {
    if (!table || !size || !contextName) return false;
    CSection<unsigned char> section(table, table + size);
    const unsigned char* pos = table;
    if (!section.FindLine(contextName, pos) || !section.NextField(pos)) return false;
    std::wstring text;
    const unsigned char* end = table + size;
    // Room for all that is left of the table plus a zero: with 100 bytes and pos at 40 that is 61
    // elements, so no field inside the table can outgrow it.
    std::basic_string<unsigned char> field(static_cast<size_t>(end - pos) + 1, 0);
    const int n = section.CopyField(field.data(), pos);
    for (int i = 0; i < n; ++i) text.push_back(cp1250::Widen(field[i]));
    letters = text.c_str();
    return true;
}

bool FindRequiredLetters(const char* contextName, CString& letters) {
    if (!contextName || !g_accessTable.Data()) return false;
    CString name;
    name.AppendAscii(contextName);
    return FindRequiredLetters(static_cast<const unsigned char*>(g_accessTable.Data()), g_accessTable.Size(), name.Text(),
                               letters);
}

void SetMemoryLoadSource(MemoryLoadSource source) { g_memoryLoad = source ? source : SystemMemoryLoad; }

int CheckMemoryLoad(HWND owner) {
    // A load of 94 passes, 95 is refused.
    if (g_memoryLoad() < kMemoryLoadLimit) return 1;
    seams::ShowMessageBox(owner, LoadTempString(IDS_OUT_OF_MEMORY)->Text(), GetApplicationName(), MB_OK);
    // This only queues the end of the program; the caller still runs on and must back out on the
    // 0.
    PostQuitMessage(0);
    return 0;
}

int CheckFormActivation(CFormWnd* form, CFormWnd*, unsigned flags) {
    if (!form) return 0;
    if (!CheckMemoryLoad(form->m_hWnd)) return 0;
    CString letters;
    // The order matters: the lookup fills the letters that UserHasRights then tests. A form
    // without a context name, or without a line in the table, is not tested for letters.
    if (form->FormContextName() && FindRequiredLetters(form->FormContextName(), letters) && !UserHasRights(letters.Text())) {
        CString text;
        text.Format(LoadTempString(IDS_ACCESS_DENIED_TEXT)->Text(), letters.Text());
        HWND owner = g_mainFrameForm ? g_mainFrameForm->m_hWnd : nullptr;
        seams::ShowMessageBox(owner, text.Text(), LoadTempString(IDS_ACCESS_DENIED_CAPTION)->Text(), MB_OK);
        return 0;
    }
    if (CString* title = GetFormTitle(form); title && g_mainFrameForm && g_mainFrameForm->m_hWnd)
        SetWindowTextW(g_mainFrameForm->m_hWnd, title->Text());
    // From here on the form is admitted. Settings come first, then the option letters, and the
    // command bar last so that it is refreshed after both.
    if (!(flags & CFormWnd::kNavNoLoad)) form->PersistSettings(0);
    CFormWnd::ApplyOptionLetters(form);
    form->UpdateCommandBarButtons();
    return 1;
}
