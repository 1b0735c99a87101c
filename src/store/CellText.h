#pragma once

#include <QString>

// The texts of spreadsheet cells as a contact file has them, for both workbook formats: whole numbers in
// full without exponent (an 11-digit phone stays 11 digits), other numbers with the locale's decimal
// separator, dates "dd.mm.yyyy" (with " hh:mm:ss" when there is a time of day), times "hh:mm:ss".

QString NumberText(double Value);
// A serial day number of a workbook (days since 30.12.1899, or since 1.1.1904 in the 1904 system).
QString SerialDateText(double Serial, bool Date1904);
// "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss" or "hh:mm:ss"; anything else as it is.
QString IsoDateText(const QString &Iso);

// Whether a cell's number format shows a date or time: a built-in format by its number, or a format code.
bool IsDateFormatId(unsigned Id);
bool IsDateFormatCode(const QString &Code);
