#include "core/MessageText.h"

#include "tests/core/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct TTextCase
{
    const char *Name;
    QString Input;
    QString Expected;
};

void PrintTo(const TTextCase &Case, std::ostream *Stream)
{
    *Stream << Case.Name;
}

class NormalizeMessageTextTest : public testing::TestWithParam<TTextCase>
{
};

TEST_P(NormalizeMessageTextTest, KeepsLines)
{
    EXPECT_EQ(NormalizeMessageText(GetParam().Input), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NormalizeMessageTextTest,
                         testing::Values(TTextCase{"MixedBreaksAndTrailingBlanks", u"a  \r\nb\rc \n\n"_s, u"a\nb\nc"_s},
                                         TTextCase{"OnlyBreaksAndBlanks", u" \r\n \n\r "_s, QString()},
                                         TTextCase{"EmptyLinesInsideKept", u"a\r\n\r\nb"_s, u"a\n\nb"_s},
                                         TTextCase{"CrCrLfIsOneBreak", u"a\r\r\nb"_s, u"a\nb"_s},
                                         TTextCase{"LfCrIsTwoBreaks", u"a\n\rb"_s, u"a\n\nb"_s},
                                         TTextCase{"LeadingBlanksOfLineKept", u"a\n  b"_s, u"a\n  b"_s},
                                         TTextCase{"LeadingBreaksKept", u"\r\nx"_s, u"\nx"_s},
                                         TTextCase{"TabsAreNotBlanks", u"a\t\nb\t"_s, u"a\t\nb\t"_s}),
                         [](const testing::TestParamInfo<TTextCase> &Info) { return std::string(Info.param.Name); });

class JoinedMessageTextTest : public testing::TestWithParam<TTextCase>
{
};

TEST_P(JoinedMessageTextTest, JoinsLines)
{
    EXPECT_EQ(NormalizeMessageText(GetParam().Input, true), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, JoinedMessageTextTest,
                         testing::Values(TTextCase{"MixedBreaksAndTrailingBlanks", u"a  \r\nb\rc \n\n"_s, u"a b c"_s},
                                         TTextCase{"EmptyLineGivesOneSpace", u"a\r\n\r\nb"_s, u"a b"_s},
                                         TTextCase{"IndentedLineKeepsItsBlanks", u"a\n  b"_s, u"a  b"_s},
                                         TTextCase{"LeadingBreakBecomesSpace", u"\nx"_s, u" x"_s}),
                         [](const testing::TestParamInfo<TTextCase> &Info) { return std::string(Info.param.Name); });

TEST(EscapeLineBreaksTest, EscapesLineFeedsAndBackslashesOnly)
{
    EXPECT_EQ(EscapeLineBreaks(u"a\nb\\c\r\nd"_s), u"a\\nb\\\\c\r\\nd"_s);
}

TEST(UnescapeLineBreaksTest, ReadsPairs)
{
    const struct
    {
        const char *Name;
        QString Input;
        QString Expected;
    } Cases[] = {
        {"LineFeed", u"a\\nb"_s, u"a\nb"_s},
        {"CapitalN", u"a\\Nb"_s, u"a\nb"_s},
        {"Backslash", u"a\\\\b"_s, u"a\\b"_s},
        {"EscapedBackslashBeforeN", u"\\\\n"_s, u"\\n"_s},
        {"OtherPairCopied", u"\\t\\r"_s, u"\\t\\r"_s},
        {"LoneTrailingBackslash", u"ab\\"_s, u"ab\\"_s},
        {"PairThenTrailingBackslash", u"\\x\\"_s, u"\\x\\"_s},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(UnescapeLineBreaks(Case.Input), Case.Expected) << Case.Name;
}

TEST(EscapeLineBreaksTest, RoundTripsTextsWithoutCarriageReturns)
{
    const QString Texts[] = {
        QString(), u"\\"_s, u"\\n"_s, u"\n\n"_s, u"a\\"_s, u"\\\\\\N\n"_s, u"Привет,\nмир \\ ok"_s, u"end\\\n"_s};
    for (const QString &Text : Texts)
        EXPECT_EQ(UnescapeLineBreaks(EscapeLineBreaks(Text)), Text) << Text.toStdString();
}

TEST(CountSmsPartsTest, UsesLatinAndUnicodeLimits)
{
    const QString Cyrillic(1, u'ж');
    const struct
    {
        const char *Name;
        QString Text;
        int Parts;
    } Cases[] = {
        {"Empty", QString(), 1},
        {"Latin160", QString(160, u'a'), 1},
        {"Latin161", QString(161, u'a'), 2},
        {"Latin306", QString(306, u'a'), 2},
        {"Latin307", QString(307, u'a'), 3},
        {"Cyrillic70", Cyrillic.repeated(70), 1},
        {"Cyrillic71", Cyrillic.repeated(71), 2},
        {"Cyrillic134", Cyrillic.repeated(134), 2},
        {"Cyrillic135", Cyrillic.repeated(135), 3},
        {"LatinWithBrace", QString(100, u'a') + u'{', 2},
        {"LatinWithSafeSymbolsAndLineFeeds", QString(150, u'$') + u"@_\n\n\n\n\n\n\n\n"_s, 1},
        {"Latin71WithEuroSign", QString(70, u'a') + u'€', 2},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(CountSmsParts(Case.Text), Case.Parts) << Case.Name;
}

TEST(CountSmsPartsTest, EveryGsmExtensionCharacterMakesTheTextUnicode)
{
    for (const QChar Ch : u"`[\\]^{|}~"_s)
        EXPECT_EQ(CountSmsParts(QString(70, u'a') + Ch), 2) << int(Ch.unicode());
}

// The operator charges by its own rule; the modem sends GSM 03.38 parts. Where the two differ, each count
// stays its own (the modem's is checked against the PDUs it sends in the modem tests).
TEST(CountSmsPartsTest, GatewayAndModemRoutesCountByTheirOwnRules)
{
    const QString Zhe(1, u'Ж');
    const QString Emoji = u"\U0001F600"_s;
    const struct
    {
        const char *Name;
        QString Text;
        int Gateway;
        int Modem;
    } Cases[] = {
        {"empty", QString(), 1, 1},
        {"short ASCII", u"Hello, world!"_s, 1, 1},
        {"160 Latin", QString(160, u'a'), 1, 1},
        {"161 Latin", QString(161, u'a'), 2, 2},
        {"307 Latin", QString(307, u'a'), 3, 3},
        {"128 Latin and a bracket", QString(128, u'a') + u'[', 2, 1},
        {"80 braces are 160 septets", QString(80, u'{'), 2, 1},
        {"escape pair at the cut", QString(152, u'a') + u'{' + QString(10, u'a'), 3, 2},
        {"form feed makes 161 septets", QString(80, u'a') + u'\f' + QString(79, u'a'), 1, 2},
        {"70 Cyrillic", Zhe.repeated(70), 1, 1},
        {"71 Cyrillic", Zhe.repeated(71), 2, 2},
        {"134 Cyrillic", Zhe.repeated(134), 2, 2},
        {"135 Cyrillic", Zhe.repeated(135), 3, 3},
        {"surrogate pair at the cut", Zhe.repeated(66) + Emoji + Zhe.repeated(66), 2, 3},
        {"surrogate pair after the cut", Zhe.repeated(67) + Emoji + Zhe.repeated(65), 2, 2},
        {"35 emoji fill one message", Emoji.repeated(35), 1, 1},
        {"100 emoji", Emoji.repeated(100), 3, 4},
        {"backquote", u"it`s"_s, 1, 1},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(CountSmsParts(Case.Text), Case.Gateway);
        EXPECT_EQ(CountSmsParts(Case.Text, TSmsRoute::Gateway), Case.Gateway);
        EXPECT_EQ(CountSmsParts(Case.Text, TSmsRoute::Modem), Case.Modem);
        // The count is the number of parts the same rule cuts, and the parts hold the whole text.
        for (const TSmsRoute Route : {TSmsRoute::Gateway, TSmsRoute::Modem}) {
            const TSmsCoding Coding = TSmsParts::CodingOf(Case.Text, Route);
            const QString Units = TSmsParts::UnitsOf(Case.Text, Coding, Route);
            const QStringList Parts = TSmsParts::Split(Units, Coding, Route);
            EXPECT_EQ(Parts.size(), CountSmsParts(Case.Text, Route));
            EXPECT_EQ(Parts.join(QString()), Units);
        }
    }
}

} // namespace
