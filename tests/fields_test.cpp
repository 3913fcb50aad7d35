/*
 * Checks that 1.5 in a field twelve wide gets six decimals and leading blanks.
 */
#include "gaussian_log/fields.h"
#include <gtest/gtest.h>
TEST(Fields, Placeholder) { std::string s; fmt_f(s, 12, 6, 1.5); EXPECT_EQ(s, "    1.500000"); }
