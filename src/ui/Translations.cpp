/*
 * Installs Qt's and the program's translators for a language, replacing any that an earlier call
 * installed. Each translator lives in a function-local static slot. Replace removes the slot's old
 * translator from the application before it moves in and installs the new one, so calling
 * InstallTranslations again switches the language without piling up catalogues.
 */
#include "ui/Translations.h"

#include "app/LanguageSetting.h"
#include "core/ProgramFiles.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The translators live as long as the program.
std::unique_ptr<QTranslator> &ProgramTranslator()
{
    static std::unique_ptr<QTranslator> Translator;
    return Translator;
}

std::unique_ptr<QTranslator> &QtTranslator()
{
    static std::unique_ptr<QTranslator> Translator;
    return Translator;
}

void Replace(std::unique_ptr<QTranslator> &Slot, std::unique_ptr<QTranslator> Translator)
{
    if (Slot)
        QCoreApplication::removeTranslator(Slot.get());
    Slot = std::move(Translator);
    if (Slot)
        QCoreApplication::installTranslator(Slot.get());
}

} // namespace

QString ProgramLanguage()
{
    return TLanguageSetting::Read();
}

void InstallTranslations(const QString &Language)
{
    // Any value but "en" becomes "ru". For example "de" or an empty string loads Qt's Russian
    // catalogue and no program catalogue.
    const QString Chosen = Language == u"en"_s ? Language : u"ru"_s;
    auto Qt = std::make_unique<QTranslator>();
    if (Qt->load(u"qtbase_"_s + Chosen, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        Replace(QtTranslator(), std::move(Qt));
    else
        Replace(QtTranslator(), nullptr);
    std::unique_ptr<QTranslator> Program;
    const QString Folder = ProgramDataFolder();
    // Russian needs no program catalogue. An empty folder or a failed load leaves Program null,
    // and Replace then only removes the old one.
    if (Chosen != u"ru"_s && !Folder.isEmpty()) {
        Program = std::make_unique<QTranslator>();
        if (!Program->load(u"pelicast_"_s + Chosen, Folder + u"/translations"_s))
            Program.reset();
    }
    Replace(ProgramTranslator(), std::move(Program));
}
