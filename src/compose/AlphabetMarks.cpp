/*
 * Sorts the characters of a message against the GSM alphabet and builds the texts the editor shows
 * about them. KindOf classifies one code point, and Marks walks the UTF-16 text, joins surrogate
 * pairs and records every character that is not basic. MarkStyleOf and AlphabetText weigh those
 * marks against FewCharacters. IsUnicodeText and CostOf instead use the sending side's
 * normalisation and part counting, and ToolTip combines both views with an optional group price.
 */
#include "compose/AlphabetMarks.h"

#include "core/MessageText.h"
#include "core/Platform.h"
#include "core/StringUtils.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

TAlphabetMarks::TKind TAlphabetMarks::KindOf(char32_t Character)
{
    switch (Character) {
    case U'\f':
    case U'[':
    case U'\\':
    case U']':
    case U'^':
    case U'{':
    case U'|':
    case U'}':
    case U'~':
        return TKind::Extension;
    case U'`':
        return TKind::Unicode;
    default:
        // Every other code below 128 counts as basic, including control characters other than form
        // feed.
        return Character < 128 ? TKind::Basic : TKind::Unicode;
    }
}

QList<TAlphabetMarks::TMark> TAlphabetMarks::Marks(const QString &Text)
{
    QList<TMark> Result;
    for (qsizetype I = 0; I < Text.size();) {
        qsizetype Length = 1;
        char32_t Character = Text.at(I).unicode();
        // A lone surrogate unit stays a single unit; its value is 0xD800 or above, so it becomes a
        // Unicode mark of length 1.
        if (Text.at(I).isHighSurrogate() && I + 1 < Text.size() && Text.at(I + 1).isLowSurrogate()) {
            Character = QChar::surrogateToUcs4(Text.at(I), Text.at(I + 1));
            Length = 2;
        }
        const TKind Kind = KindOf(Character);
        if (Kind != TKind::Basic)
            Result.append({I, Length, Kind});
        // Stepping by Length keeps Start in UTF-16 units: a pair at index 3 gives the mark {3, 2,
        // Unicode}, and scanning resumes at 5.
        I += Length;
    }
    return Result;
}

bool TAlphabetMarks::IsUnicodeText(const QString &Text)
{
    // Decided by the sending side's coding rule on the normalised text for the gateway route, not
    // by Marks.
    return TSmsParts::CodingOf(NormalizeMessageText(Text), TSmsRoute::Gateway) == TSmsCoding::scUCS2;
}

TAlphabetMarks::TCost TAlphabetMarks::CostOf(const QString &Text, const QString &Character)
{
    QString Without = Text;
    // QString::remove drops every occurrence; with an empty Character nothing is removed, and the
    // With and Without fields come out equal.
    if (!Character.isEmpty())
        Without.remove(Character);
    TCost Cost;
    Cost.PartsWith = CountSmsParts(NormalizeMessageText(Text));
    Cost.PartsWithout = CountSmsParts(NormalizeMessageText(Without));
    Cost.UnicodeWith = IsUnicodeText(Text);
    Cost.UnicodeWithout = IsUnicodeText(Without);
    return Cost;
}

TAlphabetMarks::TMarkStyle TAlphabetMarks::MarkStyleOf(const QString &Text)
{
    // With FewCharacters at 10, ten marks keep the Strong style and eleven switch to Light.
    return Marks(Text).size() > FewCharacters ? TMarkStyle::Light : TMarkStyle::Strong;
}

QString TAlphabetMarks::AlphabetText(const QString &Text)
{
    if (!IsUnicodeText(Text))
        return Translate("GSM (160 символов в СМС)");
    const QList<TMark> Found = Marks(Text);
    if (Found.size() <= FewCharacters)
        return Translate("Юникод (70 символов в СМС)");
    // The first code point of each mark is tested: any letter among the marks (a Cyrillic one, for
    // instance) gives the first reason, and marks that are all symbols or extension characters
    // give the second.
    const bool Letters = std::any_of(Found.begin(), Found.end(), [&Text](const TMark &Mark) {
        return QChar::isLetter(QStringView(Text).mid(Mark.Start, Mark.Length).toUcs4().value(0));
    });
    return Letters ? Translate("Юникод (70 символов в СМС): текст набран не латиницей")
                   : Translate("Юникод (70 символов в СМС): в тексте много символов вне алфавита GSM");
}

QString TAlphabetMarks::ToolTip(const QString &Text, const QString &Character)
{
    return ToolTip(Text, Character, TGroupPrice{});
}

QString TAlphabetMarks::ToolTip(const QString &Text, const QString &Character, const TGroupPrice &Price)
{
    if (Character.isEmpty())
        return {};
    const char32_t Code = Character.toUcs4().value(0);
    // Hex digits are padded to at least four: form feed gives U+000C, and a code above U+FFFF
    // keeps all its digits, as in U+1F600.
    const QString CodeText = u"U+"_s + QString::number(uint(Code), 16).toUpper().rightJustified(4, u'0');
    const QString Shown = Code == U'\f' ? Translate("перевод страницы") : Character;
    // Any kind other than Extension, Basic included, gets the text about characters outside the
    // GSM alphabet.
    const QString What = KindOf(Code) == TKind::Extension
                             ? FormatText(Translate("«%s» (%s) — символ расширенной таблицы GSM: занимает два "
                                                    "знака, и оператор считает такое СМС по правилу Юникода."),
                                          {Shown, CodeText})
                             : FormatText(Translate("«%s» (%s) — символ вне алфавита GSM: все сообщение "
                                                    "передается в Юникоде, 70 символов в СМС вместо 160."),
                                          {Shown, CodeText});
    const TCost Cost = CostOf(Text, Character);
    QString Result = What + u'\n' +
                     FormatText(Translate("Частей в сообщении: с этим символом %s, без него %s."),
                                {QString::number(Cost.PartsWith), QString::number(Cost.PartsWithout)});
    // The two-argument overload passes a default TGroupPrice, whose Contacts is 0, so its tooltip
    // never has this line.
    if (Price.PartPrice >= Currency() && Price.Contacts > 0) {
        // Contacts times parts is formed first: 500 contacts with 3 parts with the character and 2
        // without, at a part price of 2, give 3000 and 2000.
        const QStringList Values{QString::number(Price.Contacts),
                                 (Price.PartPrice * (Price.Contacts * Cost.PartsWith)).ToMoneyText(),
                                 (Price.PartPrice * (Price.Contacts * Cost.PartsWithout)).ToMoneyText()};
        Result += u'\n' + (Price.AtLeast ? FormatText(Translate("Рассылка по группе (контактов: %s): с этим символом "
                                                                "не менее %s руб., без него не менее %s руб."),
                                                      Values)
                                         : FormatText(Translate("Рассылка по группе (контактов: %s): с этим символом "
                                                                "%s руб., без него %s руб."),
                                                      Values));
    }
    return Result;
}
