// Document numbers of a series (and a number given back), the delivery, due
// and VAT dates, new documents and copies.
#include <gtest/gtest.h>

#include "database/IdGenerator.h"
#include "tests/database/TestTables.h"
#include "orders/CurrentVisitLink.h"
#include "tables/VisitTables.h"
#include "tests/orders/OrderStockWorld.h"

namespace {

// Checks how documents are numbered, dated, created and copied, down to what ends up in the files.
// The tests set a client context or open a stored document, call NewDocument, CopyDocument,
// Renumber or one of the date methods, and read the header back as text through helpers like this
// one. Calls build on each other within a test, because NewDocument and CopyDocument make the new
// document the current one and later calls work on it. The expected dates rest on a fixed today,
// 17.12.2026, unless a test sets another day. The last test makes the saving of a copy fail at one
// step after another.
std::wstring Day(CModOrder& m, int column) {
    // A text instead of a date, so that a missing header shows up as such in a failed comparison.
    if (!m.PositionHeader()) return L"no header";
    const CDateTime& date = m.HeaderCursor.GetField(column).GetDateTime();
    // A date whose year is zero counts as not filled in and reads as an empty string.
    if (!date.IsValid() || !date.Time().wYear) return L"";
    const SYSTEMTIME& t = date.Time();
    return std::to_wstring(t.wDay) + L"." + std::to_wstring(t.wMonth) + L"." + std::to_wstring(t.wYear);
}

// The number the generator gives the template's nth document today.
std::wstring Numbered(const wchar_t* idTemplate, int n) {
    CString out;
    // The generator builds the expected text itself, so the tests check which number a document
    // got and not how the template is spelled out.
    ExpandIdTemplate(out, idTemplate, 0, n, 0, true);
    return out.Text();
}

TEST(OrderNumbering, NewAndCopiedDocumentsAreNumberedFromTheDefaultSeriesUnlessASettingNamesOne) {
    OrderWorld world;
    world.data.Client(L"K1");
    world.data.Row(g_dbfOrderType, {{"IDOrderType", L"T"}, {"Options", L"NN"}});
    world.data.Commit();
    CModOrder& m = world.Module();
    m.SetContext(nullptr, L"K1", nullptr, nullptr, nullptr, nullptr, CDateTime::Zero());
    // NewDocument returns 0 when the document was made, while CopyDocument returns 1. The two
    // results must not be tested alike.
    EXPECT_EQ(0, m.NewDocument());
    const std::wstring first = m.IDOrder.Text();
    EXPECT_EQ(Numbered(L"OR#R2#W2#J3", 1), first);
    EXPECT_EQ(first, HeaderText(m, CDbfOrder::kIdOrder));
    m.HeaderCursor.GetField(CDbfOrder::kIdOrderType).SetText(L"T");  // a type without a template of its own
    // The type has to be in the header before the copy is made. A type without a template must not
    // take the copy out of the default series, so the copy gets number 2.
    ASSERT_TRUE(m.HeaderCursor.Update());
    ASSERT_EQ(1, m.CopyDocument(nullptr));
    EXPECT_EQ(Numbered(L"OR#R2#W2#J3", 2), std::wstring(m.IDOrder.Text()));

    // The setting arrives after the module has already numbered two documents, so the module has
    // to look it up for each new number. X#J2 then starts its own count with X01, and the copy
    // gets X02.
    world.settings.store.values[CMemorySettings::Key(L"modules\\mod_order", L"IDTemplate")] = L"X#J2";
    EXPECT_EQ(0, m.NewDocument());
    EXPECT_STREQ(L"X01", m.IDOrder.Text());
    ASSERT_EQ(1, m.CopyDocument(nullptr));
    EXPECT_STREQ(L"X02", m.IDOrder.Text());
}

TEST(OrderNumbering, ADocumentLeavingASeriesGivesItsLastNumberBack) {
    OrderWorld world;
    world.data.Client(L"K1");
    world.data.Commit();
    CModOrder& m = world.Module();
    m.SetContext(nullptr, L"K1", nullptr, nullptr, nullptr, nullptr, CDateTime::Zero());
    // A series of kept counters.
    ASSERT_EQ(0, m.NewDocument());
    const CString a = m.IDOrder;
    // Renumber takes the new template first and then the one the document is leaving; an empty
    // second argument names no series to give a number back to.
    ASSERT_EQ(0, m.Renumber(L"KP#N3", L""));
    EXPECT_STREQ(L"KP001", m.IDOrder.Text());
    ASSERT_EQ(0, m.Renumber(L"KP#N3", L"KP#N3"));
    EXPECT_STREQ(L"KP001", m.IDOrder.Text());  // the same series keeps its number
    // KP001 is the last number handed out in its series, so leaving the series sets the counter
    // back.
    ASSERT_EQ(0, m.Renumber(L"ZZ#J2", L"KP#N3"));
    EXPECT_STREQ(L"ZZ01", m.IDOrder.Text());
    EXPECT_STREQ(L"ZZ01", HeaderText(m, CDbfOrder::kIdOrder).c_str());
    ASSERT_EQ(0, m.NewDocument());
    // Without the step back this document would get KP002.
    ASSERT_EQ(0, m.Renumber(L"KP#N3", L""));
    EXPECT_STREQ(L"KP001", m.IDOrder.Text());  // given back, taken again

    // A scanned series: the document holding its highest number leaves it.
    ASSERT_EQ(0, m.NewDocument());
    const std::wstring scanned = m.IDOrder.Text();
    EXPECT_EQ(Numbered(L"OR#R2#W2#J3", 1), scanned);  // the first document left the series too
    // ZZ01 is still held by the first document, so this one becomes ZZ02. Its old number is then
    // the highest no longer in use, and the next new document must receive the same one again.
    ASSERT_EQ(0, m.Renumber(L"ZZ#J2", L""));
    EXPECT_STREQ(L"ZZ02", m.IDOrder.Text());
    ASSERT_EQ(0, m.NewDocument());
    EXPECT_EQ(scanned, std::wstring(m.IDOrder.Text()));
    (void)a;
}

TEST(OrderDates, TheVatDateFollowsTheTypesDaysAndMayBeEditedOnlyBeforeTheLock) {
    // With 5 as the previous month day and 10 as the lock day, an issue on the 3rd gives 30.11.,
    // the 7th keeps the issue date, and the 12th keeps it too but can no longer be edited. A lock
    // of 0 switches off both the editing and the move to the previous month, so the 3rd stays the
    // 3rd.
    const struct Case {
        const char* what;
        const wchar_t* issue;
        const wchar_t* prevMonth;
        const wchar_t* lock;
        const wchar_t* state;
        int editable;
        const wchar_t* vatDate;
    } cases[] = {
        {"early in the month: the last day of the previous one", L"3.12.2026 10:00:00", L"5", L"10", L"N", 1,
         L"30.11.2026"},
        {"after the lock: the issue date", L"12.12.2026 10:00:00", L"5", L"10", L"N", 0, L"12.12.2026"},
        {"between the two days", L"7.12.2026 10:00:00", L"5", L"10", L"N", 1, L"7.12.2026"},
        {"no lock: never editable", L"3.12.2026 10:00:00", L"5", L"0", L"N", 0, L"3.12.2026"},
        {"a closed document is left alone", L"3.12.2026 10:00:00", L"5", L"10", L"B", 0, L"1.1.2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderWorld world;
        world.data.Row(g_dbfOrderType,
                       {{"IDOrderType", L"T"}, {"VATDatePrevMonth", c.prevMonth}, {"VATDateLock", c.lock}});
        // The VAT date starts at 1.1.2026, far from every computed result, so the closed
        // document's untouched date can be told from one that was set again.
        world.Header(L"O1", L"K1",
                     {{"IDOrderType", L"T"}, {"IssueDate", c.issue}, {"VATDate", L"1.1.2026 00:00:00"},
                      {"ROWSTAT", c.state}});
        CModOrder& m = world.Open(L"O1", L"NN");
        // The return value says whether the user may edit the date, not whether it was set: after
        // the lock it is 0 and the issue date is still written.
        EXPECT_EQ(c.editable, m.SetVATDate(1, CDateTime()));
        EXPECT_EQ(c.vatDate, Day(m, CDbfOrder::kVatDate));
    }
}

TEST(OrderDates, ATypedVatDateIsKeptWithinThePreviousMonthAndTheIssueDate) {
    // With an issue on 17.12.2026 the allowed range runs from 1.11., the first day of the previous
    // month, to 17.12., both included. 10.10. is raised to the lower end and 20.12. lowered to the
    // upper one. 17.12. at 23:00 is later than the issue at 10:00 but stays, because only the day
    // counts.
    const struct {
        const wchar_t* typed;
        int moved;
        const wchar_t* kept;
    } cases[] = {
        {L"10.10.2026 00:00:00", 1, L"1.11.2026"},
        {L"20.12.2026 00:00:00", 1, L"17.12.2026"},
        {L"1.11.2026 00:00:00", 0, L"1.11.2026"},
        {L"17.12.2026 23:00:00", 0, L"17.12.2026"},
    };
    for (const auto& c : cases) {
        OrderWorld world;
        world.Header(L"O1", L"K1", {{"IssueDate", L"17.12.2026 10:00:00"}, {"VATDate", c.typed}});
        CModOrder& m = world.Open(L"O1", L"NN");
        // The result is 1 only when the date had to be moved.
        EXPECT_EQ(c.moved, m.ClampVATDate()) << c.kept;
        EXPECT_EQ(c.kept, Day(m, CDbfOrder::kVatDate));
    }
}

TEST(OrderDates, DeliveryAndDueDatesComeFromTheClientAndThePaymentType) {
    // The issue date is 3.12. and the client's two delivery days give 5.12. The due days are the
    // smaller of the client's and the payment type's: 14 and 7 give 7, so 10.12. counted from the
    // issue or 12.12. counted from the delivery under option T. With 5 and 7 the client's 5 win
    // and give 8.12.
    const struct Case {
        const char* what;
        const wchar_t* options;
        const wchar_t* clientDue;
        const wchar_t* typeDue;  // PMTT DueDays; empty: not filled in
        const wchar_t* delivery;
        const wchar_t* due;
    } cases[] = {
        {"option T: due after the delivery", L"NNT", L"14", L"7", L"5.12.2026", L"12.12.2026"},
        {"due after the issue", L"NN", L"14", L"7", L"5.12.2026", L"10.12.2026"},
        {"the payment type's days only when fewer", L"NN", L"5", L"7", L"5.12.2026", L"8.12.2026"},
        {"an empty payment type's days count nothing", L"NN", L"14", L"", L"5.12.2026", L"17.12.2026"},
        {"the parent's days when the client has none", L"NN", L"0", L"", L"5.12.2026", L"24.12.2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderWorld world;
        // The parent's 21 due days are used only when the client has 0, which gives 24.12. Its 9
        // delivery days never show, because the client has its own 2.
        world.data.Row(g_dbfClient, {{"IDClient", L"PAR"}, {"OrderDueDays", L"21"}, {"DeliveryDays", L"9"}});
        world.data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"IDParent", L"PAR"}, {"OrderDueDays", c.clientDue},
                                     {"DeliveryDays", L"2"}});
        world.data.Row(g_dbfPaymentType, {{"IDPayType", L"FAK"}, {"DueDays", c.typeDue}});
        world.Header(L"O1", L"K1", {{"IssueDate", L"3.12.2026 10:00:00"}, {"IDPaymentType", L"FAK"}});
        CModOrder& m = world.Open(L"O1", c.options);
        m.UpdateDates(1, 1);
        EXPECT_EQ(c.delivery, Day(m, CDbfOrder::kDeliveryDate));
        EXPECT_EQ(c.due, Day(m, CDbfOrder::kDueDate));
    }
}

TEST(OrderDates, AnAcceptedPaymentTypeMovesTheDueDate) {
    OrderWorld world;
    world.data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"OrderDueDays", L"14"}});
    // A stored 0 is a real value, unlike an empty field: the smaller of 14 and 0 is 0, so the due
    // date falls on the issue date.
    world.data.Row(g_dbfPaymentType, {{"IDPayType", L"HOT"}, {"DueDays", L"0"}});
    world.Header(L"O1", L"K1", {{"IssueDate", L"3.12.2026 10:00:00"}, {"DueDate", L"17.12.2026 10:00:00"}});
    CModOrder& m = world.Open(L"O1", L"NN");
    // Accepting the payment type recalculates the due date by itself; the test makes no separate
    // call to UpdateDates.
    ASSERT_EQ(1, m.SetPaymentType(L"HOT"));
    EXPECT_EQ(L"3.12.2026", Day(m, CDbfOrder::kDueDate));
}

// The visit detail's current visit: a visit row of the client.
struct VisitHere : ICurrentVisit {
    CString id;
    explicit VisitHere(OrderWorld& world) {
        world.data.Row(g_dbfVisit, {{"IDClient", L"K1"}});
        world.data.Commit();
        CRecordsetMaster visits(&g_dbfVisit);
        if (visits.MoveFirst()) id = visits.GetField(replication::kRowId).GetText();
        // The registration is a global pointer to this object, so the destructor has to take it
        // back before the object goes.
        RegisterCurrentVisit(this);
    }
    ~VisitHere() override { RegisterCurrentVisit(nullptr); }
    CString CurrentVisitId() override { return id; }
};

TEST(OrderCopy, ACopyKeepsTheDistancesOfItsDatesAndTheLinesWithTheirPrices) {
    OrderWorld world;
    // Creating visits is switched off, so the visit id on the copy can only come from the current
    // visit registered below.
    world.settings.Order(L"CreateVisit", L"0");
    world.data.Client(L"K1");
    world.data.Product(L"P");
    world.data.Product(L"S", L"R");
    world.data.Product(L"A");
    world.data.Row(g_dbfProductSet, {{"IDSet", L"S"}, {"IDProduct", L"A"}, {"Pcs", L"2"}});
    // The product ends on 5.12., before the day of the copy, so its line must be left out although
    // it is in the source document.
    world.data.Row(g_dbfProduct, {{"IDProduct", L"ENDED"}, {"DateEnd", L"5.12.2026"}});
    world.data.Row(g_dbfPriceList, {{"IDType", L"D"}, {"IDPriceList", L"D10"}, {"Coefficient", L"10"}});
    world.Header(L"O1", L"K1",
                 {{"IssueDate", L"1.12.2026 08:00:00"}, {"DueDate", L"15.12.2026 08:00:00"},
                  {"DeliveryDate", L"3.12.2026 08:00:00"}, {"IDPaymentType", L"FAK"}, {"Comment", L"no"}});
    world.Line(L"O1", L"P", {{"Line", L"1"}, {"OrderPcs", L"3"}, {"UnitPrice", L"12.5"}, {"IDDiscount", L"D10"}});
    world.Line(L"O1", L"ENDED", {{"Line", L"2"}, {"OrderPcs", L"1"}, {"UnitPrice", L"1"}});
    CModOrder& m = world.Open(L"O1", L"NN");
    // The component A gets its own line in the source document. The copy must hold it once, not
    // once as a copied line and again as part of the set.
    ASSERT_EQ(1, m.GetOrderRecord(CModOrder::kLookupProduct, L"S", nullptr, 0));  // with its component line
    world.data.Commit();
    // The day changes only after the source is open. The issue date moves from 1.12. to 10.12.,
    // and the due and delivery dates keep their distances of 14 and 2 days, which gives 24.12. and
    // 12.12.
    SalesData::Today(10, 12, 2026);
    VisitHere visit(world);
    ASSERT_EQ(1, m.CopyDocument(kOrderWindow));
    EXPECT_STRNE(L"O1", m.IDOrder.Text());
    EXPECT_EQ(L"10.12.2026", Day(m, CDbfOrder::kIssueDate));
    EXPECT_EQ(L"24.12.2026", Day(m, CDbfOrder::kDueDate));
    EXPECT_EQ(L"12.12.2026", Day(m, CDbfOrder::kDeliveryDate));
    EXPECT_EQ(std::wstring(visit.id.Text()), HeaderText(m, CDbfOrder::kIdVisit));
    // If no visit row had been found, both ids would be empty and the comparison above would pass
    // without proving anything.
    EXPECT_FALSE(visit.id.IsEmpty());
    EXPECT_EQ(L"FAK", HeaderText(m, CDbfOrder::kIdPaymentType));
    // The source has the comment "no", which is not carried over.
    EXPECT_EQ(L"", HeaderText(m, CDbfOrder::kComment));
    EXPECT_EQ((std::vector<std::wstring>{L"A 0/0", L"P 3/0", L"S 0/0"}), LineTexts(m, false));
    ASSERT_EQ(1, m.GetOrderRecord(CModOrder::kLookupProduct, L"P", nullptr, 0));
    EXPECT_DOUBLE_EQ(12.5, m.LineCursor.GetField(CDbfOrderDetail::kUnitPrice).GetDouble());
    EXPECT_STREQ(L"D10", m.LineCursor.GetField(CDbfOrderDetail::kIdDiscount).GetText().Text());
    // The copied line's discount matches its price and list: 3 pieces at 12.5 make 37.5, and 10
    // percent of that is 3.75.
    EXPECT_DOUBLE_EQ(3.75, m.LineCursor.GetField(CDbfOrderDetail::kTotalDiscount).GetDouble());
    // The copy reached the files.
    bool saved = false;
    // Nothing commits after the copy, so finding its number in the file shows that CopyDocument
    // saves on its own.
    for (const auto& row : SalesData::ReadBack(world.data.File(L"order.dbf")))
        saved = saved || OrderWorld::Trim(row[CDbfOrder::kIdOrder]) == std::string(m.IDOrder.Text(), m.IDOrder.Text() + m.IDOrder.Length());
    EXPECT_TRUE(saved);
}

TEST(OrderCopy, TheCopysVisitIsCreatedWhenNoneIsCurrentAndTheQuestionCanDecline) {
    OrderWorld world;
    world.settings.Order(L"AskCreateCopy", L"1");
    world.settings.Order(L"DefVisitType", L"VT");
    world.data.Client(L"K1");
    world.Header(L"O1", L"K1", {{"IDParent", L"PAR"}});
    CModOrder& m = world.Open(L"O1", L"NN");
    world.boxes.Script({IDNO});
    // Declining returns 0 and leaves the source as the current document.
    EXPECT_EQ(0, m.CopyDocument(kOrderWindow));
    EXPECT_STREQ(L"O1", m.IDOrder.Text());
    world.boxes.Script({IDYES});
    ASSERT_EQ(1, m.CopyDocument(kOrderWindow));
    // The list holds the boxes of both attempts, so the accepted question is the second one.
    ASSERT_EQ(2u, world.boxes.Shown().size());
    EXPECT_EQ(L"Tímto vytvoříte kopii dokladu. Chcete pokračovat?", world.boxes.Shown()[1].text);
    // No current visit is registered here and the CreateVisit setting keeps its default of 1, so
    // the copy makes a visit itself. The client and parent match the copied document's header and
    // the type matches DefVisitType.
    CRecordsetMaster visits(&g_dbfVisit);
    ASSERT_TRUE(visits.MoveFirst());
    EXPECT_STREQ(L"K1", visits.GetField(CDbfVisit::kIdClient).GetText().Text());
    EXPECT_STREQ(L"PAR", visits.GetField(CDbfVisit::kIdParent).GetText().Text());
    EXPECT_STREQ(L"VT", visits.GetField(CDbfVisit::kIdVisitType).GetText().Text());
    // The copy has to point to the visit just made, so the visit's row id must already exist when
    // the header is filled in.
    EXPECT_EQ(std::wstring(visits.GetField(replication::kRowId).GetText().Text()), HeaderText(m, CDbfOrder::kIdVisit));
}

TEST(OrderNew, ANewDocumentTakesTheClientsListsAndItsDefaultTypeUnlessBlocked) {
    const struct Case {
        const char* what;
        const wchar_t* blocked;
        const wchar_t* options;
        const wchar_t* type;
    } cases[] = {
        {"not blocked: the default type", L"0", L"NN", L"DEF"},
        {"blocked, type without F: no type", L"1", L"NN", L""},
        {"blocked, type with F", L"1", L"NNF", L"DEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderWorld world;
        world.settings.Order(L"DefOrderType", L"DEF");
        // The client has no price list or distribution type of its own, so both must come from
        // this parent, while the payment type is the client's own.
        world.data.Row(g_dbfClient, {{"IDClient", L"PAR"}, {"IDPriceList", L"CP"}, {"IDDistrType", L"DS"}});
        world.data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"IDParent", L"PAR"}, {"IDPaymentType", L"FAK"},
                                     {"Blocked", c.blocked}, {"DeliveryDays", L"1"}});
        world.data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"CP"}});
        world.data.Row(g_dbfPaymentType, {{"IDPayType", L"FAK"}});
        world.data.Row(g_dbfOrderType, {{"IDOrderType", L"DEF"}, {"Options", c.options}});
        world.data.Commit();
        CModOrder& m = world.Module();
        m.SetContext(nullptr, L"K1", nullptr, nullptr, nullptr, nullptr, CDateTime::Zero());
        // A blocked client still gets its document, with lists and dates filled in. Only the
        // default order type is withheld, unless that type has option F.
        EXPECT_EQ(0, m.NewDocument());
        // Any boxes raised by the call are dropped, since this test looks only at the resulting
        // document.
        world.boxes.Forget();
        EXPECT_EQ(L"PAR", HeaderText(m, CDbfOrder::kIdParent));
        EXPECT_EQ(L"CP", HeaderText(m, CDbfOrder::kIdPriceList));
        EXPECT_EQ(L"FAK", HeaderText(m, CDbfOrder::kIdPaymentType));
        EXPECT_EQ(L"DS", HeaderText(m, CDbfOrder::kIdDistrType));
        EXPECT_EQ(L"17.12.2026", Day(m, CDbfOrder::kIssueDate));
        // The client's single delivery day is added to the issue date, 17 + 1 = 18.
        EXPECT_EQ(L"18.12.2026", Day(m, CDbfOrder::kDeliveryDate));
        EXPECT_EQ(c.type, HeaderText(m, CDbfOrder::kIdOrderType));
        // The inherited list has to reach the module's own context as well as the header.
        EXPECT_STREQ(L"CP", m.IDPriceList.Text());
    }
}

}  // namespace

namespace {

// A copy with its visit and lines is written as one set: a write, flush or rename failing at any
// step leaves every file as it was.
TEST(OrderCopy, ACopyIsSavedWholeOrNotAtAll) {
    const wchar_t* const files[] = {L"visit.dbf", L"order.dbf", L"order_detail.dbf"};
    int steps = 0;
    // Each round builds a fresh world and fails one step further on than the last. The number of
    // steps is not known beforehand, so the loop runs until a round gets through without a
    // failure.
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE("failing step " + std::to_string(failAt));
        OrderWorld world;
        world.data.Client(L"K1");
        world.data.Product(L"P");
        world.data.Row(g_dbfVisit, {{"IDClient", L"K1"}});
        world.Header(L"O1", L"K1", {{"IssueDate", L"1.12.2026 08:00:00"}});
        world.Line(L"O1", L"P", {{"OrderPcs", L"2"}});
        CModOrder& m = world.Open(L"O1", L"NN");
        std::vector<std::vector<unsigned char>> before;
        for (const wchar_t* f : files) before.push_back(testtables::Bytes(world.data.File(f)));
        {
            // The braces limit the failures to the copy itself. The step count is read while the
            // object is still alive, and the files are compared after it is gone.
            testtables::FailingWrites failing(failAt);
            // The result is 1 even in the rounds where a write fails, so only the files tell
            // whether the copy was saved.
            ASSERT_EQ(1, m.CopyDocument(nullptr));
            steps = testtables::FailingWrites::Count();
        }
        // The chosen step lies beyond the last one, so nothing failed. All three files must then
        // have changed, which shows that the copy really writes to each of them.
        if (failAt > steps) {
            for (size_t i = 0; i < std::size(files); ++i) EXPECT_NE(before[i], testtables::Bytes(world.data.File(files[i])));
            break;
        }
        // After a failure every file must match its earlier bytes, including those that were
        // handled before the failing step.
        for (size_t i = 0; i < std::size(files); ++i) EXPECT_EQ(before[i], testtables::Bytes(world.data.File(files[i])));
        // An upper bound, so that a step count that keeps growing cannot make the loop endless.
        ASSERT_LT(failAt, 100);
    }
    // If no steps were counted, the loop would end in its first round without a single failure
    // having been tried.
    EXPECT_GE(steps, 6);
}

}  // namespace
