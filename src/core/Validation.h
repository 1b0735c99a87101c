#pragma once

#include <QDate>
#include <QString>

// True when Pattern matches the whole of Text. Patterns use the syntax of QRegularExpression with its
// default options: matching is case-sensitive and "\d" means an ASCII digit only.
//
// An empty pattern matches only the empty text. A pattern is wrapped as "^(?:" Pattern ")" unless it
// already starts with "^" and ends with an unescaped "$"; a pattern that carries only one of the two anchors
// has that anchor taken off before it is wrapped, so "^ab" and "ab$" both behave like "ab". The group does not
// capture, so back references inside the pattern keep their numbers. The end is anchored with "\z" (a
// closing "$" is replaced by it): "$" alone would also accept a text with one more line feed at its end.
bool MatchesWhole(const QString &Text, const QString &Pattern);

// An optional "+" and then digits. Partial accepts what may still grow into a phone while it is typed: the
// empty text, a lone "+", or digits without any.
bool IsPhone(const QString &Text, bool Partial = false);

// A plain e-mail address: dot-separated words of letters, digits, "-" and "_" on both sides of "@", the
// domain ending in a dot and at least two Latin letters. Partial accepts what may still become one.
bool IsEmail(const QString &Text, bool Partial = false);

// A phone the gateways accept as a recipient: IsPhone and 11 to 13 digits.
bool IsValidRecipientPhone(const QString &Text);

// True when Text is MinLen to MaxLen characters long and every character is one of Chars. A negative
// MaxLen, or one below MinLen, sets no upper limit.
bool AllCharsInSet(const QString &Text, const QString &Chars, int MinLen = 0, int MaxLen = -1);

// A strict "dd.mm.yyyy" date: exactly two digits, a dot, two digits, a dot, four digits, forming a real
// date of the Gregorian calendar with a year from 1.
bool IsValidDate(const QString &Text);

// The date of a text that passes IsValidDate. Throws EConvertError "Дата задана неверно!" otherwise.
QDate StrToDateDMY(const QString &Text);
