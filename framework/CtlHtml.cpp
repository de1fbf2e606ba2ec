/*
 * Writes HTML piece by piece, either to an archive file or straight to the HTML window. Every
 * writer ends in WriteAnsi or WriteText, which choose the archive when one is set and the window
 * otherwise. ShowFile comes last: it loads an archived page into the window and then tells the
 * window that the HTML is complete.
 */
#include "framework/CtlHtml.h"

#include <cwchar>
#include <string>
#include <vector>

DEFINE_CLASS_RECORD(CtlHtml, CtlControl);

void CtlHtml::WriteAnsi(const char* text) {
    if (!text) return;
    if (m_archive) {
        (void)m_archive->WriteAnsi(text);
        return;
    }
    if (m_hWnd) SendMessageW(m_hWnd, kMsgAddHtmlA, 0, reinterpret_cast<LPARAM>(text));
}

void CtlHtml::WriteText(const wchar_t* text) {
    if (!text) return;
    if (m_archive) {
        (void)m_archive->WriteText(text);
        return;
    }
    if (m_hWnd) SendMessageW(m_hWnd, kMsgAddHtmlW, 0, reinterpret_cast<LPARAM>(text));
}

void CtlHtml::WriteHead(const wchar_t* title) {
    WriteAnsi("<html>\r\n<head>\r\n\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">\r\n"
              "\t<title>");
    WriteEscaped(title);
    WriteAnsi("</title>\r\n</head>\r\n");
}

void CtlHtml::WriteTable(bool open) {
    if (!open) {
        WriteAnsi("</table>\r\n");
        return;
    }
    WriteAnsi("<table ");
    WriteAnsi("class=\"tabbody\" bordercolor=\"#cccccc\" cellSpacing=\"0\" cellPadding=\"2\" border=\"1\" width=\"100%\"");
    WriteAnsi(">\r\n");
}

void CtlHtml::WriteCell(const wchar_t* text) {
    WriteAnsi("\t\t<td ");
    WriteAnsi(">");
    WriteEscaped(text);
    WriteAnsi("</td>\r\n");
}

// For example a<b goes out as "a", "&#60;" and "b". A null text writes nothing.
void CtlHtml::WriteEscaped(const wchar_t* text) {
    if (!text) return;
    // Runs of plain characters go out as they are; each character that
    // must not appear literally goes out as its decimal reference.
    const wchar_t* run = text;
    // The loop has no end test because the terminating zero must still flush the last run before
    // it breaks out.
    for (const wchar_t* p = text;; ++p) {
        const wchar_t c = *p;
        const bool special = c >= 256 || c == L'&' || c == L'<' || c == L'>';
        if (c != 0 && !special) continue;
        if (p > run) {
            std::wstring piece(run, p);
            WriteText(piece.c_str());
        }
        if (c == 0) break;
        wchar_t reference[16];
        swprintf(reference, 16, L"&#%i;", static_cast<int>(c));
        WriteText(reference);
        run = p + 1;
    }
}

void CtlHtml::ShowFile() {
    if (m_archive && m_hWnd) {
        HANDLE file = m_archive->File();
        LARGE_INTEGER size = {};
        // The limit keeps the size within a DWORD, with room for the extra bytes below.
        if (file != INVALID_HANDLE_VALUE && GetFileSizeEx(file, &size) && size.QuadPart < 0x7FFFFFF0) {
            const auto bytes = static_cast<DWORD>(size.QuadPart);
            // The 16 extra zero bytes end the text, as the message passes no length.
            std::vector<char> buffer(static_cast<size_t>(bytes) + 16, 0);
            LARGE_INTEGER start = {};
            DWORD read = 0;
            if (SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && ReadFile(file, buffer.data(), bytes, &read, nullptr))
                SendMessageW(m_hWnd, kMsgAddHtmlA, 0, reinterpret_cast<LPARAM>(buffer.data()));
            // Reading moved the file pointer; putting it back at the end lets later writes append.
            LARGE_INTEGER end = {};
            SetFilePointerEx(file, end, nullptr, FILE_END);
        }
    }
    // Sent without an archive too, since the writers have then already passed their text to the
    // window.
    if (m_hWnd) SendMessageW(m_hWnd, kMsgEndHtml, 0, 0);
}
