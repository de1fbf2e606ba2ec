/*
 * Writes a report into an HTML file, shows it in a view and offers that file for saving, printing
 * and print options. Opening the dialog posts a message, which calls the derived RenderReport;
 * that is expected to call OpenOutput, write its pieces and end with CloseOutput. m_outputResult
 * carries the outcome of creating and writing the file from there to the commands, which refuse to
 * work after a failure.
 */
#include "app/FormHtmlPreview.h"

#include "app/PrintContextHTML.h"
#include "foundation/AppName.h"
#include "foundation/FileUtil.h"
#include "foundation/Seams.h"
#include "foundation/WaitCursor.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "resources/PrintingIds.h"
#include "tables/DbfConfig.h"

DEFINE_CLASS_RECORD(CFormHtmlPreview, CFormWnd);

namespace {

constexpr unsigned kStyle = CFormWnd::kStyleCommandBar | CFormWnd::kStyleOwnToolbar | CFormWnd::kStyleBelowCommandBar |
                            CFormWnd::kStyleAnchors | CFormWnd::kStyleCloseButton;

// The code is shown in hexadecimal without a prefix: access denied reads "Error(80070005)open
// file" and then the path.
void ShowFileError(HWND owner, HRESULT error, const CString& path) {
    CString text;
    text.Format(L"Error(%x)open file '%s'", static_cast<unsigned>(error), path.Text());
    seams::ShowMessageBox(owner, text.Text(), GetApplicationName(), MB_OK);
}

}  // namespace

// The file name is fixed here for the life of the form: folder "\Reports" and context name
// "form_x" give "\Reports\form_x.html". A failure to make the folder is not acted on here; it
// shows later when OpenOutput creates the file.
CFormHtmlPreview::CFormHtmlPreview(CFormGrid* reportForm) : CFormWnd(kTemplateId, kStyle, 0), m_reportForm(reportForm) {
    StampClassRecord();
    m_mode |= kModeNoAccessCheck;
    m_outputPath = PrintConfigValue(kConfigReportDir, L"");
    (void)EnsureFolderExists(m_outputPath.Text(), reportForm ? reportForm->m_hWnd : nullptr, 0);
    // The emptiness test must come first, as the index Length() - 1 would be -1 for an empty
    // folder. An empty folder gets a backslash too, which puts the file at the top.
    if (m_outputPath.IsEmpty() || m_outputPath[m_outputPath.Length() - 1] != L'\\') m_outputPath.AppendChar(L'\\');
    m_outputPath.AppendString(CString::FromAnsi(reportForm && reportForm->FormContextName() ? reportForm->FormContextName() : ""));
    m_outputPath.AppendText(L".html");
}

CFormHtmlPreview::~CFormHtmlPreview() = default;

INT_PTR CFormHtmlPreview::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    m_mainControl = GetDlgItem(m_hWnd, kIdView);
    // The target writes into the view, so it needs the handle before the report is rendered.
    m_target.m_hWnd = m_mainControl;
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    static const WORD kButtons[] = {0x0108, 0x010E, 0x010A, 0};
    if (HasOwnToolbar()) m_commandBar.AddButtons(kButtons);
    // Posted, not called, so that this method returns before RenderReport starts.
    PostMessageW(m_hWnd, kMsgRender, 0, 0);
    return result;
}

LRESULT CFormHtmlPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The wait cursor lasts for the rendering alone; the message then goes on to the base like any
    // other.
    if (message == kMsgRender) {
        CWaitCursor wait;
        RenderReport();
    }
    return CFormWnd::WindowProc(message, wParam, lParam);
}

bool CFormHtmlPreview::OutputUsable() {
    if (SUCCEEDED(m_outputResult)) return true;
    ShowFileError(m_hWnd, m_outputResult, m_outputPath);
    return false;
}

void CFormHtmlPreview::SaveCopy() {
    // The buffer is both the name offered and the place where the chosen path arrives; nMaxFile
    // must match its length in characters.
    wchar_t file[260] = L"\\";
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = L"HTML Document(*.html)\0*.html\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = 260;
    if (!seams::SaveFileDialog(&ofn)) return;
    // FALSE lets the copy replace an existing file.
    if (!CopyFileW(m_outputPath.Text(), file, FALSE)) ShowFileError(m_hWnd, HRESULT_FROM_WIN32(GetLastError()), CString(file));
}

LRESULT CFormHtmlPreview::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int command = LOWORD(wParam);
    switch (command) {
    case IDOK:
    // Closing returns at once, whereas the other commands also go on to the base after their own
    // work.
    case IDCANCEL: EndDialog(m_hWnd, command); return 0;
    case kCmdSave:
        if (OutputUsable()) SaveCopy();
        break;
    case kCmdOptions:
        if (OutputUsable()) {
            // The print context is a local made anew for each command and tied to the report file
            // by its path.
            CPrintContextHTML printout(m_outputPath.Text());
            (void)ShowProperties(this, &printout, 0);
        }
        break;
    case kCmdPrint:
        if (OutputUsable()) {
            CPrintContextHTML printout(m_outputPath.Text());
            const HRESULT result = printout.Print(this, false);
            // E_ABORT is passed over in silence; any other failure is told to the user.
            if (FAILED(result) && result != E_ABORT) {
                CString text;
                text.LoadResourceText(g_hInstance, IDS_PRINT_FAILED);
                seams::ShowMessageBox(m_hWnd, text.Text(), GetApplicationName(), MB_OK | MB_ICONEXCLAMATION);
            }
        }
        break;
    default: break;
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

// Starts a report afresh: the view is emptied, and the archive and result of an earlier run are
// forgotten before a new file is tried.
void CFormHtmlPreview::OpenOutput() {
    if (m_target.m_hWnd) SendMessageW(m_target.m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    m_target.m_archive = nullptr;
    m_outputResult = S_OK;
    // Without a path there is no file and no error; the target simply has no archive.
    if (m_outputPath.IsEmpty()) return;
    // A file that cannot be made leaves the report to go straight into the view.
    m_outputResult = m_output.Open(GENERIC_READ | GENERIC_WRITE, m_outputPath.Text(), CREATE_ALWAYS);
    // The target only borrows m_output; CloseOutput takes the pointer away again.
    if (SUCCEEDED(m_outputResult)) m_target.m_archive = &m_output;
}

// Writes one row of captions and then the data, so a list of 2 rows gives 3 table rows. The counts
// are read once at the start.
void CFormHtmlPreview::WriteTable(CFormGrid* form) {
    if (!form) return;
    const int columns = form->m_columns.m_count;
    const int rows = form->GetRowCount();
    m_target.WriteTable(true);
    m_target.WriteAnsi("\t<tr>\r\n");
    for (int c = 0; c < columns; ++c) {
        CFormGrid::CColumnInfo* info = form->GetColumnInfo(c);
        // Missing column information still gives an empty cell, so the captions stay above their
        // columns. The data cells below follow the same rule.
        m_target.WriteCell(info ? info->caption.Text() : L"");
    }
    m_target.WriteAnsi("\t</tr>\r\n");
    for (int r = 0; r < rows; ++r) {
        m_target.WriteAnsi("\t<tr>\r\n");
        for (int c = 0; c < columns; ++c) {
            CString* text = form->GetCellText(r, c, 0);
            m_target.WriteCell(text ? text->Text() : L"");
        }
        m_target.WriteAnsi("\t</tr>\r\n");
    }
    m_target.WriteTable(false);
}

void CFormHtmlPreview::CloseOutput() {
    // The view is filled while the archive is still open and attached to the target.
    m_target.ShowFile();
    // Without an archive the result of OpenOutput is left alone, so a file that could not be
    // created is still reported when the user saves or prints.
    if (m_target.m_archive) {
        // A failed write is kept for Save and Print to see.
        m_outputResult = m_output.Result();
        m_output.Close();
    }
    m_target.m_archive = nullptr;
}
