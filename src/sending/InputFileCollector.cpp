/*
 * Turns a list of folders, file names and wildcard patterns into the files for one run, oldest
 * first. Every candidate goes through AddFile, which keeps only regular files that no writer holds
 * under an exclusive lock and whose identity can be read; that identity is the one later checked
 * when the file is loaded.
 */
#include "sending/InputFileCollector.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

bool HasWildcard(const QString &Name)
{
    return Name.contains(u'*') || Name.contains(u'?');
}

void AddFile(const QFileInfo &Info, QList<TCollectedFile> &Files)
{
    if (!Info.isFile())
        return;
    TCollectedFile File;
    File.FileName = Info.absoluteFilePath();
    if (IsFileLockedExclusively(File.FileName) || !QueryFileIdentity(File.FileName, File.Identity))
        return;
    Files.append(File);
}

} // namespace

QList<TCollectedFile> CollectInputFiles(const QStringList &FilePaths)
{
    QList<TCollectedFile> Files;
    // Paths are walked last to first, and the stable sort keeps that order only among files whose
    // time and name, regardless of case, are equal.
    for (qsizetype I = FilePaths.size() - 1; I >= 0; --I) {
        const QString &Path = FilePaths.at(I);
        if (Path.isEmpty())
            continue;
        const QFileInfo Info(Path);
        QString Folder;
        QStringList Filters;
        if (Info.isDir()) {
            Folder = Info.absoluteFilePath();
        } else {
            Folder = Info.absolutePath();
            if (!QFileInfo(Folder).isDir())
                continue;
            const QString Pattern = Info.fileName();
            if (!HasWildcard(Pattern)) {
                AddFile(Info, Files);
                continue;
            }
            // An empty filter list lists every file, while the filter "*.*" would match only names
            // containing a dot.
            if (Pattern != u"*.*"_s)
                Filters.append(Pattern);
        }
        const QFileInfoList Entries = QDir(Folder).entryInfoList(Filters, QDir::Files, QDir::NoSort);
        for (const QFileInfo &Entry : Entries)
            AddFile(Entry, Files);
    }
    // Example: "b.txt" and "A.txt" both modified at 100 ns come out as A.txt, then b.txt; a file
    // modified at 99 ns comes before both.
    std::stable_sort(Files.begin(), Files.end(), [](const TCollectedFile &Left, const TCollectedFile &Right) {
        if (Left.Identity.ModifiedNs != Right.Identity.ModifiedNs)
            return Left.Identity.ModifiedNs < Right.Identity.ModifiedNs;
        return QString::compare(Left.FileName, Right.FileName, Qt::CaseInsensitive) < 0;
    });
    return Files;
}
