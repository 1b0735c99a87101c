// pelicast: the program. A command line with an "auto" switch runs the headless automation and ends;
// the window of the program is started otherwise.

#include "app/CommandLineAutomation.h"
#include "core/Platform.h"
#include "core/Startup.h"

#include <QCoreApplication>
#include <QTextStream>

#include <exception>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication Application(argc, argv);
    QCoreApplication::setApplicationName(u"Pelicast"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(PELICAST_VERSION));
    InitializeHelpers();

    QTextStream Err(stderr);
    try {
        if (RunCommandLineAutomation(QCoreApplication::arguments().mid(1)))
            return 0;
    } catch (const Exception &Error) {
        // A log that cannot be created or an unusable operator: nothing has been sent.
        Err << Translate("Ошибка") << ": " << Error.Message() << Qt::endl;
        return 1;
    } catch (const std::exception &Error) {
        Err << "Exception: " << Error.what() << Qt::endl;
        return 1;
    }

    // The window comes later; until then only the automation can run.
    Err << Translate("Использование: pelicast -auto:<папка> [-autolog:<папка или файл>] [-autocopy[:<папка>]] "
                     "[-autodelete] [-login:<логин> -password:<пароль>] [-address:<отправитель>]")
        << Qt::endl;
    return 2;
}
