// The HTML view of the previews and the catalogue: a window that shows the
// HTML the program writes itself (headings, paragraphs, line breaks, rules,
// tables with borders, bold and italic text, pictures and links) and scrolls
// it. Our own small renderer; no browser engine is involved.
//
// Two window classes are registered by mcHtml_Initialize:
// - "mCtrl.html": shows a file it is told to go to (MC_HM_GOTOURLW) and
//   reports a click on a link of the application scheme ("app:...") to its
//   parent as WM_NOTIFY with MC_HN_APPLINK and the link's URL;
// - "DISPLAYCLASS": takes a document in pieces, 8-bit Windows-1250 HTML by
//   WM_USER+101, UTF-16 HTML by WM_USER+102 (lParam: the zero-ended text),
//   and shows it at the end of the document, WM_USER+104. A piece after the
//   end starts a new document; WM_SETTEXT replaces the document.
#pragma once
#include <windows.h>

constexpr wchar_t MC_WC_HTMLW[] = L"mCtrl.html";
constexpr wchar_t kDisplayClassName[] = L"DISPLAYCLASS";

constexpr UINT MC_HM_GOTOURLW = 17618;  // wParam 0, lParam: the full path of the page
constexpr UINT kHtmlAddAnsi = WM_USER + 101;
constexpr UINT kHtmlAddWide = WM_USER + 102;
constexpr UINT kHtmlEnd = WM_USER + 104;
// The notification code of a clicked application link.
constexpr UINT MC_HN_APPLINK = 0x400000C8;

struct MC_NMHTMLURLW {
    NMHDR hdr;
    const wchar_t* pszUrl;
};

// Registers both window classes; FALSE when they cannot be registered.
BOOL mcHtml_Initialize();
void mcHtml_Terminate();

// What a view shows, as plain text lines (for tests): each block on its own
// line, table cells separated by " | ".
int HtmlViewPlainText(HWND view, wchar_t* buffer, int capacity);
