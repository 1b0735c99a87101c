/*
 * Tests how TAlphabetMarks finds the characters that push an SMS out of the 7-bit GSM alphabet,
 * and what they cost. Marks are (position, length, kind) spans in UTF-16 units: Extension for
 * extension-table characters, Unicode for the rest that force UCS-2. Other tests tie the marks to
 * CountSmsParts, price the message with and without a character, choose strong or light mark
 * styles and build tooltip lines.
 */
#include "compose/AlphabetMarks.h"

#include "core/MessageText.h"
#include "tests/core/QtPrinters.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using TKind = TAlphabetMarks::TKind;
using TMark = TAlphabetMarks::TMark;

// One parameterised case: a text and its expected marks, in order.
struct TMarksCase
{
    const char *Name;
    QString Text;
    QList<TMark> Expected;
};

// Backquote is outside the basic set and gets a Unicode mark. Each of the nine extension
// characters, form feed included, gets its own Extension mark. A surrogate pair is one mark of
// length two and shifts later positions by two, while a lone surrogate is still one mark.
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

// Each case name becomes its test name.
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
        // IsUnicodeText must match having any mark at all, so Extension marks also make a text
        // count as Unicode.
        const bool Marked = !TAlphabetMarks::Marks(Text).isEmpty();
        // A marked character of either kind must make the part counter switch to UCS-2, giving
        // three parts.
        EXPECT_EQ(CountSmsParts(Text), Marked ? 3 : 2) << "character " << int(C);
        EXPECT_EQ(TAlphabetMarks::IsUnicodeText(Text), Marked) << "character " << int(C);
    }
}

TEST(AlphabetMarks, CostCountsTheMessageWithAndWithoutEveryOccurrence)
{
    // 150 Latin letters fit one part, and one "ё" makes 151 UCS-2 characters, three parts of at
    // most 67. PartsWithout drops every occurrence, yet another Cyrillic letter keeps UCS-2. 70
    // Cyrillic letters fit one part; the euro makes 71, two parts.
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
    // The tooltip quotes the character with its U+ code and states the part counts with and
    // without it.
    const QString ToolTip = TAlphabetMarks::ToolTip(QString(150, u'a') + u"ё"_s, u"ё"_s);
    EXPECT_TRUE(ToolTip.contains(u"«ё» (U+0451)"_s)) << ToolTip.toStdString();
    EXPECT_TRUE(ToolTip.contains(u"с этим символом 3, без него 1"_s)) << ToolTip.toStdString();
}

// A few stray characters keep the strong marks; a text that would lose more than ten characters to become
// GSM (written in Cyrillic) gets the light ones, and the alphabet line says why it is Unicode.
TEST(AlphabetMarks, LightMarksWhenMoreThanAFewCharactersForceUcs2)
{
    using TStyle = TAlphabetMarks::TMarkStyle;
    // More than ten characters outside GSM turn the style light. The alphabet line blames Cyrillic
    // letters when there are any, otherwise symbols outside GSM.
    const QString Plain = u"Юникод (70 символов в СМС)"_s;
    const QString Letters = u"Юникод (70 символов в СМС): текст набран не латиницей"_s;
    const QString Symbols = u"Юникод (70 символов в СМС): в тексте много символов вне алфавита GSM"_s;
    const QString Gsm = u"GSM (160 символов в СМС)"_s;
    const struct
    {
        const char *Name;
        QString Text;
        TStyle Style;
        QString Alphabet;
    } Cases[] = {
        {"Latin", u"Hello, world!"_s, TStyle::Strong, Gsm},
        {"FewStrayCharactersInLatin", QString(200, u'a') + u"ё—€"_s, TStyle::Strong, Plain},
        {"TenCyrillicLetters", u"Привет, мира!"_s, TStyle::Strong, Plain},
        {"ElevenCyrillicLetters", u"Здравствуйт"_s, TStyle::Light, Letters},
        {"CyrillicSentence", u"Ваш заказ готов, ждем вас!"_s, TStyle::Light, Letters},
        {"ElevenBracesAreNotLetters", QString(11, u'{'), TStyle::Light, Symbols},
        {"SurrogatePairsCountOncePerCharacter", QString(5, u'a') + u"\U0001F600\U0001F600"_s, TStyle::Strong, Plain},
    };
    // "Привет, мира!" has exactly ten Cyrillic letters and stays strong, while "Здравствуйт" has
    // eleven and turns light. Two emoji count as two characters, not four code units.
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(TAlphabetMarks::MarkStyleOf(Case.Text), Case.Style);
        EXPECT_EQ(TAlphabetMarks::AlphabetText(Case.Text), Case.Alphabet);
    }
}

// With the tariff and the group's contacts the tooltip adds what the mailing costs with and without the
// character; without either there is no price line.
TEST(AlphabetMarks, ToolTipPricesTheGroupWithAndWithoutTheCharacter)
{
    const QString Text = QString(150, u'a') + u"ё"_s;   // 3 parts with "ё", 1 without
    // Worked: 10 contacts × 3 parts × 2.50 = 75.00 with "ё" and × 1 part = 25.00 without; 3
    // contacts give 22.50 and 7.50. With placeholders, both sums are printed as minimums.
    const Currency Tariff = Currency::FromUnits(25000); // 2.50 a part
    // The point is swapped for the locale's decimal separator, so the expectations hold under any
    // locale.
    const auto Money = [](const char *Value) {
        return QString::fromLatin1(Value).replace(u'.', QLocale().decimalPoint());
    };
    const struct
    {
        const char *Name;
        TAlphabetMarks::TGroupPrice Price;
        QString Line; // empty: no price line
    } Cases[] = {
        {"TenContacts",
         {10, Tariff, false},
         u"Рассылка по группе (контактов: 10): с этим символом "_s + Money("75.00") + u" руб., без него "_s +
             Money("25.00") + u" руб."_s},
        {"WithPlaceholders",
         {3, Tariff, true},
         u"Рассылка по группе (контактов: 3): с этим символом не менее "_s + Money("22.50") +
             u" руб., без него не менее "_s + Money("7.50") + u" руб."_s},
        {"FreeTariff",
         {4, Currency(), false},
         u"Рассылка по группе (контактов: 4): с этим символом "_s + Money("0.00") + u" руб., без него "_s +
             Money("0.00") + u" руб."_s},
        {"NoTariff", {10, Currency::NotAvailable(), false}, QString()},
        {"NoContacts", {0, Tariff, false}, QString()},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QStringList Lines = TAlphabetMarks::ToolTip(Text, u"ё"_s, Case.Price).split(u'\n');
        // The first line is not checked here and the second holds the part counts. A third, price
        // line appears only with an available tariff and at least one contact; a free tariff still
        // prints zeros.
        ASSERT_EQ(Lines.size(), Case.Line.isEmpty() ? 2 : 3);
        EXPECT_EQ(Lines[1], u"Частей в сообщении: с этим символом 3, без него 1."_s);
        if (!Case.Line.isEmpty()) {
            EXPECT_EQ(Lines[2], Case.Line);
        }
    }
}
