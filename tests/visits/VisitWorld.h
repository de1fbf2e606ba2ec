// A visit at a client on the sales test database: the visit detail's settings
// in memory, a fed GPS position, scripted message boxes, and the client "K1"
// (Alfa, Hlavní 1, Brno) at 5000000 / 1400000. Today is 17.12.2026.
#pragma once
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "framework/FormSettings.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "visits/FormVisitDetail.h"
#include "visits/VisitStart.h"

// Feeds visitstart a position in place of a receiver. The fix is static because the position
// source is a plain function, so there is one fix for the whole process and two objects at a time
// would disturb each other. Construction clears the fix and installs Read, Set supplies a
// position, and destruction removes the source. Until Set is called, Read returns false and leaves
// its outputs untouched, which is the "no fix" case.
struct FedGps {
    static std::optional<std::pair<int32_t, int32_t>>& Fix() {
        static std::optional<std::pair<int32_t, int32_t>> fix;
        return fix;
    }
    static bool Read(int32_t* lat, int32_t* lon) {
        if (!Fix()) return false;
        *lat = Fix()->first;
        *lon = Fix()->second;
        return true;
    }
    FedGps() {
        Fix().reset();
        visitstart::SetPositionSource(&Read);
    }
    ~FedGps() {
        visitstart::SetPositionSource(nullptr);
        Fix().reset();
    }
    void Set(int32_t lat, int32_t lon) { Fix() = std::make_pair(lat, lon); }
};

struct VisitWorld {
    CMemorySettings store;
    FedGps gps;
    MessageBoxRecorder boxes;
    SalesData data;

    VisitWorld() {
        SetApplicationName(L"Palvor");
        SetFormSettings(&store);
        data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"Name", L"Alfa"}, {"Street", L"Hlavní 1"}, {"City", L"Brno"},
                               {"IDParent", L"H1"}});
        data.Commit();
        // Runs after the commit above, since it has to find the client's row.
        PlaceClient(L"K1", 5000000, 1400000);
    }
    // Stores the client's position.
    void PlaceClient(const wchar_t* id, int32_t lat, int32_t lon) {
        CRecordsetMaster clients(&g_dbfClient);
        // A failed assertion returns from this function only; the calling test goes on.
        ASSERT_TRUE(clients.Find(id, ColumnKey(CDbfClient::kIdClient)));
        clients.GetField(SalesData::ColumnOf(g_dbfClient, "GPS_LAT")).SetInt(lat);
        clients.GetField(SalesData::ColumnOf(g_dbfClient, "GPS_LON")).SetInt(lon);
        ASSERT_TRUE(clients.Update());
        // The row was written through a recordset of its own, so the table is marked here before
        // the commit.
        data.Touch(g_dbfClient);
        data.Commit();
    }
    ~VisitWorld() {
        // The form and the recordsets below are global and outlive this world, so the current
        // visit and any criteria are taken off them for the next test.
        g_formVisitDetail.ForgetVisit();
        SetFormSettings(nullptr);
        for (CRecordsetMaster* rows : {&g_rsVisit, &g_rsJourney}) rows->SetCriteria(-1, nullptr, 0, true);
    }
    void Set(const wchar_t* key, const wchar_t* value) {
        // The path is part of the key, so only a lookup under the visit settings finds the value.
        store.values[CMemorySettings::Key(visitstart::kSettingsPath, key)] = value;
    }
    // Rows of a data file as saved.
    size_t Rows(const wchar_t* file) const { return SalesData::ReadBack(data.File(file)).size(); }
    std::vector<std::vector<std::string>> Read(const wchar_t* file) const { return SalesData::ReadBack(data.File(file)); }
};
