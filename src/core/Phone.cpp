#include "core/Phone.h"

#include "core/Platform.h"
#include "core/Validation.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Only ASCII digits: other scripts' digits are not part of any phone number a gateway takes.
bool IsDigit(QChar Ch)
{
    return Ch >= u'0' && Ch <= u'9';
}

// Numbers shorter than this are local numbers or garbage and are left as they are.
constexpr qsizetype MinInternationalLength = 8;

} // namespace

QString CleanPhone(const QString &Text)
{
    const auto First = std::find_if(Text.begin(), Text.end(), [](QChar Ch) { return IsDigit(Ch) || Ch == u'+'; });
    if (First == Text.end())
        return QString();
    // A number stored clean (the usual case in a contact table) is returned as it is, without a copy.
    if (First == Text.begin() && std::all_of(First + 1, Text.end(), IsDigit))
        return Text;
    QString Result;
    Result.reserve(Text.end() - First);
    Result += *First;
    for (auto It = First + 1; It != Text.end(); ++It)
        if (IsDigit(*It))
            Result += *It;
    return Result;
}

QString AddCountryCode(const QString &Text, const QString &CountryCode)
{
    if (!IsPhone(Text, false) || Text.size() < MinInternationalLength)
        return Text;
    if (Text.startsWith(u'8'))
        return CountryCode.isEmpty() ? Text : u'+' + CountryCode + Text.mid(1);
    return EnsurePrefix(Text, u"+"_s);
}

QString AddPlus(const QString &Text)
{
    if (!IsPhone(Text, false) || Text.size() < MinInternationalLength)
        return Text;
    return EnsurePrefix(Text, u"+"_s);
}

QString NormalizePhone(const QString &Text, const QString &CountryCode)
{
    return AddCountryCode(CleanPhone(Text), CountryCode);
}

QString NormalizePhoneKeepPrefix(const QString &Text)
{
    return AddPlus(CleanPhone(Text));
}

QString DefaultCountryCode()
{
    // The list of countries is translatable, so a translation for another market brings its own home country.
    const QString Countries = Translate("+7 (Россия)\r\n+38 (Украина)");
    QStringView FirstLine = QStringView(Countries);
    const qsizetype LineEnd = FirstLine.indexOf(u'\r') >= 0 ? FirstLine.indexOf(u'\r') : FirstLine.indexOf(u'\n');
    if (LineEnd >= 0)
        FirstLine = FirstLine.left(LineEnd);
    if (FirstLine.startsWith(u'+'))
        FirstLine = FirstLine.mid(1);
    const qsizetype Digits = std::find_if_not(FirstLine.begin(), FirstLine.end(), IsDigit) - FirstLine.begin();
    return Digits > 0 ? FirstLine.left(Digits).toString() : u"7"_s;
}

QString NormalizeRecipientPhone(const QString &Text)
{
    return NormalizePhone(Text, DefaultCountryCode());
}

QString ExpandLocalPhone(const QString &Phone, const QStringList &Prefixes, const QStringList &Replacements)
{
    constexpr qsizetype MaxLocalLength = 7;
    if (Prefixes.isEmpty() || Replacements.isEmpty() || !IsPhone(Phone, false) || Phone.startsWith(u'+') ||
        Phone.size() > MaxLocalLength)
        return Phone;
    QString Result = Phone;
    const qsizetype Count = std::min(Prefixes.size(), Replacements.size());
    for (qsizetype I = 0; I < Count && !Result.startsWith(u'+'); ++I)
        Result = ReplacePrefix(Result, Prefixes[I], Replacements[I]);
    return Result;
}

QString EnsurePrefix(const QString &Text, const QString &Prefix)
{
    return Text.startsWith(Prefix) ? Text : Prefix + Text;
}

QString ReplacePrefix(const QString &Text, const QString &Prefix, const QString &Replacement)
{
    return Text.startsWith(Prefix) ? Replacement + Text.mid(Prefix.size()) : Text;
}
