// The configuration step of the exchange: the server's settings for every
// device and for this device alone ('C'), written under the program's
// registry key. The package (enciphered) holds "FNOC", then sections tagged
// "BOLG" (global: "Global.cfg") or "LCOL" (device: "<device ID>.cfg"), each a
// folder level of the compound layout, and "DNEF". A ".cfg" file is "GFCM"
// and a registry key in the compound layout.
#pragma once
#include <cstdint>
#include <string>

#include "exchange/XchgStepView.h"

class CXchgConfigPackage {
public:
    static constexpr uint32_t kSignature = 0x434F4E46;  // "FNOC"
    static constexpr uint32_t kGlobal = 0x474C4F42;     // "BOLG"
    static constexpr uint32_t kDevice = 0x4C4F434C;     // "LCOL"
    static constexpr uint32_t kEnd = 0x46454E44;        // "DNEF"
    static constexpr uint32_t kFileSignature = 0x4D434647;  // "GFCM"
};

// Receives the configuration package on a connection of its own and applies
// it: the global settings first, then the device's (which win on the same
// name), whatever their order in the package; then the forms whose pages are
// settings are rebuilt and the GPS source reopened. True when a package with
// a valid first word was received and read. The run goes on whatever the
// outcome. The transport must have its server and device.
bool ReceiveConfiguration(CXchgTransport& transport, IXchgStepView& view);

// Applies one ".cfg" file under the program's key; a wrong first word or a
// failed write is shown (owned by owner) and changes nothing. True when written.
bool ApplyConfigurationFile(const std::wstring& path, HWND owner);
