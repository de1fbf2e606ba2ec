// CFormReport: "Tisk ze souboru", printing any text file through the
// program's text printout. The form has no controls: right after it is shown
// it asks for the file, lays its lines out on text pages (wrapped at the
// printable width, blank lines dropped, accented letters made plain), shows
// the print preview, and closes.
#pragma once
#include <cstdio>

#include "app/PrintContextText.h"
#include "framework/FormWnd.h"

class CFormReport : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    // The text pages of one file, read from the open file as they are drawn.
    class CFormReportCPC : public CPrintContextText {
    public:
        explicit CFormReportCPC(FILE* file) : CPrintContextText(L"form_report"), m_file(file) {}

        int RenderPage() override;

    private:
        // Puts a line of the file on the next output line; true when the page is then full.
        bool PutLine(const CString& line);

        FILE* m_file;
    };

    static constexpr UINT_PTR kStartTimer = 1;

    CFormReport();

    int Activate(CFormWnd* previous, unsigned flags) override;
    void OnTimer(UINT_PTR id) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The open-file dialog; true with the chosen file in m_path.
    bool AskFileName();
    // Asks for the file, previews its printout (or tells that it cannot be read), then closes the form.
    void PrintChosenFile();

    CString m_path;
};

extern CFormReport g_formReport;
