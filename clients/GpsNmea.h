// Reading a position out of what an NMEA 0183 receiver sent: the bytes of
// one read, scanned from the end so that the newest usable sentence wins.
#pragma once
#include <cstddef>
#include <cstdint>

namespace gps {

// Positions are kept in 1e-5 degree, truncated towards zero.
inline constexpr int kUnitsPerDegree = 100000;

// A coordinate field "ddmm.mmmm" / "dddmm.mmmm" in 1e-5 degree (north and
// east positive). False when the field is empty or not a plain number, its
// minutes reach 60 or it lies beyond 180 degrees.
bool NmeaCoordinate(const char* field, size_t length, int32_t* units);

// The newest complete sentence that carries a fix: a GPGGA with a fix
// quality other than 0, or a GPRMC with status A, with both coordinates
// present and in range (latitude within 90 degrees), the hemisphere letters
// applied and its checksum (when given) right; a sentence is read only from
// its "$" to its line end, never a part cut off by another "$". Text after the last CR is an unfinished sentence and not read;
// fewer than 32 bytes hold no sentence worth reading. True and both outputs
// set only when such a sentence was found; nothing outside the buffer is read.
bool ScanNmeaBuffer(const char* data, size_t size, int32_t* longitude, int32_t* latitude);

}  // namespace gps
