// Order lines from a text file in fixed columns: quantities and prices as the
// columns give them, records of one product summed on one line, the price
// list where the file gives no price, and the refused records told and kept
// byte for byte in the error file beside the imported one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "products/Currency.h"
#include "tests/orders/OrderWorld.h"
#include "tests/support/TestFiles.h"

namespace {

// One record: product in characters 3-22, quantity in 24-29, price in 34-42.
std::string Record(const std::string& product, const std::string& quantity, const std::string& price) {
    std::string text = "xx " + product;
    text.resize(23, ' ');
    text += ' ' + quantity;
    text.resize(30, ' ');
    text += "abcd" + price;
    return text;
}

std::string ReadAll(const std::wstring& path) {
    const std::vector<unsigned char> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

struct ImportWorld : OrderWorld {
    ImportWorld() {
        data.Product(L"A");
        data.Product(L"B");
        data.Product(L"C");
        data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"C1"}});
        data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"C1"}, {"IDProduct", L"B"}, {"PriceUnit", L"3"}});
        data.Row(g_dbfOrderType, {{"IDOrderType", L"T"}, {"Options", L"NN"}});
    }
    std::wstring Write(const wchar_t* name, const std::string& bytes) {
        const std::wstring path = data.Dir().Path() + L"\\" + name;
        EXPECT_TRUE(WriteFileBytes(path, bytes.data(), bytes.size()));
        return path;
    }
    // "product ordered@price" of each line, by product.
    std::vector<std::wstring> Lines() {
        std::vector<std::wstring> lines;
        CModOrder& m = Module();
        (void)m.SelectDocumentRows();
        for (bool on = m.LineCursor.MoveFirst(); on; on = m.LineCursor.MoveNext()) {
            wchar_t text[64];
            swprintf(text, 64, L"%ls %g@%g", m.LineCursor.GetField(CDbfOrderDetail::kIdProduct).GetText().Text(),
                     m.LineCursor.GetField(CDbfOrderDetail::kOrderPcs).GetDouble(),
                     m.LineCursor.GetField(CDbfOrderDetail::kUnitPrice).GetDouble());
            lines.push_back(text);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

TEST(OrderImport, RecordsBecomeLinesAndARefusedOneGoesToTheErrorFile) {
    ImportWorld world;
    world.Header(L"O1", L"K1", {{"IDOrderType", L"T"}});
    CModOrder& m = world.Open(L"O1", L"NN", L"C1");
    m.DisablePriceChange = 1;  // lifted for the import, then back
    const std::string refused = Record("NONE", "     3", "") + "\r\n";
    const std::string file = Record("A", "     5", "000012,50") + "\r\n" +  // 5 at 12.50
                             Record("B", "  7x  ", "") + "\r\n" +            // 7, the price list's 3.00
                             refused +                                        // not in the catalogue
                             Record("B", "     1", "") + "\r\n" +            // one line of 8
                             Record("C", "      ", "");                       // 0, the line still made
    const std::wstring path = world.Write(L"obj.txt", file);
    EXPECT_EQ(4, m.ImportText(nullptr, CString(path.c_str())));
    EXPECT_EQ((std::vector<std::wstring>{L"A 5@12.5", L"B 8@3", L"C 0@0"}), world.Lines());
    ASSERT_EQ(1u, world.boxes.Shown().size());
    EXPECT_EQ(L"Produkt číslo NONE, množství 3, cena ? " + std::wstring(g_currency) +
                  L" nebyl naimportován, protože není v katalogu produktů.",
              world.boxes.Shown()[0].text);
    world.boxes.Clear();
    EXPECT_EQ(refused, ReadAll(world.data.Dir().Path() + L"\\obj_err.txt"));
    EXPECT_EQ(1, m.DisablePriceChange);
}

TEST(OrderImport, OnlyTheDotsOfTheFileNameMarkTheErrorFile) {
    const struct {
        const wchar_t* path;
        const wchar_t* errors;
    } cases[] = {
        {L"C:\\Users\\jan.novak\\obj.txt", L"C:\\Users\\jan.novak\\obj_err.txt"},
        {L"C:\\d\\x.y.txt", L"C:\\d\\x_err.y_err.txt"},
        {L"C:\\a.b\\plain", L"C:\\a.b\\plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.errors), OrderImportErrorPath(CString(c.path)).Text());
}

TEST(OrderImport, WithoutAnOrderTypeNothingIsRead) {
    ImportWorld world;
    world.Header(L"O1");
    CModOrder& m = world.Open(L"O1", L"NN", L"C1");
    const std::wstring path = world.Write(L"obj.txt", Record("A", "     5", "") + "\r\n");
    EXPECT_EQ(0, m.ImportText(nullptr, CString(path.c_str())));
    ASSERT_EQ(1u, world.boxes.Shown().size());
    EXPECT_EQ(L"Nelze vybírat zboží.\rNebyl vybrán typ dokladu.", world.boxes.Shown()[0].text);
    world.boxes.Clear();
    EXPECT_TRUE(world.Lines().empty());
}

}  // namespace
