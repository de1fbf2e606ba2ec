/*
 * Translates between the option letters in a form's settings and its mode bits, and finds the main
 * window's title. Both directions share one table of letters and bits. ApplyOptionLetters sets the
 * bits from the stored text, GetFormOptions returns that text or spells out the current bits, and
 * GetFormTitle climbs the owner chain until a form's options contain F.
 */
#include "framework/FormOptions.h"

#include <cwchar>

#include "database/SettingValue.h"
#include "framework/App.h"
#include "framework/CtlListView.h"
#include "framework/FormSettings.h"
#include "framework/FormWnd.h"
#include "framework/FrameworkState.h"

namespace {

constexpr struct {
    unsigned bit;
    wchar_t letter;
} kModeLetters[] = {{CFormWnd::kModeAdd, L'A'},    {CFormWnd::kModeDelete, L'D'}, {CFormWnd::kModeChange, L'C'},
                    {CFormWnd::kModeMove, L'N'},   {CFormWnd::kModeFollowParent, L'I'}};

CFormWnd* OwnerForm(CFormWnd* form) {
    CDialog* owner = form->m_pOwner;
    return owner && owner->IsKindOf("CFormWnd") ? static_cast<CFormWnd*>(owner) : nullptr;
}

}  // namespace

CString* GetFormOptions(CFormWnd* form, const wchar_t* settingsPath) {
    CString options;
    if (settingsPath && FormSettings().ReadText(CStringFromRegistryPath(settingsPath).Text(), L"Options", options))
        return NewTempStringCopy(options.Text());
    // Eight zeroed places hold the table's five letters and still end the text; add and change
    // together give "AC".
    wchar_t letters[8] = {};
    int n = 0;
    if (form)
        for (const auto& m : kModeLetters)
            if (form->Mode() & m.bit) letters[n++] = m.letter;
    return NewTempStringCopy(letters);
}

CString* GetFormTitle(CFormWnd* form) {
    CFormWnd* f = form ? form : g_mainFrameForm;
    while (f) {
        if (f->FormContextName()) {
            const CString path = f->SettingsStorePath();
            CString options, name;
            if (FormSettings().ReadText(path.Text(), L"Options", options) && options.FindChar(L'F') >= 0 &&
                FormSettings().ReadText(path.Text(), L"Name", name))
                return NewTempStringCopy(name.Text());
        }
        // The pages of a tab switch form take their title from the switch form alone.
        if (f->IsKindOf("CFormSwitchWnd") && !(f->Style() & CFormWnd::kStyleNoTabControl)) return nullptr;
        if (f == g_mainFrameForm) break;
        f = OwnerForm(f);
    }
    return NewTempStringCopy(g_pApp ? g_pApp->m_appName.Text() : L"");
}

void CFormWnd::ApplyOptionLetters(CFormWnd* form) {
    // A form that follows its parent keeps its bits, and so does one without the setting.
    if (!form || (form->Mode() & kModeFollowParent) || !form->FormContextName()) return;
    CString options;
    if (!FormSettings().ReadText(form->SettingsStorePath().Text(), L"Options", options)) return;
    unsigned bits = 0;
    for (const auto& m : kModeLetters)
        if (m.bit != kModeFollowParent && options.FindChar(m.letter) >= 0) bits |= m.bit;
    // The mask names all four rights, so a missing letter takes its right away: "AC" leaves delete
    // and move off.
    form->SetModeFlags(bits, kModeAdd | kModeDelete | kModeChange | kModeMove);
}
