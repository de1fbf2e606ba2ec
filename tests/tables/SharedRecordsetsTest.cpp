// The shared recordsets over the catalogue tables and the in-memory work
// tables: each recordset is bound to its table and works once the data folder
// is open; marking all rows of a selection follows its filter.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tables/DbfGroup.h"
#include "tables/SharedRecordsets.h"
#include "tables/TableCatalogue.h"
#include "tables/UserFieldTables.h"
#include "tables/UserTables.h"
#include "tables/WorkTableObjects.h"
#include "tables/ClientTables.h"
#include "database/Criteria.h"
#include "database/ModRelation.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "database/SystemTables.h"
#include "foundation/Cp1250.h"
#include "tables/DocumentTables.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/StockTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestFiles.h"
#include "tables/MarketingTables.h"
#include "tables/VisitTables.h"

namespace {

// Pairs a recordset with the table it is expected to stand over. Both pointers refer to objects
// that live elsewhere, so copying or dropping a Shared frees nothing. The recordset is held by its
// CRecordset base because the list mixes masters with one plain recordset.
struct Shared {
    CRecordset* recordset;
    // Not a unique key: several entries may name one table, as the four over g_dbfProduct do.
    CDatabaseFile* table;
};

// Every shared recordset with the table it must stand over.
std::vector<Shared> SharedRecordsets() {
    // Kept by hand: a shared recordset missing here is tested by nothing below. Adding or removing
    // an entry also means changing the size expected in EachIsBoundToItsCatalogueTable. Where a
    // table has several entries, their order decides which master appends the row in
    // TheyWorkOverAFreshDataFolder.
    return {
        {&replication::ObjectRecordset(), &g_dbfObject},
        {&replication::TablesRecordset(), &g_dbfTables},
        {&SettingsRecordset(), &g_dbfSettings},
        {&ModRelation().Master(), &g_dbfRelation},
        {&g_rsUser, &g_dbfUser}, {&g_rsUserLookup, &g_dbfUser}, {&g_rsCCenter, &g_dbfCCenter},
        {&g_rsUserFieldDef, &g_dbfUserFieldDef}, {&g_rsUserFieldSel, &g_dbfUserFieldSel},
        {&g_rsGroup1, &g_dbfGroup1}, {&g_rsGroup2, &g_dbfGroup2}, {&g_rsGroup3, &g_dbfGroup3},
        {&g_rsGroup4, &g_dbfGroup4}, {&g_rsClientGroup1, &g_dbfClientGroup1},
        {&g_rsClientGroup2, &g_dbfClientGroup2}, {&g_rsClientCategory, &g_dbfClientCategory},
        {&g_rsClientType, &g_dbfClientType}, {&g_rsActivityType, &g_dbfActivityType},
        {&g_rsDeliveryState, &g_dbfDeliveryState}, {&g_rsVisitRating, &g_dbfVisitRating},
        {&g_rsManufacturer, &g_dbfManufacturer},
        {&SharedProductCursor, &g_dbfProduct}, {&g_rsProductList, &g_dbfProduct},
        {&g_rsProductById, &g_dbfProduct}, {&g_rsProductCode, &g_dbfProduct},
        {&g_rsBarCode, &g_dbfBarCode}, {&g_rsVAT, &g_dbfVAT}, {&g_rsProductSet, &g_dbfProductSet},
        {&SharedClientCursor, &g_dbfClient}, {&ClientListCursor, &g_dbfClient},
        {&g_rsContactPerson, &g_dbfContactPerson}, {&SharedProductListCursor, &g_dbfProductList},
        {&g_rsActivity, &g_dbfActivity}, {&g_rsRegion, &g_dbfRegion},
        {&g_rsContractType, &g_dbfContractType}, {&g_rsContract, &g_dbfContract},
        {&SharedStockCursor, &g_dbfStock}, {&g_rsStockDetail, &g_dbfStockDetail},
        {&g_rsStockIO, &g_dbfStockIO}, {&g_rsStockIOList, &g_dbfStockIO},
        {&g_rsStockBlocked, &g_dbfStockBlocked},
        {&g_rsDeliveryType, &g_dbfDeliveryType}, {&g_rsDistrType, &g_dbfDistrType},
        {&g_rsOrderType, &g_dbfOrderType}, {&g_rsPaymentType, &g_dbfPaymentType},
        {&g_rsOrder, &g_dbfOrder}, {&g_rsOrderTransfer, &g_dbfOrder},
        {&g_rsOrderLines, &g_dbfOrderDetail}, {&g_rsOrderDetail, &g_dbfOrderDetail},
        {&g_rsOrderDetailItem, &g_dbfOrderDetailItem}, {&g_rsOrderProposal, &g_dbfOrderProposal},
        {&g_rsReclaim, &g_dbfReclaim}, {&g_rsReclaimItem, &g_dbfReclaimItem},
        {&g_rsReceivable, &g_dbfReceivable}, {&g_rsDelivery, &g_dbfDelivery},
        {&SharedPriceListByTypeCursor, &g_dbfPriceList}, {&SharedPriceListCursor, &g_dbfPriceList},
        {&SharedPriceListFormCursor, &g_dbfPriceList},
        {&SharedPriceListPackageCursor, &g_dbfPriceListPackage},
        {&SharedPriceListRowCursor, &g_dbfPriceListDetail},
        {&SharedPriceListTierCursor, &g_dbfPriceListDiscount},
        {&g_rsVisitType, &g_dbfVisitType}, {&g_rsVisitTypeLookup, &g_dbfVisitType},
        {&g_rsVisit, &g_dbfVisit}, {&g_rsVisitLookup, &g_dbfVisit},
        {&g_rsVisitPerson, &g_dbfVisitPerson}, {&g_rsPhoto, &g_dbfPhoto},
        {&g_rsVisitPlan, &g_dbfVisitPlan}, {&g_rsVisitPlanLookup, &g_dbfVisitPlan},
        {&g_rsVisitPlanDetail, &g_dbfVisitPlanDetail}, {&g_rsVisitPlanCalendar, &g_dbfVisitPlanCalendar},
        {&g_rsJourney, &g_dbfJourney}, {&g_rsCash, &g_dbfCash}, {&g_rsCashDetail, &g_dbfCashDetail},
        {&g_rsProductMarketing, &g_dbfProductMarketing},
        {&g_rsProductMarketingLookup, &g_dbfProductMarketing},
        {&g_rsMarketingResearch, &g_dbfMarketingResearch}, {&g_rsMarketingDetail, &g_dbfMarketingDetail},
        {&g_rsMarketingClient, &g_dbfMarketingClient}, {&g_rsResearch, &g_dbfResearch},
        {&g_rsQuestion, &g_dbfQuestion}, {&g_rsQuestionSel, &g_dbfQuestionSel},
        {&g_rsQuestionaire, &g_dbfQuestionaire}, {&g_rsPromo, &g_dbfPromo},
        {&g_rsPromoDetail, &g_dbfPromoDetail}, {&g_rsPromoClient, &g_dbfPromoClient},
    };
}

// Labels a failure inside the loops with the table it belongs to; a table without a definition or
// code gives "?" so that building the label cannot itself fail.
std::string CodeOf(CDatabaseFile* table) {
    const TABLE_DEFINITION* d = table->Definition();
    return d && d->code ? cp1250::Narrow(d->code) : "?";
}

// Checks the bindings alone, without opening a data folder. The checks in the loop are EXPECTs, so
// one wrong entry does not hide those after it.
TEST(SharedRecordsetsTest, EachIsBoundToItsCatalogueTable) {
    const std::vector<Shared> shared = SharedRecordsets();
    EXPECT_EQ(86u, shared.size());
    std::set<CRecordset*> distinct;
    std::set<CDatabaseFile*> catalogue;
    for (const CatalogueEntry& entry : g_tableCatalogue) catalogue.insert(entry.table);
    for (const Shared& s : shared) {
        SCOPED_TRACE(CodeOf(s.table));
        // insert reports false for a pointer already in the set, so a recordset listed twice fails
        // here even when the total still fits.
        EXPECT_TRUE(distinct.insert(s.recordset).second);
        EXPECT_TRUE(catalogue.count(s.table));
        EXPECT_EQ(s.table, s.recordset->Table());
        EXPECT_EQ(s.table->Definition()->fieldCount, s.recordset->FieldCount());
    }
    // The one plain recordset shares the views of the products' shared cursor.
    EXPECT_EQ(&SharedProductCursor, g_rsProductCode.Master());
    // A master answers Master() with itself; the next test relies on this to tell masters from the
    // plain recordset.
    EXPECT_EQ(&g_rsOrder, g_rsOrder.Master());
}

// Goes through three states: every table empty, one row appended per table, then exactly that one
// row seen through each recordset. The steps build on each other, so their order matters.
TEST(SharedRecordsetsTest, TheyWorkOverAFreshDataFolder) {
    ScratchDir dir;
    MessageBoxRecorder boxes;
    // The folder is passed with a trailing backslash. ASSERT ends the test here because everything
    // after it needs open tables.
    ASSERT_TRUE(OpenAllTables((dir.Path() + L"\\").c_str()));
    const std::vector<Shared> shared = SharedRecordsets();
    for (const Shared& s : shared) {
        SCOPED_TRACE(CodeOf(s.table));
        EXPECT_FALSE(s.recordset->MoveFirst());
    }
    // A row appended through one recordset of a table is seen by every recordset over it.
    std::map<CDatabaseFile*, int> rows;
    for (const Shared& s : shared) {
        // A master is its own master; the plain recordset appends through its master.
        CRecordsetMaster* master = s.recordset->Master();
        // The order of the two conditions matters: the counter goes up only for a master, so a
        // plain recordset cannot use up its table's turn. For g_dbfProduct, SharedProductCursor
        // finds 0 and appends, g_rsProductList then finds 1 and is skipped, and g_rsProductCode is
        // skipped without touching the counter.
        if (master != s.recordset || rows[s.table]++) continue;
        SCOPED_TRACE(CodeOf(s.table));
        master->m_recordChange = false;
        EXPECT_TRUE(master->AddNew());
        EXPECT_TRUE(master->Update());
        // The recordsets are globals that outlive this test, so the flag must not stay off.
        master->m_recordChange = true;
    }
    for (const Shared& s : shared) {
        SCOPED_TRACE(CodeOf(s.table));
        EXPECT_TRUE(s.recordset->MoveFirst());
        // MoveFirst succeeding and MoveNext failing together mean exactly one row; a second append
        // to a shared table would show up here.
        EXPECT_FALSE(s.recordset->MoveNext());
    }
    // Runs over the whole catalogue and before closing, so the appended rows are dropped while the
    // tables are still open.
    for (const CatalogueEntry& entry : g_tableCatalogue) EXPECT_EQ(S_OK, entry.table->DiscardChanges());
    EXPECT_TRUE(CloseAllTables());
    // Checked last so that a message box raised while closing counts too.
    EXPECT_TRUE(boxes.Shown().empty());
}

// Marks rows under three successive filters without resetting between them, so each expected
// string also shows what the earlier calls left behind.
TEST(SharedRecordsetsTest, MarkAllRowsFollowsTheSelectionFilter) {
    CDbfSelect& selection = g_dbfSelectClient;
    CRecordsetMaster rs(&selection);
    for (const wchar_t* name : {L"Alfa", L"Beta", L"Alfons", L"Gama"}) {
        ASSERT_TRUE(rs.AddNew());
        rs.GetField(1).SetText(name);
        ASSERT_TRUE(rs.Update());
    }
    // Read back through a master of its own: the natural order of a filtered master skips rows.
    CRecordsetMaster all(&selection);
    // Collects through a set, so the result does not depend on row order and equal names would
    // appear once. Each name is followed by a space, hence the trailing space in the expected
    // strings; no marked row gives an empty string.
    auto marks = [&all] {  // the marked names, in name order
        std::set<std::wstring> marked;
        for (bool on = all.MoveFirst(); on; on = all.MoveNext())
            if (all.GetField(kSelectMarkColumn).GetInt()) marked.insert(all.GetField(1).GetText().Text());
        std::wstring out;
        for (const std::wstring& name : marked) out += name + L" ";
        return out;
    };
    // The pattern lets Alfa and Alfons through, and Beta and Gama must stay unmarked.
    rs.SetCriteria(1, std::make_unique<CCriteriaString>(L"Alf*", CCriteria::kMatches), 0, true);
    MarkAllRows(rs, kCommandMarkAll);
    EXPECT_EQ(L"Alfa Alfons ", marks());
    // Takes the filter off, so the next call reaches all four rows; the two already marked must
    // stay marked.
    rs.SetCriteria(-1, nullptr, 0, false);
    MarkAllRows(rs, kCommandMarkAll);
    EXPECT_EQ(L"Alfa Alfons Beta Gama ", marks());
    rs.SetCriteria(1, std::make_unique<CCriteriaString>(L"Beta"), 0, true);
    // Only Beta passes the filter, and only Beta is absent from the names expected next; the three
    // rows outside the filter keep their marks.
    MarkAllRows(rs, 70);
    EXPECT_EQ(L"Alfa Alfons Gama ", marks());
    // Both recordsets let go of the global work table before its rows are discarded, and the
    // discard keeps the four names from reaching other tests.
    all.Attach(nullptr);
    rs.Attach(nullptr);
    EXPECT_EQ(S_OK, selection.DiscardChanges());
}

}  // namespace
