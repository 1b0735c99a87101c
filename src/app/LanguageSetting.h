#pragma once

#include <QList>
#include <QString>

// The language of the program's window and help: [Settings] Language of the settings file, read once at
// start, so a change takes effect with the next start.
//
// Threads: any, but one at a time (the settings file is not locked).
class TLanguageSetting
{
public:
    struct TChoice
    {
        QString Code; // "ru", "en"
        QString Name; // in the language itself ("Русский", "English"), never translated
    };

    // The languages the program speaks, Russian first.
    static QList<TChoice> Choices();
    // The language of the next start: "ru" when the setting is absent, unknown or the file cannot be read.
    static QString Read();
    // Stores Code (one of Choices()) for the next start; false with the reason in ErrorText when the code is
    // unknown or the settings file cannot be written. Nothing else in the file changes.
    static bool Write(const QString &Code, QString *ErrorText = nullptr);
    // "The language changes after the program is restarted."
    static QString RestartNotice();
};
