/*
 * Shows the rendered text file in a read-back preview window and offers options, printing and
 * mailing from there. The file is the link between the steps: the context renders it, Reload reads
 * it into the edit control, and the mail is sent from the same path. A change of settings or width
 * therefore needs RenderToFile first and Reload after it if the view is to follow. The e-mail form
 * edits the recipient and subject directly in the context, where SendByEMail picks them up.
 */
#include "app/PrintPreview.h"

#include <string>

#include "foundation/AppName.h"
#include "foundation/Archive.h"
#include "foundation/Cp1250.h"
#include "foundation/DX.h"
#include "foundation/Mail.h"
#include "foundation/Seams.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "platform/ScopedWin.h"
#include "resources/PrintingIds.h"

DEFINE_CLASS_RECORD_NAMED(CPrintContextText::CFormPreview, CFormWnd, "CPrintContextText::CFormPreview");
DEFINE_CLASS_RECORD_NAMED(CPrintContextText::CFormEMail, CFormWnd, "CPrintContextText::CFormEMail");

namespace {

// One font serves every preview: each one makes it anew and the old one goes.
ScopedGdiObject g_previewFont;

constexpr unsigned kPreviewStyle = CFormWnd::kStyleCommandBar | CFormWnd::kStyleOwnToolbar |
                                   CFormWnd::kStyleBelowCommandBar | CFormWnd::kStyleAnchors | CFormWnd::kStyleCloseButton;
constexpr unsigned kEMailStyle = CFormWnd::kStyleCloseButton;

// The main window's rectangle, where the modal forms of the preview open.
RECT* MainRect(RECT& rect) {
    if (g_mainFrameForm && g_mainFrameForm->m_hWnd && GetWindowRect(g_mainFrameForm->m_hWnd, &rect)) return &rect;
    return nullptr;
}

}  // namespace

// Takes over only half of the screen scaling: 8 points give -10 at 100 percent and -13 at 150,
// where 125 percent is used. The negative sign makes Windows take the height as that of the
// characters, not of the whole cell. The percentage is made signed so that values below 100 and
// the negation work out.
int PreviewFontHeight(int points, unsigned dpiPercent) {
    const int percent = static_cast<int>(dpiPercent);
    return -(((percent - 100) / 2 + 100) * points * 96 / 100) / 72;
}

// ---- The preview ---------------------------------------------------------------

CPrintContextText::CFormPreview::CFormPreview(CPrintContextText* context)
    : CFormWnd(kTemplateId, kPreviewStyle, 0), m_context(context) {
    StampClassRecord();
    m_mode |= kModeNoAccessCheck;
    m_contextName = "print_preview_dlg";
}

CPrintContextText::CFormPreview::~CFormPreview() = default;

void CPrintContextText::CFormPreview::ApplyFont() {
    int points = 8;
    // A missing, zero or negative size falls back to 8 points.
    if (!FormSettings().ReadInt(L"", L"FontHeightFixed", points) || points <= 0) points = 8;
    LOGFONTW lf = {};
    lf.lfHeight = PreviewFontHeight(points, g_dpiPercent);
    lf.lfCharSet = EASTEUROPE_CHARSET;
    // The pages are a grid of characters, so columns and lines drawn with characters align only in
    // a fixed-pitch font.
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lstrcpynW(lf.lfFaceName, L"Courier New", LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    if (m_view) SendMessageW(m_view, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // Reset drops the previous font, so it comes after the view has been given the new one.
    g_previewFont.Reset(font);
}

INT_PTR CPrintContextText::CFormPreview::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    m_view = CreateWindowExW(WS_EX_STATICEDGE, L"edit", L"",
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                             0, 0, 200, 100, m_hWnd, nullptr, g_hInstance, nullptr);
    ApplyFont();
    Reload();
    m_mainControl = m_view;
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    static const WORD kButtons[] = {0x010E, CtlCommandBar::kSeparator, 0x010A, CtlCommandBar::kSeparator, 0x0414, 0};
    if (HasOwnToolbar()) m_commandBar.AddButtons(kButtons);
    return result;
}

// Returns 1 when the file is shown. The view is emptied first, so after a failed open it does not
// go on showing an outdated printout; the error is reported and 0 returned.
int CPrintContextText::CFormPreview::Reload() {
    if (!m_view) return 0;
    SetWindowTextW(m_view, L"");
    const CString path = m_context->GetTextFilePath();
    CArchive file;
    const HRESULT opened = file.Open(0, path.Text(), OPEN_EXISTING);
    if (FAILED(opened)) {
        CString text;
        text.Format(L"Error(%x)open file '%s'", static_cast<unsigned>(opened), path.Text());
        seams::ShowMessageBox(m_hWnd, text.Text(), GetApplicationName(), MB_OK);
        return 0;
    }
    // The file holds Windows-1250 bytes, which must be widened before they go to the
    // wide-character control.
    const std::wstring text = cp1250::Widen(reinterpret_cast<const char*>(file.Data()), static_cast<ptrdiff_t>(file.Size()));
    SetWindowTextW(m_view, text.c_str());
    if (g_previewFont) SendMessageW(m_view, WM_SETFONT, reinterpret_cast<WPARAM>(g_previewFont.Get()), TRUE);
    return 1;
}

// The mail needs its own line width, so the text file is rendered again at kEMailWidth for the
// attachment. Afterwards it is rendered once more at the old width, whether the mail was sent or
// cancelled, because preview and mail share one file.
void CPrintContextText::CFormPreview::SendByEMail() {
    CPrintContextText& c = *m_context;
    const int width = c.m_width;
    c.m_width = kEMailWidth;
    (void)c.RenderToFile(this);

    CFormEMail form(&c);
    RECT rect;
    const INT_PTR answer = form.DoModalForm(this, MainRect(rect));
    if (answer == IDOK) {
        // Done before the empty test, so a recipient made of spaces alone counts as none and
        // nothing is sent.
        c.m_emailRecipient.TrimLeft();
        c.m_emailRecipient.TrimRight();
        if (!c.m_emailRecipient.IsEmpty()) {
            const HRESULT sent = SendMailMapi(c.m_emailRecipient.Text(), c.m_emailSubject.Text(),
                                              c.GetTextFilePath().Text(), c.m_emailAccount.Text());
            // An unsent mail must not look sent.
            if (FAILED(sent)) ShowMailSendFailure(m_hWnd, sent);
        }
    }
    // The width is put back before the settings are stored, so that the mail width is not what the
    // context holds at that point.
    c.m_width = width;
    (void)c.RenderToFile(this);
    c.ExchangeSettings(1);
}

LRESULT CPrintContextText::CFormPreview::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int command = LOWORD(wParam);
    switch (command) {
    case IDOK:
    case IDCANCEL:
        EndDialog(m_hWnd, command);
        return 0;
    case kCmdOptions:
        if (ShowProperties(this, m_context, 0) == IDOK) {
            // The steps build on each other: load the stored settings, render the file with them,
            // then show the new file.
            m_context->ExchangeSettings(0);
            (void)m_context->RenderToFile(this);
            Reload();
        }
        break;
    case kCmdPrint: {
        const HRESULT result = m_context->Print(this, true);
        // E_ABORT means the user cancelled, which needs no message.
        if (FAILED(result) && result != E_ABORT) {
            CString text;
            text.LoadResourceText(g_hInstance, IDS_PRINT_FAILED);
            if (seams::ShowMessageBox(m_hWnd, text.Text(), GetApplicationName(), MB_RETRYCANCEL | MB_ICONEXCLAMATION) ==
                IDRETRY)
                PostMessageW(m_hWnd, WM_COMMAND, kCmdPrint, 0);
        }
        break;
    }
    case kCmdEMail: SendByEMail(); break;
    default: break;
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

// The parent passed in is not used; the form opens over the main window.
INT_PTR CPrintContextText::CFormPreview::Run(CFormWnd*) {
    RECT rect;
    return DoModalForm(g_mainFrameForm, MainRect(rect));
}

// ---- The e-mail form ------------------------------------------------------------

CPrintContextText::CFormEMail::CFormEMail(CPrintContextText* context)
    : CFormWnd(kTemplateId, kEMailStyle | kStyleAutoExchange, 0), m_context(context) {
    StampClassRecord();
    m_mode |= kModeNoAccessCheck;
    m_contextName = "print_email_dlg";
}

INT_PTR CPrintContextText::CFormEMail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    return CFormWnd::OnInitDialog(wParam, creation);
}

LRESULT CPrintContextText::CFormEMail::OnCommand(WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
    case IDOK:
        // The controls are read into the context before the form closes; IDCANCEL closes it
        // without this step.
        ExchangeData(1);
        EndDialog(m_hWnd, IDOK);
        return 0;
    case IDCANCEL:
        EndDialog(m_hWnd, IDCANCEL);
        return 0;
    default: return 0;
    }
}

// Works on the context's own strings, so a recipient and subject entered once are still there when
// the form is opened again for the same context.
int CPrintContextText::CFormEMail::ExchangeData(int direction) {
    if (!m_hWnd || !m_context) return 0;
    CDX dx(m_hWnd, direction);
    dx.ExchangeText(GetDlgItem(m_hWnd, kIdRecipient), m_context->m_emailRecipient);
    dx.ExchangeText(GetDlgItem(m_hWnd, kIdSubject), m_context->m_emailSubject);
    return 1;
}
