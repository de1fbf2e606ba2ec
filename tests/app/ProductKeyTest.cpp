#include <gtest/gtest.h>

#include "app/ProductKey.h"

namespace {

// The program key is there before any code of the program runs.
TEST(ProductKeyTest, OpenBeforeTheProgramStarts) {
    EXPECT_TRUE(g_productKey.IsOpen());
    EXPECT_EQ(ERROR_SUCCESS, g_productKey.LastError());
}

}  // namespace
