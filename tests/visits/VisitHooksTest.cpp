// The record hooks of the visit, research definition and research result tables
// on the sales test database: the start of a new visit, what a deleted visit
// takes with it (its open orders with their lines), the refused delete of a
// visit that rows refer to, and the research hooks that keep definitions and
// results in step with the server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Seams.h"
#include "tables/DocumentTables.h"
#include "tables/MarketingTables.h"
#include "tables/OrderTables.h"
#include "tests/visits/PlanFixture.h"

namespace {

// The clock seam takes a plain function, which can't capture anything, so the time it reports
// lives here. Tests change g_now to let time pass between two writes.
SYSTEMTIME g_now;
void Clock(SYSTEMTIME* out) { *out = g_now; }

class VisitHooks : public ::testing::Test, public PlanFixture {
protected:
    void SetUp() override {
        // SYSTEMTIME puts the weekday before the day: 4 is Thursday and 17 is the day of December,
        // followed by 10:00:00. SetUp runs before each test, so seconds changed by one test don't
        // reach the next.
        g_now = SYSTEMTIME{2026, 12, 4, 17, 10, 0, 0, 0};
        seams::Current().localTime = Clock;  // the sales data puts its own clock back when it goes
    }

    // A column's texts of the rows whose column (by name) holds the value, in table order.
    static std::vector<std::wstring> Texts(CDatabaseFile& table, const char* column, const std::wstring& value,
                                           const char* shown) {
        // Both columns are looked up by name in the table itself. The result keeps table order and
        // duplicates, so callers can compare whole lists or just count; an empty list means that
        // no row matches.
        std::vector<std::wstring> texts;
        CRecordsetMaster rows(&table);
        const int key = SalesData::ColumnOf(table, column), text = SalesData::ColumnOf(table, shown);
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
            if (rows.GetField(key).GetText().Equals(value.c_str())) texts.push_back(rows.GetField(text).GetText().Text());
        return texts;
    }
    // Leaves the recordset on the row with this ROWID when it returns true. The callers need that
    // position, because the hook, Update and Delete then work on the current row. After false the
    // recordset has run past its last row.
    static bool StandOn(CRecordsetMaster& rows, const std::wstring& rowId) {
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
            if (rows.GetField(replication::kRowId).GetText().Equals(rowId.c_str())) return true;
        return false;
    }
};

// AddNew alone fills DateStart from the clock, before anything is saved. A start typed over it,
// 16.12. at 08:30, must survive Update, so the hook may not stamp the time again when the row is
// written.
TEST_F(VisitHooks, ANewVisitStartsWhenItIsAppended) {
    CRecordsetMaster visits(&g_dbfVisit);
    ASSERT_TRUE(visits.AddNew());
    EXPECT_EQ(L"17.12.2026 10:00:00", std::wstring(visits.GetField(CDbfVisit::kDateStart).GetText().Text()));
    // The ROWID is already there after AddNew. It is kept now so that the saved row can be found
    // again through a separate recordset.
    const std::wstring id = visits.GetField(replication::kRowId).GetText().Text();
    visits.GetField(CDbfVisit::kDateStart).SetText(L"16.12.2026 08:30:00");
    ASSERT_TRUE(visits.Update());
    data.Touch(g_dbfVisit);
    data.Commit();
    EXPECT_EQ(std::vector<std::wstring>{L"16.12.2026 08:30:00"}, Texts(g_dbfVisit, "ROWID", id, "DateStart"));
}

// Two visits get the same set of rows, tagged V and W. Only the first is deleted, so a hook that
// removed rows without looking at IDVisit would show up in the W rows.
TEST_F(VisitHooks, ADeletedVisitTakesItsOpenOrdersResultsAnswersReclamationsAndReceivables) {
    const std::wstring visit = Add(g_dbfVisit, {{"IDClient", L"K1"}});
    const std::wstring other = Add(g_dbfVisit, {{"IDClient", L"K2"}});
    for (const std::wstring* v : {&visit, &other}) {
        const wchar_t* id = v->c_str();
        const std::wstring tag = v == &visit ? L"V" : L"W";
        // The joined strings are temporaries that live until the end of the whole statement, so
        // the pointers from c_str() stay valid while Add runs.
        Add(g_dbfOrder, {{"IDVisit", id}, {"IDOrder", (tag + L"1").c_str()}});
        Add(g_dbfOrder, {{"IDVisit", id}, {"IDOrder", (tag + L"2").c_str()}});
        Add(g_dbfOrder, {{"IDVisit", id}, {"IDOrder", (tag + L"3").c_str()}, {"ROWSTAT", L"B"}});  // closed
        // Each of the three orders gets the lines A and B, six lines for each visit. Lines know
        // only their IDOrder, so the hook has to reach them through the orders of the visit.
        for (const wchar_t* order : {L"1", L"2", L"3"})
            for (const wchar_t* product : {L"A", L"B"})
                Add(g_dbfOrderDetail, {{"IDOrder", (tag + order).c_str()}, {"IDProduct", product}});
        Add(g_dbfResearch, {{"IDVisit", id}, {"IDProductMarketing", (tag + L"P1").c_str()}});
        Add(g_dbfResearch, {{"IDVisit", id}, {"IDProductMarketing", (tag + L"P2").c_str()}});
        Add(g_dbfQuestionaire, {{"IDVisit", id}, {"IDQuestion", (tag + L"Q").c_str()}});
        Add(g_dbfReclaim, {{"IDVisit", id}, {"IDReclaim", (tag + L"R").c_str()}});
        Add(g_dbfReceivable, {{"IDVisit", id}, {"IDClient", (tag + L"C").c_str()}});
        Add(g_dbfPhoto, {{"IDVisit", id}, {"Name", (tag + L".jpg").c_str()}});
        Add(g_dbfVisitPerson, {{"IDVisit", id}, {"IDContactPerson", (tag + L"P").c_str()}});
    }
    data.Commit();

    CRecordsetMaster visits(&g_dbfVisit);
    ASSERT_TRUE(StandOn(visits, visit));
    // The table's hook is called directly with the delete code instead of through Delete(), which
    // refuses a visit that still has such rows. The result 0 goes with a completed clean-up, and
    // the recordset must stand on the visit first.
    EXPECT_EQ(0, g_dbfVisit.OnRecordChange(&visits, replication::kDelete));

    // V1 and V2 go, while V3 stays because its ROWSTAT is B.
    EXPECT_EQ(std::vector<std::wstring>{L"V3"}, Texts(g_dbfOrder, "IDVisit", visit, "IDOrder"));
    // The open orders' lines go with them; the closed order keeps its lines.
    EXPECT_TRUE(Texts(g_dbfOrderDetail, "IDOrder", L"V1", "IDProduct").empty());
    EXPECT_TRUE(Texts(g_dbfOrderDetail, "IDOrder", L"V2", "IDProduct").empty());
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"B"}), Texts(g_dbfOrderDetail, "IDOrder", L"V3", "IDProduct"));
    EXPECT_TRUE(Texts(g_dbfResearch, "IDVisit", visit, "IDProductMarketing").empty());
    EXPECT_TRUE(Texts(g_dbfQuestionaire, "IDVisit", visit, "IDQuestion").empty());
    EXPECT_TRUE(Texts(g_dbfReclaim, "IDVisit", visit, "IDReclaim").empty());
    EXPECT_TRUE(Texts(g_dbfReceivable, "IDVisit", visit, "IDClient").empty());
    // Photos and persons met are not part of the clean-up: their rows keep pointing at the visit
    // after the hook has run.
    EXPECT_EQ(std::vector<std::wstring>{L"V.jpg"}, Texts(g_dbfPhoto, "IDVisit", visit, "Name"));
    EXPECT_EQ(std::vector<std::wstring>{L"VP"}, Texts(g_dbfVisitPerson, "IDVisit", visit, "IDContactPerson"));
    // The other visit's rows all stay.
    EXPECT_EQ((std::vector<std::wstring>{L"W1", L"W2", L"W3"}), Texts(g_dbfOrder, "IDVisit", other, "IDOrder"));
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"B"}), Texts(g_dbfOrderDetail, "IDOrder", L"W1", "IDProduct"));
    EXPECT_EQ((std::vector<std::wstring>{L"WP1", L"WP2"}),
              Texts(g_dbfResearch, "IDVisit", other, "IDProductMarketing"));
    EXPECT_EQ(1u, Texts(g_dbfQuestionaire, "IDVisit", other, "IDQuestion").size());
    EXPECT_EQ(1u, Texts(g_dbfReclaim, "IDVisit", other, "IDReclaim").size());
    EXPECT_EQ(1u, Texts(g_dbfReceivable, "IDVisit", other, "IDClient").size());
}

// Each case makes a new visit with exactly one row referring to it, so a refusal can come from
// that table alone. Rows left by earlier cases belong to other visits and don't matter.
TEST_F(VisitHooks, AVisitThatARowRefersToIsNotDeleted) {
    struct Case {
        const char* name;
        CDatabaseFile* table;
    } cases[] = {
        {"order", &g_dbfOrder},       {"research result", &g_dbfResearch}, {"answer", &g_dbfQuestionaire},
        {"reclamation", &g_dbfReclaim}, {"receivable", &g_dbfReceivable},  {"photo", &g_dbfPhoto},
        {"person met", &g_dbfVisitPerson},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring visit = Add(g_dbfVisit, {{"IDClient", L"K1"}});
        Add(*c.table, {{"IDVisit", visit.c_str()}});
        data.Commit();
        CRecordsetMaster visits(&g_dbfVisit);
        ASSERT_TRUE(StandOn(visits, visit));
        // A refused delete must change nothing: both the visit and the row that refers to it are
        // counted again afterwards.
        EXPECT_FALSE(visits.Delete());
        EXPECT_EQ(1u, Texts(g_dbfVisit, "ROWID", visit, "IDClient").size());
        EXPECT_EQ(1u, Texts(*c.table, "IDVisit", visit, "IDVisit").size());
    }
    // A visit nothing refers to goes.
    const std::wstring alone = Add(g_dbfVisit, {{"IDClient", L"K1"}});
    data.Commit();
    CRecordsetMaster visits(&g_dbfVisit);
    // The same Delete call succeeds for a visit without such rows, which shows that the refusals
    // above depend on the references.
    ASSERT_TRUE(StandOn(visits, alone));
    EXPECT_TRUE(visits.Delete());
    EXPECT_TRUE(Texts(g_dbfVisit, "ROWID", alone, "IDClient").empty());
}

// R1 and R2 share the product P1, so the hooks must pick detail rows by IDResearch; picking them
// by product would also touch R2.
TEST_F(VisitHooks, AResearchCarriesItsProductAndQuestionRows) {
    const std::wstring r1 = Add(g_dbfMarketingResearch, {{"IDResearch", L"R1"}, {"Name", L"Regál"}});
    Add(g_dbfMarketingResearch, {{"IDResearch", L"R2"}});
    Add(g_dbfMarketingDetail, {{"IDResearch", L"R1"}, {"IDProductOrQuestion", L"P1"}, {"IDType", L"P"}});
    Add(g_dbfMarketingDetail, {{"IDResearch", L"R1"}, {"IDProductOrQuestion", L"Q1"}, {"IDType", L"Q"}});
    Add(g_dbfMarketingDetail, {{"IDResearch", L"R2"}, {"IDProductOrQuestion", L"P1"}, {"IDType", L"P"}});
    Add(g_dbfMarketingClient, {{"IDResearch", L"R1"}, {"IDClient", L"K1"}});
    data.Commit();

    // A change of the research writes its state to every one of its rows.
    CRecordsetMaster researches(&g_dbfMarketingResearch);
    ASSERT_TRUE(StandOn(researches, r1));
    // The state is set on the research row only. Update has to carry X to both detail rows of R1,
    // while the row of R2 keeps the N it was created with.
    researches.GetField(replication::kRowState).SetText(L"X");
    ASSERT_TRUE(researches.Update());
    EXPECT_EQ((std::vector<std::wstring>{L"X", L"X"}), Texts(g_dbfMarketingDetail, "IDResearch", L"R1", "ROWSTAT"));
    EXPECT_EQ(std::vector<std::wstring>{L"N"}, Texts(g_dbfMarketingDetail, "IDResearch", L"R2", "ROWSTAT"));

    // A deleted research takes its products and questions, not its addressees.
    ASSERT_TRUE(StandOn(researches, r1));
    // The delete removes the P row and the Q row of R1 together. The client row of R1 stays, so
    // addressees outlive their research.
    ASSERT_TRUE(researches.Delete());
    EXPECT_TRUE(Texts(g_dbfMarketingDetail, "IDResearch", L"R1", "IDProductOrQuestion").empty());
    EXPECT_EQ(std::vector<std::wstring>{L"P1"}, Texts(g_dbfMarketingDetail, "IDResearch", L"R2", "IDProductOrQuestion"));
    EXPECT_EQ(std::vector<std::wstring>{L"K1"}, Texts(g_dbfMarketingClient, "IDResearch", L"R1", "IDClient"));
}

// DC is the creation time and DM the time of the last change. With 0 seconds between them the two
// are equal after a real change; with 1 second DM moves to 10:00:01 while DC stays at 10:00:00.
TEST_F(VisitHooks, AResultChangedInTheSecondOfItsCreationStillLooksUntouched) {
    struct Case {
        const char* name;
        WORD secondsLater;
        bool stamped;
        const wchar_t* changed;  // DM after the change
    } cases[] = {
        {"same second", 0, true, L"17.12.2026 10:00:00"},
        {"a second later", 1, true, L"17.12.2026 10:00:01"},
        {"table not stamped", 5, false, L"17.12.2026 10:00:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The seconds go back to 0 for every case, because the previous case left its own offset
        // in g_now and each result must be created at 10:00:00.
        g_now.wSecond = 0;
        const std::wstring result = Add(g_dbfResearch, {{"IDProductMarketing", L"P1"}});
        const uint32_t flags = g_dbfResearch.Flags();
        // Only the stamping bit is cleared, the other flags stay. DM is still expected to become
        // 10:00:05, so the change time must not depend on this flag.
        if (!c.stamped) g_dbfResearch.SetFlags(flags & ~CDatabaseFile::kFlagStampRows);
        g_now.wSecond = c.secondsLater;
        CRecordsetMaster results(&g_dbfResearch);
        ASSERT_TRUE(StandOn(results, result));
        results.GetField(SalesData::ColumnOf(g_dbfResearch, "Found")).SetText(L"1");
        ASSERT_TRUE(results.Update());
        // The table is global, so its flags are put back before the next case creates its row.
        g_dbfResearch.SetFlags(flags);
        EXPECT_EQ(std::vector<std::wstring>{L"17.12.2026 10:00:00"}, Texts(g_dbfResearch, "ROWID", result, "DC"));
        EXPECT_EQ(std::vector<std::wstring>{c.changed}, Texts(g_dbfResearch, "ROWID", result, "DM"));
    }
}

}  // namespace
