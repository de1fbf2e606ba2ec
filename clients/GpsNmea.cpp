#include "clients/GpsNmea.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace gps {

namespace {

constexpr size_t kShortestReading = 32;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The body of a sentence (the text between "$" and the end of its line)
// without its checksum; false when a given checksum does not match.
bool ChecksummedBody(std::string_view sentence, std::string_view* body) {
    const size_t star = sentence.find('*');
    if (star == std::string_view::npos) {
        *body = sentence;
        return true;
    }
    if (sentence.size() < star + 3) return false;
    const int high = HexDigit(sentence[star + 1]);
    const int low = HexDigit(sentence[star + 2]);
    if (high < 0 || low < 0) return false;
    unsigned sum = 0;
    for (size_t i = 0; i < star; ++i) sum ^= static_cast<unsigned char>(sentence[i]);
    if (sum != static_cast<unsigned>(high * 16 + low)) return false;
    *body = sentence.substr(0, star);
    return true;
}

std::vector<std::string_view> SplitFields(std::string_view body) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = body.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(body.substr(start));
            return fields;
        }
        fields.push_back(body.substr(start, comma - start));
        start = comma + 1;
    }
}

bool Signed(std::string_view field, std::string_view hemisphere, char negative, int32_t* units) {
    if (!NmeaCoordinate(field.data(), field.size(), units)) return false;
    if (hemisphere.size() == 1 && hemisphere[0] == negative) *units = -*units;
    return true;
}

// One sentence (without its "$"): true with the position when it carries a fix.
bool ReadSentence(std::string_view sentence, int32_t* longitude, int32_t* latitude) {
    std::string_view body;
    if (!ChecksummedBody(sentence, &body)) return false;
    const std::vector<std::string_view> f = SplitFields(body);
    size_t lat = 0;
    if (f[0] == "GPGGA") {
        if (f.size() < 7 || f[6].empty() || f[6] == "0") return false;
        lat = 2;
    } else if (f[0] == "GPRMC") {
        if (f.size() < 7 || f[2] != "A") return false;
        lat = 3;
    } else {
        return false;
    }
    int32_t y = 0, x = 0;
    if (!Signed(f[lat], f[lat + 1], 'S', &y) || !Signed(f[lat + 2], f[lat + 3], 'W', &x)) return false;
    if (y > 90 * kUnitsPerDegree || y < -90 * kUnitsPerDegree) return false;
    *latitude = y;
    *longitude = x;
    return true;
}

}  // namespace

bool NmeaCoordinate(const char* field, size_t length, int32_t* units) {
    if (length == 0 || length > 20) return false;
    bool digits = false, point = false;
    for (size_t i = 0; i < length; ++i) {
        const char c = field[i];
        if (c >= '0' && c <= '9') digits = true;
        else if (c == '.' && !point) point = true;
        else return false;
    }
    if (!digits) return false;
    const std::string text(field, length);
    // Degrees and minutes packed as ddmm.mmmm; the receiver's own arithmetic
    // order is kept so that the stored values match what the server expects.
    const double v = std::strtod(text.c_str(), nullptr);
    // No coordinate lies beyond 180 degrees, and minutes stop below 60: such
    // a field is damaged (and would not fit the units).
    if (!(v < 18100)) return false;
    const double x = v / 100;
    const int d = static_cast<int>(x);
    if (v - d * 100.0 >= 60) return false;
    const double degrees = d + (x - d) / 60 * 100;
    if (degrees > 180) return false;
    *units = static_cast<int32_t>(degrees * kUnitsPerDegree);
    return true;
}

bool ScanNmeaBuffer(const char* data, size_t size, int32_t* longitude, int32_t* latitude) {
    if (!data || size < kShortestReading) return false;
    size_t end = size;
    while (end > 0 && data[end - 1] != '\r') --end;
    if (end == 0) return false;
    size_t sentenceEnd = end - 1;  // the last CR
    // A sentence runs from its "$" to the end of its line: text before another
    // "$" on the same line is no whole sentence and is not read.
    bool lineEnds = true;
    for (size_t i = sentenceEnd; i-- > 0;) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            sentenceEnd = i;
            lineEnds = true;
        } else if (c == '$') {
            if (lineEnds && ReadSentence(std::string_view(data + i + 1, sentenceEnd - i - 1), longitude, latitude))
                return true;
            lineEnds = false;
        }
    }
    return false;
}

}  // namespace gps
