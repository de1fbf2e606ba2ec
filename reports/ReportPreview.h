// CReportPreview: the HTML preview of a report list: the head with the title,
// the title as a centred heading, the subtitle (when there is one) below it,
// and the list as a table. Title and subtitle are escaped as the cells are:
// they carry names and other data.
#pragma once
#include "app/FormHtmlPreview.h"
#include "foundation/String.h"

class CReportPreview : public CFormHtmlPreview {
public:
    CReportPreview(CFormGrid* reportForm, const CString& title, const CString& subtitle);

    void RenderReport() override;

    // Builds the preview of the report list, runs it modally over the main window and lets it go.
    static void Show(CFormGrid* reportForm, UINT titleId, const CString& subtitle);

private:
    CString m_title;
    CString m_subtitle;
};
