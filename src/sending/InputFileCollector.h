#pragma once

#include "sending/InputFile.h"

#include <QList>
#include <QString>
#include <QStringList>

// One input file found for a run.
struct TCollectedFile
{
    QString FileName; // full name, as reached through the path given
    TFileIdentity Identity;
};

// The input files at FilePaths, oldest first (last modification, then full name without regard to case).
// A path is a folder (every regular file in it, except hidden ones such as the ".name.XXXXXX" files that
// copying tools write before renaming), a file name, or a wildcard pattern ("*.*" meaning every file; case
// does not matter) whose folder exists; other paths are ignored. A file another process holds under an
// exclusive lock is still being written and is left for a later run. A file reachable through two paths
// appears twice.
QList<TCollectedFile> CollectInputFiles(const QStringList &FilePaths);
