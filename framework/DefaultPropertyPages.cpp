/*
 * Edits the name and option letters of another form, which is reached through the frame entry in
 * g_formParameter. ExchangeData moves the values between the controls and m_name and m_options,
 * and PersistSettings moves them between these members and the settings under the edited form's
 * path. The two concrete pages differ only in their template, context name and layout.
 */
#include "framework/DefaultPropertyPages.h"

#include <iterator>
#include <new>

#include "foundation/DX.h"
#include "framework/FormOptions.h"
#include "framework/FormSettings.h"
#include "framework/FormSwitchWnd.h"
#include "framework/FrameworkState.h"
#include "resources/FrameworkIds.h"

namespace {

constexpr int kIdContextName = 1003;

// Each check box stands for one letter in the options. The box with 'F' must be the one its page
// names as titleBox, since that box also locks the name.
constexpr CDX::FlagEntry kDetailFlags[] = {{1069, L'F'}, {1064, L'N'}, {1065, L'C'}, {1067, L'P'}};
constexpr CDX::FlagEntry kListFlags[] = {{1070, L'F'}, {1072, L'A'}, {1073, L'C'}, {1066, L'D'}, {1074, L'P'}};

}  // namespace

// The layout is copied but its flag table is only pointed to, so the table must outlive the page,
// as the constant arrays above do.
CPropertyPageBase::CPropertyPageBase(int templateId, const char* contextName, const PageLayout& layout)
    : CFormWnd(templateId, kStyleAutoExchange, 0), m_layout(layout) {
    m_mode |= kModeNoAccessCheck;
    m_style |= kStyleRefit;
    m_contextName = contextName;
}

CFormWnd* CPropertyPageBase::EditedForm() const {
    // The page's entry in the frame is the form parameter; its parameter is
    // the descriptor's object, for a default page the form it edits.
    auto* entry = static_cast<SwitchPage*>(g_formParameter);
    return entry ? static_cast<CFormWnd*>(entry->parameter) : nullptr;
}

LRESULT CPropertyPageBase::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == m_layout.titleBox && m_hWnd) {
        // This flips the present style without reading the box, so it relies on ExchangeData
        // having set a state that matches the box.
        HWND edit = GetDlgItem(m_hWnd, m_layout.nameEdit);
        if (edit) SendMessageW(edit, EM_SETREADONLY, (GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) ? FALSE : TRUE, 0);
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

int CPropertyPageBase::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CDX dx(m_hWnd, direction);
    dx.ExchangeText(GetDlgItem(m_hWnd, m_layout.nameEdit), m_name);
    CFormWnd* edited = EditedForm();
    // The context name goes through a local string, so the exchange cannot change the edited
    // form's own name.
    CString context = CString::FromAnsi(edited && edited->FormContextName() ? edited->FormContextName() : "");
    dx.ExchangeText(GetDlgItem(m_hWnd, kIdContextName), context);
    dx.ExchangeCheckFlags(m_layout.flags, m_layout.flagCount, 0, m_options);
    // The name is the title only with "F": without it there is nothing to edit.
    SendDlgItemMessageW(m_hWnd, m_layout.nameEdit, EM_SETREADONLY, m_options.FindChar(L'F') < 0, 0);
    return 1;
}

// Direction 1 writes and any other value reads. Without an edited form or its context name there
// is no path to use, and the members stay as they are.
void CPropertyPageBase::PersistSettings(int direction) {
    CFormWnd* edited = EditedForm();
    if (!edited || !edited->FormContextName()) return;
    const CString path = edited->SettingsStorePath();
    if (direction == 1) {
        (void)FormSettings().WriteText(path.Text(), L"Name", m_name.Text());
        (void)FormSettings().WriteText(path.Text(), L"Options", m_options.Text());
        return;
    }
    if (!FormSettings().ReadText(path.Text(), L"Name", m_name)) m_name = L"";
    CString* options = GetFormOptions(this, path.Text());
    m_options = options ? options->Text() : L"";
}

CPropertyPageDetail::CPropertyPageDetail()
    : CPropertyPageBase(IDD_DEFAULT_DETAIL_PAGE, "default_detail_property",
                        {1063, 1069, kDetailFlags, static_cast<int>(std::size(kDetailFlags))}) {}

// The title box 1070 is the 'F' entry of kListFlags.
CPropertyPageList::CPropertyPageList()
    : CPropertyPageBase(IDD_DEFAULT_LIST_PAGE, "default_list_property",
                        {1071, 1070, kListFlags, static_cast<int>(std::size(kListFlags))}) {}

CFormWnd* CreatePropertyPageDetail() { return new (std::nothrow) CPropertyPageDetail; }
CFormWnd* CreatePropertyPageList() { return new (std::nothrow) CPropertyPageList; }
