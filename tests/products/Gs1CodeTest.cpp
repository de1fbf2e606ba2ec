// Scanned codes taken apart and resolved against small product and barcode
// tables; the scanner driver's rewrite of GS1 element strings; and a fuzz
// pass over both with a fixed seed.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/SocketScanner10.h"
#include "products/Gs1Code.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestFiles.h"

namespace {

const std::wstring GS(1, wchar_t(29));

class Gs1CodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(S_OK, g_dbfProduct.Open(dir.File(L"product.dbf").c_str(), -1));
        ASSERT_EQ(S_OK, g_dbfBarCode.Open(dir.File(L"BarCode.dbf").c_str(), -1));
        for (auto [id, code] : {std::pair{L"P001", L"8594001234567"}, {L"P002", L"12345"},
                                {L"P003", L"4000000000017"}, {L"P004", L""}, {L"P005", L"1012345678901"}})
            Add(SharedProductCursor, {{7, id}, {13, code}});
        // One additional barcode of a known product, one of a product the table does not hold.
        Add(g_rsBarCode, {{7, L"P002"}, {8, L"8590000000009"}, {9, L"6"}});
        Add(g_rsBarCode, {{7, L"P999"}, {8, L"8590000000016"}, {9, L"2"}});
    }
    void TearDown() override {
        for (CDatabaseFile* table : {static_cast<CDatabaseFile*>(&g_dbfBarCode), static_cast<CDatabaseFile*>(&g_dbfProduct)}) {
            EXPECT_EQ(S_OK, table->DiscardChanges());
            table->Close();
        }
    }
    static void Add(CRecordsetMaster& rs, std::initializer_list<std::pair<int, const wchar_t*>> values) {
        rs.m_recordChange = false;
        ASSERT_TRUE(rs.AddNew());
        for (auto [column, text] : values) rs.GetField(column).SetText(text);
        ASSERT_TRUE(rs.Update());
        rs.m_recordChange = true;
    }

    MessageBoxRecorder boxes;
    ScratchDir dir;
};

TEST_F(Gs1CodeTest, CodesResolveToProductQuantityBatchAndDate) {
    struct Case {
        std::wstring text;
        const wchar_t* product;  // "" none
        double quantity;
        const wchar_t* batch;    // "=" unchanged
        const wchar_t* date;     // yymmdd; "=" unchanged, "!" not a valid date
    };
    const Case cases[] = {
        {L"8594001234567", L"P001", 0, L"=", L"="},                        // a plain EAN unchanged
        {L"00012345", L"P002", 0, L"=", L"="},                             // short code without its zeros
        {L"(01)08594001234567(10)AB12(17)251231", L"P001", 0, L"AB12", L"251231"},
        {L"(01)08594001234567(3103)000150", L"P001", 0.15, L"=", L"="},
        {L"(01)08594001234567(3100)000150", L"P001", 150, L"=", L"="},
        {L"(02)08594001234567(37)24", L"P001", 24, L"=", L"="},
        {L"(01)08594001234567(10)LOT1(21)SER9", L"P001", 0, L"SER9", L"="},  // the later one wins
        {L"(01)08594001234567(99)XYZ(15)260101", L"P001", 0, L"=", L"260101"},  // unknown AI ignored
        {L"(01)08594001234567(310X)000150", L"P001", 0, L"=", L"="},        // no decimals digit: no weight
        {L"(10)AB(01", L"", 0, L"AB", L"="},                                // unclosed group stops
        {L"0104000000000017" L"3102" L"001250", L"P003", 12.5, L"=", L"="},   // raw GTIN then weight
        {L"01012345678901", L"P005", 0, L"=", L"="},                       // 15 or fewer: a plain code
        {L"8590000000009", L"P002", 6, L"=", L"="},                        // barcode table: its Pcs
        {L"8590000000016", L"", 2, L"=", L"="},                            // its product is missing
        {L"0108594001234567" L"11210315" L"10AB12", L"P001", 0, L"AB12", L"="},  // AI 11 skipped whole
        {L"0108594001234567" L"10B7" + GS + L"21S1", L"P001", 0, L"S1", L"="},
        {L"]C10108594001234567" L"17251231", L"P001", 0, L"=", L"251231"},
        {L"0108594001234567" L"3712" + GS + L"10X", L"P001", 12, L"X", L"="},
        {L"0108594001234567" L"250SER" + GS + L"10Y", L"P001", 0, L"Y", L"="},   // 250 skipped
        {L"0108594001234567" L"2012" L"10Z", L"P001", 0, L"Z", L"="},            // fixed-length AI 20
        {L"0108594001234567" L"99ABC" + GS + L"10Q", L"P001", 0, L"Q", L"="},    // to the separator
        {L"0108594001234567" L"1725", L"P001", 0, L"=", L"!"},             // date cut short
        {L"0108594001234567" L"3102" L"12", L"P001", 0.12, L"=", L"="},     // weight cut short
        {L"01085940012345", L"", 0, L"=", L"="},                            // short: looked up whole, not found
        {L"0000", L"", 0, L"=", L"="},                                     // zeros name no product
        {L"859\u00AD4001234567", L"", 0, L"=", L"="},                      // only the exact text names one
        {L"859\uFFFE4001234567", L"", 0, L"=", L"="},
        {L"859\u00AD0000000009", L"", 0, L"=", L"="},                      // in the barcode table too
        {L"(01)" + std::wstring(300, L'7') + L"(10)" + std::wstring(500, L'B'), L"", 0, nullptr, L"="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code: " << std::string(c.text.begin(), c.text.end()));
        CString product(L"before");
        double quantity = -1;
        CString batch(L"=");
        CDateTime date;
        date.SetKind(CDateTime::kShortCompactDate);
        ASSERT_TRUE(date.Parse(L"000101"));
        const int n = ParseGs1Code(c.text.c_str(), product, quantity, batch, date);
        EXPECT_STREQ(c.product, product.Text());
        EXPECT_EQ(product.Length(), n);
        EXPECT_DOUBLE_EQ(c.quantity, quantity);
        if (c.batch) EXPECT_STREQ(c.batch, batch.Text());
        else EXPECT_EQ(500, batch.Length());
        const std::wstring dateText = std::wstring(c.date) == L"=" ? L"000101" : c.date;
        if (dateText == L"!") EXPECT_FALSE(date.IsValid());
        else EXPECT_STREQ(dateText.c_str(), date.Format()->Text());
    }
}

TEST_F(Gs1CodeTest, EmptyTextChangesOnlyTheQuantity) {
    CString product(L"P001"), batch(L"B");
    double quantity = 5;
    CDateTime date;
    EXPECT_EQ(0, ParseGs1Code(L"", product, quantity, batch, date));
    EXPECT_EQ(0, ParseGs1Code(nullptr, product, quantity, batch, date));
    EXPECT_STREQ(L"P001", product.Text());
    EXPECT_STREQ(L"B", batch.Text());
    EXPECT_EQ(0, quantity);
}

// The driver's rewrite of GS1 element strings into "(AI)value" groups.
TEST(Gs1RewriteTest, ElementStringsBecomeGroups) {
    const std::string gs(1, char(29));
    struct Case {
        std::string data;
        const wchar_t* text;
    } cases[] = {
        {"0108594001234567" "17251231" "10LOT7" + gs + "21SN1", L"(01)08594001234567(17)251231(10)LOT7(21)SN1"},
        {"0108594001234567" "15250101", L"(01)08594001234567(15)250101"},
        {"2501234" + gs + "10A", L"(250)1234(10)A"},
        {"0112345", L"(01)12345"},             // a short record is read no further than its end
        {"0108594001234567" "17", L"(01)08594001234567(17)"},
        {"1", L"(1)"},
        {"2", L"(2)"},
        {"25", L"(25)"},
        {"99" "0108594001234567", L"(99)(01)08594001234567"},  // other AIs copy nothing
        {"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const CString text = RewriteGs1ElementString(reinterpret_cast<const unsigned char*>(c.data.data()),
                                                     c.data.size(), 256);
        EXPECT_STREQ(c.text, text.Text());
    }
    // Text beyond the caller's 256 characters is cut.
    const std::string longBatch = "10" + std::string(400, 'X');
    const CString cut = RewriteGs1ElementString(reinterpret_cast<const unsigned char*>(longBatch.data()),
                                                longBatch.size(), 256);
    EXPECT_EQ(255, cut.Length());
    EXPECT_EQ(0, wcsncmp(L"(10)XXX", cut.Text(), 7));
}

// Random and mutated codes: the parser and the rewrite neither crash nor read
// beyond what they were given, and their results stay consistent.
TEST_F(Gs1CodeTest, FuzzedCodesAreHandledSafely) {
    std::mt19937 random(20261217);
    const std::string alphabet = std::string("0123456789()]CA x") + char(29);
    const std::string seeds[] = {
        "(01)08594001234567(10)AB12(17)251231", "0108594001234567" "3102001250",
        "]C10108594001234567" "17251231" "10LOT" + std::string(1, char(29)) + "21S", "8590000000009",
        "(3103)000150(37)5"};
    for (int round = 0; round < 4000; ++round) {
        std::string code;
        if (round % 2) {
            code = seeds[random() % std::size(seeds)];
            for (int edits = 1 + random() % 4; edits > 0; --edits) {
                const size_t at = code.empty() ? 0 : random() % code.size();
                const char c = alphabet[random() % alphabet.size()];
                switch (random() % 3) {
                    case 0: code.insert(code.begin() + static_cast<ptrdiff_t>(at), c); break;
                    case 1: if (!code.empty()) code.erase(at, 1); break;
                    default: if (!code.empty()) code[at] = c; break;
                }
            }
        } else {
            code.resize(random() % 64);
            for (char& c : code) c = alphabet[random() % alphabet.size()];
        }
        // Exactly the code's bytes, in a buffer of their own: a read beyond them is a read beyond the heap block.
        std::vector<unsigned char> bytes(code.begin(), code.end());
        const CString rewritten = RewriteGs1ElementString(bytes.data(), bytes.size(), 256);
        ASSERT_LE(rewritten.Length(), 255);
        std::wstring wide(code.begin(), code.end());
        for (const std::wstring& text : {wide, std::wstring(rewritten.Text())}) {
            CString product, batch;
            double quantity = 0;
            CDateTime date;
            const int n = ParseGs1Code(text.c_str(), product, quantity, batch, date);
            ASSERT_EQ(product.Length(), n) << code;
        }
    }
}

}  // namespace
