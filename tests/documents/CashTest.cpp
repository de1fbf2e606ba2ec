// The cash desk's booking object on a scratch database: what a booking writes
// (read back from the saved files by the independent table reader), what it
// refuses, the default desk, the desk's own documents, a desk deleted with
// its documents, a failed append, and that nothing reaches the files before
// the caller saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CurrentUser.h"
#include "database/Criteria.h"
#include "database/IdGenerator.h"
#include "documents/Cash.h"
#include "tables/DocumentTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Columns of the saved rows as the reader lists them.
enum : size_t { kRowState = 2, kIdCash = 7, kName = 9, kCredit = 10 };
// These are positions in the reader's output, not the column constants of the table classes.
// Inserting a column into a table shifts those after it, and the numbers here have to follow.
enum : size_t { kDocAmount = 9, kDocBalance = 10, kDocIO = 11, kDocType = 12, kDocReference = 13, kDocIdDoc = 15,
                kDocIdClient = 16, kDocPayment = 19 };

// The reader encloses each field in brackets and keeps its padding, so the field must have at
// least two characters. "[K1   ]" loses the brackets, then the blanks behind, and gives "K1"; "[
// 6.00]" gives "6.00".
std::string Trimmed(const std::string& field) {
    std::string text = field.substr(1, field.size() - 2);  // without the brackets
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // A blank field is already empty at this point and find_first_not_of returns npos, so the
    // erased length is the text's own size, which is 0.
    text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
    return text;
}

// The ASCII texts of these tests as the reader prints them.
std::string Narrow(const wchar_t* text) {
    // Null counts as an empty text, so a case booked with a null reference or payment is expected
    // to leave a blank field.
    std::string out;
    for (const wchar_t* p = text ? text : L""; *p; ++p) out.push_back(static_cast<char>(*p));
    return out;
}

// Walks the table with a recordset of its own, so the position and criteria of the shared ones
// don't matter. Rows added but not yet saved are counted too, and the test of the default desk
// relies on that.
int Count(CDatabaseFile& table) {
    CRecordsetMaster rows(&table);
    int n = 0;
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) ++n;
    return n;
}

// Bookings change only the tables in memory, so this has to run before a file is read back. A
// failed assertion leaves just this function: the calling test goes on and fails on the file's
// contents.
void SaveBoth() {
    for (CDatabaseFile* table : {static_cast<CDatabaseFile*>(&g_dbfCash), static_cast<CDatabaseFile*>(&g_dbfCashDetail)}) {
        CRecordsetMaster rows(table);
        ASSERT_EQ(S_OK, rows.SaveTable());
    }
}

// The user's name is a global that the new desk takes as its own name. The destructor empties it
// even when an assertion ends the test early.
struct NamedUser {
    NamedUser() { g_currentUser.m_name = L"Novak"; }
    ~NamedUser() { g_currentUser.m_name.Empty(); }
};

// Each case gets a fresh set of tables with one desk, so the balance expected is simply the
// starting credit plus or minus the amount: 50 less 20.25 leaves 29.75.
TEST(Cash, ABookingWritesTheDocumentAndTheBalanceOrNothing) {
    const struct {
        const char* name;
        const wchar_t* credit;
        // Plain numbers instead of the CCash constants, so that values outside the range can be
        // passed. Direction 0 is saved as O and 1 as I; kinds 0 to 3 are saved as PL, BI, RF and
        // RE. Direction 2 and kind 4 must be refused.
        int direction, kind;
        const wchar_t* reference;
        const wchar_t* payment;
        // In double arithmetic 0.1 + 0.2 comes out slightly above 0.30, so a bare comparison with
        // the credit would refuse it. The booking has to accept it and save 0.00, while 100.01
        // against 100.00, a whole cent more, is refused.
        double amount;
        int result;
        const char* balance;  // the saved N 12.2 bytes; null: no document
        const char* io;
        const char* type;
        const wchar_t* idTemplate;
    } cases[] = {
        {"expense of the whole credit", L"100.00", 0, 0, L"VS1", L"HOT", 100.00, 1, "[        0.00]", "O", "PL", L"CDOA#R4#Y2#J5"},
        {"expense above the credit", L"100.00", 0, 0, L"VS1", L"HOT", 100.01, 0, nullptr, "", "", L""},
        {"income on an empty desk", L"0", 1, 1, L"P-7", nullptr, 250.50, 1, "[      250.50]", "I", "BI", L"CDIA#R4#Y2#J5"},
        {"credit note out", L"50", 0, 2, nullptr, nullptr, 20.25, 1, "[       29.75]", "O", "RF", L"CDOA#R4#Y2#J5"},
        {"cents that add up to the credit", L"0.30", 0, 3, nullptr, nullptr, 0.1 + 0.2, 1, "[        0.00]", "O", "RE", L"CDOA#R4#Y2#J5"},
        {"no such direction", L"10", 2, 0, nullptr, nullptr, 1, 0, nullptr, "", "", L""},
        {"no such kind", L"10", 1, 4, nullptr, nullptr, 1, 0, nullptr, "", "", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxRecorder boxes;
        SalesData data;
        CString* desk = MakeDefaultCashId();
        ASSERT_TRUE(desk);
        // A copy of the text, so the checks after the booking don't depend on what becomes of the
        // returned pointer.
        const CString idCash = *desk;
        data.Row(g_dbfCash, {{"IDCash", idCash.Text()}, {"Credit", c.credit}});
        data.Commit();

        CCash cash(0);
        EXPECT_EQ(c.result, cash.AddDocument(c.direction, c.kind, c.reference, L"K1", c.payment, c.amount));
        SaveBoth();
        const Rows desks = SalesData::ReadBack(data.File(L"cash.dbf"));
        const Rows docs = SalesData::ReadBack(data.File(L"cash_det.dbf"));
        ASSERT_EQ(1u, desks.size());
        // A refused booking must leave no document and the old credit. The credit is compared as a
        // number, because the text in the case, such as "0" or "10", is not padded as the saved
        // field is.
        if (!c.balance) {
            EXPECT_EQ(0u, docs.size());
            CRecordsetMaster before(&g_dbfCash);
            ASSERT_TRUE(before.MoveFirst());
            EXPECT_DOUBLE_EQ(_wtof(c.credit), before.GetField(CDbfCash::kCredit).GetDouble());
            continue;
        }
        ASSERT_EQ(1u, docs.size());
        const std::vector<std::string>& doc = docs[0];
        EXPECT_EQ(c.balance, desks[0][kCredit]);
        // The document keeps the desk's balance as it stood after the booking, so with a single
        // document both columns hold the same bytes.
        EXPECT_EQ(c.balance, doc[kDocBalance]);
        EXPECT_EQ("[B]", doc[kRowState]);
        EXPECT_EQ(std::string("[") + c.io + "]", doc[kDocIO]);
        EXPECT_EQ(std::string("[") + c.type + "]", doc[kDocType]);
        EXPECT_EQ(Narrow(idCash.Text()), Trimmed(doc[kIdCash]));
        EXPECT_EQ("K1", Trimmed(doc[kDocIdClient]));
        EXPECT_EQ(Narrow(c.reference), Trimmed(doc[kDocReference]));
        EXPECT_EQ(Narrow(c.payment), Trimmed(doc[kDocPayment]));
        const std::string idDoc = Trimmed(doc[kDocIdDoc]);
        const std::wstring wide(idDoc.begin(), idDoc.end());
        // The id is generated, so only its form can be checked: the templates begin with CDO for
        // money going out and CDI for money coming in.
        EXPECT_TRUE(MatchIdTemplate(wide.c_str(), c.idTemplate, nullptr)) << idDoc;
        EXPECT_EQ("2026-12-17 10:00:00", doc[8]);  // booked at the fixture's now
        EXPECT_TRUE(boxes.Shown().empty());
    }
}

TEST(Cash, TheFirstCashCreatesTheDefaultDeskAndNothingIsSavedUntilTheCallerSaves) {
    MessageBoxRecorder boxes;
    SalesData data;
    TestUser representative(L"R0042");
    CurrentUserGuard login(&representative);
    NamedUser named;
    // Whole files are kept as bytes, so even a change that leaves the row count alone would show
    // in the comparison below.
    const std::vector<unsigned char> desksBefore = ReadFileBytes(data.File(L"cash.dbf"));
    const std::vector<unsigned char> docsBefore = ReadFileBytes(data.File(L"cash_det.dbf"));

    // With 1 the constructor creates the missing desk; the other tests pass 0 and provide the
    // desk's row themselves. The id follows the representative: R0042 gives CA042000.
    CCash first(1);
    EXPECT_STREQ(L"CA042000", first.CashId().Text());
    EXPECT_STREQ(L"CA042000", MakeDefaultCashId()->Text());
    ASSERT_EQ(1, first.AddDocument(CCash::kIncome, CCash::kSalesReceipt, L"P-1", L"K1", nullptr, 10));
    // 10 in and 4 out leave 6.00, which must be both the desk's credit and the balance on the
    // second document. The income comes first because the new desk is empty and would refuse an
    // expense.
    ASSERT_EQ(1, first.AddDocument(CCash::kExpense, CCash::kPayment, L"VS", L"K1", nullptr, 4));
    CCash second(1);  // finds the desk the first one made
    EXPECT_EQ(1, Count(g_dbfCash));
    EXPECT_EQ(2, Count(g_dbfCashDetail));
    // Both rows counts above already include the new rows, yet the files must be byte for byte
    // what they were: saving is left to the caller.
    EXPECT_EQ(desksBefore, ReadFileBytes(data.File(L"cash.dbf")));
    EXPECT_EQ(docsBefore, ReadFileBytes(data.File(L"cash_det.dbf")));

    SaveBoth();
    const Rows desks = SalesData::ReadBack(data.File(L"cash.dbf"));
    ASSERT_EQ(1u, desks.size());
    EXPECT_EQ("CA042000", Trimmed(desks[0][kIdCash]));
    EXPECT_EQ("Novak", Trimmed(desks[0][kName]));
    EXPECT_EQ("[        6.00]", desks[0][kCredit]);
    const Rows docs = SalesData::ReadBack(data.File(L"cash_det.dbf"));
    ASSERT_EQ(2u, docs.size());
    EXPECT_EQ("[       10.00]", docs[0][kDocAmount]);
    EXPECT_EQ("[        6.00]", docs[1][kDocBalance]);
    EXPECT_NE(docs[0][kDocIdDoc], docs[1][kDocIdDoc]);
    EXPECT_TRUE(boxes.Shown().empty());
}

// Two desks with two documents each.
void TwoDesks(SalesData& data) {
    data.Row(g_dbfCash, {{"IDCash", L"CA000"}, {"Credit", L"10"}});
    data.Row(g_dbfCash, {{"IDCash", L"CB"}, {"Credit", L"20"}});
    // The desks alternate, so code that takes a run of neighbouring rows, or stops at the first
    // row of another desk, gives a wrong list in the tests below.
    for (const wchar_t* desk : {L"CA000", L"CB", L"CA000", L"CB"})
        data.Row(g_dbfCashDetail, {{"IDCash", desk}, {"Amount", L"1"}});
    data.Commit();
}

std::vector<std::wstring> DeskColumn(CRecordsetMaster& rows, bool filtered) {
    std::vector<std::wstring> desks;
    // The same flag goes to both calls, so the walk starts and continues under one rule: with the
    // recordset's criteria, or over the whole table.
    for (bool on = rows.MoveFirst(filtered); on; on = rows.MoveNext(filtered))
        desks.push_back(rows.GetField(CDbfCashDetail::kIdCash).GetText().Text());
    return desks;
}

TEST(Cash, OpenShowsTheDesksOwnDocumentsWhateverAListLeft) {
    MessageBoxRecorder boxes;
    SalesData data;
    TwoDesks(data);
    // A list of the other desk, sorted, left on the shared recordsets.
    g_rsCashDetail.SetCriteria(CDbfCashDetail::kIdCash, std::make_unique<CCriteriaString>(L"CB", CCriteria::kEqual), 0, true);
    // The returned counts, two documents and one desk of CB, show that the leftover filters really
    // hold before CCash has to replace them.
    ASSERT_EQ(2, g_rsCashDetail.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder));
    g_rsCash.SetCriteria(CDbfCash::kIdCash, std::make_unique<CCriteriaString>(L"CB", CCriteria::kEqual), 0, true);
    ASSERT_EQ(1, g_rsCash.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder));

    CCash cash(0);
    ASSERT_TRUE(g_rsCash.IsOnRow());
    EXPECT_STREQ(L"CA000", g_rsCash.GetField(CDbfCash::kIdCash).GetText().Text());
    EXPECT_EQ((std::vector<std::wstring>{L"CA000", L"CA000"}), DeskColumn(g_rsCashDetail, true));
    // A desk that does not exist is not made without being asked to, and takes no booking.
    EXPECT_EQ(1, cash.Open(L"CZ", 0));
    // Open returned 1 although the desk doesn't exist, so its result doesn't tell whether a desk
    // was found; IsOnRow does. AddDocument then has to refuse, or the document would belong to no
    // desk.
    EXPECT_FALSE(g_rsCash.IsOnRow());
    EXPECT_EQ(0, cash.AddDocument(CCash::kIncome, CCash::kPayment, nullptr, L"", nullptr, 5));
    EXPECT_EQ(4, Count(g_dbfCashDetail));
    EXPECT_EQ(2, Count(g_dbfCash));
    // The shared recordsets outlive this test, and criteria or sort slots left on them would hide
    // rows from the next one.
    for (CRecordsetMaster* rs : {&g_rsCash, &g_rsCashDetail}) {
        rs->SetCriteria(-1, nullptr, 0, true);
        rs->FreeSortSlot(-1);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(Cash, ADeletedDeskTakesOnlyItsOwnDocuments) {
    MessageBoxRecorder boxes;
    SalesData data;
    TwoDesks(data);
    CRecordsetMaster desks(&g_dbfCash);
    ASSERT_TRUE(desks.Find(L"CA000", ColumnKey(CDbfCash::kIdCash)));
    // The desk is deleted through a plain recordset, with no CCash involved, so its documents have
    // to go as part of the row's own deletion.
    ASSERT_TRUE(desks.Delete());
    CRecordsetMaster docs(&g_dbfCashDetail);
    EXPECT_EQ((std::vector<std::wstring>{L"CB", L"CB"}), DeskColumn(docs, false));
    EXPECT_EQ(1, Count(g_dbfCash));
    EXPECT_TRUE(boxes.Shown().empty());
}

// A document table that can refuse new rows.
class RefusingCashDetail : public CDbfCashDetail {
public:
    // Returns null in place of a new record while the flag is set. Since it is asked at each call,
    // one open table can first refuse and then accept.
    BYTE** AppendRecord() override { return refuse ? nullptr : CDbfCashDetail::AppendRecord(); }
    bool refuse = true;
};

TEST(Cash, AFailedAppendLeavesTheCreditAndAddsNoDocument) {
    MessageBoxRecorder boxes;
    SalesData data;
    data.Row(g_dbfCash, {{"IDCash", L"CA000"}, {"Credit", L"100"}});
    data.Commit();
    RefusingCashDetail refusing;
    ASSERT_EQ(S_OK, refusing.Open(data.File(L"refusing_det.dbf").c_str(), -1));
    // Bookings reach the documents through this shared recordset, so attaching it elsewhere is
    // enough to put the refusing table in their way.
    g_rsCashDetail.Attach(&refusing);
    {
        CCash cash(0);
        // 30 is well within the credit of 100, so the refused append is what makes this fail. The
        // income is tried too, since it changes the credit the other way.
        EXPECT_EQ(0, cash.AddDocument(CCash::kExpense, CCash::kPayment, nullptr, L"K1", nullptr, 30));
        EXPECT_EQ(0, cash.AddDocument(CCash::kIncome, CCash::kPayment, nullptr, L"K1", nullptr, 30));
        EXPECT_EQ(0, Count(refusing));
        CRecordsetMaster desk(&g_dbfCash);
        ASSERT_TRUE(desk.MoveFirst());
        EXPECT_DOUBLE_EQ(100.0, desk.GetField(CDbfCash::kCredit).GetDouble());
        // The credit is read twice, through a separate recordset and through the shared one, so a
        // changed value left behind on the shared row would be noticed as well.
        EXPECT_DOUBLE_EQ(100.0, g_rsCash.GetField(CDbfCash::kCredit).GetDouble());
        // The same table taking rows books as usual.
        refusing.refuse = false;
        EXPECT_EQ(1, cash.AddDocument(CCash::kExpense, CCash::kPayment, nullptr, L"K1", nullptr, 30));
        EXPECT_EQ(1, Count(refusing));
        EXPECT_DOUBLE_EQ(70.0, g_rsCash.GetField(CDbfCash::kCredit).GetDouble());
    }
    // The refusing table is a local variable, while the shared recordset is global. It has to be
    // attached back before the table closes and goes out of scope.
    g_rsCashDetail.Attach(&g_dbfCashDetail);
    (void)refusing.DiscardChanges();
    refusing.Close();
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
