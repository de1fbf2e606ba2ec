// The print options page: printer, paper, port and the other printer
// settings of the text printouts, and the page margins (in millimetres on a
// metric system, else in inches). Shown in the property frame before the
// first print or preview and from the preview's options command; it edits the
// print context that listed it.
#pragma once
#include <windows.h>

#include <vector>

#include "app/PrintContextText.h"
#include "framework/FormWnd.h"

// The page's unit and paper arithmetic.
namespace printunits {

// A margin in twips as the page shows it: millimetres or inches, two decimals.
CString TwipsToText(int twips, bool metric);
// Back to whole twips (truncated); a comma is taken as the decimal point.
int TextToTwips(const wchar_t* text, bool metric);
// Characters per line and lines per page of a paper size in millimetres.
int PaperWidthChars(int widthMm, int twipsPerChar);
int PaperHeightLines(int heightMm, int twipsPerLine);  // -1 for the height 0xFFFF (endless)
// Twips per line and per character for a printer's vertical resolution.
void TwipsForResolution(int dpi, int* twipsPerLine, int* twipsPerChar);

}  // namespace printunits

class CPrintContextText::CPropertyPage : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kTemplateId = 1501;
    enum : int {
        kIdMarginGroup = 1000,
        kIdPrinter = 1062,
        kIdPort = 1063,
        kIdPaper = 1064,
        kIdMarginLeft = 1065,
        kIdMarginTop = 1066,
        kIdMarginBottom = 1067,
        kIdMarginRight = 1068,
        kIdSpeed = 1069,
        kIdIpAddress = 1070,
        kIdIpPort = 1071,
        kIdMaxLines = 1072,
        kIdCopies = 1073,
    };

    CPropertyPage();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int ExchangeData(int direction) override;
    void PersistSettings(int direction) override;

    CString m_port;
    CString m_baudRate;
    CString m_printer;
    CString m_paper;
    CString m_ipAddress;
    int m_ipPort = 0;
    int m_maxLines = 0;
    int m_copies = 1;
    std::vector<BYTE> m_printers;  // the level-2 printer records the printer list points into
    CPrintContextText* m_context = nullptr;

private:
    void FillPrinters();
    // Fills the paper list of the named printer and takes its character grid.
    void FillPapers(const wchar_t* printer, const DEVMODEW* mode);
    const DEVMODEW* PrinterMode(const wchar_t* printer);
};
