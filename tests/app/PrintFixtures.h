// What the printing tests share: printer settings kept in memory, the print
// folder in a scratch directory, and a document drawn by a function.
#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/PrintContextText.h"
#include "foundation/Cp1250.h"
#include "framework/FormSettings.h"
#include "tables/DbfConfig.h"
#include "tests/support/TestFiles.h"

namespace printfixtures {

// A printed text as lines, without the line ends and form feeds.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\f')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A printed line without the blanks that pad it to the page width.
inline std::string Trimmed(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// Settings by "path\key", as the settings store would keep them.
class MemorySettings : public IFormSettings {
public:
    std::map<std::wstring, std::wstring> values;

    static std::wstring Key(const wchar_t* path, const wchar_t* key) {
        return std::wstring(path ? path : L"") + L"\\" + (key ? key : L"");
    }
    bool ReadText(const wchar_t* path, const wchar_t* key, CString& out) override {
        auto it = values.find(Key(path, key));
        if (it == values.end()) return false;
        out = it->second.c_str();
        return true;
    }
    bool WriteText(const wchar_t* path, const wchar_t* key, const wchar_t* value) override {
        values[Key(path, key)] = value ? value : L"";
        return true;
    }
    bool ReadInt(const wchar_t* path, const wchar_t* key, int& out) override {
        auto it = values.find(Key(path, key));
        if (it == values.end()) return false;
        out = _wtoi(it->second.c_str());
        return true;
    }
    bool Delete(const wchar_t* path, const wchar_t* key) override { return values.erase(Key(path, key)) > 0; }

    void Printing(const wchar_t* key, const wchar_t* value) { values[Key(L"Printing\\print_context_text", key)] = value; }
    const wchar_t* Find(const wchar_t* key) const {
        auto it = values.find(Key(L"Printing\\print_context_text", key));
        return it == values.end() ? nullptr : it->second.c_str();
    }
    // A full set as the options page leaves it: A4 on the PDF queue, the default margins.
    void FullSet(const wchar_t* printer = L"PDF") {
        Printing(L"Printer", printer);
        Printing(L"PrinterPort", L"Printer");
        Printing(L"PrinterPortName", L"Printer");
        Printing(L"BaudRate", L"9600");
        Printing(L"IPAddress", L"169.254.1.1");
        Printing(L"IPPort", L"9100");
        Printing(L"PrinterPaper", L"A4");
        Printing(L"Margins", L"eb060000a0050000eb060000a0050000");
        Printing(L"Width", L"125");
        Printing(L"Height", L"71");
        Printing(L"Tw2C", L"95");
        Printing(L"Tw2R", L"237");
    }
};

// The print and report folders of the configuration, in a scratch folder.
inline std::wstring g_printDir;
inline CString ConfigFolders(int kind, const wchar_t* defaultText) {
    if (kind == kConfigPrintDir || kind == kConfigReportDir) return CString(g_printDir.c_str());
    return CString(defaultText);
}

// A document drawn by a function of the page number; it continues while the function says so.
class Document : public CPrintContextText {
public:
    using PageFn = std::function<int(Document&)>;
    Document(const wchar_t* name, PageFn page) : CPrintContextText(name), m_pageFn(std::move(page)) {}
    int RenderPage() override { return m_pageFn(*this); }

private:
    PageFn m_pageFn;
};

// The preview of a rendered printout that only counts how often it was shown.
inline int g_previews = 0;
inline HRESULT CountPreview(CPrintContextText*, CFormWnd*) {
    ++g_previews;
    return S_OK;
}

// Windows-1250 bytes of a text file, as a string for comparisons.
inline std::string FileText(const std::wstring& path) {
    const std::vector<unsigned char> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace printfixtures
