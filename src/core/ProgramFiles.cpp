/*
 * Finds the files shipped with the program from the program's own folder. The installed layout is
 * tried first, then the build tree, found by walking up to the folder holding CMakeCache.txt.
 */
#include "core/ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int BuildTreeDepth = 3;

QString ExistingFolder(const QString &Path)
{
    const QFileInfo Info(Path);
    return Info.isDir() ? QDir::cleanPath(Info.absoluteFilePath()) : QString();
}

} // namespace

QString ProgramDataFolder(const QString &ProgramFolder)
{
    if (ProgramFolder.isEmpty())
        return QString();
    const QString Installed = ExistingFolder(ProgramFolder + u"/../share/pelicast"_s);
    if (!Installed.isEmpty())
        return Installed;
    QDir Folder(ProgramFolder);
    // Level 0 is the program folder itself, so the walk checks it and up to three parents; cdUp
    // fails at the root and ends it.
    for (int Level = 0; Level <= BuildTreeDepth; ++Level) {
        // The first folder with CMakeCache.txt decides: without share/pelicast there the result is
        // empty, and higher folders are not tried.
        if (Folder.exists(u"CMakeCache.txt"_s))
            return ExistingFolder(Folder.filePath(u"share/pelicast"_s));
        if (!Folder.cdUp())
            break;
    }
    return QString();
}

QString ProgramDataFolder()
{
    if (!QCoreApplication::instance())
        return QString();
    return ProgramDataFolder(QCoreApplication::applicationDirPath());
}

QString HelperProgramPath(const QString &ProgramFolder, const QString &Name)
{
    const QString Beside = ProgramFolder + u'/' + Name;
    if (QFileInfo(Beside).isFile())
        return Beside;
    return QDir::cleanPath(ProgramFolder + u"/../lib/pelicast/"_s + Name);
}
