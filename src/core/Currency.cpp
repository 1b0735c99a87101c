/*
 * Converts the fixed-point amount to and from text. Parsing builds the count of ten-thousandths
 * from the whole digits and the fraction digits separately. ToString2 and ToDecimalText work on
 * the magnitude as an unsigned number and put the sign back at the end; ToMoneyText only localizes
 * the separator of ToString2.
 */
#include "core/Currency.h"

#include <QLocale>

#include <limits>

std::optional<Currency> Currency::FromDecimalText(const QString &Text)
{
    qsizetype Pos = 0;
    bool Negative = false;
    if (Pos < Text.size() && (Text[Pos] == u'-' || Text[Pos] == u'+')) {
        Negative = Text[Pos] == u'-';
        ++Pos;
    }
    std::int64_t Whole = 0;
    int WholeDigits = 0;
    // The largest whole amount whose units, with a fraction and its rounding, still fit: a larger one is no
    // amount this program can hold, and must never wrap round to another.
    constexpr std::int64_t MaxWhole = std::numeric_limits<std::int64_t>::max() / Scale - 1;
    // Only ASCII digits count, since isDigit alone would also accept the digits of other scripts.
    while (Pos < Text.size() && Text[Pos].isDigit() && Text[Pos].unicode() < 128) {
        Whole = Whole * 10 + (Text[Pos].unicode() - u'0');
        if (Whole > MaxWhole)
            return std::nullopt;
        ++WholeDigits;
        ++Pos;
    }
    std::int64_t Fraction = 0;
    int FractionDigits = 0;
    bool RoundUp = false;
    if (Pos < Text.size() && Text[Pos] == u'.') {
        ++Pos;
        while (Pos < Text.size() && Text[Pos].isDigit() && Text[Pos].unicode() < 128) {
            const int Digit = Text[Pos].unicode() - u'0';
            // The first four decimals are kept and the fifth decides the rounding; later ones are
            // read but ignored. For example, "1.23456" gives Fraction 2345 and RoundUp, so 10000 +
            // 2345 + 1 = 12346 units.
            if (FractionDigits < 4)
                Fraction = Fraction * 10 + Digit;
            else if (FractionDigits == 4)
                RoundUp = Digit >= 5;
            ++FractionDigits;
            ++Pos;
        }
    }
    // Rejects trailing characters and any text with no digits at all, such as "", "-" or ".".
    if (Pos != Text.size() || WholeDigits + FractionDigits == 0)
        return std::nullopt;
    // Pads the fraction to four digits, so ".5" gives 5000 units.
    for (int I = FractionDigits; I < 4; ++I)
        Fraction *= 10;
    std::int64_t Units = Whole * Scale + Fraction + (RoundUp ? 1 : 0);
    return FromUnits(Negative ? -Units : Units);
}

QString Currency::ToString2() const
{
    const bool Negative = FValue < 0;
    const std::uint64_t Abs = Negative ? 0 - static_cast<std::uint64_t>(FValue) : static_cast<std::uint64_t>(FValue);
    // Rounds to cents, half up on the magnitude: 12350 units gives 124 cents, "1.24", and -12350
    // gives "-1.24".
    const std::uint64_t Cents = (Abs + 50) / 100;
    QString Result = QString::number(Cents / 100) + u'.' + QString::number(Cents % 100).rightJustified(2, u'0');
    // An amount that rounds to zero cents gets no minus sign, so -49 units gives "0.00".
    return Negative && Cents != 0 ? u'-' + Result : Result;
}

QString Currency::ToMoneyText() const
{
    QString Text = ToString2();
    Text.replace(u'.', QLocale().decimalPoint());
    return Text;
}

QString Currency::ToDecimalText() const
{
    const bool Negative = FValue < 0;
    const std::uint64_t Abs = Negative ? 0 - static_cast<std::uint64_t>(FValue) : static_cast<std::uint64_t>(FValue);
    QString Result = QString::number(Abs / Scale);
    QString Fraction = QString::number(Abs % Scale).rightJustified(4, u'0');
    while (Fraction.endsWith(u'0'))
        Fraction.chop(1);
    if (!Fraction.isEmpty())
        Result += u'.' + Fraction;
    return Negative ? u'-' + Result : Result;
}
