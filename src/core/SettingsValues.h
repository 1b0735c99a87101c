#pragma once

#include <QString>
#include <QStringList>

class TIniFile;

// Values of the settings file that are stored in a form of their own.

// The message template on one line: blanks and control characters at both ends are dropped (a final line
// break is not kept), then every CR LF becomes "<CR>".
QString EncodeTemplate(const QString &Template);
// The template back from its stored line: every "<CR>" becomes CR LF.
QString DecodeTemplate(const QString &Stored);

// The phone conversion rules "PhoneConversionRule1", "PhoneConversionRule2", ... of section Settings, as
// long as the numbers go on; a value that is not "digits;digits digits" is skipped.
QStringList ReadPhoneConversionRules(const TIniFile &Ini);
// Writes the rules numbered from 1 and deletes the keys left over from a longer list.
void WritePhoneConversionRules(TIniFile &Ini, const QStringList &Rules);
