/*
 * Turns a list, read through ICsvSource, into CSV bytes and saves them to a file the user picks.
 * ExportCsv asks for the path and calls WriteCsvFile, which builds the whole content in memory
 * before it touches the disk. The bytes go to a temporary file that then replaces the target, so a
 * failed write leaves an earlier export as it was.
 */
#include "framework/CsvExport.h"

#include "database/FileIo.h"
#include "foundation/AppName.h"
#include "foundation/Cp1250.h"
#include "foundation/FileDialog.h"
#include "foundation/Seams.h"
#include "foundation/WaitCursor.h"
#include "platform/ScopedWin.h"

namespace {

constexpr wchar_t kSeparator = L';';

// Appends the text narrowed to Windows-1250, LF as CR LF.
void AppendNarrow(std::string& out, const wchar_t* text, int length) {
    for (int i = 0; i < length; ++i) {
        if (text[i] == L'\n') out += '\r';
        out += static_cast<char>(cp1250::Narrow(text[i]));
    }
}

void AppendField(std::string& out, const CString& text) {
    const CString field = CsvField(text.Text());
    AppendNarrow(out, field.Text(), field.Length());
}

}  // namespace

// The first pass only looks for a character that forces quoting; the second builds the quoted
// form. So a;b becomes "a;b" and 5" becomes "5""", while plain text and empty text come back
// unquoted. A null text counts as empty.
CString CsvField(const wchar_t* text) {
    if (!text) text = L"";
    bool quote = false;
    for (const wchar_t* p = text; *p; ++p) {
        if (*p == kSeparator || *p == L'"' || *p == L'\r' || *p == L'\n') {
            quote = true;
            break;
        }
    }
    if (!quote) return CString(text);
    CString out;
    out.AppendChar(L'"');
    for (const wchar_t* p = text; *p; ++p) {
        if (*p == L'"') out.AppendChar(L'"');
        out.AppendChar(*p);
    }
    out.AppendChar(L'"');
    return out;
}

std::string BuildCsvBytes(ICsvSource& source) {
    std::string out;
    const int columns = source.CsvColumnCount();
    for (int c = 0; c < columns; ++c) {
        if (c) out += ';';
        AppendField(out, source.CsvCaption(c));
    }
    out += "\r\n";
    const int rows = source.CsvRowCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c) out += ';';
            AppendField(out, source.CsvCellText(r, c));
        }
        out += "\r\n";
    }
    out += "\r\n";
    return out;
}

HRESULT WriteCsvFile(const wchar_t* path, ICsvSource& source) {
    if (!path || !*path) return E_INVALIDARG;
    const std::string bytes = BuildCsvBytes(source);
    // The temporary file sits beside the target, so the final rename stays in the same folder.
    const CString temp = CString::ConcatText(CString(path), L".tmp");
    {
        // The inner block closes the handle before the rename; the file is opened without sharing
        // and could not be moved while open.
        ScopedFile file(
            ::CreateFileW(temp.Text(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return fileio::LastErrorResult();
        if (!fileio::WriteAll(file.Get(), bytes.data(), bytes.size()) || !seams::FlushFile(file.Get())) {
            // Take the error code first, since closing and deleting may overwrite it. The handle
            // must be closed before the delete can succeed.
            const HRESULT hr = fileio::LastErrorResult();
            file.Reset();
            ::DeleteFileW(temp.Text());
            return hr;
        }
    }
    // The whole new file is on disk: it replaces the old one in one rename.
    if (!seams::MoveFileTo(temp.Text(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const HRESULT hr = fileio::LastErrorResult();
        ::DeleteFileW(temp.Text());
        return hr;
    }
    return S_OK;
}

bool ExportCsv(HWND owner, ICsvSource& source) {
    CString path(L"Palvor.csv");
    static const wchar_t kFilter[] = L"Text files (*.csv)\0*.csv\0All files (*.*)\0*.*\0";
    // Cancelling the dialog returns false without a message, the same result as a failed write.
    if (!ChooseSaveFile(owner, path, kFilter)) return false;
    HRESULT hr;
    {
        // The block ends the wait cursor before a message box can appear.
        CWaitCursor wait;
        hr = WriteCsvFile(path.Text(), source);
    }
    if (FAILED(hr)) {
        CString text;
        text.Format(L"Error(%x)open file '%s'", static_cast<unsigned>(hr), path.Text());
        seams::ShowMessageBox(owner, text.Text(), GetApplicationName(), MB_OK);
        return false;
    }
    return true;
}
