/*
 * Runs the checks compiled as C and expects no failures.
 */
#include <gtest/gtest.h>

extern "C" int player_api_from_c_failures(void);

TEST(PlayerApiFromC, CProgramUsesTheInterface) { EXPECT_EQ(player_api_from_c_failures(), 0); }
