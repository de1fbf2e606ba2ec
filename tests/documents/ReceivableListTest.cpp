// Which receivables and deliveries the lists show: the status boxes and the
// acknowledgement radios over one client's rows, the delay and colour of a
// row, the totals line, the client's parent and branches, the question the
// login asks, and the deliveries' client, order, state and date filters.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "database/SettingValue.h"
#include "documents/FormDeliveryList.h"
#include "documents/FormReceivableList.h"
#include "documents/ReceivableRules.h"
#include "tables/DocumentTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

using Set = std::set<std::wstring>;

// The key column's texts of the rows the filter leaves.
Set Visible(CRecordsetMaster& rows, int keyColumn) {
    // A set drops order and repeats, so callers compare only which rows remain. The caller applies
    // its filter to the master first.
    Set shown;
    // A negative result means the view could not be built. Zero passes, so a filter that leaves
    // nothing gives an empty set and not a failure here.
    EXPECT_GE(rows.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder), 0);
    CRecordset row(&rows);
    for (bool on = row.MoveFirst(); on; on = row.MoveNext()) shown.insert(row.GetField(keyColumn).GetText().Text());
    // The recordsets passed in are shared globals. Without dropping the criterion and the view,
    // the filter of one case would still be in force in the next.
    rows.SetCriteria(-1, nullptr, 0, true);
    rows.FreeSortSlot(-1);
    return shown;
}

// Five rows of client K1 placed around the fixed today, so that every status box has a row to
// find: one paid on time, one paid late, two unpaid but not overdue, one overdue. Tests that need
// other clients add them on top, so their filters must keep these rows out.
class Receivables : public ::testing::Test {
protected:
    void SetUp() override {
        // Today is 17.12.2026.
        const struct {
            // Goes into IDOrder, the column by which the tests name a row, so the texts must stay
            // distinct.
            const wchar_t* invoice;
            const wchar_t* total;
            const wchar_t* notPaid;
            const wchar_t* due;
            const wchar_t* paid;
            // "1" puts the row under kNotAcknowledged, here LATE and OVERDUE; "0" puts it under
            // kAcknowledged.
            const wchar_t* notAcked;
        } rows[] = {
            {L"ONTIME", L"100", L"0", L"10.12.2026", L"10.12.2026 15:00:00", L"0"},  // paid on the due day
            {L"LATE", L"60", L"0", L"10.12.2026", L"13.12.2026", L"1"},             // paid three days late
            {L"NOTDUE", L"40", L"40", L"22.12.2026", L"", L"0"},                   // due in five days
            {L"OVERDUE", L"10", L"10.00", L"16.12.2026", L"", L"1"},               // due yesterday
            {L"TODAY", L"25", L"25", L"17.12.2026", L"", L"0"},                    // due today
        };
        data.Client(L"K1");
        for (const auto& r : rows)
            data.Row(g_dbfReceivable, {{"IDClient", L"K1"}, {"IDOrder", r.invoice}, {"Total", r.total},
                                       {"NotPaid", r.notPaid}, {"DateDue", r.due}, {"DatePaid", r.paid},
                                       {"NotAcked", r.notAcked}});
        data.Commit();
    }
    // The row of the invoice in a master of its own.
    CRecordsetMaster& Row(const wchar_t* invoice) {
        // The search moves m_row and leaves the shared g_rsReceivable where it stands. Each call
        // returns the same master, so a reference from an earlier call follows to the new row. A
        // missing invoice is reported, but the test goes on.
        EXPECT_TRUE(m_row.Find(invoice, ColumnKey(CDbfReceivable::kIdOrder))) << invoice;
        return m_row;
    }

    MessageBoxRecorder boxes;
    SalesData data;
    // Declared after data, so it is built once the test data object exists and is destroyed before
    // it.
    CRecordsetMaster m_row{&g_dbfReceivable};
};

// Ticked boxes add up, and the acknowledgement then narrows the result. Unpaid with overdue gives
// NOTDUE, TODAY and OVERDUE, of which kNotAcknowledged keeps only OVERDUE. No box ticked lists the
// same rows as all four ticked, and the unpaid box alone leaves the overdue row out.
TEST_F(Receivables, BoxesAndRadiosPickTheRows) {
    using namespace receivables;
    const Set all = {L"ONTIME", L"LATE", L"NOTDUE", L"OVERDUE", L"TODAY"};
    const struct {
        bool status[kStatusCount];  // Zaplacené, Zaplacené pozdě, Nezaplacené, Po splatnosti
        Acknowledgement ack;
        Set shown;
    } cases[] = {
        {{false, false, false, false}, kAckAll, all},
        {{true, true, true, true}, kAckAll, all},
        {{false, false, false, true}, kAckAll, {L"OVERDUE"}},
        {{false, false, true, false}, kAckAll, {L"NOTDUE", L"TODAY"}},
        {{true, false, false, false}, kAckAll, {L"ONTIME"}},
        {{false, true, false, false}, kAckAll, {L"LATE"}},
        {{true, false, false, true}, kAckAll, {L"ONTIME", L"OVERDUE"}},
        {{true, true, false, false}, kAckAll, {L"ONTIME", L"LATE"}},
        {{false, false, false, false}, kAcknowledged, {L"ONTIME", L"NOTDUE", L"TODAY"}},
        {{false, false, false, false}, kNotAcknowledged, {L"LATE", L"OVERDUE"}},
        {{false, false, true, true}, kNotAcknowledged, {L"OVERDUE"}},
    };
    int i = 0;
    for (const auto& c : cases) {
        Filter filter;
        for (int s = 0; s < kStatusCount; ++s) filter.status[s] = c.status[s];
        filter.ack = c.ack;
        // The filter stays on the shared rows until Visible clears it, so the two calls belong
        // together in each round.
        ApplyFilter(g_rsReceivable, filter);
        EXPECT_EQ(c.shown, Visible(g_rsReceivable, CDbfReceivable::kIdOrder)) << "case " << i;
        ++i;
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// The delay counts calendar days from the due date to the payment, or to today while unpaid. LATE
// is 13 - 10 = 3 and OVERDUE 17 - 16 = 1. ONTIME was paid at 15:00 on its due day and still gives
// 0. NOTDUE gives an empty text, not a negative number.
TEST_F(Receivables, DelayAndColourOfARow) {
    const struct {
        const wchar_t* invoice;
        const wchar_t* delay;
        bool coloured;
        // A COLORREF holds blue in its high byte and red in the low one, the reverse of the usual
        // RRGGBB notation.
        COLORREF colour;
    } cases[] = {
        {L"LATE", L"3", true, 0xFF0000},    // blue
        {L"ONTIME", L"0", true, 0x00C000},  // green
        {L"NOTDUE", L"", false, 0},          // the list's own colour
        {L"OVERDUE", L"1", true, 0x0000FF},  // red
        {L"TODAY", L"0", false, 0},
    };
    for (const auto& c : cases) {
        CRecordsetMaster& row = Row(c.invoice);
        EXPECT_STREQ(c.delay, receivables::DelayText(row).Text()) << c.invoice;
        COLORREF colour = 0;
        EXPECT_EQ(c.coloured, receivables::RowColour(row, &colour)) << c.invoice;
        // For a row without a colour of its own only the returned false counts; what the variable
        // holds then is left open.
        if (c.coloured) {
            EXPECT_EQ(c.colour, colour) << c.invoice;
        }
    }
}

TEST_F(Receivables, TotalsOfTheListedRows) {
    // A client of its own keeps the fixture's K1 rows out of the sums.
    data.Client(L"K9");
    data.Row(g_dbfReceivable, {{"IDClient", L"K9"}, {"Total", L"100"}, {"NotPaid", L"40"}});
    data.Row(g_dbfReceivable, {{"IDClient", L"K9"}, {"Total", L"50.5"}, {"NotPaid", L"0"}});
    data.Commit();
    receivables::Filter filter;
    filter.clientKey = L"K9";
    receivables::ApplyFilter(g_rsReceivable, filter);
    // The view is built before the summing, since SumView gets only the recordset. The result is
    // the row count, which proves that just the two K9 rows are in it.
    ASSERT_EQ(2, g_rsReceivable.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder));
    // Total 100 + 50.5 = 150.50, then unpaid 40 + 0 = 40.00, both with two decimals.
    EXPECT_STREQ(L"150.50 / 40.00", receivables::TotalsText(receivables::SumView(g_rsReceivable)).Text());
    g_rsReceivable.SetCriteria(-1, nullptr, 0, true);
    g_rsReceivable.FreeSortSlot(-1);
}

// A client's page takes its rows from a view sorted by client: the same rows in the table's order as a
// pass over every row, also after rows were added or moved to another client since the view was made.
TEST_F(Receivables, AClientsRowsFoundByClientAreThoseOfAPassOverEveryRow) {
    // P is the parent of B1 and B2, while X stands apart. The rows below mix the clients, so an
    // order by client would differ visibly from the table's order.
    data.Client(L"P");
    data.Client(L"B1", L"P");
    data.Client(L"B2", L"P");
    data.Client(L"X");
    // Braced initialisers are evaluated from left to right, so n has already grown when NotPaid is
    // chosen. R0 sees n = 1 and gets "1", R1 sees n = 2 and gets "0"; even rows are unpaid and odd
    // ones paid.
    int n = 0;
    for (const wchar_t* client : {L"X", L"B2", L"P", L"X", L"B1", L"P", L"B2", L"X"})
        data.Row(g_dbfReceivable, {{"IDClient", client}, {"IDOrder", (L"R" + std::to_wstring(n++)).c_str()},
                                   {"Total", L"1"}, {"NotPaid", n % 2 ? L"1" : L"0"}});
    data.Commit();
    using Rows = std::vector<std::wstring>;
    // Unlike Visible this keeps a vector, so a wrong order or a row listed twice fails too. Slot 0
    // is built from the given source, either the natural order or the view by client in slot 1.
    const auto inOrder = [](int source) {
        Rows shown;
        EXPECT_GE(g_rsReceivable.BuildSortSlot(0, source), 0);
        CRecordset row(&g_rsReceivable);
        for (bool on = row.MoveFirst(); on; on = row.MoveNext())
            shown.push_back(row.GetField(CDbfReceivable::kIdOrder).GetText().Text());
        g_rsReceivable.SetCriteria(-1, nullptr, 0, true);
        g_rsReceivable.FreeSortSlot(-1);
        return shown;
    };
    const auto byClient = [&](const receivables::Filter& filter) {
        // No ApplyFilter is called on this path: ClientRowsSlot gets the filter itself and returns
        // the source to build from. With an empty client key that is the natural order, not slot
        // 1.
        const int source = receivables::ClientRowsSlot(g_rsReceivable, filter, 1);
        EXPECT_EQ(filter.clientKey.IsEmpty() ? CRecordsetMaster::kNaturalOrder : 1, source);
        return inOrder(source);
    };
    const auto byPass = [&](const receivables::Filter& filter) {
        receivables::ApplyFilter(g_rsReceivable, filter);
        return inOrder(CRecordsetMaster::kNaturalOrder);
    };
    receivables::Filter filter;
    filter.clientKey = L"B1";
    filter.parentKey = L"P";
    filter.includeBranches = true;
    EXPECT_EQ((Rows{L"R1", L"R2", L"R4", L"R5", L"R6"}), byClient(filter));
    EXPECT_EQ(byPass(filter), byClient(filter));
    filter.status[receivables::kUnpaid] = true;  // the boxes still apply
    EXPECT_EQ(byPass(filter), byClient(filter));
    // Resets the parent, the branches flag and the boxes as well, so the cases from here on start
    // without them.
    filter = {};
    filter.clientKey = L"X";
    EXPECT_EQ((Rows{L"R0", L"R3", L"R7"}), byClient(filter));
    filter.clientKey.Empty();  // every client: the whole table is the source
    EXPECT_EQ(byPass(filter), byClient(filter));

    // A new row of X and R0 moved to B1, after the view by client was made.
    ASSERT_TRUE(g_rsReceivable.AddNew());
    // The two changes take different routes: this row is added through the shared recordset, while
    // R0 is moved through the fixture's separate master. The view by client has to notice both.
    g_rsReceivable.GetField(CDbfReceivable::kIdClient).SetText(L"X");
    g_rsReceivable.GetField(CDbfReceivable::kIdOrder).SetText(L"NEW");
    ASSERT_TRUE(g_rsReceivable.Update());
    CRecordsetMaster& moved = Row(L"R0");
    moved.GetField(CDbfReceivable::kIdClient).SetText(L"B1");
    ASSERT_TRUE(moved.Update());
    filter.clientKey = L"X";
    // R0 has left X, and the new row comes last, as in the table.
    EXPECT_EQ((Rows{L"R3", L"R7", L"NEW"}), byClient(filter));
    filter.clientKey = L"B1";
    filter.parentKey = L"P";
    // R0 now belongs to B1 and comes first by its place in the table. The branches flag is still
    // off since the reset, so R1 and R6 of B2 stay out.
    EXPECT_EQ((Rows{L"R0", L"R2", L"R4", L"R5"}), byClient(filter));
}

TEST_F(Receivables, ABranchListsItsParentsAndItsSiblingsRows) {
    data.Client(L"P");
    data.Client(L"B1", L"P");
    data.Client(L"B2", L"P");
    data.Client(L"X", L"Q");
    // Each row has its client's key as the invoice, so the sets below read as lists of clients.
    for (const wchar_t* client : {L"P", L"B1", L"B2", L"X"})
        data.Row(g_dbfReceivable, {{"IDClient", client}, {"IDOrder", client}, {"Total", L"1"}});
    data.Commit();
    receivables::Filter filter;
    filter.clientKey = L"B1";
    filter.parentKey = L"P";
    receivables::ApplyFilter(g_rsReceivable, filter);
    EXPECT_EQ((Set{L"B1", L"P"}), Visible(g_rsReceivable, CDbfReceivable::kIdOrder));
    filter.includeBranches = true;
    receivables::ApplyFilter(g_rsReceivable, filter);
    EXPECT_EQ((Set{L"B1", L"P", L"B2"}), Visible(g_rsReceivable, CDbfReceivable::kIdOrder));
    // The branches flag is still on. An empty parent must not be matched against other clients
    // without a parent, or P and K1 would be listed too.
    filter.parentKey.Empty();  // a client without a parent: its own rows
    receivables::ApplyFilter(g_rsReceivable, filter);
    EXPECT_EQ((Set{L"B1"}), Visible(g_rsReceivable, CDbfReceivable::kIdOrder));
}

TEST_F(Receivables, TheLoginAsksForTheOverdueRowsOnlyWhenTheListIsSetToShowThem) {
    // This list is a global object, so what the test sets on it outlives the test.
    CFormReceivableList& list = g_formReceivableFrame.m_list;
    const bool paidOnly[] = {true, false, false, false};
    list.SetBoxes(paidOnly, receivables::kAckAll);
    CSettingValue showNext(L"Forms\\form_receivable_listM", L"ShowNext");

    // A row of the user's own with 0: the value never comes from the program's registry key.
    ASSERT_TRUE(showNext.SetInt(1));
    ASSERT_TRUE(showNext.SetInt(0));
    // Starts from rows without a criterion, so that the count of 5 below can show that the
    // question left none behind.
    g_rsReceivable.SetCriteria(-1, nullptr, 0, true);
    EXPECT_FALSE(HasReceivablesToShowAtLogin());
    // The filter is untouched: the boxes as they were, no criterion on the rows.
    EXPECT_EQ(5, g_rsReceivable.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder));
    receivables::Filter boxes = list.TakeFilter();
    EXPECT_TRUE(boxes.status[receivables::kPaidOnTime]);
    EXPECT_FALSE(boxes.status[receivables::kOverdue]);

    ASSERT_TRUE(showNext.SetInt(1));
    // Besides answering, the call prepares the list: the next TakeFilter returns the overdue rows
    // alone, although the paid box was ticked.
    EXPECT_TRUE(HasReceivablesToShowAtLogin());
    // The list, when shown, opens on the overdue rows alone, once.
    receivables::ApplyFilter(g_rsReceivable, list.TakeFilter());
    EXPECT_EQ((Set{L"OVERDUE"}), Visible(g_rsReceivable, CDbfReceivable::kIdOrder));
    // The second call goes by the boxes again. The paid box kept its tick and the overdue box has
    // joined it, hence two rows.
    receivables::ApplyFilter(g_rsReceivable, list.TakeFilter());
    EXPECT_EQ((Set{L"ONTIME", L"OVERDUE"}), Visible(g_rsReceivable, CDbfReceivable::kIdOrder));

    // Nothing overdue: nothing to show.
    CRecordsetMaster& overdue = Row(L"OVERDUE");
    // With nothing left to pay the row counts as paid. NOTDUE and TODAY are still unpaid, but they
    // do not make the login show the list.
    overdue.GetField(CDbfReceivable::kNotPaid).SetText(L"0");
    ASSERT_TRUE(overdue.Update());
    EXPECT_FALSE(HasReceivablesToShowAtLogin());
    // The flag and the setting are put back, as the list is global and a later test would
    // otherwise open on the overdue rows.
    list.m_showOverdueOnce = 0;
    ASSERT_TRUE(showNext.SetInt(0));
}

TEST(Deliveries, ClientOrderStateAndDateFilters) {
    MessageBoxRecorder boxes;
    SalesData data;
    data.Client(L"K1");
    data.Client(L"K2");
    const struct {
        const wchar_t* id;
        const wchar_t* client;
        const wchar_t* order;
        const wchar_t* state;
        const wchar_t* delivered;
    } rows[] = {
        {L"Z1", L"K1", L"O1", L"E", L""},          {L"Z2", L"K1", L"O1", L"D", L"1.6.2026"},
        {L"Z3", L"K1", L"O2", L"DL", L"31.5.2026 23:00:00"}, {L"Z4", L"K2", L"O3", L"P", L"2.6.2026"},
    };
    for (const auto& r : rows)
        data.Row(g_dbfDelivery, {{"IDDelivery", r.id}, {"IDClient", r.client}, {"IDOrder", r.order},
                                 {"State", r.state}, {"DateDelivery", r.delivered}});
    data.Commit();
    SYSTEMTIME first = {};
    first.wYear = 2026;
    first.wMonth = 6;
    first.wDay = 1;
    CDateTime june = CDateTime::FromSystemTime(first);
    // Makes the bound a plain day, so a delivery dated 1.6. without a time lies within it.
    june.SetKind(CDateTime::kDate);
    const struct {
        const wchar_t* client;
        const wchar_t* order;
        const wchar_t* state;
        bool fromJune;
        Set shown;
    } cases[] = {
        {L"K1", L"O1", L"", false, {L"Z1", L"Z2"}},
        {L"K1", L"", L"", false, {L"Z1", L"Z2", L"Z3"}},
        {L"", L"", L"", false, {L"Z1", L"Z2", L"Z3", L"Z4"}},
        {L"", L"", L"D", false, {L"Z2", L"Z3"}},  // "D" and what begins with it
        {L"", L"", L"", true, {L"Z2", L"Z4"}},    // 31.5. hidden, 1.6. shown, undelivered hidden
        {L"K1", L"", L"D", true, {L"Z2"}},
    };
    int i = 0;
    for (const auto& c : cases) {
        // A new filter for each case, so without fromJune the date stays unset. An unset date also
        // lets the undelivered Z1 through, which a set one hides.
        deliveries::Filter filter;
        filter.clientKey = c.client;
        filter.orderKey = c.order;
        filter.stateCode = c.state;
        if (c.fromJune) filter.deliveredFrom = june;
        // The conditions all have to hold. In the last case K1 leaves Z1, Z2 and Z3, state "D"
        // leaves Z2 and Z3, and the date leaves Z2.
        deliveries::ApplyFilter(g_rsDelivery, filter);
        EXPECT_EQ(c.shown, Visible(g_rsDelivery, CDbfDelivery::kIdDelivery)) << "case " << i;
        ++i;
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
