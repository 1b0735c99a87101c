/*
 * Checks RoundHalfEven, which rounds doubles and exact integer quotients with halves going to the
 * even neighbour. Also checks PacketSendingMinutes, which turns a message count into whole minutes
 * at 3000 messages a minute.
 */
#include "compose/Rounding.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(RoundingTest, HalvesGoToTheEvenNeighbour)
{
    const struct
    {
        double Value;
        qint64 Expected;
    } Cases[] = {
        {10.5, 10},  {11.5, 12}, {0.5, 0},  {1.5, 2},   {2.5, 2},   {2.4999, 2}, {2.5001, 3},
        {11.67, 12}, {0.0, 0},   {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {-2.6, -3},  {1e12 + 0.5, 1000000000000},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Value);
        EXPECT_EQ(RoundHalfEven(Case.Value), Case.Expected);
    }
}

// Values outside the range clamp to the qint64 limits, and NaN gives 0.
TEST(RoundingTest, ValuesBeyondTheIntegerRangeGiveItsLimits)
{
    EXPECT_EQ(RoundHalfEven(1e30), std::numeric_limits<qint64>::max());
    EXPECT_EQ(RoundHalfEven(-1e30), std::numeric_limits<qint64>::min());
    EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
}

// 31500/3000 is 10.5 and gives 10; 34500/3000 is 11.5 and gives 12; -1500/3000 is -0.5 and gives
// 0.
TEST(RoundingTest, QuotientsRoundExactly)
{
    const struct
    {
        qint64 Numerator;
        qint64 Denominator;
        qint64 Expected;
    } Cases[] = {
        {31500, 3000, 10}, {31501, 3000, 11}, {34500, 3000, 12}, {35000, 3000, 12}, {1500, 3000, 0},   {4500, 3000, 2},
        {1499, 3000, 0},   {0, 3000, 0},      {-1500, 3000, 0},  {-4500, 3000, -2}, {-1501, 3000, -1}, {7, 1, 7},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Numerator << " / " << Case.Denominator);
        EXPECT_EQ(RoundHalfEven(Case.Numerator, Case.Denominator), Case.Expected);
    }
}

TEST(RoundingTest, PacketMinutesAreMessagesAtFiftyASecond)
{
    // 35000 messages take 11.67 minutes, which rounds to 12.
    EXPECT_EQ(PacketSendingMinutes(35000), 12);
    EXPECT_EQ(PacketSendingMinutes(31500), 10); // 10.5
    EXPECT_EQ(PacketSendingMinutes(31501), 11);
    EXPECT_EQ(PacketSendingMinutes(3000), 1);
    EXPECT_EQ(PacketSendingMinutes(0), 0);
}
