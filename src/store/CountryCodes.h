#pragma once

#include <QString>
#include <QStringList>

// The country calling codes offered by the import and the phone cleaning: the lines of the translatable
// text "+7 (Россия)\r\n+38 (Украина)".

QStringList CountryCodeItems();

// The code of an item: its text without a leading "+", cut at the first character that is not a digit
// ("+38 (Украина)" gives "38").
QString CountryCodeOfItem(const QString &Item);

// The item to select for a code: searching from the last item down to the second, the first whose code
// equals Code; the first item (0) when none does. -1 for an empty list.
int FindCountryCodeItem(const QStringList &Items, const QString &Code);

// The code a country list gives: the selected item's code, or DefaultCountryCode() when that is empty (no
// item selected, or an item without digits).
QString SelectedCountryCode(const QStringList &Items, int Selected);
