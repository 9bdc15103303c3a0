/*
 * Checks that Now gives a plausible local date and time, with year, month, day and hour in range.
 */
#include "model/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, NowIsTheMachinesLocalTime)
{
    TDateTime t = Now();
    EXPECT_GE(t.Year, 2024);
    EXPECT_GE(t.Month, 1);
    EXPECT_LE(t.Month, 12);
    EXPECT_GE(t.Day, 1);
    EXPECT_LE(t.Day, 31);
    EXPECT_LE(t.Hour, 23);
}

} // namespace
