// The catalogue's page engine: "index.htm" from the template files, the
// placeholders, paging and the link commands, without any window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orders/CataloguePages.h"
#include "tables/DbfGroup.h"
#include "tests/orders/OrderWorld.h"
#include "tests/support/TestFiles.h"

namespace {

// Takes the window's place and keeps what the engine passes to it. The shown list gets one path
// per written page, so its size counts the writes; position holds only the latest call; added
// collects the ids that add links hand over.
struct RecordingView : ICataloguePageView {
    std::vector<std::wstring> shown;
    std::wstring position;  // "page/pages tick"
    std::vector<std::wstring> added;
    void ShowPage(const CString& path) override { shown.push_back(path.Text()); }
    void ShowPagePosition(int page, int pages, int tick) override {
        position = std::to_wstring(page) + L"/" + std::to_wstring(pages) + L" " + std::to_wstring(tick);
    }
    void AddProduct(const CString& idProduct) override { added.push_back(idProduct.Text()); }
};

// Rows and template files go in first; Engine then commits, sorts and creates the engine. The
// engine is given the products and a pointer to the view, so pages is declared last and is
// destroyed before both.
struct CatalogueWorld : OrderWorld {
    ScratchDir folder;
    CRecordsetMaster products{&g_dbfProduct};
    RecordingView view;
    std::unique_ptr<CCataloguePages> pages;

    // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test runs
    // on.
    void Write(const std::wstring& name, const std::string& bytes) {
        ASSERT_TRUE(WriteFileBytes(folder.File(name), bytes.data(), bytes.size()));
    }
    // Products P01 ... Pnn, nothing else about them.
    void Numbered(int count) {
        // The two digits make text order equal number order up to P99, so P02 sorts before P10 and
        // a page start of 20 means P21.
        for (int i = 1; i <= count; ++i) {
            wchar_t id[8];
            swprintf(id, 8, L"P%02d", i);
            data.Row(g_dbfProduct, {{"IDProduct", id}, {"Name", id}});
        }
    }
    // The engine over every product in IDProduct order, with the template.
    // With an open document the rows were committed by Open.
    CCataloguePages& Engine(const wchar_t* productTemplate = L"prod.htm", bool commit = true) {
        if (commit) data.Commit();
        products.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
        products.SortSlotByColumn(0, CDbfProduct::kIdProduct, 0);
        pages = std::make_unique<CCataloguePages>(Module(), products);
        pages->Folder = folder.Path().c_str();
        pages->View = &view;
        (void)pages->SetTemplate(CString(productTemplate));
        return *pages;
    }
    std::string Index() {
        const std::vector<unsigned char> bytes = ReadFileBytes(folder.File(L"index.htm"));
        return std::string(bytes.begin(), bytes.end());
    }
    std::vector<std::wstring> Boxes() {
        std::vector<std::wstring> texts;
        for (const ShownMessageBox& box : boxes.Shown()) texts.push_back(box.text);
        return texts;
    }
};

// A's group G1 exists, so Group1.Name gives its name and the unknown Group1.Nope stays as typed;
// B's group ZZ has no row, so both give ZZ. CurrentPos counts from 0, and 12.5 is written as
// 12.50. Product C only makes a second page, hence 1/2.
TEST(CataloguePages, APageIsTheHeaderEachProductOfThePageAndTheFooterWithTheirPlaceholdersFilled) {
    CatalogueWorld w;
    w.data.Row(g_dbfGroup1, {{"IDGroup", L"G1"}, {"Name", L"Nápoje"}});
    w.data.Row(g_dbfProduct, {{"IDProduct", L"A"}, {"Name", L"<b>A&B\"</b>"}, {"Code", L"859"}, {"Group1", L"G1"},
                              {"EUPrice", L"12.5"}});
    w.data.Row(g_dbfProduct, {{"IDProduct", L"B"}, {"Name", L"Čaj"}, {"Group1", L"ZZ"}});
    w.data.Row(g_dbfProduct, {{"IDProduct", L"C"}, {"Name", L"next page"}});
    // A line of A in some document: without an open document it counts for nothing.
    w.Header(L"D1");
    w.Line(L"D1", L"A", {{"OrderPcs", L"3"}});
    w.Write(L"header.htm", "<html>$sys.InOrder$ $$\r\n");
    w.Write(L"prod_2.htm",
            "<p>$Name$ ($Code$) $Group1.Name$ $Group1.Nope$ [$order.OrderPcs$] $sys.HasOrderPcs$ $UnitPrice$ "
            "$sys.CurrentPos$</p>\n<a href=\"app:addProduct?$IDProduct$\">cena $nic\n");
    w.Write(L"footer.htm", "</html>");
    CCataloguePages& pages = w.Engine(L"prod_2.htm");

    ASSERT_EQ(1, pages.BuildPage());
    // Each template line keeps its LF and gets CRLF after it; the header's own CR is dropped. The
    // unclosed $nic comes out with a closing dollar sign before the LF. The C8 byte stands in a
    // literal of its own because the hex escape would also take the letter a after it as a digit.
    EXPECT_EQ(
        "<html>0 $$\n\r\n"
        "<p>&#60;b&#62;A&#38;B&#34;&#60;/b&#62; (859) N\xE1poje $Group1.Nope$ [] 0 12.50 0</p>\n\r\n"
        "<a href=\"app:addProduct?A\">cena $nic$\n\r\n"
        "<p>\xC8" "aj () ZZ ZZ [] 0  1</p>\n\r\n"
        "<a href=\"app:addProduct?B\">cena $nic$\n\r\n"
        "</html>\r\n",
        w.Index());
    EXPECT_EQ(L"1/2 1", w.view.position);
    ASSERT_EQ(1u, w.view.shown.size());
    EXPECT_EQ(w.folder.File(L"index.htm"), w.view.shown[0]);
}

// A has a line in D1 and B has none. With a line the unknown order.Nope stays as typed; without
// one it is empty like the known columns, which gives B its run of four colons. InOrder is 1 for
// both, as it tells of the document and not the line.
TEST(CataloguePages, TheOpenDocumentsLineFillsTheOrderPlaceholders) {
    CatalogueWorld w;
    w.data.Row(g_dbfProduct, {{"IDProduct", L"A"}});
    w.data.Row(g_dbfProduct, {{"IDProduct", L"B"}});
    w.Header(L"D1");
    w.Line(L"D1", L"A", {{"OrderPcs", L"12.5"}, {"Comment", L"x<y"}});
    w.Write(L"prod_5.htm", "$IDProduct$:$order.OrderPcs$:$order.Comment$:$order.Nope$:$sys.HasOrderPcs$:$sys.InOrder$\n");
    w.Open(L"D1", L"");
    CCataloguePages& pages = w.Engine(L"prod_5.htm", false);

    ASSERT_EQ(1, pages.BuildPage());
    EXPECT_EQ("A:12.5:x&#60;y:$order.Nope$:1:1\n\r\nB::::0:1\n\r\n", w.Index());
}

TEST(CataloguePages, ThePageSizeComesFromTheTemplatesNameAndThePageStartStaysAligned) {
    CatalogueWorld w;
    CCataloguePages& pages = w.Engine();
    // The number is read from the first underscore to the first non-digit: 12x gives 12, while
    // a_b_7 has no digit there and falls back to 1. Results are held between 1 and 1000, also for
    // a number too long for an int.
    const struct {
        const wchar_t* name;
        int size;
    } cases[] = {
        {L"prod.htm", 1},     {L"prod_5.htm", 5},     {L"prod_5000.htm", 1000}, {L"a_b_7.htm", 1},
        {L"prod_0.htm", 1},   {L"prod_12x.htm", 12},  {L"p_99999999999999.htm", 1000},
    };
    for (const auto& c : cases) {
        pages.SetTemplate(CString(c.name));
        EXPECT_EQ(c.size, pages.PageSize) << c.name;
    }
    pages.SetTemplate(CString(L"prod.htm"));
    // With one product per page a start of 7 is allowed; with five it is no page boundary, so it
    // drops to 7 / 5 * 5 = 5.
    pages.PageStart = 7;
    pages.SetTemplate(CString(L"prod_5.htm"));
    EXPECT_EQ(5, pages.PageStart);
}

TEST(CataloguePages, AnEmptyListWritesTheHeaderAndTheFooterOnlyOnPageOneOfNone) {
    CatalogueWorld w;
    w.Write(L"header.htm", "H\n");
    w.Write(L"prod.htm", "P\n");
    w.Write(L"footer.htm", "F\n");
    CCataloguePages& pages = w.Engine();
    // The link writes a page even with no product to go to, and the product template is not used
    // for it.
    pages.OnAppLink(L"app:goto?+1");
    EXPECT_EQ("H\n\r\nF\n\r\n", w.Index());
    EXPECT_EQ(0, pages.PageStart);
    EXPECT_EQ(L"1/0 1", w.view.position);
}

TEST(CataloguePages, GotoLinksClampToTheListAndSaturate) {
    CatalogueWorld w;
    w.Numbered(23);
    w.Write(L"prod_5.htm", "$IDProduct$ ");
    CCataloguePages& pages = w.Engine(L"prod_5.htm");
    // Pages of 23 products start at 0, 5, 10, 15 and 20. A signed number moves by pages, so -1
    // from 10 gives 5; a plain one is a product position, so 12 lands on 10. Numbers beyond the
    // int range go to the nearest end.
    const struct {
        int from;
        const wchar_t* link;
        int to;
    } cases[] = {
        {0, L"app:goto?-3", 0},   {0, L"app:goto?+1", 5},   {10, L"app:goto?-1", 5},
        {0, L"app:goto?999", 20}, {20, L"app:goto?+1", 20}, {0, L"app:goto?99999999999999", 20},
        {0, L"app:goto?+99999999999999", 20}, {20, L"app:goto?-99999999999999", 0},
        {20, L"app:goto?12", 10}, {5, L"app:goto?x", 0},
    };
    for (const auto& c : cases) {
        pages.PageStart = c.from;
        pages.OnAppLink(c.link);
        EXPECT_EQ(c.to, pages.PageStart) << c.link;
    }
    pages.OnAppLink(L"app:goto?99999999999999");
    EXPECT_EQ("P21 \r\nP22 \r\nP23 \r\n", w.Index());
    EXPECT_EQ(L"5/5 1", w.view.position);
    EXPECT_TRUE(w.Boxes().empty());
}

// An optional position follows the ampersand. Without one the current start is kept and aligned: 7
// becomes 6 for two per page. A non-number gives 0, and a huge number the last page, which starts
// at 28 for 30 products.
TEST(CataloguePages, SetTemplateLinksSwitchTheTemplateAndChooseThePosition) {
    CatalogueWorld w;
    w.Numbered(30);
    w.Write(L"prod_12.htm", "$IDProduct$;");
    w.Write(L"prod_2.htm", "<$IDProduct$>");
    CreateDirectoryW(w.folder.File(L"sub").c_str(), nullptr);
    w.Write(L"sub\\list_10.htm", "[$IDProduct$]");
    CCataloguePages& pages = w.Engine(L"prod.htm");
    const struct {
        int from;
        const wchar_t* link;
        const wchar_t* templ;
        int to;
    } cases[] = {
        {24, L"app:setTemplate?prod_12.htm&5", L"prod_12.htm", 0},
        {7, L"app:setTemplate?prod_2.htm", L"prod_2.htm", 6},
        {7, L"app:setTemplate?prod_2.htm&", L"prod_2.htm", 6},
        {7, L"app:setTemplate?prod_2.htm&a", L"prod_2.htm", 0},
        {7, L"app:setTemplate?prod_2.htm&99999999999999", L"prod_2.htm", 28},
        {0, L"app:setTemplate?sub\\list_10.htm&15", L"sub\\list_10.htm", 10},
    };
    for (const auto& c : cases) {
        pages.SetTemplate(CString(L"prod.htm"));
        pages.PageStart = c.from;
        pages.OnAppLink(c.link);
        EXPECT_EQ(std::wstring(c.templ), pages.Template.Text()) << c.link;
        EXPECT_EQ(c.to, pages.PageStart) << c.link;
    }
    EXPECT_EQ("[P11]\r\n[P12]\r\n[P13]\r\n[P14]\r\n[P15]\r\n[P16]\r\n[P17]\r\n[P18]\r\n[P19]\r\n[P20]\r\n", w.Index());
    EXPECT_TRUE(w.Boxes().empty());
}

TEST(CataloguePages, TemplateNamesOutsideTheFolderAndUnknownCommandsAreRefusedWithoutWriting) {
    CatalogueWorld w;
    w.Numbered(3);
    w.Write(L"prod.htm", "$IDProduct$");
    CCataloguePages& pages = w.Engine(L"prod.htm");
    // The successful move sets the start to 2 and writes the index; deleting that file makes a
    // write by a refused link show up.
    ASSERT_EQ(1, pages.GotoPosition(2));
    ASSERT_TRUE(DeleteFileW(w.folder.File(L"index.htm").c_str()));
    const wchar_t* const links[] = {
        L"app:setTemplate?..\\..\\secret.txt", L"app:setTemplate?C:\\x.htm", L"app:setTemplate?\\x.htm",
        L"app:setTemplate?/x.htm",            L"app:setTemplate?sub/../../x.htm", L"app:setTemplate?",
        L"app:SetTemplate?prod.htm",          L"app:jump?3",
    };
    for (const wchar_t* link : links) {
        w.boxes.Forget();
        pages.OnAppLink(link);
        // A refused link shows exactly one box. Commands are case sensitive: SetTemplate is as
        // unknown as jump.
        EXPECT_EQ(std::vector<std::wstring>{L"Neznámá operace "}, w.Boxes()) << link;
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(w.folder.File(L"index.htm").c_str())) << link;
        EXPECT_EQ(std::wstring(L"prod.htm"), pages.Template.Text()) << link;
        EXPECT_EQ(2, pages.PageStart) << link;
    }
}

TEST(CataloguePages, AddProductLinksNeedAnOpenDocumentAndWriteThePageAgain) {
    CatalogueWorld w;
    w.data.Row(g_dbfProduct, {{"IDProduct", L"A"}});
    w.Header(L"D1");
    w.Write(L"prod.htm", "$order.OrderPcs$");
    w.Open(L"D1", L"");
    CCataloguePages& pages = w.Engine(L"prod.htm", false);
    const CString order = w.Module().IDOrder;
    // Only the id is cleared, with D1 and its rows left in place, because an empty id is what the
    // engine takes for no open document.
    w.Module().IDOrder.Empty();
    pages.OnAppLink(L"app:addProduct?A");
    EXPECT_EQ(std::vector<std::wstring>{L"Pokud chcete vybírat zboží, založte nejdřív doklad"}, w.Boxes());
    EXPECT_TRUE(w.view.added.empty());
    EXPECT_TRUE(w.view.shown.empty());

    w.boxes.Forget();
    w.Module().IDOrder = order;
    pages.OnAppLink(L"app:addProduct?A");
    EXPECT_EQ(std::vector<std::wstring>{L"A"}, w.view.added);
    EXPECT_EQ(1u, w.view.shown.size());
    EXPECT_TRUE(w.Boxes().empty());
}

TEST(CataloguePages, LongLinesComeOutWholeAndNothingIsWrittenWithoutAFolder) {
    CatalogueWorld w;
    w.data.Row(g_dbfProduct, {{"IDProduct", L"A"}, {"Name", L"jméno"}, {"Code", L"123"}});
    // One line of over 60000 characters, which a fixed line buffer would cut. The lone dollar sign
    // at its end is closed like any open placeholder, giving two.
    const std::string filler(30000, 'x');
    w.Write(L"prod.htm", "$Name$" + filler + "$Code$" + filler + "$\n");
    CCataloguePages& pages = w.Engine();
    ASSERT_EQ(1, pages.BuildPage());
    EXPECT_EQ("jm\xE9no" + filler + "123" + filler + "$$\n\r\n", w.Index());

    ASSERT_TRUE(DeleteFileW(w.folder.File(L"index.htm").c_str()));
    pages.Folder.Empty();
    EXPECT_EQ(0, pages.BuildPage());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(w.folder.File(L"index.htm").c_str()));
}

// The step is 1, then 2 from 20, 5 from 40 and 10 from 80, so from 19 up the cases give 8 to 19
// ticks: 39 / 2 is 19, 80 / 10 is 8. The largest int shows that finding the step does not
// overflow.
TEST(CataloguePages, TheSliderTicksStayAFewDozen) {
    const int cases[][2] = {{0, 1},   {19, 1},   {20, 2},   {39, 2},    {40, 5},      {79, 5},
                            {80, 10}, {100, 10}, {150, 10}, {1000, 100}, {5000, 500}, {2147483647, 200000000}};
    for (const auto& c : cases) EXPECT_EQ(c[1], CatalogueSliderTick(c[0])) << c[0];
}

}  // namespace
