#include "app/PrintChannel.h"

#include <winspool.h>

#include <cwchar>
#include <string>
#include <vector>

#include "foundation/Cp1250.h"

namespace {

// A printer handle, closed on every path out.
struct PrinterTraits {
    static HANDLE Invalid() { return nullptr; }
    static bool Close(HANDLE h) { return ClosePrinter(h) != FALSE; }
};
using ScopedPrinter = ScopedWinHandle<HANDLE, PrinterTraits>;

}  // namespace

// ---- The GDI printer channel -------------------------------------------------

bool CPrintChannelPrinter::Open(const wchar_t* printer, const wchar_t*, const wchar_t*, unsigned short, int twipsPerChar,
                                int twipsPerLine) {
    Close();
    m_twipsPerChar = twipsPerChar;
    m_twipsPerLine = twipsPerLine;
    ScopedPrinter handle;
    if (!OpenPrinterW(const_cast<wchar_t*>(printer ? printer : L""), handle.Receive(), nullptr)) return false;
    DWORD needed = 0;
    GetPrinterW(handle.Get(), 2, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(handle.Get(), 2, buffer.data(), needed, &needed)) return false;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    m_dc.Reset(CreateDCW(info->pDriverName, info->pPrinterName, info->pPortName, info->pDevMode));
    if (!m_dc) return false;
    HDC dc = m_dc.Get();

    DOCINFOW doc = {};
    doc.cbSize = sizeof(doc);
    doc.lpszDocName = L"Palvor";
    if (StartDocW(dc, &doc) <= 0) {
        m_dc.Reset();
        return false;
    }
    StartPage(dc);
    SetMapMode(dc, MM_TWIPS);
    m_y = 0;
    m_lineBuffer.Empty();
    // Low-resolution printers need wider characters to fill the same columns.
    const bool fine = info->pDevMode && info->pDevMode->dmYResolution >= 96;
    LOGFONTW lf = {};
    lf.lfHeight = twipsPerLine;
    lf.lfWidth = twipsPerChar * (fine ? 93 : 115) / 100;
    lf.lfCharSet = EASTEUROPE_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lstrcpynW(lf.lfFaceName, L"Courier New", LF_FACESIZE);
    m_font.Reset(CreateFontIndirectW(&lf));
    if (m_font) m_oldFont = SelectObject(dc, m_font.Get());
    // A driver that puts another fixed-pitch font in place of Courier New (a
    // PostScript driver has only its own) may ignore the width asked for: its
    // characters would be wider than the grid and the lines run off the
    // paper. The font is then made smaller until a character fits its cell.
    SIZE extent = {};
    if (m_font && lf.lfWidth > 0 && GetTextExtentPoint32W(dc, L"M", 1, &extent) && extent.cx > lf.lfWidth) {
        lf.lfHeight = MulDiv(lf.lfHeight, lf.lfWidth, extent.cx);
        if (HFONT smaller = CreateFontIndirectW(&lf)) {
            SelectObject(dc, smaller);
            m_font.Reset(smaller);
        }
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_BOTTOM | TA_NOUPDATECP);
    return true;
}

void CPrintChannelPrinter::DrawLine(const wchar_t* text, int length) {
    // Every character at its own column of the grid, whatever the font's
    // advance: columns of a table stay under their header on every printer.
    const int bottom = m_y - m_twipsPerLine;
    if (length > 0) {
        std::vector<INT> advances(static_cast<size_t>(length), m_twipsPerChar);
        ExtTextOutW(m_dc.Get(), 0, bottom, 0, nullptr, text, static_cast<UINT>(length), advances.data());
    }
    m_y = bottom;
}

void CPrintChannelPrinter::DrawLines(bool flushRest) {
    for (;;) {
        const wchar_t* text = m_lineBuffer.Text();
        const int lf = m_lineBuffer.FindChar(L'\n');
        const int ff = m_lineBuffer.FindChar(L'\f');
        if (lf < 0) break;
        const bool pageEnd = ff >= 0 && (lf < 0 || ff < lf);
        const int end = pageEnd ? ff : lf;
        // The CR before a line end is part of the end, not of the line.
        int length = end;
        if (length > 0 && text[length - 1] == L'\r') --length;
        DrawLine(text, length);
        if (pageEnd) {
            EndPage(m_dc.Get());
            StartPage(m_dc.Get());
            SetMapMode(m_dc.Get(), MM_TWIPS);
            if (m_font) SelectObject(m_dc.Get(), m_font.Get());
            SetBkMode(m_dc.Get(), TRANSPARENT);
            m_y = 0;
        }
        CString rest(text + end + 1);
        m_lineBuffer = rest;
    }
    // The last piece is drawn whole: the form feed that ends the document's
    // last page must not start an empty one.
    if (flushRest && !m_lineBuffer.IsEmpty()) {
        int length = m_lineBuffer.Length();
        while (length > 0 && (m_lineBuffer[length - 1] == L'\r' || m_lineBuffer[length - 1] == L'\f')) --length;
        DrawLine(m_lineBuffer.Text(), length);
        m_lineBuffer.Empty();
    }
}

int CPrintChannelPrinter::Write(const char* bytes, int length) {
    if (length <= 0 || !bytes) return 0;
    if (m_dc) {
        const std::wstring text = cp1250::Widen(bytes, length);
        m_lineBuffer.AppendText(text.c_str(), static_cast<int>(text.size()));
        DrawLines(false);
    }
    return length;
}

void CPrintChannelPrinter::Close() {
    if (m_dc) {
        DrawLines(true);
        EndPage(m_dc.Get());
        EndDoc(m_dc.Get());
        if (m_oldFont) SelectObject(m_dc.Get(), m_oldFont);
        m_dc.Reset();
    }
    m_oldFont = nullptr;
    m_font.Reset();
    m_lineBuffer.Empty();
}

const PortList& CPrintChannelPrinter::GetPorts() {
    static const PortList ports = [] {
        PortList list(1);
        list[0].name = L"Printer";
        list[0].value = L"Printer";
        return list;
    }();
    return ports;
}

// ---- The channel manager -----------------------------------------------------

CPrintChannelMgr::CPrintChannelMgr() {
    Channel_type entry;
    entry.channel = std::make_unique<CPrintChannelPrinter>();
    for (const AvailablePort_type& p : entry.channel->GetPorts()) {
        AvailablePort_type copy;
        copy.name = p.name;
        copy.value = p.value;
        copy.extra = p.extra;
        entry.ports.push_back(std::move(copy));
    }
    m_channels.push_back(std::move(entry));
}

CPrintChannel* CPrintChannelMgr::AcquireChannel(const wchar_t* portValue) {
    for (Channel_type& entry : m_channels)
        for (const AvailablePort_type& port : entry.ports)
            if (wcscmp(port.value.Text(), portValue ? portValue : L"") == 0) {
                entry.channel->SetName(portValue);
                entry.inUse = true;
                return entry.channel.get();
            }
    return nullptr;
}

bool CPrintChannelMgr::ReleaseChannel(CPrintChannel* channel) {
    for (Channel_type& entry : m_channels)
        if (entry.channel.get() == channel) {
            entry.inUse = false;
            return true;
        }
    return false;
}

const PortList& CPrintChannelMgr::GetAllPorts() {
    m_allPorts.clear();
    for (const Channel_type& entry : m_channels)
        for (const AvailablePort_type& p : entry.ports) {
            AvailablePort_type copy;
            copy.name = p.name;
            copy.value = p.value;
            copy.extra = p.extra;
            m_allPorts.push_back(std::move(copy));
        }
    return m_allPorts;
}
