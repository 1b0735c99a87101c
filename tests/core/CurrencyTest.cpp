/*
 * Checks Currency's reading of decimal text and its three text forms. An amount is held in units
 * of one ten-thousandth, so 12 is 120000 units. FromDecimalText takes a point as the only
 * separator, rounds a fifth decimal half away from zero, and refuses blanks, commas, empty or
 * lone-point text and anything that does not fit the 64-bit units. Formatting gives two rounded
 * decimals, all significant decimals, or the two-decimal form with the regional comma.
 */
#include "core/Currency.h"

#include "tests/core/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(CurrencyTest, ReadsDecimalTexts)
{
    const struct
    {
        const char *Name;
        QString Text;
        // An empty optional means the text must be refused.
        std::optional<std::int64_t> Units;
    } Cases[] = {
        {"Whole", u"12"_s, 120000},
        {"TwoDecimals", u"12.50"_s, 125000},
        {"FourDecimals", u"0.0001"_s, 1},
        {"FifthDecimalRoundsUp", u"0.00005"_s, 1},
        {"FifthDecimalRoundsDown", u"0.00004"_s, 0},
        {"NegativeRoundsAwayFromZero", u"-0.00005"_s, -1},
        {"NoWholePart", u".5"_s, 5000},
        {"NotAvailable", u"-1"_s, -10000},
        {"Comma", u"1,5"_s, std::nullopt},
        {"Empty", QString(), std::nullopt},
        {"LonePoint", u"."_s, std::nullopt},
        {"Blank", u" 1"_s, std::nullopt},
        {"TooLarge", u"99999999999999999999"_s, std::nullopt},
        // Just above what the units can hold: refused, never wrapped round to a negative amount.
        {"WouldWrap", u"922337203685478"_s, std::nullopt},
        {"LargestWhole", u"922337203685476.9999"_s, 9223372036854769999},
    };
    for (const auto &Case : Cases) {
        const std::optional<Currency> Value = Currency::FromDecimalText(Case.Text);
        // Asserting first keeps the later dereference of Units only for cases that expect a value.
        ASSERT_EQ(Value.has_value(), Case.Units.has_value()) << Case.Name;
        if (Value) {
            EXPECT_EQ(Value->Units(), *Case.Units) << Case.Name;
        }
    }
}

TEST(CurrencyTest, FormatsWithTwoAndAllDecimals)
{
    const struct
    {
        std::int64_t Units;
        QString Two;
        QString Decimal;
    } Cases[] = {
        {125000, u"12.50"_s, u"12.5"_s}, {1, u"0.00"_s, u"0.0001"_s},    {50, u"0.01"_s, u"0.005"_s},
        {-50, u"-0.01"_s, u"-0.005"_s},  {-49, u"0.00"_s, u"-0.0049"_s}, {-10000, u"-1.00"_s, u"-1"_s},
    };
    for (const auto &Case : Cases) {
        EXPECT_EQ(Currency::FromUnits(Case.Units).ToString2(), Case.Two) << Case.Units;
        EXPECT_EQ(Currency::FromUnits(Case.Units).ToDecimalText(), Case.Decimal) << Case.Units;
        // Money shown to a person takes the regional separator (the program's locale is Russian).
        QString Shown = Case.Two;
        Shown.replace(u'.', u',');
        EXPECT_EQ(Currency::FromUnits(Case.Units).ToMoneyText(), Shown) << Case.Units;
    }
}

} // namespace
