/*
 * Writes a report list as an HTML page between OpenOutput and CloseOutput: the head, the headings,
 * then the table through the inherited WriteTable.
 */
#include "reports/ReportPreview.h"

#include "framework/FrameworkState.h"

CReportPreview::CReportPreview(CFormGrid* reportForm, const CString& title, const CString& subtitle)
    : CFormHtmlPreview(reportForm), m_title(title), m_subtitle(subtitle) {}

void CReportPreview::RenderReport() {
    OpenOutput();
    m_target.WriteHead(m_title.Text());
    m_target.WriteAnsi("<body>\r\n");
    m_target.WriteAnsi("\r\n<H1 align=\"center\">");
    // Resource and data texts go through WriteEscaped; WriteAnsi gets only fixed markup.
    m_target.WriteEscaped(m_title.Text());
    m_target.WriteAnsi("</H1>\r\n");
    if (!m_subtitle.IsEmpty()) {
        m_target.WriteAnsi("<H2 align=\"center\">");
        m_target.WriteEscaped(m_subtitle.Text());
        m_target.WriteAnsi("</H2>\r\n");
    }
    WriteTable(m_reportForm);
    m_target.WriteAnsi("</body>\r\n</html>\r\n");
    CloseOutput();
}

void CReportPreview::Show(CFormGrid* reportForm, UINT titleId, const CString& subtitle) {
    CString title;
    title.LoadResourceText(g_hInstance, titleId);
    // The preview can live on the stack because the modal call returns only when the form is done.
    CReportPreview preview(reportForm, title, subtitle);
    (void)preview.DoModalForm(g_mainFrameForm, nullptr);
}
