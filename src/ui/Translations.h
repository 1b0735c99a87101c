#pragma once

#include <QString>

// The program's language: "ru" (the source texts themselves) or "en" (the English catalogue in the folder
// translations of ProgramDataFolder(); without it the texts stay Russian). Qt's own catalogue of the
// language gives the standard buttons and dialogs their captions. Anything else is taken for "ru".
//
// Threads: user-interface thread, before any window exists.
QString ProgramLanguage(); // [Settings] Language of the settings file, "ru" when absent
void InstallTranslations(const QString &Language);
