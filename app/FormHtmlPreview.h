// CFormHtmlPreview: the base of every report preview. The report is written
// as an HTML file named after the report's list form in the report folder
// and shown in the HTML view; the preview saves a copy, prints it on the
// text printers and sets their options. Each report writes its document in
// RenderReport through OpenOutput, the target's pieces, WriteTable and
// CloseOutput.
#pragma once
#include <windows.h>

#include "foundation/Archive.h"
#include "foundation/String.h"
#include "framework/CtlHtml.h"
#include "framework/FormGrid.h"
#include "framework/FormWnd.h"

class CFormHtmlPreview : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kTemplateId = 80;
    static constexpr int kIdView = 1125;
    static constexpr int kCmdSave = 29;
    static constexpr int kCmdOptions = 31;
    static constexpr int kCmdPrint = 35;
    // Asks the form to write its report once its window shows (a message of
    // its own: probes of a hanging window must not write it again).
    static constexpr UINT kMsgRender = WM_APP + 80;

    explicit CFormHtmlPreview(CFormGrid* reportForm);
    ~CFormHtmlPreview() override;

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

    virtual void RenderReport() = 0;

    void OpenOutput();
    // The list as a table: the captions, then every row's cell texts.
    void WriteTable(CFormGrid* form);
    void CloseOutput();

    CString m_outputPath;
    CtlHtml m_target;
    CArchive m_output;
    HRESULT m_outputResult = S_OK;  // creating or writing the report file
    CFormGrid* m_reportForm;

private:
    // False (after saying so) when the report file could not be written:
    // an older file at that path must not pass for this report.
    bool OutputUsable();
    void SaveCopy();
};
