/*
 * Keeps the program's language as a code in the settings section of the INI file named by
 * GetIniFileName(). Read falls back to the default code on any problem. Write accepts only codes
 * listed by Choices() and reports a failure through an optional text. Both go straight to the file
 * with no cached state, so a Write is seen by the next Read.
 */
#include "app/LanguageSetting.h"

#include "core/Exception.h"
#include "core/Folders.h"
#include "core/IniFile.h"
#include "core/Platform.h"
#include "core/SettingsKeys.h"

#include <algorithm>
#include <exception>

using namespace Qt::Literals::StringLiterals;

QList<TLanguageSetting::TChoice> TLanguageSetting::Choices()
{
    return {{u"ru"_s, u"Русский"_s}, {u"en"_s, u"English"_s}};
}

QString TLanguageSetting::Read()
{
    const QString FileName = GetIniFileName();
    if (FileName.isEmpty())
        return SettingsKeys::DefaultLanguage;
    try {
        const TIniFile Ini(FileName);
        // The stored text is trimmed and lower-cased before matching, so " EN " reads as "en"; a
        // code not among Choices() falls through to the default below.
        const QString Code =
            Ini.ReadString(SettingsKeys::SectionSettings, SettingsKeys::Language, SettingsKeys::DefaultLanguage)
                .trimmed()
                .toLower();
        for (const TChoice &Choice : Choices())
            if (Choice.Code == Code)
                return Code;
    } catch (const std::exception &) {
        // An unreadable settings file: the program starts in its own language.
    }
    return SettingsKeys::DefaultLanguage;
}

bool TLanguageSetting::Write(const QString &Code, QString *ErrorText)
{
    // Fail stores the reason only when the caller gave a place for it and always returns false, so
    // each error path is a single return.
    const auto Fail = [ErrorText](const QString &Reason) {
        if (ErrorText != nullptr)
            *ErrorText = Reason;
        return false;
    };
    const QList<TChoice> Known = Choices();
    // Code is compared exactly, with no trimming or case folding, so "EN" is refused here even
    // though Read would accept it from the file.
    if (std::none_of(Known.begin(), Known.end(), [&Code](const TChoice &Choice) { return Choice.Code == Code; }))
        return Fail(Translate("Неизвестный язык: %1").arg(Code));
    const QString FileName = GetIniFileName();
    if (FileName.isEmpty())
        return Fail(Translate("Не найдена папка для файла настроек."));
    // Only Exception is caught here, unlike Read, which catches std::exception; its Message()
    // becomes the reason handed back.
    try {
        TIniFile Ini(FileName);
        Ini.WriteString(SettingsKeys::SectionSettings, SettingsKeys::Language, Code);
        Ini.UpdateFile();
    } catch (const Exception &Error) {
        return Fail(Error.Message());
    }
    return true;
}

QString TLanguageSetting::RestartNotice()
{
    return Translate("Язык программы сменится после ее перезапуска.");
}
