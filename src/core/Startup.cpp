#include "core/Startup.h"

#include "core/Folders.h"

#include <QLocale>

void InitializeHelpers()
{
    // The program speaks Russian whatever the system is set to: dates, numbers in the settings file and
    // texts all follow the Russian locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Calling this again works the folders out anew; tests use that after moving XDG_DATA_HOME.
    ComputeFolders();
}
