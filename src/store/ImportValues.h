#pragma once

#include "store/DbValue.h"
#include "store/TableDefinition.h"

#include <QString>

#include <optional>

// The values of imported contact files: what type a text looks like, the type a whole file column gets,
// and the conversions into the typed columns. Numbers use the decimal separator of the program's locale
// ("," for Russian).

enum class TImportValueType
{
    Undetermined, // a column that has not seen a non-empty value yet
    BigInt,
    Float,
    Date,
    Text
};

// The decimal separator of the current default locale.
QChar LocaleDecimalSeparator();

// The type a non-empty text looks like. A number ends in a digit and is digits with at most one decimal
// separator, after an optional "-" that must be followed by at least two characters; it starts with 1 to 9,
// or with "0" directly followed by the separator. A number with a separator is a float; one without is a big
// integer when it is negative or has at most 10 characters, and text when longer (11-digit phones stay text).
// A single digit is a big integer. Anything else is a date when it passes IsValidDate, else text.
TImportValueType DetectValueType(const QString &Text);
// The same with the decimal separator given, for callers that type many values.
TImportValueType DetectValueType(QStringView Text, QChar DecimalSeparator);

// The column type after one more non-empty value: the first value decides; an equal type changes nothing;
// big integers and floats together make a float column; any other disagreement makes a text column.
TImportValueType MergeValueType(TImportValueType Column, TImportValueType Value);

// The column type a file column gets in the import layout: text(500) for text and for a column without any
// value.
TColumnDef ImportColumnDef(const QString &Name, TImportValueType Type);

// A phone as spreadsheets save a number: "7.9001234570E10", "7,9001234571E+10", "79001234572.0". When Text
// is a number with a decimal separator ("." or ",") or an exponent, the result is the integer it denotes
// as plain digits (with a leading "+" kept), or an empty text when it is not a whole number (such a value
// names no phone). nullopt when Text is not in that form: it is read as typed.
std::optional<QString> SpreadsheetIntegerText(QStringView Text);

// The phone of an imported field, as NormalizePhone makes it (CountryCode for a leading "8"), except that a
// number in a spreadsheet's form is read as SpreadsheetIntegerText reads it (empty: no phone). The import
// and its preview both use it.
QString NormalizeImportPhone(const QString &Text, const QString &CountryCode);

// A date typed as day.month.year (one or two digits for day and month, four for the year); nullopt when the
// text is no calendar date.
std::optional<QDate> ParseImportDate(const QString &Text);
// The same date as the store keeps it ("yyyy-MM-dd"), made without the cost of formatting a QDate.
std::optional<QString> ImportDateDbText(const QString &Text);

// The value of a non-empty field for a column of the given definition, or nullopt when it does not convert:
// a text column takes the field unchanged when it fits its size; date, integer and float columns take the
// trimmed field as day.month.year (stored as "yyyy-MM-dd"), a whole number, or a number with the locale's
// decimal separator.
std::optional<TDbValue> ConvertImportValue(const QString &Field, const TColumnDef &Column);
// The same with the decimal separator given.
std::optional<TDbValue> ConvertImportValue(const QString &Field, const TColumnDef &Column, QChar DecimalSeparator);
