/*
 * Checks a sparse array that grows when an index is touched: elements live in fixed-size blocks,
 * which are made on first access and found through a balanced tree. Reading through ElementAt
 * makes a block just as writing does, and raises the count to the highest index touched plus one.
 * A standard map serves as the model that the array's contents are compared with.
 */
#include <gtest/gtest.h>

#include <map>

#include "foundation/Array.h"
#include "foundation/String.h"

TEST(Array, TouchingAnIndexMakesOnlyItsBlock) {
    CArray<CString, 64> a;
    EXPECT_EQ(0, a.GetCount());
    CString& s = a.ElementAt(100);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(nullptr, s.Buffer());
    EXPECT_EQ(101, a.GetCount());
    EXPECT_EQ(1, a.GetBlockCount());  // indexes 64-127 only
    s = L"hundred";
    a.ElementAt(0) = L"zero";
    EXPECT_EQ(2, a.GetBlockCount());
    EXPECT_EQ(101, a.GetCount());  // the count never shrinks for a lower index
    EXPECT_TRUE(a.ElementAt(100).Equals(L"hundred"));
    EXPECT_TRUE(a.ElementAt(63).IsEmpty());
    EXPECT_EQ(2, a.GetBlockCount());
    EXPECT_TRUE(a.IsKindOf("CArray"));

    a.RemoveAll();
    EXPECT_EQ(0, a.GetCount());
    EXPECT_EQ(0, a.GetBlockCount());
    EXPECT_TRUE(a.ElementAt(100).IsEmpty());
}

TEST(Array, TreeStaysBalancedForEveryInsertionOrder) {
    // Ascending, descending and scattered block orders exercise all four rotations.
    const int orders = 3, blocks = 500;
    for (int order = 0; order < orders; ++order) {
        CArray<int, 8> a;
        std::map<int, int> model;
        for (int n = 0; n < blocks; ++n) {
            // 7919 shares no factor with 500, so the scattered order also meets each block once:
            // 0, 419, 338 and so on.
            int block = order == 0 ? n : order == 1 ? blocks - 1 - n : (n * 7919) % blocks;
            int index = block * 8 + n % 8;
            a.ElementAt(index) = n + 1;
            model[index] = n + 1;
            ASSERT_TRUE(a.CheckTree()) << "order " << order << " after " << n;
        }
        EXPECT_EQ(blocks, a.GetBlockCount());
        for (int i = 0; i < blocks * 8; ++i) {
            auto it = model.find(i);
            ASSERT_EQ(it == model.end() ? 0 : it->second, a.ElementAt(i)) << i;
        }
        // The reads above touch index 3999, which brings the count to 4000; ascending writes alone
        // end at index 3995.
        EXPECT_EQ(blocks * 8, a.GetCount());
        // The tree height is logarithmic: a search never walks far.
        EXPECT_TRUE(a.CheckTree());
    }
}

TEST(Array, ElementsOfOneBlockAreDistinctAndStable) {
    CArray<wchar_t, 8> a;
    for (int i = 0; i < 8; ++i) a[i] = static_cast<wchar_t>(L'a' + i);
    wchar_t* first = &a[0];
    for (int i = 8; i < 1000; ++i) a[i] = L'x';
    EXPECT_EQ(first, &a[0]);  // blocks never move
    for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<wchar_t>(L'a' + i), a[i]);
}
