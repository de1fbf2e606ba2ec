// The product detail's rules without a window: the flag boxes as a
// transition table, the check before closing, the picture's path and fit,
// and the stock page's price texts.
#include <gtest/gtest.h>

#include <string>

#include "products/ProductDetailRules.h"
#include "resources/ProductFormIds.h"

using namespace productdetail;

namespace {

unsigned Boxes(const wchar_t* letters) { return BoxesOfFlags(letters); }

TEST(ProductFlagBoxes, KindClicksFollowTheTransitionTable) {
    const struct {
        const wchar_t* before;  // ticked before the click
        wchar_t clicked;
        bool nowTicked;         // the clicked box's state after the click
        const wchar_t* after;
        bool enableI, enableX, setPage;
    } cases[] = {
        // A set: no batches, serial numbers, ignore-stock or expiration; the "Sada" page.
        {L"SBIX", L'T', true, L"T", false, false, true},
        {L"T", L'T', false, L"", false, false, false},
        {L"B", L'M', true, L"M", false, false, true},
        {L"C", L'R', true, L"R", false, false, true},
        // One kind at most, whichever is clicked.
        {L"T", L'C', true, L"C", false, false, false},
        {L"R", L'S', true, L"S", true, false, false},
        {L"SI", L'B', true, L"BI", true, true, false},
        {L"BIX", L'V', true, L"V", false, false, false},
        {L"M", L'T', true, L"T", false, false, true},
        // Unticking serial numbers takes ignore-stock along; batches also expiration.
        {L"SI", L'S', false, L"", false, false, false},
        {L"BIX", L'B', false, L"", false, false, false},
        {L"B", L'B', true, L"B", true, true, false},
    };
    for (const auto& c : cases) {
        unsigned checked = Boxes(c.before);
        const unsigned box = BoxOfLetter(c.clicked);
        checked = c.nowTicked ? (checked | box) : (checked & ~box);
        const BoxState state = AfterKindClick(checked, box, true);
        const std::wstring label = std::wstring(c.before) + L" click " + c.clicked;
        EXPECT_EQ(Boxes(c.after), state.checked) << testing::PrintToString(label);
        EXPECT_EQ(c.enableI, state.enableI) << testing::PrintToString(label);
        EXPECT_EQ(c.enableX, state.enableX) << testing::PrintToString(label);
        EXPECT_EQ(c.setPage, state.setPage) << testing::PrintToString(label);
    }
    // Without the right to change, I and X stay disabled.
    const BoxState readOnly = AfterKindClick(Boxes(L"B"), kBoxB, false);
    EXPECT_FALSE(readOnly.enableI);
    EXPECT_FALSE(readOnly.enableX);
    // Loading never unticks: what the server sent is shown.
    EXPECT_EQ(Boxes(L"IX"), Loaded(Boxes(L"IX"), true).checked);
    EXPECT_FALSE(Loaded(Boxes(L"IX"), true).enableI);
    EXPECT_TRUE(Loaded(Boxes(L"S"), true).enableI);
}

TEST(ProductFlagBoxes, FlagsKeepCharactersThatAreNoBoxLetter) {
    EXPECT_STREQ(L"T    ", FlagsWithBoxes(CString(L"SB   "), kBoxT).Text());
    EXPECT_STREQ(L"BZI", FlagsWithBoxes(CString(L"BZ"), kBoxB | kBoxI).Text());
    EXPECT_EQ(kBoxB | kBoxX, BoxesOfFlags(L" B X"));
    EXPECT_TRUE(ShowsSetPage(L"M"));
    EXPECT_TRUE(ShowsSetPage(L" R"));
    EXPECT_FALSE(ShowsSetPage(L"SBI"));
}

TEST(ProductDetailCheck, TheIdIsAskedForBeforeTheName) {
    EXPECT_EQ(static_cast<unsigned>(IDS_PRODUCT_ID_MISSING), MissingField(L"", L""));
    EXPECT_EQ(static_cast<unsigned>(IDS_PRODUCT_ID_MISSING), MissingField(L"", L"Mléko"));
    EXPECT_EQ(static_cast<unsigned>(IDS_PRODUCT_NAME_MISSING), MissingField(L"P1", L""));
    EXPECT_EQ(0u, MissingField(L"P1", L"Mléko"));
}

// Picture names come from the server: they may name only files inside the sync folder.
TEST(ProductPicture, OnlyNamesInsideTheSyncFolderArePaths) {
    const std::wstring sync = L"C:\\data\\sync\\";
    const struct {
        const wchar_t* name;
        bool loads;
    } cases[] = {
        {L"a.jpg", true},          {L"sub\\b.jpg", true},        {L"..\\x.jpg", false},
        {L"C:\\x.jpg", false},     {L"\\\\srv\\s\\x.jpg", false}, {L"\\x.jpg", false},
        {L"sub\\..\\..\\x.jpg", false}, {L"a.jpg:s", false},      {L"", false},
    };
    for (const auto& c : cases) {
        std::wstring path;
        EXPECT_EQ(c.loads, PicturePath(sync, c.name, &path)) << testing::PrintToString(std::wstring(c.name));
        if (c.loads) {
            EXPECT_EQ(sync + c.name, path);
        }
    }
    std::wstring path;
    EXPECT_TRUE(PicturePath(L"C:\\data\\sync", L"a.jpg", &path));
    EXPECT_EQ(L"C:\\data\\sync\\a.jpg", path);
    EXPECT_FALSE(PicturePath(L"", L"a.jpg", &path));
}

TEST(ProductPicture, FitKeepsTheAspectAndCentres) {
    const RECT area = {0, 0, 204, 104};  // 200 x 100 inside the margins
    const struct {
        int width, height;
        RECT drawn;
    } cases[] = {
        {400, 100, {2, 27, 202, 77}},    // wide: the width, centred vertically
        {100, 400, {89, 2, 114, 102}},    // tall: the height, centred horizontally
        {200, 100, {2, 2, 202, 102}},    // the same shape fills it
        {20, 10, {2, 2, 202, 102}},      // small pictures grow
        {0, 10, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const RECT r = FitPicture(area, c.width, c.height);
        EXPECT_EQ(c.drawn.left, r.left) << c.width << "x" << c.height;
        EXPECT_EQ(c.drawn.top, r.top) << c.width << "x" << c.height;
        EXPECT_EQ(c.drawn.right, r.right) << c.width << "x" << c.height;
        EXPECT_EQ(c.drawn.bottom, r.bottom) << c.width << "x" << c.height;
    }
}

TEST(ProductStockPrices, TwoToFourDecimals) {
    EXPECT_STREQ(L"12.50", PriceText(12.5).Text());
    EXPECT_STREQ(L"0.00", PriceText(0).Text());
    EXPECT_STREQ(L"1.125", PriceText(1.125).Text());
    EXPECT_STREQ(L"3.3333", PriceText(10.0 / 3).Text());
}

}  // namespace
