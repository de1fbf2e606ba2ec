// Print channels: the output end of a text printout. A channel takes the
// bytes of the rendered text file (Windows-1250, CR LF lines, CR FF page
// ends) and puts them on a device. Channels are reached by port: each lists
// the ports it serves, the printer setting "PrinterPort" names one. The only
// channel draws on a Windows printer with a fixed-pitch font.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "foundation/String.h"
#include "platform/ScopedWin.h"

struct AvailablePort_type {
    CString name;   // shown to the user
    CString value;  // what "PrinterPort" stores
    int extra = 0;  // copied, never interpreted
};
using PortList = std::vector<AvailablePort_type>;

class CPrintChannel {
public:
    virtual ~CPrintChannel() = default;
    virtual void SetName(const wchar_t* portName) { m_portName = portName; }
    // Starts a document; the serial and network settings are handed to every
    // channel, whether it uses them or not.
    [[nodiscard]] virtual bool Open(const wchar_t* printer, const wchar_t* baudRate, const wchar_t* ipAddress,
                                    unsigned short ipPort, int twipsPerChar, int twipsPerLine) = 0;
    // Puts out what is left and ends the document.
    virtual void Close() = 0;
    // The count of bytes taken; a count other than length is a failure.
    virtual int Write(const char* bytes, int length) = 0;
    virtual const PortList& GetPorts() = 0;

    CString m_portName;
    int m_twipsPerLine = 0;
    int m_twipsPerChar = 0;
    CString m_lineBuffer;  // text received and not yet put out
};

// Draws the text line by line in the twips mapping, top down, a new page at
// every form feed.
class CPrintChannelPrinter : public CPrintChannel {
public:
    ~CPrintChannelPrinter() override { Close(); }
    bool Open(const wchar_t* printer, const wchar_t* baudRate, const wchar_t* ipAddress, unsigned short ipPort,
              int twipsPerChar, int twipsPerLine) override;
    void Close() override;
    int Write(const char* bytes, int length) override;
    const PortList& GetPorts() override;

    bool IsOpen() const { return m_dc.IsValid(); }

private:
    // Draws the buffer's complete lines; at the end of the document also the rest.
    void DrawLines(bool flushRest);
    void DrawLine(const wchar_t* text, int length);

    ScopedDc m_dc;
    ScopedGdiObject m_font;
    HGDIOBJ m_oldFont = nullptr;
    int m_y = 0;  // twips, 0 at the top of the page, negative downwards
};

class CPrintChannelMgr {
public:
    struct Channel_type {
        PortList ports;
        std::unique_ptr<CPrintChannel> channel;
        bool inUse = false;
    };

    CPrintChannelMgr();
    virtual ~CPrintChannelMgr() = default;
    CPrintChannelMgr(const CPrintChannelMgr&) = delete;
    CPrintChannelMgr& operator=(const CPrintChannelMgr&) = delete;

    // The first channel one of whose ports has exactly this value (case
    // counts), named after it and marked in use; null when none serves it.
    CPrintChannel* AcquireChannel(const wchar_t* portValue);
    // True when the channel is one of the table's (it is free again).
    bool ReleaseChannel(CPrintChannel* channel);
    // The ports of every channel, in table order; refilled at every call.
    const PortList& GetAllPorts();

    std::vector<Channel_type> m_channels;

private:
    PortList m_allPorts;
};
