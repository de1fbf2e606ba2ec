/*
 * Edits the printer, paper, port and margin settings of a print context on one dialog page.
 * PersistSettings moves values between the settings store and the page's fields, ExchangeData
 * between those fields and the controls; margins, port value and page size go straight into the
 * shared context. Picking a printer refills the paper list and sets the twips per line and
 * character from which the page size is worked out. The lists must be filled before
 * ExchangeData(0), because it can only select items that are already there.
 */
#include "app/PrintOptionsPage.h"

#include <winspool.h>

#include "foundation/DX.h"
#include "framework/FormSettings.h"
#include "framework/PropertyFrame.h"
#include "database/SettingValue.h"

DEFINE_CLASS_RECORD_NAMED(CPrintContextText::CPropertyPage, CFormWnd, "CPrintContextText::CPropertyPage");

// ---- Units -------------------------------------------------------------------

namespace printunits {

// An inch is 1440 twips or 25.4 mm, so the default margin of 1771 twips is shown as 31.24 mm or
// 1.23 inch.
CString TwipsToText(int twips, bool metric) {
    CString text;
    FormatFixed(2, 0, metric ? twips * 25.4 / 1440.0 : twips / 1440.0, text);
    return text;
}

// Null or empty text is parsed as an empty string. The text is copied first because ParseDouble is
// handed a writable buffer.
int TextToTwips(const wchar_t* text, bool metric) {
    CString number(text ? text : L"");
    const double value = ParseDouble(number.Buffer() ? number.Buffer() : const_cast<wchar_t*>(L""));
    // A hair above the value, so that a shown 31.24 mm comes back as the 1771 twips it was made from.
    const double twips = metric ? value * 1440.0 / 25.4 : value * 1440.0;
    // The cast cuts toward zero, so a product that floating point leaves just under a whole
    // number, say 1439.9999999, would lose a twip without the nudge. 31.24 mm gives about 1771.09
    // and so 1771 again.
    return static_cast<int>(twips + (twips >= 0 ? 1e-6 : -1e-6));
}

// 14400 / 254 is 1440 / 25.4 in whole numbers; multiplying first keeps the precision. A width of
// 210 mm is 11905 twips, which at 95 twips per character makes 125 characters. A pitch of zero or
// less gives 0 instead of a division by zero.
int PaperWidthChars(int widthMm, int twipsPerChar) {
    return twipsPerChar > 0 ? (widthMm * 14400 / 254) / twipsPerChar : 0;
}

// Height 297 mm is 16837 twips: 71 lines at 237 twips each, or 66 lines at 255. The endless mark
// is tested first, since it would otherwise be converted like a real length.
int PaperHeightLines(int heightMm, int twipsPerLine) {
    if (heightMm == 0xFFFF) return -1;
    return twipsPerLine > 0 ? (heightMm * 14400 / 254) / twipsPerLine : 0;
}

// The limit itself counts as coarse: 96 dpi gives 255 and 148, 97 dpi already gives 237 and 95.
// Paper 210 mm wide then holds 80 characters on a coarse printer and 125 on a fine one.
void TwipsForResolution(int dpi, int* twipsPerLine, int* twipsPerChar) {
    const bool fine = dpi > 96;
    *twipsPerLine = fine ? 237 : 255;
    *twipsPerChar = fine ? 95 : 148;
}

}  // namespace printunits

// ---- The page ------------------------------------------------------------------

namespace {

constexpr unsigned kPageStyle = 0x4090000 | CFormWnd::kStyleRefit;
// Kept as text because the speed is stored and matched as text; a stored speed that is not listed
// falls back to the first item of the combo.
constexpr const wchar_t* kSpeeds[] = {L"9600", L"19200", L"38400", L"57600", L"115200"};

// Returns an empty string when nothing is selected, so an empty field means "no choice" to the
// callers.
CString ComboSelectedText(HWND combo) {
    CString text;
    const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return text;
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR) return text;
    wchar_t* buffer = text.GetBuffer(static_cast<int>(length));
    if (!buffer) return text;
    SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(buffer));
    text.ReleaseBuffer();
    return text;
}

// Selects the item of exactly this text; else, when asked, the first item.
void SelectComboText(HWND combo, const CString& text, bool firstWhenNone) {
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    wchar_t item[260];
    for (int i = 0; i < count; ++i) {
        // Longer items would overrun the buffer, which also has to hold the terminating null; they
        // are passed over and can't be selected here.
        if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) >= 260) continue;
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
        if (wcscmp(item, text.Text()) == 0) {
            SendMessageW(combo, CB_SETCURSEL, i, 0);
            return;
        }
    }
    // Index -1 clears the selection. CB_SETCURSEL sends no CBN_SELCHANGE, so selecting from code
    // does not run the printer change in OnCommand.
    SendMessageW(combo, CB_SETCURSEL, firstWhenNone && count > 0 ? 0 : static_cast<WPARAM>(-1), 0);
}

// Direction 0 shows the value, anything else reads it back. An empty field, or one that is not a
// number, is read as 0.
void ExchangeNumber(HWND page, int id, int& value, int direction) {
    if (direction == 0) {
        SetDlgItemInt(page, id, static_cast<UINT>(value), TRUE);
        return;
    }
    BOOL ok = FALSE;
    const int number = static_cast<int>(GetDlgItemInt(page, id, &ok, TRUE));
    value = ok ? number : 0;
}

}  // namespace

CPrintContextText::CPropertyPage::CPropertyPage() : CFormWnd(kTemplateId, kPageStyle, 0) {
    StampClassRecord();
    m_mode |= kModeNoAccessCheck;
    m_contextName = "print_options_property";
}


// Finds the printer by its exact name in the list and returns the pointer kept as its item data.
// It points into m_printers, so it is good only until FillPrinters runs again. Null means that the
// name is not listed or that the printer has no mode.
const DEVMODEW* CPrintContextText::CPropertyPage::PrinterMode(const wchar_t* printer) {
    HWND list = GetDlgItem(m_hWnd, kIdPrinter);
    const int count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t name[260];
        if (SendMessageW(list, CB_GETLBTEXTLEN, i, 0) >= 260) continue;
        SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
        if (wcscmp(name, printer) == 0)
            return reinterpret_cast<const DEVMODEW*>(SendMessageW(list, CB_GETITEMDATA, i, 0));
    }
    return nullptr;
}

void CPrintContextText::CPropertyPage::FillPrinters() {
    HWND list = GetDlgItem(m_hWnd, kIdPrinter);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD count = 0;
    // The first call has no buffer and only asks for the size in bytes; zero means there are no
    // printers to list.
    EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0) return;
    m_printers.assign(needed, 0);
    if (!EnumPrintersW(flags, nullptr, 2, m_printers.data(), needed, &needed, &count)) {
        m_printers.clear();
        return;
    }
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(m_printers.data());
    for (DWORD i = 0; i < count; ++i) {
        const LRESULT index = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(info[i].pPrinterName));
        // The mode lies inside m_printers, as do the names, so that buffer must stay unchanged for
        // as long as the list is used. The index returned by CB_ADDSTRING is used because a sorted
        // list may place the item elsewhere.
        SendMessageW(list, CB_SETITEMDATA, index, reinterpret_cast<LPARAM>(info[i].pDevMode));
    }
}

void CPrintContextText::CPropertyPage::FillPapers(const wchar_t* printer, const DEVMODEW* mode) {
    HWND list = GetDlgItem(m_hWnd, kIdPaper);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    if (!printer || !*printer) return;
    const int count = DeviceCapabilitiesW(printer, nullptr, DC_PAPERNAMES, nullptr, mode);
    bool formListed = false;
    if (count > 0) {
        std::vector<wchar_t> names(static_cast<size_t>(count) * 64 + 1, 0);
        std::vector<POINT> sizes(static_cast<size_t>(count));
        DeviceCapabilitiesW(printer, nullptr, DC_PAPERNAMES, names.data(), mode);
        DeviceCapabilitiesW(printer, nullptr, DC_PAPERSIZE, reinterpret_cast<wchar_t*>(sizes.data()), mode);
        for (int i = 0; i < count; ++i) {
            wchar_t name[65] = {};
            // The driver gives each name a field of 64 characters, with no terminating null when
            // the name fills it; the 65th character of the zeroed buffer ends the string.
            wcsncpy(name, names.data() + static_cast<size_t>(i) * 64, 64);
            const LRESULT index = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            // DC_PAPERSIZE reports tenths of a millimetre. A paper of 2100 by 2970 is packed as
            // 210 in the high word and 297 in the low word, and ExchangeData unpacks it in the
            // same order.
            const LPARAM data = ((sizes[i].x / 10) << 16) | (sizes[i].y / 10);
            SendMessageW(list, CB_SETITEMDATA, index, data);
            if (mode && wcscmp(name, mode->dmFormName) == 0) formListed = true;
        }
    }
    // The printer's current form may be missing from the driver's list; it is added with the size
    // from the mode, also in tenths of a millimetre, so that it can be chosen.
    if (mode && !formListed && mode->dmFormName[0]) {
        const LRESULT index = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(mode->dmFormName));
        SendMessageW(list, CB_SETITEMDATA, index, ((mode->dmPaperWidth / 10) << 16) | (mode->dmPaperLength / 10));
    }
    // Changes the pitch in the context at once, but the page size and grid margins follow only at
    // the next ExchangeData(1). Without a mode the earlier pitch stays.
    if (m_context && mode) printunits::TwipsForResolution(mode->dmYResolution, &m_context->m_tw2r, &m_context->m_tw2c);
}

INT_PTR CPrintContextText::CPropertyPage::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    m_context = static_cast<CPrintContextText*>(CurrentPageObject());
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    if (HWND group = GetDlgItem(m_hWnd, kIdMarginGroup)) {
        wchar_t format[128] = {};
        GetWindowTextW(group, format, 128);
        CString text;
        // The caption from the dialog template serves as the format into which the unit is put.
        text.Format(format, m_context && m_context->m_metric ? L"mm" : L"inch");
        SetWindowTextW(group, text.Text());
    }
    HWND ports = GetDlgItem(m_hWnd, kIdPort);
    if (m_context) {
        const PortList& list = m_context->m_channels.GetAllPorts();
        for (size_t i = 0; i < list.size(); ++i) {
            const LRESULT index = SendMessageW(ports, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(list[i].name.Text()));
            // The item data is the position in the port list, by which ExchangeData(1) finds the
            // port's value from the chosen name.
            SendMessageW(ports, CB_SETITEMDATA, index, static_cast<LPARAM>(i));
        }
    }
    HWND speeds = GetDlgItem(m_hWnd, kIdSpeed);
    for (const wchar_t* speed : kSpeeds) SendMessageW(speeds, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(speed));
    FillPrinters();
    if (const DEVMODEW* mode = PrinterMode(m_printer.Text())) FillPapers(m_printer.Text(), mode);
    ExchangeData(0);
    return result;
}

LRESULT CPrintContextText::CPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kIdPrinter && HIWORD(wParam) == CBN_SELCHANGE && m_hWnd) {
        // What the user typed elsewhere stays: it is stored before the lists change.
        ExchangeData(1);
        FillPapers(m_printer.Text(), PrinterMode(m_printer.Text()));
        // Puts the selection back after the paper list was rebuilt: the same paper if the new
        // printer has it, else the first one.
        ExchangeData(0);
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

// Direction 0 fills the controls, anything else reads them. Returns 0 without touching anything
// while the window or the context is missing.
int CPrintContextText::CPropertyPage::ExchangeData(int direction) {
    if (!m_hWnd || !m_context) return 0;
    CPrintContextText& c = *m_context;
    HWND port = GetDlgItem(m_hWnd, kIdPort);
    HWND speed = GetDlgItem(m_hWnd, kIdSpeed);
    HWND printer = GetDlgItem(m_hWnd, kIdPrinter);
    HWND paper = GetDlgItem(m_hWnd, kIdPaper);
    static const int kMarginIds[4] = {kIdMarginLeft, kIdMarginTop, kIdMarginRight, kIdMarginBottom};
    if (direction == 0) {
        SelectComboText(port, m_port, true);
        SelectComboText(speed, m_baudRate, true);
        SelectComboText(printer, m_printer, false);
        SelectComboText(paper, m_paper, true);
        SetDlgItemTextW(m_hWnd, kIdIpAddress, m_ipAddress.Text());
        ExchangeNumber(m_hWnd, kIdIpPort, m_ipPort, 0);
        ExchangeNumber(m_hWnd, kIdMaxLines, m_maxLines, 0);
        ExchangeNumber(m_hWnd, kIdCopies, m_copies, 0);
        for (int i = 0; i < 4; ++i)
            SetDlgItemTextW(m_hWnd, kMarginIds[i], printunits::TwipsToText(c.m_marginsTwips[i], c.m_metric).Text());
        return 1;
    }
    m_port = ComboSelectedText(port);
    m_baudRate = ComboSelectedText(speed);
    m_printer = ComboSelectedText(printer);
    m_paper = ComboSelectedText(paper);
    CDX dx(m_hWnd, 1);
    dx.ExchangeText(GetDlgItem(m_hWnd, kIdIpAddress), m_ipAddress);
    ExchangeNumber(m_hWnd, kIdIpPort, m_ipPort, 1);
    ExchangeNumber(m_hWnd, kIdMaxLines, m_maxLines, 1);
    ExchangeNumber(m_hWnd, kIdCopies, m_copies, 1);
    for (int i = 0; i < 4; ++i) {
        wchar_t text[64] = {};
        GetDlgItemTextW(m_hWnd, kMarginIds[i], text, 64);
        c.m_marginsTwips[i] = printunits::TextToTwips(text, c.m_metric);
    }
    const LRESULT portIndex = SendMessageW(port, CB_GETCURSEL, 0, 0);
    if (portIndex != CB_ERR) {
        const size_t which = static_cast<size_t>(SendMessageW(port, CB_GETITEMDATA, portIndex, 0));
        const PortList& ports = c.m_channels.GetAllPorts();
        // The combo shows the port's name, but the context gets its value. With no port selected
        // the context keeps the earlier one.
        if (which < ports.size()) c.m_printerPort = ports[which].value;
    }
    // Needs the margins just read above, since it turns their twips into characters and lines.
    c.ComputeGridMargins();
    // Without a paper the sizes stay as they were: no paper must not make
    // endless paper with an unusable line width.
    const LRESULT paperIndex = SendMessageW(paper, CB_GETCURSEL, 0, 0);
    if (paperIndex != CB_ERR) {
        const unsigned data = static_cast<unsigned>(SendMessageW(paper, CB_GETITEMDATA, paperIndex, 0));
        // Uses the pitch last set by FillPapers. A low word of 0xFFFF makes the height -1, endless
        // paper.
        c.m_height = printunits::PaperHeightLines(static_cast<int>(data & 0xFFFF), c.m_tw2r);
        c.m_width = printunits::PaperWidthChars(static_cast<int>(data >> 16), c.m_tw2c);
    }
    return 1;
}

void CPrintContextText::CPropertyPage::PersistSettings(int direction) {
    // Covers a call that comes before OnInitDialog has set the context.
    if (!m_context) m_context = static_cast<CPrintContextText*>(CurrentPageObject());
    if (!m_context) return;
    CString* full = m_context->GetSettingsPath();
    const CString path = CStringFromRegistryPath(full ? full->Text() : nullptr);
    IFormSettings& settings = FormSettings();
    if (direction == 1) {
        m_context->ExchangeSettings(1);
        (void)settings.WriteText(path.Text(), L"PrinterPortName", m_port.Text());
        (void)settings.WriteText(path.Text(), L"BaudRate", m_baudRate.Text());
        (void)settings.WriteText(path.Text(), L"Printer", m_printer.Text());
        (void)settings.WriteText(path.Text(), L"PrinterPaper", m_paper.Text());
        (void)settings.WriteText(path.Text(), L"IPAddress", m_ipAddress.Text());
        const int numbers[3] = {m_ipPort, m_maxLines, m_copies};
        const wchar_t* const keys[3] = {L"IPPort", L"MaxLines", L"Copies"};
        for (int i = 0; i < 3; ++i) {
            // Enough for the longest int, "-2147483648", with its terminating null.
            wchar_t text[16];
            wsprintfW(text, L"%d", numbers[i]);
            (void)settings.WriteText(path.Text(), keys[i], text);
        }
        return;
    }
    m_context->ExchangeSettings(0);
    // A missing setting resets its field, so nothing from an earlier load stays behind: texts
    // become empty and numbers 0.
    if (!settings.ReadText(path.Text(), L"PrinterPortName", m_port)) m_port = L"";
    if (!settings.ReadText(path.Text(), L"BaudRate", m_baudRate)) m_baudRate = L"";
    if (!settings.ReadText(path.Text(), L"Printer", m_printer)) m_printer = L"";
    if (!settings.ReadText(path.Text(), L"PrinterPaper", m_paper)) m_paper = L"";
    if (!settings.ReadText(path.Text(), L"IPAddress", m_ipAddress)) m_ipAddress = L"";
    if (!settings.ReadInt(path.Text(), L"IPPort", m_ipPort)) m_ipPort = 0;
    if (!settings.ReadInt(path.Text(), L"MaxLines", m_maxLines)) m_maxLines = 0;
    if (!settings.ReadInt(path.Text(), L"Copies", m_copies)) m_copies = 0;
    // A missing or zero count means one copy.
    if (m_copies == 0) m_copies = 1;
}
