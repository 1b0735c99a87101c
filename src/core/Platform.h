#pragma once

#include <QString>

// The translation of a user-visible text. The Russian text is the key, and it comes back unchanged when
// no translation is loaded.
QString Translate(const QString &Text);
QString Translate(const char *Utf8Text);
// Marks a text of a table for the catalogue where it is written; it is translated where it is shown, with
// Translate() of the table's entry.
constexpr const char *TranslateLater(const char *Utf8Text)
{
    return Utf8Text;
}

// The version of a program file as "major.minor.patch.build". Linux executables carry no version
// resource, so the only file with a version is the running program itself (or an empty FileName, meaning
// the same); its version comes from the build. Any other file gives an empty text.
QString GetFileVersion(const QString &FileName = QString());

// The version of the spreadsheet application that imports and exports workbooks, empty when there is
// none. Asked once per run; later calls return the first answer, also when it was empty.
QString GetExcelVersion();
