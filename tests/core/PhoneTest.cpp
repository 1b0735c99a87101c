#include "core/Phone.h"

#include "tests/core/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct TPhoneCase
{
    const char *Name;
    QString Input;
    QString Expected;
};

TEST(CleanPhoneTest, KeepsLeadingPlusAndDigits)
{
    const TPhoneCase Cases[] = {
        {"Formatted", u"tel. +7 (900) 123-45-67"_s, u"+79001234567"_s},
        {"NoDigits", u"abc"_s, QString()},
        {"Empty", QString(), QString()},
        {"Blanks", u"8 900 123 45 67"_s, u"89001234567"_s},
        {"PlusAfterFirstDigitDropped", u"8+900"_s, u"8900"_s},
        {"SecondPlusDropped", u"++7"_s, u"+7"_s},
        {"LonePlus", u"call +"_s, u"+"_s},
        {"NonAsciiDigitsDropped", u"7\u0661\u06629"_s, u"79"_s},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(CleanPhone(Case.Input), Case.Expected) << Case.Name;
}

TEST(NormalizePhoneTest, PutsPhonesIntoInternationalForm)
{
    const struct
    {
        const char *Name;
        QString Input;
        QString CountryCode;
        QString Expected;
    } Cases[] = {
        {"LeadingEight", u"8 900 123 45 67"_s, u"7"_s, u"+79001234567"_s},
        {"LeadingEightOtherCountry", u"8 050 123 45 67"_s, u"38"_s, u"+380501234567"_s},
        {"LeadingEightWithoutCountryCode", u"8 900 123 45 67"_s, QString(), u"89001234567"_s},
        {"ShortNumberUnchanged", u"900 12"_s, u"7"_s, u"90012"_s},
        {"SevenCharactersUnchanged", u"8123456"_s, u"7"_s, u"8123456"_s},
        {"EightCharactersConverted", u"81234567"_s, u"7"_s, u"+71234567"_s},
        {"AlreadyInternational", u"+7 900 1234567"_s, u"7"_s, u"+79001234567"_s},
        {"MissingPlusAdded", u"7 900 1234567"_s, u"7"_s, u"+79001234567"_s},
        {"LonePlusUnchanged", u"+"_s, u"7"_s, u"+"_s},
        {"NothingUsable", u"n/a"_s, u"7"_s, QString()},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(NormalizePhone(Case.Input, Case.CountryCode), Case.Expected) << Case.Name;
}

TEST(AddCountryCodeTest, LeavesTextsThatAreNoPhoneAlone)
{
    // The functions are also called on raw cell contents, so only a clean phone may be touched.
    EXPECT_EQ(AddCountryCode(u"8 900 123 45 67"_s, u"7"_s), u"8 900 123 45 67"_s);
    EXPECT_EQ(AddPlus(u"8-900-1234567"_s), u"8-900-1234567"_s);
}

TEST(NormalizePhoneKeepPrefixTest, OnlyAddsThePlus)
{
    const TPhoneCase Cases[] = {
        {"LeadingEightKept", u"8 900 123 45 67"_s, u"+89001234567"_s},
        {"International", u"+380 50 123 45 67"_s, u"+380501234567"_s},
        {"ShortNumberUnchanged", u"123-45-6"_s, u"123456"_s},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(NormalizePhoneKeepPrefix(Case.Input), Case.Expected) << Case.Name;
}

TEST(DefaultCountryCodeTest, IsRussia)
{
    EXPECT_EQ(DefaultCountryCode(), u"7"_s);
}

TEST(NormalizeRecipientPhoneTest, UsesTheDefaultCountryCode)
{
    EXPECT_EQ(NormalizeRecipientPhone(u"8 (900) 123-45-67"_s), u"+79001234567"_s);
    EXPECT_EQ(NormalizeRecipientPhone(u"380501234567"_s), u"+380501234567"_s);
}

TEST(ExpandLocalPhoneTest, AppliesRulesInOrderUntilInternational)
{
    const QStringList Prefixes{u"2"_s, u"3"_s, u"+"_s};
    const QStringList Replacements{u"+7495"_s, u"8812"_s, u"x"_s};
    const struct
    {
        const char *Name;
        QString Phone;
        QStringList Prefixes;
        QStringList Replacements;
        QString Expected;
    } Cases[] = {
        {"FirstRuleMakesItInternational", u"2345678"_s, Prefixes, Replacements, u"+7495345678"_s},
        {"StopsOnceInternational", u"2"_s, {u"2"_s, u"+"_s}, {u"+7"_s, u"!"_s}, u"+7"_s},
        {"LaterRuleAppliesToEarlierResult", u"234"_s, {u"2"_s, u"33"_s}, {u"3"_s, u"+7"_s}, u"+74"_s},
        {"NoRuleMatches", u"567"_s, Prefixes, Replacements, u"567"_s},
        {"RuleWithoutPlusKeepsGoing", u"3456"_s, Prefixes, Replacements, u"8812456"_s},
        {"ShorterListDecides", u"3456"_s, {u"2"_s, u"3"_s}, {u"+7"_s}, u"3456"_s},
        {"LongerThanSevenUnchanged", u"23456789"_s, Prefixes, Replacements, u"23456789"_s},
        {"InternationalUnchanged", u"+234"_s, {u"+2"_s}, {u"+7"_s}, u"+234"_s},
        {"NotAPhoneUnchanged", u"2-34"_s, Prefixes, Replacements, u"2-34"_s},
        {"NoPrefixes", u"234"_s, {}, Replacements, u"234"_s},
        {"NoReplacements", u"234"_s, Prefixes, {}, u"234"_s},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(ExpandLocalPhone(Case.Phone, Case.Prefixes, Case.Replacements), Case.Expected) << Case.Name;
}

TEST(PrefixTest, EnsureAndReplace)
{
    EXPECT_EQ(EnsurePrefix(u"79"_s, u"+"_s), u"+79"_s);
    EXPECT_EQ(EnsurePrefix(u"+79"_s, u"+"_s), u"+79"_s);
    EXPECT_EQ(ReplacePrefix(u"8900"_s, u"8"_s, u"+7"_s), u"+7900"_s);
    EXPECT_EQ(ReplacePrefix(u"7900"_s, u"8"_s, u"+7"_s), u"7900"_s);
    EXPECT_EQ(ReplacePrefix(u"88"_s, u"8"_s, QString()), u"8"_s);
}

} // namespace
