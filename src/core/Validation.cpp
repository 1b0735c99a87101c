#include "core/Validation.h"

#include "core/Exception.h"
#include "core/Platform.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// A "$" at the end is an anchor only when it is not escaped, that is, when an even number of backslashes
// stands before it.
bool EndsWithAnchor(const QString &Pattern)
{
    if (!Pattern.endsWith(u'$'))
        return false;
    qsizetype Backslashes = 0;
    for (qsizetype I = Pattern.size() - 2; I >= 0 && Pattern[I] == u'\\'; --I)
        ++Backslashes;
    return Backslashes % 2 == 0;
}

// "$" would also accept a text that ends in one extra line feed, so the closing anchor becomes "\z".
QString AnchorWhole(const QString &Pattern)
{
    if (Pattern.isEmpty())
        return u"^\\z"_s;
    const bool Starts = Pattern.startsWith(u'^');
    const bool Ends = EndsWithAnchor(Pattern);
    QString Core = Pattern;
    if (Ends)
        Core.chop(1);
    if (Starts && Ends)
        return Core + u"\\z"_s;
    if (Starts)
        Core.remove(0, 1);
    return u"^(?:"_s + Core + u")\\z"_s;
}

// Compiled at once, so that the shared expressions below are only ever read while matching, also when the
// worker thread and the user interface check phones at the same time.
QRegularExpression Compiled(const QString &Pattern)
{
    QRegularExpression Expression(AnchorWhole(Pattern));
    Expression.optimize();
    return Expression;
}

bool Matches(const QRegularExpression &Expression, const QString &Text)
{
    return Expression.isValid() && Expression.match(Text).hasMatch();
}

} // namespace

bool MatchesWhole(const QString &Text, const QString &Pattern)
{
    return Matches(QRegularExpression(AnchorWhole(Pattern)), Text);
}

// The phone and e-mail checks run for every row of large contact tables: the phone pattern "\+?\d+" (or
// "\+?\d*" while typing; \d is an ASCII digit) is checked by hand, the e-mail expressions are compiled once.
bool IsPhone(const QString &Text, bool Partial)
{
    const qsizetype Start = Text.startsWith(u'+') ? 1 : 0;
    if (!Partial && Text.size() == Start)
        return false;
    return std::all_of(Text.begin() + Start, Text.end(), [](QChar Ch) { return Ch >= u'0' && Ch <= u'9'; });
}

bool IsEmail(const QString &Text, bool Partial)
{
    static const QRegularExpression Whole(
        Compiled(uR"([\-\dA-Z_a-z]+(\.[\-\dA-Z_a-z]+)*@[\-\dA-Z_a-z]+(\.[\-\dA-Z_a-z]+)*\.[A-Za-z]{2,})"_s));
    static const QRegularExpression Typed(Compiled(uR"([\-\.\dA-Z_a-z]*@?[\-\.\dA-Z_a-z]*)"_s));
    return Matches(Partial ? Typed : Whole, Text);
}

bool IsValidRecipientPhone(const QString &Text)
{
    if (!IsPhone(Text, false))
        return false;
    const qsizetype Digits = Text.startsWith(u'+') ? Text.size() - 1 : Text.size();
    return Digits >= 11 && Digits <= 13;
}

bool AllCharsInSet(const QString &Text, const QString &Chars, int MinLen, int MaxLen)
{
    if (Text.size() < MinLen)
        return false;
    if (MaxLen >= 0 && MaxLen >= MinLen && Text.size() > MaxLen)
        return false;
    return std::all_of(Text.begin(), Text.end(), [&Chars](QChar Ch) { return Chars.contains(Ch); });
}

namespace {

// Reads Length ASCII digits from Position; -1 when any of them is something else. Signs and blanks are
// refused on purpose: the check is meant to be strict.
int ReadDigits(const QString &Text, qsizetype Position, qsizetype Length)
{
    int Value = 0;
    for (qsizetype I = Position; I < Position + Length; ++I) {
        const char16_t Ch = Text[I].unicode();
        if (Ch < u'0' || Ch > u'9')
            return -1;
        Value = Value * 10 + (Ch - u'0');
    }
    return Value;
}

} // namespace

bool IsValidDate(const QString &Text)
{
    if (Text.size() != 10 || Text[2] != u'.' || Text[5] != u'.')
        return false;
    const int Day = ReadDigits(Text, 0, 2);
    const int Month = ReadDigits(Text, 3, 2);
    const int Year = ReadDigits(Text, 6, 4);
    if (Day < 1 || Month < 1 || Month > 12 || Year < 1)
        return false;
    return Day <= QDate(Year, Month, 1).daysInMonth();
}

QDate StrToDateDMY(const QString &Text)
{
    if (IsValidDate(Text)) {
        const QDate Result(Text.mid(6, 4).toInt(), Text.mid(3, 2).toInt(), Text.left(2).toInt());
        if (Result.isValid())
            return Result;
    }
    throw EConvertError(Translate("Дата задана неверно!"));
}
