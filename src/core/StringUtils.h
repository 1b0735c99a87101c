#pragma once

#include <QString>
#include <QStringList>

// Small splitting helpers. Delimiters are found by plain substring search; an empty Delim is never found.

// Last false: the text before the first Delim, the whole text when there is none.
// Last true: the text before the last Delim, empty when there is none.
QString TextBefore(const QString &Text, const QString &Delim, bool Last = false);

// Last false: the text after the first Delim, empty when there is none.
// Last true: the text after the last Delim, the whole text when there is none.
QString TextAfter(const QString &Text, const QString &Delim, bool Last = false);

// Returns TextBefore and leaves TextAfter in Text, so that a loop can eat a list from its head.
QString CutHead(QString &Text, const QString &Delim, bool Last = false);

// The mirror of CutHead: returns TextAfter and leaves TextBefore in Text.
QString CutTail(QString &Text, const QString &Delim, bool Last = false);

// From the 1-based position Index, returns the run of characters not in Delims and moves Index past the
// delimiter characters that follow. Index becomes 0 at the end of the text; an Index of 0 or less (or past
// the end) gives an empty token and sets Index to 0.
QString NextToken(const QString &Text, int &Index, const QString &Delims);

// Ch repeated in front of Text up to Width characters; a longer Text is returned unchanged.
QString PadLeft(const QString &Text, int Width, QChar Ch = u' ');

// Text as an SQL string literal: in single quotes, inner single quotes doubled.
QString QuoteSql(const QString &Text);

// The reverse of QuoteSql for a text of at least two characters in single quotes; other texts unchanged.
QString DequoteSql(const QString &Text);

// The index of the last entry exactly equal to Text, -1 when there is none.
qsizetype LastIndexOf(const QStringList &List, const QString &Text);

// Splits a delimited list: items are separated by Delimiter and also by blanks and control characters
// (blanks around a delimiter belong to it); two delimiters in a row give an empty item, as does a
// delimiter at the very end; an item may be enclosed in double quotes, with "" standing for one quote
// inside. An empty or blank text gives no items.
QStringList SplitDelimitedList(const QString &Text, QChar Delimiter = u',');

// Fills the "%s" of a translated format in order; an argument's own "%s" stays as it is, and a "%s" left
// without an argument stays too.
QString FormatText(const QString &Format, const QStringList &Args);
