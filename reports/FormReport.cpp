#include "reports/FormReport.h"

#include <algorithm>

#include "foundation/AppName.h"
#include "foundation/Cp1250.h"
#include "foundation/FileDialog.h"
#include "foundation/Seams.h"
#include "framework/FrameworkState.h"
#include "resources/ReportIds.h"

DEFINE_CLASS_RECORD(CFormReport, CFormWnd);

CFormReport g_formReport;

namespace {

constexpr unsigned kStyle = 0x800A001;
constexpr int kMenuId = 79;
constexpr wchar_t kAllFiles[] = L"All files (*.*)\0*.*\0";

}  // namespace

bool CFormReport::CFormReportCPC::PutLine(const CString& line) {
    CString plain(line);
    plain.RemoveDiacritics();
    PutText(plain.Text(), m_line, m_leftMargin, plain.Length(), L'L');
    ++m_line;
    return IsPageFull(0);
}

int CFormReport::CFormReportCPC::RenderPage() {
    // Margins as wide as the page would leave no room at all; a line then holds one character
    // so that the printout still moves on through the file and ends.
    const int width = std::max(1, m_width - m_leftMargin - m_rightMargin);
    CString line;
    for (;;) {
        const int byte = std::fgetc(m_file);
        if (byte == EOF) {
            if (!line.IsEmpty()) (void)PutLine(line);
            return 0;
        }
        if (byte == '\r') continue;
        if (byte != '\n') line.AppendChar(cp1250::Widen(static_cast<unsigned char>(byte)));
        if (byte != '\n' && line.Length() < width) continue;
        // A blank line takes no output line.
        if (line.IsEmpty()) continue;
        const bool full = PutLine(line);
        line.Empty();
        if (!full) continue;
        // A page that ends with the file is the last one.
        const int next = std::fgetc(m_file);
        if (next == EOF) return 0;
        std::ungetc(next, m_file);
        return 1;
    }
}

CFormReport::CFormReport() : CFormWnd(IDD_REPORT_PRINT_FILE, kStyle, kMenuId) {
    StampClassRecord();
    m_contextName = "form_report";
}

int CFormReport::Activate(CFormWnd* previous, unsigned flags) {
    // The file is asked for once the form is on the screen.
    if (m_hWnd) SetTimer(m_hWnd, kStartTimer, 0, nullptr);
    return CFormWnd::Activate(previous, flags);
}

void CFormReport::OnTimer(UINT_PTR id) {
    if (id != kStartTimer) {
        CFormWnd::OnTimer(id);
        return;
    }
    KillTimer(m_hWnd, kStartTimer);
    PrintChosenFile();
}

bool CFormReport::AskFileName() { return ChooseOpenFile(m_hWnd, m_path, kAllFiles); }

void CFormReport::PrintChosenFile() {
    if (AskFileName()) {
        FILE* file = _wfopen(m_path.Text(), L"rb");
        if (!file) {
            CString text;
            text.LoadResourceText(g_hInstance, IDS_REPORT_FILE_UNAVAILABLE);
            text.Format(nullptr, m_path.Text());
            seams::ShowMessageBox(m_hWnd, text.Text(), GetApplicationName(), MB_OK | MB_ICONERROR);
        } else {
            CFormReportCPC printout(file);
            (void)printout.Preview(this);
            std::fclose(file);
        }
    }
    if (m_hWnd) PostMessageW(m_hWnd, WM_COMMAND, IDOK, 0);
}

LRESULT CFormReport::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDOK && HIWORD(wParam) == 0) return Navigate(kBack, 0, nullptr);
    return CFormWnd::OnCommand(wParam, lParam);
}
