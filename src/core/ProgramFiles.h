#pragma once

#include <QString>

// Where the program finds the files it ships with, relative to its own location, so that an installed copy
// runs from any prefix and any working folder:
//
//   <prefix>/bin/pelicast                         the program
//   <prefix>/lib/pelicast/pelicast-xls-reader     helper programs
//   <prefix>/share/pelicast/translations/*.qm     the translation catalogues
//
// A program run from its build tree (a folder up to three levels below the one holding CMakeCache.txt) finds
// the build tree's share/pelicast instead and its helpers beside itself.

// The shipped data folder for a program living in ProgramFolder: ProgramFolder/../share/pelicast when that
// folder exists, else share/pelicast of the build tree the program lies in, else empty.
QString ProgramDataFolder(const QString &ProgramFolder);
// The same for the running program; empty without a QCoreApplication.
QString ProgramDataFolder();

// The helper program Name for a program living in ProgramFolder: ProgramFolder/Name when that file exists
// (the build tree), else ProgramFolder/../lib/pelicast/Name (an installation), whether it exists or not.
QString HelperProgramPath(const QString &ProgramFolder, const QString &Name);
