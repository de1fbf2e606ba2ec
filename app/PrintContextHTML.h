// CPrintContextHTML: prints an HTML report on the fixed-pitch text printers.
// Its pages are laid out from a small part of HTML, the part the program's
// own reports use: headings and paragraphs with their alignment, line
// breaks, rules, and tables with proportional columns and optional borders.
// Everything else in the file is skipped.
#pragma once
#include <windows.h>

#include <string>

#include "app/PrintContextText.h"

class CPrintContextHTML : public CPrintContextText {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kMaxColumns = 64;
    static constexpr int kMaxRun = 1023;

    explicit CPrintContextHTML(const wchar_t* htmlPath);
    int RenderPage() override;

    // The code of the tag that starts at text (after '<'), negative for a
    // closing tag; 0 when no known name follows. length: what it consumed.
    static int TagCode(const char* text, int* length);

private:
    bool ReadLine();
    // Text up to the next tag (across lines); the tag's code, 0 at the end of the file.
    int ReadText(std::wstring& text);
    CString GetAttribute(const char* name, const char* defaultValue) const;
    void SkipTag();
    void PutWrappedText(const std::wstring& text, int left, int width, bool cell);
    void Block(int code, int left, int width, bool cell);
    void Table();
    void TableRow();

    CString m_path;
    std::string m_data;     // the whole file
    size_t m_next = 0;      // where the next line starts
    bool m_open = false;
    std::string m_buf;     // the current line
    size_t m_pos = 0;       // read position in it
    int m_printWidth = 0;
    wchar_t m_align = L'L';
    wchar_t m_tableAlign = L'L';
    wchar_t m_rowAlign = L'L';
    int m_border = 0;
    int m_tableWidth = 0;
    int m_rows = 0;
    int m_columns = 0;
    int m_widths[kMaxColumns] = {};
    int m_x0 = 0;
};
