/*
 * Pins down the validators applied to user text. They cover whole-text regular expression
 * matching, and phone and e-mail checks in a whole mode and a partial one that accepts text still
 * being typed. They also cover the recipient phone length rule, a character-set check with length
 * bounds, and strict dd.MM.yyyy dates, including the message raised for a bad one.
 */
#include "core/Validation.h"

#include "core/Exception.h"
#include "tests/core/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A text and whether the validator under test is expected to accept it; Name goes into the failure
// message.
struct TMatchCase
{
    const char *Name;
    QString Text;
    bool Expected;
};

// The cases fix how MatchesWhole anchors a pattern. Alternatives are grouped first, so "a|b"
// rejects "ab". A pattern with both anchors is used as it stands, so "^a|b$" accepts "ax" through
// its first alternative. A single anchor still demands the whole text. A final line feed is not
// tolerated. A back-reference keeps its number, \d means ASCII digits only, and an invalid pattern
// matches nothing rather than throwing.
TEST(MatchesWholeTest, AnchorsThePatternToTheWholeText)
{
    const struct
    {
        const char *Name;
        QString Text;
        QString Pattern;
        bool Expected;
    } Cases[] = {
        {"EmptyPatternMatchesEmptyText", QString(), QString(), true},
        {"EmptyPatternRejectsText", u"a"_s, QString(), false},
        {"PrefixDoesNotMatch", u"abc"_s, u"ab"_s, false},
        {"AlternativesAreGrouped", u"ab"_s, u"a|b"_s, false},
        {"AlternativeAlone", u"b"_s, u"a|b"_s, true},
        {"BothAnchorsUsedAsTheyStand", u"abc"_s, u"^ab.$"_s, true},
        {"OnlyLeadingAnchor", u"abc"_s, u"^ab"_s, false},
        {"OnlyLeadingAnchorWhole", u"ab"_s, u"^ab"_s, true},
        {"OnlyTrailingAnchor", u"xab"_s, u"ab$"_s, false},
        {"OnlyTrailingAnchorWhole", u"ab"_s, u"ab$"_s, true},
        {"FinalLineFeedIsNotIgnored", u"ab\n"_s, u"ab"_s, false},
        {"FinalLineFeedIsNotIgnoredWithBothAnchors", u"ab\n"_s, u"^ab$"_s, false},
        {"BothAnchorsWithAlternatives", u"ax"_s, u"^a|b$"_s, true},
        {"EscapedDollarIsLiteral", u"a$"_s, u"a\\$"_s, true},
        {"BackReferenceKeepsItsNumber", u"xx"_s, u"(x)\\1"_s, true},
        {"CaseSensitive", u"ABC"_s, u"abc"_s, false},
        {"DigitClassIsAsciiOnly", u"\u0663"_s, u"\\d"_s, false},
        {"InvalidPatternMatchesNothing", u"("_s, u"("_s, false},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(MatchesWhole(Case.Text, Case.Pattern), Case.Expected) << Case.Name;
}

// Whole mode needs an optional leading plus and at least one ASCII digit. Partial mode also
// accepts the empty text and a lone plus, the states on the way to a number. Blanks, an inner
// plus, a trailing line feed and non-ASCII digits fail in both modes.
TEST(IsPhoneTest, AcceptsOptionalPlusAndDigits)
{
    const struct
    {
        const char *Name;
        QString Text;
        bool Whole;
        bool Partial;
    } Cases[] = {
        {"Digits", u"89001234567"_s, true, true},
        {"WithPlus", u"+79001234567"_s, true, true},
        {"Empty", QString(), false, true},
        {"LonePlus", u"+"_s, false, true},
        {"PlusInside", u"7+9"_s, false, false},
        {"Blank", u"7 9"_s, false, false},
        {"TrailingLineFeed", u"79\n"_s, false, false},
        {"ArabicIndicDigits", u"\u0661\u0662\u0663"_s, false, false},
    };
    for (const auto &Case : Cases) {
        EXPECT_EQ(IsPhone(Case.Text, false), Case.Whole) << Case.Name;
        EXPECT_EQ(IsPhone(Case.Text, true), Case.Partial) << Case.Name;
    }
}

// The cases require letters, digits, dots, hyphens or underscores in the local part, with no two
// dots in a row. They also require exactly one @, an ASCII domain with at least one dot and no
// empty labels, and a top level of two or more letters.
TEST(IsEmailTest, StrictCheck)
{
    const TMatchCase Cases[] = {
        {"DotsAndHyphensInLocalPart", u"ivan.petrov-2@mail.example.ru"_s, true},
        {"UnderscoresAndDigits", u"a_1@b-2.co"_s, true},
        {"NoDotAfterAt", u"ivan@localhost"_s, false},
        {"TwoDotsInARow", u"ivan..petrov@mail.ru"_s, false},
        {"TwoDotsInDomain", u"ivan@mail..ru"_s, false},
        {"SingleLetterTopLevel", u"ivan@mail.r"_s, false},
        {"DigitsInTopLevel", u"ivan@mail.r2"_s, false},
        {"NoAt", u"ivan.mail.ru"_s, false},
        {"TwoAts", u"a@b@c.ru"_s, false},
        {"CyrillicDomain", u"ivan@почта.рф"_s, false},
        {"Blank", u"ivan @mail.ru"_s, false},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(IsEmail(Case.Text, false), Case.Expected) << Case.Name;
}

// Partial mode accepts a prefix of a possible address, even one ending in @ or a dot, but still
// refuses a second @ or a blank.
TEST(IsEmailTest, PartialCheckAcceptsWhatIsBeingTyped)
{
    const TMatchCase Cases[] = {
        {"Empty", QString(), true},    {"LocalPartOnly", u"ivan.p"_s, true},
        {"AtTyped", u"ivan@"_s, true}, {"DomainStarted", u"ivan@mail."_s, true},
        {"TwoAts", u"a@b@"_s, false},  {"Blank", u"iv an"_s, false},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(IsEmail(Case.Text, true), Case.Expected) << Case.Name;
}

// Eleven to thirteen digits, counted without the optional plus, and nothing else: formatting
// characters are refused, not stripped.
TEST(IsValidRecipientPhoneTest, ElevenToThirteenDigits)
{
    const TMatchCase Cases[] = {
        {"TenDigits", u"9001234567"_s, false},
        {"TenDigitsWithPlus", u"+9001234567"_s, false},
        {"ElevenDigits", u"79001234567"_s, true},
        {"ElevenDigitsWithPlus", u"+79001234567"_s, true},
        {"TwelveDigits", u"380501234567"_s, true},
        {"ThirteenDigitsWithPlus", u"+3805012345678"_s, true},
        {"FourteenDigits", u"79001234567890"_s, false},
        {"FourteenDigitsWithPlus", u"+79001234567890"_s, false},
        {"LonePlus", u"+"_s, false},
        {"Formatted", u"+7 900 123-45-67"_s, false},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(IsValidRecipientPhone(Case.Text), Case.Expected) << Case.Name;
}

// MinLen and MaxLen bound the length inclusively; a negative MaxLen, or one below MinLen, means no
// upper limit, as the 50-character cases show.
TEST(AllCharsInSetTest, ChecksLengthAndCharacters)
{
    const struct
    {
        const char *Name;
        QString Text;
        int MinLen;
        int MaxLen;
        bool Expected;
    } Cases[] = {
        {"AllInSet", u"abba"_s, 1, 10, true},
        {"OneOutside", u"abca"_s, 1, 10, false},
        {"EmptyWithZeroMinimum", QString(), 0, 5, true},
        {"EmptyWithMinimumOne", QString(), 1, 5, false},
        {"ShorterThanMinimum", u"ab"_s, 3, -1, false},
        {"LongerThanMaximum", u"abab"_s, 0, 3, false},
        {"AtMaximum", u"aba"_s, 0, 3, true},
        {"NegativeMaximumIsNoLimit", QString(50, u'a'), 0, -1, true},
        {"MaximumBelowMinimumIsNoLimit", QString(50, u'a'), 5, 2, true},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(AllCharsInSet(Case.Text, u"ab"_s, Case.MinLen, Case.MaxLen), Case.Expected) << Case.Name;
}

// A valid date has a two-digit day and month, a four-digit year from 0001, dots only, and a real
// calendar day: 2000 is a leap year and 1900 is not.
TEST(IsValidDateTest, StrictDayMonthYear)
{
    const TMatchCase Cases[] = {
        {"LeapDay", u"29.02.2012"_s, true},
        {"LeapDayOfCenturyDivisibleBy400", u"29.02.2000"_s, true},
        {"NoLeapDayInCommonYear", u"29.02.2013"_s, false},
        {"NoLeapDayIn1900", u"29.02.1900"_s, false},
        {"ThirtyFirstOfApril", u"31.04.2013"_s, false},
        {"ThirtyFirstOfDecember", u"31.12.2013"_s, true},
        {"FirstOfFirstOfYearOne", u"01.01.0001"_s, true},
        {"YearZero", u"01.01.0000"_s, false},
        {"DayZero", u"00.01.2013"_s, false},
        {"MonthThirteen", u"01.13.2013"_s, false},
        {"OneDigitDay", u"1.02.2013"_s, false},
        {"Slashes", u"01/02/2013"_s, false},
        {"SignInDay", u"+1.02.2013"_s, false},
        {"BlankInMonth", u"01. 2.2013"_s, false},
        {"TrailingText", u"01.02.2013 "_s, false},
        {"Empty", QString(), false},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(IsValidDate(Case.Text), Case.Expected) << Case.Name;
}

TEST(StrToDateDMYTest, ReadsAValidDate)
{
    EXPECT_EQ(StrToDateDMY(u"29.02.2012"_s), QDate(2012, 2, 29));
    EXPECT_EQ(StrToDateDMY(u"07.11.1999"_s), QDate(1999, 11, 7));
}

// Every unreadable date, an ISO one and the empty text included, throws EConvertError with the
// same fixed message instead of returning an invalid date.
TEST(StrToDateDMYTest, RejectsAnInvalidDateWithTheUserMessage)
{
    for (const QString &Text : {u"29.02.2013"_s, u"2013-02-01"_s, QString()}) {
        try {
            StrToDateDMY(Text);
            ADD_FAILURE() << "no error for " << Text.toStdString();
        } catch (const EConvertError &Error) {
            EXPECT_EQ(Error.Message(), u"Дата задана неверно!"_s);
        }
    }
}

} // namespace
