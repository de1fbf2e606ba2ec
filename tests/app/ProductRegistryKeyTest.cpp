#include <gtest/gtest.h>

#include "app/ProductRegistryKey.h"

namespace {

// The program key is there before any code of the program runs.
TEST(ProductRegistryKeyTest, OpenBeforeTheProgramStarts) {
    EXPECT_TRUE(g_productRegistryKey.IsOpen());
    EXPECT_EQ(ERROR_SUCCESS, g_productRegistryKey.LastError());
}

}  // namespace
