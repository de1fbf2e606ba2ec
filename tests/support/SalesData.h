// A small sales database for the business tests: every catalogue table open
// in a scratch folder, rows written through the program's own table
// definitions (stamped as representative "R1" on the fixture's clock), and
// a commit that saves them so the shared cursors' key slots see them.
//
//     SalesData data;
//     data.Row(g_dbfProduct, {{"IDProduct", L"A"}, {"Flags", L"T"}});
//     data.Commit();
#pragma once
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "foundation/Seams.h"
#include "tables/ClientTables.h"
#include "tables/DocumentTables.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/TableCatalogue.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUser.h"

class SalesData {
public:
    using Values = std::initializer_list<std::pair<const char*, const wchar_t*>>;

    // Today is 17.12.2026 10:00 unless a test sets another day.
    SalesData() : m_user(L"R1", L"U1") {
        Today(17, 12, 2026);
        m_previousClock = seams::Current().localTime;
        seams::Current().localTime = Clock;
        m_previousStamp = g_stampRecord;
        replication::InstallRecordStamping();
        m_login.emplace(&m_user);
        m_open = OpenAllTables((m_dir.Path() + L"\\").c_str());
        EXPECT_TRUE(m_open);
    }
    ~SalesData() {
        for (const CatalogueEntry& entry : g_tableCatalogue) (void)entry.table->DiscardChanges();
        (void)CloseAllTables();
        m_login.reset();
        g_stampRecord = m_previousStamp;
        seams::Current().localTime = m_previousClock;
    }
    SalesData(const SalesData&) = delete;
    SalesData& operator=(const SalesData&) = delete;

    static void Today(int day, int month, int year) {
        Now() = {};
        Now().wDay = static_cast<WORD>(day);
        Now().wMonth = static_cast<WORD>(month);
        Now().wYear = static_cast<WORD>(year);
        Now().wHour = 10;
    }
    // Moves the clock on by ms milliseconds.
    static void AdvanceClock(int ms) {
        FILETIME file = {};
        SystemTimeToFileTime(&Now(), &file);
        ULARGE_INTEGER at = {};
        at.LowPart = file.dwLowDateTime;
        at.HighPart = file.dwHighDateTime;
        at.QuadPart += static_cast<ULONGLONG>(ms) * 10000;
        file.dwLowDateTime = at.LowPart;
        file.dwHighDateTime = at.HighPart;
        FileTimeToSystemTime(&file, &Now());
    }

    // Appends one row; the columns not named keep what the table's trigger and stamping give them.
    // A column named "AID" overrides the owner; a date column takes "d.m.yyyy" with or without a time.
    void Row(CDatabaseFile& table, Values values) {
        CRecordsetMaster rs(&table);
        ASSERT_TRUE(rs.AddNew());
        for (const auto& [name, text] : values) {
            const int column = ColumnOf(table, name);
            ASSERT_GE(column, 0) << name;
            std::wstring value(text);
            // A date column takes a day-first date and time; a day alone means its midnight.
            if (FieldTypeCode(table.InternalType(column)) == FT_DATETIME && !value.empty() && value.find(L':') == std::wstring::npos)
                value += L" 00:00:00";
            rs.GetField(column).SetText(value.c_str());
        }
        ASSERT_TRUE(rs.Update());
        m_touched.insert(&table);
    }

    // A table written to through a recordset of the test's own, to be saved by the next commit.
    void Touch(CDatabaseFile& table) { m_touched.insert(&table); }

    // Shorthands for the rows most tests need.
    void Product(const wchar_t* id, const wchar_t* flags = L"", const wchar_t* unit = L"",
                 const wchar_t* pcsPerUnit = L"") {
        Row(g_dbfProduct, {{"IDProduct", id}, {"Name", id}, {"Flags", flags}, {"IDUnit", unit},
                           {"PcsPerUnit", pcsPerUnit}});
    }
    void Client(const wchar_t* id, const wchar_t* parent = L"", const wchar_t* productList = L"0",
                const wchar_t* globalList = L"0") {
        Row(g_dbfClient, {{"IDClient", id}, {"IDParent", parent}, {"ProductList", productList},
                          {"GlobalList", globalList}});
    }
    void Listing(const wchar_t* client, const wchar_t* product, const wchar_t* number = L"") {
        Row(g_dbfProductList, {{"IDClient", client}, {"IDProduct", product}, {"Number", number}});
    }

    // Saves every table written to since the last commit: the rows reach the files and every
    // recordset of those tables builds its sorted views again on its next lookup.
    void Commit() {
        for (CDatabaseFile* table : m_touched) {
            CRecordsetMaster rs(table);
            EXPECT_EQ(S_OK, rs.SaveTable());
        }
        m_touched.clear();
    }

    const ScratchDir& Dir() const { return m_dir; }
    std::wstring File(const wchar_t* name) const { return m_dir.File(name); }
    bool IsOpen() const { return m_open; }

    // The rows of a saved table file as the independent format reader shows them, one text per
    // field ("[text]" for C and N fields, dates as "yyyy-mm-dd hh:mm:ss", "spaces" for blank bytes).
    static std::vector<std::vector<std::string>> ReadBack(const std::wstring& path) {
        const char* src = std::getenv("PALVOR_TEST_SOURCE");
        std::string out;
        EXPECT_EQ(0, RunHostCommand(std::string("python3 '") + (src ? src : ".") + "/tests/database/dbf_format.py' dump '" +
                                        UnixPathOf(path) + "'",
                                    &out));
        std::vector<std::vector<std::string>> rows;
        size_t at = 0;
        while ((at = out.find("row ", at)) != std::string::npos) {
            const size_t begin = out.find(": ", at) + 2;
            const size_t end = out.find('\n', begin);
            const std::string line = out.substr(begin, end - begin);
            std::vector<std::string> fields;
            for (size_t from = 0;;) {
                const size_t bar = line.find('|', from);
                fields.push_back(line.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
                if (bar == std::string::npos) break;
                from = bar + 1;
            }
            rows.push_back(fields);
            at = end;
        }
        return rows;
    }

    static int ColumnOf(const CDatabaseFile& table, const char* name) {
        const TABLE_DEFINITION* d = table.Definition();
        for (int i = 0; d && i < d->fieldCount; ++i)
            if (std::strcmp(d->layout.descriptors[i].name, name) == 0) return i;
        return -1;
    }

private:
    static SYSTEMTIME& Now() {
        static SYSTEMTIME now{};
        return now;
    }
    static void Clock(SYSTEMTIME* out) { *out = Now(); }

    ScratchDir m_dir;
    TestUser m_user;
    std::optional<CurrentUserGuard> m_login;  // m_user is the current user while the data lives
    seams::LocalTimeFn m_previousClock = nullptr;
    StampRecordFn m_previousStamp = nullptr;
    bool m_open = false;
    std::set<CDatabaseFile*> m_touched;
};
