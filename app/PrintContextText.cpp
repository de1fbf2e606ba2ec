/*
 * Builds text pages in a grid of characters, writes them to a text file and then sends that file
 * to a print channel or shows it in a preview. Print and Preview first make sure that settings
 * exist and load them; RenderToFile then calls RenderPage once per page and writes the grid after
 * each call. A document draws through PutText and the line functions, which end in PutChar, where
 * the margins are enforced. m_line and m_page carry the position between the page loop and the
 * document. SendFile works from the finished file alone, so an existing file can be printed again
 * without rendering.
 */
#include "app/PrintContextText.h"

#include <algorithm>
#include <climits>

#include "app/PrintOptionsPage.h"
#include "app/PrintPreview.h"
#include "app/PrintRsContext.h"
#include "database/SettingValue.h"
#include "foundation/Archive.h"
#include "foundation/FileUtil.h"
#include "framework/App.h"
#include "framework/ColumnManagerPage.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "resources/FrameworkIds.h"
#include "resources/GridIds.h"
#include "resources/PrintingIds.h"
#include "tables/DbfConfig.h"

DEFINE_CLASS_RECORD(CPrintContextText, CObject);

// While this is null, PrintConfigValue answers with the caller's default.
PrintConfigLookup g_pfnPrintConfigValue = nullptr;
// While this is null, Preview runs CFormPreview itself.
PrintPreviewRunner g_pfnRunPrintPreview = nullptr;

CString PrintConfigValue(int configKind, const wchar_t* defaultText) {
    if (g_pfnPrintConfigValue) return g_pfnPrintConfigValue(configKind, defaultText);
    return CString(defaultText ? defaultText : L"");
}

// Gives the fallback when no error code is set, so a failure is not turned into success. Call it
// before anything else that may change the thread's last error.
HRESULT LastErrorResult(HRESULT fallback) {
    const DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : fallback;
}

namespace {

// The link-local address written back when none is stored; no channel reads it.
constexpr wchar_t kDefaultIpAddress[] = L"169.254.1.1";
constexpr int kDefaultIpPort = 9100;

// The default behind s_runOptions; EnsureSettings goes on only when the result is IDOK.
INT_PTR RunOptionsFrame(CPrintContextText* context, CFormWnd* parent) { return ShowProperties(parent, context, 0); }

// Windows messages waiting now, so that the progress window's Cancel works between pages.
void PumpWaitingMessages() {
    if (g_pApp) {
        g_pApp->PumpMessages();
        return;
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        // The active dialog gets the first look at a message, so its keyboard handling works; what
        // it takes must not be dispatched a second time.
        if (!g_activeDialog || !IsDialogMessageW(g_activeDialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

}  // namespace

CPrintContextText::OptionsRunner CPrintContextText::s_runOptions = &RunOptionsFrame;

CPrintContextText::CPrintContextText(const wchar_t* documentName)
    : IContext("print_context_text"), m_documentName(documentName ? documentName : L""), m_progress(IDD_PROGRESS) {
    StampClassRecord();
    m_table = std::make_unique<CPrintRsContext>(this);
    wchar_t measure[4] = {};
    // The locale value "0" means metric. If the call fails, m_metric stays as it was.
    if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IMEASURE, measure, 4) > 0) m_metric = measure[0] == L'0';
    ComputeGridMargins();
}

// The table is detached from its sources before the members are destroyed.
CPrintContextText::~CPrintContextText() {
    if (m_table) (void)m_table->Attach(nullptr, nullptr, nullptr);
    m_progress.Close();
}

// ---- Document hooks ------------------------------------------------------------

void CPrintContextText::BeginRowDetails(CRecordset*) {}
int CPrintContextText::PrintRowDetails() { return 0; }
int CPrintContextText::GetSortFlags() { return 0; }

// The table supplies the text unless a document overrides this; without a table the cell shows
// "N/A".
CString* CPrintContextText::GetCellText(CRecordset* row, CColumnManager* columns, int position) {
    return m_table ? m_table->DefaultCellText(row, columns, position) : NewTempStringCopy(L"N/A");
}

CString* CPrintContextText::GetSettingsPath() { return BuildRegistryPath("Printing"); }

// Puts this object's own pages first and lets the base class add its entries behind them, hence
// out + count. With out null the pages are just counted. The columns page appears only when the
// table's columns have a descriptor.
int CPrintContextText::EnumDependents(int kind, void** out, int extra) {
    if (kind != kPropertyPages) return IDependentObjects::EnumDependents(kind, out, extra);
    int count = 0;
    PageDescriptor* options = NextPageDescriptor();
    *options = PageDescriptor{0, IDS_PRINT_OPTIONS_PAGE, &NewPropertyPage<CPropertyPage>, this, 0};
    if (out) out[count] = options;
    ++count;
    if (m_table && m_table->m_columns.m_descriptor) {
        PageDescriptor* columns = NextPageDescriptor();
        *columns = PageDescriptor{0, IDS_COLUMNS_PAGE, &CColumnManager::CPropertyPage::NewPrintPage,
                                  &m_table->m_columns, 0};
        if (out) out[count] = columns;
        ++count;
    }
    return count + IDependentObjects::EnumDependents(kind, out ? out + count : nullptr, extra);
}

// ---- Settings ------------------------------------------------------------------

namespace {

CString SettingsPathOf(IContext& context) {
    CString* full = context.GetSettingsPath();
    return CStringFromRegistryPath(full ? full->Text() : nullptr);
}

// The default is used when the key cannot be read; nothing is written back here.
void ReadText(const CString& path, const wchar_t* key, CString& out, const wchar_t* defaultText) {
    if (!FormSettings().ReadText(path.Text(), key, out)) out = defaultText;
}

int ReadInt(const CString& path, const wchar_t* key, int defaultValue) {
    int value = 0;
    return FormSettings().ReadInt(path.Text(), key, value) ? value : defaultValue;
}

// Numbers are stored as text. The longest, "-2147483648", takes 11 characters and the NUL, so 16
// are enough.
void WriteInt(const CString& path, const wchar_t* key, int value) {
    wchar_t text[16];
    wsprintfW(text, L"%d", value);
    (void)FormSettings().WriteText(path.Text(), key, text);
}

}  // namespace

// Turns the margins from twips into whole columns and rows, rounding down: 1000 twips at 144 per
// column give 6. The order is left, top, right, bottom. If a cell size is zero or negative, the
// old grid margins stay and no division takes place.
void CPrintContextText::ComputeGridMargins() {
    if (m_tw2c <= 0 || m_tw2r <= 0) return;
    m_leftMargin = m_marginsTwips[0] / m_tw2c;
    m_topMargin = m_marginsTwips[1] / m_tw2r;
    m_rightMargin = m_marginsTwips[2] / m_tw2c;
    m_bottomMargin = m_marginsTwips[3] / m_tw2r;
}

// Loads when store is 0 and saves otherwise. Printer and Copies are loaded here but not saved.
void CPrintContextText::ExchangeSettings(int store) {
    const CString path = SettingsPathOf(*this);
    IFormSettings& settings = FormSettings();
    if (store == 0) {
        ReadText(path, L"Printer", m_printer, L"");
        ReadText(path, L"PrinterPort", m_printerPort, L"");
        ReadText(path, L"BaudRate", m_baudRate, L"9600");
        // A missing address, like the port below, is written back at once, because HasSettings
        // asks for both keys.
        if (!settings.ReadText(path.Text(), L"IPAddress", m_ipAddress)) {
            m_ipAddress = kDefaultIpAddress;
            (void)settings.WriteText(path.Text(), L"IPAddress", kDefaultIpAddress);
        }
        if (!settings.ReadInt(path.Text(), L"IPPort", m_ipPort)) {
            m_ipPort = kDefaultIpPort;
            WriteInt(path, L"IPPort", kDefaultIpPort);
        }
        m_maxLines = ReadInt(path, L"MaxLines", 0);
        m_copies = ReadInt(path, L"Copies", 1);
        m_width = ReadInt(path, L"Width", kDefaultWidth);
        m_height = ReadInt(path, L"Height", kDefaultHeight);
        // A stored 0 would let nothing be drawn and never end a page.
        if (m_height == 0) m_height = kDefaultHeight;
        m_tw2r = ReadInt(path, L"Tw2R", kDefaultTw2R);
        m_tw2c = ReadInt(path, L"Tw2C", kDefaultTw2C);
        ReadText(path, L"InitString", m_initString, L"");
        // The defaults go in first, so they remain when the stored text is missing or does not
        // give exactly 16 bytes.
        std::copy(std::begin(kDefaultMargins), std::end(kDefaultMargins), m_marginsTwips);
        CString margins;
        if (settings.ReadText(path.Text(), L"Margins", margins)) {
            // Four 32-bit numbers, lowest byte first: the bytes A0 05 00 00 give 0x05A0, which is
            // 1440 twips.
            unsigned char bytes[16] = {};
            if (HexTextToBytes(margins.Text(), bytes, 16) == 16)
                for (int i = 0; i < 4; ++i)
                    m_marginsTwips[i] = static_cast<int>(bytes[4 * i] | (bytes[4 * i + 1] << 8) | (bytes[4 * i + 2] << 16) |
                                                         (static_cast<unsigned>(bytes[4 * i + 3]) << 24));
        }
        ReadText(path, L"EMailAccount", m_emailAccount, L"");
        // Has to come after both the cell sizes and the margins in twips have been read, as it
        // divides one by the other.
        ComputeGridMargins();
        return;
    }
    (void)settings.WriteText(path.Text(), L"PrinterPort", m_printerPort.Text());
    (void)settings.WriteText(path.Text(), L"BaudRate", m_baudRate.Text());
    (void)settings.WriteText(path.Text(), L"IPAddress", m_ipAddress.Text());
    WriteInt(path, L"IPPort", m_ipPort);
    WriteInt(path, L"MaxLines", m_maxLines);
    WriteInt(path, L"Width", m_width);
    WriteInt(path, L"Height", m_height);
    WriteInt(path, L"Tw2R", m_tw2r);
    WriteInt(path, L"Tw2C", m_tw2c);
    (void)settings.WriteText(path.Text(), L"InitString", m_initString.Text());
    // The same byte order as in loading. The cast to unsigned makes the shift well defined for a
    // negative margin too.
    unsigned char bytes[16];
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<unsigned char>(static_cast<unsigned>(m_marginsTwips[i]) >> (8 * b));
    (void)settings.WriteText(path.Text(), L"Margins", BytesToHexText(bytes, 16).Text());
    (void)settings.WriteText(path.Text(), L"EMailAccount", m_emailAccount.Text());
}

// One missing key is enough for false, and EnsureSettings then shows the options. The number
// settings are read as text here, which is how WriteInt stores them.
bool CPrintContextText::HasSettings() {
    static const wchar_t* const kKeys[] = {L"Printer", L"PrinterPort", L"PrinterPortName", L"BaudRate",
                                           L"IPAddress", L"IPPort", L"PrinterPaper", L"Margins",
                                           L"Width", L"Height", L"Tw2C", L"Tw2R"};
    const CString path = SettingsPathOf(*this);
    CString value;
    for (const wchar_t* key : kKeys)
        if (!FormSettings().ReadText(path.Text(), key, value)) return false;
    return true;
}

// A text stored under "Printing" takes precedence over the resource; with a null key the resource
// is used directly.
CString CPrintContextText::GetPrintingText(UINT id, const wchar_t* key) {
    CString text;
    if (key && FormSettings().ReadText(L"Printing", key, text)) return text;
    text.LoadResourceText(g_hInstance, id);
    return text;
}

// Built from the folder and the document name: folder C:\Out and name print_html give
// C:\Out\print_html.txt. Documents of the same name share one file. A folder that cannot be
// created is not reported here; opening the file then fails.
CString CPrintContextText::GetTextFilePath() {
    CString folder = PrintConfigValue(kConfigPrintDir, L"\\");
    (void)EnsureFolderExists(folder.Text(), nullptr, 0);
    if (folder.IsEmpty() || folder[folder.Length() - 1] != L'\\') folder.AppendChar(L'\\');
    folder.AppendText(m_documentName);
    folder.AppendText(L".txt");
    return folder;
}

// ---- The page grid -------------------------------------------------------------

bool CPrintContextText::PutChar(int line, int column, wchar_t ch) {
    if (column < m_leftMargin || column >= m_width - m_rightMargin || line < m_topMargin) return false;
    if (m_height >= 0 && line >= m_height - m_bottomMargin) return false;
    // Line and page ends inside the text would upset the line and page structure of the output
    // file.
    if (ch == L'\t' || ch == L'\n' || ch == L'\f' || ch == L'\r') ch = L' ';
    if (static_cast<size_t>(line) >= m_lines.size()) m_lines.resize(static_cast<size_t>(line) + 1);
    std::wstring& text = m_lines[static_cast<size_t>(line)];
    if (static_cast<size_t>(column) >= text.size()) text.resize(static_cast<size_t>(column) + 1, L' ');
    text[static_cast<size_t>(column)] = ch;
    // Right less than left marks an unused page, so the first character sets the rectangle and
    // later ones widen it. Its edges are inclusive.
    if (m_used.right < m_used.left) {
        m_used = {column, line, column, line};
    } else {
        m_used.left = std::min<LONG>(m_used.left, column);
        m_used.right = std::max<LONG>(m_used.right, column);
        m_used.top = std::min<LONG>(m_used.top, line);
        m_used.bottom = std::max<LONG>(m_used.bottom, line);
    }
    return true;
}

void CPrintContextText::ClearPage() {
    m_lines.clear();
    m_used = {0, 0, -1, -1};
}

// Returns 0 if any character was refused by PutChar; characters cut off at the field's right end
// do not count. A negative width means the text's own length, without alignment. In a field of 10,
// a text of 4 starts 3 columns in when centred and 6 when right aligned.
int CPrintContextText::PutText(const wchar_t* text, int line, int column, int width, wchar_t alignment) {
    int length = text ? lstrlenW(text) : 0;
    if (length == 0) return 1;
    int start = column;
    if (width < 0) {
        width = length;
    } else if (alignment == L'C') {
        start = column + (width - length) / 2;
    } else if (alignment == L'R') {
        if (length <= width) {
            start = column + width - length;
        } else {
            // Right-aligned text that is too long keeps its end: "12345" in a width of 4 prints
            // "2345".
            text += length - width;
            length = width;
        }
    }
    int result = 1;
    for (int i = 0; i < length; ++i) {
        const int position = start + i;
        if (position >= column + width) continue;
        if (!PutChar(line, position, text[i])) result = 0;
    }
    return result;
}

// The last column is included. Drawing goes on after a refused place, so the part inside the
// margins still appears.
int CPrintContextText::DrawHLine(int line, int firstColumn, int lastColumn) {
    int result = 1;
    for (int c = firstColumn; c <= lastColumn; ++c)
        if (!PutChar(line, c, L'-')) result = 0;
    return result;
}

int CPrintContextText::DrawVLine(int column, int firstLine, int lastLine) {
    int result = 1;
    for (int l = firstLine; l <= lastLine; ++l)
        if (!PutChar(l, column, L'|')) result = 0;
    return result;
}

// The last line is included, the end column is not.
int CPrintContextText::FillBox(int firstLine, int lastLine, int firstColumn, int endColumn) {
    int result = 1;
    for (int l = firstLine; l <= lastLine; ++l)
        for (int c = firstColumn; c < endColumn; ++c)
            if (!PutChar(l, c, L'*')) result = 0;
    return result;
}

void CPrintContextText::PrintPageFooter(int line, const wchar_t* text) {
    if (line < 0) line = m_height - m_bottomMargin - 2;
    const int width = m_width - m_rightMargin - m_leftMargin;
    if (text && *text) {
        CString plain(text);
        plain.RemoveDiacritics();
        PutText(plain.Text(), line, m_leftMargin, width, L'L');
    }
    // Drawn after the text, so the page number wins where the two overlap.
    CString page = GetPrintingText(IDS_PRINT_PAGE, L"Page");
    CString formatted;
    formatted.Format(page.Text(), m_page);
    PutText(formatted.Text(), line, m_leftMargin, width, L'R');
}

// Tells whether the page would be full n lines further on. Without a positive height it never is.
bool CPrintContextText::IsPageFull(int n) const {
    return m_height > 0 && m_line + n >= m_height - m_bottomMargin - 3;
}

// ---- Rendering -----------------------------------------------------------------

HRESULT CPrintContextText::WritePage(CArchive& file) {
    int count = m_height >= 1 ? m_height : static_cast<int>(m_used.bottom) + 1;
    if (m_height < 1 && m_used.right < m_used.left) count = 0;
    std::wstring page;
    for (int line = 0; line < count; ++line) {
        if (static_cast<size_t>(line) < m_lines.size()) page += m_lines[static_cast<size_t>(line)];
        page += L"\r\n";
    }
    for (int i = 0; i < m_bottomMargin; ++i) page += L"\r\n";
    if (m_height >= 0) page += L"\r\f";
    return file.WriteText(page.c_str(), static_cast<int>(page.size()));
}

// Returns 0 when complete, 1 when the user cancelled, or a failure code. The file is created anew
// each time. At least one page is written, even if the document draws nothing.
HRESULT CPrintContextText::RenderToFile(CFormWnd* parent) {
    if (m_table) m_table->Sort(GetSortFlags());
    const CString path = GetTextFilePath();
    CArchive file;
    const HRESULT opened = file.Open(GENERIC_WRITE, path.Text(), CREATE_ALWAYS);
    if (FAILED(opened)) return opened;
    // Set through the pointer given to the progress window, so that window must be closed before
    // this function returns.
    int cancel = 0;
    m_progress.Open(parent, &cancel);
    m_page = 0;
    int more = 0;
    do {
        // Counted before RenderPage, so a document sees 1 on its first page and can reset itself
        // there.
        ++m_page;
        ClearPage();
        m_line = m_topMargin;
        more = RenderPage();
        (void)WritePage(file);  // a failed write is kept by the file and reported below
        PumpWaitingMessages();
    } while (more && !cancel);
    const HRESULT written = file.Result();
    file.Close();
    m_progress.Close();
    // A partial text file must not pass for a complete one.
    if (FAILED(written)) return written;
    return cancel ? 1 : 0;
}

// The options appear only when a setting is missing. The settings are loaded afterwards in either
// case, so values just entered take effect.
bool CPrintContextText::EnsureSettings(CFormWnd* parent) {
    if (!HasSettings() && s_runOptions(this, parent) != IDOK) return false;
    ExchangeSettings(0);
    return true;
}

// With reuse, a text file that exists is sent as it is; its presence is checked, not its age or
// content.
HRESULT CPrintContextText::Print(CFormWnd* parent, bool reuse) {
    if (!EnsureSettings(parent)) return E_ABORT;
    const CString path = GetTextFilePath();
    if (!(reuse && GetFileAttributesW(path.Text()) != INVALID_FILE_ATTRIBUTES)) {
        const HRESULT rendered = RenderToFile(parent);
        if (FAILED(rendered)) return rendered;
        // A document the user stopped is not printed half.
        if (rendered == 1) return E_ABORT;
    }
    return SendFile(parent);
}

HRESULT CPrintContextText::SendFile(CFormWnd* parent) {
    CArchive file;
    const HRESULT opened = file.Open(0, GetTextFilePath().Text(), OPEN_EXISTING);
    if (FAILED(opened)) return opened;
    // Clears an older error, so that LastErrorResult does not report it as the reason for a
    // failure here.
    SetLastError(0);
    CPrintChannel* channel = m_channels.AcquireChannel(m_printerPort.Text());
    if (!channel) return LastErrorResult(HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME));
    if (!channel->Open(m_printer.Text(), m_baudRate.Text(), m_ipAddress.Text(), static_cast<unsigned short>(m_ipPort),
                       m_tw2c, m_tw2r)) {
        // The error is taken before Close, which may change it.
        const HRESULT failure = LastErrorResult(HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME));
        channel->Close();
        (void)m_channels.ReleaseChannel(channel);
        return failure;
    }
    CString init(m_initString);
    const int initLength = init.Length();
    const char* initBytes = init.ToAnsiInPlace();
    // The range below and the copy loop both need at least one copy.
    if (m_copies < 1) m_copies = 1;

    int cancel = 0;
    m_progress.Open(parent, &cancel);
    const uint64_t size = file.Size();
    m_progress.SetRange(0, static_cast<int>(size * static_cast<uint64_t>(m_copies) / 33));
    const char* data = reinterpret_cast<const char*>(file.Data());
    int pieces = 0;
    HRESULT result = S_OK;
    // The whole file is sent once per copy, with the init string ahead of each. A write that takes
    // fewer bytes than given counts as a failure.
    for (int copy = 0; copy < m_copies && !cancel && result == S_OK; ++copy) {
        if (channel->Write(initBytes, initLength) != initLength) {
            result = LastErrorResult();
            break;
        }
        for (uint64_t at = 0; at < size && !cancel; at += kSendPiece) {
            const int piece = static_cast<int>(std::min<uint64_t>(kSendPiece, size - at));
            if (channel->Write(data + at, piece) != piece) {
                result = LastErrorResult();
                // Leaves the inner loop; the outer one then ends because result is no longer S_OK.
                break;
            }
            m_progress.SetPos(++pieces);
        }
    }
    // The init string goes out once more at the end, also after a cancel, but not after a failed
    // write.
    if (result == S_OK) (void)channel->Write(initBytes, initLength);
    m_progress.Close();
    // The document is ended before the channel is released, so whoever acquires it next does not
    // find it open.
    channel->Close();
    (void)m_channels.ReleaseChannel(channel);
    // A write error takes precedence over a cancel.
    if (result == S_OK && cancel) return E_ABORT;
    return result;
}

// Renders afresh each time, unlike Print with reuse. A cancelled rendering returns 1 and shows no
// preview.
HRESULT CPrintContextText::Preview(CFormWnd* parent) {
    if (!EnsureSettings(parent)) return E_ABORT;
    const HRESULT rendered = RenderToFile(parent);
    if (rendered != 0) return rendered;
    if (g_pfnRunPrintPreview) {
        (void)g_pfnRunPrintPreview(this, parent);
        return 0;
    }
    CFormPreview preview(this);
    (void)preview.Run(parent);
    return 0;
}
