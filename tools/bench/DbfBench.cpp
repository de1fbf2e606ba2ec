// Creates a 100,000-row client-like DBF table and times opening it and a full
// scan of its rows, beside SQLite (the sqlite3 shell, on the host) holding the
// same rows, in the same run. Prints both sets of times. Also the
// configuration file's reader on a damaged file: 1 MB of carriage returns
// before the settings, read by the 216 look-ups a start and an exchange make
// (18 kinds, 12 times each); reading is linear in the file's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "database/DatabaseFileDBF.h"
#include "tables/DbfConfig.h"
#include "foundation/Cp1250.h"
#include "tests/support/TestFiles.h"

namespace {

// Seconds from an arbitrary start; only the difference of two calls means anything.
double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

// The order here is the column order of kFields and kTypes, so a column is added to or moved in
// all three. kColumns must stay last, as it is their size.
enum { kRowId, kSyncStat, kIdClient, kIdParent, kName, kStreet, kCity, kZip, kIco, kDic, kPhone, kEmail,
       kDiscount, kLimit, kVisits, kTotal, kCreated, kModified, kActive, kNote, kColumns };

// The fourth value is the column's width in bytes. The binary columns are filled with values of
// just that width: 16, 4, 8 and 7.
const FIELD_DESCRIPTOR kFields[kColumns] = {
    {"ROWID", 'B', {}, 16, 0, {}},    {"SYNCSTAT", 'C', {}, 1, 0, {}},  {"IDClient", 'C', {}, 10, 0, {}},
    {"IDParent", 'C', {}, 10, 0, {}}, {"Name", 'C', {}, 60, 0, {}},     {"Street", 'C', {}, 40, 0, {}},
    {"City", 'C', {}, 30, 0, {}},     {"Zip", 'C', {}, 6, 0, {}},       {"ICO", 'C', {}, 12, 0, {}},
    {"DIC", 'C', {}, 14, 0, {}},      {"Phone", 'C', {}, 20, 0, {}},    {"Email", 'C', {}, 40, 0, {}},
    {"Discount", 'N', {}, 6, 2, {}},  {"Limit", 'N', {}, 12, 2, {}},    {"Visits", 'B', {}, 4, 0, {}},
    {"Total", 'B', {}, 8, 0, {}},     {"Created", 'B', {}, 7, 0, {}},   {"Modified", 'B', {}, 7, 0, {}},
    {"Active", 'N', {}, 1, 0, {}},    {"Note", 'M', {}, 4, 0, {}},
};
const uint16_t kTypes[kColumns] = {FT_GUID, FT_TEXT,  FT_TEXT,  FT_TEXT,  FT_TEXT,     FT_TEXT,     FT_TEXT,
                                   FT_TEXT, FT_TEXT,  FT_TEXT,  FT_TEXT,  FT_TEXT,     FT_MONEY,    FT_MONEY,
                                   FT_INT32, FT_INT64, FT_DATETIME, FT_DATETIME, FT_FLAG, FT_MEMO};

struct Client {
    // Discount and limit are kept as text, so the table and the SQL receive the same digits.
    std::string id, parent, name, street, city, zip, phone, email, discount, limit;
    int32_t visits;
    int64_t total;
};

// Everything derives from i, so runs are alike. Client 1,234 has the id CL0001234, the parent
// CL0000123, the discount 14.34, the limit 2234.00, 139 visits and the total 1,234,000.
Client MakeClient(int i) {
    static const char* const names[] = {"Novák", "Svoboda", "Dvořák", "Černý", "Procházka", "Kučera", "Veselý"};
    static const char* const cities[] = {"Praha", "Brno", "Ostrava", "Plzeň", "Liberec", "Olomouc"};
    Client c;
    char buf[64];
    std::snprintf(buf, sizeof buf, "CL%07d", i);
    c.id = buf;
    std::snprintf(buf, sizeof buf, "CL%07d", i / 10);
    c.parent = buf;
    c.name = std::string(names[i % 7]) + " a syn s.r.o. " + std::to_string(i);
    c.street = "Hlavní " + std::to_string(i % 997 + 1);
    c.city = cities[i % 6];
    c.zip = std::to_string(10000 + i % 89999);
    c.phone = "+420 " + std::to_string(600000000 + i);
    c.email = "klient" + std::to_string(i) + "@example.cz";
    std::snprintf(buf, sizeof buf, "%d.%02d", i % 20, i % 100);
    c.discount = buf;
    std::snprintf(buf, sizeof buf, "%d.00", 1000 + i % 50000);
    c.limit = buf;
    c.visits = i % 365;
    c.total = int64_t(i) * 1000;
    return c;
}

// Writes straight into the row through the pointer LocateField gives. The text is converted to
// Windows-1250 and set against the right edge, with spaces before it.
void Put(CDatabaseFile& t, BYTE* row, int column, const std::string& utf8) {
    const BYTE* data;
    int length;
    ASSERT_TRUE(t.LocateField(column, row, &data, &length));
    // UTF-16 never needs more units than UTF-8 needs bytes, so this size suffices; the call's
    // result then cuts it to the real length. An empty text leaves the field all spaces.
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), int(wide.size())));
    std::string bytes = cp1250::Narrow(wide.c_str(), ptrdiff_t(wide.size()));
    // A text wider than the field loses its beginning, not its end: of 12 bytes in a field of 10
    // the last 10 remain.
    bytes = bytes.substr(bytes.size() > size_t(length) ? bytes.size() - length : 0);
    BYTE* p = const_cast<BYTE*>(data);
    std::memset(p, ' ', length);
    std::memcpy(p + length - bytes.size(), bytes.data(), bytes.size());
}

// The size must be the column's width from kFields; the value is copied as it lies in memory,
// without conversion.
void PutBinary(CDatabaseFile& t, BYTE* row, int column, const void* value, size_t size) {
    const BYTE* data;
    int length;
    ASSERT_TRUE(t.LocateField(column, row, &data, &length));
    std::memcpy(const_cast<BYTE*>(data), value, size);
}

// A quote inside the text is doubled, as SQL requires: O'Neil becomes 'O''Neil'.
std::string SqlText(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// "Run Time: real X" of each statement, in order.
std::vector<double> RunTimes(const std::string& out) {
    std::vector<double> times;
    for (size_t at = out.find("Run Time: real "); at != std::string::npos; at = out.find("Run Time: real ", at + 1))
        times.push_back(std::atof(out.c_str() + at + 15));
    return times;
}

}  // namespace

TEST(Bench, ClientTable100000Rows) {
    const int kRows = 100000;
    ScratchDir dir;
    const std::wstring path = dir.File(L"client.dbf");
    TABLE_DEFINITION def = {kColumns, OPEN_ALWAYS, -1, L"CLI", kTypes, 0, FT_ALIGN_RIGHT, nullptr, {}, 1};
    def.layout.descriptors = kFields;

    std::string sql = "BEGIN;\nCREATE TABLE client (rowid_ BLOB, syncstat TEXT, idclient TEXT, idparent TEXT, "
                      "name TEXT, street TEXT, city TEXT, zip TEXT, ico TEXT, dic TEXT, phone TEXT, email TEXT, "
                      "discount REAL, limit_ REAL, visits INTEGER, total INTEGER, created TEXT, modified TEXT, "
                      "active INTEGER, note TEXT);\n";
    double created = 0;
    {
        // The table lives only in this block, so it is gone before the timed rounds open the file
        // again.
        CDatabaseFileDBF t(&def);
        ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
        double start = Now();
        for (int i = 0; i < kRows; ++i) {
            Client c = MakeClient(i);
            BYTE* row = *t.AppendRecord();
            // The row number is the first part of the id, which makes every id different.
            GUID id = {uint32_t(i), 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
            const BYTE when[7] = {0x07, 0xEA, 12, 17, 10, 11, 12};
            PutBinary(t, row, kRowId, &id, 16);
            Put(t, row, kSyncStat, "N");
            Put(t, row, kIdClient, c.id);
            Put(t, row, kIdParent, c.parent);
            Put(t, row, kName, c.name);
            Put(t, row, kStreet, c.street);
            Put(t, row, kCity, c.city);
            Put(t, row, kZip, c.zip);
            Put(t, row, kPhone, c.phone);
            Put(t, row, kEmail, c.email);
            Put(t, row, kDiscount, c.discount);
            Put(t, row, kLimit, c.limit);
            PutBinary(t, row, kVisits, &c.visits, 4);
            PutBinary(t, row, kTotal, &c.total, 8);
            PutBinary(t, row, kCreated, when, 7);
            PutBinary(t, row, kModified, when, 7);
            Put(t, row, kActive, "1");
            char hex[40];
            std::snprintf(hex, sizeof hex, "X'%08X34127856'", unsigned(i));
            // Discount and limit go in without quotes, as SQL numbers. The two empty texts and the
            // NULL stand for the columns the table's loop leaves unwritten.
            sql += std::string("INSERT INTO client VALUES (") + hex + ",'N'," + SqlText(c.id) + "," +
                   SqlText(c.parent) + "," + SqlText(c.name) + "," + SqlText(c.street) + "," + SqlText(c.city) +
                   "," + SqlText(c.zip) + ",'',''," + SqlText(c.phone) + "," + SqlText(c.email) + "," + c.discount +
                   "," + c.limit + "," + std::to_string(c.visits) + "," + std::to_string(c.total) +
                   ",'2026-12-17 10:11:12','2026-12-17 10:11:12',1,NULL);\n";
        }
        ASSERT_EQ(S_OK, t.Save());
        // Covers making the clients and the SQL text as well as writing and saving the table.
        created = Now() - start;
    }
    sql += "COMMIT;\n";
    // The script is far too long for a command line, so it goes through a file.
    ASSERT_TRUE(WriteFileBytes(dir.File(L"load.sql"), sql.data(), sql.size()));
    const std::string db = "'" + UnixPathOf(dir.File(L"client.sqlite")) + "'";
    ASSERT_EQ(0, RunHostCommand("sqlite3 " + db + " < '" + UnixPathOf(dir.File(L"load.sql")) + "'"));

    // Ours: open (map and check the structure) and a scan reading text, binary and number columns of every row.
    double open = 1e9, scan = 1e9;
    long long check = 0;
    for (int round = 0; round < 3; ++round) {
        // A new object each round, so each one opens the file again.
        CDatabaseFileDBF t(&def);
        double start = Now();
        ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
        open = std::min(open, Now() - start);
        ASSERT_EQ(kRows, t.FileRowCount());
        start = Now();
        long long sum = 0;
        for (int i = 0; i < t.FileRowCount(); ++i) {
            const BYTE* row = t.GetRecordPtr(i, CDatabaseFile::kRowCurrent);
            const BYTE* data;
            int length;
            t.LocateField(kName, row, &data, &length);
            int lead = 0;
            while (lead < length && data[lead] == ' ') ++lead;
            sum += length - lead;
            int32_t visits;
            t.LocateField(kVisits, row, &data, &length);
            // Copied rather than read through an int pointer, as a field may start at any byte of
            // the row.
            std::memcpy(&visits, data, 4);
            sum += visits;
        }
        scan = std::min(scan, Now() - start);
        // Using the sum keeps the compiler from dropping the scan, and it is compared with
        // SQLite's answer below.
        check = sum;
    }

    // SQLite: the first statement reads the schema (the open), the second scans the same columns.
    double sqliteOpen = 1e9, sqliteScan = 1e9;
    std::string answer;
    for (int round = 0; round < 3; ++round) {
        std::string out;
        // Each round starts a new sqlite3 process, so the schema is read anew. The script stands
        // in single quotes inside a printf format, so it must hold no single quote and no percent
        // sign.
        ASSERT_EQ(0, RunHostCommand("printf '.timer on\\nPRAGMA schema_version;\\n"
                                    "SELECT sum(length(name)) + sum(visits) FROM client;\\n' | sqlite3 " + db,
                                    &out));
        std::vector<double> times = RunTimes(out);
        ASSERT_EQ(2u, times.size()) << out;
        sqliteOpen = std::min(sqliteOpen, times[0]);
        sqliteScan = std::min(sqliteScan, times[1]);
        // The output is the schema version, its time, the sum, its time. The sum therefore starts
        // on the line after the first "Run Time".
        size_t first = out.find("Run Time");
        answer = out.substr(out.find('\n', first) + 1);
    }
    // Both read the same rows (name lengths count characters in SQLite, bytes here: ASCII and
    // Windows-1250 Czech letters are one byte each either way).
    EXPECT_EQ(std::to_string(check), answer.substr(0, answer.find('\n')));

    const auto tableSize = ReadFileBytes(path).size();
    std::printf("DBF table of %d rows (%zu bytes): created and saved in %.2f s\n", kRows, tableSize, created);
    std::printf("open:      DBF %8.2f ms   SQLite %8.2f ms\n", open * 1000, sqliteOpen * 1000);
    // A ratio above 1 means that the DBF scan was the faster one.
    std::printf("full scan: DBF %8.2f ms   SQLite %8.2f ms   (ratio SQLite/DBF %.2f)\n", scan * 1000,
                sqliteScan * 1000, sqliteScan / scan);
}

namespace {

TEST(Bench, ConfigurationLookupsInAMegabyteOfBlankLines) {
    ScratchDir dir;
    // Two sizes about ten times apart: with linear reading the times grow about tenfold, with
    // quadratic reading about a hundredfold. They are printed, not checked.
    for (size_t blanks : {size_t(100) * 1024, size_t(1024) * 1024}) {
        std::string text(blanks, '\r');
        // The settings come last, so a reader has to get past all the blank lines to find them.
        text += "DeviceID;DEV001;\r\nSyncDir;C:\\sync\\;\r\nHost;10.0.0.1;\r\n";
        ASSERT_TRUE(WriteFileBytes(dir.File(L"PalvorCfg.txt"), text.data(), text.size()));
        CDbfConfig config;
        const double start = Now();
        ASSERT_EQ(S_OK, config.Open(dir.File(L"PalvorCfg.txt").c_str(), -1));
        const double opened = Now();
        for (int round = 0; round < 12; ++round)
            for (int kind = 0; kind < kConfigKindCount; ++kind) (void)config.GetValue(kind, L"", 1);
        const double looked = Now();
        // Checked outside the timed part: the values must still be found behind the blank lines.
        EXPECT_STREQ(L"DEV001", config.GetValue(kConfigDeviceID, L"", 1));
        EXPECT_STREQ(L"10.0.0.1", config.GetValue(kConfigHost, L"", 1));
        std::printf("%zu blank lines: open %.1f ms, 216 look-ups %.1f ms\n", blanks, (opened - start) * 1000,
                    (looked - opened) * 1000);
        // Closed before the next round writes the same file anew.
        config.Close();
    }
}

}  // namespace
