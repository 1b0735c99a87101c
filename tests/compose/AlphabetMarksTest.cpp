#include "compose/AlphabetMarks.h"

#include "core/MessageText.h"
#include "tests/core/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using TKind = TAlphabetMarks::TKind;
using TMark = TAlphabetMarks::TMark;

struct TMarksCase
{
    const char *Name;
    QString Text;
    QList<TMark> Expected;
};

const TMarksCase MarksCases[] = {
    {"LatinOnly", u"Hello, world! @$_%&*()+=-<>?/:;'\"\n"_s, {}},
    {"CyrillicLetters", u"Aб c"_s, {{1, 1, TKind::Unicode}}},
    {"BackquoteIsOutside", u"a`b"_s, {{1, 1, TKind::Unicode}}},
    {"ExtensionTable",
     u"[\\]^{|}~\f"_s,
     {{0, 1, TKind::Extension},
      {1, 1, TKind::Extension},
      {2, 1, TKind::Extension},
      {3, 1, TKind::Extension},
      {4, 1, TKind::Extension},
      {5, 1, TKind::Extension},
      {6, 1, TKind::Extension},
      {7, 1, TKind::Extension},
      {8, 1, TKind::Extension}}},
    {"LatinOneLettersAndEuro", u"é€£"_s, {{0, 1, TKind::Unicode}, {1, 1, TKind::Unicode}, {2, 1, TKind::Unicode}}},
    {"SurrogatePairIsOneCharacter", u"a\U0001F600b{"_s, {{1, 2, TKind::Unicode}, {4, 1, TKind::Extension}}},
    {"LoneSurrogate", QString(QChar(0xD83D)) + u"x"_s, {{0, 1, TKind::Unicode}}},
};

class AlphabetMarksTest : public ::testing::TestWithParam<TMarksCase>
{
};

} // namespace

TEST_P(AlphabetMarksTest, MarksExactlyTheCharactersOutsideTheBasicAlphabet)
{
    const QList<TMark> Marks = TAlphabetMarks::Marks(GetParam().Text);
    ASSERT_EQ(Marks.size(), GetParam().Expected.size());
    for (qsizetype I = 0; I < Marks.size(); ++I)
        EXPECT_EQ(Marks[I], GetParam().Expected[I]) << "mark " << I;
}

INSTANTIATE_TEST_SUITE_P(Texts, AlphabetMarksTest, ::testing::ValuesIn(MarksCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// Every character below 128 that the marks leave alone keeps a text in the 7-bit alphabet, and every one
// they mark puts it into UCS-2, as the part counter sees it.
TEST(AlphabetMarks, AgreeWithThePartCounterForEveryAsciiCharacter)
{
    const QString Filler = QString(150, u'a');
    for (char16_t C = 1; C < 256; ++C) {
        if (C == u'\r' || C == u'\n' || C == u' ' || C == u'\t' || C == u'\f')
            continue;                                               // normalisation may drop trailing blanks and breaks
        const QString Text = Filler + QChar(C) + QString(15, u'b'); // 166 characters: 2 parts in 7-bit, 3 in UCS-2
        const bool Marked = !TAlphabetMarks::Marks(Text).isEmpty();
        EXPECT_EQ(CountSmsParts(Text), Marked ? 3 : 2) << "character " << int(C);
        EXPECT_EQ(TAlphabetMarks::IsUnicodeText(Text), Marked) << "character " << int(C);
    }
}

TEST(AlphabetMarks, CostCountsTheMessageWithAndWithoutEveryOccurrence)
{
    const QString Latin = QString(150, u'a');
    struct TCase
    {
        const char *Name;
        QString Text;
        QString Character;
        int PartsWith;
        int PartsWithout;
    } const Cases[] = {
        {"OneCyrillicLetterTurns150LatinIntoThreeParts", Latin + u"ё"_s, u"ё"_s, 3, 1},
        {"TwoOccurrencesBothRemoved", u"ё"_s + Latin + u"ё"_s, u"ё"_s, 3, 1},
        {"AnotherUnicodeCharacterKeepsUcs2", Latin + u"ёж"_s, u"ё"_s, 3, 3},
        {"ExtensionCharacter", Latin + u"{"_s, u"{"_s, 3, 1},
        {"SeventyCyrillicThenOneMore", QString(70, u'я') + u"€"_s, u"€"_s, 2, 1},
    };
    for (const TCase &Case : Cases) {
        const TAlphabetMarks::TCost Cost = TAlphabetMarks::CostOf(Case.Text, Case.Character);
        EXPECT_EQ(Cost.PartsWith, Case.PartsWith) << Case.Name;
        EXPECT_EQ(Cost.PartsWithout, Case.PartsWithout) << Case.Name;
    }
}

TEST(AlphabetMarks, ToolTipNamesTheCharacterAndBothCounts)
{
    const QString ToolTip = TAlphabetMarks::ToolTip(QString(150, u'a') + u"ё"_s, u"ё"_s);
    EXPECT_TRUE(ToolTip.contains(u"«ё» (U+0451)"_s)) << ToolTip.toStdString();
    EXPECT_TRUE(ToolTip.contains(u"с этим символом 3, без него 1"_s)) << ToolTip.toStdString();
}
