#include "core/SettingsValues.h"

#include "core/IniFile.h"
#include "core/SettingsKeys.h"
#include "core/Validation.h"

using namespace Qt::Literals::StringLiterals;

QString EncodeTemplate(const QString &Template)
{
    // Trimmed before the line breaks are encoded, so that a final line break is not kept as "<CR>".
    qsizetype Start = 0;
    qsizetype End = Template.size();
    while (Start < End && Template[Start].unicode() <= u' ')
        ++Start;
    while (End > Start && Template[End - 1].unicode() <= u' ')
        --End;
    QString Stored = Template.mid(Start, End - Start);
    Stored.replace(u"\r\n"_s, SettingsKeys::TemplateLineBreak);
    return Stored;
}

QString DecodeTemplate(const QString &Stored)
{
    QString Template = Stored;
    Template.replace(SettingsKeys::TemplateLineBreak, u"\r\n"_s);
    return Template;
}

QStringList ReadPhoneConversionRules(const TIniFile &Ini)
{
    QStringList Rules;
    for (int Number = 1; Ini.ValueExists(SettingsKeys::SectionSettings, SettingsKeys::PhoneConversionRule(Number));
         ++Number) {
        const QString Rule = Ini.ReadString(SettingsKeys::SectionSettings, SettingsKeys::PhoneConversionRule(Number));
        if (MatchesWhole(Rule, u"\\d+;\\d+ \\d+"_s))
            Rules.append(Rule);
    }
    return Rules;
}

void WritePhoneConversionRules(TIniFile &Ini, const QStringList &Rules)
{
    int Number = 1;
    for (const QString &Rule : Rules)
        Ini.WriteString(SettingsKeys::SectionSettings, SettingsKeys::PhoneConversionRule(Number++), Rule);
    while (Ini.ValueExists(SettingsKeys::SectionSettings, SettingsKeys::PhoneConversionRule(Number)))
        Ini.DeleteKey(SettingsKeys::SectionSettings, SettingsKeys::PhoneConversionRule(Number++));
}
