// The product services: VAT rates, flag letters, names, base units and the
// rounding to allowed quantities with its messages.
#include <gtest/gtest.h>

#include <string>

#include "products/ModVAT.h"
#include "products/ProductServices.h"
#include "foundation/AppName.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

// Fills product and VAT tables through SalesData, commits them, then calls the product functions
// and compares results, in-out arguments and the message boxes the recorder collected. Rows go in
// before Commit and the calls come after it. The lookups share one product cursor, so the first
// two tests park it on a record and compare bookmarks to show that a call puts it back. The last
// two tests cover rounding, first without boxes and then with scripted answers.
TEST(ProductServicesTest, VatRatesFlagsAndNames) {
    MessageBoxRecorder boxes;
    SalesData data;
    data.Row(g_dbfVAT, {{"IDVAT", L"1"}, {"PercentVAT", L"21.0"}});
    data.Row(g_dbfVAT, {{"IDVAT", L"2"}, {"PercentVAT", L"12.0"}});
    data.Row(g_dbfProduct, {{"IDProduct", L"BS"}, {"Flags", L"BIX"}, {"Name", L"Šroubky"}});
    data.Product(L"S", L"SI");
    data.Product(L"LOW", L"v");
    data.Product(L"SET", L"T");
    data.Product(L"SVC", L"V");
    data.Commit();

    double rate = -1;
    EXPECT_TRUE(ModVAT().GetVatRate(L"1", &rate));
    EXPECT_DOUBLE_EQ(0.21, rate);
    // The id is matched without its surrounding spaces, so " 2 " finds the 12 percent row.
    EXPECT_TRUE(ModVAT().GetVatRate(L" 2 ", &rate));
    EXPECT_DOUBLE_EQ(0.12, rate);
    // rate still holds 0.12 on entry, so the first failing lookup shows that failure writes 0
    // instead of leaving the old value.
    for (const wchar_t* unknown : {L"3", L"", L"x", L"0"}) {
        EXPECT_FALSE(ModVAT().GetVatRate(unknown, &rate));
        EXPECT_DOUBLE_EQ(0.0, rate);
    }

    using FlagTest = bool (*)(const wchar_t*);
    const struct {
        FlagTest test;
        const char* name;
        // Character i belongs to ids[i], so a new product needs another digit in each string,
        // another id and a higher loop bound. LOW has a lowercase "v" and expects 0 for "service",
        // while SVC with "V" expects 1: case matters.
        const char* expected;  // for BS, S, LOW, SET, SVC, MISSING
    } tests[] = {
        {ProductHasBatches, "batches", "100000"},       {ProductHasSerialNumbers, "serials", "010000"},
        {ProductHasSerialsOrBatches, "either", "110000"}, {ProductIgnoresStock, "ignores stock", "110000"},
        {ProductHasExpiration, "expiration", "100000"}, {IsServiceProduct, "service", "000010"},
        {IsSetProduct, "set", "000100"},
    };
    const wchar_t* const ids[] = {L"BS", L"S", L"LOW", L"SET", L"SVC", L"MISSING"};
    // Parks the cursor on the second record, so a lookup that stays on the record it found, or
    // returns to the first, changes the bookmark.
    ASSERT_TRUE(SharedProductCursor.MoveFirst());
    ASSERT_TRUE(SharedProductCursor.MoveNext());
    const CBookmark before = SharedProductCursor.GetBookmark();
    for (const auto& t : tests) {
        SCOPED_TRACE(t.name);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(t.expected[i] == '1', t.test(ids[i])) << i;
            EXPECT_EQ(before.Value(), SharedProductCursor.GetBookmark().Value());
        }
    }
    // Unlike the flag functions above, GetProductName moves the shared cursor to the product it
    // finds; a caller that needs its old position must save it.
    EXPECT_STREQ(L"Šroubky", GetProductName(L"BS").Text());
    EXPECT_STREQ(L"BS", SharedProductCursor.GetField(CDbfProduct::kIdProduct).GetText().Text());  // left on it
    EXPECT_STREQ(L"", GetProductName(L"MISSING").Text());
    EXPECT_TRUE(boxes.Shown().empty());
}

// Both arguments are in-out. BOX turns 3 into 3 * 12 = 36 of PC, while OWN, its own base unit,
// stays at 3 despite its factor of 12. Factors 0 and 0.5 still change the id but leave the
// quantity alone. A false result does not mean unchanged arguments: LOST names a base unit with no
// product row, yet comes back as GONE with 3 * 6 = 18.
TEST(ProductServicesTest, ConvertToBaseUnit) {
    MessageBoxRecorder boxes;
    SalesData data;
    data.Product(L"PC");
    data.Product(L"OWN", L"", L"OWN", L"12");
    data.Product(L"BOX", L"", L"PC", L"12");
    data.Product(L"NONE", L"", L"PC", L"0");
    data.Product(L"HALF", L"", L"PC", L"0.5");
    data.Product(L"LOST", L"", L"GONE", L"6");
    data.Commit();
    const struct {
        const wchar_t* id;
        bool result;
        const wchar_t* idAfter;
        double quantityAfter;
    } cases[] = {
        {L"PC", false, L"PC", 3},     {L"OWN", false, L"OWN", 3},  {L"BOX", true, L"PC", 36},
        {L"NONE", true, L"PC", 3},    {L"HALF", true, L"PC", 3},   {L"LOST", false, L"GONE", 18},
        {L"MISSING", false, L"MISSING", 3},
    };
    ASSERT_TRUE(SharedProductCursor.MoveLast());
    const CBookmark before = SharedProductCursor.GetBookmark();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.id)));
        // Fresh copies for each case, because the call overwrites both.
        CString id(c.id);
        double quantity = 3;
        EXPECT_EQ(c.result, ConvertToBaseUnit(id, quantity));
        EXPECT_STREQ(c.idAfter, id.Text());
        EXPECT_DOUBLE_EQ(c.quantityAfter, quantity);
        EXPECT_EQ(before.Value(), SharedProductCursor.GetBookmark().Value());
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// Products named after their allowed quantities, rounded silently.
void AllowedQuantityFixture(SalesData& data) {
    for (const wchar_t* list : {L"6;12;24", L"10", L"0;5", L"-5", L"  6;12  ", L"0.1", L""}) {
        std::wstring id = std::wstring(L"L") + list;
        // Spaces become underscores, so the list "  6;12  " is stored under the id L__6;12__; the
        // PcsPerOrder value keeps its spaces.
        for (wchar_t& c : id) c = c == L' ' ? L'_' : c;
        data.Row(g_dbfProduct, {{"IDProduct", id.c_str()}, {"PcsPerOrder", list}, {"RoundPcs", L"A"}});
    }
    data.Commit();
}

TEST(ProductServicesTest, RoundToAllowedQuantities) {
    MessageBoxRecorder boxes;
    SalesData data;
    AllowedQuantityFixture(data);
    const HWND window = reinterpret_cast<HWND>(1);  // never used: "A" shows nothing
    // Above the largest listed amount, its nearest multiple wins, with halves going up: for 24, 30
    // gives 24 and 36 gives 48. Between listed amounts the next one up is taken, or the lower one
    // with roundDown: 7 gives 12 or 6. Zero and negative input give the smallest amount. An empty
    // list or unknown product leaves the quantity as typed.
    const struct {
        const wchar_t* product;
        double typed;
        // The 0.3 case with step 0.1 matters here: in doubles 0.3 / 0.1 falls just below 3, so
        // plain truncation would give 0.2.
        bool roundDown;
        double result;
    } cases[] = {
        {L"L6;12;24", 30, false, 24}, {L"L6;12;24", 36, false, 48}, {L"L6;12;24", 30, true, 24},
        {L"L6;12;24", 7, false, 12},  {L"L6;12;24", 7, true, 6},    {L"L6;12;24", 12, false, 12},
        {L"L6;12;24", 12, true, 12},  {L"L6;12;24", 2, false, 6},   {L"L6;12;24", 0, false, 6},
        {L"L6;12;24", -3, false, 6},  {L"L10", 14, false, 10},      {L"L10", 15, false, 20},
        {L"L10", 3, false, 10},       {L"L0;5", 0.4, false, 1},     {L"L-5", 17, false, 15},
        {L"L__6;12__", 7, false, 12}, {L"L0.1", 0.3, false, 0.3},   {L"L0.1", 0.3, true, 0.3},
        {L"L", 7, false, 7},          {L"MISSING", 7, false, 7},
        // Near an allowed quantity is not one: the allowed one comes back.
        {L"L0.1", 9.999, false, 10},  {L"L6;12;24", 23.9995, false, 24}, {L"L6;12;24", 12.0004, false, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.product)) << " " << c.typed << " "
                                        << c.roundDown);
        double quantity = c.typed;
        EXPECT_TRUE(RoundToAllowedQuantity(window, c.product, quantity, c.roundDown));
        // The tolerance absorbs floating-point noise but is far tighter than the 0.0004 by which
        // 12.0004 misses 12, so returning the typed value would fail.
        EXPECT_NEAR(c.result, quantity, 1e-9);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// W asks and N only tells, returning false although the quantity is already rounded to 12. X shows
// the telling text with Yes and No, where Yes keeps 7. A and an empty letter round silently.
TEST(ProductServicesTest, RoundingMessagesFollowRoundPcs) {
    MessageBoxRecorder boxes;
    SalesData data;
    // Set before the calls because the boxes carry this name as their caption.
    SetApplicationName(L"Palvor");
    for (const wchar_t* letter : {L"W", L"N", L"X", L"A", L""})
        data.Row(g_dbfProduct, {{"IDProduct", (std::wstring(L"R") + letter).c_str()}, {"PcsPerOrder", L"  6;12  "},
                                {"RoundPcs", letter}});
    // N would show a box for a disallowed quantity, so silence proves that 0.3 counts as a
    // multiple of 0.1.
    data.Row(g_dbfProduct, {{"IDProduct", L"R0.1"}, {"PcsPerOrder", L"0.1"}, {"RoundPcs", L"N"}});
    data.Commit();
    const std::wstring ask = L"Povolené množství je 6;12; a jeho násobky. Chcete ponechat zadané množství?";
    const std::wstring tell = L"Povolené množství je 6;12; a jeho násobky.";
    const HWND window = reinterpret_cast<HWND>(1);
    const struct {
        const wchar_t* product;
        // With a null parent even RW shows no box and rounds 7 to 12.
        HWND parent;
        double typed;
        int answer;  // 0: no box expected
        const std::wstring* text;
        UINT buttons;
        bool result;
        double quantity;
    } cases[] = {
        {L"RW", window, 7, IDYES, &ask, MB_YESNO, true, 7},   {L"RW", window, 7, IDNO, &ask, MB_YESNO, true, 12},
        {L"RN", window, 7, IDOK, &tell, MB_OK, false, 12},    {L"RX", window, 7, IDYES, &tell, MB_YESNO, true, 7},
        {L"RX", window, 7, IDNO, &tell, MB_YESNO, true, 12},  {L"RA", window, 7, 0, nullptr, 0, true, 12},
        {L"R", window, 7, 0, nullptr, 0, true, 12},           {L"RW", window, 12, 0, nullptr, 0, true, 12},
        {L"RW", nullptr, 7, 0, nullptr, 0, true, 12},         {L"R0.1", window, 0.3, 0, nullptr, 0, true, 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.product)) << " " << c.typed << " "
                                        << c.answer);
        // Drops the previous case's boxes, so the count below covers this call alone.
        boxes.Clear();
        if (c.answer) boxes.Script({c.answer});
        double quantity = c.typed;
        EXPECT_EQ(c.result, RoundToAllowedQuantity(c.parent, c.product, quantity, false));
        EXPECT_NEAR(c.quantity, quantity, 1e-9);
        if (!c.answer) {
            EXPECT_TRUE(boxes.Shown().empty());
            continue;
        }
        // Stops the test before element 0 is read from an empty list.
        ASSERT_EQ(1u, boxes.Shown().size());
        EXPECT_EQ(*c.text, boxes.Shown()[0].text);
        EXPECT_EQ(L"Palvor", boxes.Shown()[0].caption);
        // The low four bits of a message box type hold the button set; the mask drops icon and
        // other flags.
        EXPECT_EQ(c.buttons, boxes.Shown()[0].type & 0xF);
    }
    // The name outlives this test, so it is emptied for those that run later.
    SetApplicationName(L"");
}

}  // namespace
