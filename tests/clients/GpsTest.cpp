// The position source: sentences of an NMEA receiver read from one serial
// read, the receiver end to end through a serial port of Wine, the Windows
// position service through our stand-in, and the default position.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "clients/GpsManager.h"
#include "clients/GpsNmea.h"
#include "platform/LocationStandIn.h"
#include "tests/clients/NmeaPort.h"

namespace {

// Both sentences give the same place. 4807.038 is 48 degrees 7.038 minutes, or 48.1173 degrees;
// 01131.000 is 11 degrees 31 minutes, or 11.51666... In units of 1/100000 degree the longitude is
// cut to 1151666, and the tests below pin the latitude at 4811729, one under the exact 4811730.
const char kGga[] = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
const char kRmc[] = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";

// A sentence with its checksum computed.
std::string Sentence(const std::string& body) {
    // The checksum is the XOR of the characters between $ and *, both left out, written as two
    // upper-case hex digits.
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // Changes the first occurrence only. The text must contain it: replace throws when find gives
    // npos.
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Latitude and longitude in 1/100000 degree, south and west negative. The latitude comes first
// here, while ScanNmeaBuffer takes the longitude first.
struct Fix {
    bool found;
    int32_t lat;
    int32_t lon;
};

Fix Scan(const std::string& bytes) {
    int32_t lon = 7, lat = 7;
    const bool found = gps::ScanNmeaBuffer(bytes.data(), bytes.size(), &lon, &lat);
    if (!found) {
        // Nothing is written without a fix.
        EXPECT_EQ(7, lon);
        EXPECT_EQ(7, lat);
    }
    return {found, lat, lon};
}

// A sentence counts only when it is complete, has the right checksum and carries a fix; a later
// one that fails is passed over and the earlier valid one stands. The rejected sentences with a
// full position mostly name 50 north 14 east, so taking one would change the result.
TEST(Nmea, BuffersGiveTheNewestValidFix) {
    const std::string southWestGga = Sentence("GPGGA,123519,4807.038,S,01131.000,W,1,08,0.9,545.4,M,46.9,M,,");
    const std::string southWestRmc = Sentence("GPRMC,123519,A,4807.038,S,01131.000,W,022.4,084.4,230394,003.1,W");
    const std::string noFixGga = Sentence("GPGGA,123520,5000.000,N,01400.000,E,0,00,0.9,545.4,M,46.9,M,,");
    const std::string rmcElsewhere = Sentence("GPRMC,123521,A,4800.000,N,01700.000,E,022.4,084.4,230394,003.1,W");
    const std::string voidRmc = Sentence("GPRMC,123522,V,5000.000,N,01400.000,E,022.4,084.4,230394,003.1,W");
    const std::string emptyGga = Sentence("GPGGA,123523,,,,,,08,0.9,545.4,M,46.9,M,,");
    // The extra 0 shifts the digits, so a sum such as *47 would become *047 and no longer match.
    const std::string badSum = Replace(Sentence("GPGGA,123524,5000.000,N,01400.000,E,1,08,0.9,545.4,M,46.9,M,,"), "*", "*0");
    struct Case {
        const char* what;
        std::string bytes;
        Fix expected;
    } cases[] = {
        {"GGA", kGga, {true, 4811729, 1151666}},
        {"RMC", kRmc, {true, 4811729, 1151666}},
        {"GGA south west", southWestGga, {true, -4811729, -1151666}},
        {"RMC south west", southWestRmc, {true, -4811729, -1151666}},
        {"GGA without fix, then RMC", noFixGga + rmcElsewhere, {true, 4800000, 1700000}},
        {"RMC, then an unfinished GGA", rmcElsewhere + "$GPGGA,123519,4807.038,N,01131.000,E,1,08", {true, 4800000, 1700000}},
        {"void RMC after a GGA", std::string(kGga) + voidRmc, {true, 4811729, 1151666}},
        {"only a void RMC", voidRmc, {false, 0, 0}},
        {"empty GGA after a valid one", std::string(kGga) + emptyGga, {true, 4811729, 1151666}},
        {"wrong checksum after a valid one", std::string(kGga) + badSum, {true, 4811729, 1151666}},
        {"only a wrong checksum", badSum, {false, 0, 0}},
        {"shorter than 32 bytes", "$GPGGA,1,4807.038,N,011\r\n", {false, 0, 0}},
        {"no CR at all", Replace(kGga, "\r\n", "\n\n"), {false, 0, 0}},
        {"a $ inside cuts the sentence", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,$X*00\r\n",
         {false, 0, 0}},
        {"a $ inside, then a whole one", std::string(kGga) + "$GPGGA,123519,4807.038,N,01131.000,E,1,08,$X*00\r\n",
         {true, 4811729, 1151666}},
        {"a coordinate beyond 32 bits", Sentence("GPGGA,1,99999999999.9,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
         {false, 0, 0}},
        {"sentences of other receivers", Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1") +
                                             Sentence("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"), {false, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Fix fix = Scan(c.bytes);
        EXPECT_EQ(c.expected.found, fix.found);
        // A failed scan gives back the 7s it started with, so the position is compared only where
        // a fix is both expected and found.
        if (c.expected.found && fix.found) {
            EXPECT_EQ(c.expected.lat, fix.lat);
            EXPECT_EQ(c.expected.lon, fix.lon);
        }
    }
}

// Degrees and minutes are checked apart: 4860.000 is refused although it would come to 49 degrees,
// because minutes must stay below 60. 9000.000 is accepted, while 9000.001, a thousandth of a
// minute further, is not.
TEST(Nmea, CoordinatesOutOfRangeAreRefused) {
    struct Case {
        const char* lat;
        const char* lon;
        bool found;
    } cases[] = {
        {"9000.000", "18000.000", true},   // the poles and the date line are places
        {"9000.001", "01131.000", false},  // beyond the pole
        {"4860.000", "01131.000", false},  // minutes reach 60
        {"4807.038", "18000.001", false},
        {"4807.038", "01160.500", false},
        {"4807.038", "36000.000", false},
        {"99999999999.9", "01131.000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lat) + " " + c.lon);
        EXPECT_EQ(c.found,
                  Scan(Sentence(std::string("GPGGA,1,") + c.lat + ",S," + c.lon + ",W,1,08,0.9,545.4,M,46.9,M,,")).found);
        EXPECT_EQ(c.found,
                  Scan(Sentence(std::string("GPRMC,1,A,") + c.lat + ",N," + c.lon + ",E,022.4,084.4,230394,003.1,W"))
                      .found);
    }
}

// Mutated receiver output (fixed seed), each in a heap block of its own size:
// the scan neither crashes nor reads past it, and a fix it gives lies on the globe.
TEST(Nmea, MutatedSentencesGiveOnlyPlacesOnTheGlobe) {
    const std::string seed = std::string(kGga) + kRmc + Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
    const char pieces[] = "$*,.\r\n0123456789ABCDEFNSEW-";
    uint32_t rng = 0x6E3A;
    // The unsigned arithmetic wraps at 32 bits by definition, so the same sequence of edits comes
    // up in every run and a failing round can be repeated.
    auto next = [&rng] { return rng = rng * 1664525u + 1013904223u; };
    int fixes = 0;
    for (int round = 0; round < 5000; ++round) {
        std::string text = seed;
        // One to six edits. The test for an empty text protects the modulo below from a zero size
        // after erasing.
        for (uint32_t edits = 1 + next() % 6; edits > 0 && !text.empty(); --edits) {
            const size_t at = next() % text.size();
            switch (next() % 4) {
                case 0: text[at] = pieces[next() % (sizeof pieces - 1)]; break;
                case 1: text.insert(at, 1, pieces[next() % (sizeof pieces - 1)]); break;
                case 2: text.erase(at, 1 + next() % 6); break;
                default: text.insert(at, text.substr(at, next() % 30)); break;
            }
        }
        // A string would have a readable zero behind its last character; the vector ends with the
        // text itself.
        std::vector<char> bytes(text.begin(), text.end());
        int32_t lon = 0, lat = 0;
        if (!gps::ScanNmeaBuffer(bytes.data(), bytes.size(), &lon, &lat)) continue;
        ++fixes;
        EXPECT_LE(std::abs(lat), 90 * gps::kUnitsPerDegree) << text;
        EXPECT_LE(std::abs(lon), 180 * gps::kUnitsPerDegree) << text;
    }
    // Without a single fix the two range checks above would never have run.
    EXPECT_GT(fixes, 0);
}

TEST(Nmea, ACutSentenceAtTheEndOfThePageIsNotReadPast) {
    // The 40 bytes end exactly at an inaccessible page: a read past them faults.
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    auto* pages = static_cast<char*>(VirtualAlloc(nullptr, info.dwPageSize * 2, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(nullptr, pages);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + info.dwPageSize, info.dwPageSize, PAGE_NOACCESS, &old));
    // 29 blanks and 11 characters make 40, above the 32 bytes below which a buffer is refused
    // outright, so its length alone does not rule out the cut sentence.
    const std::string bytes = std::string(29, ' ') + "$GPGGA,1,2\r";
    ASSERT_EQ(40u, bytes.size());
    char* at = pages + info.dwPageSize - bytes.size();
    std::memcpy(at, bytes.data(), bytes.size());
    int32_t lon = 7, lat = 7;
    EXPECT_FALSE(gps::ScanNmeaBuffer(at, bytes.size(), &lon, &lat));
    VirtualFree(pages, 0, MEM_RELEASE);
}

// The colon is part of the name: COM3: gives 3, COM3 gives 0. 0 also stands for numbers outside 1
// to 255 and for names that are no serial port.
TEST(Gps, PortNamesNameSerialPortsOneTo255) {
    struct Case {
        const wchar_t* name;
        int port;
    } cases[] = {{L"COM3:", 3}, {L"COM12:", 12}, {L"COM200:", 200}, {L"COM255:", 255}, {L"COM256:", 0},
                 {L"COM0:", 0}, {L"COM3", 0},     {L"Internal GPS", 0}, {L"", 0}};
    for (const Case& c : cases) EXPECT_EQ(c.port, gps::SerialPortNumber(c.name)) << c.name;
}

TEST(Gps, ASerialReceiverGivesItsFixesThroughTheDevice) {
    NmeaPort port({5, 3, 12, 200});
    ASSERT_TRUE(port.Started());
    CGpsDevice device;
    ASSERT_EQ(1, device.Open(CString(L"COM5:")));
    ASSERT_TRUE(port.Send(std::string(kGga) + Sentence("GPRMC,123522,V,5000.000,N,01400.000,E,022.4,084.4,230394,003.1,W")));
    int lon = 0, lat = 0;
    ASSERT_EQ(1, device.GetPosition(&lon, &lat));
    EXPECT_EQ(4811729, lat);
    EXPECT_EQ(1151666, lon);
    ASSERT_TRUE(port.Send(Sentence("GPRMC,123519,A,4807.038,S,01131.000,W,022.4,084.4,230394,003.1,W")));
    ASSERT_EQ(1, device.GetPosition(&lon, &lat));
    EXPECT_EQ(-4811729, lat);
    EXPECT_EQ(-1151666, lon);
    // A receiver that sends nothing usable: no fix, the values stay.
    ASSERT_TRUE(port.Send(Sentence("GPGGA,123523,,,,,0,00,,,M,,M,,") + std::string(20, ' ') + "\r\n"));
    EXPECT_EQ(0, device.GetPosition(&lon, &lat));
    EXPECT_EQ(-4811729, lat);
    device.Close();

    // Every port name of the list opens its own port.
    for (const wchar_t* name : {L"COM3:", L"COM12:", L"COM200:"}) {
        CGpsDevice other;
        EXPECT_EQ(1, other.Open(CString(name))) << name;
        EXPECT_TRUE(other.IsSerial()) << name;
    }
    CGpsDevice missing;
    EXPECT_EQ(0, missing.Open(CString(L"COM77:")));
    EXPECT_EQ(0, missing.Open(CString(L"")));
}

TEST(Gps, TheWindowsPositionServiceAnswersWhatItReports) {
    gps::SetLocationFactory(location::CreateStandIn);
    CGpsDevice device;
    location::SetFeed({REPORT_INITIALIZING, 49.815619, 15.476649, false});
    // Opening succeeds while the service is still initializing; only GetPosition fails, and it
    // leaves the values at 3.
    ASSERT_EQ(1, device.Open(CString(gps::kInternalGps)));
    EXPECT_TRUE(device.IsLocation());
    int lon = 3, lat = 3;
    EXPECT_EQ(0, device.GetPosition(&lon, &lat));  // not running yet
    EXPECT_EQ(3, lat);
    location::SetFeed({REPORT_RUNNING, 49.815619, 15.476649, false});
    ASSERT_EQ(1, device.GetPosition(&lon, &lat));
    // 49.815619 degrees would be 4981561.9 units and is cut, not rounded.
    EXPECT_EQ(4981561, lat);
    EXPECT_EQ(1547664, lon);
    location::SetFeed({REPORT_RUNNING, -33.8688, -70.5, false});
    ASSERT_EQ(1, device.GetPosition(&lon, &lat));
    EXPECT_EQ(-3386880, lat);
    EXPECT_EQ(-7050000, lon);

    location::SetFeed({REPORT_RUNNING, 49.8, 15.4, true});
    CGpsDevice refused;
    EXPECT_EQ(0, refused.Open(CString(L"Internal GPS")));
    EXPECT_FALSE(refused.IsLocation());
    location::SetFeed({});
    gps::SetLocationFactory(nullptr);
}

TEST(Gps, DefaultPositionTakesTheFirstStageThatGivesOne) {
    struct Client {
        int32_t lat, lon;
    };
    // Clients at 0,0 or at longitude 0 are passed over, as is the one too far east. The first two
    // remain: (50 + 49) / 2 is 49.5 north and (14 + 17) / 2 is 15.5 east. Taking in the last one
    // would not move the latitude but would pull the longitude west.
    const std::vector<Client> clients = {{5000000, 1400000}, {4900000, 1700000}, {0, 0},
                                         {4000000, 6000000} /* 60 degrees east: left out */, {4950000, 0}};
    // The inner function holds its own copy of the list, so the lists written inline in the cases
    // below can be walked after the temporary is gone.
    auto walk = [](const std::vector<Client>& list) {
        return [list](const std::function<void(int32_t, int32_t)>& take) {
            for (const Client& c : list) take(c.lat, c.lon);
        };
    };
    // The inputs are the user's own position, two flags, two setting values and the clients. The
    // own position beats the settings 1 and 2; one flag is enough for the settings to be used, and
    // the other value comes out as 0; with neither flag the clients decide, and the country's
    // centre comes last. In the rounding case -7 / 2 gives -3 and -3 / 2 gives -1.
    struct Case {
        const char* what;
        gps::DefaultInputs in;
        int32_t lat, lon;
    } cases[] = {
        {"the user's own", {4800000, 1600000, true, true, 1, 2, walk(clients)}, 4800000, 1600000},
        {"the settings", {0, 0, true, true, 5100000, 1300000, walk(clients)}, 5100000, 1300000},
        {"only one setting", {0, 0, false, true, 0, 1300000, walk(clients)}, 0, 1300000},
        {"the clients' centre", {0, 0, false, false, 0, 0, walk(clients)}, 4950000, 1550000},
        {"the country's centre", {0, 0, false, false, 0, 0, walk({{0, 0}, {4000000, 6500000}})}, 4981561, 1547664},
        {"odd sums round towards zero", {0, 0, false, false, 0, 0, walk({{-3, -1}, {0, 0}, {-4, -2}})}, -3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t lat = 0, lon = 0;
        gps::ChooseDefaultPosition(c.in, &lat, &lon);
        EXPECT_EQ(c.lat, lat);
        EXPECT_EQ(c.lon, lon);
    }
}

}  // namespace
