/*
 * Table-driven checks of the small string helpers: splitting at the first or last delimiter,
 * cutting a head or tail off a string in place, walking tokens by a 1-based index, left padding,
 * SQL quoting and last-index lookup. Each table row carries a name that is streamed into the
 * failure message, so a failing row can be told apart.
 */
#include "core/StringUtils.h"

#include "tests/core/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// One split of Text at "::": Last picks the final occurrence instead of the first. When the
// delimiter is missing, the whole text lands on the side away from the cut, e.g. "abc" gives
// Before "abc" with Last false and After "abc" with Last true.
struct TSplitCase
{
    const char *Name;
    QString Text;
    bool Last;
    QString Before;
    QString After;
};

// TextBefore/TextAfter and the two cutting functions split a text in the same place, so one table serves all.
const TSplitCase SplitCases[] = {
    {"FirstOfTwo", u"a::b::c"_s, false, u"a"_s, u"b::c"_s}, {"LastOfTwo", u"a::b::c"_s, true, u"a::b"_s, u"c"_s},
    {"FirstMissing", u"abc"_s, false, u"abc"_s, QString()}, {"LastMissing", u"abc"_s, true, QString(), u"abc"_s},
    {"AtStart", u"::abc"_s, false, QString(), u"abc"_s},    {"AtEnd", u"abc::"_s, true, u"abc"_s, QString()},
    {"Empty", QString(), false, QString(), QString()},
};

TEST(SplitTest, TextBeforeAndAfter)
{
    for (const auto &Case : SplitCases) {
        EXPECT_EQ(TextBefore(Case.Text, u"::"_s, Case.Last), Case.Before) << Case.Name;
        EXPECT_EQ(TextAfter(Case.Text, u"::"_s, Case.Last), Case.After) << Case.Name;
    }
}

TEST(SplitTest, CutHeadReturnsTheHeadAndKeepsTheRest)
{
    for (const auto &Case : SplitCases) {
        QString Text = Case.Text;
        EXPECT_EQ(CutHead(Text, u"::"_s, Case.Last), Case.Before) << Case.Name;
        EXPECT_EQ(Text, Case.After) << Case.Name;
    }
}

TEST(SplitTest, CutTailReturnsTheTailAndKeepsTheRest)
{
    for (const auto &Case : SplitCases) {
        QString Text = Case.Text;
        EXPECT_EQ(CutTail(Text, u"::"_s, Case.Last), Case.After) << Case.Name;
        EXPECT_EQ(Text, Case.Before) << Case.Name;
    }
}

// CutHead removes the delimiter along with the head, so repeating it until the text is empty
// yields each item once; the last item has no delimiter and takes the rest.
TEST(SplitTest, CutHeadEatsAListInALoop)
{
    QString Text = u"7;38;375"_s;
    QStringList Items;
    while (!Text.isEmpty())
        Items << CutHead(Text, u";"_s);
    EXPECT_EQ(Items, QStringList({u"7"_s, u"38"_s, u"375"_s}));
}

TEST(SplitTest, EmptyDelimiterIsNeverFound)
{
    EXPECT_EQ(TextBefore(u"abc"_s, QString()), u"abc"_s);
    EXPECT_EQ(TextAfter(u"abc"_s, QString(), true), u"abc"_s);
}

// Index is 1-based and moves past the token and its delimiters. After "one" it is 6, the "t" of
// "two"; after "two" the run ";;" is skipped to 11; after the last token it becomes 0, which ends
// the loop.
TEST(NextTokenTest, WalksThroughTokens)
{
    const QString Text = u"one, two;;three"_s;
    int Index = 1;
    QStringList Tokens;
    QList<int> Positions;
    while (Index > 0) {
        Tokens << NextToken(Text, Index, u", ;"_s);
        Positions << Index;
    }
    EXPECT_EQ(Tokens, QStringList({u"one"_s, u"two"_s, u"three"_s}));
    EXPECT_EQ(Positions, QList<int>({6, 11, 0}));
}

// Index 0, a negative index or one past the end yields an empty token and 0. Starting on a
// delimiter yields an empty token, then the delimiter run is skipped, so "a,,d" from 2 gives 4.
// Trailing delimiters that reach the end give 0.
TEST(NextTokenTest, EdgePositions)
{
    const struct
    {
        const char *Name;
        QString Text;
        int Index;
        QString Token;
        int NextIndex;
    } Cases[] = {
        {"ZeroIndex", u"abc"_s, 0, QString(), 0},     {"NegativeIndex", u"abc"_s, -3, QString(), 0},
        {"PastTheEnd", u"abc"_s, 4, QString(), 0},    {"MiddleOfToken", u"abc,d"_s, 2, u"bc"_s, 5},
        {"OnADelimiter", u"a,,d"_s, 2, QString(), 4}, {"TrailingDelimitersEndTheText", u"a,,"_s, 1, u"a"_s, 0},
    };
    for (const auto &Case : Cases) {
        int Index = Case.Index;
        EXPECT_EQ(NextToken(Case.Text, Index, u","_s), Case.Token) << Case.Name;
        EXPECT_EQ(Index, Case.NextIndex) << Case.Name;
    }
}

TEST(PadLeftTest, FillsUpToWidth)
{
    EXPECT_EQ(PadLeft(u"7"_s, 3, u'0'), u"007"_s);
    EXPECT_EQ(PadLeft(u"1234"_s, 3, u'0'), u"1234"_s);
    EXPECT_EQ(PadLeft(QString(), 2), u"  "_s);
}

TEST(SqlQuoteTest, QuotesAndDequotes)
{
    const struct
    {
        const char *Name;
        QString Plain;
        QString Quoted;
    } Cases[] = {
        {"Plain", u"abc"_s, u"'abc'"_s},
        {"Empty", QString(), u"''"_s},
        {"InnerQuote", u"O'Brien"_s, u"'O''Brien'"_s},
        {"OnlyQuote", u"'"_s, u"''''"_s},
    };
    for (const auto &Case : Cases) {
        EXPECT_EQ(QuoteSql(Case.Plain), Case.Quoted) << Case.Name;
        EXPECT_EQ(DequoteSql(Case.Quoted), Case.Plain) << Case.Name;
    }
}

// Only a text that starts and ends with its own quote characters is unwrapped; a lone quote, a
// one-sided quote and the empty text come back unchanged.
TEST(SqlQuoteTest, DequoteLeavesUnquotedTextsAlone)
{
    for (const QString &Text : {u"'"_s, u"abc"_s, u"'abc"_s, u"abc'"_s, QString()})
        EXPECT_EQ(DequoteSql(Text), Text) << Text.toStdString();
}

// Comparison is case-sensitive: "B" is found at 1, not at 3 where "b" stands.
TEST(LastIndexOfTest, FindsTheLastExactEntry)
{
    const QStringList List{u"a"_s, u"B"_s, u"a"_s, u"b"_s};
    EXPECT_EQ(LastIndexOf(List, u"a"_s), 2);
    EXPECT_EQ(LastIndexOf(List, u"B"_s), 1);
    EXPECT_EQ(LastIndexOf(List, u"c"_s), -1);
    EXPECT_EQ(LastIndexOf(QStringList(), u"a"_s), -1);
}

} // namespace
