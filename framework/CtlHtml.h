// CtlHtml: writes an HTML document piece by piece, either into a file (the
// archive, Windows-1250) or straight into the HTML viewer window.
#pragma once
#include <windows.h>

#include "foundation/Archive.h"
#include "framework/CtlControl.h"

class CtlHtml : public CtlControl {
    DECLARE_CLASS_RECORD()
public:
    // What the HTML viewer window takes: 8-bit HTML (lParam: the zero-ended
    // text), UTF-16 HTML (likewise), and the end of the document.
    static constexpr UINT kMsgAddHtmlA = WM_USER + 101;
    static constexpr UINT kMsgAddHtmlW = WM_USER + 102;
    static constexpr UINT kMsgEndHtml = WM_USER + 104;

    // With an archive every piece goes to the file, else to the viewer window.
    explicit CtlHtml(HWND viewer = nullptr, CArchive* archive = nullptr) : CtlControl(viewer), m_archive(archive) {
        StampClassRecord();
    }

    // An 8-bit piece, as it is.
    void WriteAnsi(const char* text);
    // A UTF-16 piece: converted to Windows-1250 for the file.
    void WriteText(const wchar_t* text);

    // "<html>", the head with its Windows-1250 content type, and the title (escaped as a cell).
    void WriteHead(const wchar_t* title);
    // Opens (true) or closes the report table.
    void WriteTable(bool open);
    // One cell; characters above 255 become character references, and the
    // markup characters & < > too, so that data never turns into markup.
    void WriteCell(const wchar_t* text);
    // A text as a cell holds it, without the cell: for titles and headings made of data.
    void WriteEscaped(const wchar_t* text);
    // Hands the written file to the viewer (when there is one) and ends the
    // document there. The archive must be open for reading as well.
    void ShowFile();

    CArchive* m_archive = nullptr;  // not owned
};
