// The time step of the exchange: the server's local time ('T') becomes the
// device's clock.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "exchange/XchgStepView.h"

// The clock as the server sends it: eight little-endian 16-bit fields in
// SYSTEMTIME order. False (out untouched) unless exactly 16 bytes came.
[[nodiscard]] bool ReadServerTime(const uint8_t* bytes, size_t count, SYSTEMTIME* out);

// Asks the server for its time on a connection of its own and sets the
// clock from it. True when the clock was set; whatever the outcome the run
// goes on with its next step. The transport must have its server and device.
bool SynchronizeTime(CXchgTransport& transport, IXchgStepView& view);
