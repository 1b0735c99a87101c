#include "compose/Rounding.h"

#include <cmath>
#include <limits>

qint64 RoundHalfEven(double Value)
{
    // Outside the range of qint64 (or not a number) the conversion would be undefined.
    constexpr double Limit = 9.2e18;
    if (std::isnan(Value))
        return 0;
    if (Value >= Limit)
        return std::numeric_limits<qint64>::max();
    if (Value <= -Limit)
        return std::numeric_limits<qint64>::min();
    const double Floor = std::floor(Value);
    const double Fraction = Value - Floor;
    qint64 Result = qint64(Floor);
    if (Fraction > 0.5 || (Fraction == 0.5 && Result % 2 != 0))
        ++Result;
    return Result;
}

qint64 RoundHalfEven(qint64 Numerator, qint64 Denominator)
{
    Q_ASSERT(Denominator > 0);
    qint64 Quotient = Numerator / Denominator;
    qint64 Remainder = Numerator % Denominator;
    if (Remainder < 0) { // floor division for negative numerators
        --Quotient;
        Remainder += Denominator;
    }
    // Compare 2 × Remainder with Denominator without overflowing.
    if (Remainder > Denominator - Remainder || (Remainder == Denominator - Remainder && Quotient % 2 != 0))
        ++Quotient;
    return Quotient;
}

qint64 PacketSendingMinutes(qint64 Messages)
{
    constexpr qint64 MessagesPerSecond = 50;
    constexpr qint64 SecondsPerMinute = 60;
    return RoundHalfEven(Messages, MessagesPerSecond * SecondsPerMinute);
}
