#include "model/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, FixedForTestsAndRealOtherwise)
{
    const TDateTime fixed {2024, 2, 29, 23, 59, 58};
    SetFixedClock(&fixed);
    TDateTime t = Now();
    SetFixedClock(nullptr);
    EXPECT_EQ(t.Year, 2024);
    EXPECT_EQ(t.Month, 2);
    EXPECT_EQ(t.Day, 29);
    EXPECT_EQ(t.Hour, 23);
    EXPECT_EQ(t.Minute, 59);
    EXPECT_EQ(t.Second, 58);

    TDateTime real = Now();
    EXPECT_GE(real.Year, 2024);
    EXPECT_GE(real.Month, 1);
    EXPECT_LE(real.Month, 12);
}

} // namespace
