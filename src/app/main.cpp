// pelicast: the program. A command line with an "auto" switch runs the headless automation and ends;
// the window of the program opens otherwise.

#include "app/CommandLineAutomation.h"
#include "ui/WindowProgram.h"

#include <QString>
#include <QStringList>

int main(int argc, char **argv)
{
    // The switches decide which application object the program needs, so they are read before any exists.
    QStringList Arguments;
    for (int I = 1; I < argc; ++I)
        Arguments.append(QString::fromLocal8Bit(argv[I]));
    if (IsAutomationRequested(Arguments))
        return RunAutomationProgram(argc, argv);
    return RunWindowProgram(argc, argv);
}
