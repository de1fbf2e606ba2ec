// CPrintContextText: how every document of the program is printed. The
// document draws its pages into a grid of fixed-pitch characters; the pages
// go into a text file named after the document in the print folder
// (Windows-1250, CR LF lines, CR FF after each page), which is then shown in
// the preview, sent to the printer through a print channel, or mailed. All
// text printouts share one set of printer settings under
// "Printing\print_context_text".
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/PrintChannel.h"
#include "foundation/Archive.h"
#include "foundation/Context.h"
#include "foundation/String.h"
#include "framework/FormWnd.h"
#include "framework/ProgressWnd.h"

class CPrintContextText;
class CRecordset;
class CColumnManager;

// What the shell tells the printouts about the configuration file (the
// folder rows "PrintDir" and "ReportDir", by their configuration kind); the
// default when it is not set or the row is missing.
using PrintConfigLookup = CString (*)(int configKind, const wchar_t* defaultText);
extern PrintConfigLookup g_pfnPrintConfigValue;
CString PrintConfigValue(int configKind, const wchar_t* defaultText);

// Runs the preview of a rendered printout in place of the preview form
// (tests); null: the preview form.
using PrintPreviewRunner = HRESULT (*)(CPrintContextText* context, CFormWnd* parent);
extern PrintPreviewRunner g_pfnRunPrintPreview;

class CPrintContextText : public CObject, public IDependentObjects, public IContext {
    DECLARE_CLASS_RECORD()
public:
    class CPrintRsContext;  // the table printer (PrintRsContext.h)
    class CPropertyPage;    // the print options page (PrintOptionsPage.h)
    class CFormPreview;     // the preview and the e-mail form (PrintPreview.h)
    class CFormEMail;

    static constexpr int kDefaultWidth = 210;
    static constexpr int kDefaultHeight = 270;
    static constexpr int kDefaultTw2R = 237;
    static constexpr int kDefaultTw2C = 95;
    static constexpr int kDefaultMargins[4] = {1771, 1440, 1771, 1440};
    // Sent to the channel in pieces of this size; the progress moves after each.
    static constexpr int kSendPiece = 32;

    // documentName names the text file; it is kept, not copied.
    explicit CPrintContextText(const wchar_t* documentName);
    ~CPrintContextText() override;
    CPrintContextText(const CPrintContextText&) = delete;
    CPrintContextText& operator=(const CPrintContextText&) = delete;

    // Hooks of the documents, in the order of their virtual slots.
    virtual void BeginRowDetails(CRecordset* row);
    // Nonzero when the page filled before every detail line was printed.
    virtual int PrintRowDetails();
    // Sort mode of the table printer: 0 the column's own kind.
    virtual int GetSortFlags();
    // The text of one table cell (a temporary string, may be null).
    virtual CString* GetCellText(CRecordset* row, CColumnManager* columns, int position);
    // Draws the current page; nonzero while more pages follow.
    virtual int RenderPage() = 0;

    CString* GetSettingsPath() override;
    int EnumDependents(int kind, void** out, int extra) override;

    // 0 loads every setting (with its default; the address and port are
    // written back when missing), 1 stores the context's own settings.
    void ExchangeSettings(int store);
    // Whether the options page has stored a full set of settings.
    bool HasSettings();
    // The text "Printing\<key>" when set, else string-table entry id.
    static CString GetPrintingText(UINT id, const wchar_t* key);
    // PrintDir + "\" + document name + ".txt", the folder made sure to exist.
    CString GetTextFilePath();

    // Drawing on the page grid; coordinates are absolute (margins included).
    // Each returns 1 when every character landed in the printable area.
    int PutText(const wchar_t* text, int line, int column, int width, wchar_t alignment);
    int DrawHLine(int line, int firstColumn, int lastColumn);
    int DrawVLine(int column, int firstLine, int lastLine);
    int FillBox(int firstLine, int lastLine, int firstColumn, int endColumn);
    // The text on the left and "Strana %i" on the right of the line; a
    // negative line is the second line above the bottom margin.
    void PrintPageFooter(int line, const wchar_t* text);
    bool IsPageFull(int n) const;

    // 0 done, 1 cancelled, or the failure (also a failed write of the file).
    HRESULT RenderToFile(CFormWnd* parent);
    // Sends the text file to the printer: S_OK, E_ABORT when the options or
    // the rendering or the sending were cancelled, else the failure.
    [[nodiscard]] HRESULT Print(CFormWnd* parent, bool reuse);
    // Renders and shows the preview: 0, E_ABORT, or the failure.
    [[nodiscard]] HRESULT Preview(CFormWnd* parent);

    // The page grid, for the text file and for tests.
    const std::vector<std::wstring>& PageLines() const { return m_lines; }
    // Options before printing; the property frame by default (tests replace it).
    using OptionsRunner = INT_PTR (*)(CPrintContextText* context, CFormWnd* parent);
    static OptionsRunner s_runOptions;
    // Asks for the options when they are missing, then loads the settings; false when cancelled.
    bool EnsureSettings(CFormWnd* parent);

    CPrintChannelMgr m_channels;
    CString m_initString;
    const wchar_t* m_documentName;
    bool m_metric = false;
    CString m_printer;
    CString m_printerPort;
    CString m_baudRate;
    CString m_ipAddress;
    int m_ipPort = 9100;
    int m_maxLines = 0;
    int m_copies = 1;
    int m_width = kDefaultWidth;
    int m_height = kDefaultHeight;  // -1: endless paper
    int m_tw2r = kDefaultTw2R;
    int m_tw2c = kDefaultTw2C;
    int m_page = 0;
    int m_marginsTwips[4] = {1771, 1440, 1771, 1440};  // left, top, right, bottom
    int m_leftMargin = 0;  // characters
    int m_topMargin = 0;   // lines
    int m_rightMargin = 0;
    int m_bottomMargin = 0;
    int m_line = 0;  // where the document continues on the page
    RECT m_used = {};  // columns left..right, lines top..bottom written on the page
    CProgressWnd m_progress;
    std::unique_ptr<CPrintRsContext> m_table;
    CString m_emailRecipient;
    CString m_emailSubject;
    CString m_emailAccount;

    // Recomputes the margins in grid units from the twips.
    void ComputeGridMargins();

private:
    bool PutChar(int line, int column, wchar_t ch);
    void ClearPage();
    HRESULT WritePage(CArchive& file);
    HRESULT SendFile(CFormWnd* parent);

    std::vector<std::wstring> m_lines;
};

// A failure result that is never a success: the last Win32 error, or the fallback when none was set.
HRESULT LastErrorResult(HRESULT fallback = E_FAIL);
