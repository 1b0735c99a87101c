/*
 * Turns the translatable list of country calling codes into items and pulls the digits out of an
 * item. It also maps between codes and items, falling back to the first item or to
 * DefaultCountryCode when an item gives no match or no code.
 */
#include "store/CountryCodes.h"

#include "core/Phone.h"
#include "core/Platform.h"

using namespace Qt::Literals::StringLiterals;

QStringList CountryCodeItems()
{
    QString Text = Translate("+7 (Россия)\r\n+38 (Украина)");
    Text.replace(u"\r\n"_s, u"\n"_s);
    QStringList Items = Text.split(u'\n');
    // Drops empty lines, such as the one a trailing line break would leave.
    Items.removeAll(QString());
    return Items;
}

QString CountryCodeOfItem(const QString &Item)
{
    // Example: "+7 (Россия)" gives Start 1 and End 2, so the code is "7".
    const qsizetype Start = Item.startsWith(u'+') ? 1 : 0;
    qsizetype End = Start;
    while (End < Item.size() && Item[End] >= u'0' && Item[End] <= u'9')
        ++End;
    return Item.mid(Start, End - Start);
}

int FindCountryCodeItem(const QStringList &Items, const QString &Code)
{
    if (Items.isEmpty())
        return -1;
    // The loop stops before item 0, which is the answer both when it matches and when nothing
    // does.
    for (qsizetype I = Items.size() - 1; I >= 1; --I)
        if (CountryCodeOfItem(Items[I]) == Code)
            return int(I);
    return 0;
}

QString SelectedCountryCode(const QStringList &Items, int Selected)
{
    const QString Code = Selected >= 0 && Selected < Items.size() ? CountryCodeOfItem(Items[Selected]) : QString();
    // An out-of-range Selected, such as -1, also falls back to the default.
    return Code.isEmpty() ? DefaultCountryCode() : Code;
}
